// The small shared procedures.

#include "tests/store/store_fixture.h"

#include "store/session.h"
#include "store/helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace storetest {
namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::RecordsetListener;
using platform::ado::Source;

TEST(MinMax, Table)
{
    // Halves round to the even neighbour: 7.5 gives 8, 6.5 gives 6, -2.5 gives -2 and 40000.5
    // gives 40000.
    EXPECT_EQ(store::MinInt(7.5, 10), 8);
    EXPECT_EQ(store::MinInt(6.5, 10), 6);
    EXPECT_EQ(store::MinInt(10, 7.5), 8);
    EXPECT_EQ(store::MinInt(-2.5, 0), -2);
    // 40000 does not fit a 16-bit integer, so the result type has to be wider than that.
    EXPECT_EQ(store::MaxInt(3, 40000), 40000);
    EXPECT_EQ(store::MaxInt(40000.5, 3), 40000);
    EXPECT_EQ(store::MaxInt(5, 5), 5);
    EXPECT_EQ(store::MinInt(QString("12"), 100), 12);
    // The Var pair hands back the chosen value unrounded, so 3.25 stays 3.25 where the Int pair
    // would give a whole number.
    EXPECT_EQ(store::MinVar(3.25, 7), QVariant(3.25));
    EXPECT_EQ(store::MaxVar(3.25, 7), QVariant(7));
    EXPECT_EQ(store::MinVar(QString("b"), QString("A")), QVariant("A"));
    EXPECT_EQ(store::MaxVar(QString("b"), QString("A")), QVariant("b"));
    // Equal texts (ignoring case): MinVar keeps the first, MaxVar the second.
    EXPECT_EQ(store::MinVar(QString("x"), QString("X")), QVariant("x"));
    EXPECT_EQ(store::MaxVar(QString("x"), QString("X")), QVariant("X"));
}

