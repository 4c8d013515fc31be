#include "platform/app/folder.h"

#include "platform/app/fd.h"
#include "platform/app/paths.h"
#include "platform/app/regular_file.h"
#include "platform/app/runtime_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::app {

namespace {

const QString UnfinishedPrefix = QStringLiteral(".kvpart-");

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

WriteCall &writeCall()
{
    static WriteCall call;
    return call;
}

CloseCall &closeCall()
{
    static CloseCall call;
    return call;
}

ssize_t writeSome(int fd, const char *data, size_t size)
{
    const WriteCall &call = writeCall();
    return call ? call(fd, data, size) : ::write(fd, data, size);
}

// On Linux the descriptor is gone even when close(2) says EINTR: taken as
// closed, never retried (the number may already be another file's).
bool closeWritten(int fd)
{
    const CloseCall &call = closeCall();
    return (call ? call(fd) : ::close(fd)) == 0 || errno == EINTR;
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

const QString FolderInTheWay =
    QStringLiteral("The folder %1 stands in its way; it is yours and is not deleted.");
const QString OthersFolderInTheWay = QStringLiteral("The folder %1 stands in its way and is not deleted.");

class FolderInTheWayError : public platform::Error {
public:
    using platform::Error::Error;
};

FolderInTheWayError folderInTheWay(const QString &path, uid_t owner)
{
    return FolderInTheWayError(rterr::PathFileAccessError,
                               (owner == ::geteuid() ? FolderInTheWay : OthersFolderInTheWay).arg(path));
}

// A folder that could not be opened as itself, by its name in the folder
// that holds it: a link under that name is what the refusal names.
[[noreturn]] void throwUnopened(int holder, const QByteArray &name, const QString &path, int error)
{
    struct stat entry {};
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(holder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
        throw platform::Error(rterr::PathNotFound, QStringLiteral("%1 is a link").arg(path));
    throw ErrnoError(error == ELOOP ? ENOTDIR : error);
}

// Closes the descriptor and, unless released, removes the file it was
// opened on, by its name in the folder it was made in: a failed commit
// leaves nothing of its own behind, and nothing of anybody else's goes.
// Without a name, it only closes.
class Unfinished {
public:
    Unfinished(int fd, int folder = -1, QByteArray name = {})
        : m_fd(fd), m_folder(folder), m_name(std::move(name))
    {
    }
    ~Unfinished()
    {
        m_fd.reset();
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    Unfinished(const Unfinished &) = delete;
    Unfinished &operator=(const Unfinished &) = delete;

    int fd() const { return m_fd.fd(); }
    // Close errors count: a file system may report a full disk only then.
    void close()
    {
        if (!closeWritten(m_fd.release()))
            throw ErrnoError(errno);
    }
    void release() { m_name.clear(); }
    void rename(QByteArray name) { m_name = std::move(name); }

private:
    Fd m_fd;
    int m_folder;
    QByteArray m_name;
};

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = writeSome(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ErrnoError(errno);
        }
        if (written == 0)
            throw ErrnoError(ENOSPC);
        data += written;
        left -= size_t(written);
    }
}

// The failure errno holds; a full disk names the entry it stopped at, so
// that the message can say which disk is full.
[[noreturn]] void throwAt(const QString &path)
{
    if (errno == ENOSPC || errno == EDQUOT)
        throw DiskFullError(path);
    throw ErrnoError(errno);
}

// The same for a full disk that the work meets further down.
template<typename Work> void namingFullDisk(const QString &path, const Work &work)
{
    try {
        work();
    } catch (const DiskFullError &) {
        throw;
    } catch (const std::exception &e) {
        if (IsDiskFull(e))
            throw DiskFullError(path);
        throw;
    }
}

std::chrono::milliseconds &stalledPipeWait()
{
    static std::chrono::milliseconds wait{5000};
    return wait;
}

// What stands under the name and can neither be written in place nor be
// replaced by a file: a socket, or a device where a whole file is to be
// put, as a copy of a family file is.
[[noreturn]] void throwNoFile(const Place &place)
{
    throw platform::Error(rterr::PathFileAccessError,
                          QStringLiteral("%1 is a %2, not a file: nothing was written to it.")
                              .arg(place.path(), KindOfEntry(place.entry().st_mode)));
}

// Written through a descriptor that never waits: a reader that takes
// nothing for a while is given up on, one that has gone is said, and
// neither ends the program with a signal.
void writeWithoutWaitingForEver(int fd, const QByteArray &bytes, const Place &place)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    sigset_t pending;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    const auto restore = qScopeGuard([&] {
        if (!wasPending) {
            const timespec now{};
            while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
    const auto stopped = [&](const QString &why) {
        return platform::Error(rterr::PathFileAccessError,
                               QStringLiteral("Nothing more could be written to the %1 %2: %3")
                                   .arg(KindOfEntry(place.entry().st_mode), place.path(), why));
    };
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = writeSome(fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
            continue;
        }
        if (written == 0)
            throw ErrnoError(ENOSPC);
        if (errno == EINTR)
            continue;
        if (errno == EPIPE)
            throw stopped(QStringLiteral("its reader has closed it."));
        if (errno != EAGAIN)
            throw ErrnoError(errno);
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(stalledPipeWait().count()));
        if (polled == 0)
            throw stopped(QStringLiteral("its reader has stopped reading."));
        if (polled < 0 && errno != EINTR)
            throw ErrnoError(errno);
    }
}

// A pipe or device under the name has nothing to replace: what was looked
// at is written in place, opened by its name in the folder held, never
// through a link, and only when it is still the same one. A pipe that
// nobody reads from is said at once instead of waited on for ever. In a
// shared folder, one that another user put there may be his way of taking
// what is written: one below it that is neither the writer's nor root's is
// refused, as a link there is, whatever the system is set to guard.
void writeInPlace(const Place &place, const QByteArray &bytes)
{
    if (!place.trusts(place.entry().st_uid))
        throw platform::Error(rterr::PermissionDenied,
                              QStringLiteral("The %1 %2 is another user's: nothing was written to it.")
                                  .arg(KindOfEntry(place.entry().st_mode), place.path()));
    const QByteArray name = encoded(place.name());
    const int fd =
        ::openat(place.folder(), name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(place.entry().st_mode))
            throw platform::Error(
                rterr::PathFileAccessError,
                QStringLiteral("Nothing reads from the named pipe (FIFO) %1: nothing was written to it.")
                    .arg(place.path()));
        if (errno == ELOOP)
            throw platform::Error(rterr::PermissionDenied, QStringLiteral("%1 is a link").arg(place.path()));
        throw ErrnoError(errno);
    }
    Unfinished file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        throw ErrnoError(errno);
    if (opened.st_dev != place.entry().st_dev || opened.st_ino != place.entry().st_ino)
        throw platform::Error(
            rterr::PathFileAccessError,
            QStringLiteral("%1 was replaced while it was opened: nothing was written to it.")
                .arg(place.path()));
    writeWithoutWaitingForEver(fd, bytes, place);
    file.close();
}

FileFill bytesFill(const QByteArray &bytes)
{
    return [&bytes](int fd) { writeAll(fd, bytes); };
}

QByteArray unfinishedPrefix(const QByteArray &fileName)
{
    // Short enough for any file system, whatever the target's name.
    return encoded(UnfinishedPrefix + QFile::decodeName(fileName).left(64) + u'-');
}

QByteArray unfinishedName(const QByteArray &fileName)
{
    return unfinishedPrefix(fileName) + encoded(QString::number(QRandomGenerator::global()->generate(), 36));
}

// The permissions that the process's files are made without.
mode_t currentUmask()
{
    // Read where the system tells it: setting it to learn it would change
    // it for the other threads meanwhile.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// What fills the file, then the mode (if one is given) and the way to the
// disk the commit asks for.
void writeOut(int fd, const FileFill &fill, int mode, Durability durability, bool startWriting)
{
    fill(fd);
    // Never a set-id file: a build run as root over another user's folder
    // would otherwise hand that user a root-owned program of his choosing.
    if (mode >= 0)
        (void)::fchmod(fd, mode_t(mode) & 0777);
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        throw ErrnoError(errno);
    // Started now, the file's way to the disk overlaps the next files;
    // Folder::sync() then mostly finds it there.
    if (startWriting)
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Gives the file without a name a name in the folder: 0, or the errno of
// the failure.
int linkNameless(int fd, int folder, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    int linked = ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
    // Without /proc the descriptor itself is linked, where the rights allow.
    if (linked != 0 && errno == ENOENT)
        linked = ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH);
    return linked == 0 ? 0 : errno;
}

// A temporary name that a run killed at the wrong moment may leave: its
// writer holds a lock on the file until it is done, so one that nobody
// holds is a leftover (see removeLeftParts).
void markAsBeingWritten(int fd)
{
    (void)::flock(fd, LOCK_EX | LOCK_NB);
}

// Locks the file just made under the name as markAsBeingWritten() does,
// and tells whether it still has that name: a writer removing leftovers
// that took it first is removing it.
bool lockedUnderItsName(int fd, int folder, const QByteArray &name)
{
    struct stat made {};
    struct stat named {};
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &made) == 0 &&
           ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           made.st_dev == named.st_dev && made.st_ino == named.st_ino;
}

// Moves the file at the temporary name onto its own name; a name that is
// to be new is never taken from a file there meanwhile.
void moveIntoPlace(int dir, const QByteArray &part, const QByteArray &name, Existing existing,
                   const QString &path)
{
    const auto fail = [&](int error) {
        struct stat folder {};
        if (error == EISDIR)
            throw folderInTheWay(path, ::fstatat(dir, name.constData(), &folder, AT_SYMLINK_NOFOLLOW) == 0
                                           ? folder.st_uid
                                           : ::geteuid());
        throw ErrnoError(error);
    };
    if (existing == Existing::Replaced) {
        if (::renameat(dir, part.constData(), dir, name.constData()) != 0)
            fail(errno);
        return;
    }
    if (::renameat2(dir, part.constData(), dir, name.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        fail(errno);
    if (::linkat(dir, part.constData(), dir, name.constData(), 0) != 0)
        throw ErrnoError(errno);
    (void)::unlinkat(dir, part.constData(), 0);
}

// Puts the file under the name in the folder as a whole new one. It is
// made without a name and only named once whole: a new name is linked to
// it at once, an old one replaced by renaming it from a temporary name, so
// that a kill leaves nothing of it but in that moment. Where the file
// system cannot make such files it is written under a temporary name
// beside it from the start. Whatever entry had the name is replaced without
// being opened, or refused; a folder there stays. A mode given is the new
// file's; otherwise a replaced file of the writer's own keeps its own, and
// any other is made as new. The fill may run twice.
void putAt(int dir, const QString &path, const QString &fileName, const FileFill &fill, Durability durability,
           bool startWriting, int mode, Existing existing, mode_t made)
{
    const QByteArray name = encoded(fileName);
    struct stat old {};
    const bool haveOld = ::fstatat(dir, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (haveOld && S_ISDIR(old.st_mode))
        throw folderInTheWay(path, old.st_uid);
    if (haveOld && existing == Existing::Refused)
        throw ErrnoError(EEXIST);
    // The new file keeps the old one's permissions where the old one is the
    // writer's own: a file another user planted under the name gives his
    // choice of them to nobody's file but his.
    if (mode < 0 && haveOld && S_ISREG(old.st_mode) && old.st_uid == ::geteuid())
        mode = int(old.st_mode & 07777);

    for (bool nameless : {true, false}) {
        QByteArray part;
        int fd = -1;
        if (nameless) {
            fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, made);
            if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
                throw ErrnoError(errno);
            if (fd < 0)
                continue;
        } else {
            // Under a name, the file is the writer's alone until it is whole:
            // nobody opens it meanwhile to read it later, or to hold it.
            for (int attempt = 0; fd < 0; ++attempt) {
                part = unfinishedName(name);
                fd = ::openat(dir, part.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              made & 0600);
                if (fd < 0 && (errno != EEXIST || attempt == 16))
                    throw ErrnoError(errno);
                // Another writer of the name may take it for a leftover
                // before it is locked: one taken so is made again.
                if (fd >= 0 && !lockedUnderItsName(fd, dir, part)) {
                    ::close(fd);
                    fd = -1;
                    if (attempt == 16)
                        throw ErrnoError(ENOENT);
                }
            }
            if (mode < 0)
                mode = int(made & ~currentUmask());
        }
        Unfinished file(fd, dir, part);
        markAsBeingWritten(fd);
        // The lock outlives the close: the file is closed before it takes
        // its name, so that a failure that only the close reports counts.
        const Fd lock(::dup(fd));
        writeOut(fd, fill, mode, durability, startWriting);
        if (nameless && !haveOld) {
            const int error = linkNameless(fd, dir, name);
            if (error == 0) {
                // The name is new: a file whose last bytes may be lost takes it away.
                try {
                    file.close();
                } catch (...) {
                    (void)::unlinkat(dir, name.constData(), 0);
                    throw;
                }
                return;
            }
            if (error == ENOSPC || error == EDQUOT || (error == EEXIST && existing == Existing::Refused))
                throw ErrnoError(error);
            if (error != EEXIST)
                continue;
        }
        if (nameless) {
            for (int attempt = 0;; ++attempt) {
                const QByteArray candidate = unfinishedName(name);
                const int error = linkNameless(fd, dir, candidate);
                if (error == 0) {
                    part = candidate;
                    break;
                }
                if (error == ENOSPC || error == EDQUOT || (error == EEXIST && attempt == 16))
                    throw ErrnoError(error);
                if (error != EEXIST)
                    break;
            }
            // A file system that makes such files but cannot name them.
            if (part.isEmpty())
                continue;
            file.rename(part);
        }
        file.close();
        moveIntoPlace(dir, part, name, existing, path);
        file.release();
        return;
    }
    throw ErrnoError(EOPNOTSUPP);
}

// The entries of the folder by name, with their type as the listing gives
// it (DT_UNKNOWN where the file system does not say).
template<typename Each> void forEachEntry(int folder, Each each)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw ErrnoError(errno);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        throw ErrnoError(error);
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> closing(dir, ::closedir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            each(QByteArray(name), entry->d_type);
    }
}

unsigned char typeOf(int folder, const QByteArray &name, unsigned char type)
{
    if (type != DT_UNKNOWN)
        return type;
    struct stat entry {};
    if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISREG(entry.st_mode)   ? DT_REG
           : S_ISDIR(entry.st_mode) ? DT_DIR
           : S_ISLNK(entry.st_mode) ? DT_LNK
                                    : DT_UNKNOWN;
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

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// The temporary files of a name that runs killed while committing it left
// in the folder: the writer's own, plain, with no other name, and held by
// no writer that still runs (see markAsBeingWritten). Another user's, or
// one that a writer still fills, stays.
void removeLeftParts(int folder, const QByteArray &fileName)
{
    const QByteArray prefix = unfinishedPrefix(fileName);
    std::vector<QByteArray> found;
    try {
        forEachEntry(folder, [&](const QByteArray &name, unsigned char) {
            if (name.startsWith(prefix))
                found.push_back(name);
        });
    } catch (const std::exception &) {
        return;
    }
    for (const QByteArray &name : found) {
        struct stat entry {};
        if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(entry.st_mode) || entry.st_uid != ::geteuid() || entry.st_nlink != 1)
            continue;
        const Fd left(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (left.fd() < 0 || ::fstat(left.fd(), &opened) != 0 || opened.st_ino != entry.st_ino ||
            opened.st_dev != entry.st_dev || ::flock(left.fd(), LOCK_EX | LOCK_NB) != 0)
            continue;
        (void)::unlinkat(folder, name.constData(), 0);
    }
}

} // namespace

// What was written through a folder and the folders of its own below it
// since it was opened: what sync() puts on the disk. Shared by them all,
// and written by the threads of the background commits too.
struct Folder::Written {
    std::mutex mutex;
    // By the path of the folder below the one opened ("" for that one): the
    // files written there without a flush of their own.
    std::map<QString, std::set<QByteArray>> folders;
};

struct Folder::Handle {
    Handle(int fd, QString path, std::shared_ptr<Written> written, QString below = {})
        : fd(fd), path(std::move(path)), written(std::move(written)), below(std::move(below))
    {
    }
    Fd fd;
    QString path;
    std::shared_ptr<Written> written;
    QString below; // its path below the folder opened
};

Folder Folder::open(const QString &path)
{
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), FolderFlags);
    if (fd < 0)
        throwUnopened(AT_FDCWD, name, path, errno);
    return Folder(std::make_shared<const Handle>(fd, path, std::make_shared<Written>()));
}

