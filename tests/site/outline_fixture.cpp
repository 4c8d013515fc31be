#include "tests/site/outline_fixture.h"

#include "platform/app/program.h"
#include "site/trees/outline.h"
#include "site/trees/work_tables.h"
#include "store/session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace sitetest {

void OutlineTest::SetUp()
{
    SiteTest::SetUp();
    const QDir source(QStringLiteral(KELVORAN_SOURCE_DIR));
    QDir program(platform::app::programFolder());
    program.mkpath(QStringLiteral("html"));
    for (const QString &name : QDir(source.filePath(QStringLiteral("html"))).entryList(QDir::Files))
        QFile::copy(source.filePath(QStringLiteral("html/") + name),
                    program.filePath(QStringLiteral("html/") + name));
    outFolder = scratch.file(QStringLiteral("site"));
    QDir(outFolder).mkpath(QStringLiteral("graphics"));
    for (const QString &name : QDir(source.filePath(QStringLiteral("graphics"))).entryList(QDir::Files))
        QFile::copy(source.filePath(QStringLiteral("graphics/") + name),
                    QDir(outFolder).filePath(QStringLiteral("graphics/") + name));
    ctx.strOutputFolder = outFolder;
    ctx.outputFolder = platform::app::Folder::open(outFolder);
    ctx.intTreeNumber = 5;
    ctx.strTreeIconFile = site::TreeIconFile(10);
    ctx.items = site::ItemList::fromRecords(
        {item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi")),
         item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi")),
         item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi"), QStringLiteral("born"),
              QStringLiteral("in"))});
    site::RecreateIndi2PageTable();
    site::RecreateUniqueIdsTable();
}

int OutlineTest::buildTree(qint32 head, const QString &headName)
{
    loadFamily();
    ctx.strSelIndiName = headName;
    return site::BuildOutlineTree(ctx, head);
}

QString OutlineTest::page(const QString &name) const
{
    QFile file(QDir(outFolder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool OutlineTest::exists(const QString &name) const
{
    return QFile::exists(QDir(outFolder).filePath(name));
}

QStringList OutlineTest::indi2Page() const
{
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT IndiId, PageOwnerId, AncestorChain FROM Indi2Page"),
             store::session().cnnFamilyFile);
    QStringList rows;
    for (; !rst.eof(); rst.moveNext())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(rst.value(QStringLiteral("IndiId")).toString(),
                         rst.value(QStringLiteral("PageOwnerId")).toString(),
                         rst.value(QStringLiteral("AncestorChain")).toString())
                    .trimmed();
    return rows;
}

QString OutlineTest::pageOwnerId(qint32 id) const
{
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT PageOwnerId FROM Indi WHERE Id = ?"), store::session().cnnFamilyFile,
             platform::ado::CursorType::Static, platform::ado::LockType::ReadOnly,
             platform::ado::Source::Text, {id});
    return rst.eof() ? QStringLiteral("<none>") : rst.value(QStringLiteral("PageOwnerId")).toString();
}

qint32 OutlineTest::addPicture(const QString &date, const QString &title, bool bytes, bool thumb,
                               const QString &place)
{
    QVariantMap row{{QStringLiteral("EncodPicDate"), date},
                    {QStringLiteral("PictureDate"), date.left(4)},
                    {QStringLiteral("Title"), title},
                    {QStringLiteral("PicType"), QStringLiteral("jpg")}};
    if (!place.isEmpty())
        row.insert(QStringLiteral("Place"), place);
    if (bytes)
        row.insert(QStringLiteral("Picture"), QByteArray("JPEGBYTES"));
    if (thumb)
        row.insert(QStringLiteral("Thumb"), QByteArray("BM-thumb-") + title.toUtf8());
    insert(QStringLiteral("AlbumTOC"), row);
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT MAX(PicId) AS Id FROM AlbumTOC"), store::session().cnnFamilyFile);
    return rst.value(QStringLiteral("Id")).toInt();
}

void OutlineTest::showIn(qint32 picId, qint32 personId)
{
    insert(QStringLiteral("Pic2Person"), {{QStringLiteral("PicId"), picId},
                                          {QStringLiteral("PersId"), personId},
                                          {QStringLiteral("Name"), QStringLiteral("n")},
                                          {QStringLiteral("X"), QString()}});
}

QStringList localTargets(const QString &html)
{
    static const QRegularExpression attr(QStringLiteral("(?:HREF|SRC)\\s*=\\s*[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (auto it = attr.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.contains(u':'))
            continue; // mailto:, http:
        targets << target;
    }
    return targets;
}

} // namespace sitetest
