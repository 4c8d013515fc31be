#include "platform/app/new_file.h"

#include "platform/app/folder_sync.h"
#include "platform/app/paths.h"
#include "platform/app/pipe_writer.h"
#include "platform/app/regular_file.h"

#include <QRandomGenerator>

#include <sys/file.h>
#include <sys/stat.h>

#include <vector>

namespace platform::app {

using namespace detail;

namespace {

const QString UnfinishedPrefix = QStringLiteral(".kvpart-");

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

// What stands under the name and can neither be written in place nor be
// replaced by a file: a socket, or a device where a whole file is to be
// put, as a copy of a family file is.
[[noreturn]] void throwNoFile(const Place &place)
{
    throw platform::Error(rterr::PathFileAccessError,
                          QStringLiteral("%1 is a %2, not a file: nothing was written to it.")
                              .arg(place.path(), KindOfEntry(place.entry().st_mode)));
}

QByteArray unfinishedName(const QByteArray &fileName)
{
    // Short enough for any file system, whatever the target's name.
    return encoded(UnfinishedPrefix + QFile::decodeName(fileName).left(64) + u'-' +
                   QString::number(QRandomGenerator::global()->generate(), 36));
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
// disk the commit asks for. A mode that cannot be set fails the file, which
// would otherwise take its name with permissions nobody chose.
void writeOut(int fd, const QString &path, const FileFill &fill, int mode, Durability durability,
              bool startWriting)
{
    fill(fd);
    // Never a set-id file: a build run as root over another user's folder
    // would otherwise hand that user a root-owned program of his choosing.
    if (mode >= 0 && ::fchmod(fd, mode_t(mode) & 0777) != 0) {
        const int error = errno;
        throw platform::Error(
            ErrnoError(error).number(),
            QStringLiteral("The permissions of %1 could not be set (%2): nothing was written.")
                .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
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
           ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, named);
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

} // namespace

namespace detail {

ssize_t writeSome(int fd, const char *data, size_t size)
{
    const WriteCall &call = writeCall();
    return call ? call(fd, data, size) : ::write(fd, data, size);
}

bool closeWritten(int fd)
{
    const CloseCall &call = closeCall();
    return (call ? call(fd) : ::close(fd)) == 0 || errno == EINTR;
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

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

FileFill bytesFill(const QByteArray &bytes)
{
    return [&bytes](int fd) { writeAll(fd, bytes); };
}

[[noreturn]] void throwAt(const QString &path)
{
    if (errno == ENOSPC || errno == EDQUOT)
        throw DiskFullError(path);
    throw ErrnoError(errno);
}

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
    // writer's own and has no other name: a file another user planted under
    // the name, or linked there from elsewhere, gives his choice of them to
    // nobody's file but his.
    if (mode < 0 && haveOld && S_ISREG(old.st_mode) && old.st_uid == ::geteuid() && old.st_nlink == 1)
        mode = int(old.st_mode & 07777);

    // A file on the disk under its name once the write returns has its
    // name there too: the folder's entries are flushed after it is made.
    const auto named = [&] {
        if (durability == Durability::Synced)
            syncNameOf(dir, path);
    };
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
        writeOut(fd, path, fill, mode, durability, startWriting);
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
                named();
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
        named();
        return;
    }
    throw ErrnoError(EOPNOTSUPP);
}

bool removeLeftParts(int folder)
{
    const QByteArray prefix = encoded(UnfinishedPrefix);
    std::vector<QByteArray> found;
    try {
        forEachEntry(folder, [&](const QByteArray &name, unsigned char) {
            if (name.startsWith(prefix))
                found.push_back(name);
        });
    } catch (const std::exception &) {
        return false;
    }
    bool removed = false;
    for (const QByteArray &name : found) {
        struct stat entry {};
        if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(entry.st_mode) || entry.st_uid != ::geteuid() || entry.st_nlink != 1)
            continue;
        const Fd left(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (left.fd() < 0 || ::fstat(left.fd(), &opened) != 0 || !SameFile(opened, entry) ||
            ::flock(left.fd(), LOCK_EX | LOCK_NB) != 0)
            continue;
        removed |= ::unlinkat(folder, name.constData(), 0) == 0;
    }
    return removed;
}

} // namespace detail

Folder Folder::putAtPath(const QString &path, const FileFill &fill, Durability durability, bool startWriting,
                         Existing existing, mode_t made, const QByteArray *inPlace)
{
    // The folder too is where the path leads, through whatever links name
    // it: the user named it so. The file in it is still replaced whole.
    Place place = Place::of(path);
    if (place.exists() && existing == Existing::Refused)
        throw ErrnoError(EEXIST);
    const mode_t kind = place.entry().st_mode;
    // An open pipe that a link of /proc stands for cannot be replaced.
    if (place.exists() &&
        (S_ISSOCK(kind) || (!inPlace && (S_ISCHR(kind) || S_ISBLK(kind) || place.isOpenFile()))))
        throwNoFile(place);
    if (place.exists() && inPlace && !S_ISREG(place.entry().st_mode) && !S_ISDIR(place.entry().st_mode)) {
        writeInPlace(place, *inPlace);
        return {};
    }
    const QString name = place.name();
    const QString folderPath = place.folderPath();
    const Folder folder = held(place.release(), folderPath);
    // What killed writes left here goes first: the room they took on a disk
    // they filled is the new file's.
    removeLeftParts(folder.fd());
    namingFullDisk(folder.filePath(name), [&] {
        putAt(folder.fd(), folder.filePath(name), name, fill, durability, startWriting, -1, existing, made);
    });
    folder.noteWritten(durability == Durability::Deferred ? encoded(name) : QByteArray());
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

void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability)
{
    SettleBackgroundWork(path);
    Folder::putAtPath(path, bytes, durability, false);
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
