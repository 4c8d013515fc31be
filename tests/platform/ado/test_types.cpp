/*
 * Checks that values keep their kind on the way into a table and back. The table T has a column
 * for each data type under test, and values go in through a recordset or plain SQL. They are read
 * back through a fresh recordset, ReadEachRow or a query, and compared by kind as well as by
 * content. Other tests cover values that must be refused, a Boolean left unset, and the types
 * reported for query columns.
 */
#include "tests/platform/ado/fixture.h"

#include <QDateTime>

namespace adotest {

namespace {

class Types : public AdoTest {
protected:
    void SetUp() override
    {
        cat.appendTable({QStringLiteral("T"),
                         {{QStringLiteral("L"), DataType::Integer},
                          {QStringLiteral("B"), DataType::Boolean},
                          {QStringLiteral("D"), DataType::Date},
                          {QStringLiteral("S"), DataType::VarWChar, true},
                          {QStringLiteral("M"), DataType::LongVarWChar, true},
                          {QStringLiteral("X"), DataType::Double},
                          {QStringLiteral("G"), DataType::BigInt},
                          {QStringLiteral("P"), DataType::LongVarBinary}},
                         {}});
    }

    // Writes one value through a recordset and reads it back from a fresh one.
    Value roundTrip(const QString &field, const Value &value)
    {
        {
            // The writing recordset ends with this block, so the value read below has to come from
            // the table.
            auto rs = open(QStringLiteral("T"));
            rs->addNew();
            rs->setValue(field, value);
            rs->update();
        }
        auto rs = open(QStringLiteral("T"));
        // One test calls this many times and the rows pile up, so the value just written is on the
        // last row.
        rs->moveLast();
        return rs->value(field);
    }
};

} // namespace

TEST_F(Types, ValuesComeBackAsTheirKind)
{
    const QDateTime noon(QDate(1931, 5, 17), QTime(12, 30, 5));
    // Also goes into S, a VarWChar column, to show that 100000 characters are not cut short there.
    const QString longText(100000, QLatin1Char('w'));
    struct Case {
        const char *field;
        Value in;
        // What must come back, which can differ from what went in: " 42 " becomes the number 42,
        // -1 becomes true, a bare date gains midnight as its time, and an empty byte array becomes
        // Null while an empty string stays a string.
        Value out;
    } cases[] = {
        {"S", Value(), Value()},
        {"S", QString(""), QString("")},
        {"S", QStringLiteral("Ärger"), QStringLiteral("Ärger")},
        {"S", longText, longText},
        {"M", QString(""), QString("")},
        {"L", 2147483647, 2147483647},
        {"L", QStringLiteral(" 42 "), 42},
        {"L", true, 1},
        {"B", true, true},
        {"B", 1, true},
        {"B", -1, true},
        {"B", false, false},
        {"B", QStringLiteral("True"), true},
        {"D", noon, noon},
        {"D", QDate(2001, 2, 3), QDateTime(QDate(2001, 2, 3), QTime(0, 0))},
        {"X", 2.5, 2.5},
        {"G", qint64(1) << 40, qint64(1) << 40},
        {"P", QByteArray("\0\1\2", 3), QByteArray("\0\1\2", 3)},
        {"P", QByteArray(), Value()},
    };
    for (const Case &c : cases) {
        const Value back = roundTrip(QString::fromLatin1(c.field), c.in);
        EXPECT_EQ(back.isNull(), c.out.isNull()) << c.field << " " << c.in.toString().left(20).toStdString();
        // The kind is compared apart from the value, so a 1 cannot pass for true.
        EXPECT_EQ(back.typeId(), c.out.typeId()) << c.field << " " << c.in.toString().left(20).toStdString();
        EXPECT_EQ(back, c.out) << c.field << " " << c.in.toString().left(20).toStdString();
    }
}

// Rows read in one pass hold what a recordset over the same statement holds,
// kind for kind, a picture and a computed column among them.
TEST_F(Types, RowsReadInOnePassAreTheRecordsetsValues)
{
    cnn->execute(QStringLiteral("INSERT INTO T (L, B, D, S, M, X, G, P) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {7, true, QDateTime(QDate(1931, 5, 17), QTime(12, 30, 5)), QStringLiteral("Ärger"),
                  QString(100000, QLatin1Char('w')), 2.5, qint64(1) << 40, QByteArray("\0\1\2", 3)});
    cnn->execute(QStringLiteral("INSERT INTO T (L, S) VALUES (?, ?)"), {8, QString()});
    cnn->execute(QStringLiteral("INSERT INTO T (L) VALUES (?)"), {9});
    const QString sql = QStringLiteral(
        "SELECT L, B, D, S, M, X, G, P, L * ? AS E, 'x' || S AS F FROM T WHERE L > ? ORDER BY L");
    // Bound in the order of the question marks: 2 multiplies L in the select list and 6 filters.
    // Rows 7, 8 and 9 pass, with 14, 16 and 18 as E.
    const QList<Value> params = {2, 6};
    Recordset rs;
    rs.open(sql, cnn, CursorType::Static, LockType::ReadOnly, Source::Text, params);
    QList<QList<Value>> rows;
    ReadEachRow(cnn, sql, params, [&](const QList<Value> &row) { rows << row; });
    // Asserted, not just expected, because the loop below uses recordset positions to index rows.
    ASSERT_EQ(rows.size(), rs.recordCount());
    ASSERT_EQ(rows.size(), 3);
    for (int pos = 0; pos < rs.recordCount(); ++pos) {
        ASSERT_EQ(rows.at(pos).size(), rs.fieldCount());
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const Value expected = rs.valueAt(pos, f);
            EXPECT_EQ(rows.at(pos).at(f).typeId(), expected.typeId()) << pos << " " << f;
            EXPECT_EQ(rows.at(pos).at(f), expected) << pos << " " << f;
        }
    }
    // Running the same statement again gives the rows again; they are added to the first three,
    // which makes six.
    ReadEachRow(cnn, sql, params, [&](const QList<Value> &row) { rows << row; });
    EXPECT_EQ(rows.size(), 6);
    QStringList names;
    for (int f = 0; f < rs.fieldCount(); ++f)
        names << rs.fieldName(f);
    // The names are available without values for the two question marks.
    EXPECT_EQ(ColumnNames(cnn, sql), names);
    EXPECT_EQ(errorOf([&] { ColumnNames(cnn, QStringLiteral("SELECT * FROM Nowhere")); }),
              platform::err::TableNotFound);

