#include "platform/app/paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <deque>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::app {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}

void pushFront(std::deque<QString> &parts, const QString &path)
{
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        parts.push_front(*name);
}

// The real path split where it stops existing: the folder or file that is
// there, and what would still have to be made below it ("" when nothing).
struct Existing {
    QString path;
    QString rest;
};

Existing existingPart(const QString &path)
{
    Existing part{RealPath(path), QString()};
    struct stat entry {};
    while (part.path != QLatin1String("/") && ::stat(QFile::encodeName(part.path).constData(), &entry) != 0) {
        const QString name = part.path.mid(part.path.lastIndexOf(u'/') + 1);
        part.rest = part.rest.isEmpty() ? name : name + u'/' + part.rest;
        part.path = FolderOf(part.path);
    }
    return part;
}

} // namespace

QString RealPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    std::deque<QString> parts;
    pushFront(parts, path);
    if (!path.startsWith(u'/'))
        pushFront(parts, QDir::currentPath());
    QString done = QStringLiteral("/");
    bool existing = true;
    int links = 0;
    while (!parts.empty()) {
        const QString name = parts.front();
        parts.pop_front();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // What is done is real, so its parent is the one the system goes
            // to; back from a part still to be made, it may be there again.
            done = FolderOf(done);
            struct stat entry {};
            existing = ::lstat(QFile::encodeName(done).constData(), &entry) == 0;
            continue;
        }
        const QString next = joined(done, name);
        struct stat entry {};
        if (existing && ::lstat(QFile::encodeName(next).constData(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
            ++links <= MostLinks) {
            const QString target = LinkTarget(next);
            if (!target.isEmpty()) {
                pushFront(parts, target);
                done = QStringLiteral("/");
                continue;
            }
        }
        // Below a part that is not there, nothing is a link yet.
        if (existing && ::lstat(QFile::encodeName(next).constData(), &entry) != 0)
            existing = false;
        done = next;
    }
    return done;
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString LinkTarget(const QString &link)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target.data(), target.size());
    if (size <= 0 || size >= target.size()) {
        if (size >= target.size())
            errno = ENAMETOOLONG;
        return {};
    }
    target.truncate(size);
    const QString to = QFile::decodeName(target);
    return to.startsWith(u'/') ? to : joined(FolderOf(link), to);
}

bool SameEntry(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const Existing x = existingPart(a);
    const Existing y = existingPart(b);
    struct stat first {};
    struct stat second {};
    return x.rest == y.rest && ::stat(QFile::encodeName(x.path).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(y.path).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform::app
