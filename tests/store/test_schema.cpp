// The tables of a new family file, their default rows, and creation itself.

#include "tests/store/store_fixture.h"

#include "platform/app/clock.h"
#include "platform/app/settings.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace storetest {
namespace {

using platform::ado::Catalog;
using platform::ado::ColumnDef;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::IndexDef;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// What a column declares beyond its type. expectTable reads Auto as an auto-numbered column and
// Empty as "the zero-length text is allowed". On integer, boolean, date and binary columns None
// and Empty are checked alike, so there the choice has no effect on a test.
enum Prop { None, Empty, Auto };

struct Col {
    QString name;
    DataType type;
    Prop prop;
};

// The order inside both vectors counts: expectTable compares columns and indexes position by
// position, not by name.
struct Table {
    QString name;
    std::vector<Col> columns;
    std::vector<IndexDef> indexes;
};

// One-letter names keep each column of the long lists below to a short entry.
constexpr DataType L = DataType::Integer;
constexpr DataType B = DataType::Boolean;
constexpr DataType T = DataType::VarWChar;
constexpr DataType M = DataType::LongVarWChar;
constexpr DataType X = DataType::LongVarBinary;
constexpr DataType D = DataType::Date;

// A unique primary key on one column, named after that column.
IndexDef key(const QString &column)
{
    return {column, column, true, true};
}

// An index that lets values repeat, such as one FamId shared by several children in Fam2Child. It
// too bears the name of its column.
IndexDef plainIndex(const QString &column)
{
    return {column, column, false, false};
}

// Builds the Indi columns in three runs: 7 fixed ones, a Date and Place pair for each of 52 tags,
// and 4 closing ones, 115 in total.
std::vector<Col> indiColumns()
{
    std::vector<Col> c = {{"Id", L, None},      {"Surname", T, Empty}, {"GivenName", T, Empty},
                          {"Suffix", T, Empty}, {"Sex", T, Empty},     {"Alias", T, Empty},
                          {"Title", T, Empty}};
    QStringList tags = {"BIRT", "DEAT"};
    // BIRT and DEAT are already in the list, so _FA1 is the third tag and its pair starts at index
    // 7 + 2 * 2 = 11.
    for (int i = 1; i <= 50; ++i)
        tags << QStringLiteral("_FA%1").arg(i);
    for (const QString &tag : tags) {
        c.push_back({tag + "_Date", T, Empty});
        c.push_back({tag + "_Place", T, Empty});
    }
    c.insert(c.end(),
             {{"Address", T, Empty}, {"Phone", T, Empty}, {"FAMC", L, Empty}, {"PageOwnerId", T, Empty}});
    return c;
}

// Builds the Fam columns: 6 fixed ones, 20 Date and Place pairs and 2 closing ones, 48 in total.
// The pair of _FAi starts at index 6 + 2 * (i - 1), which puts _FA20_Date at 44 and _FA20_Place at
// 45.
std::vector<Col> famColumns()
{
    std::vector<Col> c = {{"Id", L, None},
                          {"HusbandId", L, Empty},
                          {"WifeId", L, Empty},
                          {"Marriage_Date", T, Empty},
                          {"Marriage_Place", T, Empty},
                          {"Marriage_Status", T, Empty}};
    for (int i = 1; i <= 20; ++i) {
        c.push_back({QStringLiteral("_FA%1_Date").arg(i), T, Empty});
        c.push_back({QStringLiteral("_FA%1_Place").arg(i), T, Empty});
    }
    c.insert(c.end(), {{"_MSTAT", T, Empty}, {"_MEND", T, Empty}});
    return c;
}

// The sixteen tables of a new file, in the order they are made.
std::vector<Table> newFileTables()
{
    // The order of the tables is part of the expectation, because their names are compared with
    // the catalog's as one list. A table added to the schema needs its entry here at the position
    // where it is created.
    return {
        {"GenInfo", {{"SorvaneVersion", T, Empty}, {"GEDCOMFile", T, Empty}, {"ImportDate", D, Empty}}, {}},
        {"Indi", indiColumns(), {key("Id")}},
        {"Fam", famColumns(), {key("Id")}},
        {"AlbumTOC",
         {{"PictureDate", T, Empty},
          {"Place", T, Empty},
          {"Title", T, Empty},
          {"ModificationDate", D, Empty},
          {"EncodPicDate", T, Empty},
          {"PicId", L, Auto},
          {"PicDescr", M, Empty},
          {"NamesLeft", B, None},
          {"PicType", T, Empty},
          {"PicFilename", T, Empty},
          {"Picture", X, Empty},
          {"Rectangle", B, None},
          {"Thumb", X, Empty},
          {"PicWidth", L, Empty},
          {"PicHeight", L, Empty}},
         {key("PicId")}},
        {"PicListQueries",
         {{"QueryName", T, None},
          {"IdShow", B, None},
          {"IdFilter", B, None},
          {"IdFrom", L, Empty},
          {"IdTo", L, Empty},
          {"IdSort", L, None},
          {"IdSortOrder", L, Empty},
          {"PicDateShow", B, None},
          {"PicDateFilter", B, None},
          {"PicDateFrom", T, Empty},
          {"PicDateTo", T, Empty},
          {"PicDateSort", L, None},
          {"PicDateSortOrder", L, Empty},
          {"PlaceShow", B, None},
          {"PlaceFilter", B, None},
          {"Place", T, Empty},
          {"PlaceSort", L, None},
          {"PlaceSortOrder", L, Empty},
          {"TitleShow", B, None},
          {"TitleFilter", B, None},
          {"TitleContains", T, Empty},
          {"TitleSort", L, None},
          {"TitleSortOrder", L, Empty},
          {"FilenameShow", B, None},
          {"FilenameFilter", B, None},
          {"FilenameContains", T, Empty},
          {"FilenameSort", L, None},
          {"FilenameSortOrder", L, Empty},
          {"ModifDateShow", B, None},
          {"ModifDateFilter", B, None},
          {"ModifDateFrom", D, Empty},
          {"ModifDateTo", D, Empty},
          {"ModifDateSort", L, None},
          {"ModifDateSortOrder", L, Empty},
          {"NamesLeftShow", B, None},
          {"NamesLeftFilter", B, None},
          {"NamesLeft", B, None},
          {"NamesLeftSort", L, None},
          {"NamesLeftSortOrder", L, Empty},
          {"RectangleShow", B, None},
          {"RectangleFilter", B, None},
          {"Rectangle", B, None},
          {"RectangleSort", L, None},
          {"RectangleSortOrder", L, Empty},
          {"IndiFilter", B, None},
          {"IndiId", L, Empty},
          {"WithAncs", B, None},
          {"WithDescs", B, None}},
         {}},
        {"SchemaIndi",
         {{"Fact", T, Empty}, {"Tag", T, Empty}, {"Label", T, Empty}},
         {key("Fact"), plainIndex("Tag")}},
        {"SchemaFam", {{"Fact", T, Empty}, {"Tag", T, Empty}, {"Label", T, Empty}}, {key("Fact")}},
        {"Fam2Child",
         {{"FamId", L, None}, {"ChildId", L, None}, {"_FREL", T, Empty}, {"_MREL", T, Empty}},
         {plainIndex("FamId")}},
        {"Spouse2Fam", {{"SpouseId", L, None}, {"FamId", L, None}}, {plainIndex("SpouseId")}},
        {"Pic2Person",
         {{"PicId", L, None},
          {"PersId", L, None},
          {"X", T, Empty},
          {"Y", T, Empty},
          {"Width", T, Empty},
          {"Height", T, Empty},
          {"Name", T, Empty}},
         {plainIndex("PicId")}},
        {"WebAddr", {{"Id", L, None}, {"Email1", T, Empty}, {"Email2", T, Empty}, {"WebPage", T, Empty}}, {}},
        {"WebSiteInfo",
         {{"SiteTitle", T, Empty},
          {"TitleStory", M, Empty},
          {"HomePageName", T, Empty},
          {"Standalone", B, None},
          {"PersPages", L, Empty},
          {"PageStyle", L, Empty},
          {"CellFg", L, Empty},
          {"CellBg", L, Empty},
          {"MaxGenOnPage", L, Empty},
          {"MaxTotalGens", L, Empty},
          {"MaxPrivacyAge", L, Empty},
          {"HideLiving", L, Empty},
          {"WebPageFolder", T, Empty},
          {"EmblemFiletype", T, Empty},
          {"EmblemPicture", X, Empty},
          {"SetupName", T, None},
          {"Pictures4ThisTreeOnly", B, None}},
         {}},
        {"SelectedItems", {{"SetupName", T, Empty}, {"ItemValue", T, Empty}}, {plainIndex("SetupName")}},
        {"TreeHeads",
         {{"SetupName", T, None},
          {"TreeHeadId", L, Empty},
          {"TreeHeadName", T, Empty},
          {"GenDisplayType", T, Empty},
          {"IconNo", L, Empty},
          {"TreeNumber", L, Auto}},
         {key("TreeNumber")}},
        {"Indi2Page",
         {{"IndiId", L, None},
          {"AncestorId", T, Empty},
          {"TreeNumber", T, Empty},
          {"PageOwnerId", T, Empty},
          {"GenDisplayType", T, None},
          {"Name", T, Empty},
          {"Name4Index", T, Empty},
          {"AfterName", M, Empty},
          {"Links2Info", M, Empty},
          {"AncestorChain", T, Empty}},
         {plainIndex("IndiId"), plainIndex("Name4Index")}},
        {"UniqueIds", {{"Id", L, None}, {"DuplicatesAlreadyFound", B, None}}, {key("Id")}},
    };
}

// These two are kept apart from newFileTables because a fresh file must not hold them: they come
// into being when their own creating functions are called.
std::vector<Table> importTables()
{
    return {
        {"PreV2Indi", {{"Name", T, Empty}, {"Id", L, Auto}}, {key("Id")}},
        {"PreV2Pic2Person",
         {{"PicId", L, None}, {"PersId", L, None}, {"X", T, Empty}, {"Y", T, Empty}},
         {plainIndex("PicId")}},
    };
}

// Compares one table of the open family file with its description, reading it back through the
// session's catalog. A failed ASSERT leaves this helper but not the test that called it, so a loop
// over several tables still goes on to the next one.
void expectTable(const Table &expected)
{
    SCOPED_TRACE(expected.name.toStdString());
    const auto table = store::session().catFamilyFile.table(expected.name);
    const QList<ColumnDef> columns = table.columns();
    // The counts must agree before the loop starts, since it uses the same index on both lists and
    // would otherwise run past the end of the shorter catalog list.
    ASSERT_EQ(columns.size(), qsizetype(expected.columns.size()));
    for (size_t i = 0; i < expected.columns.size(); ++i) {
        const Col &want = expected.columns[i];
        const ColumnDef &got = columns[qsizetype(i)];
        // Positions in failure messages count from 1, so the first column of Indi is reported as
        // "column 1 Id".
        SCOPED_TRACE(QStringLiteral("column %1 %2").arg(i + 1).arg(want.name).toStdString());
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.type, want.type);
        // "Allow empty" means something to text and memo columns only; the
        // layer keeps it for those.
        if (want.type == T || want.type == M) {
            // This works in both directions: PicListQueries.QueryName is text with None and must
            // refuse the zero-length text, while AlbumTOC.Title is text with Empty and must allow
            // it.
            EXPECT_EQ(got.allowZeroLength, want.prop == Empty);
        }
        // Checked for each column whatever its type, so a column that numbers itself without being
        // marked Auto fails as well.
        EXPECT_EQ(got.autoIncrement, want.prop == Auto);
    }
    const QList<IndexDef> indexes = table.indexes();
    // As with the columns, equal counts keep the index within both lists. A table described with
    // {} must have no index at all.
    ASSERT_EQ(indexes.size(), qsizetype(expected.indexes.size()));
    for (size_t i = 0; i < expected.indexes.size(); ++i) {
        const IndexDef &want = expected.indexes[i];
        const IndexDef &got = indexes[qsizetype(i)];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.unique, want.unique);
        EXPECT_EQ(got.primaryKey, want.primaryKey);
    }
}

