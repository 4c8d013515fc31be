#include "platform/app/paths.h"

#include "platform/app/fd.h"
#include "platform/app/runtime_errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform::app {

namespace {

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}

void pushFront(std::deque<QString> &parts, const QString &path)
{
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        parts.push_front(*name);
}

// The real path split where it stops existing: the folder or file that is
// there, and what would still have to be made below it ("" when nothing).
struct Existing {
    QString path;
    QString rest;
};

Existing existingPart(const QString &path)
{
    Existing part{RealPath(path), QString()};
    struct stat entry {};
    while (part.path != QLatin1String("/") && ::stat(QFile::encodeName(part.path).constData(), &entry) != 0) {
        const QString name = part.path.mid(part.path.lastIndexOf(u'/') + 1);
        part.rest = part.rest.isEmpty() ? name : name + u'/' + part.rest;
        part.path = FolderOf(part.path);
    }
    return part;
}

// Passing through a folder needs only the right to search it.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The link that a path not found passes through to nothing, a disk gone
// that a linked folder was kept on: the nearest entry of the path that is
// there, when it is such a link; "" otherwise.
QString linkToNothingOn(const QString &path)
{
    for (QString at = path; at != QLatin1String("/") && at != QLatin1String("."); at = FolderOf(at)) {
        struct stat entry {};
        if (::lstat(QFile::encodeName(at).constData(), &entry) != 0)
            continue;
        return S_ISLNK(entry.st_mode) && ::stat(QFile::encodeName(at).constData(), &entry) != 0 ? at
                                                                                                : QString();
    }
    return {};
}

[[noreturn]] void throwLinkToNothing(const QString &link, const QString &target)
{
    throw platform::Error(rterr::PathNotFound,
                          QStringLiteral("%1 is a link to %2, which does not exist.").arg(link, target));
}

// Whether the group is the writer's alone: the group of his own name that
// many systems give each user, with nobody else listed in it (root's group
// for root). Who else has it as his first group the system cannot tell at
// once; the systems that give users a group of their own give it to no one
// else.
bool isWritersOwnGroup(gid_t group)
{
    if (group != ::getegid())
        return false;
    // Room for the two entries, grown while the system asks for more.
    for (size_t size = 16384; size <= (size_t(1) << 22); size *= 2) {
        std::vector<char> buffer(2 * size);
        passwd user{};
        passwd *userFound = nullptr;
        struct group entry {};
        struct group *groupFound = nullptr;
        const int userError = ::getpwuid_r(::geteuid(), &user, buffer.data(), size, &userFound);
        const int groupError = ::getgrgid_r(group, &entry, buffer.data() + size, size, &groupFound);
        if (userError == ERANGE || groupError == ERANGE)
            continue;
        if (!userFound || !groupFound || std::strcmp(entry.gr_name, user.pw_name) != 0)
            return false;
        for (char **member = entry.gr_mem; *member; ++member)
            if (std::strcmp(*member, user.pw_name) != 0)
                return false;
        return true;
    }
    return false;
}

// Whether others than the writer may write the folder, so that what stands
// below it may be their doing: one that everybody may write, whether or
// not only owners may empty it (/tmp), or one that a group may write that
// is not the writer's alone, be he in it or not.
bool isShared(int folder)
{
    struct stat held {};
    if (::fstat(folder, &held) != 0)
        return false;
    return (held.st_mode & S_IWOTH) || ((held.st_mode & S_IWGRP) && !isWritersOwnGroup(held.st_gid));
}

// Whether a link of that owner is followed. Once the path has gone through
// a shared folder, anything below it may be another user's doing, a folder
// he made there or a link he put under a name that somebody writes: only a
// link of the one who follows it or of root's is, wherever it stands and
// whatever the system is set to guard.
bool followable(bool shared, uid_t owner)
{
    return !shared || owner == ::geteuid() || owner == 0;
}

// What the link leads to, as written in it; "" with errno set when it
// cannot be read. An empty name reads the link held open at dir.
QString readLinkAt(int dir, const char *name)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(dir, name, target.data(), target.size());
    if (size <= 0 || size >= target.size()) {
        if (size >= target.size())
            errno = ENAMETOOLONG;
        else if (size == 0)
            errno = EINVAL;
        return {};
    }
    target.truncate(size);
    return QFile::decodeName(target);
}

