#pragma once

// A folder held open by its descriptor, and the one way the program puts a
// file into a folder (made anew, whole or not at all); with the threads that
// commit many files in the background.

#include "platform/app/background_commits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <chrono>
#include <functional>
#include <memory>

namespace platform::app {

// What fills a new file through its descriptor; throws to fail the file.
using FileFill = std::function<void(int fd)>;

// What writing a file does with an entry already under its name.
enum class Existing { Replaced, Refused };

// When the bytes of a committed file are on the disk itself.
enum class Durability {
    // Before commit() returns, and its name with them.
    Synced,
    // Once the writer of many files calls Folder::sync() at its end: a file is
    // still replaced whole, but many files share one flush.
    Deferred,
};

// A folder held open by its descriptor: whatever the program does in it
// stays in it, even while its name, or the names of the folders below it,
// are changed to links to somewhere else. Every name is a single entry of
// the folder; an entry under a name written is replaced, never followed or
// opened (a link is replaced as a link, a pipe never waited on), and a
// folder standing under the name is left alone and reported. Failures
// throw as TextFile does; a folder refused for being a link says so
// ("X is a link", 76). Copies share the one descriptor.
class Folder {
public:
    Folder() = default;
    // The folder that the path names; a link in its place is refused.
    static Folder open(const QString &path);
    // The folder that a path with every link already resolved names,
    // reached from the root one folder at a time and never through a link:
    // a folder along it swapped for a link since is refused. Folders still
    // missing are made when asked for.
    static Folder openReal(const QString &realPath, bool make = false);

    bool isOpen() const { return bool(m_handle); }
    int fd() const;
    // The path it was opened by, for messages.
    QString path() const;
    QString filePath(const QString &name) const;
    friend bool operator==(const Folder &a, const Folder &b) { return a.m_handle == b.m_handle; }

    // A folder of the writer's own below this one, made where missing: an
    // entry of its name that is no folder (a link to one among them) goes
    // first.
    Folder ownFolder(const QString &name) const;

    // The file made anew from the bytes, whole or not at all, now.
    void writeFile(const QString &name, const QByteArray &bytes, Durability durability) const;
    // The same, deferred: handed to the background commits while they run.
    void commitFile(const QString &name, const QByteArray &bytes) const;
    // Removes the entry (a link as a link); one that is not there is no
    // failure.
    void remove(const QString &name) const;
    // The plain files among its entries, and the links to plain files, as
    // a listing of the folder shows them (no hidden ones), by name.
    QStringList files() const;
    // Whether a plain file stands under the name.
    bool holdsFile(const QString &name) const;
    // Lets the owner write a plain file that has no other name.
    void makeWritable(const QString &name) const;
    // The temporary files that killed writes left here, as the next write
    // at a path removes them (see WriteFileAtPath).
    void removeUnfinishedFiles() const;
    // Puts on the disk what was written through this folder and the folders
    // of its own below it: the files written without a flush of their own,
    // then each folder's entries, and this folder's entry in the folder that
    // holds it (found from the folder itself, whatever links the path passed
    // through). What else the folders hold is not touched, and one folder is
    // open at a time, however many stand beside them.
    void sync() const;

private:
    friend class BackgroundCommits;
    friend void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability);
    friend void WriteFileAtPath(const QString &path, const FileFill &fill, Existing existing, mode_t mode);
    friend void SyncFolder(const QString &folder);
    struct Handle;
    struct Written;
    explicit Folder(std::shared_ptr<const Handle> handle) : m_handle(std::move(handle)) {}
    // The folder whose descriptor it takes, opened by the path.
    static Folder held(int fd, const QString &path);

    // The bytes under the name, as writeFile() puts them but without waiting
    // for the background work of that name: the background itself calls it.
    // A mode given is the new file's; otherwise a replaced file of the
    // writer's own with no other name keeps its own.
    void put(const QString &name, const QByteArray &bytes, Durability durability, bool startWriting,
             int mode = -1) const;
    // A file the user names by its path: written where Place::of() says the
    // path leads; a pipe or device there is written in place. Returns the
    // folder that took the file, none for a device.
    static Folder putAtPath(const QString &path, const QByteArray &bytes, Durability durability,
                            bool startWriting);
    // The same, filled through its descriptor; a pipe or device is written
    // in place only when its bytes are given; otherwise a pipe is replaced
    // and a device refused.
    static Folder putAtPath(const QString &path, const FileFill &fill, Durability durability,
                            bool startWriting, Existing existing, mode_t made, const QByteArray *inPlace);
    // Notes a change of the folder's entries for sync(): a file written
    // without a flush of its own, or "" for an entry made or removed.
    void noteWritten(const QByteArray &name = {}) const;

    std::shared_ptr<const Handle> m_handle;
};

// Writes the bytes to the file at the path, whole or not at all, as
// TextFile does; a file of the program's own that nothing needs after a
// crash is written without waiting for the disk.
void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability = Durability::Synced);

// Makes the file at the path the user names, whole or not at all and on
// the disk once this returns, from what `fill` writes to its descriptor: a
// file not yet named, or one under a temporary name no one can guess, made
// by this call alone and never reached through a link. The path leads
// where Place::of() says; the file's entry then is replaced, or, when
// refused, one already there throws error 58 and stays. The fill may be
// called a second time, on a new file, where the file system cannot name a
// file made without a name. A new file gets the mode less the umask; a
// replaced one keeps its mode where it is the writer's own with no other
// name. What killed writes left in the folder, of any name, goes first
// (the writer's own temporary files that no writer holds).
void WriteFileAtPath(const QString &path, const FileFill &fill, Existing existing, mode_t mode = 0666);

// What a writer says when a folder stands where its file goes.
bool IsFolderInTheWay(const std::exception &e);

// The plain files that the path's folder holds, and its entries, put on the
// disk as Folder::sync() puts what it wrote.
void SyncFolder(const QString &folder);

// The temporary files that a run killed while committing left in a folder
// are hidden, with a name of their own; a new run removes them.
bool IsUnfinishedFile(const QString &fileName);

// For tests: the call that writes a file's bytes, as write(2) does (a
// failure returns -1 and sets errno). An empty function restores write(2).
using WriteCall = std::function<ssize_t(int fd, const void *data, size_t size)>;
WriteCall setWriteCall(WriteCall call);
// The same for the close(2) of a file written.
using CloseCall = std::function<int(int fd)>;
CloseCall setCloseCall(CloseCall call);
// The same for the fsync(2) that puts a folder's entries on the disk.
using FolderSyncCall = std::function<int(int folder)>;
FolderSyncCall setFolderSyncCall(FolderSyncCall call);
// How long a pipe's reader may take nothing before its writer gives up.
std::chrono::milliseconds setStalledPipeWait(std::chrono::milliseconds wait);

} // namespace platform::app
