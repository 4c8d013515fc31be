/*
 * Reads small Jet database files through a connection and a recordset and compares what comes back
 * with values written out here by hand. Most tests open an album, walk the AlbumTOC table from its
 * first row, and check values, movement and error numbers. Others overwrite bytes in a scratch
 * copy of an album, or build packed bytes directly, to see that bad input is refused. Packing
 * turns an open recordset, or the error of a failed reading, into bytes that openPacked turns back
 * into rows or throws again. A recordset must be closed before it can be opened again, by either
 * way.
 */
#include "platform/ado/jet_reader.h"
#include "tests/support/errors.h"

#include "tests/support/scratch.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using platform::Error;
using platform::ado::JetConnection;
using platform::ado::JetRecordset;
using platform::ado::Value;
namespace err = platform::err;

namespace {

QString album(const char *name)
{
    return testsupport::testDataPath(QStringLiteral("mdb/%1").arg(QLatin1String(name)));
}

using testsupport::errorOf;

// Gives a time without a zone, so it is local time, and comparisons with it expect the reader to
// return local times too.
QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Gives each test a fresh connection and recordset, both closed until openAlbum is called. Tests
// that need a second recordset, or a file without the album table, declare their own.
class AlbumFile : public testing::Test {
protected:
    void openAlbum(const char *name)
    {
        // The connection has to be open before the table is. Afterwards the recordset stands on
        // the first row, which the tests count on when they read without moving.
        cnn.open(album(name));
        rst.open(QStringLiteral("AlbumTOC"), cnn);
    }

    JetConnection cnn;
    JetRecordset rst;
};

// One expected row, with a member for each column of AlbumTOC. The texts are UTF-8 and are decoded
// as such before they are compared. An empty string here means stored empty text, not Null.
struct SmallRow {
    int picId;
    const char *filename;
    const char *pictureDate;
    const char *place;
    const char *descr;
    QDateTime modified;
    const char *encoded;
    const char *participants;
};

// The rows stand in the order the table yields them, because the test steps through both together.
// Participants holds groups of three, a name and two numbers, each closed by a bar, so the first
// row has two groups. Changing the first row's date also affects SmallAlbumFirstDate below, which
// points at that value in the file.
const SmallRow smallRows[] = {
    {1, "C:\\Pictures\\Family\\beach1962.jpg", "Abt. 1962", "Scheveningen, Zuid-Holland",
     "Ada and Otto on the beach, summer holiday", at(2003, 7, 14, 9, 30, 0), "196200002",
     "Berg, Ada|120|45|Berg, Otto|300|52|"},
    {2, "C:\\Pictures\\Family\\wedding1975.jpg", "14 Jun 1975", "St. Olaf's Church, Uppsala",
     "Wedding of Mary and Kai; Otto gave the speech", at(2004, 2, 29, 18, 5, 42), "197506141",
     "Berg, Otto|210|80|O'Neill, Mary|340|75|\u00c5str\u00f6m, Kai|455|90|"},
    {3, "C:\\Pictures\\Scans\\old_farmhouse.jpg", "", "Unknown farm, V\u00e4rmland",
     "The old farmhouse, nobody in the picture", at(2005, 11, 1, 0, 0, 0), "999999999", ""},
    {4, "C:\\Pictures\\Family\\school_class.jpg", "Bef. 1950", "Village school, Dalarna",
     "School class photo, only Eva identified", at(2006, 12, 31, 23, 59, 59), "195000000",
     "Lindqvist, Eva|88|160|"},
};

// Checks for Null and for the type before the text, since a Null turned into a string could pass
// for the empty text of the third row. The assertion leaves only this helper, so the calling test
// goes on to its next field.
void expectText(const Value &value, const char *expected, const char *field)
{
    SCOPED_TRACE(field);
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value.typeId(), QMetaType::QString);
    EXPECT_EQ(value.toString(), QString::fromUtf8(expected));
}

} // namespace

