#include "platform/app/folder.h"

#include "platform/app/paths.h"
#include "platform/app/runtime_errors.h"
#include "platform/app/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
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

class FolderInTheWayError : public platform::Error {
public:
    using platform::Error::Error;
};

FolderInTheWayError folderInTheWay(const QString &path)
{
    return FolderInTheWayError(rterr::PathFileAccessError, FolderInTheWay.arg(path));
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
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    Unfinished(const Unfinished &) = delete;
    Unfinished &operator=(const Unfinished &) = delete;

    int fd() const { return m_fd; }
    // Close errors count: a file system may report a full disk only then.
    void close()
    {
        if (!closeWritten(std::exchange(m_fd, -1)))
            throw ErrnoError(errno);
    }
    void release() { m_name.clear(); }

private:
    int m_fd;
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

// A device (/dev/full, a pipe) has nothing to replace: it is written in place.
void writeInPlace(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw ErrnoError(errno);
    Unfinished file(fd);
    writeAll(fd, bytes);
    file.close();
}

QByteArray unfinishedName(const QByteArray &fileName)
{
    // Short enough for any file system, whatever the target's name.
    return encoded(UnfinishedPrefix + QFile::decodeName(fileName).left(64) + u'-' +
                   QString::number(QRandomGenerator::global()->generate(), 36));
}

// The bytes, then the mode (if one is given) and the way to the disk the
// commit asks for.
void writeOut(int fd, const QByteArray &bytes, int mode, Durability durability, bool startWriting)
{
    writeAll(fd, bytes);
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

// A file of a new name is made without a name and linked into the folder
// once whole: one change of the folder instead of two, and nothing to clean
// up after a kill. False when the system cannot do it (no such files on
// this file system, the name taken meanwhile): the caller then takes the
// way through a temporary name.
bool linkNewFile(int folder, const QByteArray &name, const QByteArray &bytes, Durability durability,
                 bool startWriting, int mode)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)
            return false;
        throw ErrnoError(errno);
    }
    Unfinished file(fd);
    writeOut(fd, bytes, mode, durability, startWriting);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    int linked = ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
    // Without /proc the descriptor itself is linked, where the rights allow.
    if (linked != 0 && errno == ENOENT)
        linked = ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH);
    if (linked != 0) {
        if (errno == ENOSPC || errno == EDQUOT)
            throw ErrnoError(errno);
        return false;
    }
    // The name is new: a file whose last bytes may be lost takes it away.
    try {
        file.close();
    } catch (...) {
        (void)::unlinkat(folder, name.constData(), 0);
        throw;
    }
    return true;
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

// Puts the bytes under the name in the folder as a whole new file: linked
// in once whole, or written to a temporary name beside it and renamed into
// place. Whatever entry had the name is replaced without being opened; a
// folder there stays. A mode given is the new file's; otherwise a replaced
// file keeps its own.
void putAt(const Folder &folder, const QString &fileName, const QByteArray &bytes, Durability durability,
           bool startWriting, int mode)
{
    const int dir = folder.fd();
    const QByteArray name = encoded(fileName);
    struct stat old {};
    const bool haveOld = ::fstatat(dir, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (haveOld && S_ISDIR(old.st_mode))
        throw folderInTheWay(folder.filePath(fileName));
    if (!haveOld && linkNewFile(dir, name, bytes, durability, startWriting, mode))
        return;
    QByteArray part;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        part = unfinishedName(name);
        fd = ::openat(dir, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16))
            throw ErrnoError(errno);
    }
    Unfinished file(fd, dir, part);
    // The new file keeps the old one's permissions.
    if (mode < 0 && haveOld && S_ISREG(old.st_mode))
        mode = int(old.st_mode & 07777);
    writeOut(fd, bytes, mode, durability, startWriting);
    file.close();
    if (::renameat(dir, part.constData(), dir, name.constData()) != 0) {
        if (errno == EISDIR)
            throw folderInTheWay(folder.filePath(fileName));
        throw ErrnoError(errno);
    }
    file.release();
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

