/*
 * Checks what must be in place before a build makes pages: colours turned into hex, the build
 * context filled from a setup, and the family tables and work tables that later steps read and
 * write. The fixture's helpers put rows in the family file, and StartBuild or loadFamily then
 * reads them into memory. From there a test compares the memory side, the context's tables, with
 * the file side, read back by SQL. The transaction tests depend on the order of their blocks,
 * since each one starts from the rows the block before it left.
 */
#include "platform/app/clock.h"
#include "site/build/build_start.h"
#include "site/trees/work_tables.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;

namespace {
using BuildStartTest = sitetest::SiteTest;
} // namespace

TEST(ColorHex, RedComesFirst)
{
    EXPECT_EQ(ColorHex(12632256), QStringLiteral("C0C0C0"));
    EXPECT_EQ(ColorHex(0x0000FF), QStringLiteral("FF0000"));
    // The low byte is red and goes first: 0x123456 has 0x56 lowest, then 0x34, then 0x12, which
    // gives 563412. Unlike the grey above, this value has three different bytes, so any swap
    // shows.
    EXPECT_EQ(ColorHex(0x123456), QStringLiteral("563412"));
    // Zero still fills all six digits.
    EXPECT_EQ(ColorHex(0), QStringLiteral("000000"));
}

TEST_F(BuildStartTest, TheContextTakesTheSetupTheClockAndTheFamily)
{
    // MaxTotalGens and CellBg are not set here, so the 99 and C0C0C0 expected below are what the
    // setup holds without this update.
    store::session().cnnFamilyFile->execute(
        QStringLiteral(
            "UPDATE WebSiteInfo SET MaxGenOnPage = 3, MaxPrivacyAge = 100, HideLiving = 1, PersPages = 1, "
            "CellFg = 255 WHERE SetupName = ?"),
        {QStringLiteral("Default")});
    addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Anna")}});
    addFamily(10, 1, QVariant());

    // The clock is not passed to StartBuild; it works by being alive during the call, so it must
    // be declared first.
    const platform::app::FixedClock clock(QDateTime(QDate(1995, 6, 1), QTime(12, 0)));
    BuildContext built;
    StartBuild(built, QStringLiteral("Default"));
    EXPECT_EQ(built.intCurrentYear, 1995);
    EXPECT_EQ(built.strSetupName, QStringLiteral("Default"));
    EXPECT_EQ(built.intMaxGenOnPage, 3);
    EXPECT_EQ(built.intMaxTotalGens, 99);
    EXPECT_EQ(built.intMaxPrivacyAge, 100);
    EXPECT_EQ(built.intHideLiving, 1);
    EXPECT_TRUE(built.blnPersPages);
    EXPECT_EQ(built.strCellFgHex, QStringLiteral("FF0000"));
    EXPECT_EQ(built.strCellBgHex, QStringLiteral("C0C0C0"));
    EXPECT_TRUE(built.strOutputFolder.endsWith(QStringLiteral("/fampages/Default")));
    EXPECT_EQ(built.items.rows.size(), 5u);
    EXPECT_EQ(built.family.indiRow(1), 0);
    EXPECT_EQ(built.family.familyRowsOf(1).size(), 1);
}

TEST_F(BuildStartTest, AnUnknownSetupIsReported)
{
    BuildContext built;
    // The error is caught by hand because its number matters, not just its type. FAIL keeps a
    // StartBuild that returns normally from passing.
    try {
        StartBuild(built, QStringLiteral("Nobody's"));
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::NoCurrentRecord);
    }
}

TEST_F(BuildStartTest, TheFamilyTablesAnswerByKeyInTableOrder)
{
    addPerson(1, {});
    addPerson(2, {{QStringLiteral("FAMC"), 10}});
    addPerson(3, {{QStringLiteral("FAMC"), 10}});
    addFamily(10, 1, QVariant());
    addFamily(11, 1, QVariant());
    // The children are linked as 3, 2 but were added as persons 2, 3, so the two lookups below
    // must give different orders: one follows Fam2Child, the other Indi.
    addChild(10, 3);
    addChild(10, 2);
    // Two rows share Id 2; the lookup by person must give the first, a@x.
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 2}, {QStringLiteral("Email1"), QStringLiteral("a@x")}});
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 2}, {QStringLiteral("Email1"), QStringLiteral("b@x")}});
    loadFamily();
    const FamilyTables &f = ctx.family;
    const auto ids = [&](const FamilyTable &table, const QList<int> &rows, const QString &column) {
        QList<int> out;
        for (int r : rows)
            out << table.value(r, column).toInt();
        return out;
    };
    EXPECT_EQ(ids(f.Fam2Child, f.childRowsOf(10), QStringLiteral("ChildId")), (QList<int>{3, 2}));
    EXPECT_EQ(ids(f.Indi, f.childrenByFamc(10), QStringLiteral("Id")), (QList<int>{2, 3}));
    EXPECT_EQ(ids(f.Spouse2Fam, f.familyRowsOf(1), QStringLiteral("FamId")), (QList<int>{10, 11}));
    // The column was written as Email1 and is asked for as email1: names match whatever their
    // case.
    EXPECT_EQ(f.WebAddr.text(f.webAddrRow(2), QStringLiteral("email1")), QStringLiteral("a@x"));
    EXPECT_EQ(f.indiRow(99), -1);
    EXPECT_TRUE(f.childRowsOf(99).isEmpty());
    EXPECT_EQ(f.Indi.column(QStringLiteral("nothing")), -1);

    // The write goes through ctx and the read through f, a reference to the same tables, so the
    // new value must show without loading again.
    ctx.family.Indi.setValue(f.indiRow(2), QStringLiteral("PageOwnerId"), QStringLiteral("1"));
    EXPECT_EQ(f.Indi.text(f.indiRow(2), QStringLiteral("PageOwnerId")), QStringLiteral("1"));
}

