#include "platform/app/textfile.h"

#include "platform/app/runtime_errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace platform::app {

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

// Closes the descriptor and, unless released, removes the file it was
// opened on, by its name in the folder it was made in: a failed commit
// leaves nothing of its own behind, and nothing of anybody else's goes.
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

void commitAt(const Folder &folder, const QString &fileName, const QByteArray &bytes, Durability durability,
              bool startWriting, int mode = -1)
{
    namingFullDisk(folder.filePath(fileName),
                   [&] { putAt(folder, fileName, bytes, durability, startWriting, mode); });
}

// The folder of a path, opened through whatever links lead to it.
Folder folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return Folder::open(slash < 0    ? QStringLiteral(".")
                        : slash == 0 ? QStringLiteral("/")
                                     : path.left(slash));
}

// A file of the user's own choosing: a link stands for the file it leads
// to, a device is written in place. Returns the folder that took the file,
// none for a device.
Folder commitPath(const QString &path, const QByteArray &bytes, Durability durability, bool startWriting)
{
    QString target = path;
    struct stat old {};
    bool haveOld = ::lstat(encoded(target).constData(), &old) == 0;
    if (haveOld && S_ISLNK(old.st_mode)) {
        const QFileInfo link(path);
        if (link.exists()) {
            target = link.symLinkTarget();
            haveOld = ::stat(encoded(target).constData(), &old) == 0;
        }
    }
    if (haveOld && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode) && !S_ISLNK(old.st_mode)) {
        writeInPlace(encoded(target), bytes);
        return {};
    }
    Folder folder = folderOf(target);
    commitAt(folder, target.mid(target.lastIndexOf(u'/') + 1), bytes, durability, startWriting);
    return folder;
}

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
                return commitPath(job.path, job.bytes, Durability::Deferred, true);
            commitAt(job.folder, job.fileName, job.bytes, Durability::Deferred, true);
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
            commitAt(job.folder, job.fileName, bytes, Durability::Deferred, true, int(from.st_mode & 07777));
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

QList<BackgroundCommits::Failure> BackgroundCommits::finish()
{
    return m_worker->finish();
}

TextFile::TextFile(const QString &path, Durability durability) : m_path(path), m_durability(durability) {}

TextFile::TextFile(const Folder &folder, const QString &name, Durability durability)
    : m_path(folder.filePath(name)), m_folder(folder), m_name(name), m_durability(durability)
{
}

void TextFile::write(const QString &text)
{
    const qsizetype used = m_buffer.size();
    m_buffer.resize(used + m_encoder.requiredSpace(text.size()));
    char *end = m_encoder.appendToBuffer(m_buffer.data() + used, text);
    m_buffer.truncate(end - m_buffer.constData());
}

void TextFile::commit()
{
    if (m_committed)
        return;
    if (m_folder.isOpen() && m_durability == Durability::Deferred)
        m_folder.commitFile(m_name, std::exchange(m_buffer, {}));
    else if (m_folder.isOpen())
        m_folder.writeFile(m_name, m_buffer, m_durability);
    else if (m_durability == Durability::Deferred && activeCommits)
        activeCommits->m_worker->handOver(m_path, {}, {}, std::exchange(m_buffer, {}));
    else
        WriteFileBytes(m_path, m_buffer, m_durability);
    m_committed = true;
    m_buffer.clear();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability)
{
    SettleBackgroundWork(path);
    commitPath(path, bytes, durability, false);
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

struct Folder::Handle {
    Handle(int fd, QString path) : fd(fd), path(std::move(path)) {}
    ~Handle() { ::close(fd); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    int fd;
    QString path;
};

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

Folder Folder::open(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), FolderFlags);
    if (fd < 0)
        throw ErrnoError(errno == ELOOP ? ENOTDIR : errno);
    return Folder(std::make_shared<const Handle>(fd, path));
}