// Whether a folder above the one held open is shared.
bool sharedAbove(int folder)
{
    struct stat at {};
    if (::fstat(folder, &at) != 0)
        return false;
    for (Fd up(::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)); up.isOpen();
         up = Fd(::openat(up.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC))) {
        struct stat above {};
        // The root is its own folder above.
        if (::fstat(up.fd(), &above) != 0 || SameFile(above, at))
            return false;
        if (isShared(up.fd()))
            return true;
        at = above;
    }
    return false;
}

// Whether the entry is a process's link in /proc to a pipe or socket that
// it holds open ("pipe:[N]"), which names no path but the open file
// itself: then `entry` becomes what the link leads to.
bool isOpenFileLink(int folder, const QByteArray &name, struct stat &entry)
{
    static const QRegularExpression openFile(QStringLiteral("^(pipe|socket):\\[[0-9]+\\]$"));
    struct statfs system {};
    struct stat opened {};
    if (::fstatfs(folder, &system) != 0 || system.f_type != PROC_SUPER_MAGIC ||
        !openFile.match(readLinkAt(folder, name.constData())).hasMatch() ||
        ::fstatat(folder, name.constData(), &opened, 0) != 0)
        return false;
    entry = opened;
    return true;
}

QString joinedText(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

Place::~Place() = default;

Place::Place(Place &&other) noexcept = default;

bool Place::trusts(uid_t owner) const
{
    return followable(m_shared, owner);
}

int Place::release()
{
    return m_folder.release();
}

QString Place::path() const
{
    return joinedText(m_folderPath, m_name);
}

Place Place::of(const QString &path)
{
    if (path.isEmpty())
        throw ErrnoError(ENOENT);
    // A file's name never ends so: the slash would be lost with the empty
    // name after it, and a file written where a folder was meant.
    if (path.endsWith(u'/'))
        throw platform::Error(
            rterr::PathFileAccessError,
            QStringLiteral("%1 ends with a slash, which names a folder, not a file.").arg(path));
    std::deque<QString> parts;
    pushFront(parts, path);
    const bool fromRoot = path.startsWith(u'/');
    Fd folder(::open(fromRoot ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0)
        throw ErrnoError(errno);
    // Whether the path has gone through a shared folder yet; a relative
    // one went through the folders above the current one.
    bool shared = isShared(folder.fd()) || (!fromRoot && sharedAbove(folder.fd()));
    // The folder reached, as the path and the links followed name it.
    QString at = fromRoot ? QStringLiteral("/") : QString();
    int links = 0;
    int retries = 0;
    // The link in the file's own place, once one was met there.
    QString ownLink;
    QString ownTarget;
    // The folder that takes the file, readable where the rights allow.
    const auto taking = [&] {
        const int readable = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (readable >= 0)
            folder.reset(readable);
        return folder.release();
    };
    const auto missing = [&](bool last) -> Place {
        if (!ownLink.isEmpty())
            throwLinkToNothing(ownLink, ownTarget);
        if (last) {
            Place place;
            place.m_folder.reset(taking());
            place.m_folderPath = at.isEmpty() ? QStringLiteral(".") : at;
            place.m_shared = shared;
            return place;
        }
        if (const QString link = linkToNothingOn(FolderOf(path)); !link.isEmpty())
            throwLinkToNothing(link, LinkTarget(link));
        throw ErrnoError(ENOENT);
    };
    while (!parts.empty()) {
        const QString name = parts.front();
        parts.pop_front();
        if (name == QLatin1String(".") && !parts.empty())
            continue;
        const bool last = parts.empty();
        if (name == QLatin1String("..") || name == QLatin1String(".")) {
            if (last)
                throw ErrnoError(EISDIR);
            folder.reset(::openat(folder.fd(), "..", FolderFlags));
            if (folder.fd() < 0)
                throw ErrnoError(errno);
            shared = shared || isShared(folder.fd());
            at = joinedText(at, name);
            continue;
        }
        const QByteArray entryName = QFile::encodeName(name);
        struct stat entry {};
        if (::fstatat(folder.fd(), entryName.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throw ErrnoError(errno);
            Place place = missing(last);
            place.m_name = name;
            return place;
        }
        const bool openFile = last && S_ISLNK(entry.st_mode) && followable(shared, entry.st_uid) &&
                              isOpenFileLink(folder.fd(), entryName, entry);
        if (S_ISLNK(entry.st_mode)) {
            if (++links > MostLinks)
                throw ErrnoError(ELOOP);
            // The link itself, held: what is checked is what is read.
            const Fd link(::openat(folder.fd(), entryName.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat held {};
            if (link.fd() < 0 || ::fstat(link.fd(), &held) != 0)
                throw ErrnoError(errno);
            const QString shown = joinedText(at, name);
            if (!S_ISLNK(held.st_mode)) {
                // Changed meanwhile: looked at again.
                if (++retries == 16)
                    throw ErrnoError(ENOTDIR);
                parts.push_front(name);
                continue;
            }
            if (!followable(shared, held.st_uid))
                throw platform::Error(rterr::PermissionDenied, QStringLiteral("%1 is a link").arg(shown));
            const QString target = readLinkAt(link.fd(), "");
            if (target.isEmpty())
                throw ErrnoError(errno);
            if (last && ownLink.isEmpty()) {
                ownLink = shown;
                ownTarget = target.startsWith(u'/')
                                ? target
                                : joinedText(at.isEmpty() ? QStringLiteral(".") : at, target);
            }
            pushFront(parts, target);
            if (target.startsWith(u'/')) {
                folder.reset(::open("/", FolderFlags));
                if (folder.fd() < 0)
                    throw ErrnoError(errno);
                at = QStringLiteral("/");
            }
            continue;
        }
        if (last) {
            Place place;
            place.m_folder.reset(taking());
            place.m_folderPath = at.isEmpty() ? QStringLiteral(".") : at;
            place.m_name = name;
            place.m_exists = true;
            place.m_entry = entry;
            place.m_shared = shared;
            place.m_openFile = openFile;
            return place;
        }
        if (!S_ISDIR(entry.st_mode))
            throw ErrnoError(ENOTDIR);
        const int next = ::openat(folder.fd(), entryName.constData(), FolderFlags);
        if (next < 0) {
            if ((errno == ELOOP || errno == ENOTDIR || errno == ENOENT) && ++retries < 16) {
                parts.push_front(name);
                continue;
            }
            throw ErrnoError(errno);
        }
        folder.reset(next);
        shared = shared || isShared(next);
        at = joinedText(at, name);
    }
    throw ErrnoError(EISDIR);
}

QString RealPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    std::deque<QString> parts;
    pushFront(parts, path);
    if (!path.startsWith(u'/'))
        pushFront(parts, QDir::currentPath());
    QString done = QStringLiteral("/");
    bool existing = true;
    int links = 0;
    while (!parts.empty()) {
        const QString name = parts.front();
        parts.pop_front();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // What is done is real, so its parent is the one the system goes
            // to; back from a part still to be made, it may be there again.
            done = FolderOf(done);
            struct stat entry {};
            existing = ::lstat(QFile::encodeName(done).constData(), &entry) == 0;
            continue;
        }
        const QString next = joined(done, name);
        struct stat entry {};
        if (existing && ::lstat(QFile::encodeName(next).constData(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
            ++links <= MostLinks) {
            const QString target = LinkTarget(next);
            if (!target.isEmpty()) {
                pushFront(parts, target);
                done = QStringLiteral("/");
                continue;
            }
        }
        // Below a part that is not there, nothing is a link yet.
        if (existing && ::lstat(QFile::encodeName(next).constData(), &entry) != 0)
            existing = false;
        done = next;
    }
    return done;
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString LinkTarget(const QString &link)
{
    const QString to = readLinkAt(AT_FDCWD, QFile::encodeName(link).constData());
    if (to.isEmpty())
        return {};
    return to.startsWith(u'/') ? to : joined(FolderOf(link), to);
}

bool SameEntry(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const Existing x = existingPart(a);
    const Existing y = existingPart(b);
    struct stat first {};
    struct stat second {};
    return x.rest == y.rest && ::stat(QFile::encodeName(x.path).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(y.path).constData(), &second) == 0 && SameFile(first, second);
}

} // namespace platform::app
