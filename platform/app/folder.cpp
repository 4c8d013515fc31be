#include "platform/app/folder.h"

#include "platform/app/fd.h"
#include "platform/app/folder_sync.h"
#include "platform/app/new_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::app {

using namespace detail;

namespace {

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

QString joined(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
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

Folder Folder::held(int fd, const QString &path)
{
    return Folder(std::make_shared<const Handle>(fd, path, std::make_shared<Written>()));
}

Folder Folder::open(const QString &path)
{
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), FolderFlags);
    if (fd < 0)
        throwUnopened(AT_FDCWD, name, path, errno);
    return held(fd, path);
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
    return held(fd, realPath);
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
    // A file written alone, as the user's own are, first clears what killed
    // writes left; the many files of one build leave that to its start.
    if (durability == Durability::Synced)
        removeLeftParts(fd());
    put(name, bytes, durability, false);
}

void Folder::commitFile(const QString &name, const QByteArray &bytes) const
{
    if (!BackgroundCommits::handOver(*this, name, bytes))
        writeFile(name, bytes, Durability::Deferred);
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
    if (removeLeftParts(fd()))
        noteWritten();
}

void Folder::sync() const
{
    // The folders written, this one first and each before those below it.
    const QString mine = m_handle->below;
    std::vector<WrittenFolder> written{{QString(), path(), {}}};
    {
        const std::lock_guard lock(m_handle->written->mutex);
        for (const auto &[below, files] : m_handle->written->folders) {
            if (below == mine) {
                written.front().files.assign(files.begin(), files.end());
            } else if (mine.isEmpty() || below.startsWith(mine + u'/')) {
                const QString own = below.mid(mine.isEmpty() ? 0 : mine.size() + 1);
                written.push_back({own, filePath(own), {files.begin(), files.end()}});
            }
        }
    }
    syncWritten(fd(), path(), written);
}

} // namespace platform::app