    // Comes last, since nothing can be read through the connection afterwards.
    cnn->close();
    EXPECT_EQ(errorOf([&] { ReadEachRow(cnn, sql, params, [](const QList<Value> &) {}); }),
              platform::err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { ColumnNames(cnn, sql); }), platform::err::ObjectClosed);
}

TEST_F(Types, UnsetYesNoIsStoredAsNoButReadsNullWhilePending)
{
    auto rs = open(QStringLiteral("T"));
    rs->addNew();
    // The new row has no value for B yet, so it reads as Null and not as false.
    EXPECT_TRUE(rs->value(QStringLiteral("B")).isNull());
    rs->setValue(QStringLiteral("L"), 1);
    rs->update();
    // The same recordset shows the stored false right after update, without a requery.
    EXPECT_EQ(rs->value(QStringLiteral("B")), Value(false));
    EXPECT_EQ(column(QStringLiteral("SELECT B FROM T")), (QList<Value>{false}));
    // The column really holds a number; a Null would give "null" here.
    EXPECT_EQ(column(QStringLiteral("SELECT typeof(B) FROM T")), (QList<Value>{QStringLiteral("integer")}));
}

TEST_F(Types, ValuesThatDoNotFitAreConversionErrors)
{
    struct Case {
        const char *field;
        Value in;
    } cases[] = {
        {"L", qint64(2147483648)},           {"L", -2147483649.0},
        {"L", QStringLiteral("twelve")},     {"L", QString("")},
        {"X", QStringLiteral("1,5x")},       {"B", QStringLiteral("maybe")},
        {"D", QStringLiteral("not a date")},
    };
    auto rs = open(QStringLiteral("T"));
    // One unfinished row serves for all cases; it is not stored, since update is not called.
    rs->addNew();
    for (const Case &c : cases) {
        EXPECT_EQ(errorOf([&] { rs->setValue(QString::fromLatin1(c.field), c.in); }),
                  platform::err::ConversionError)
            << c.field << " " << c.in.toString().toStdString();
    }
    EXPECT_TRUE(rs->value(QStringLiteral("L")).isNull()) << "a refused value leaves the field as it was";
}

TEST_F(Types, QueryColumnsReportTheirDeclaredKinds)
{
    // B is given as 1 and D as text, so the checks below depend on the declared column types to
    // get a Boolean and a date back.
    cnn->execute(QStringLiteral(
        "INSERT INTO T (L, B, D, S, M, P) VALUES (1, 1, '2020-01-02 03:04:05', 's', 'm', x'00')"));
    Recordset rs;
    rs.open(QStringLiteral("SELECT L, B, D, S, M, P, count(*) AS N, S || '!' AS E FROM T"), cnn);
    // In the order of the select list. The last two are computed and have no declared column: the
    // count is a BigInt and the joined text a VarWChar.
    const DataType expected[] = {DataType::Integer,  DataType::Boolean,      DataType::Date,
                                 DataType::VarWChar, DataType::LongVarWChar, DataType::LongVarBinary,
                                 DataType::BigInt,   DataType::VarWChar};
    for (int i = 0; i < rs.fieldCount(); ++i)
        EXPECT_EQ(rs.fieldType(i), expected[i]) << rs.fieldName(i).toStdString();
    EXPECT_EQ(rs.value(QStringLiteral("B")), Value(true));
    EXPECT_EQ(rs.value(QStringLiteral("D")), Value(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))));
    EXPECT_EQ(rs.value(QStringLiteral("N")), Value(qint64(1)));
}

} // namespace adotest