TEST_F(AlbumFile, SmallAlbumReadsEveryValueAsStored)
{
    openAlbum("album-small.mdb");
    // The counts are asserted, not just expected, because the loop below would otherwise run past
    // the rows and report errors that hide the real cause.
    ASSERT_EQ(rst.recordCount(), 4);
    ASSERT_EQ(rst.fieldCount(), 8);
    EXPECT_EQ(rst.fieldName(0), QStringLiteral("PicId"));
    EXPECT_EQ(rst.fieldName(7), QStringLiteral("Participants"));

    for (const SmallRow &row : smallRows) {
        SCOPED_TRACE(row.picId);
        ASSERT_FALSE(rst.eof());
        EXPECT_EQ(rst.value(QStringLiteral("PicId")).typeId(), QMetaType::Int);
        EXPECT_EQ(rst.value(QStringLiteral("PicId")).toInt(), row.picId);
        expectText(rst.value(QStringLiteral("PictureFilename")), row.filename, "PictureFilename");
        expectText(rst.value(QStringLiteral("PictureDate")), row.pictureDate, "PictureDate");
        expectText(rst.value(QStringLiteral("Place")), row.place, "Place");
        expectText(rst.value(QStringLiteral("PicDescr")), row.descr, "PicDescr");
        expectText(rst.value(QStringLiteral("EncodPicDate")), row.encoded, "EncodPicDate");
        expectText(rst.value(QStringLiteral("Participants")), row.participants, "Participants");
        const Value modified = rst.value(QStringLiteral("ModificationDate"));
        EXPECT_EQ(modified.typeId(), QMetaType::QDateTime);
        // The comparison is exact to the millisecond. Jet keeps a date as a fractional number of
        // days, so a time such as 18:05:42 must be rounded properly on reading to match.
        EXPECT_EQ(modified.toDateTime(), row.modified);
        rst.moveNext();
    }
    // Four moves from the first of four rows end just past the last one.
    EXPECT_TRUE(rst.eof());
}

TEST_F(AlbumFile, FieldsByIndexAndByNameInAnyCase)
{
    openAlbum("album-small.mdb");
    EXPECT_EQ(rst.value(QStringLiteral("placE")), rst.value(3));
    EXPECT_EQ(rst[QStringLiteral("PICTUREFILENAME")].toString(),
              QStringLiteral("C:\\Pictures\\Family\\beach1962.jpg"));
    EXPECT_TRUE(rst.hasField(QStringLiteral("encodpicdate")));
    EXPECT_FALSE(rst.hasField(QStringLiteral("Title")));
    EXPECT_EQ(errorOf([&] { rst.value(QStringLiteral("Title")); }), err::ItemNotFound);
    // Eight fields have the indexes 0 to 7, so 8 is the first one past the end. An index out of
    // range and an unknown name give the same error.
    EXPECT_EQ(errorOf([&] { rst.value(8); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rst.fieldName(-1); }), err::ItemNotFound);

    JetRecordset lowerCase;
    lowerCase.open(QStringLiteral("albumtoc"), cnn);
    EXPECT_EQ(lowerCase.recordCount(), 4);
}

TEST_F(AlbumFile, NavigationStopsAtBofAndEof)
{
    openAlbum("album-small.mdb");
    EXPECT_FALSE(rst.bof());
    // Stepping back from the first row is allowed once and lands before it, where there is no row
    // to read. Only a second step back is an error, and moveNext from there returns to row 1.
    rst.movePrevious();
    EXPECT_TRUE(rst.bof());
    EXPECT_EQ(errorOf([&] { rst.value(0); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rst.movePrevious(); }), err::NoCurrentRecord);
    rst.moveNext();
    EXPECT_EQ(rst.value(0).toInt(), 1);

    rst.moveLast();
    EXPECT_EQ(rst.value(0).toInt(), 4);
    // The end mirrors the beginning: one step past row 4 is allowed, the next one fails, and
    // movePrevious comes back to row 4.
    rst.moveNext();
    EXPECT_TRUE(rst.eof());
    EXPECT_EQ(errorOf([&] { rst.value(QStringLiteral("Place")); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rst.moveNext(); }), err::NoCurrentRecord);
    rst.movePrevious();
    EXPECT_EQ(rst.value(0).toInt(), 4);
    rst.moveFirst();
    EXPECT_EQ(rst.value(0).toInt(), 1);
}

