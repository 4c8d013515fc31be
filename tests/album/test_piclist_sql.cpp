/*
 * Checks the statement that album::BuildPicListSQL makes from a saved query by running it on a
 * small family file and comparing columns, picture ids and parameters. A test saves a query with
 * addQuery(); run() has the statement built, opens it with its parameters and collects a Result.
 * The person filter also leaves the matching person ids in the UniqueIds table, which uniqueIds()
 * reads back after the run. Everything goes through the session's one connection, open from SetUp
 * to TearDown. The last test calls the collectors of family ids directly.
 */
#include "album/piclist_sql.h"
#include "family/walks.h"

#include "platform/ado/ado.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

// These columns close the list whatever the query shows.
const QStringList fixedColumns = {"EncodPicDate", "PicType",  "PicDescr", "Picture",
                                  "Thumb",        "PicWidth", "PicHeight"};

// A new family file with a few pictures, the names in them and a small
// family:
//   1 + 2 -> 3;  3 + 4 -> 5, 6;  5 -> 7;  999 is nobody's relative.
class PicListFixture : public ::testing::Test {
protected:
    // CreateFamilyFile leaves the session's connection open, and the inserts below use it at once.
    // Pictures get the ids 1 to 6 in order of insertion.
    void SetUp() override
    {
        ASSERT_TRUE(store::CreateFamilyFile(m_dir.file(QStringLiteral("family.kvx"))));
        // Some rows are near twins: Paris and paris for case, '100% fun' and '1000 fun', a_b and
        // axb for wildcards. Picture 2 was changed at 23:59, which tests the last day of a range.
        addPicture("Grandma's house", "Paris", "190503051", QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                   "house.jpg", true, false);
        addPicture("100% fun", "paris", "190500001", QDateTime(QDate(2024, 3, 5), QTime(23, 59)), "a_b.jpg",
                   false, true);
        addPicture("1000 fun", "Nice", "190500002", QDateTime(QDate(2024, 3, 3), QTime(0, 0)), "axb.jpg",
                   false, false);
        addPicture("Beach", "Nice", "999999999", QDateTime(QDate(2024, 3, 6), QTime(0, 0)), "beach.jpg", true,
                   false);
        addPicture("back\\slash", "Rome", "190001122", QDateTime(QDate(2024, 2, 29), QTime(12, 0)), "b.gif",
                   false, false);
        addPicture("Strangers", "Rome", "190606002", QDateTime(QDate(2024, 3, 2), QTime(0, 0)), "c.gif",
                   false, false);

        // Picture 1 names person 5 twice.
        addName(1, 5);
        // Joining the names without care would list picture 1 twice; the person tests expect it
        // once.
        addName(1, 5);
        addName(2, 3);
        addName(2, 6);
        addName(3, 1);
        addName(4, 7);
        addName(5, -1); // a name typed by hand
        addName(6, 999);

        for (int id : {1, 2, 4, 999})
            addPerson(id, QVariant());
        addPerson(3, 10);
        addPerson(5, 11);
        addPerson(6, 11);
        addPerson(7, 12);
        addFamily(10, 1, 2, {3});
        addFamily(11, 3, 4, {5, 6});
        addFamily(12, 5, -1, {7});
    }

    // This runs before the members are destroyed, so the file is closed by the time the scratch
    // folder goes.
    void TearDown() override { store::session().cnnFamilyFile->close(); }

    static void exec(const char *sql, const QList<QVariant> &params)
    {
        store::session().cnnFamilyFile->execute(QLatin1String(sql), params);
    }