// Puts the version together from the build's three version numbers, in the form expected in
// GenInfo.
QString programVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(KELVORAN_VERSION_MAJOR)
        .arg(KELVORAN_VERSION_MINOR)
        .arg(KELVORAN_VERSION_REVISION);
}

using SchemaTest = StoreTest;

// Checks the whole layout of a fresh file: first the list of tables, then each table through
// expectTable.
TEST_F(SchemaTest, NewFileHasTheSixteenTablesInOrderWithEveryColumnAndIndex)
{
    newFamilyFile();
    QStringList names;
    for (const Table &t : newFileTables())
        names << t.name;
    // Comparing whole lists catches a missing, an extra and a misplaced table alike. EXPECT rather
    // than ASSERT lets the column checks below run even when the lists differ.
    EXPECT_EQ(store::session().catFamilyFile.tableNames(), names);
    for (const Table &t : newFileTables())
        expectTable(t);
}

// The expected columns above come from loops too, so a slip in their bounds could agree with the
// same slip in the schema. Fixed numbers and names at the edges of each run tie both down.
TEST_F(SchemaTest, LoopBuiltColumnsStandWhereTheyShould)
{
    newFamilyFile();
    // 7 fixed columns + 52 * 2 + 4 = 115. The pairs fill indexes 7 to 110, so _FA50_Place is the
    // last of them and PageOwnerId closes the table at 114.
    const auto indi = store::session().catFamilyFile.table("Indi").columns();
    ASSERT_EQ(indi.size(), 115);
    EXPECT_EQ(indi[0].name, "Id");
    EXPECT_EQ(indi[7].name, "BIRT_Date");
    EXPECT_EQ(indi[11].name, "_FA1_Date");
    EXPECT_EQ(indi[110].name, "_FA50_Place");
    EXPECT_EQ(indi[114].name, "PageOwnerId");
    // 6 fixed columns + 20 * 2 + 2 = 48. The pairs fill indexes 6 to 45, and the two closing
    // columns stand at 46 and 47.
    const auto fam = store::session().catFamilyFile.table("Fam").columns();
    ASSERT_EQ(fam.size(), 48);
    EXPECT_EQ(fam[6].name, "_FA1_Date");
    EXPECT_EQ(fam[45].name, "_FA20_Place");
    EXPECT_EQ(fam[47].name, "_MEND");
    EXPECT_EQ(store::session().catFamilyFile.table("PicListQueries").columns().size(), 48);
}