TEST_F(AlbumFile, NullStaysApartFromEmptyText)
{
    openAlbum("album-nulls.mdb");
    ASSERT_EQ(rst.recordCount(), 3);

    EXPECT_TRUE(rst.value(QStringLiteral("PictureDate")).isNull());
    EXPECT_TRUE(rst.value(QStringLiteral("Place")).isNull());
    EXPECT_FALSE(rst.value(QStringLiteral("PicDescr")).isNull());
    EXPECT_FALSE(rst.value(QStringLiteral("ModificationDate")).isNull());

    rst.moveNext();
    const QString participants = rst.value(QStringLiteral("Participants")).toString();
    EXPECT_FALSE(participants.isEmpty());
    // This row's list lacks the closing bar that the small album's lists have. The reader must
    // hand it over as stored and not add one.
    EXPECT_FALSE(participants.endsWith(QLatin1Char('|')));

    rst.moveNext();
    for (const char *field : {"PicDescr", "ModificationDate", "Participants"}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(rst.value(QString::fromLatin1(field)).isNull());
    }
    EXPECT_FALSE(rst.value(QStringLiteral("PictureFilename")).isNull());

    // The small album's third row holds "" where this one holds Null.
    JetConnection small;
    JetRecordset smallRst;
    small.open(album("album-small.mdb"));
    smallRst.open(QStringLiteral("AlbumTOC"), small);
    // The last of four rows and one step back give the third, the row with PicId 3.
    smallRst.moveLast();
    smallRst.movePrevious();
    for (const char *field : {"PictureDate", "Participants"}) {
        SCOPED_TRACE(field);
        const Value value = smallRst.value(QString::fromLatin1(field));
        EXPECT_FALSE(value.isNull());
        EXPECT_EQ(value.toString(), QString());
    }
}

TEST_F(AlbumFile, EmptyAlbumIsAtBofAndEof)
{
    openAlbum("album-empty.mdb");
    EXPECT_EQ(rst.recordCount(), 0);
    EXPECT_EQ(rst.fieldCount(), 8);
    EXPECT_TRUE(rst.bof());
    EXPECT_TRUE(rst.eof());
    // With no rows even moveFirst fails, so code that may meet an empty album has to test eof
    // before moving. The columns are still known, as the field count of 8 shows.
    EXPECT_EQ(errorOf([&] { rst.moveFirst(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rst.moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rst.value(QStringLiteral("Place")); }), err::NoCurrentRecord);
}

namespace {

// Each sentence of the long descriptions names the offset its number stands
// at, so a lost or doubled piece of a memo shows.
bool offsetsHold(const QString &memo)
{
    static const QRegularExpression number(QStringLiteral("line (\\d+)\\."));
    int sentences = 0;
    for (const QRegularExpressionMatch &m : number.globalMatch(memo)) {
        // Compares the position of the digits themselves, not of the word before them. If ten
        // characters were lost early in the memo, each later number would be ten greater than its
        // position.
        if (m.capturedStart(1) != m.captured(1).toInt())
            return false;
        ++sentences;
    }
    // A memo that lost its text, or whose sentences no longer match the pattern, would have no
    // mismatch to find, so a minimum number of sentences is required as well.
    return sentences > 100;
}

} // namespace

TEST_F(AlbumFile, LargeAlbumKeepsLongMemosWhole)
{
    openAlbum("album-large.mdb");
    ASSERT_EQ(rst.recordCount(), 2000);

    int triples = 0;
    int withoutNames = 0;
    int longMemos = 0;
    QSet<QString> names;
    for (; !rst.eof(); rst.moveNext()) {
        const QString participants = rst.value(QStringLiteral("Participants")).toString();
        if (participants.isEmpty())
            ++withoutNames;
        // Skipping empty parts drops the piece after the closing bar. "Berg, Ada|120|45|Berg,
        // Otto|300|52|" gives six parts, so i takes the values 0 and 3 and two groups are counted.
        // An incomplete group at the end is left out.
        const QStringList parts = participants.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
            names.insert(parts[i]);
            ++triples;
        }
        const QString descr = rst.value(QStringLiteral("PicDescr")).toString();
        if (descr.size() > 6000) {
            ++longMemos;
            EXPECT_TRUE(offsetsHold(descr)) << "picture " << rst.value(0).toInt();
            EXPECT_TRUE(descr.endsWith(QStringLiteral(", line %1. ").arg(descr.size() - 6)));
        }
    }
    EXPECT_EQ(triples, 4905);
    EXPECT_EQ(names.size(), 300);
    EXPECT_EQ(withoutNames, 382);
    EXPECT_EQ(longMemos, 20);
}

