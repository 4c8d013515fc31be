#include "platform/ado/jet_reader.h"

#include "tests/support/scratch.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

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

int errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.number();
    }
    return 0;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

class AlbumFile : public testing::Test {
protected:
    void openAlbum(const char *name)
    {
        cnn.open(album(name));
        rst.open(QStringLiteral("AlbumTOC"), cnn);
    }

    JetConnection cnn;
    JetRecordset rst;
};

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
        EXPECT_EQ(modified.toDateTime(), row.modified);
        rst.moveNext();
    }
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
    rst.movePrevious();
    EXPECT_TRUE(rst.bof());
    EXPECT_EQ(errorOf([&] { rst.value(0); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rst.movePrevious(); }), err::NoCurrentRecord);
    rst.moveNext();
    EXPECT_EQ(rst.value(0).toInt(), 1);

    rst.moveLast();
    EXPECT_EQ(rst.value(0).toInt(), 4);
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
        if (m.capturedStart(1) != m.captured(1).toInt())
            return false;
        ++sentences;
    }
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
    cnn.close();
    EXPECT_FALSE(cnn.isOpen());
    rst.moveLast();
    EXPECT_EQ(rst.value(QStringLiteral("EncodPicDate")).toString(), QStringLiteral("195000000"));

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
    EXPECT_EQ(errorOf([&] { rst.open(QStringLiteral("AlbumTOC"), cnn); }), err::TableNotFound);
    EXPECT_FALSE(rst.isOpen());

    rst.open(QStringLiteral("Contacts"), cnn);
    EXPECT_TRUE(rst.isOpen());
}

TEST(JetErrors, FilesThatCannotBeOpened)
{
    testsupport::ScratchDir dir;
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
