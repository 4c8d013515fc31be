#pragma once

// Long binary (and long text) fields to files and back, whole or in chunks
// of 16,384 units above a threshold the caller gives.

#include "platform/ado/ado.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace store {

constexpr qint32 BlobChunkSize = 16384;
// What every caller of SaveBlobToFile passes as the threshold.
constexpr qint32 BlobSaveThreshold = 1048576;

// The field's content, as a file of it holds it: written by
// platform::app::Folder, whole or not at all, with whatever entry has its
// name (a link among them) replaced, never followed. size: the field's
// ActualSize, or -1 when unknown. A field that is neither long binary nor
// long text gives no bytes.
QByteArray BlobBytes(platform::ado::Field field, qint32 size, qint32 threshold = BlobSaveThreshold);
// Writes them to the file, which is created or replaced. Errors go to the
// caller; the file is then left as it was.
void SaveBlobToFile(platform::ado::Field field, const QString &path, qint32 size, qint32 threshold);
// Replaces the field's value by the file's whole content. Callers pass the
// file's length as the threshold, so it goes in one piece.
void LoadFileToBlob(const QString &path, platform::ado::Field field, qint32 threshold);

// The same on a device opened by the caller.
void SaveBlobToDevice(platform::ado::Field field, QIODevice &out, qint32 size, qint32 threshold);
void LoadDeviceToBlob(QIODevice &in, platform::ado::Field field, qint32 threshold);

// The chunk workers. Long text goes to and from files as UTF-8.
void SaveBinaryChunks(QIODevice &out, platform::ado::Field field, qint64 size);
void SaveTextChunks(QIODevice &out, platform::ado::Field field, qint64 size);
void SaveBinaryChunksUnsized(QIODevice &out, platform::ado::Field field);
void SaveTextChunksUnsized(QIODevice &out, platform::ado::Field field);
void LoadBinaryChunks(QIODevice &in, platform::ado::Field field, qint64 length);
void LoadTextChunks(QIODevice &in, platform::ado::Field field, qint64 length);

} // namespace store
