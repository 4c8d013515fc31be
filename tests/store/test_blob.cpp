// Long binary and long text fields to files and back, whole or in chunks.

#include "tests/store/store_fixture.h"

#include "store/blob.h"
#include "store/session.h"

#include <QFile>
#include <QIODevice>

#include <cstring>

namespace storetest {
namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;

// Records every write and read it is given, one entry a call.
class RecordingDevice : public QIODevice {
public:
    explicit RecordingDevice(QByteArray input = {}) : m_input(std::move(input))
    {
        // Unbuffered, so each read reaches readData with the size the caller asked for. With a
        // buffer, QIODevice would fetch blocks of its own size and the log would show those.
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_input.size(); }

    std::vector<qint64> writes;
    std::vector<qint64> reads;
    QByteArray written;

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Cut to what is left of the input. A read at the end returns 0 and is logged as well, so
        // the expected lists also show that no such read was made.
        const qint64 n = qMin(max, m_input.size() - m_pos);
        std::memcpy(data, m_input.constData() + m_pos, size_t(n));
        m_pos += n;
        reads.push_back(n);
        return n;
    }
    qint64 writeData(const char *data, qint64 length) override
    {
        writes.push_back(length);
        written.append(data, length);
        return length;
    }

private:
    QByteArray m_input;
    qint64 m_pos = 0;
};

// 251 does not divide the chunk size, so neighbouring chunks begin differently: byte 16384 is 69,
// not 0. Chunks that are swapped or repeated therefore fail the comparison.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// The expected sizes: chunks(2, 7232) is 16384, 16384, 7232, which adds up to 40000. A last of 0
// adds no entry, as an exact multiple must not end in an empty write.
std::vector<qint64> chunks(int full, qint64 last = 0)
{
    std::vector<qint64> sizes(size_t(full), store::BlobChunkSize);
    if (last)
        sizes.push_back(last);
    return sizes;
}

class BlobTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        path = newFamilyFile();
    }

    // The one picture record, holding these bytes and this description.
    void storeRecord(const QVariant &picture, const QVariant &descr = {})
    {
        // Clearing the table first keeps the query below to one row, whichever record an earlier
        // call stored.
        store::session().cnnFamilyFile->execute("DELETE FROM AlbumTOC");
        store::session().cnnFamilyFile->execute(
            "INSERT INTO AlbumTOC (Picture, PicDescr, Title) VALUES (?, ?, 'A title')", {picture, descr});
        // A test may store several records in turn, so the recordset of the previous one is closed
        // before it is opened again.
        if (rst.isOpen())
            rst.close();
        rst.open("SELECT PicId, Picture, PicDescr, Title FROM AlbumTOC", store::session().cnnFamilyFile,
                 CursorType::Static, LockType::Optimistic);
        rst.moveFirst();
    }

    void TearDown() override
    {
        // Closed before the base class resets the session whose connection it uses.
        if (rst.isOpen())
            rst.close();
        StoreTest::TearDown();
    }

    QString path;
    Recordset rst;
};

// A field is written whole up to the threshold and in chunks above it. An unsized call passes -1
// for the length and goes in chunks whatever the threshold.
TEST_F(BlobTest, SavingChunksAboveTheThreshold)
{
    struct Case {
        qint64 bytes;
        bool sized;
        qint32 threshold;
        std::vector<qint64> writes;
    };
    // At 1048576 bytes one write is enough; one byte more gives 64 chunks of 16384 and a last
    // write of 1. A threshold of 0 forces chunks on 32768 bytes, and 40000 unsized bytes are
    // chunked although they lie far below the threshold.
    const Case cases[] = {
        {1048576, true, store::BlobSaveThreshold, {1048576}},
        {1048577, true, store::BlobSaveThreshold, chunks(64, 1)},
        {32768, true, 0, chunks(2)},
        {40000, false, store::BlobSaveThreshold, chunks(2, 7232)},
        {32768, false, store::BlobSaveThreshold, chunks(2)},
        {100, true, store::BlobSaveThreshold, {100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.sized ? " sized" : " unsized"));
        const QByteArray data = pattern(c.bytes);
        storeRecord(data);
        auto field = rst.field("Picture");
        RecordingDevice out;
        store::SaveBlobToDevice(field, out, c.sized ? qint32(field.actualSize()) : -1, c.threshold);
        EXPECT_EQ(out.writes, c.writes);
        EXPECT_TRUE(out.written == data);
    }
}

TEST_F(BlobTest, TheFileHoldsExactlyTheField)
{
    // One byte over the threshold, so the file is put together from chunks.
    const QByteArray data = pattern(1048577);
    storeRecord(data);
    const QString file = scratch.file("pic.jpg");
    store::SaveBlobToFile(rst.field("Picture"), file, qint32(rst.field("Picture").actualSize()),
                          store::BlobSaveThreshold);
    EXPECT_TRUE(scratch.read("pic.jpg") == data);

    // A short field over a longer file leaves the short one.
    scratch.write("small.jpg", pattern(1000));
    // Ten bytes over a file of a thousand: without truncation the old tail would remain.
    storeRecord(pattern(10));
    store::SaveBlobToFile(rst.field("Picture"), scratch.file("small.jpg"), 10, store::BlobSaveThreshold);
    EXPECT_EQ(scratch.read("small.jpg"), pattern(10));
}

