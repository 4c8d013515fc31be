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
#include <deque>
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

ssize_t writeSome(int fd, const char *data, size_t size)
{
    const WriteCall &call = writeCall();
    return call ? call(fd, data, size) : ::write(fd, data, size);
}

// Closes the descriptor and, unless released, removes the file it was
// opened on: a failed commit leaves nothing of its own behind.
class Unfinished {
public:
    Unfinished(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~Unfinished()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    Unfinished(const Unfinished &) = delete;
    Unfinished &operator=(const Unfinished &) = delete;

    int fd() const { return m_fd; }
    // Close errors count: a file system may report a full disk only then.
    void close()
    {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            throw ErrnoError(errno);
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    QByteArray m_path;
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
    Unfinished file(fd, {});
    writeAll(fd, bytes);
    file.close();
}

QByteArray unfinishedName(const QString &fileName)
{
    // Short enough for any file system, whatever the target's name.
    return QFile::encodeName(UnfinishedPrefix + fileName.left(64) + u'-' +
                             QString::number(QRandomGenerator::global()->generate(), 36));
}

// The bytes, then the mode (if one is given) and the way to the disk the
// commit asks for.
void writeOut(int fd, const QByteArray &bytes, int mode, Durability durability, bool startWriting)
{
    writeAll(fd, bytes);
    if (mode >= 0)
        (void)::fchmod(fd, mode_t(mode));
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        throw ErrnoError(errno);
    // Started now, the file's way to the disk overlaps the next files;
    // SyncFolder() then mostly finds it there.
    if (startWriting)
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// A file of a new name is made without a name and linked into the folder
// once whole: one change of the folder instead of two, and nothing to clean
// up after a kill. False when the system cannot do it (no such files on
// this file system, no /proc, the name taken meanwhile): the caller then
// takes the way through a temporary name.
bool linkNewFile(const QByteArray &folder, const QByteArray &targetPath, const QByteArray &bytes,
                 Durability durability, bool startWriting, int mode)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)
            return false;
        throw ErrnoError(errno);
    }
    Unfinished file(fd, {});
    writeOut(fd, bytes, mode, durability, startWriting);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, targetPath.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOSPC || errno == EDQUOT)
            throw ErrnoError(errno);
        return false;
    }
    // The name is new: a file whose last bytes may be lost takes it away.
    try {
        file.close();
    } catch (...) {
        (void)::unlink(targetPath.constData());
        throw;
    }
    return true;
}

// Puts the bytes under the path as a whole new file: linked in once whole,
// or written to a temporary name beside it and renamed into place. Returns
// the folder that took the file, "" for a device. A mode given is the new
// file's; otherwise a replaced file keeps its own.
QByteArray putBytes(const QString &path, const QByteArray &bytes, Durability durability, bool startWriting,
                    Existing existing, int mode)
{
    QByteArray targetPath = QFile::encodeName(path);
    struct stat old {};
    bool haveOld = ::lstat(targetPath.constData(), &old) == 0;
    // A link is followed: the file it names is the one replaced.
    if (existing == Existing::Followed && haveOld && S_ISLNK(old.st_mode)) {
        const QFileInfo link(path);
        if (link.exists()) {
            targetPath = QFile::encodeName(link.symLinkTarget());
            haveOld = ::stat(targetPath.constData(), &old) == 0;
        }
    }
    if (existing == Existing::Followed && haveOld && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode) &&
        !S_ISLNK(old.st_mode)) {
        writeInPlace(targetPath, bytes);
        return {};
    }
    // Otherwise the rename below takes the place of whatever entry has the
    // name, without opening it.

    const qsizetype slash = targetPath.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray("./") : targetPath.left(slash + 1);
    if (!haveOld && linkNewFile(folder, targetPath, bytes, durability, startWriting, mode))
        return folder;
    const QString fileName = QFile::decodeName(targetPath.mid(slash + 1));
    QByteArray partPath;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        partPath = folder + unfinishedName(fileName);
        fd = ::open(partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16))
            throw ErrnoError(errno);
    }
    Unfinished part(fd, partPath);
    // The new file keeps the old one's permissions.
    if (mode < 0 && haveOld && S_ISREG(old.st_mode))
        mode = int(old.st_mode & 07777);
    writeOut(fd, bytes, mode, durability, startWriting);
    part.close();
    if (::rename(partPath.constData(), targetPath.constData()) != 0)
        throw ErrnoError(errno);
    part.release();
    return folder;
}