// Creating a family file must leave out the import tables. Called on the open file's catalog,
// their creators then add them with the expected columns and indexes.
TEST_F(SchemaTest, ImportWorkTablesAreMadeOnlyByTheirCreators)
{
    newFamilyFile();
    EXPECT_FALSE(store::session().catFamilyFile.hasTable("PreV2Indi"));
    store::CreatePreV2IndiTable(store::session().catFamilyFile);
    store::CreatePreV2Pic2PersonTable(store::session().catFamilyFile);
    for (const Table &t : importTables())
        expectTable(t);
}

TEST_F(SchemaTest, ReCreatingAnExistingTableFailsAndKeepsItsRows)
{
    const QString path = newFamilyFile();
    try {
        store::CreateTreeHeadsTable(store::session().catFamilyFile);
        // FAIL returns from the test at once, so the row count below is reached only after the
        // expected error was thrown.
        FAIL() << "the second TreeHeads was made";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::TableExists);
    }
    // The one row is the default tree written when the file was created. A creator that replaced
    // the table would leave none.
    EXPECT_EQ(rows(path, "TreeHeads").size(), 1u);
}

// Tries the zero-length text on real records, where expectTable looks only at the declared
// property. The cases share one file, and rows that are accepted stay in it.
TEST_F(SchemaTest, TheEmptyTextIsRefusedOnlyWhereAllowEmptyIsOff)
{
    newFamilyFile();
    struct Case {
        const char *table;
        const char *column;
        bool refused;
    };
    const Case cases[] = {
        {"PicListQueries", "QueryName", true}, {"WebSiteInfo", "SetupName", true},
        {"TreeHeads", "SetupName", true},      {"Indi2Page", "GenDisplayType", true},
        {"AlbumTOC", "Title", false},          {"AlbumTOC", "PicDescr", false},
        {"SelectedItems", "SetupName", false}, {"Pic2Person", "X", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        Recordset rst;
        rst.open(c.table, store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                 Source::Table);
        rst.addNew();
        // The number columns of these link tables get values first, so that the outcome turns on
        // the text column under test.
        if (QString(c.table) == "Indi2Page")
            rst.setValue("IndiId", 1);
        if (QString(c.table) == "Pic2Person") {
            rst.setValue("PicId", 1);
            rst.setValue("PersId", 1);
        }
        bool refused = false;
        // Setting the value and updating are both inside the try, because the refusal counts at
        // whichever of the two steps it comes.
        try {
            // QString("") is empty but not null, and that difference is the point here: a null
            // QString would be another value.
            rst.setValue(c.column, QString(""));
            rst.update();
        } catch (const platform::Error &e) {
            // Only the zero-length error counts as a refusal. The pending record is then dropped,
            // so that the recordset can be closed without it.
            refused = e.number() == platform::err::ZeroLengthString;
            rst.cancelUpdate();
        }
        EXPECT_EQ(refused, c.refused);
        rst.close();
    }
}

TEST_F(SchemaTest, TextColumnsTakeLongValuesWhole)
{
    const QString path = newFamilyFile();
    // 1003 characters. The "end" at the tail shows a cut at once, and since the letter before it
    // takes two bytes in UTF-8, a limit counted in bytes would show up too.
    const QString longTitle = QString(1000, QChar(u'\u00e4')) + "end";
    {
        // The inner scope ends the recordset before the table is read back through rows.
        Recordset rst;
        rst.open("AlbumTOC", store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                 Source::Table);
        rst.addNew();
        rst.setValue("Title", longTitle);
        rst.update();
        rst.close();
    }
    const auto album = rows(path, "AlbumTOC");
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0]["Title"].toString(), longTitle);
    // The remaining checks cover columns that the test did not set: PicId is numbered from 1, a
    // boolean reads as false, and a text column stays null instead of becoming empty text.
    EXPECT_EQ(album[0]["PicId"].toInt(), 1);
    EXPECT_EQ(album[0]["NamesLeft"], QVariant(false));
    EXPECT_TRUE(album[0]["Place"].isNull());
}