// The link that a path not found passes through to nothing, a disk gone
// that a linked folder was kept on: the nearest entry of the path that is
// there, when it is such a link; "" otherwise.
QString linkToNothingOn(const QString &path)
{
    for (QString at = path; at != QLatin1String("/") && at != QLatin1String("."); at = FolderOf(at)) {
        struct stat entry {};
        if (::lstat(encoded(at).constData(), &entry) != 0)
            continue;
        return S_ISLNK(entry.st_mode) && ::stat(encoded(at).constData(), &entry) != 0 ? at : QString();
    }
    return {};
}

// Whether the system itself would follow the link: in a folder that
// everybody may write and only owners may empty (/tmp), only a link of the
// one who follows it or of the folder's owner is, so that nobody can lead
// another user's file there through a link put under a name he writes.
bool followable(const QString &link, const struct stat &entry)
{
    if (entry.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(encoded(FolderOf(link)).constData(), &folder) != 0)
        return false;
    return !((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH)) || folder.st_uid == entry.st_uid;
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
    ~Handle() { ::close(fd); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    int fd;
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
            const Unfinished holder(fd);
            throwUnopened(fd, entry, reached, errno);
        }
        ::close(fd);
        fd = next;
    }
    return Folder(std::make_shared<const Handle>(fd, realPath, std::make_shared<Written>()));
}

int Folder::fd() const
{
    return m_handle ? m_handle->fd : -1;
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
    namingFullDisk(filePath(name), [&] { putAt(*this, name, bytes, durability, startWriting, mode); });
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

Folder Folder::putAtPath(const QString &path, const QByteArray &bytes, Durability durability,
                         bool startWriting)
{
    QString target = path;
    struct stat old {};
    const bool haveOld = ::lstat(encoded(target).constData(), &old) == 0;
    // A link that leads to something stands for it, at the end of a chain
    // of links; one that leads nowhere is replaced itself. Another user's
    // link that the system would not follow is neither, whatever it leads
    // to and whether or not the system is set to guard such links.
    const auto refuseUnfollowable = [&] {
        if (!followable(target, old))
            throw platform::Error(rterr::PermissionDenied, QStringLiteral("%1 is a link").arg(target));
    };
    if (haveOld && S_ISLNK(old.st_mode))
        refuseUnfollowable();
    struct stat led {};
    if (haveOld && S_ISLNK(old.st_mode) && ::stat(encoded(path).constData(), &led) == 0) {
        for (int hops = 0; S_ISLNK(old.st_mode); ++hops) {
            if (hops == MostLinks)
                throw ErrnoError(ELOOP);
            refuseUnfollowable();
            target = LinkTarget(target);
            if (target.isEmpty() || ::lstat(encoded(target).constData(), &old) != 0)
                throw ErrnoError(errno);
        }
    }
    if (haveOld && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode) && !S_ISLNK(old.st_mode)) {
        writeInPlace(encoded(target), bytes);
        return {};
    }
    // The folder too is where the path leads, through whatever links name
    // it: the user named it so. The file in it is still replaced whole.
    const QString folderPath = FolderOf(target);
    const qsizetype slash = target.lastIndexOf(u'/');
    const int fd = ::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (const QString link = error == ENOENT ? linkToNothingOn(folderPath) : QString(); !link.isEmpty())
            throw platform::Error(
                rterr::PathNotFound,
                QStringLiteral("%1 is a link to %2, which does not exist.").arg(link, LinkTarget(link)));
        throw ErrnoError(error);
    }
    const Folder folder(std::make_shared<const Handle>(fd, folderPath, std::make_shared<Written>()));
    folder.put(target.mid(slash + 1), bytes, durability, startWriting);
    return folder;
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
        const Unfinished opened(below.isEmpty() ? -1 : openBelow(fd(), below));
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
    const Unfinished parent(::openat(fd(), "..", FolderFlags));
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

} // namespace platform::app
