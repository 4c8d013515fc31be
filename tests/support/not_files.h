#pragma once

// Things that stand under a file's name but are no file: a named pipe, a
// socket, a folder and a device, for the tests of every place where the
// user chooses a file to read.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class ScratchDir;

// A named pipe that keeps no reader waiting for ever: a reader that opened
// it is let go within seconds (a writer opens it and closes it again, so the
// read ends), and the pipe says so. A test of code that must never read it
// then fails instead of hanging.
class GuardedPipe {
public:
    explicit GuardedPipe(const QString &path);
    ~GuardedPipe();
    GuardedPipe(const GuardedPipe &) = delete;
    GuardedPipe &operator=(const GuardedPipe &) = delete;

    bool made() const { return m_made; }
    // Whether something had opened it for reading and was let go.
    bool waitedOn() const { return m_waitedOn; }

private:
    void guard();

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_waitedOn{false};
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_guard;
};

// A socket bound at the path, for as long as the object lives.
class BoundSocket {
public:
    explicit BoundSocket(const QString &path);
    ~BoundSocket();
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;

    bool made() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// One of each inside the scratch folder, under names ending in the
// extension given (".ged"), and /dev/null.
class NotFiles {
public:
    struct Entry {
        const char *what;
        QString path;
        QString kind; // as the program names it: "a named pipe (FIFO)"
    };

    NotFiles(const ScratchDir &scratch, const QString &extension);

    bool made() const { return m_pipe.made() && m_socket.made() && m_folder; }
    const std::vector<Entry> &entries() const { return m_entries; }
    bool pipeWaitedOn() const { return m_pipe.waitedOn(); }

    // The refusal the program gives, with the role it names the file by
    // ("GEDCOM file").
    static QString refusal(const QString &role, const Entry &entry);

private:
    GuardedPipe m_pipe;
    BoundSocket m_socket;
    bool m_folder = false;
    std::vector<Entry> m_entries;
};

} // namespace testsupport