// ---- default rows ----

using DefaultRowsTest = StoreTest;

TEST_F(DefaultRowsTest, VersionRecord)
{
    const QString path = newFamilyFile();
    const auto genInfo = rows(path, "GenInfo");
    ASSERT_EQ(genInfo.size(), 1u);
    EXPECT_EQ(genInfo[0]["SorvaneVersion"].toString(), programVersion());
    // The version is also pinned as a literal, since the comparison above would follow a change of
    // the version numbers unnoticed. Raising the version means changing this line as well.
    EXPECT_EQ(programVersion(), "3.0.2");
    EXPECT_TRUE(genInfo[0]["GEDCOMFile"].isNull());
    EXPECT_TRUE(genInfo[0]["ImportDate"].isNull());
}

TEST_F(DefaultRowsTest, TheQueryInitialAndTheDefaultQuerySetting)
{
    // A different value is stored beforehand, so that finding "Initial" afterwards proves that
    // creating the file overwrote the setting.
    platform::app::SaveSetting("PicListQueries", "DefaultPicListQuery", "Holidays");
    // The dates come from the program's clock.
    const platform::app::FixedClock clock(QDateTime(QDate(2003, 7, 14), QTime(9, 30)));
    // The fixed clock has to be in force before this call, because the default query gets its
    // dates while the file is being made.
    const QString path = newFamilyFile();
    EXPECT_EQ(platform::app::GetSetting("PicListQueries", "DefaultPicListQuery"), "Initial");

    const auto queries = rows(path, "PicListQueries");
    ASSERT_EQ(queries.size(), 1u);
    // A copy, because each column that has been checked is removed from it. What remains at the
    // end is the set of columns that must be null.
    QVariantMap q = queries[0];
    // The clock stands at 9:30 but midnight is expected: the default dates carry the day without
    // the time.
    const QDateTime today(QDate(2003, 7, 14), QTime(0, 0));
    const QVariantMap expected = {
        {"QueryName", "Initial"},   {"IdShow", true},
        {"IdFilter", false},        {"IdSort", 1},
        {"IdSortOrder", 1},         {"PicDateShow", true},
        {"PicDateFilter", false},   {"PicDateSort", 0},
        {"PlaceShow", true},        {"PlaceFilter", false},
        {"PlaceSort", 0},           {"TitleShow", true},
        {"TitleFilter", false},     {"TitleSort", 0},
        {"FilenameShow", true},     {"FilenameFilter", false},
        {"FilenameSort", 0},        {"ModifDateShow", false},
        {"ModifDateFilter", false}, {"ModifDateSort", 0},
        {"ModifDateFrom", today},   {"ModifDateTo", today},
        {"NamesLeftShow", false},   {"NamesLeftFilter", false},
        {"NamesLeft", false},       {"NamesLeftSort", 0},
        {"RectangleShow", false},   {"RectangleFilter", false},
        {"Rectangle", false},       {"RectangleSort", 0},
        {"IndiFilter", false},      {"WithAncs", false},
        {"WithDescs", false},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Dates are converted on both sides, so they are compared as points in time, however the
        // field's QVariant holds them.
        if (it.value().typeId() == QMetaType::QDateTime)
            EXPECT_EQ(q.value(it.key()).toDateTime(), it.value().toDateTime());
        else
            EXPECT_EQ(q.value(it.key()), it.value());
        q.remove(it.key());
    }
    // Everything else stays unset.
    EXPECT_EQ(q.size(), 48 - expected.size());
    for (auto it = q.begin(); it != q.end(); ++it)
        EXPECT_TRUE(it.value().isNull()) << it.key().toStdString();
}