    void addPicture(const char *title, const char *place, const char *code, const QDateTime &modified,
                    const char *file, bool namesLeft, bool rectangle)
    {
        exec("INSERT INTO AlbumTOC (Title, Place, EncodPicDate, ModificationDate, PicFilename, NamesLeft, "
             "Rectangle, Picture) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {QString::fromUtf8(title), QLatin1String(place), QLatin1String(code), modified,
              QLatin1String(file), namesLeft, rectangle, QByteArray("picture bytes")});
    }

    static void addName(int picId, int persId)
    {
        exec("INSERT INTO Pic2Person (PicId, PersId, Name) VALUES (?, ?, ?)",
             {picId, persId, QStringLiteral("Name %1").arg(persId)});
    }

    static void addPerson(int id, const QVariant &famc)
    {
        exec("INSERT INTO Indi (Id, Surname, FAMC) VALUES (?, ?, ?)", {id, QStringLiteral("Person"), famc});
    }

    // Writes the family and its child rows only. A child's own FAMC has to be set separately,
    // because the walk to the ancestors follows FAMC and not Fam2Child.
    static void addFamily(int id, const QVariant &husband, const QVariant &wife, const QList<int> &children)
    {
        exec("INSERT INTO Fam (Id, HusbandId, WifeId) VALUES (?, ?, ?)", {id, husband, wife});
        for (int child : children)
            exec("INSERT INTO Fam2Child (FamId, ChildId) VALUES (?, ?)", {id, child});
    }

    // A saved query with the first values of a new query, then the test's own.
    static void addQuery(const QString &name, const std::function<void(Recordset &)> &edit)
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM PicListQueries"), store::session().cnnFamilyFile,
                 CursorType::Static, LockType::Optimistic);
        rst.addNew();
        store::SetDefaultQueryFields(rst, name);
        edit(rst);
        rst.update();
    }

    struct Result {
        album::PicListSql sql;
        QStringList fields;
        QList<int> picIds;
        bool updatable = false;
    };

    // The name is taken by value because BuildPicListSQL may replace it with that of the query it
    // falls back to.
    static Result run(QString name)
    {
        Result r;
        r.sql = album::BuildPicListSQL(name);
        Recordset list;
        list.open(r.sql.sql, store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                  Source::Text, r.sql.params);
        for (int i = 0; i < list.fieldCount(); ++i)
            r.fields << list.fieldName(i);
        // The index is looked up by name because shown columns come first: with just ModifDate and
        // Rectangle shown, PicId is at index 2.
        const int picId = list.field(QStringLiteral("PicId")).index();
        for (int pos = 0; pos < list.recordCount(); ++pos)
            r.picIds << list.valueAt(pos, picId).toInt();
        r.updatable = list.isUpdatable();
        return r;
    }

    // A call adds a new saved query, so the loops below number their names to let each case find
    // its own.
    static Result runQuery(const QString &name, const std::function<void(Recordset &)> &edit)
    {
        addQuery(name, edit);
        return run(name);
    }

    // Reads the person ids that the last person filter left behind. The set swallows duplicates,
    // so comparing its size with the row count finds them: rows 3, 3, 4 would give 2 against 3.
    static QSet<int> uniqueIds()
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT Id FROM UniqueIds"), store::session().cnnFamilyFile);
        QSet<int> ids;
        for (int pos = 0; pos < rst.recordCount(); ++pos)
            ids.insert(rst.valueAt(pos, 0).toInt());
        EXPECT_EQ(ids.size(), rst.recordCount()) << "an id is held twice";
        return ids;
    }

    testsupport::ScratchDir m_dir;
    testsupport::ScriptedUiScope m_ui;
};

// ---- select list and count

struct ColumnsCase {
    const char *name;
    QStringList shown; // criteria whose Show flag is set
    QStringList columns;
    int count;
};