Folder Folder::openReal(const QString &realPath, bool make)
{
    if (!realPath.startsWith(u'/'))
        throw ErrnoError(ENOENT);
    int fd = ::open("/", FolderFlags);
    if (fd < 0)
        throw ErrnoError(errno);
    for (const QString &name : realPath.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray entry = encoded(name);
        int next = ::openat(fd, entry.constData(), FolderFlags);
        if (next < 0 && errno == ENOENT && make &&
            (::mkdirat(fd, entry.constData(), 0777) == 0 || errno == EEXIST))
            next = ::openat(fd, entry.constData(), FolderFlags);
        const int error = errno;
        ::close(fd);
        if (next < 0)
            throw ErrnoError(error == ELOOP ? ENOTDIR : error);
        fd = next;
    }
    return Folder(std::make_shared<const Handle>(fd, realPath));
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

Folder Folder::ownFolder(const QString &name) const
{
    // An old file of that name may still be on its way out.
    SettleBackgroundWork(filePath(name));
    const QByteArray entry = encoded(name);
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
        if (sub >= 0)
            return Folder(std::make_shared<const Handle>(sub, filePath(name)));
        if (errno != ELOOP && errno != ENOTDIR && errno != ENOENT)
            throw ErrnoError(errno);
    }
}

void Folder::writeFile(const QString &name, const QByteArray &bytes, Durability durability) const
{
    SettleBackgroundWork(filePath(name));
    commitAt(*this, name, bytes, durability, false);
}

void Folder::commitFile(const QString &name, QByteArray bytes) const
{
    if (activeCommits)
        activeCommits->m_worker->handOver(filePath(name), *this, name, std::move(bytes));
    else
        writeFile(name, bytes, Durability::Deferred);
}

void Folder::remove(const QString &name) const
{
    if (::unlinkat(fd(), encoded(name).constData(), 0) != 0 && errno != ENOENT)
        throw ErrnoError(errno);
}

namespace {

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

} // namespace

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
    forEachEntry(fd(), [&](const QByteArray &name, unsigned char type) {
        type = typeOf(fd(), name, type);
        if (type != DT_DIR && IsUnfinishedFile(QFile::decodeName(name)))
            (void)::unlinkat(fd(), name.constData(), 0);
    });
}

namespace {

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
        for (; first < std::min(Threads, items.size()); ++first)
            threads.emplace_back(share, first);
    } catch (...) {
        // A thread that could not start: its share is done here.
        for (; first < std::min(Threads, items.size()); ++first)
            share(first);
    }
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void Folder::sync() const
{
    std::vector<Folder> folders{*this};
    std::vector<Entry> files;
    // Below this one, only through entries that are folders themselves.
    for (size_t i = 0; i < folders.size(); ++i) {
        const Folder folder = folders[i];
        forEachEntry(folder.fd(), [&](const QByteArray &name, unsigned char type) {
            type = typeOf(folder.fd(), name, type);
            if (type == DT_REG) {
                files.push_back({folder.fd(), name, folder.filePath(QFile::decodeName(name))});
            } else if (type == DT_DIR) {
                const int sub = ::openat(folder.fd(), name.constData(), FolderFlags);
                if (sub >= 0)
                    folders.push_back(Folder(
                        std::make_shared<const Handle>(sub, folder.filePath(QFile::decodeName(name)))));
            }
        });
    }
    // The folder's own entry too: it may be new. The folder that holds it
    // is its "..", wherever the path to it went.
    const int parent = ::openat(fd(), "..", FolderFlags);
    if (parent < 0)
        throw ErrnoError(errno);
    folders.push_back(Folder(std::make_shared<const Handle>(parent, path() + QStringLiteral("/.."))));
    // The files' bytes are written out, all started before any is waited
    // for, without a flush of the disk's cache each; the flush of each
    // folder then commits the file system's journal once, with the files'
    // sizes and places and the new names in it. Only this folder's files are
    // waited for, not everything else the disk has to write.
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
    shareOut(folders, [](const Folder &folder) {
        if (::fsync(folder.fd()) != 0)
            throwAt(folder.filePath(QStringLiteral(".")));
    });
}

void SyncFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        throw RuntimeError(rterr::PathNotFound);
    Folder::open(info.canonicalFilePath()).sync();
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