// The emblem file must be in place before the family file is created, as its bytes are copied into
// the default setup's row at that time.
TEST_F(DefaultRowsTest, TheSetupDefaultWithItsEmblem)
{
    QDir().mkpath(programFolder + "/graphics");
    // The explicit length of 14 is needed because the literal contains zero bytes, and without it
    // the array would stop at the first one. With the three bytes appended below, the emblem has
    // 17 bytes, including some that text handling would cut off or change.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    gif.append('\0').append("\xff\xfe", 2);
    scratch.write("program/graphics/tree.gif", gif);

    const QString path = newFamilyFile();
    const auto setups = rows(path, "WebSiteInfo");
    ASSERT_EQ(setups.size(), 1u);
    const QVariantMap &s = setups[0];
    EXPECT_EQ(s["SetupName"], QVariant("Default"));
    EXPECT_EQ(s["SiteTitle"], QVariant("Family Tree and Photo Album"));
    EXPECT_EQ(
        s["TitleStory"],
        QVariant("This site contains our family tree and pictures. The tree and the pictures are "
                 "cross-linked: you can go from an individual in the family tree to his/her picture and "
                 "vice versa."));
    EXPECT_EQ(s["HomePageName"], QVariant("../index.html"));
    EXPECT_EQ(s["Standalone"], QVariant(true));
    EXPECT_EQ(s["MaxTotalGens"], QVariant(99));
    EXPECT_EQ(s["MaxGenOnPage"], QVariant(4));
    EXPECT_EQ(s["MaxPrivacyAge"], QVariant(90));
    EXPECT_EQ(s["HideLiving"], QVariant(0));
    EXPECT_EQ(s["PersPages"], QVariant(0));
    EXPECT_EQ(s["PageStyle"], QVariant(0));
    EXPECT_EQ(s["CellFg"], QVariant(0));
    EXPECT_EQ(s["CellBg"], QVariant(12632256));
    EXPECT_EQ(s["WebPageFolder"], QVariant(programFolder + "/fampages/Default"));
    EXPECT_EQ(s["Pictures4ThisTreeOnly"], QVariant(true));
    EXPECT_EQ(s["EmblemFiletype"], QVariant("gif"));
    // Compared as raw bytes, so a value cut at a zero byte or converted as text would fail.
    EXPECT_EQ(s["EmblemPicture"].toByteArray(), gif);
}

