/*
 * Exercises a Recordset through its life: moving, sorting, cloning, editing, batches,
 * notifications, binary chunks and updatable queries. Most tests change the four People rows
 * through a recordset and then ask the connection with column what is really stored. That
 * separates the two ways of writing: with an optimistic lock, update or a move stores the row,
 * while in a batch changes wait for updateBatch or are undone by cancelBatch. Listeners are told
 * of moves and writes, failed ones included.
 */
#include "tests/platform/ado/fixture.h"

namespace adotest {

namespace {

class Rows : public AdoTest {
protected:
    void SetUp() override
    {
        // The names are chosen for sorting: "Ann" and "ann" tie when case is ignored, and row 3
        // has Null.
        people({{1, QStringLiteral("bob"), "x"},
                {2, QStringLiteral("Ann"), Value()},
                {3, Value(), "z"},
                {4, QStringLiteral("ann"), "w"}});
    }

    // Lists the Ids by position in the recordset's present order, which shows the effect of sorts,
    // deletions and additions.
    static QList<Value> ids(Recordset &rs)
    {
        QList<Value> values;
        for (int pos = 0; pos < rs.recordCount(); ++pos)
            values << rs.valueAt(pos, rs.field(QStringLiteral("Id")).index());
        return values;
    }
};

} // namespace

TEST_F(Rows, MovesStopAtTheEndsWithNoCurrentRecord)
{
    auto rs = open(QStringLiteral("People"), LockType::ReadOnly);
    // A recordset opens on its first row, and absolutePosition counts from 1.
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    // One step past the last row is allowed and leads to EOF; the error comes from the next step,
    // and from reading a value or bookmark there.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), PosEof);
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), platform::err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("Id")); }), platform::err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->bookmark(); }), platform::err::NoCurrentRecord);
    rs->moveFirst();
    // move is relative to the current row: 2 from row 1 gives row 3. The -5 below overshoots and
    // stops at BOF without an error.
    rs->move(2);
    EXPECT_EQ(rs->value(QStringLiteral("ID")), Value(3));
    rs->move(-5);
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), platform::err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->field(QStringLiteral("Nothing")); }), platform::err::ItemNotFound);
    // There is no current row here either, but the read-only lock decides which error is given.
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Name"), 1); }), platform::err::NotSupported);

    cnn->execute(QStringLiteral("DELETE FROM People"));
    rs->requery();
    // An empty recordset is at both ends at once, and moving to its first or last row is an error.
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(errorOf([&] { rs->moveFirst(); }), platform::err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->moveLast(); }), platform::err::NoCurrentRecord);
}

TEST_F(Rows, SortIsStableCaseBlindNullsFirstAndKeepsBookmarks)
{
    auto rs = open(QStringLiteral("People"));
    rs->moveFirst();
    rs->move(3);
    const Bookmark fourth = rs->bookmark();
    rs->setSort(QStringLiteral("Name ASC"));
    // Null comes first, then "Ann" and "ann" in the order they had before, then "bob": Ids 3, 2,
    // 4, 1.
    EXPECT_EQ(ids(*rs), (QList<Value>{3, 2, 4, 1}));
    EXPECT_EQ(rs->bookmark(), fourth) << "the current row stays";
    EXPECT_EQ(rs->absolutePosition(), 3);
    rs->setSort(QStringLiteral("name desc, Id DESC"));
    // Descending order puts Null last, and the second key now settles the tie, with Id 4 before Id
    // 2.
    EXPECT_EQ(ids(*rs), (QList<Value>{1, 4, 2, 3}));
    // A bookmark names a row and not a position, so it still leads to Id 4 after two sorts.
    rs->setBookmark(fourth);
    EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(4));
    EXPECT_EQ(rs->sort(), QStringLiteral("name desc, Id DESC"));
    EXPECT_EQ(errorOf([&] { rs->setSort(QStringLiteral("Nothing")); }), platform::err::ItemNotFound);
    rs->requery();
    // Requery returns to the order of the source and forgets the sort text.
    EXPECT_EQ(rs->sort(), QString());
    EXPECT_EQ(ids(*rs), (QList<Value>{1, 2, 3, 4}));
    // Neither 0 nor 99 is the bookmark of one of the four rows.
    EXPECT_EQ(errorOf([&] { rs->setBookmark(0); }), platform::err::BadBookmark);
    EXPECT_EQ(errorOf([&] { rs->setBookmark(99); }), platform::err::BadBookmark);
}