TEST_F(AlbumFile, RowsOutliveTheConnection)
{
    openAlbum("album-small.mdb");
    // The rows must have been read in full by open, as the recordset can still move and give
    // values once the connection is closed.
    cnn.close();
    EXPECT_FALSE(cnn.isOpen());
    rst.moveLast();
    EXPECT_EQ(rst.value(QStringLiteral("EncodPicDate")).toString(), QStringLiteral("195000000"));

    // The recordset is still open, and that is reported before the state of the connection. After
    // rst.close() the same call gets as far as the closed connection and gives the other error.
    EXPECT_EQ(errorOf([&] { rst.open(QStringLiteral("AlbumTOC"), cnn); }), err::ObjectOpen);
    rst.close();
    EXPECT_EQ(errorOf([&] { rst.open(QStringLiteral("AlbumTOC"), cnn); }), err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { rst.eof(); }), err::ObjectClosed);
}

TEST(JetErrors, FileWithoutAlbumTableIsTableNotFound)
{
    JetConnection cnn;
    cnn.open(album("not-an-album.mdb"));
    JetRecordset rst;
    // A failed open leaves the recordset closed, which is why the same object can open another
    // table below.
    EXPECT_EQ(errorOf([&] { rst.open(QStringLiteral("AlbumTOC"), cnn); }), err::TableNotFound);
    EXPECT_FALSE(rst.isOpen());

    rst.open(QStringLiteral("Contacts"), cnn);
    EXPECT_TRUE(rst.isOpen());
}

TEST(JetErrors, FilesThatCannotBeOpened)
{
    testsupport::ScratchDir dir;
    // The scratch folder is declared first because building this table already writes the files
    // into it.
    const struct {
        const char *what;
        QString path;
        int number;
    } cases[] = {
        {"missing", dir.file(QStringLiteral("nowhere.mdb")), err::FileNotFound},
        {"text", dir.write(QStringLiteral("notes.mdb"), "Not an album at all, just some text.\n"),
         err::NotADatabase},
        {"empty", dir.write(QStringLiteral("empty.mdb"), QByteArray()), err::NotADatabase},
        {"zeros", dir.write(QStringLiteral("zeros.mdb"), QByteArray(8192, '\0')), err::NotADatabase},
        {"folder", dir.path(), err::NotADatabase},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        JetConnection cnn;
        // Caught by hand because the description is checked along with the number: it must name
        // the path, so that a user can tell which file was meant.
        try {
            cnn.open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().contains(c.path));
            if (c.number == err::NotADatabase) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("not a Jet")));
            }
        }
        EXPECT_FALSE(cnn.isOpen());
    }
}

