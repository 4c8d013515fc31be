#pragma once

// The threads that commit many files in the background.

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <memory>

namespace platform::app {

class Folder;

// While one exists, deferred files are committed by threads of their own:
// commit() hands the bytes over and returns, so the caller goes on making
// the next file while the disk takes this one. Files are committed in the
// order they were handed over where they share a name, each still whole or
// not at all. After a full disk nothing more is written, and the next
// commit() throws it; any other failure belongs to its own file and is
// returned by finish(). The write call of setWriteCall() is then made on
// those threads. Made and used by one thread; the newest one takes the
// files.
class BackgroundCommits {
public:
    enum class Work { Commit, Removal, Copy };
    struct Failure {
        QString path; // the file written, removed or copied onto
        std::exception_ptr error;
        Work work = Work::Commit;
        QString from; // what a copy copies
    };

    // Creating and renaming files in one folder takes turns in the kernel;
    // writing them out does not.
    static constexpr int Threads = 4;

    BackgroundCommits();
    // Waits for what was handed over; what failed is dropped.
    ~BackgroundCommits();
    BackgroundCommits(const BackgroundCommits &) = delete;
    BackgroundCommits &operator=(const BackgroundCommits &) = delete;

    // Removes the entry, in turn with the files of its name handed over
    // after it.
    void remove(const Folder &folder, const QString &name);
    // Copies the file onto the name in the folder, replacing its entry.
    void copy(const QString &from, const Folder &folder, const QString &name);

    // Hands a file of the user's choosing, named by its path, to the newest
    // set, which shares the bytes; false when none runs.
    static bool handOver(const QString &path, const QByteArray &bytes);

    // Waits until every file handed over is committed or failed. Throws a
    // full disk; returns the other failures in the order of their files.
    QList<Failure> finish();

private:
    friend class Folder;
    friend void SettleBackgroundWork(const QString &path);
    class Worker;
    // Hands the file to the newest set; false when none runs.
    static bool handOver(const Folder &folder, const QString &name, const QByteArray &bytes);
    std::unique_ptr<Worker> m_worker;
    BackgroundCommits *m_outer;
};

// A file written directly while background commits run first waits for
// the work handed over under its name (an old file's removal).
void SettleBackgroundWork(const QString &path);

} // namespace platform::app