// A missing emblem file is no error: the file and its default setup are still made, and both
// emblem columns stay null rather than holding empty values.
TEST_F(DefaultRowsTest, WithoutTheEmblemFileTheSetupHasNoEmblem)
{
    const QString path = newFamilyFile();
    const auto setups = rows(path, "WebSiteInfo");
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_TRUE(setups[0]["EmblemPicture"].isNull());
    EXPECT_TRUE(setups[0]["EmblemFiletype"].isNull());
}

// Each item is one text of nine fields divided by tabs, and empty fields keep their tabs. The
// Alias item differs from the other four by a quotation mark in its fifth and seventh fields.
TEST_F(DefaultRowsTest, TheFiveItemsByteForByte)
{
    const QString path = newFamilyFile();
    const auto items = rows(path, "SelectedItems");
    const QStringList expected = {
        "Title\tTitle\tn\tYes\t\t\t\t\tIndi",     "Given name\tGivenName\tn\tYes\t\t\t\t\tIndi",
        "Surname\tSurname\tn\tYes\t\t\t\t\tIndi", "Suffix\tSuffix\tn\tYes\t\t\t\t\tIndi",
        "Alias\tAlias\tn\tYes\t\"\t\t\"\t\tIndi",
    };
    // Stops here on a wrong count, because the loop indexes five rows without looking at the size
    // again.
    ASSERT_EQ(items.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[size_t(i)].value("SetupName"), QVariant("Default"));
        EXPECT_EQ(items[size_t(i)].value("ItemValue").toString().toUtf8(), expected[i].toUtf8());
        // This checks the test's own list: eight tabs give nine fields, and a tab lost while
        // editing the literals would be hard to see.
        EXPECT_EQ(expected[i].split('\t').size(), 9);
    }
}

