/*
 * Writes the starting values of version, query, setup, name item and tree head rows through
 * recordsets. AddVersionRecord opens and closes a recordset of its own, while the other writers
 * work on one the caller has opened. Several column names are put together from a base name and an
 * ending such as "Show" or "Filter", so a renamed column has to be followed here in the base
 * lists. DefaultItemValues supplies the texts that AddDefaultSelectedItems stores, one row for
 * each.
 */
#include "store/defaults.h"

#include "platform/app/clock.h"
#include "platform/app/program.h"
#include "store/blob.h"
#include "store/session.h"

#include <QDate>
#include <QFileInfo>

#include <limits>

namespace store {

namespace {

using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// Nothing is escaped: a TAB inside a field would shift the fields after it.
QString itemRecord(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

// Fields 6 and 8 are empty but keep their places, so "Indi" stays the ninth. For the alias, fields
// 5 and 7 each hold a quotation mark; for the other items they are empty too.
QString nameItem(const QString &label, const QString &code, const QString &before = {},
                 const QString &after = {})
{
    return itemRecord({label, code, QStringLiteral("n"), QStringLiteral("Yes"), before, QString(), after,
                       QString(), QStringLiteral("Indi")});
}

} // namespace

void AddVersionRecord(const std::shared_ptr<Connection> &connection)
{
    // There is no test for an existing row, so a second call would add another one. The code that
    // reads or stamps the version uses the first row.
    Recordset rst;
    rst.open(QStringLiteral("GenInfo"), connection, CursorType::Static, LockType::Optimistic, Source::Table);
    rst.addNew();
    rst.setValue(QStringLiteral("SorvaneVersion"), platform::app::versionText());
    rst.update();
    rst.close();
}

void SetDefaultQueryFields(Recordset &rst, const QString &queryName)
{
    rst.setValue(QStringLiteral("QueryName"), queryName);
    // This list and the hidden one below together cover the eight names in criteria; a new
    // criterion needs a place in one of them as well.
    for (const char *shown : {"Id", "PicDate", "Place", "Title", "Filename"})
        rst.setValue(QLatin1String(shown) + QStringLiteral("Show"), true);
    for (const char *hidden : {"ModifDate", "NamesLeft", "Rectangle"})
        rst.setValue(QLatin1String(hidden) + QStringLiteral("Show"), false);
    const char *criteria[] = {"Id",       "PicDate",   "Place",     "Title",
                              "Filename", "ModifDate", "NamesLeft", "Rectangle"};
    for (const char *criterion : criteria)
        rst.setValue(QLatin1String(criterion) + QStringLiteral("Filter"), false);
    // Id is the only sort key at first. The other criteria get 0 as their sort value and no sort
    // order here.
    rst.setValue(QStringLiteral("IdSort"), 1);
    rst.setValue(QStringLiteral("IdSortOrder"), 1);
    for (const char *criterion : criteria) {
        // Skipping Id keeps the 1 set above from being overwritten.
        if (qstrcmp(criterion, "Id") != 0)
            rst.setValue(QLatin1String(criterion) + QStringLiteral("Sort"), 0);
    }
    rst.setValue(QStringLiteral("ModifDateFrom"), platform::app::currentDate());
    rst.setValue(QStringLiteral("ModifDateTo"), platform::app::currentDate());
    // These are columns of their own, beside the NamesLeft and Rectangle columns ending in "Show",
    // "Filter" and "Sort".
    rst.setValue(QStringLiteral("NamesLeft"), false);
    rst.setValue(QStringLiteral("Rectangle"), false);
    rst.setValue(QStringLiteral("IndiFilter"), false);
    rst.setValue(QStringLiteral("WithAncs"), false);
    rst.setValue(QStringLiteral("WithDescs"), false);
}

void SetDefaultSetupFields(Recordset &rst, const QString &setupName)
{
    rst.setValue(QStringLiteral("SetupName"), setupName);
    rst.setValue(QStringLiteral("SiteTitle"), QStringLiteral("Family Tree and Photo Album"));
    rst.setValue(
        QStringLiteral("TitleStory"),
        QStringLiteral("This site contains our family tree and pictures. The tree and the pictures "
                       "are cross-linked: you can go from an individual in the family tree to his/her "
                       "picture and vice versa."));
    rst.setValue(QStringLiteral("HomePageName"), QStringLiteral("../index.html"));
    rst.setValue(QStringLiteral("Standalone"), true);
    rst.setValue(QStringLiteral("MaxTotalGens"), 99);
    rst.setValue(QStringLiteral("MaxGenOnPage"), 4);
    rst.setValue(QStringLiteral("MaxPrivacyAge"), 90);
    rst.setValue(QStringLiteral("HideLiving"), 0);
    rst.setValue(QStringLiteral("PersPages"), 0);
    rst.setValue(QStringLiteral("PageStyle"), 0);
    rst.setValue(QStringLiteral("CellFg"), 0);
    rst.setValue(QStringLiteral("CellBg"), 12632256);

    const QString program = platform::app::programFolder();
    // The setup name becomes the last folder of the path unchanged: "Mine" gives fampages/Mine
    // beside the program. The folder is not created here.
    rst.setValue(QStringLiteral("WebPageFolder"), program + QStringLiteral("/fampages/") + setupName);
    rst.setValue(QStringLiteral("Pictures4ThisTreeOnly"), true);

    const QFileInfo emblem(program + QStringLiteral("/graphics/tree.gif"));
    // Without the emblem file both emblem columns stay unset. Values that do not depend on the
    // emblem must be set above this return.
    if (!emblem.isFile())
        return;
    // The file's own length as the threshold: it goes in whole.
    const qint64 length = emblem.size();
    // The threshold is a qint32, so the length is capped at 2,147,483,647 before the cast; a
    // longer file would exceed the threshold and go in chunks.
    LoadFileToBlob(emblem.filePath(), rst.field(QStringLiteral("EmblemPicture")),
                   static_cast<qint32>(qMin<qint64>(length, std::numeric_limits<qint32>::max())));
    // Set after the load, so a failed load leaves no file type behind. The suffix comes without
    // its dot: "gif".
    rst.setValue(QStringLiteral("EmblemFiletype"), emblem.suffix());
}

QStringList DefaultItemValues()
{
    const QString quote = QStringLiteral("\"");
    return {
        nameItem(QStringLiteral("Title"), QStringLiteral("Title")),
        nameItem(QStringLiteral("Given name"), QStringLiteral("GivenName")),
        nameItem(QStringLiteral("Surname"), QStringLiteral("Surname")),
        nameItem(QStringLiteral("Suffix"), QStringLiteral("Suffix")),
        nameItem(QStringLiteral("Alias"), QStringLiteral("Alias"), quote, quote),
    };
}

void AddDefaultSelectedItems(Recordset &rst, const QString &setupName)
{
    const QStringList items = DefaultItemValues();
    // Rows are added in list order. An error part of the way leaves the rows before it as their
    // update() left them.
    for (const QString &item : items) {
        rst.addNew();
        rst.setValue(QStringLiteral("SetupName"), setupName);
        rst.setValue(QStringLiteral("ItemValue"), item);
        rst.update();
    }
}

void SetDefaultTreeHeadFields(Recordset &rst, const QString &setupName)
{
    rst.setValue(QStringLiteral("SetupName"), setupName);
    rst.setValue(QStringLiteral("GenDisplayType"), QStringLiteral("Outline"));
    rst.setValue(QStringLiteral("IconNo"), 10);
}

} // namespace store
