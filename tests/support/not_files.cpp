/*
 * Puts a pipe, a socket and a folder on the disk, lists them together with /dev/null, and builds
 * the refusal text expected for each. The pipe has its own thread, which sleeps on a condition
 * variable and wakes now and then to let a stuck reader go; the destructor stops it through a flag
 * under the shared mutex. A system call that fails during the setup shows only in made(), so ask
 * that before using the entries.
 */
#include "tests/support/not_files.h"

#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

GuardedPipe::GuardedPipe(const QString &path) : m_path(path)
{
    m_made = ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (m_made)
        m_guard = std::thread([this] { guard(); });
}

GuardedPipe::~GuardedPipe()
{
    {
        // Set under the lock, so that the guard cannot read the old flag, miss the notify and
        // sleep out its whole wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    // The thread uses the members, so it must end before they go; it never started if mkfifo
    // failed.
    if (m_guard.joinable())
        m_guard.join();
    QFile::remove(m_path);
}

// A reader waiting in its open counts as a reader, so a writer that does
// not wait gets in, and its close ends every read with the end of the pipe.
// Without a reader the open fails and nothing happens.
void GuardedPipe::guard()
{
    const QByteArray name = QFile::encodeName(m_path);
    std::unique_lock<std::mutex> lock(m_mutex);
    auto patience = std::chrono::seconds(5);
    // The wait releases the mutex while it sleeps and returns the flag, so a timeout leads to a
    // try at the pipe: after five seconds first, then about every second.
    while (!m_stop.wait_for(lock, patience, [this] { return m_stopping; })) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_waitedOn = true;
            ::close(fd);
        }
        patience = std::chrono::seconds(1);
    }
}

BoundSocket::BoundSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is too long as well, because the path needs its closing zero; made() is then
    // false.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

BoundSocket::~BoundSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

NotFiles::NotFiles(const ScratchDir &scratch, const QString &extension)
    : m_pipe(scratch.file(QStringLiteral("pipe") + extension)),
      m_socket(scratch.file(QStringLiteral("socket") + extension))
{
    const QString folder = scratch.file(QStringLiteral("folder") + extension);
    m_folder = QDir().mkpath(folder);
    m_entries = {
        {"named pipe", scratch.file(QStringLiteral("pipe") + extension),
         QStringLiteral("a named pipe (FIFO)")},
        {"socket", scratch.file(QStringLiteral("socket") + extension), QStringLiteral("a socket")},
        {"folder", folder, QStringLiteral("a folder")},
        {"device", QStringLiteral("/dev/null"), QStringLiteral("a device")},
    };
}

QString NotFiles::refusal(const QString &role, const Entry &entry)
{
    // One call with three arguments fills the places in a single pass, so a "%1" inside a path
    // stays as it is.
    return QStringLiteral("The %1 \"%2\" cannot be opened: it is %3, not an ordinary file.")
        .arg(role, entry.path, entry.kind);
}

} // namespace testsupport