TEST_F(DefaultRowsTest, TheTreeOfTheDefaultSetup)
{
    const QString path = newFamilyFile();
    const auto trees = rows(path, "TreeHeads");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0]["SetupName"], QVariant("Default"));
    // The default tree has no head yet, so both head columns are null, while its number comes from
    // the auto-numbered key.
    EXPECT_TRUE(trees[0]["TreeHeadId"].isNull());
    EXPECT_TRUE(trees[0]["TreeHeadName"].isNull());
    EXPECT_EQ(trees[0]["GenDisplayType"], QVariant("Outline"));
    EXPECT_EQ(trees[0]["IconNo"], QVariant(10));
    EXPECT_EQ(trees[0]["TreeNumber"], QVariant(1));
}

// These eleven tables and the five with default rows, which are GenInfo, PicListQueries,
// WebSiteInfo, SelectedItems and TreeHeads, make up the sixteen. A new table belongs in one of the
// two groups.
TEST_F(DefaultRowsTest, EveryOtherTableIsEmpty)
{
    const QString path = newFamilyFile();
    for (const char *table : {"Indi", "Fam", "AlbumTOC", "SchemaIndi", "SchemaFam", "Fam2Child", "Spouse2Fam",
                              "Pic2Person", "WebAddr", "Indi2Page", "UniqueIds"})
        EXPECT_TRUE(rows(path, table).empty()) << table;
}

// The three functions must only fill the current new record and leave the saving to their caller.
// If one of them updated the record itself, cancelUpdate would come too late and two rows would be
// counted instead of one.
TEST_F(DefaultRowsTest, RowsFilledAndDroppedLeaveNothing)
{
    const QString path = newFamilyFile();
    struct Case {
        const char *table;
        void (*fill)(Recordset &, const QString &);
    };
    const Case cases[] = {{"PicListQueries", store::SetDefaultQueryFields},
                          {"WebSiteInfo", store::SetDefaultSetupFields},
                          {"TreeHeads", store::SetDefaultTreeHeadFields}};
    for (const Case &c : cases) {
        Recordset rst;
        rst.open(c.table, store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                 Source::Table);
        rst.addNew();
        c.fill(rst, "Dropped");
        rst.cancelUpdate();
        rst.close();
        EXPECT_EQ(rows(path, c.table).size(), 1u) << c.table;
    }
}

// AddDefaultSelectedItems adds to an open batch recordset and leaves the writing to its caller,
// who must call updateBatch for the items to reach the file.
TEST_F(DefaultRowsTest, ItemsOfANewSetupWaitForTheBatch)
{
    const QString path = newFamilyFile();
    Recordset rst;
    rst.open("SelectedItems", store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic,
             Source::Table);
    store::AddDefaultSelectedItems(rst, "Second");
    // The recordset already counts the 5 stored and 5 pending items, while the table itself still
    // shows 5 below. The current record is the one added last, the Alias item.
    EXPECT_EQ(rst.recordCount(), 10);
    EXPECT_EQ(rst.value("ItemValue").toString().left(6), "Alias\t");
    EXPECT_EQ(rows(path, "SelectedItems").size(), 5u);
    rst.updateBatch();
    rst.close();
    EXPECT_EQ(rows(path, "SelectedItems").size(), 10u);
}

// ---- creating ----

using CreateTest = StoreTest;

TEST_F(CreateTest, NewFileIsOpenWithoutAnyQuestion)
{
    const QString path = newFamilyFile();
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().cnnFamilyFile->path(), path);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
    // The catalog and the session must share one connection, so that tables and rows are handled
    // in the same open file.
    EXPECT_EQ(store::session().catFamilyFile.activeConnection(), store::session().cnnFamilyFile);
    EXPECT_FALSE(store::session().blnOpeningFamilyFile);
    // Nothing of the building is left beside it.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"family.kvx"});
}