TEST_F(Rows, ClonesShareRowsAndBookmarksButNotPosition)
{
    auto rs = open(QStringLiteral("People"), LockType::BatchOptimistic);
    rs->moveLast();
    auto clone = rs->clone();
    EXPECT_EQ(clone->value(QStringLiteral("Id")), Value(1)) << "a clone starts on the first row";
    rs->addNew();
    rs->setValue(QStringLiteral("Id"), 5);
    const Bookmark added = rs->bookmark();
    // The clone counts the added row before update has been called on it.
    EXPECT_EQ(clone->recordCount(), 5);
    clone->setBookmark(added);
    EXPECT_EQ(clone->value(QStringLiteral("Id")), Value(5));
    // The clone can read the unfinished row through the shared bookmark but may not write to it.
    EXPECT_EQ(errorOf([&] { clone->setValue(QStringLiteral("Id"), 6); }), platform::err::NotSupported);
    rs->update();
    rs->moveFirst();
    rs->deleteCurrent();
    // Deleting leaves the recordset on the deleted row, although both counts have already dropped
    // from 5 to 4.
    EXPECT_TRUE(rs->isCurrentDeleted());
    EXPECT_EQ(clone->recordCount(), 4);
    EXPECT_EQ(rs->recordCount(), 4);
    // Moving on from the deleted row leads to the row that followed it.
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(2));
    // Undoes both pending changes: Id 1 returns, Id 5 goes, and the clone sees the same.
    rs->cancelBatch();
    EXPECT_EQ(ids(*clone), (QList<Value>{1, 2, 3, 4}));
}

TEST_F(Rows, OptimisticAddNewThenCancelReturnsToTheRowBefore)
{
    auto rs = open(QStringLiteral("People"));
    rs->moveFirst();
    rs->moveNext();
    const Bookmark before = rs->bookmark();
    rs->addNew();
    EXPECT_EQ(rs->editMode(), EditMode::Add);
    EXPECT_EQ(rs->recordCount(), 5);
    rs->setValue(QStringLiteral("Id"), 9);
    rs->cancelUpdate();
    EXPECT_EQ(rs->bookmark(), before);
    EXPECT_EQ(rs->recordCount(), 4);
    // The cancelled row did not reach the table. The count is compared as a qint64 because
    // count(*) comes back as a BigInt.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM People")), (QList<Value>{qint64(4)}));

    // Moving off an edited row stores it, as the engine does.
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Anne"));
    // Until the row is stored, the original value stays "Ann" while the current value is "Anne".
    EXPECT_EQ(rs->field(QStringLiteral("Name")).originalValue(), Value(QStringLiteral("Ann")));
    rs->moveNext();
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People WHERE Id = 2")),
              (QList<Value>{QStringLiteral("Anne")}));
    rs->movePrevious();
    // Storing the row made "Anne" the new original value.
    EXPECT_EQ(rs->field(QStringLiteral("Name")).originalValue(), Value(QStringLiteral("Anne")));

    // An edit cancelled brings back the stored values.
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Zed"));
    rs->cancelUpdate();
    EXPECT_EQ(rs->value(QStringLiteral("Name")), Value(QStringLiteral("Anne")));

    rs->deleteCurrent();
    // With an optimistic lock the delete takes effect in the table at once, without an update
    // call.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Id")), (QList<Value>{1, 3, 4}));
    // The recordset still stands on the deleted row. Its values can't be read, but moveNext works
    // from it and gives Id 3.
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("Id")); }), 3167);
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(3));
}

TEST_F(Rows, BatchChangesStayPendingUntilStoredOrCancelled)
{
    auto rs =
        open(QStringLiteral("SELECT * FROM People WHERE Id > ?"), LockType::BatchOptimistic, Source::Text);
    rs->close();
    // Reopens the same object with 1 bound to the question mark, so it holds rows 2, 3 and 4.
    rs->open(QStringLiteral("SELECT * FROM People WHERE Id > ?"), cnn, CursorType::Keyset,
             LockType::BatchOptimistic, Source::Text, {1});
    ASSERT_TRUE(rs->isUpdatable());
    rs->moveFirst();
    rs->setValue(QStringLiteral("Name"), QStringLiteral("changed"));
    rs->update();
    // No edit is in progress any more, yet the change still waits in the batch.
    EXPECT_EQ(rs->editMode(), EditMode::None);
    rs->moveNext();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(QStringLiteral("Id"), 7);
    rs->update();
    // Three rows, less the deleted one, plus the new one.
    EXPECT_EQ(rs->recordCount(), 3);
    // The table still has its four rows, since nothing of the batch is stored yet.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Id")), (QList<Value>{1, 2, 3, 4}));

    rs->cancelBatch();
    EXPECT_EQ(ids(*rs), (QList<Value>{2, 3, 4}));
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("Name")), Value(QStringLiteral("Ann")));

    rs->setValue(QStringLiteral("Name"), QStringLiteral("changed"));
    // This time no update is called: the move ends the edit of row 2, and updateBatch ends that of
    // the new row.
    rs->moveNext();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(QStringLiteral("Id"), 7);
    rs->updateBatch();
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Id")), (QList<Value>{1, 2, 4, 7}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People WHERE Id = 2")),
              (QList<Value>{QStringLiteral("changed")}));
    EXPECT_EQ(rs->value(QStringLiteral("Living")), Value(false)) << "the stored new row holds the defaults";
}