// Shown columns lead and hidden ones follow, both in one fixed order whatever the order of the
// flags. With Rectangle and ModifDate shown, the list starts with ModificationDate and Rectangle,
// then come the six others.
TEST_F(PicListFixture, ShownColumnsComeFirstInTheirFixedOrder)
{
    const ColumnsCase cases[] = {
        {"defaults",
         {"Id", "PicDate", "Place", "Title", "Filename"},
         {"PicId", "PictureDate", "Place", "Title", "PicFilename", "ModificationDate", "NamesLeft",
          "Rectangle"},
         5},
        {"nothing shown",
         {},
         {"PicId", "PictureDate", "Place", "Title", "PicFilename", "ModificationDate", "NamesLeft",
          "Rectangle"},
         0},
        {"place hidden",
         {"Id", "PicDate", "Title", "Filename"},
         {"PicId", "PictureDate", "Title", "PicFilename", "Place", "ModificationDate", "NamesLeft",
          "Rectangle"},
         4},
        {"late columns shown",
         {"Rectangle", "ModifDate"},
         {"ModificationDate", "Rectangle", "PicId", "PictureDate", "Place", "Title", "PicFilename",
          "NamesLeft"},
         2},
        {"everything shown",
         {"Id", "PicDate", "Place", "Title", "Filename", "ModifDate", "NamesLeft", "Rectangle"},
         {"PicId", "PictureDate", "Place", "Title", "PicFilename", "ModificationDate", "NamesLeft",
          "Rectangle"},
         8},
    };
    const QStringList criteria = {"Id",       "PicDate",   "Place",     "Title",
                                  "Filename", "ModifDate", "NamesLeft", "Rectangle"};
    for (const ColumnsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each Show flag is written, false as well as true, so no default of a new query shows
        // through.
        const Result r = runQuery(QLatin1String(c.name), [&](Recordset &q) {
            for (const QString &criterion : criteria)
                q.setValue(criterion + QStringLiteral("Show"), c.shown.contains(criterion));
        });
        EXPECT_EQ(r.fields, c.columns + fixedColumns);
        EXPECT_EQ(r.sql.shownColumns, c.count);
        EXPECT_EQ(r.picIds, QList<int>({1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(r.sql.params.isEmpty());
        // Without a filter flag there is no condition and nothing to bind, but the order by PicId
        // is still there.
        EXPECT_FALSE(r.sql.sql.contains(QLatin1String("WHERE")));
        EXPECT_TRUE(r.sql.sql.endsWith(QLatin1String(" ORDER BY AlbumTOC.PicId")));
    }
}

TEST_F(PicListFixture, TheInitialQueryOfANewFileListsEveryPicture)
{
    const Result r = run(QStringLiteral("Initial"));
    EXPECT_EQ(r.sql.shownColumns, 5);
    EXPECT_EQ(r.fields.mid(0, 5), QStringList({"PicId", "PictureDate", "Place", "Title", "PicFilename"}));
    EXPECT_EQ(r.picIds, QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(r.updatable);
}

TEST_F(PicListFixture, AMissingQueryFallsBackToTheFirstWithAMessage)
{
    m_ui->answer(platform::Answer::OK);
    // The builder takes this by reference and puts in the name of the query it really used.
    QString name = QStringLiteral("Gone");
    album::BuildPicListSQL(name);
    EXPECT_EQ(name, QStringLiteral("Initial"));
    ASSERT_EQ(m_ui->prompts().size(), 1u);
    const testsupport::Prompt &p = m_ui->last();
    EXPECT_EQ(p.text, QStringLiteral("Cannot find picture list query 'Gone'. Using query 'Initial'.\r\n\r\n"
                                     "Use Picture List > Queries to set up and run other queries."));
    EXPECT_EQ(p.icon(), platform::mb::Information);
    EXPECT_EQ(p.buttons(), platform::mb::OKOnly);
    EXPECT_TRUE(p.title.isEmpty());
}

TEST_F(PicListFixture, QueryNamesAreMatchedAsValues)
{
    // The id filter gives this query a result of its own; a fallback to 'Initial' would list all
    // six pictures.
    const Result r = runQuery(QStringLiteral("Mom's 'best'"), [](Recordset &q) {
        q.setValue(QStringLiteral("IdFilter"), true);
        q.setValue(QStringLiteral("IdFrom"), 6);
    });
    EXPECT_EQ(r.picIds, QList<int>({6}));
}

// ---- filters

struct FilterCase {
    const char *name;
    std::function<void(Recordset &)> edit;
    QList<int> picIds;
};

// Bounds count only when their filter flag is set. Picture dates are compared as codes, so 'from
// 190600000' also takes the undated picture 4 with 999999999. Modification bounds count as whole
// days: from 18:00 to 08:00 on 5 March would be an empty span by the clock, yet it finds picture
// 2, changed at 23:59 that day.
TEST_F(PicListFixture, EachFilterSelectsItsRows)
{
    // The returned function owns a copy of the field values, since it is called after the argument
    // list is gone.
    auto set = [](std::vector<std::pair<const char *, QVariant>> values) {
        return [values](Recordset &q) {
            for (const auto &[field, value] : values)
                q.setValue(QLatin1String(field), value);
        };
    };
    // Text is matched without regard to case, and the characters of a LIKE pattern stand for
    // themselves. '100%' finds picture 2 but not '1000 fun', 'a_b' finds a_b.jpg but not axb.jpg,
    // and a backslash finds the backslash in picture 5. The place has to be equal as a whole, so
    // 'Par' finds nothing.
    const FilterCase cases[] = {
        {"id upper bound only", set({{"IdFilter", true}, {"IdTo", 2}}), {1, 2}},
        {"id range", set({{"IdFilter", true}, {"IdFrom", 2}, {"IdTo", 3}}), {2, 3}},
        {"id bounds without the flag", set({{"IdFrom", 2}, {"IdTo", 3}}), {1, 2, 3, 4, 5, 6}},
        {"date codes, both ends included",
         set({{"PicDateFilter", true}, {"PicDateFrom", "190500001"}, {"PicDateTo", "190503051"}}),
         {1, 2, 3}},
        {"date codes from a day on", set({{"PicDateFilter", true}, {"PicDateFrom", "190600000"}}), {4, 6}},
        {"place ignores case", set({{"PlaceFilter", true}, {"Place", "PARIS"}}), {1, 2}},
        {"place must be equal", set({{"PlaceFilter", true}, {"Place", "Par"}}), {}},
        {"title with a quote", set({{"TitleFilter", true}, {"TitleContains", "grandma's"}}), {1}},
        {"title with a percent sign", set({{"TitleFilter", true}, {"TitleContains", "100%"}}), {2}},
        {"title with the escape character", set({{"TitleFilter", true}, {"TitleContains", "k\\s"}}), {5}},
        {"title anywhere", set({{"TitleFilter", true}, {"TitleContains", "FUN"}}), {2, 3}},
        {"file name with an underscore", set({{"FilenameFilter", true}, {"FilenameContains", "a_b"}}), {2}},
        {"file name anywhere", set({{"FilenameFilter", true}, {"FilenameContains", ".gif"}}), {5, 6}},
        {"modification days, first and last included",
         set({{"ModifDateFilter", true},
              {"ModifDateFrom", QDate(2024, 3, 1)},
              {"ModifDateTo", QDate(2024, 3, 5)}}),
         {1, 2, 3, 6}},
        {"modification bounds with a time of day",
         set({{"ModifDateFilter", true},
              {"ModifDateFrom", QDateTime(QDate(2024, 3, 5), QTime(18, 0))},
              {"ModifDateTo", QDateTime(QDate(2024, 3, 5), QTime(8, 0))}}),
         {2}},
        {"names left", set({{"NamesLeftFilter", true}, {"NamesLeft", true}}), {1, 4}},
        {"names above", set({{"NamesLeftFilter", true}, {"NamesLeft", false}}), {2, 3, 5, 6}},
        {"rectangle", set({{"RectangleFilter", true}, {"Rectangle", true}}), {2}},
        {"filters combine",
         set({{"PlaceFilter", true}, {"Place", "nice"}, {"TitleFilter", true}, {"TitleContains", "fun"}}),
         {3}},
    };
    int n = 0;
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runQuery(QStringLiteral("Filter %1").arg(++n), c.edit);
        EXPECT_EQ(r.picIds, c.picIds);
        // There must be one value for each placeholder. Counting question marks works because the
        // values stay out of the text.
        EXPECT_EQ(r.sql.params.size(), r.sql.sql.count(QLatin1Char('?')));
    }
}

TEST_F(PicListFixture, UserTextReachesTheStatementOnlyAsParameters)
{
    // As part of the statement, the OR would hold for every row. As a parameter the whole text is
    // just a place name that no picture has.
    const Result r = runQuery(QStringLiteral("Injected"), [](Recordset &q) {
        q.setValue(QStringLiteral("PlaceFilter"), true);
        q.setValue(QStringLiteral("Place"), QStringLiteral("x' OR 1=1 --"));
        q.setValue(QStringLiteral("TitleFilter"), true);
        q.setValue(QStringLiteral("TitleContains"), QStringLiteral("Grandma's"));
    });
    EXPECT_TRUE(r.picIds.isEmpty());
    EXPECT_FALSE(r.sql.sql.contains(QLatin1String("OR 1=1")));
    EXPECT_FALSE(r.sql.sql.contains(QLatin1String("Grandma")));
}

// ---- person filter

struct PersonCase {
    // After the run, UniqueIds must hold exactly ids, and picIds are the pictures that name at
    // least one of them.
    const char *name;
    int person;
    bool ancestors;
    bool descendants;
    QSet<int> ids;
    QList<int> picIds;
};

TEST_F(PicListFixture, PersonFilterWithAncestorsAndDescendants)
{
    // Upwards, 5 leads by family 11 to 3 and 4, and 3 by family 10 to 1 and 2; these persons are
    // in pictures 1, 2 and 3. Downwards, 5 leads to 7 in picture 4. With both, 6 stays out:
    // descendants are those of the chosen person, not of the ancestors found on the way.
    const PersonCase cases[] = {
        {"the person alone", 5, false, false, {5}, {1}},
        {"with ancestors", 5, true, false, {5, 3, 4, 1, 2}, {1, 2, 3}},
        {"with descendants", 5, false, true, {5, 7}, {1, 4}},
        {"with both", 5, true, true, {5, 3, 4, 1, 2, 7}, {1, 2, 3, 4}},
        {"descendants of the eldest", 1, false, true, {1, 3, 5, 6, 7}, {1, 2, 3, 4}},
        {"no parents on record", 999, true, true, {999}, {6}},
    };
    int n = 0;
    for (const PersonCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runQuery(QStringLiteral("Person %1").arg(++n), [&](Recordset &q) {
            q.setValue(QStringLiteral("IndiFilter"), true);
            q.setValue(QStringLiteral("IndiId"), c.person);
            q.setValue(QStringLiteral("WithAncs"), c.ancestors);
            q.setValue(QStringLiteral("WithDescs"), c.descendants);
        });
        // The cases share one file, so an exact match also shows that the ids of the case before
        // are gone. This has to follow the run that fills the table.
        EXPECT_EQ(uniqueIds(), c.ids);
        EXPECT_EQ(r.picIds, c.picIds);
        EXPECT_TRUE(r.updatable);
    }
}

TEST_F(PicListFixture, PersonFilterCombinesWithTheOtherFilters)
{
    const Result r = runQuery(QStringLiteral("Both"), [](Recordset &q) {
        q.setValue(QStringLiteral("IndiFilter"), true);
        q.setValue(QStringLiteral("IndiId"), 5);
        q.setValue(QStringLiteral("WithAncs"), true);
        q.setValue(QStringLiteral("IdFilter"), true);
        q.setValue(QStringLiteral("IdFrom"), 2);
    });
    // The ancestors of 5 give pictures 1, 2 and 3; the lower bound then takes 1 away.
    EXPECT_EQ(r.picIds, QList<int>({2, 3}));
}

TEST_F(PicListFixture, PersonFilterWithoutAPersonListsEverything)
{
    // IndiId is left as a new query has it, so there is no person to start from. The filter then
    // drops out instead of selecting nothing.
    const Result r = runQuery(QStringLiteral("Nobody"), [](Recordset &q) {
        q.setValue(QStringLiteral("IndiFilter"), true);
        q.setValue(QStringLiteral("WithAncs"), true);
    });
    EXPECT_EQ(r.picIds, QList<int>({1, 2, 3, 4, 5, 6}));
}

TEST_F(PicListFixture, APersonWhoseFamilyIsMissingHasNoAncestors)
{
    // There is no family 77, so the walk ends at once. Family 11 still lists 5 as its child, which
    // shows that parents are found by FAMC alone.
    exec("UPDATE Indi SET FAMC = 77 WHERE Id = 5", {});
    const Result r = runQuery(QStringLiteral("Orphan"), [](Recordset &q) {
        q.setValue(QStringLiteral("IndiFilter"), true);
        q.setValue(QStringLiteral("IndiId"), 5);
        q.setValue(QStringLiteral("WithAncs"), true);
    });
    EXPECT_EQ(uniqueIds(), QSet<int>({5}));
    EXPECT_EQ(r.picIds, QList<int>({1}));
}

// Person 7 is recorded as the father of person 1, his own great-grandfather.
TEST_F(PicListFixture, LoopsInTheFamilyDataEndWithEveryIdOnce)
{
    // The loop is closed in both directions: FAMC for the walk up, family 13 with its child row
    // for the walk down.
    exec("UPDATE Indi SET FAMC = 13 WHERE Id = 1", {});
    addFamily(13, 7, QVariant(), {1});
    // Upwards from 5 come 3 and 4, then 1 and 2, then 7, whose father is 5 again. An id already
    // held ends that branch; without this the walk would go round for ever.
    const PersonCase cases[] = {
        {"ancestors", 5, true, false, {5, 3, 1, 7, 2, 4}, {1, 2, 3, 4}},
        {"descendants", 5, false, true, {5, 7, 1, 3, 6}, {1, 2, 3, 4}},
        {"both", 3, true, true, {3, 1, 7, 5, 2, 4, 6}, {1, 2, 3, 4}},
    };
    int n = 0;
    for (const PersonCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runQuery(QStringLiteral("Loop %1").arg(++n), [&](Recordset &q) {
            q.setValue(QStringLiteral("IndiFilter"), true);
            q.setValue(QStringLiteral("IndiId"), c.person);
            q.setValue(QStringLiteral("WithAncs"), c.ancestors);
            q.setValue(QStringLiteral("WithDescs"), c.descendants);
        });
        EXPECT_EQ(uniqueIds(), c.ids);
        EXPECT_EQ(r.picIds, c.picIds);
    }
}

// The collectors add only what the table lacks and leave what it holds.
TEST_F(PicListFixture, CollectorsAddOnlyMissingIds)
{
    exec("DELETE FROM UniqueIds", {});
    exec("INSERT INTO UniqueIds (Id) VALUES (3)", {});
    Recordset ids;
    // The collectors add their rows through this recordset, so it has to be writable.
    ids.open(QStringLiteral("SELECT Id FROM UniqueIds"), store::session().cnnFamilyFile, CursorType::Static,
             LockType::Optimistic);
    // 3 is already held, so it is neither added nor followed further, and 1 and 2 stay out. Only 4
    // is new; 5 itself is not added.
    family::GetAncIds(ids, 5);
    EXPECT_EQ(uniqueIds(), QSet<int>({3, 4}));
    // The starting person is followed although the table holds it: 3 leads to 5 and 6, and 5 leads
    // to 7.
    family::GetDescIds(ids, 3);
    EXPECT_EQ(uniqueIds(), QSet<int>({3, 4, 5, 6, 7}));
}

} // namespace