// Inside a transaction the work tables reach the file as they stand when it
// commits, and not at all when it rolls back; outside one, at once.
TEST_F(BuildStartTest, TheWorkTablesReachTheFileWithTheirTransaction)
{
    addPerson(1, {});
    addPerson(2, {});
    addPerson(3, {{QStringLiteral("PageOwnerId"), QStringLiteral("3")}});
    loadFamily();
    platform::ado::Connection &cnn = *store::session().cnnFamilyFile;
    // Reads the file itself, not the tables in memory. UniqueIds comes in rowid order, so the text
    // also shows the order in which rows were added; a person without a page owner shows as "-".
    const auto file = [] {
        QStringList out;
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT Id || ':' || DuplicatesAlreadyFound FROM UniqueIds ORDER BY rowid"),
                 store::session().cnnFamilyFile);
        for (; !rst.eof(); rst.moveNext())
            out << rst.field(0).value().toString();
        rst.close();
        rst.open(QStringLiteral("SELECT Id || '@' || ifnull(PageOwnerId, '-') FROM Indi ORDER BY Id"),
                 store::session().cnnFamilyFile);
        for (; !rst.eof(); rst.moveNext())
            out << rst.field(0).value().toString();
        return out.join(u' ');
    };
    WorkTables &work = ctx.work;

    cnn.beginTrans();
    work.startTree();
    work.addUnique(2);
    work.addUnique(1);
    work.setDuplicatesAlreadyFound(2);
    // Person 1 is given two owners before the commit, and only the later one, 1, may reach the
    // file.
    work.setPageOwnerId(ctx.family, row(1), 1, QStringLiteral("2"));
    work.setPageOwnerId(ctx.family, row(1), 1, QStringLiteral("1"));
    work.setPageOwnerId(ctx.family, row(3), 3, QStringLiteral("3"));
    cnn.commitTrans();
    EXPECT_EQ(file(), QStringLiteral("2:1 1:0 1@1 2@- 3@3"));
    EXPECT_EQ(ctx.family.Indi.text(row(1), QStringLiteral("PageOwnerId")), QStringLiteral("1"));

    // The rollback must also undo the emptying by startTree: 2:1 and 1:0 are still there, and
    // neither 3 nor its new owner appears.
    cnn.beginTrans();
    work.startTree();
    work.addUnique(3);
    work.setPageOwnerId(ctx.family, row(3), 3, QStringLiteral("1"));
    cnn.rollbackTrans();
    EXPECT_EQ(file(), QStringLiteral("2:1 1:0 1@1 2@- 3@3"));

    // Only 1:0 is left in UniqueIds, so startTree cleared the earlier rows and nothing from the
    // rolled back block slipped into this commit.
    cnn.beginTrans();
    work.startTree();
    work.addUnique(1);
    work.setPageOwnerId(ctx.family, row(2), 2, QStringLiteral("1"));
    cnn.commitTrans();
    EXPECT_EQ(file(), QStringLiteral("1:0 1@1 2@1 3@3"));

    work.addUnique(3);
    work.setDuplicatesAlreadyFound(3);
    work.setPageOwnerId(ctx.family, row(2), 2, QStringLiteral("3"));
    EXPECT_EQ(file(), QStringLiteral("1:0 3:1 1@1 2@3 3@3"));

    // Without startTree the rows stay. Id 1 keeps its place before 3, where deleting and adding it
    // again could have moved it to the end.
    cnn.beginTrans();
    work.setDuplicatesAlreadyFound(1);
    cnn.commitTrans();
    EXPECT_EQ(file(), QStringLiteral("1:1 3:1 1@1 2@3 3@3")) << "a row written before is changed in place";
}

// The build's Indi2Page is indexed once its rows are in, as a new file's is.
TEST_F(BuildStartTest, TheRecreatedIndi2PageHasItsIndexesOnceCommitted)
{
    platform::ado::Connection &cnn = *store::session().cnnFamilyFile;
    const auto indexes = [] {
        QStringList names;
        for (const platform::ado::IndexDef &index :
             store::session().catFamilyFile.table(QStringLiteral("Indi2Page")).indexes())
            names << index.name + u'(' + index.column + u')';
        names.sort();
        return names.join(u' ');
    };
    // The catalog needs its connection before the lambda can look up the table.
    store::session().catFamilyFile.setActiveConnection(store::session().cnnFamilyFile);
    const QString asCreated = indexes();
    EXPECT_EQ(asCreated, QStringLiteral("IndiId(IndiId) Name4Index(Name4Index)"));
    cnn.beginTrans();
    RecreateIndi2PageTable();
    Indi2PageRow placed;
    placed.IndiId = 7;
    placed.TreeNumber = QStringLiteral("1");
    placed.GenDisplayType = QStringLiteral("Outline");
    ctx.work.addIndi2Page(placed);
    cnn.commitTrans();
    EXPECT_EQ(indexes(), asCreated);
    EXPECT_EQ(indi2PageRows().size(), 1u);

    // Rolling back a recreation must leave the table with its indexes, whether they were dropped
    // or still waiting for the commit.
    cnn.beginTrans();
    RecreateIndi2PageTable();
    cnn.rollbackTrans();
    EXPECT_EQ(indexes(), asCreated);
    // With no transaction open there is no commit to wait for, so the indexes must be there as
    // soon as the call returns.
    RecreateIndi2PageTable();
    EXPECT_EQ(indexes(), asCreated);
}