TEST_F(Rows, AFailedUpdateBatchStoresNothingAndKeepsItAllPending)
{
    auto rs = open(QStringLiteral("People"), LockType::BatchOptimistic);
    rs->moveFirst();
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(QStringLiteral("Id"), 8);
    // Starting a second new row ends the edit of the first, so Id 8 joins the batch.
    rs->addNew();
    rs->setValue(QStringLiteral("Id"), 3); // a duplicate key
    // The duplicate is accepted here, because keys are checked when the batch is stored.
    rs->update();
    EXPECT_EQ(errorOf([&] { rs->updateBatch(); }), platform::err::DuplicateKey);
    // One failing row undoes the whole batch: Id 1 is still stored and Id 8 is not.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Id")), (QList<Value>{1, 2, 3, 4}));
    EXPECT_FALSE(cnn->inTransaction());
    // Four rows, less one deleted, plus two added; the failure has dropped none of the pending
    // changes.
    EXPECT_EQ(rs->recordCount(), 5);
    rs->moveLast();
    // Correcting the duplicate is enough. The second updateBatch stores it together with the
    // delete of Id 1 and the new Id 8, which were still waiting.
    rs->setValue(QStringLiteral("Id"), 9);
    rs->updateBatch();
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Id")), (QList<Value>{2, 3, 4, 8, 9}));
}

TEST_F(Rows, NotificationsReachEveryListenerInOrder)
{
    QStringList lines;
    Log a(QStringLiteral("a")), b(QStringLiteral("b"));
    // Both logs write to one list, so the order between the listeners can be checked too.
    a.lines = b.lines = &lines;
    Recordset rs;
    // Listeners are added before open so that its reset is logged.
    rs.addListener(&a);
    rs.addListener(&b);
    rs.open(QStringLiteral("People"), cnn, CursorType::Static, LockType::Optimistic, Source::Table);
    EXPECT_EQ(lines, (QStringList{"a reset", "b reset"})) << "open sends no move";
    lines.clear();

    rs.moveFirst();
    // No row has Id 99, so the search ends at EOF. That counts as a completed move, whereas the
    // moveNext after it is logged as failed.
    rs.find(QStringLiteral("Id = 99"));
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), platform::err::NoCurrentRecord);
    EXPECT_EQ(lines, (QStringList{"a move 0 ok", "b move 0 ok", "a move 5 ok", "b move 5 ok",
                                  "a move 2 failed", "b move 2 failed"}));
    lines.clear();

    rs.addNew();
    rs.setValue(QStringLiteral("Id"), 5);
    rs.cancelUpdate();
    // The new row is reported at zero-based position 4, after the four stored ones, and cancelling
    // removes it from there.
    EXPECT_EQ(lines, (QStringList{"a inserted 4", "b inserted 4", "a move 7 ok", "b move 7 ok", "a will Id",
                                  "b will Id", "a changed Id ok", "b changed Id ok", "a removed 4",
                                  "b removed 4", "a move 8 ok", "b move 8 ok"}));
    EXPECT_TRUE(rs.eof()) << "back where it was before AddNew";
    lines.clear();

    rs.setSort(QStringLiteral("Id DESC"));
    rs.setBookmark(rs.bookmarkAt(0));
    EXPECT_EQ(lines, (QStringList{"a reset", "b reset", "a move 9 ok", "b move 9 ok", "a move 6 ok",
                                  "b move 6 ok"}));
    lines.clear();

    b.cancelWrites = true;
    // Both listeners are asked before the write. b refuses, so the write fails, both are told so,
    // and no edit is begun.
    EXPECT_EQ(errorOf([&] { rs.setValue(QStringLiteral("Name"), QStringLiteral("x")); }), 3426);
    EXPECT_EQ(lines,
              (QStringList{"a will Name", "b will Name", "a changed Name failed", "b changed Name failed"}));
    EXPECT_EQ(rs.editMode(), EditMode::None);
    rs.removeListener(&a);
    rs.removeListener(&b);
}

