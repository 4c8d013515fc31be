#include "platform/app/regular_file.h"

#include "platform/app/runtime_errors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::app {

namespace {

[[noreturn]] void refuse(const QString &path, const QString &role, const QString &what)
{
    throw platform::Error(rterr::PathFileAccessError,
                          QStringLiteral("The %1 \"%2\" cannot be opened: it is a %3, not an ordinary file.")
                              .arg(role, path, what));
}

} // namespace

QString KindOfEntry(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("device");
    return QStringLiteral("special file");
}

int OpenRegularFile(const QString &path, const QString &role)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return -1;
    // A device is refused before it is opened: opening some of them acts.
    if (const QString what = KindOfEntry(before.st_mode); !what.isEmpty())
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
    if (const QString what = KindOfEntry(opened.st_mode); !what.isEmpty()) {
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