TEST(MinMax, ValuesThatAreNoWholeNumberRaise)
{
    // Gives the number of the error a call raises, or 0 when it raises none, so a call that
    // wrongly succeeds fails the comparison. Both returns must deduce the same type, which ties
    // number() to int.
    const auto numberOf = [](auto call) {
        try {
            call();
        } catch (const platform::Error &e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(numberOf([] { store::MinInt(QString("a"), QString("b")); }), 13);
    // 3e10 is numeric but far beyond a 32-bit integer, so it raises 6, not the 13 of text that is
    // no number. The null QVariant has a third number, 94.
    EXPECT_EQ(numberOf([] { store::MaxInt(3e10, 1); }), 6);
    EXPECT_EQ(numberOf([] { store::MinInt(QVariant(), 1); }), 94);
}

TEST(SplitPath, Table)
{
    struct Case {
        const char *path, *folder, *name;
    };
    // The folder keeps its trailing "/", so folder and name joined give the path again. Only "/"
    // separates: the backslash in "a\b.kvx" is part of the name.
    const Case cases[] = {
        {"/home/ann/Albums/cats.kvx", "/home/ann/Albums/", "cats.kvx"},
        {"cats.kvx", "", "cats.kvx"},
        {"/home/ann/Albums/", "/home/ann/Albums/", ""},
        {"/cats.kvx", "/", "cats.kvx"},
        {"a\\b.kvx", "", "a\\b.kvx"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // Filled beforehand, so an empty result proves that SplitPath wrote it and did not just
        // leave the argument alone.
        QString folder = "x", name = "y";
        store::SplitPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(Pause, LetsPendingEventsRunWhileItWaits)
{
    bool ran = false;
    // A zero timer fires only when the event loop gets a turn. Nothing else here runs the loop, so
    // the flag can only be set from inside Pause.
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    store::Pause(0.1);
    EXPECT_TRUE(ran);
    // Pause takes seconds, so 0.1 is 100 ms. The bound is 95 to leave room for timer granularity.
    EXPECT_GE(clock.elapsed(), 95);
}

class CreateFolderPathTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees folders made by
    // another.
    testsupport::ScratchDir scratch;
};

TEST_F(CreateFolderPathTest, MakesEveryMissingLevel)
{
    // Three levels are missing at once: Site, fampages and Default.
    const QString path = scratch.file("Site/fampages/Default");
    store::CreateFolderPath(path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    // Again: nothing to do.
    store::CreateFolderPath(path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    // A trailing "/" makes its last folder too.
    store::CreateFolderPath(scratch.file("Other/Deeper/"));
    EXPECT_TRUE(QFileInfo(scratch.file("Other/Deeper")).isDir());
}

TEST_F(CreateFolderPathTest, ALevelThatIsAFileFailsAndKeepsWhatWasMade)
{
    // The file stands where the path needs a folder, so the level below it cannot be made.
    scratch.write("Site/plain", "not a folder");
    try {
        store::CreateFolderPath(scratch.file("Site/plain/Default"));
        FAIL() << "a folder was made below a file";
    } catch (const platform::Error &e) {
        // A level taken by a file raises 58, and the empty path in the next test 76, so callers
        // can tell the two apart.
        EXPECT_EQ(e.number(), 58);
    }
    EXPECT_TRUE(QFileInfo(scratch.file("Site")).isDir());
}

TEST_F(CreateFolderPathTest, AnEmptyPathIsNotFound)
{
    try {
        store::CreateFolderPath("");
        FAIL();
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 76);
    }
}

// ---- DeleteAllRecords ----

class Removals : public RecordsetListener {
public:
    // Notes the position of each removed row as it is reported, which lets a test check the order
    // of the deletions and not just their result.
    void rowRemoved(Recordset &, int pos) override { positions.push_back(pos); }
    std::vector<int> positions;
};

class DeleteAllRecordsTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first. newFamilyFile then leaves the shared connection open
        // on the new file, which the inserts below rely on.
        StoreTest::SetUp();
        path = newFamilyFile();
        store::session().cnnFamilyFile->execute("INSERT INTO WebAddr (Id) VALUES (1), (2), (3)");
        // These rows are the control: deleting from WebAddr must leave them alone.
        store::session().cnnFamilyFile->execute(
            "INSERT INTO Pic2Person (PicId, PersId) VALUES (1, 1), (2, 2)");
    }
    QString path;
};

TEST_F(DeleteAllRecordsTest, OptimisticDeletesEveryRowLastFirst)
{
    Recordset rst;
    rst.open("SELECT * FROM WebAddr ORDER BY Id", store::session().cnnFamilyFile, CursorType::Static,
             LockType::Optimistic);
    Removals removals;
    rst.addListener(&removals);
    store::DeleteAllRecords(rst);
    EXPECT_TRUE(rst.isOpen());
    EXPECT_EQ(rst.recordCount(), 0);
    // Going from the last row to the first, a deletion never shifts the rows still to come. Three
    // rows therefore report 2, 1, 0; going forwards would report other positions.
    EXPECT_EQ(removals.positions, (std::vector<int>{2, 1, 0}));
    // The recordset was given a bare pointer, and removals, declared later, is destroyed before
    // it. Taking the listener off keeps that pointer from outliving its object.
    rst.removeListener(&removals);
    rst.close();
    EXPECT_TRUE(rows(path, "WebAddr").empty());
    EXPECT_EQ(rows(path, "Pic2Person").size(), 2u);
}

TEST_F(DeleteAllRecordsTest, OnlyTheRowsTheRecordsetShows)
{
    Recordset rst;
    // The filter shows rows 2 and 3 only. Row 1 must survive, so the deletion has to go through
    // the recordset and not empty the table.
    rst.open("SELECT * FROM WebAddr WHERE Id >= 2", store::session().cnnFamilyFile, CursorType::Static,
             LockType::Optimistic);
    store::DeleteAllRecords(rst);
    rst.close();
    const auto left = rows(path, "WebAddr");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["Id"], QVariant(1));
}

TEST_F(DeleteAllRecordsTest, BatchDeletionsWaitForTheBatch)
{
    Recordset rst;
    // With batch locking a deletion changes only the recordset until updateBatch writes it. The
    // recordset counts 0 while the table still holds 3 rows.
    rst.open("WebAddr", store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic,
             Source::Table);
    store::DeleteAllRecords(rst);
    EXPECT_EQ(rst.recordCount(), 0);
    EXPECT_EQ(rows(path, "WebAddr").size(), 3u);
    rst.cancelBatch();
    // Cancelling brings all three rows back, so the second deletion starts from the full set and
    // is the one that updateBatch carries out.
    EXPECT_EQ(rst.recordCount(), 3);
    store::DeleteAllRecords(rst);
    rst.updateBatch();
    rst.close();
    EXPECT_TRUE(rows(path, "WebAddr").empty());
}

TEST_F(DeleteAllRecordsTest, AnEmptyRecordsetIsLeftAlone)
{
    Recordset rst;
    rst.open("SELECT * FROM WebAddr WHERE Id > 10", store::session().cnnFamilyFile, CursorType::Static,
             LockType::Optimistic);
    // With no row to move to, the call has to return without raising and leave the table's three
    // rows in place.
    store::DeleteAllRecords(rst);
    EXPECT_EQ(rst.recordCount(), 0);
    rst.close();
    EXPECT_EQ(rows(path, "WebAddr").size(), 3u);
}

} // namespace
} // namespace storetest
