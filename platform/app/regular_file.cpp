#include "platform/app/regular_file.h"

#include "platform/app/runtime_errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::app {

namespace {

// What the mode shows, when it is not a regular file; "" when it is.
QString notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("something other than a file");
}

[[noreturn]] void refuse(const QString &path, const QString &role, const QString &what)
{
    throw platform::Error(rterr::PathFileAccessError,
                          QStringLiteral("The %1 \"%2\" cannot be opened: it is %3, not an ordinary file.")
                              .arg(role, path, what));
}

} // namespace

int OpenRegularFile(const QString &path, const QString &role)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return -1;
    // A device is refused before it is opened: opening some of them acts.
    if (const QString what = notRegular(before.st_mode); !what.isEmpty())
        refuse(path, role, what);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (const QString what = notRegular(opened.st_mode); !what.isEmpty()) {
        ::close(fd);
        refuse(path, role, what);
    }
    // Reads of a regular file never wait anyway; the flag goes for the caller's sake.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void CheckRegularFile(const QString &path, const QString &role)
{
    const int fd = OpenRegularFile(path, role);
    if (fd >= 0)
        ::close(fd);
}

} // namespace platform::app