Folder Folder::openReal(const QString &realPath, bool make)
{
    if (!realPath.startsWith(u'/'))
        throw ErrnoError(ENOENT);
    int fd = ::open("/", FolderFlags);
    if (fd < 0)
        throw ErrnoError(errno);
    QString reached;
    for (const QString &name : realPath.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray entry = encoded(name);
        reached += u'/' + name;
        int next = ::openat(fd, entry.constData(), FolderFlags);
        if (next < 0 && errno == ENOENT && make &&
            (::mkdirat(fd, entry.constData(), 0777) == 0 || errno == EEXIST))
            next = ::openat(fd, entry.constData(), FolderFlags);
        if (next < 0) {
            const Fd holder(fd);
            throwUnopened(fd, entry, reached, errno);
        }
        ::close(fd);
        fd = next;
    }
    return Folder(std::make_shared<const Handle>(fd, realPath, std::make_shared<Written>()));
}

int Folder::fd() const
{
    return m_handle ? m_handle->fd.fd() : -1;
}

QString Folder::path() const
{
    return m_handle ? m_handle->path : QString();
}

QString Folder::filePath(const QString &name) const
{
    const QString folder = path();
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void Folder::noteWritten(const QByteArray &name) const
{
    const std::lock_guard lock(m_handle->written->mutex);
    std::set<QByteArray> &files = m_handle->written->folders[m_handle->below];
    if (!name.isEmpty())
        files.insert(name);
}

Folder Folder::ownFolder(const QString &name) const
{
    // An old file of that name may still be on its way out.
    SettleBackgroundWork(filePath(name));
    const QByteArray entry = encoded(name);
    // Its entry here may be new, and it is the writer's own to flush.
    noteWritten();
    // What is made or found is opened as itself: an entry put in its place
    // meanwhile goes as well, and is not trusted for having the name.
    for (int attempt = 0;; ++attempt) {
        // Given up on only when something keeps taking the place.
        if (attempt == 16)
            throw ErrnoError(ENOTDIR);
        struct stat old {};
        if (::fstatat(fd(), entry.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throw ErrnoError(errno);
            if (::mkdirat(fd(), entry.constData(), 0777) != 0 && errno != EEXIST)
                throwAt(filePath(name));
        } else if (!S_ISDIR(old.st_mode)) {
            if (::unlinkat(fd(), entry.constData(), 0) != 0 && errno != ENOENT)
                throw ErrnoError(errno);
            continue;
        }
        const int sub = ::openat(fd(), entry.constData(), FolderFlags);
        if (sub >= 0) {
            const Folder own(std::make_shared<const Handle>(sub, filePath(name), m_handle->written,
                                                            joined(m_handle->below, name)));
            own.noteWritten();
            return own;
        }
        if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT)
            throw ErrnoError(errno);
    }
}

void Folder::put(const QString &name, const QByteArray &bytes, Durability durability, bool startWriting,
                 int mode) const
{
    namingFullDisk(filePath(name), [&] {
        putAt(fd(), filePath(name), name, bytesFill(bytes), durability, startWriting, mode,
              Existing::Replaced, 0666);
    });
    noteWritten(durability == Durability::Deferred ? encoded(name) : QByteArray());
}

void Folder::writeFile(const QString &name, const QByteArray &bytes, Durability durability) const
{
    SettleBackgroundWork(filePath(name));
    put(name, bytes, durability, false);
}

void Folder::commitFile(const QString &name, QByteArray bytes) const
{
    if (!BackgroundCommits::handOver(*this, name, bytes))
        writeFile(name, bytes, Durability::Deferred);
}

Folder Folder::putAtPath(const QString &path, const FileFill &fill, Durability durability, bool startWriting,
                         Existing existing, mode_t made, const QByteArray *inPlace)
{
    // The folder too is where the path leads, through whatever links name
    // it: the user named it so. The file in it is still replaced whole.
    Place place = Place::of(path);
    if (place.exists() && existing == Existing::Refused)
        throw ErrnoError(EEXIST);
    const mode_t kind = place.entry().st_mode;
    if (place.exists() && (S_ISSOCK(kind) || (!inPlace && (S_ISCHR(kind) || S_ISBLK(kind)))))
        throwNoFile(place);
    if (place.exists() && inPlace && !S_ISREG(place.entry().st_mode) && !S_ISDIR(place.entry().st_mode)) {
        writeInPlace(place, *inPlace);
        return {};
    }
    const QString name = place.name();
    const QString folderPath = place.folderPath();
    const Folder folder(
        std::make_shared<const Handle>(place.release(), folderPath, std::make_shared<Written>()));
    namingFullDisk(folder.filePath(name), [&] {
        putAt(folder.fd(), folder.filePath(name), name, fill, durability, startWriting, -1, existing, made);
    });
    folder.noteWritten(durability == Durability::Deferred ? encoded(name) : QByteArray());
    removeLeftParts(folder.fd(), encoded(name));
    return folder;
}

Folder Folder::putAtPath(const QString &path, const QByteArray &bytes, Durability durability,
                         bool startWriting)
{
    return putAtPath(path, bytesFill(bytes), durability, startWriting, Existing::Replaced, 0666, &bytes);
}

void WriteFileAtPath(const QString &path, const FileFill &fill, Existing existing, mode_t mode)
{
    SettleBackgroundWork(path);
    Folder::putAtPath(path, fill, Durability::Synced, false, existing, mode, nullptr);
}

void Folder::remove(const QString &name) const
{
    if (::unlinkat(fd(), encoded(name).constData(), 0) != 0 && errno != ENOENT)
        throw ErrnoError(errno);
    noteWritten();
}

QStringList Folder::files() const
{
    QStringList names;
    forEachEntry(fd(), [&](const QByteArray &name, unsigned char type) {
        if (name.startsWith('.'))
            return;
        type = typeOf(fd(), name, type);
        struct stat target {};
        if (type == DT_REG ||
            (type == DT_LNK && ::fstatat(fd(), name.constData(), &target, 0) == 0 && S_ISREG(target.st_mode)))
            names << QFile::decodeName(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

bool Folder::holdsFile(const QString &name) const
{
    struct stat entry {};
    return ::fstatat(fd(), encoded(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(entry.st_mode);
}

// Only a plain file that has no other name: a link is not followed, and a
// file that is also found elsewhere keeps its mode there.
void Folder::makeWritable(const QString &name) const
{
    const QByteArray entry = encoded(name);
    struct stat file {};
    if (::fstatat(fd(), entry.constData(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
        (file.st_mode & S_IWUSR))
        return;
    const int opened =
        ::openat(fd(), entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return;
    if (::fstat(opened, &file) == 0 && S_ISREG(file.st_mode) && file.st_nlink == 1)
        (void)::fchmod(opened, file.st_mode | S_IWUSR);
    ::close(opened);
}

void Folder::removeUnfinishedFiles() const
{
    bool removed = false;
    forEachEntry(fd(), [&](const QByteArray &name, unsigned char type) {
        type = typeOf(fd(), name, type);
        if (type != DT_DIR && IsUnfinishedFile(QFile::decodeName(name)))
            removed |= ::unlinkat(fd(), name.constData(), 0) == 0;
    });
    if (removed)
        noteWritten();
}

void Folder::sync() const
{
    // The folders written, this one first and each before those below it.
    const QString mine = m_handle->below;
    std::vector<std::pair<QString, std::vector<QByteArray>>> written{{QString(), {}}};
    {
        const std::lock_guard lock(m_handle->written->mutex);
        for (const auto &[below, files] : m_handle->written->folders) {
            if (below == mine)
                written.front().second.assign(files.begin(), files.end());
            else if (mine.isEmpty() || below.startsWith(mine + u'/'))
                written.push_back(
                    {below.mid(mine.isEmpty() ? 0 : mine.size() + 1), {files.begin(), files.end()}});
        }
    }
    for (const auto &[below, names] : written) {
        // Reached again by its names, and closed before the next: what
        // stands there now as a link or as no folder is nothing written.
        const Fd opened(below.isEmpty() ? -1 : openBelow(fd(), below));
        if (!below.isEmpty() && opened.fd() < 0)
            continue;
        const int folder = below.isEmpty() ? fd() : opened.fd();
        const QString path = below.isEmpty() ? this->path() : filePath(below);
        std::vector<Entry> files;
        files.reserve(names.size());
        for (const QByteArray &name : names)
            files.push_back({folder, name, path + u'/' + QFile::decodeName(name)});
        writeOutFiles(files);
        if (::fsync(folder) != 0)
            throwAt(path + QStringLiteral("/."));
    }
    // The folder's own entry too: it may be new. The folder that holds it
    // is its "..", wherever the path to it went.
    const Fd parent(::openat(fd(), "..", FolderFlags));
    if (parent.fd() < 0)
        throw ErrnoError(errno);
    if (::fsync(parent.fd()) != 0)
        throwAt(path() + QStringLiteral("/.."));
}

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

bool IsFolderInTheWay(const std::exception &e)
{
    return dynamic_cast<const FolderInTheWayError *>(&e) != nullptr;
}

bool IsUnfinishedFile(const QString &fileName)
{
    return fileName.startsWith(UnfinishedPrefix);
}

WriteCall setWriteCall(WriteCall call)
{
    return std::exchange(writeCall(), std::move(call));
}

CloseCall setCloseCall(CloseCall call)
{
    return std::exchange(closeCall(), std::move(call));
}

std::chrono::milliseconds setStalledPipeWait(std::chrono::milliseconds wait)
{
    return std::exchange(stalledPipeWait(), wait);
}

// ---- the background commits ----

namespace {

bool isDiskFull(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return IsDiskFull(e);
    } catch (...) {
        return false;
    }
}

BackgroundCommits *activeCommits = nullptr;

} // namespace

class BackgroundCommits::Worker {
    struct Lane;

public:
    Worker()
    {
        try {
            for (Lane &lane : m_lanes)
                lane.thread = std::thread([this, &lane] { run(lane); });
            m_syncer = std::thread([this] { syncNowAndThen(); });
        } catch (...) {
            // A thread that could not start leaves the others to be ended.
            close();
            throw;
        }
    }
    ~Worker() { close(); }

    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        for (Lane &lane : m_lanes)
            lane.wake.notify_one();
        m_syncWake.notify_all();
        for (Lane &lane : m_lanes)
            if (lane.thread.joinable())
                lane.thread.join();
        if (m_syncer.joinable())
            m_syncer.join();
    }

    // A path alone is a file of the user's choosing; with a folder, the
    // path only names the entry for the order of the work and for messages.
    void handOver(const QString &path, const Folder &folder, const QString &fileName, QByteArray bytes,
                  Work work = Work::Commit, const QString &from = {})
    {
        QString name = path.toCaseFolded();
        Lane &lane = laneOf(name);
        std::unique_lock lock(m_mutex);
        // What waits for the disk is bounded: a site of large pages does
        // not pile up in memory.
        m_room.wait(lock, [&] { return m_pendingBytes < PendingLimit || m_full; });
        if (m_full)
            std::rethrow_exception(m_full);
        m_pendingBytes += bytes.size();
        ++m_pendingNames[name];
        lane.jobs.push_back(
            Job{path, std::move(name), folder, fileName, std::move(bytes), work, from, m_handedOver++});
        lock.unlock();
        lane.wake.notify_one();
    }

    // One name always takes one lane, so a file handed over twice ends as
    // the second text; names that differ only in case, which some file
    // systems take for one, do too.
    Lane &laneOf(const QString &caseFolded) { return m_lanes[qHash(caseFolded) % Lanes]; }

    // Waits for what was handed over so far under the name.
    void settle(const QString &path)
    {
        const QString name = path.toCaseFolded();
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return !m_pendingNames.contains(name); });
    }

    void waitIdle(std::unique_lock<std::mutex> &lock)
    {
        m_idle.wait(lock, [&] {
            return std::all_of(m_lanes.begin(), m_lanes.end(),
                               [](const Lane &lane) { return lane.jobs.empty() && !lane.busy; });
        });
    }

    // Waits without taking what failed: that stays for finish().
    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        waitIdle(lock);
    }

    QList<Failure> finish()
    {
        std::unique_lock lock(m_mutex);
        waitIdle(lock);
        if (m_full)
            std::rethrow_exception(m_full);
        std::sort(m_failures.begin(), m_failures.end(),
                  [](const Numbered &a, const Numbered &b) { return a.number < b.number; });
        QList<Failure> failures;
        for (Numbered &failure : std::exchange(m_failures, {}))
            failures << std::move(failure.failure);
        return failures;
    }

private:
    struct Job {
        QString path;
        QString name; // the path case-folded
        Folder folder;
        QString fileName; // in the folder
        QByteArray bytes;
        Work work = Work::Commit;
        QString from;
        quint64 number = 0;
    };
    struct Numbered {
        quint64 number;
        Failure failure;
    };
    struct Lane {
        std::deque<Job> jobs;
        bool busy = false;
        std::condition_variable wake;
        std::thread thread;
    };
    static constexpr int Lanes = Threads;
    static constexpr qsizetype PendingLimit = 64 * 1024 * 1024;
    static constexpr int SyncEvery = 200;

    void run(Lane &lane)
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                lane.wake.wait(lock, [&] { return m_closing || !lane.jobs.empty(); });
                if (lane.jobs.empty())
                    return;
                job = std::move(lane.jobs.front());
                lane.jobs.pop_front();
                lane.busy = true;
            }
            std::exception_ptr error;
            Folder folder;
            try {
                folder = work(job);
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                lane.busy = false;
                if (folder.isOpen()) {
                    m_unsyncedFolders.insert(folder.path(), folder);
                    if (++m_unsynced == SyncEvery)
                        m_syncWake.notify_one();
                }
                m_pendingBytes -= job.bytes.size();
                done(job);
                if (error && isDiskFull(error)) {
                    // Every file after it would fail the same way; the old
                    // files still go, as they were told to.
                    if (!m_full)
                        m_full = error;
                    for (Lane &each : m_lanes)
                        std::erase_if(each.jobs, [&](const Job &dropped) {
                            if (dropped.work == Work::Removal)
                                return false;
                            m_pendingBytes -= dropped.bytes.size();
                            done(dropped);
                            return true;
                        });
                } else if (error) {
                    m_failures << Numbered{job.number, Failure{job.path, error, job.work, job.from}};
                }
            }
            m_room.notify_all();
            m_idle.notify_all();
        }
    }

    // Under the lock.
    void done(const Job &job)
    {
        const auto it = m_pendingNames.find(job.name);
        if (--*it == 0)
            m_pendingNames.erase(it);
    }

    // The folder of a file written, none for other work.
    static Folder work(const Job &job)
    {
        switch (job.work) {
        case Work::Commit:
            if (!job.folder.isOpen())
                return Folder::putAtPath(job.path, job.bytes, Durability::Deferred, true);
            job.folder.put(job.fileName, job.bytes, Durability::Deferred, true);
            return job.folder;
        case Work::Removal:
            job.folder.remove(job.fileName);
            break;
        case Work::Copy: {
            // Read whole and written like a page, with the source's mode:
            // no flush of its own.
            QFile source(job.from);
            struct stat from {};
            if (!source.open(QIODevice::ReadOnly) || ::fstat(source.handle(), &from) != 0)
                throw RuntimeError(rterr::PathFileAccessError);
            const QByteArray bytes = source.readAll();
            if (source.error() != QFileDevice::NoError)
                throw RuntimeError(rterr::PathFileAccessError);
            job.folder.put(job.fileName, bytes, Durability::Deferred, true, int(from.st_mode & 07777));
            return job.folder;
        }
        }
        return {};
    }

    // The journal of the file system is committed now and then while the
    // files are still coming, so that the one flush their writer waits for
    // at its end (Folder::sync) finds little left to do. Failures here are
    // that flush's to report.
    void syncNowAndThen()
    {
        for (;;) {
            QHash<QString, Folder> folders;
            {
                std::unique_lock lock(m_mutex);
                m_syncWake.wait(lock, [&] { return m_closing || m_unsynced >= SyncEvery; });
                if (m_closing)
                    return;
                folders = std::exchange(m_unsyncedFolders, {});
                m_unsynced = 0;
            }
            for (const Folder &folder : std::as_const(folders))
                (void)::fsync(folder.fd());
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_room;
    std::condition_variable m_idle;
    std::array<Lane, Lanes> m_lanes;
    std::condition_variable m_syncWake;
    QHash<QString, Folder> m_unsyncedFolders;
    int m_unsynced = 0;
    std::thread m_syncer;
    qsizetype m_pendingBytes = 0;
    bool m_closing = false;
    quint64 m_handedOver = 0;
    QHash<QString, int> m_pendingNames; // the jobs not yet done, by name
    std::exception_ptr m_full;
    QList<Numbered> m_failures;
};

BackgroundCommits::BackgroundCommits() : m_worker(std::make_unique<Worker>()), m_outer(activeCommits)
{
    // What the outer one holds goes first: a name is never in two at once.
    if (m_outer)
        m_outer->m_worker->waitIdle();
    activeCommits = this;
}

BackgroundCommits::~BackgroundCommits()
{
    Q_ASSERT(activeCommits == this);
    activeCommits = m_outer;
    try {
        m_worker->finish();
    } catch (...) {
        // Dropped: the caller that cares calls finish().
    }
}

void SettleBackgroundWork(const QString &path)
{
    if (activeCommits)
        activeCommits->m_worker->settle(path);
}

void BackgroundCommits::remove(const Folder &folder, const QString &name)
{
    m_worker->handOver(folder.filePath(name), folder, name, {}, Work::Removal);
}

void BackgroundCommits::copy(const QString &from, const Folder &folder, const QString &name)
{
    m_worker->handOver(folder.filePath(name), folder, name, {}, Work::Copy, from);
}

bool BackgroundCommits::handOver(const Folder &folder, const QString &name, QByteArray &bytes)
{
    if (!activeCommits)
        return false;
    activeCommits->m_worker->handOver(folder.filePath(name), folder, name, std::move(bytes));
    return true;
}

bool BackgroundCommits::handOver(const QString &path, QByteArray &bytes)
{
    if (!activeCommits)
        return false;
    activeCommits->m_worker->handOver(path, {}, {}, std::move(bytes));
    return true;
}

QList<BackgroundCommits::Failure> BackgroundCommits::finish()
{
    return m_worker->finish();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability)
{
    SettleBackgroundWork(path);
    Folder::putAtPath(path, bytes, durability, false);
}

} // namespace platform::app