// A full disk names the file it stopped, so that its writer can tell which
// disk it is.
QByteArray commitBytes(const QString &path, const QByteArray &bytes, Durability durability, bool startWriting,
                       Existing existing, int mode = -1)
{
    try {
        return putBytes(path, bytes, durability, startWriting, existing, mode);
    } catch (const DiskFullError &) {
        throw;
    } catch (const std::exception &e) {
        if (IsDiskFull(e))
            throw DiskFullError(path);
        throw;
    }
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

    void handOver(const QString &path, QByteArray bytes, Existing existing, Work work = Work::Commit,
                  const QString &from = {})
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
            Job{path, std::move(name), std::move(bytes), work, from, existing, m_handedOver++});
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
        QByteArray bytes;
        Work work = Work::Commit;
        QString from;
        Existing existing = Existing::Followed;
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
            QByteArray folder;
            try {
                folder = work(job);
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                lane.busy = false;
                if (!folder.isEmpty()) {
                    m_unsyncedFolders.insert(folder);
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

    // The folder of a file written, "" for other work.
    static QByteArray work(const Job &job)
    {
        switch (job.work) {
        case Work::Commit:
            return commitBytes(job.path, job.bytes, Durability::Deferred, true, job.existing);
        case Work::Removal:
            if (::unlink(QFile::encodeName(job.path).constData()) != 0 && errno != ENOENT)
                throw ErrnoError(errno);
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
            return commitBytes(job.path, bytes, Durability::Deferred, true, job.existing,
                               int(from.st_mode & 07777));
        }
        }
        return {};
    }

    // The journal of the file system is committed now and then while the
    // files are still coming, so that the one flush their writer waits for
    // at its end (SyncFolder) finds little left to do. Failures here are
    // that flush's to report.
    void syncNowAndThen()
    {
        for (;;) {
            QSet<QByteArray> folders;
            {
                std::unique_lock lock(m_mutex);
                m_syncWake.wait(lock, [&] { return m_closing || m_unsynced >= SyncEvery; });
                if (m_closing)
                    return;
                folders = std::exchange(m_unsyncedFolders, {});
                m_unsynced = 0;
            }
            for (const QByteArray &folder : std::as_const(folders)) {
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd >= 0) {
                    (void)::fsync(fd);
                    ::close(fd);
                }
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_room;
    std::condition_variable m_idle;
    std::array<Lane, Lanes> m_lanes;
    std::condition_variable m_syncWake;
    QSet<QByteArray> m_unsyncedFolders;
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

void BackgroundCommits::remove(const QString &path)
{
    m_worker->handOver(path, {}, Existing::Replaced, Work::Removal);
}

void BackgroundCommits::copy(const QString &from, const QString &to, Existing existing)
{
    m_worker->handOver(to, {}, existing, Work::Copy, from);
}

QList<BackgroundCommits::Failure> BackgroundCommits::finish()
{
    return m_worker->finish();
}

TextFile::TextFile(const QString &path, Durability durability, Existing existing)
    : m_path(path), m_durability(durability), m_existing(existing)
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
    if (m_durability == Durability::Deferred && activeCommits) {
        activeCommits->m_worker->handOver(m_path, std::exchange(m_buffer, {}), m_existing);
    } else {
        WriteFileBytes(m_path, m_buffer, m_durability, m_existing);
    }
    m_committed = true;
    m_buffer.clear();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability, Existing existing)
{
    SettleBackgroundWork(path);
    commitBytes(path, bytes, durability, false, existing);
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

namespace {

void onEach(const QByteArray &path, int flags, int (*work)(int))
{
    // Never waits on a pipe's other end, and never leaves through a link.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // A file gone since, a link put in its place, or one the program cannot
    // even read, is none it wrote.
    if (fd < 0 && (errno == ENOENT || errno == EACCES || errno == EPERM || errno == ELOOP))
        return;
    if (fd < 0)
        throw ErrnoError(errno);
    Unfinished file(fd, {});
    struct stat entry {};
    if (::fstat(fd, &entry) != 0)
        throw ErrnoError(errno);
    if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
        return;
    if (work(fd) != 0)
        throw ErrnoError(errno);
    file.close();
}

} // namespace

void SyncFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw RuntimeError(rterr::PathNotFound);
    QList<QByteArray> files;
    // The folder's own entry too: it may be new.
    QList<QByteArray> folders{QFile::encodeName(folder),
                              QFile::encodeName(QFileInfo(folder).absoluteDir().absolutePath())};
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        (it.fileInfo().isDir() ? folders : files) << QFile::encodeName(path);
    }
    // Shared among a few threads: the waits of one file do not hold up the
    // next.
    const auto each = [](const QList<QByteArray> &paths, int flags, int (*work)(int)) {
        constexpr qsizetype Threads = 4;
        std::mutex mutex;
        std::exception_ptr failure;
        const auto share = [&](qsizetype first) {
            try {
                for (qsizetype i = first; i < paths.size(); i += Threads)
                    onEach(paths[i], flags, work);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        qsizetype first = 0;
        try {
            for (; first < std::min(Threads, paths.size()); ++first)
                threads.emplace_back(share, first);
        } catch (...) {
            // A thread that could not start: its share is done here.
            for (; first < std::min(Threads, paths.size()); ++first)
                share(first);
        }
        for (std::thread &thread : threads)
            thread.join();
        if (failure)
            std::rethrow_exception(failure);
    };
    // The files' bytes are written out, all started before any is waited
    // for, without a flush of the disk's cache each; the flush of each
    // folder then commits the file system's journal once, with the files'
    // sizes and places and the new names in it. Only this folder's files are
    // waited for, not everything else the disk has to write.
    each(files, O_RDONLY, [](int fd) {
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        return 0;
    });
    each(files, O_RDONLY, [](int fd) {
        const int done = ::sync_file_range(
            fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        // A file system that cannot write a range out flushes the file.
        return done != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) ? ::fdatasync(fd)
                                                                                        : done;
    });
    each(folders, O_RDONLY | O_DIRECTORY, [](int fd) { return ::fsync(fd); });
}

bool IsUnfinishedFile(const QString &fileName)
{
    return fileName.startsWith(UnfinishedPrefix);
}

void RemoveUnfinishedFiles(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({UnfinishedPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

WriteCall setWriteCall(WriteCall call)
{
    return std::exchange(writeCall(), std::move(call));
}

} // namespace platform::app
