#include "platform/app/background_commits.h"

#include "platform/app/folder.h"
#include "platform/app/folder_sync.h"
#include "platform/app/runtime_errors.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::app {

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
                (void)detail::syncEntries(folder.fd());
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

bool BackgroundCommits::handOver(const Folder &folder, const QString &name, const QByteArray &bytes)
{
    if (!activeCommits)
        return false;
    activeCommits->m_worker->handOver(folder.filePath(name), folder, name, bytes);
    return true;
}

bool BackgroundCommits::handOver(const QString &path, const QByteArray &bytes)
{
    if (!activeCommits)
        return false;
    activeCommits->m_worker->handOver(path, {}, {}, bytes);
    return true;
}

QList<BackgroundCommits::Failure> BackgroundCommits::finish()
{
    return m_worker->finish();
}

} // namespace platform::app