TEST_F(BlobTest, LoadingAFileReplacesTheValue)
{
    storeRecord(pattern(50));
    const QByteArray data = pattern(40000);
    const QString file = scratch.write("in.bmp", data);
    store::LoadFileToBlob(file, rst.field("Picture"), qint32(data.size()));
    rst.update();
    // Read again after the update, so the comparison sees the stored value and not the edited one.
    rst.requery();
    rst.moveFirst();
    EXPECT_TRUE(rst.value("Picture").toByteArray() == data);
}

TEST_F(BlobTest, LoadingInChunksBelowTheLength)
{
    storeRecord(pattern(50));
    const QByteArray data = pattern(40000);
    RecordingDevice in(data);
    // A length of 0 is below what the device holds, so the data is read in chunks to its end:
    // 40000 is twice 16384 and 7232.
    store::LoadDeviceToBlob(in, rst.field("Picture"), 0);
    EXPECT_EQ(in.reads, chunks(2, 7232));
    rst.update();
    rst.requery();
    rst.moveFirst();
    EXPECT_TRUE(rst.value("Picture").toByteArray() == data);
}

TEST_F(BlobTest, AnEmptyFileGivesAFieldOfLengthZeroAndBack)
{
    storeRecord(pattern(50));
    const QString file = scratch.write("empty.gif", {});
    store::LoadFileToBlob(file, rst.field("Picture"), 0);
    // Checked before the update: the 50 bytes are already gone from the field being edited.
    EXPECT_EQ(rst.field("Picture").actualSize(), 0);
    rst.update();
    scratch.write("out.gif", "old content");
    // The file had content before, so an empty field must still cut it to nothing.
    store::SaveBlobToFile(rst.field("Picture"), scratch.file("out.gif"), 0, store::BlobSaveThreshold);
    EXPECT_TRUE(scratch.read("out.gif").isEmpty());
}

// Text is counted in characters when it is cut, and each piece is then written as UTF-8. The 36385
// UTF-16 units make three writes, whereas the 56387 encoded bytes would need four chunks of 16384.
TEST_F(BlobTest, LongTextGoesAsUtf8InCharacterChunks)
{
    // A surrogate pair across the first chunk boundary stays whole.
    const QString text =
        QString(16383, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(20000, u'\u00e9');
    storeRecord(pattern(1), text);
    RecordingDevice out;
    store::SaveBlobToDevice(rst.field("PicDescr"), out, qint32(rst.field("PicDescr").actualSize()), 0);
    EXPECT_EQ(out.writes.size(), 3u);
    EXPECT_TRUE(out.written == text.toUtf8());

    const QString file = scratch.write("descr.txt", text.toUtf8());
    storeRecord(pattern(1), "old");
    // The four-byte character starts at byte 16383, so a cut after 16384 bytes would fall inside
    // it. The text must come back whole all the same.
    store::LoadFileToBlob(file, rst.field("PicDescr"), 0);
    rst.update();
    rst.requery();
    rst.moveFirst();
    EXPECT_EQ(rst.value("PicDescr").toString(), text);
}

TEST_F(BlobTest, FieldsOfOtherTypesAreNotCopied)
{
    storeRecord(pattern(5));
    scratch.write("title.txt", "something");
    // Title is a short text column. Saving it still creates or empties the file but copies
    // nothing, and loading leaves the value alone; neither raises an error.
    store::SaveBlobToFile(rst.field("Title"), scratch.file("title.txt"), 7, store::BlobSaveThreshold);
    EXPECT_TRUE(scratch.read("title.txt").isEmpty());
    store::LoadFileToBlob(scratch.write("new.txt", "new title"), rst.field("Title"), 9);
    EXPECT_EQ(rst.value("Title"), QVariant("A title"));
}

TEST_F(BlobTest, FileErrorsGoToTheCaller)
{
    storeRecord(pattern(5));
    // Turns a call into its error number, with 0 when nothing is thrown.
    const auto numberOf = [](auto call) {
        try {
            call();
        } catch (const platform::Error &e) {
            return e.number();
        }
        return 0;
    };
    // A missing file gives 53, and a missing folder on the way to the target gives 76.
    EXPECT_EQ(numberOf([&] { store::LoadFileToBlob(scratch.file("missing.gif"), rst.field("Picture"), 0); }),
              53);
    EXPECT_EQ(numberOf([&] {
                  store::SaveBlobToFile(rst.field("Picture"), scratch.file("no/such/folder.gif"), 5,
                                        store::BlobSaveThreshold);
              }),
              76);
}

} // namespace
} // namespace storetest