namespace {

// A copy of an album in the scratch folder with some bytes overwritten.
QString damagedCopy(const testsupport::ScratchDir &dir, const char *name, qsizetype offset,
                    const QByteArray &bytes)
{
    // Only the copy is changed. As many bytes are replaced as are put in, so the file keeps its
    // length and everything behind the damage stays at its offset.
    QFile file(album(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    data.replace(offset, bytes.size(), bytes);
    return dir.write(QStringLiteral("damaged-%1").arg(QLatin1String(name)), data);
}

// Copies the bytes as they lie in memory, which gives the stored order on a little-endian machine.
// The array owns its copy, so it outlives the parameter.
QByteArray littleEndianDouble(double value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

// The first ModificationDate of the small album, 2003-07-14 09:30, as stored.
constexpr qsizetype SmallAlbumFirstDate = 114475;

} // namespace

TEST_F(AlbumFile, PackedRowsReadBackAlike)
{
    openAlbum("album-nulls.mdb");
    JetRecordset unpacked;
    // Packing must leave rst on its first row. Were it left at the end, the loop below would be
    // skipped and the check that unpacked reached its end would fail.
    ASSERT_TRUE(unpacked.openPacked(rst.pack()));
    ASSERT_EQ(unpacked.recordCount(), rst.recordCount());
    ASSERT_EQ(unpacked.fieldCount(), rst.fieldCount());
    for (; !rst.eof(); rst.moveNext(), unpacked.moveNext()) {
        for (int i = 0; i < rst.fieldCount(); ++i) {
            SCOPED_TRACE(rst.fieldName(i).toStdString());
            EXPECT_EQ(unpacked.fieldName(i), rst.fieldName(i));
            const Value was = rst.value(i);
            const Value is = unpacked.value(i);
            // Null and type are compared apart from the value, so that a Null that came back as
            // empty text, or a number as text, is named as such.
            EXPECT_EQ(is.isNull(), was.isNull());
            EXPECT_EQ(is.typeId(), was.typeId());
            EXPECT_EQ(is, was);
        }
    }
    EXPECT_TRUE(unpacked.eof());
    // Standing past the last row is not the same as being closed, so opening again is still
    // refused.
    EXPECT_EQ(errorOf([&] { unpacked.openPacked(rst.pack()); }), err::ObjectOpen);
}

TEST(JetPacking, PackedErrorIsThrownAgain)
{
    JetRecordset rst;
    try {
        // The letter outside ASCII shows that the description survives the way through bytes.
        // openPacked throws here, whereas for malformed bytes it returns false.
        rst.openPacked(JetRecordset::packError(Error(err::TableNotFound, QStringLiteral("No table 'Ä'."))));
        ADD_FAILURE() << "opened";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), err::TableNotFound);
        EXPECT_EQ(e.description(), QStringLiteral("No table 'Ä'."));
    }
    EXPECT_FALSE(rst.isOpen());
}

TEST(JetPacking, MalformedBytesAreRefused)
{
    JetConnection cnn;
    JetRecordset source;
    cnn.open(album("album-small.mdb"));
    source.open(QStringLiteral("AlbumTOC"), cnn);
    const QByteArray good = source.pack();
    const QByteArray tag = good.left(7); // "KVJET1" and the kind
    // Lengths and counts are packed as four bytes in the machine's own order.
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };

