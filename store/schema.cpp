/*
 * Defines the tables of a family file, one creator per table, and adds the starting rows some of
 * them need. Each creator lists its columns and indexes and passes them through append() to the
 * catalog it is given. Those that fill a table then open it on the catalog's own connection, so
 * the table must be appended first. PicListQueries also writes an application setting. The
 * definitions declare no links between tables, so columns such as PicId, FamId and SetupName match
 * across tables by value alone.
 */
#include "store/schema.h"

#include "platform/app/settings.h"
#include "store/columns.h"
#include "store/defaults.h"
#include "store/session.h"

namespace store {

namespace {

using platform::ado::Catalog;
using platform::ado::ColumnDef;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::IndexDef;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::TableDef;

using namespace store::columns;

// The index takes the name of its column. Both flags are set here and both are clear in index(),
// so the two helpers differ in nothing else.
IndexDef primaryKey(const QString &column)
{
    return {column, column, true, true};
}

IndexDef index(const QString &column)
{
    return {column, column, false, false};
}

void append(Catalog &catalog, const QString &name, QList<ColumnDef> columns, QList<IndexDef> indexes = {})
{
    // The lists arrive by value and are moved into the definition, so a caller's own list, such as
    // the one in CreateIndiTable, stays intact.
    catalog.appendTable(TableDef{name, std::move(columns), std::move(indexes)});
}

// The creators that add rows open the table on a recordset of their own;
// on an error its destructor closes it.
void openOwn(const Catalog &catalog, Recordset &rst, const QString &table, LockType lock)
{
    // The catalog's active connection is used rather than the session's, so the rows go to the
    // file in which the table was just created, even when the session is on another one.
    rst.open(table, catalog.activeConnection(), CursorType::Static, lock, Source::Table);
}

} // namespace

void CreateGenInfoTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("GenInfo"),
           {
               allowEmpty(QStringLiteral("SorvaneVersion"), Text),
               allowEmpty(QStringLiteral("GEDCOMFile"), Text),
               allowEmpty(QStringLiteral("ImportDate"), DateTime),
           });
    // This comes after the append because the version record needs its table to exist.
    AddVersionRecord(catalog.activeConnection());
}

// Builds the wide table of individuals: 7 fixed columns, a date and a place for each of 52 tags,
// then 4 closing columns, 115 in all. The name index reads Surname, GivenName, Suffix, Title,
// BIRT_Date, DEAT_Date, Address and Phone by name, so renaming one of these breaks its query.
void CreateIndiTable(Catalog &catalog)
{
    QList<ColumnDef> columns = {
        plain(QStringLiteral("Id"), Long),
        allowEmpty(QStringLiteral("Surname"), Text),
        allowEmpty(QStringLiteral("GivenName"), Text),
        allowEmpty(QStringLiteral("Suffix"), Text),
        allowEmpty(QStringLiteral("Sex"), Text),
        allowEmpty(QStringLiteral("Alias"), Text),
        allowEmpty(QStringLiteral("Title"), Text),
    };
    QStringList tags = {QStringLiteral("BIRT"), QStringLiteral("DEAT")};
    // The numbering runs from _FA1 to _FA50 without leading zeros. Fam stops at _FA20, so a loop
    // over these columns needs the right bound for its table.
    for (int i = 1; i <= 50; ++i)
        tags << QStringLiteral("_FA%1").arg(i);
    for (const QString &tag : tags) {
        // Dates are stored as text, so sorting on such a column orders characters, not calendar
        // days.
        columns << allowEmpty(tag + QStringLiteral("_Date"), Text);
        columns << allowEmpty(tag + QStringLiteral("_Place"), Text);
    }
    columns << allowEmpty(QStringLiteral("Address"), Text) << allowEmpty(QStringLiteral("Phone"), Text)
            << allowEmpty(QStringLiteral("FAMC"), Long) << allowEmpty(QStringLiteral("PageOwnerId"), Text);
    append(catalog, QStringLiteral("Indi"), columns, {primaryKey(QStringLiteral("Id"))});
}

// Builds 6 fixed columns, 20 pairs of date and place, and 2 closing columns, 48 in all. HusbandId
// and WifeId may be left empty, and neither has an index.
void CreateFamTable(Catalog &catalog)
{
    QList<ColumnDef> columns = {
        plain(QStringLiteral("Id"), Long),
        allowEmpty(QStringLiteral("HusbandId"), Long),
        allowEmpty(QStringLiteral("WifeId"), Long),
        allowEmpty(QStringLiteral("Marriage_Date"), Text),
        allowEmpty(QStringLiteral("Marriage_Place"), Text),
        allowEmpty(QStringLiteral("Marriage_Status"), Text),
    };
    for (int i = 1; i <= 20; ++i) {
        columns << allowEmpty(QStringLiteral("_FA%1_Date").arg(i), Text);
        columns << allowEmpty(QStringLiteral("_FA%1_Place").arg(i), Text);
    }
    columns << allowEmpty(QStringLiteral("_MSTAT"), Text) << allowEmpty(QStringLiteral("_MEND"), Text);
    append(catalog, QStringLiteral("Fam"), columns, {primaryKey(QStringLiteral("Id"))});
}

