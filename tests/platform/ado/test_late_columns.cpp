// Columns stored after a long binary column are read by row, not at open;
// every way of reading or writing a row must still see their real values.

#include "tests/platform/ado/fixture.h"

namespace adotest {

namespace {

// Row 1 has every column filled, row 2 has Null in Picture, Note, Thumb and Height, and row 3 has
// small values. A late value that was not fetched thus differs from a stored Null.
class LateColumns : public AdoTest {
protected:
    QByteArray picture1 = QByteArray(20000, 'p');
    QByteArray thumb1 = QByteArray(300, 't');

    void SetUp() override
    {
        cat.appendTable({QStringLiteral("Pics"),
                         {{QStringLiteral("Id"), DataType::Integer},
                          {QStringLiteral("Title"), DataType::VarWChar, true},
                          {QStringLiteral("Picture"), DataType::LongVarBinary, true},
                          {QStringLiteral("Width"), DataType::Integer, true},
                          {QStringLiteral("Note"), DataType::VarWChar, true},
                          {QStringLiteral("Thumb"), DataType::LongVarBinary, true},
                          {QStringLiteral("Height"), DataType::Integer, true}},
                         {{QStringLiteral("Id"), QStringLiteral("Id"), true, true}}});
        const QString insert = QStringLiteral("INSERT INTO Pics VALUES (?, ?, ?, ?, ?, ?, ?)");
        cnn->execute(insert, {1, QStringLiteral("b"), picture1, 30, QStringLiteral("x"), thumb1, 5});
        cnn->execute(insert, {2, QStringLiteral("A"), Value(), 10, Value(), Value(), Value()});
        cnn->execute(insert, {3, QStringLiteral("c"), QByteArray("small"), 20, QStringLiteral("y"),
                              QByteArray("th"), 7});
    }

    std::unique_ptr<Recordset> openSource(const QString &source, LockType lock = LockType::Optimistic)
    {
        // The bare table name is opened as a table; any other source is passed on as SQL text.
        return open(source, lock, source == QLatin1String("Pics") ? Source::Table : Source::Text);
    }

    static QList<Value> values(Recordset &rs, const QString &name)
    {
        QList<Value> out;
        const int field = rs.field(name).index();
        // Reads by zero-based position, in the recordset's present order, so the caller need not
        // move through the rows.
        for (int pos = 0; pos < rs.recordCount(); ++pos)
            out << rs.valueAt(pos, field);
        return out;
    }

    Value stored(const QString &column, int id)
    {
        // Goes through a query on the connection, so it shows what the database holds and not what
        // an open recordset remembers. The column name is pasted in because SQL cannot bind a
        // name; this-> is needed because the parameter hides the method.
        const QList<Value> found =
            this->column(QStringLiteral("SELECT %1 FROM Pics WHERE Id = ?").arg(column), {id});
        // Keeps a missing row apart from a row whose value is Null.
        return found.isEmpty() ? QStringLiteral("no row") : found.front();
    }
};

// Opened as a table, as updatable queries (narrowed), and as queries that
// cannot be narrowed (an alias of the table, a late column under another
// name): all give the same rows.
const char *const sources[] = {
    "Pics",
    "SELECT * FROM Pics ORDER BY Id",
    "SELECT Height, Title, Picture, Id, Width FROM Pics WHERE Id > 0 ORDER BY Pics.Id",
    "SELECT p.Id, p.Title, p.Picture, p.Width, p.Height FROM Pics p ORDER BY p.Id",
    "SELECT Id, Width AS W, Height, Picture FROM Pics ORDER BY Id",
};

} // namespace

TEST_F(LateColumns, ReadSortedFoundClonedAndRequeried)
{
    for (const char *source : sources) {
        SCOPED_TRACE(source);
        auto rs = openSource(QString::fromLatin1(source));
        // The last source renames Width to W, so the name to ask for depends on the source.
        const QString width =
            rs->hasField(QStringLiteral("W")) ? QStringLiteral("W") : QStringLiteral("Width");
        EXPECT_EQ(values(*rs, QStringLiteral("Id")), (QList<Value>{1, 2, 3}));
        EXPECT_EQ(values(*rs, width), (QList<Value>{30, 10, 20}));
        EXPECT_EQ(values(*rs, QStringLiteral("Height")), (QList<Value>{5, Value(), 7}));
        EXPECT_EQ(values(*rs, QStringLiteral("Picture")),
                  (QList<Value>{picture1, Value(), QByteArray("small")}));

        rs->moveFirst();
        EXPECT_EQ(rs->field(QStringLiteral("Picture")).actualSize(), picture1.size());
        // Without an edit, the original value of a late column is the stored one, here 5.
        EXPECT_EQ(rs->field(QStringLiteral("Height")).originalValue(), Value(5));
        rs->moveNext();
        EXPECT_TRUE(rs->field(QStringLiteral("Height")).isNull());
        EXPECT_TRUE(rs->field(QStringLiteral("Picture")).isNull());
        EXPECT_EQ(rs->field(QStringLiteral("Picture")).actualSize(), 0);

        // Sorting needs the late value of all rows, including ones not visited yet: widths 30, 20,
        // 10 give Ids 1, 3, 2.
        rs->setSort(width + QStringLiteral(" DESC"));
        EXPECT_EQ(values(*rs, QStringLiteral("Id")), (QList<Value>{1, 3, 2}));
        // Null sorts first, so row 2 comes before heights 5 and 7.
        rs->setSort(QStringLiteral("Height"));
        EXPECT_EQ(values(*rs, QStringLiteral("Id")), (QList<Value>{2, 1, 3}));

        // The order is now 2, 1, 3. The forward search stops on Id 3, and the backward one for
        // Height 5 then starts there and reaches Id 1.
        EXPECT_TRUE(rs->find(width + QStringLiteral(" = 20")));
        EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(3));
        EXPECT_TRUE(rs->find(QStringLiteral("Height = 5"), 0, Direction::Backward));
        EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(1));