    // Every cut of a sound packing, and every byte past its end, is refused.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        JetRecordset rst;
        ASSERT_FALSE(rst.openPacked(good.left(cut))) << cut;
        EXPECT_FALSE(rst.isOpen());
    }
    // After the tag come the number of columns, then for each column the length of its name, the
    // name and a readable byte, then the number of rows and the values, each led by a byte for its
    // kind. Each sum starts with a QByteArray, so the characters are appended as bytes, '\0'
    // included. The time case uses 86400000 milliseconds, one more than the last in a day,
    // 86399999.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"trailing byte", good + '\0'},
        {"other tag", QByteArray("KVJET2") + good.mid(6)},
        {"unknown kind", good.left(6) + 'X' + good.mid(7)},
        {"too many columns", tag + u32(256)},
        {"rows without columns", tag + u32(0) + u32(0xffffffff)},
        {"more rows than bytes", tag + u32(1) + u32(1) + 'A' + '\1' + u32(0x7fffffff) + '\0'},
        {"text longer than the rest", tag + u32(1) + u32(0xfffffff0)},
        {"unknown value kind", tag + u32(1) + u32(1) + 'A' + '\1' + u32(1) + '\x09'},
        {"yes/no other than 0 or 1", tag + u32(1) + u32(1) + 'A' + '\1' + u32(1) + '\1' + '\2'},
        {"readable other than 0 or 1", tag + u32(1) + u32(1) + 'A' + '\2' + u32(0)},
        {"time past midnight", tag + u32(1) + u32(1) + 'A' + '\1' + u32(1) + '\5' +
                                   QByteArray::fromHex("8f84250000000000") + u32(86400000)},
        {"error cut short", good.left(6) + 'E' + u32(3078)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        JetRecordset rst;
        EXPECT_FALSE(rst.openPacked(c.bytes));
        EXPECT_FALSE(rst.isOpen());
    }
}

TEST(JetErrors, DamagedFieldsAreRefused)
{
    testsupport::ScratchDir dir;
    // Jet counts days from 30 December 1899, so 2958465 is the last day of 9999 and 2958466 is one
    // too many. At the other end -657434 is 1 January 100, and -657435 is the day before.
    const struct {
        const char *what;
        double days;
    } cases[] = {
        {"far future", 1e300},          {"far past", -1e300},           {"past year 9999", 2958466.0},
        {"before year 100", -657435.0}, {"not a number", std::nan("")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same file name in the scratch folder. The connection is
        // declared inside the loop, so it is gone before the next copy is written.
        const QString path =
            damagedCopy(dir, "album-small.mdb", SmallAlbumFirstDate, littleEndianDouble(c.days));
        JetConnection cnn;
        JetRecordset rst;
        cnn.open(path);
        try {
            // The file itself opens, as only one value is damaged. The error comes from reading
            // the table, and one bad row refuses the whole table.
            rst.open(QStringLiteral("AlbumTOC"), cnn);
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), err::NotADatabase);
            EXPECT_EQ(e.description(),
                      QStringLiteral("A row of the table 'AlbumTOC' in '%1' cannot be read.").arg(path));
        }
    }

    // The last days Jet can hold still read.
    const QString edge =
        damagedCopy(dir, "album-small.mdb", SmallAlbumFirstDate, littleEndianDouble(-657434.0));
    JetConnection cnn;
    JetRecordset rst;
    cnn.open(edge);
    rst.open(QStringLiteral("AlbumTOC"), cnn);
    EXPECT_EQ(rst.value(QStringLiteral("ModificationDate")).toDateTime(), at(100, 1, 1, 0, 0, 0));
}

TEST(JetPacking, PackTableHandsBackTheErrorOfTheReading)
{
    testsupport::ScratchDir dir;
    const QString missing = dir.file(QStringLiteral("gone.mdb"));
    JetRecordset rst;
    // The result of packTable goes straight into openPacked, so a failed reading must arrive with
    // the number it would have had when read directly. The recordset stays closed after each
    // failure and is used again for the next.
    EXPECT_EQ(errorOf([&] { rst.openPacked(platform::ado::packTable(missing, QStringLiteral("AlbumTOC"))); }),
              err::FileNotFound);
    EXPECT_EQ(errorOf([&] {
                  rst.openPacked(
                      platform::ado::packTable(album("not-an-album.mdb"), QStringLiteral("AlbumTOC")));
              }),
              err::TableNotFound);
    ASSERT_TRUE(
        rst.openPacked(platform::ado::packTable(album("album-large.mdb"), QStringLiteral("AlbumTOC"))));
    EXPECT_EQ(rst.recordCount(), 2000);
}