// PicId is numbered by the database and is the primary key, so a new row gets its number on
// insertion. Pic2Person stores the same number as an ordinary Long. The picture and its thumbnail
// sit in the row itself, so a query that selects every column also loads both.
void CreateAlbumTOCTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("AlbumTOC"),
           {
               allowEmpty(QStringLiteral("PictureDate"), Text),
               allowEmpty(QStringLiteral("Place"), Text),
               allowEmpty(QStringLiteral("Title"), Text),
               allowEmpty(QStringLiteral("ModificationDate"), DateTime),
               allowEmpty(QStringLiteral("EncodPicDate"), Text),
               autoIncrement(QStringLiteral("PicId")),
               allowEmpty(QStringLiteral("PicDescr"), Memo),
               plain(QStringLiteral("NamesLeft"), YesNo),
               allowEmpty(QStringLiteral("PicType"), Text),
               allowEmpty(QStringLiteral("PicFilename"), Text),
               allowEmpty(QStringLiteral("Picture"), Binary),
               plain(QStringLiteral("Rectangle"), YesNo),
               allowEmpty(QStringLiteral("Thumb"), Binary),
               allowEmpty(QStringLiteral("PicWidth"), Long),
               allowEmpty(QStringLiteral("PicHeight"), Long),
           },
           {primaryKey(QStringLiteral("PicId"))});
}

// Builds one row per saved query: the name, eight criteria with 43 columns between them, and four
// columns for the filter on individuals, 48 in all. It then adds a first query named "Initial" and
// makes it the default.
void CreatePicListQueriesTable(Catalog &catalog)
{
    QList<ColumnDef> columns = {plain(QStringLiteral("QueryName"), Text)};
    // Every criterion: Show, Filter, its value columns, Sort, SortOrder.
    const auto criterion = [&columns](const QString &name, const QList<ColumnDef> &values) {
        // The lambda appends to the captured list, so the order of the calls below is the order of
        // the columns in the table.
        columns << plain(name + QStringLiteral("Show"), YesNo)
                << plain(name + QStringLiteral("Filter"), YesNo);
        columns << values;
        columns << plain(name + QStringLiteral("Sort"), Long)
                << allowEmpty(name + QStringLiteral("SortOrder"), Long);
    };
    // This call yields IdShow, IdFilter, IdFrom, IdTo, IdSort and IdSortOrder, in that order.
    criterion(QStringLiteral("Id"),
              {allowEmpty(QStringLiteral("IdFrom"), Long), allowEmpty(QStringLiteral("IdTo"), Long)});
    criterion(QStringLiteral("PicDate"), {allowEmpty(QStringLiteral("PicDateFrom"), Text),
                                          allowEmpty(QStringLiteral("PicDateTo"), Text)});
    // The value column has the bare name of the criterion here, as it does for NamesLeft and
    // Rectangle. It cannot clash with the generated columns, because those always carry a suffix.
    criterion(QStringLiteral("Place"), {allowEmpty(QStringLiteral("Place"), Text)});
    criterion(QStringLiteral("Title"), {allowEmpty(QStringLiteral("TitleContains"), Text)});
    criterion(QStringLiteral("Filename"), {allowEmpty(QStringLiteral("FilenameContains"), Text)});
    criterion(QStringLiteral("ModifDate"), {allowEmpty(QStringLiteral("ModifDateFrom"), DateTime),
                                            allowEmpty(QStringLiteral("ModifDateTo"), DateTime)});
    criterion(QStringLiteral("NamesLeft"), {plain(QStringLiteral("NamesLeft"), YesNo)});
    criterion(QStringLiteral("Rectangle"), {plain(QStringLiteral("Rectangle"), YesNo)});
    columns << plain(QStringLiteral("IndiFilter"), YesNo) << allowEmpty(QStringLiteral("IndiId"), Long)
            << plain(QStringLiteral("WithAncs"), YesNo) << plain(QStringLiteral("WithDescs"), YesNo);
    append(catalog, QStringLiteral("PicListQueries"), columns);

    Recordset rst;
    openOwn(catalog, rst, QStringLiteral("PicListQueries"), LockType::Optimistic);
    // The fields are set between addNew and update; with optimistic locking, update is what writes
    // the row.
    rst.addNew();
    SetDefaultQueryFields(rst, QStringLiteral("Initial"));
    rst.update();
    rst.close();
    // The setting lies outside the family file, so undoing a transaction on the file does not undo
    // it. It is written last, so an error while the row is added leaves the earlier setting in
    // place. Its value has to equal the name given to the row above.
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QStringLiteral("Initial"));
}