        auto copy = rs->clone();
        // The clone has the sort by Height that was set on its source, hence Null, 5, 7.
        EXPECT_EQ(values(*copy, QStringLiteral("Height")), (QList<Value>{Value(), 5, 7}));
        rs->requery();
        // Requery drops the sort, so the heights are back in Id order.
        EXPECT_EQ(values(*rs, QStringLiteral("Height")), (QList<Value>{5, Value(), 7}));
    }
}

TEST_F(LateColumns, FindThroughTheIndexOfALateColumn)
{
    // Widths run from 40 to 800 in steps of 10, so 770 belongs to Id 77 alone, deep among rows
    // that each have a 5000-byte picture.
    for (int id = 4; id <= 80; ++id)
        cnn->execute(QStringLiteral("INSERT INTO Pics (Id, Picture, Width) VALUES (?, ?, ?)"),
                     {id, QByteArray(5000, 'q'), id * 10});
    for (const char *source : {"Pics", "SELECT * FROM Pics ORDER BY Id"}) {
        SCOPED_TRACE(source);
        auto rs = openSource(QString::fromLatin1(source));
        EXPECT_TRUE(rs->find(QStringLiteral("Width = 770")));
        EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(77));
        rs->setValue(QStringLiteral("Width"), 5);
        rs->update();
        rs->moveFirst();
        // The search must use the width just written. Values remembered from the first search
        // would miss 5 and still find 770.
        EXPECT_TRUE(rs->find(QStringLiteral("Width = 5")));
        EXPECT_EQ(rs->value(QStringLiteral("Id")), Value(77));
        // The current row is Id 77, so the start bookmark is needed to make the search cover the
        // rows before it too.
        EXPECT_FALSE(rs->find(Criterion::parse(QStringLiteral("Width = 770")), 0, Direction::Forward,
                              rs->bookmarkAt(0)));
        // Puts the width back, because the next source searches for 770 again.
        cnn->execute(QStringLiteral("UPDATE Pics SET Width = 770 WHERE Id = 77"));
    }
}

