/*
 * Copies long binary and long text fields to devices, byte arrays and files, and back. Saving to a
 * file passes through BlobBytes to SaveBlobToDevice, and loading from one passes to
 * LoadDeviceToBlob; these two choose by field type and size between a copy in one piece and a
 * chunk worker. Binary sizes and device lengths count bytes, while the size of saved text counts
 * characters. A short read or write throws, and nothing here catches it.
 */
#include "store/blob.h"

#include "store/runtime_errors.h"

#include <QFile>
#include <QFileInfo>
#include "platform/app/textfile.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QStringEncoder>

namespace store {

namespace {

using platform::ado::DataType;
using platform::ado::Field;

enum class Kind { Binary, Text, Other };

Kind kindOf(const Field &field)
{
    switch (field.type()) {
    case DataType::LongVarBinary:
        return Kind::Binary;
    case DataType::LongVarWChar:
        return Kind::Text;
    default:
        // adLongVarChar (201) is not among the layer's types; it would be text too.
        return static_cast<int>(field.type()) == 201 ? Kind::Text : Kind::Other;
    }
}

// A partial write counts as a failure just like the -1 that write() returns on an error.
void writeAll(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw WriteError(out);
}

QByteArray readExactly(QIODevice &in, qint64 length)
{
    QByteArray bytes = in.read(length);
    if (bytes.size() != length)
        throw ReadError(in);
    return bytes;
}

// Text chunks are counted in characters; the encoder keeps a surrogate pair
// split between two chunks whole.
class TextChunks {
public:
    explicit TextChunks(const Field &field) : m_text(field.value().toString()) {}
    // nullopt once the text is exhausted.
    std::optional<QString> next(qint64 chars)
    {
        if (m_pos >= m_text.size())
            return std::nullopt;
        const QString chunk = m_text.mid(m_pos, chars);
        // Moves by the real length, as the last chunk may be shorter than asked: 20,000 characters
        // come as 16,384 and then 3,616.
        m_pos += chunk.size();
        return chunk;
    }
    void write(QIODevice &out, const QString &chunk) { writeAll(out, m_encoder(chunk)); }

private:
    QString m_text;
    qsizetype m_pos = 0;
    QStringEncoder m_encoder{QStringConverter::Utf8};
};

} // namespace

void SaveBinaryChunks(QIODevice &out, Field field, qint64 size)
{
    for (qint64 pos = 0; pos < size;) {
        const qint64 wanted = qMin<qint64>(BlobChunkSize, size - pos);
        if (const auto chunk = field.getChunk(wanted))
            writeAll(out, *chunk);
        // Moves by the amount asked for, not the amount received, so the loop ends even when
        // getChunk gives nothing. A size of 40,000 asks for 16,384, 16,384 and 7,232.
        pos += wanted;
    }
}

void SaveTextChunks(QIODevice &out, Field field, qint64 size)
{
    // A size beyond the end of the text only adds turns that write nothing; a smaller one cuts the
    // text off there.
    TextChunks text(field);
    for (qint64 pos = 0; pos < size;) {
        const qint64 wanted = qMin<qint64>(BlobChunkSize, size - pos);
        if (const auto chunk = text.next(wanted))
            text.write(out, *chunk);
        pos += wanted;
    }
}

void SaveBinaryChunksUnsized(QIODevice &out, Field field)
{
    for (;;) {
        const auto chunk = field.getChunk(BlobChunkSize);
        if (!chunk || chunk->isEmpty())
            return;
        writeAll(out, *chunk);
        // A short chunk is the last one. When the length is an exact multiple of 16,384 one more
        // turn is needed, and the empty test above ends it.
        if (chunk->size() != BlobChunkSize)
            return;
    }
}

void SaveTextChunksUnsized(QIODevice &out, Field field)
{
    TextChunks text(field);
    for (;;) {
        const auto chunk = text.next(BlobChunkSize);
        if (!chunk || chunk->isEmpty())
            return;
        text.write(out, *chunk);
        if (chunk->size() != BlobChunkSize)
            return;
    }
}

void LoadBinaryChunks(QIODevice &in, Field field, qint64 length)
{
    for (qint64 pos = 0; pos < length;) {
        const qint64 wanted = qMin<qint64>(BlobChunkSize, length - pos);
        // A device that ends early throws here after the chunks before it have been appended to
        // the field.
        field.appendChunk(readExactly(in, wanted));
        pos += wanted;
    }
}

void LoadTextChunks(QIODevice &in, Field field, qint64 length)
{
    // One decoder serves all the chunks because a UTF-8 sequence can be split at a chunk border;
    // it keeps the first bytes until the rest arrive. The field is set once, after the loop, so a
    // short read leaves it untouched.
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text;
    for (qint64 pos = 0; pos < length;) {
        const qint64 wanted = qMin<qint64>(BlobChunkSize, length - pos);
        text += decoder(readExactly(in, wanted));
        pos += wanted;
    }
    field.setValue(text);
}

void SaveBlobToDevice(Field field, QIODevice &out, qint32 size, qint32 threshold)
{
    // -1 is tested before the threshold. A size equal to the threshold still goes in one piece:
    // with 1,048,576 as the threshold, chunks start at 1,048,577.
    switch (kindOf(field)) {
    case Kind::Binary:
        if (size == -1)
            SaveBinaryChunksUnsized(out, field);
        else if (size > threshold)
            SaveBinaryChunks(out, field, size);
        else
            writeAll(out, field.value().toByteArray());
        return;
    case Kind::Text:
        if (size == -1)
            SaveTextChunksUnsized(out, field);
        else if (size > threshold)
            SaveTextChunks(out, field, size);
        else
            writeAll(out, field.value().toString().toUtf8());
        return;
    case Kind::Other:
        return;
    }
}

void LoadDeviceToBlob(QIODevice &in, Field field, qint32 threshold)
{
    // On a random-access device this is the whole length, not what is left, so the device must
    // stand at its start or readExactly throws.
    const qint64 length = in.size();
    switch (kindOf(field)) {
    case Kind::Binary:
        if (length > threshold)
            LoadBinaryChunks(in, field, length);
        else
            field.setValue(QByteArray(readExactly(in, length)));
        return;
    case Kind::Text:
        if (length > threshold)
            LoadTextChunks(in, field, length);
        else
            field.setValue(QString::fromUtf8(readExactly(in, length)));
        return;
    case Kind::Other:
        return;
    }
}

QByteArray BlobBytes(Field field, qint32 size, qint32 threshold)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    SaveBlobToDevice(field, bytes, size, threshold);
    return bytes.buffer();
}

void SaveBlobToFile(Field field, const QString &path, qint32 size, qint32 threshold)
{
    // The content is complete in memory before writeFile is called, so an error while reading the
    // field comes before any writing.
    const QFileInfo file(path);
    platform::app::Folder::open(file.absolutePath())
        .writeFile(file.fileName(), BlobBytes(field, size, threshold), platform::app::Durability::Synced);
}

void LoadFileToBlob(const QString &path, Field field, qint32 threshold)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw OpenForReadingError(in, path);
    LoadDeviceToBlob(in, field, threshold);
}

} // namespace store
