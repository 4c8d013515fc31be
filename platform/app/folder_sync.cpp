#include "platform/app/folder_sync.h"

#include "platform/app/folder.h"
#include "platform/app/new_file.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::app {

using namespace detail;

namespace {

FolderSyncCall &folderSyncCall()
{
    static FolderSyncCall call;
    return call;
}

// An entry of a folder held open; the folder outlives it.
struct Entry {
    int folder;
    QByteArray name;
    QString path; // for a full disk's message
};

void onEach(const Entry &entry, int (*work)(int))
{
    // Never waits on a pipe's other end, and never leaves through a link.
    const int fd = ::openat(entry.folder, entry.name.constData(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // A file gone since, a link or a socket put in its place, or one the
    // program cannot even read, is none it wrote.
    if (fd < 0 && (errno == ENOENT || errno == EACCES || errno == EPERM || errno == ELOOP || errno == ENXIO))
        return;
    if (fd < 0)
        throw ErrnoError(errno);
    Unfinished file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ErrnoError(errno);
    if (!S_ISREG(st.st_mode))
        return;
    if (work(fd) != 0)
        throw ErrnoError(errno);
    file.close();
}

// Shared among a few threads: the waits of one item do not hold up the next.
template<typename Item, typename Work> void shareOut(const std::vector<Item> &items, Work work)
{
    constexpr size_t Threads = 4;
    std::mutex mutex;
    std::exception_ptr failure;
    const auto share = [&](size_t first) {
        try {
            for (size_t i = first; i < items.size(); i += Threads)
                work(items[i]);
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    size_t first = 0;
    try {
        // One file needs no thread of its own.
        for (; items.size() > 1 && first < std::min(Threads, items.size()); ++first)
            threads.emplace_back(share, first);
    } catch (...) {
    }
    // What no thread took, for want of one or of need, is done here.
    for (; first < std::min(Threads, items.size()); ++first)
        share(first);
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The files' bytes are written out, all started before any is waited for,
// without a flush of the disk's cache each: the flush of their folder then
// commits the file system's journal once, with the files' sizes and places
// and the new names in it. Only these files are waited for, not everything
// else the disk has to write.
void writeOutFiles(const std::vector<Entry> &files)
{
    shareOut(files, [](const Entry &entry) {
        onEach(entry, [](int fd) {
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            return 0;
        });
    });
    shareOut(files, [](const Entry &entry) {
        namingFullDisk(entry.path, [&] {
            onEach(entry, [](int fd) {
                const int done = ::sync_file_range(fd, 0, 0,
                                                   SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                       SYNC_FILE_RANGE_WAIT_AFTER);
                // A file system that cannot write a range out flushes the file.
                return done != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
                           ? ::fdatasync(fd)
                           : done;
            });
        });
    });
}

// The folder below `folder` by the names of the folders on the way, each a
// folder itself and never a link; -1 when one of them is no longer there as
// a folder.
int openBelow(int folder, const QString &below)
{
    int fd = -1;
    for (const QString &name : below.split(u'/', Qt::SkipEmptyParts)) {
        const int next = ::openat(fd < 0 ? folder : fd, encoded(name).constData(), FolderFlags);
        if (fd >= 0)
            ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

} // namespace

namespace detail {

int syncEntries(int folder)
{
    const FolderSyncCall &call = folderSyncCall();
    return call ? call(folder) : ::fsync(folder);
}

void syncNameOf(int folder, const QString &path)
{
    if (syncEntries(folder) != 0 && errno != EBADF && errno != EINVAL)
        throwAt(path);
}

void syncWritten(int held, const QString &heldPath, const std::vector<WrittenFolder> &written)
{
    for (const WrittenFolder &each : written) {
        // Reached again by its names, and closed before the next: what
        // stands there now as a link or as no folder is nothing written.
        const Fd opened(each.below.isEmpty() ? -1 : openBelow(held, each.below));
        if (!each.below.isEmpty() && opened.fd() < 0)
            continue;
        const int folder = each.below.isEmpty() ? held : opened.fd();
        std::vector<Entry> files;
        files.reserve(each.files.size());
        for (const QByteArray &name : each.files)
            files.push_back({folder, name, each.path + u'/' + QFile::decodeName(name)});
        writeOutFiles(files);
        if (syncEntries(folder) != 0)
            throwAt(each.path + QStringLiteral("/."));
    }
    // The folder's own entry too: it may be new. The folder that holds it
    // is its "..", wherever the path to it went.
    const Fd parent(::openat(held, "..", FolderFlags));
    if (parent.fd() < 0)
        throw ErrnoError(errno);
    if (syncEntries(parent.fd()) != 0)
        throwAt(heldPath + QStringLiteral("/.."));
}

} // namespace detail

void SyncFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw RuntimeError(rterr::PathNotFound);
    const Folder opened = Folder::open(info.canonicalFilePath());
    for (const QString &name : opened.files())
        opened.noteWritten(encoded(name));
    opened.sync();
}

FolderSyncCall setFolderSyncCall(FolderSyncCall call)
{
    return std::exchange(folderSyncCall(), std::move(call));
}

} // namespace platform::app