TEST_F(LateColumns, UpdatesKeepWhatWasNotWritten)
{
    for (const char *source :
         {"Pics", "SELECT * FROM Pics ORDER BY Id", "SELECT Id, Width, Height FROM Pics"}) {
        SCOPED_TRACE(source);
        {
            // The recordset lives only in this block, so the stored checks after it run once it is
            // gone.
            auto rs = openSource(QString::fromLatin1(source));
            // A late column written before any of the row's late columns was read.
            rs->setValue(QStringLiteral("Width"), 31);
            // The old width must still be obtainable although a new value is already waiting in
            // the row.
            EXPECT_EQ(rs->field(QStringLiteral("Width")).originalValue(), Value(30));
            // Height was not written; reading it must fetch the stored 5 without disturbing the
            // pending Width.
            EXPECT_EQ(rs->value(QStringLiteral("Height")), Value(5));
            rs->update();
            EXPECT_EQ(rs->value(QStringLiteral("Width")), Value(31));
            EXPECT_EQ(rs->value(QStringLiteral("Height")), Value(5));

            // A change given up returns the stored late values.
            rs->moveNext();
            rs->setValue(QStringLiteral("Height"), 99);
            rs->cancelUpdate();
            EXPECT_TRUE(rs->field(QStringLiteral("Height")).isNull());
            EXPECT_EQ(rs->value(QStringLiteral("Width")), Value(10));
        }
        EXPECT_EQ(stored(QStringLiteral("Width"), 1), Value(31));
        EXPECT_EQ(stored(QStringLiteral("Height"), 1), Value(5));
        EXPECT_EQ(stored(QStringLiteral("Height"), 2), Value());
        // Restores the 30 that the next source expects as the original value.
        cnn->execute(QStringLiteral("UPDATE Pics SET Width = 30 WHERE Id = 1"));
    }

    // A picture replaced: the columns after it stay as they were.
    const QByteArray replacement(40000, 'r');
    {
        auto rs = openSource(QStringLiteral("SELECT * FROM Pics ORDER BY Id"));
        rs->moveLast();
        // Replaces the 5 bytes of "small" with 40000, a large change in the size of what is stored
        // before Note, Thumb and Height.
        rs->setValue(QStringLiteral("Picture"), replacement);
        rs->update();
        EXPECT_EQ(rs->value(QStringLiteral("Picture")), Value(replacement));
        EXPECT_EQ(rs->value(QStringLiteral("Note")), Value(QStringLiteral("y")));
        EXPECT_EQ(rs->value(QStringLiteral("Thumb")), Value(QByteArray("th")));
    }
    EXPECT_EQ(stored(QStringLiteral("Picture"), 3), Value(replacement));
    EXPECT_EQ(stored(QStringLiteral("Height"), 3), Value(7));
}

TEST_F(LateColumns, BatchChangesAndNewRows)
{
    for (const char *source : {"Pics", "SELECT * FROM Pics ORDER BY Id"}) {
        SCOPED_TRACE(source);
        // The pass before stored a row with Id 4. It has to go, since this pass adds the same Id
        // and expects to start from three rows.
        cnn->execute(QStringLiteral("DELETE FROM Pics WHERE Id >= 4"));
        {
            auto rs = openSource(QString::fromLatin1(source), LockType::BatchOptimistic);
            rs->moveLast();
            rs->setValue(QStringLiteral("Note"), QStringLiteral("z"));
            // Starting a new row also ends the edit of row 3, which becomes a pending change
            // without a call to update.
            rs->addNew();
            rs->setValue(QStringLiteral("Id"), 4);
            rs->setValue(QStringLiteral("Height"), 44);
            rs->update();
            rs->moveFirst();
            rs->setValue(QStringLiteral("Width"), 1);
            // Cancels three things at once: the finished change to Note, the added row and the
            // Width edit still in progress. Three rows with widths 30, 10, 20 remain.
            rs->cancelBatch();
            EXPECT_EQ(values(*rs, QStringLiteral("Width")), (QList<Value>{30, 10, 20}));
            rs->moveLast();
            rs->setValue(QStringLiteral("Note"), QStringLiteral("z"));
            rs->addNew();
            rs->setValue(QStringLiteral("Id"), 4);
            rs->setValue(QStringLiteral("Height"), 44);
            // The new row has had no update call; updateBatch ends that edit itself and stores it
            // with the change to row 3.
            rs->updateBatch();
            EXPECT_EQ(values(*rs, QStringLiteral("Height")), (QList<Value>{5, Value(), 7, 44}));
            // Thumb was not written on row 3, so it keeps "th", and on the new row it is Null.
            EXPECT_EQ(values(*rs, QStringLiteral("Thumb")),
                      (QList<Value>{thumb1, Value(), QByteArray("th"), Value()}));
        }
        EXPECT_EQ(stored(QStringLiteral("Note"), 3), Value(QStringLiteral("z")));
        EXPECT_EQ(stored(QStringLiteral("Width"), 3), Value(20));
        EXPECT_EQ(stored(QStringLiteral("Height"), 4), Value(44));
        // The width of 1 given up by cancelBatch must not reach the table with the later batch.
        EXPECT_EQ(stored(QStringLiteral("Width"), 1), Value(30));
    }
}

TEST_F(LateColumns, ARowDeletedElsewhereReadsAsNull)
{
    auto rs = openSource(QStringLiteral("Pics"));
    cnn->execute(QStringLiteral("DELETE FROM Pics WHERE Id = 3"));
    rs->moveLast();
    // The deleted row keeps its place in the open recordset. Title lies before the picture and was
    // read at open, so it is still there.
    EXPECT_EQ(rs->value(QStringLiteral("Title")), Value(QStringLiteral("c")));
    // Width is fetched when asked for, and by then the row is gone; the result is Null and not an
    // error.
    EXPECT_TRUE(rs->field(QStringLiteral("Width")).isNull());
}

} // namespace adotest
