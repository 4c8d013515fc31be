/*
 * Compares mixed values, splits and creates paths, waits, and deletes or finds records. MinInt,
 * MaxInt, MinVar and MaxVar share one ordering, greater(), which compares two texts as text and
 * other pairs as numbers; the two Int forms then send the chosen value through wholeNumber.
 * CreateFolderPath works down a path with ensureFolder, one level per call.
 */
#include "store/helpers.h"

#include "store/runtime_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace store {

namespace {

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

double numberOf(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw RuntimeError(rterr::TypeMismatch);
    return d;
}

// a > b; a Null on either side is never greater.
bool greater(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    // Two texts compare as text even when both hold digits, so "10" is not greater than "9". A
    // text against a number goes through numberOf, so "10" is greater than 9.
    if (isText(a) && isText(b))
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) > 0;
    return numberOf(a) > numberOf(b);
}

qint32 wholeNumber(const QVariant &v)
{
    if (v.isNull())
        throw RuntimeError(rterr::InvalidUseOfNull);
    // rint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::rint(numberOf(v));
    // The range is checked before the cast because converting an out-of-range double to an integer
    // is undefined in C++.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw RuntimeError(rterr::Overflow);
    return static_cast<qint32>(rounded);
}

void ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (folder.isEmpty())
        throw RuntimeError(rterr::PathNotFound);
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0)
        throw platform::app::ErrnoError(errno);
}

} // namespace

qint32 MinInt(const QVariant &a, const QVariant &b)
{
    // MinInt(Null, 5) keeps the Null and throws, while MinInt(5, Null) gives 5.
    return wholeNumber(greater(a, b) ? b : a);
}

qint32 MaxInt(const QVariant &a, const QVariant &b)
{
    return wholeNumber(greater(b, a) ? b : a);
}

QVariant MinVar(const QVariant &a, const QVariant &b)
{
    return greater(a, b) ? b : a;
}

QVariant MaxVar(const QVariant &a, const QVariant &b)
{
    // A tie or a Null gives b here, whereas MaxInt keeps a.
    return greater(a, b) ? a : b;
}

void SplitPath(const QString &fullPath, QString &folder, QString &fileName)
{
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    folder = fullPath.left(slash + 1);
    fileName = fullPath.mid(slash + 1);
}

void Pause(double seconds)
{
    const int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
    if (ms == 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void DeleteAllRecords(platform::ado::Recordset &rst)
{
    while (rst.recordCount() > 0) {
        const int before = rst.recordCount();
        rst.moveLast();
        if (rst.bof() || rst.eof())
            return;
        rst.deleteCurrent();
        // A count that does not fall would never end the loop.
        if (rst.recordCount() >= before)
            return;
    }
}

void CreateFolderPath(const QString &path)
{
    // The root of an absolute path is there already.
    qsizetype from = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (;;) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            break;
        // mkdir makes a single level, so parents come first: for "/a/b/c" the loop makes "/a" and
        // "/a/b", and the call after it makes the last one.
        ensureFolder(path.left(slash));
        from = slash + 1;
    }
    if (!path.endsWith(QLatin1Char('/')))
        ensureFolder(path);
}

bool NameInUse(platform::ado::Recordset &rst, const QString &field, const QString &name)
{
    if (!rst.isOpen() || rst.recordCount() == 0)
        return false;
    std::optional<platform::ado::Bookmark> remembered;
    // A bookmark needs a current row. Without one, the recordset stays where the search left it.
    if (!rst.bof() && !rst.eof())
        remembered = rst.bookmark();
    rst.moveFirst();
    const bool found = rst.find(platform::ado::Criterion::equals(field, name));
    if (remembered)
        rst.setBookmark(*remembered);
    return found;
}

} // namespace store
