#include "family/walks.h"

#include "store/familyfile.h"
#include "store/session.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

namespace {

// 1 + 2 -> 3 (family 10); 3 + 4 -> 5, 6 (family 11); 3 + 8 -> 9 (family 14,
// stored before 11 is not); 5 -> 7 (family 12, no mother).
class Walks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store::CreateFamilyFile(m_dir.file(QStringLiteral("family.kvx"))));
        for (int id : {1, 2, 4, 8})
            addPerson(id, QVariant());
        addPerson(3, 10);
        addPerson(5, 11);
        addPerson(6, 11);
        addPerson(9, 14);
        addPerson(7, 12);
        addFamily(10, 1, 2, {3});
        addFamily(11, 3, 4, {5, 6});
        addFamily(12, 5, -1, {7});
        addFamily(14, 8, 3, {9}); // 3 as the wife: still one of 3's families
    }
    void TearDown() override { store::session().cnnFamilyFile->close(); }

    static void exec(const QString &sql, const QList<QVariant> &params)
    {
        store::session().cnnFamilyFile->execute(sql, params);
    }
    static void addPerson(int id, const QVariant &famc)
    {
        exec(QStringLiteral("INSERT INTO Indi (Id, Surname, FAMC) VALUES (?, ?, ?)"),
             {id, QStringLiteral("Person"), famc});
    }
    static void addFamily(int id, const QVariant &husband, const QVariant &wife, const QList<int> &children)
    {
        exec(QStringLiteral("INSERT INTO Fam (Id, HusbandId, WifeId) VALUES (?, ?, ?)"), {id, husband, wife});
        for (int child : children)
            exec(QStringLiteral("INSERT INTO Fam2Child (FamId, ChildId) VALUES (?, ?)"), {id, child});
    }

    // The persons offered, in order; those in `taken` are refused.
    static QList<qint32> walk(bool ancestors, qint32 start, const QList<qint32> &taken = {})
    {
        const family::FamilyTables tables = family::LoadWalkTables(store::session().cnnFamilyFile);
        QList<qint32> offered;
        QList<qint32> have = taken;
        const family::TakePerson take = [&](qint32 id) {
            offered << id;
            if (have.contains(id))
                return false;
            have << id;
            return true;
        };
        if (ancestors)
            family::WalkAncestors(tables, start, take);
        else
            family::WalkDescendants(tables, start, take);
        return offered;
    }

    testsupport::ScratchDir m_dir;
};

// Father's line before mother's; a person's families and a family's
// children in the order the file stores them.
TEST_F(Walks, RelativesComeDepthFirstInTableOrder)
{
    EXPECT_EQ(walk(true, 7), QList<qint32>({5, 3, 1, 2, 4}));
    EXPECT_EQ(walk(true, 9), QList<qint32>({8, 3, 1, 2}));
    EXPECT_EQ(walk(false, 1), QList<qint32>({3, 5, 7, 6, 9}));
    EXPECT_EQ(walk(false, 7), QList<qint32>());
}

// A refused person's line is not walked; a loop in the data ends.
TEST_F(Walks, APersonTakenAlreadyEndsTheLine)
{
    EXPECT_EQ(walk(false, 1, {5}), QList<qint32>({3, 5, 6, 9}));
    exec(QStringLiteral("UPDATE Indi SET FAMC = 13 WHERE Id = 1"), {});
    addFamily(13, 7, QVariant(), {1});
    EXPECT_EQ(walk(true, 5, {5}), QList<qint32>({3, 1, 7, 5, 2, 4}));
}

// The picture list's collectors read only the links, but walk them alike.
TEST_F(Walks, TheCollectorsStoreTheWalksInTheirOrder)
{
    for (const bool ancestors : {true, false}) {
        exec(QStringLiteral("DELETE FROM UniqueIds"), {});
        platform::ado::Recordset ids;
        ids.open(QStringLiteral("SELECT Id FROM UniqueIds"), store::session().cnnFamilyFile,
                 platform::ado::CursorType::Static, platform::ado::LockType::Optimistic);
        const qint32 start = ancestors ? 7 : 1;
        if (ancestors)
            family::GetAncIds(ids, start);
        else
            family::GetDescIds(ids, start);
        QList<qint32> stored;
        for (int pos = 0; pos < ids.recordCount(); ++pos)
            stored << ids.valueAt(pos, 0).toInt();
        EXPECT_EQ(stored, walk(ancestors, start)) << ancestors;
    }
}

} // namespace

// More rows than one read of the loader takes, stored out of id order and
// with gaps in the rowids: every row comes back, in table order, with its
// keys; a column list keeps the table's own order and passes over names the
// table does not have.
TEST_F(Walks, TheTablesHoldEveryRowInTableOrderAndOnlyTheColumnsAsked)
{
    const int many = 20000;
    store::session().cnnFamilyFile->beginTrans();
    for (int i = 0; i < many; ++i)
        exec(QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName, FAMC) VALUES (?, ?, ?, ?)"),
             {100000 - i, QStringLiteral("S%1").arg(i), i % 3 == 0 ? QVariant() : QVariant(i), 11});
    exec(QStringLiteral("DELETE FROM Indi WHERE Id % 7 = 0 AND Id > 1000"), {});
    store::session().cnnFamilyFile->commitTrans();

    platform::ado::Recordset all;
    all.open(QStringLiteral("SELECT Id, GivenName FROM Indi ORDER BY rowid"), store::session().cnnFamilyFile);
    family::FamilyTable indi;
    indi.load(QStringLiteral("Indi"), store::session().cnnFamilyFile,
              {QStringLiteral("Id"), QStringLiteral("FAMC")},
              {QStringLiteral("givenname"), QStringLiteral("Id"), QStringLiteral("NoSuchColumn"),
               QStringLiteral("FAMC")});
    EXPECT_EQ(indi.columns(),
              QStringList({QStringLiteral("Id"), QStringLiteral("GivenName"), QStringLiteral("FAMC")}));
    ASSERT_EQ(indi.rowCount(), all.recordCount());
    ASSERT_GT(indi.rowCount(), 15000);
    for (int row = 0; row < indi.rowCount(); ++row) {
        ASSERT_EQ(indi.value(row, 0), all.valueAt(row, 0)) << row;
        ASSERT_EQ(indi.value(row, 1), all.valueAt(row, 1)) << row;
        ASSERT_EQ(indi.firstRowWith(QStringLiteral("Id"), all.valueAt(row, 0).toLongLong()), row);
    }
    // Two of the fixture's persons and every one added.
    EXPECT_EQ(indi.rowsWith(QStringLiteral("FAMC"), 11).size(), indi.rowCount() - 7);
    EXPECT_EQ(indi.column(QStringLiteral("Surname")), -1);
    // Names and keys are found whatever their letter case.
    EXPECT_EQ(indi.column(QStringLiteral("givenNAME")), 1);
    EXPECT_EQ(indi.column(QStringLiteral("GivenName")), 1);
    EXPECT_EQ(indi.rowsWith(QStringLiteral("famc"), 11), indi.rowsWith(QStringLiteral("FAMC"), 11));
    EXPECT_EQ(indi.firstRowWith(QStringLiteral("iD"), all.valueAt(3, 0).toLongLong()), 3);
    try {
        (void)indi.text(0, QStringLiteral("NoSuchColumn"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::ItemNotFound);
    }
}