// A refused creation must affect neither the file already at the chosen path nor the family file
// that is open at the time.
TEST_F(CreateTest, OverAnExistingFileTheProviderRefusesAndTheFileStays)
{
    const QString open = newFamilyFile("open.kvx");
    const QString existing = scratch.write("existing.kvx", "precious bytes");
    QString refusal;
    try {
        // The provider is asked directly first, to learn its own wording. CreateFamilyFile must
        // then show that same text, and the test does not have to repeat it.
        Catalog::createDatabase(existing);
    } catch (const platform::Error &e) {
        refusal = e.description();
    }
    ASSERT_FALSE(refusal.isEmpty());

    // The answer is set up before the call, because the message is shown while CreateFamilyFile is
    // still running.
    ui->answer(platform::Answer::OK);
    EXPECT_FALSE(store::CreateFamilyFile(existing));
    EXPECT_EQ(ui->last().text, refusal);
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
    EXPECT_EQ(scratch.read("existing.kvx"), QByteArray("precious bytes"));
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().cnnFamilyFile->path(), open);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, open);
}

// A link whose target is missing looks like a free name to an existence check, which follows the
// link. Creating through it would put the file at the target, a place the user did not choose.
TEST_F(CreateTest, OverALinkToNothingNothingIsMadeWhereItPoints)
{
    const QString target = scratch.file("elsewhere.kvx");
    const QString link = scratch.file("link.kvx");
    ASSERT_TRUE(QFile::link(target, link));
    ui->answer(platform::Answer::OK);
    EXPECT_FALSE(store::CreateFamilyFile(link));
    EXPECT_EQ(ui->last().text, link + " is a link to " + target + ", which does not exist.");
    EXPECT_FALSE(QFileInfo::exists(target));
    // isSymLink looks at the link itself, so this shows that the link was neither removed nor
    // replaced by a file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(CreateTest, InAFolderThatDoesNotExistTheMessageNamesTheChosenPath)
{
    const QString path = scratch.file("nowhere/family.kvx");
    ui->answer(platform::Answer::OK);
    EXPECT_FALSE(store::CreateFamilyFile(path));
    EXPECT_TRUE(ui->last().text.contains(path)) << ui->last().text.toStdString();
    // A temporary name would mean nothing to the user, who chose the path checked above. The
    // missing folder must not be created along the way either.
    EXPECT_FALSE(ui->last().text.contains(".tmp"));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("nowhere")));
}

TEST_F(CreateTest, AFailureHalfWayLeavesNoFileAndKeepsThePreviousOne)
{
    // A file that claims more bytes than it gives fails the emblem, after
    // eleven tables were made.
    const QString shortReader = "/sys/kernel/mm/transparent_hugepage/enabled";
    QFile probe(shortReader);
    // The probe runs first and skips the test where this file cannot be opened or gives as many
    // bytes as its size claims. The failure needed here would not happen then.
    if (!probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= QFileInfo(shortReader).size())
        GTEST_SKIP() << "no short-reading file here";
    // This file has to be made before the link to the short file is put in place below, or its own
    // creation would fail in the same way.
    const QString open = newFamilyFile("open.kvx");
    // A recordset kept open on the previous file shows later that its connection was not closed
    // and reopened behind the scenes.
    Recordset list;
    list.open("AlbumTOC", store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
              Source::Table);
    // Saved after the first creation, which itself sets this value to "Initial". Set any earlier,
    // "Holidays" would already be gone before the failing attempt.
    platform::app::SaveSetting("PicListQueries", "DefaultPicListQuery", "Holidays");
    QDir().mkpath(programFolder + "/graphics");
    ASSERT_TRUE(QFile::link(shortReader, programFolder + "/graphics/tree.gif"));

    ui->answer(platform::Answer::OK);
    EXPECT_FALSE(store::CreateFamilyFile(scratch.file("new.kvx")));
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
    // One failure gives one message, even though the cleaning up follows it.
    EXPECT_EQ(ui->messages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("new.kvx")));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"open.kvx"});
    EXPECT_TRUE(list.isOpen());
    EXPECT_EQ(store::session().cnnFamilyFile->path(), open);
    EXPECT_EQ(store::session().catFamilyFile.activeConnection(), store::session().cnnFamilyFile);
    // The default query setting may change only with a successful creation, so the failed attempt
    // must leave it as it was.
    EXPECT_EQ(platform::app::GetSetting("PicListQueries", "DefaultPicListQuery"), "Holidays");
    list.close();
}

} // namespace
} // namespace storetest
