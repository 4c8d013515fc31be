#pragma once

// Inside the program's file writing: the files written into folders and
// the folders' entries put on the disk, many files to one flush.

#include <QByteArray>
#include <QString>

#include <fcntl.h>

#include <vector>

namespace platform::app::detail {

// How a folder is held: read and flushed through its descriptor, never
// reached through a link.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// fsync(2) of the folder's descriptor, or what a test puts in its place
// (setFolderSyncCall): its entries on the disk.
int syncEntries(int folder);

// The folder's entries on the disk after a name was made in it, by the
// writer of the file at `path`. A folder that cannot be flushed through its
// descriptor (held only by its path where the writer may not read it, or on
// a file system that cannot) is left as it is.
void syncNameOf(int folder, const QString &path);

// A folder written below one held open, with the files written there
// without a flush of their own.
struct WrittenFolder {
    QString below; // its path below the folder held; "" for that one
    QString path;  // for messages
    std::vector<QByteArray> files;
};

// Puts on the disk, one folder open at a time, the folders written (the
// one held first, each before those below it): the files, then each
// folder's entries, then the entry of the folder held (at `path`) in the
// folder that holds it. A folder below that stands there now as a link or
// as no folder is nothing written, and skipped.
void syncWritten(int folder, const QString &path, const std::vector<WrittenFolder> &written);

} // namespace platform::app::detail