// Fact is the primary key, so a fact can occur once. The index on Tag is an ordinary one and lets
// several facts share a tag. No rows are added here.
void CreateSchemaIndiTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("SchemaIndi"),
           {
               allowEmpty(QStringLiteral("Fact"), Text),
               allowEmpty(QStringLiteral("Tag"), Text),
               allowEmpty(QStringLiteral("Label"), Text),
           },
           {primaryKey(QStringLiteral("Fact")), index(QStringLiteral("Tag"))});
}

// Has the same three columns as SchemaIndi but no index on Tag, so a search by tag has to read the
// table.
void CreateSchemaFamTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("SchemaFam"),
           {
               allowEmpty(QStringLiteral("Fact"), Text),
               allowEmpty(QStringLiteral("Tag"), Text),
               allowEmpty(QStringLiteral("Label"), Text),
           },
           {primaryKey(QStringLiteral("Fact"))});
}

// Links a family to its children, one row per pair. There is no primary key, so the table accepts
// the same pair twice and the code that inserts must prevent it. Only FamId is indexed: finding
// the children of a family is quick, while finding the family of a child scans the rows.
void CreateFam2ChildTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("Fam2Child"),
           {
               plain(QStringLiteral("FamId"), Long),
               plain(QStringLiteral("ChildId"), Long),
               allowEmpty(QStringLiteral("_FREL"), Text),
               allowEmpty(QStringLiteral("_MREL"), Text),
           },
           {index(QStringLiteral("FamId"))});
}

// Leads from a spouse to the families, the opposite direction to HusbandId and WifeId in Fam. The
// same fact is thus held in two places, and changing one alone makes them disagree.
void CreateSpouse2FamTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("Spouse2Fam"),
           {
               plain(QStringLiteral("SpouseId"), Long),
               plain(QStringLiteral("FamId"), Long),
           },
           {index(QStringLiteral("SpouseId"))});
}

// Links pictures to persons, with a position and size for each link. X, Y, Width and Height are
// text, so they must be converted before any arithmetic or numeric comparison: as text, "10" sorts
// before "9". The index serves the search by picture, not the one by person.
void CreatePic2PersonTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("Pic2Person"),
           {
               plain(QStringLiteral("PicId"), Long),
               plain(QStringLiteral("PersId"), Long),
               allowEmpty(QStringLiteral("X"), Text),
               allowEmpty(QStringLiteral("Y"), Text),
               allowEmpty(QStringLiteral("Width"), Text),
               allowEmpty(QStringLiteral("Height"), Text),
               allowEmpty(QStringLiteral("Name"), Text),
           },
           {index(QStringLiteral("PicId"))});
}

// Has neither a key nor an index, so nothing here keeps an Id from occurring twice.
void CreateWebAddrTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("WebAddr"),
           {
               plain(QStringLiteral("Id"), Long),
               allowEmpty(QStringLiteral("Email1"), Text),
               allowEmpty(QStringLiteral("Email2"), Text),
               allowEmpty(QStringLiteral("WebPage"), Text),
           });
}

// Holds one row per site setup, told apart by SetupName, though no key enforces different names.
// The first row is called "Default", the name that CreateSelectedItemsTable and
// CreateTreeHeadsTable also give their first rows, so the three belong together and a new name
// must be changed in all of them.
void CreateWebSiteInfoTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("WebSiteInfo"),
           {
               allowEmpty(QStringLiteral("SiteTitle"), Text),
               allowEmpty(QStringLiteral("TitleStory"), Memo),
               allowEmpty(QStringLiteral("HomePageName"), Text),
               plain(QStringLiteral("Standalone"), YesNo),
               allowEmpty(QStringLiteral("PersPages"), Long),
               allowEmpty(QStringLiteral("PageStyle"), Long),
               allowEmpty(QStringLiteral("CellFg"), Long),
               allowEmpty(QStringLiteral("CellBg"), Long),
               allowEmpty(QStringLiteral("MaxGenOnPage"), Long),
               allowEmpty(QStringLiteral("MaxTotalGens"), Long),
               allowEmpty(QStringLiteral("MaxPrivacyAge"), Long),
               allowEmpty(QStringLiteral("HideLiving"), Long),
               allowEmpty(QStringLiteral("WebPageFolder"), Text),
               allowEmpty(QStringLiteral("EmblemFiletype"), Text),
               allowEmpty(QStringLiteral("EmblemPicture"), Binary),
               plain(QStringLiteral("SetupName"), Text),
               plain(QStringLiteral("Pictures4ThisTreeOnly"), YesNo),
           });

    Recordset rst;
    openOwn(catalog, rst, QStringLiteral("WebSiteInfo"), LockType::Optimistic);
    rst.addNew();
    SetDefaultSetupFields(rst, QStringLiteral("Default"));
    rst.update();
    rst.close();
}

void CreateSelectedItemsTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("SelectedItems"),
           {
               allowEmpty(QStringLiteral("SetupName"), Text),
               allowEmpty(QStringLiteral("ItemValue"), Text),
           },
           {index(QStringLiteral("SetupName"))});

    Recordset rst;
    openOwn(catalog, rst, QStringLiteral("SelectedItems"), LockType::BatchOptimistic);
    // With batch locking the added rows stay pending in the recordset. The updateBatch call sends
    // them together, and closing before it would lose them.
    AddDefaultSelectedItems(rst, QStringLiteral("Default"));
    rst.updateBatch();
    rst.close();
}

// A setup can own several rows here, because the key is the automatic TreeNumber and not
// SetupName. SetupName has no index, unlike in SelectedItems.
void CreateTreeHeadsTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("TreeHeads"),
           {
               plain(QStringLiteral("SetupName"), Text),
               allowEmpty(QStringLiteral("TreeHeadId"), Long),
               allowEmpty(QStringLiteral("TreeHeadName"), Text),
               allowEmpty(QStringLiteral("GenDisplayType"), Text),
               allowEmpty(QStringLiteral("IconNo"), Long),
               autoIncrement(QStringLiteral("TreeNumber")),
           },
           {primaryKey(QStringLiteral("TreeNumber"))});

    Recordset rst;
    openOwn(catalog, rst, QStringLiteral("TreeHeads"), LockType::Optimistic);
    rst.addNew();
    SetDefaultTreeHeadFields(rst, QStringLiteral("Default"));
    rst.update();
    rst.close();
}

// Kept apart from the creator so that a table made without indexes can later be given exactly the
// same ones.
QList<IndexDef> Indi2PageIndexes()
{
    return {index(QStringLiteral("IndiId")), index(QStringLiteral("Name4Index"))};
}

// With withIndexes false the table starts bare, which spares the upkeep of two indexes while many
// rows are inserted. IndiId is a number, but AncestorId and TreeNumber are text, although
// TreeHeads numbers its trees with an automatic integer, so matching the two needs a conversion.
void CreateIndi2PageTable(Catalog &catalog, bool withIndexes)
{
    append(catalog, QStringLiteral("Indi2Page"),
           {
               plain(QStringLiteral("IndiId"), Long),
               allowEmpty(QStringLiteral("AncestorId"), Text),
               allowEmpty(QStringLiteral("TreeNumber"), Text),
               allowEmpty(QStringLiteral("PageOwnerId"), Text),
               plain(QStringLiteral("GenDisplayType"), Text),
               allowEmpty(QStringLiteral("Name"), Text),
               allowEmpty(QStringLiteral("Name4Index"), Text),
               allowEmpty(QStringLiteral("AfterName"), Memo),
               allowEmpty(QStringLiteral("Links2Info"), Memo),
               allowEmpty(QStringLiteral("AncestorChain"), Text),
           },
           withIndexes ? Indi2PageIndexes() : QList<IndexDef>());
}

// The primary key makes a second insertion of the same Id fail, so a caller must look for the Id
// first or handle that error.
void CreateUniqueIdsTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("UniqueIds"),
           {
               plain(QStringLiteral("Id"), Long),
               plain(QStringLiteral("DuplicatesAlreadyFound"), YesNo),
           },
           {primaryKey(QStringLiteral("Id"))});
}

// The database numbers each name as it is inserted. Name is not unique, so the same name inserted
// twice gets two Ids.
void CreatePreV2IndiTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("PreV2Indi"),
           {
               allowEmpty(QStringLiteral("Name"), Text),
               autoIncrement(QStringLiteral("Id")),
           },
           {primaryKey(QStringLiteral("Id"))});
}

// Has the first four columns of Pic2Person and the same index on PicId, but no Width, Height or
// Name. A copy into Pic2Person therefore has to name its columns.
void CreatePreV2Pic2PersonTable(Catalog &catalog)
{
    append(catalog, QStringLiteral("PreV2Pic2Person"),
           {
               plain(QStringLiteral("PicId"), Long),
               plain(QStringLiteral("PersId"), Long),
               allowEmpty(QStringLiteral("X"), Text),
               allowEmpty(QStringLiteral("Y"), Text),
           },
           {index(QStringLiteral("PicId"))});
}

} // namespace store
