#include "platform/app/pipe_writer.h"

#include "platform/app/new_file.h"
#include "platform/app/paths.h"
#include "platform/app/regular_file.h"

#include <QScopeGuard>

#include <chrono>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

namespace platform::app {

using namespace detail;

namespace {

std::chrono::milliseconds &stalledPipeWait()
{
    static std::chrono::milliseconds wait{5000};
    return wait;
}

// Written through a descriptor that never waits: a reader that takes
// nothing for a while is given up on, one that has gone is said, and
// neither ends the program with a signal.
void writeWithoutWaitingForEver(int fd, const QByteArray &bytes, const Place &place)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    sigset_t pending;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    const auto restore = qScopeGuard([&] {
        if (!wasPending) {
            const timespec now{};
            while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
    const auto stopped = [&](const QString &why) {
        return platform::Error(rterr::PathFileAccessError,
                               QStringLiteral("Nothing more could be written to the %1 %2: %3")
                                   .arg(KindOfEntry(place.entry().st_mode), place.path(), why));
    };
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = writeSome(fd, data, left);
        if (written > 0) {
            data += written;
            left -= size_t(written);
            continue;
        }
        if (written == 0)
            throw ErrnoError(ENOSPC);
        if (errno == EINTR)
            continue;
        if (errno == EPIPE)
            throw stopped(QStringLiteral("its reader has closed it."));
        if (errno != EAGAIN)
            throw ErrnoError(errno);
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, int(stalledPipeWait().count()));
        if (polled == 0)
            throw stopped(QStringLiteral("its reader has stopped reading."));
        if (polled < 0 && errno != EINTR)
            throw ErrnoError(errno);
    }
}

} // namespace

namespace detail {

void writeInPlace(const Place &place, const QByteArray &bytes)
{
    if (!place.trusts(place.entry().st_uid))
        throw platform::Error(rterr::PermissionDenied,
                              QStringLiteral("The %1 %2 is another user's: nothing was written to it.")
                                  .arg(KindOfEntry(place.entry().st_mode), place.path()));
    const QByteArray name = encoded(place.name());
    // A pipe held open by a process is reached through its link in /proc,
    // and found to be the one looked at as any other.
    const int follow = place.isOpenFile() ? 0 : O_NOFOLLOW;
    const int fd =
        ::openat(place.folder(), name.constData(), O_WRONLY | follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(place.entry().st_mode))
            throw platform::Error(
                rterr::PathFileAccessError,
                QStringLiteral("Nothing reads from the named pipe (FIFO) %1: nothing was written to it.")
                    .arg(place.path()));
        if (errno == ELOOP)
            throw platform::Error(rterr::PermissionDenied, QStringLiteral("%1 is a link").arg(place.path()));
        throw ErrnoError(errno);
    }
    Unfinished file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        throw ErrnoError(errno);
    if (!SameFile(opened, place.entry()))
        throw platform::Error(
            rterr::PathFileAccessError,
            QStringLiteral("%1 was replaced while it was opened: nothing was written to it.")
                .arg(place.path()));
    writeWithoutWaitingForEver(fd, bytes, place);
    file.close();
}

} // namespace detail

std::chrono::milliseconds setStalledPipeWait(std::chrono::milliseconds wait)
{
    return std::exchange(stalledPipeWait(), wait);
}

} // namespace platform::app