TEST_F(Rows, AListenerRemovedDuringANotificationIsNotCalledAgain)
{
    // A window that unloads from its move handler takes another listener with it.
    struct Remover : RecordsetListener {
        Recordset *rs = nullptr;
        RecordsetListener *other = nullptr;
        void moveComplete(Recordset &, MoveReason, bool) override { rs->removeListener(other); }
    };
    struct Counter : RecordsetListener {
        int moves = 0;
        void moveComplete(Recordset &, MoveReason, bool) override { ++moves; }
    };
    Recordset rs;
    Remover remover;
    Counter counter;
    remover.rs = &rs;
    remover.other = &counter;
    // The order matters: the remover is called first and takes the counter out while the same move
    // is still being announced. The other way round, the counter would have reached 1.
    rs.addListener(&remover);
    rs.addListener(&counter);
    rs.open(QStringLiteral("People"), cnn, CursorType::Static, LockType::ReadOnly, Source::Table);
    rs.moveFirst();
    EXPECT_EQ(counter.moves, 0);
    rs.removeListener(&remover);
}

TEST_F(AdoTest, ChunksReadAndWriteLongBinaryLazily)
{
    cat.appendTable(
        {QStringLiteral("Pics"),
         {{QStringLiteral("Id"), DataType::Integer}, {QStringLiteral("Picture"), DataType::LongVarBinary}},
         {}});
    QByteArray picture(32768, '\0');
    // The byte pattern repeats every 256 bytes. The split at 10000 is not a multiple of that, so
    // pieces joined in the wrong order would not match.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    {
        auto rs = open(QStringLiteral("Pics"));
        rs->addNew();
        rs->setValue(QStringLiteral("Id"), 1);
        Field f = rs->field(QStringLiteral("Picture"));
        f.appendChunk(picture.left(10000));
        // A further chunk in the same row is added to the first, which gives the full 32768 bytes.
        f.appendChunk(picture.mid(10000));
        rs->update();
        rs->addNew();
        rs->setValue(QStringLiteral("Id"), 2);
        rs->update();
    }
    const struct {
        const char *source;
        Source kind;
    } sources[] = {{"Pics", Source::Table}, {"SELECT Picture, Id FROM Pics ORDER BY Id", Source::Text}};
    for (const auto &s : sources) {
        auto rs = open(QString::fromLatin1(s.source), LockType::Optimistic, s.kind);
        rs->moveFirst();
        Field f = rs->field(QStringLiteral("Picture"));
        EXPECT_EQ(f.actualSize(), 32768);
        QByteArray read;
        int reads = 0;
        // getChunk continues where the last call stopped: two reads of 16384 use up the picture,
        // and the next gives no value, which ends the loop.
        while (auto chunk = f.getChunk(16384)) {
            read += *chunk;
            ++reads;
        }
        EXPECT_EQ(reads, 2) << "the third read gives no value";
        EXPECT_EQ(read, picture);
        // Replacing: the first chunk after entering the row replaces the value.
        f.appendChunk("ab");
        f.appendChunk("cd");
        // The two chunks form the new value, while the original is still the whole stored picture
        // until the edit is stored or cancelled.
        EXPECT_EQ(f.value(), Value(QByteArray("abcd")));
        EXPECT_EQ(f.originalValue(), Value(picture));
        rs->cancelUpdate();
        EXPECT_EQ(f.value(), Value(picture));
        // f follows the recordset to its current row, so it now reads row 2, which was stored
        // without a picture.
        rs->moveNext();
        EXPECT_EQ(f.actualSize(), 0);
        EXPECT_FALSE(f.getChunk(100).has_value());
    }
}

TEST_F(Rows, UpdatableQueriesAndReadOnlyOnes)
{
    struct Case {
        const char *sql;
        bool updatable;
    } cases[] = {
        {"SELECT * FROM People", true},
        {"SELECT Name, Id FROM People WHERE Id IN (SELECT Id FROM People GROUP BY Id)", true},
        {"SELECT Name FROM People GROUP BY Name", false},
        {"SELECT DISTINCT Name FROM People", false},
        {"SELECT p.Name FROM People p", false},
        {"SELECT Id, Name || '!' AS Shout FROM People", false},
    };
    for (const Case &c : cases) {
        auto rs = open(QString::fromLatin1(c.sql), LockType::Optimistic, Source::Text);
        EXPECT_EQ(rs->isUpdatable(), c.updatable) << c.sql;
        // A field of this name must not show in either sort of query.
        EXPECT_FALSE(rs->hasField(QStringLiteral("__kvx_rowid")));
    }
    auto rs =
        open(QStringLiteral("SELECT Name, Id FROM People ORDER BY Id"), LockType::Optimistic, Source::Text);
    EXPECT_EQ(rs->fieldCount(), 2);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Bobby"));
    rs->update();
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People WHERE Id = 1")),
              (QList<Value>{QStringLiteral("Bobby")}));
}

} // namespace adotest
