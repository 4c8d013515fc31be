#pragma once

// Inside the program's file writing: a file made whole under its name in a
// folder held open, and what the other parts of it share.

#include "platform/app/fd.h"
#include "platform/app/folder.h"
#include "platform/app/runtime_errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace platform::app::detail {

QByteArray encoded(const QString &name);

// write(2) and close(2) of a file written, or what a test puts in their
// place (setWriteCall, setCloseCall).
ssize_t writeSome(int fd, const char *data, size_t size);
// On Linux the descriptor is gone even when close(2) says EINTR: taken as
// closed, never retried (the number may already be another file's).
bool closeWritten(int fd);

// Closes the descriptor and, unless released, removes the file it was
// opened on, by its name in the folder it was made in: a failed commit
// leaves nothing of its own behind, and nothing of anybody else's goes.
// Without a name, it only closes.
class Unfinished {
public:
    Unfinished(int fd, int folder = -1, QByteArray name = {})
        : m_fd(fd), m_folder(folder), m_name(std::move(name))
    {
    }
    ~Unfinished()
    {
        m_fd.reset();
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    Unfinished(const Unfinished &) = delete;
    Unfinished &operator=(const Unfinished &) = delete;

    int fd() const { return m_fd.fd(); }
    // Close errors count: a file system may report a full disk only then.
    void close()
    {
        if (!closeWritten(m_fd.release()))
            throw ErrnoError(errno);
    }
    void release() { m_name.clear(); }
    void rename(QByteArray name) { m_name = std::move(name); }

private:
    Fd m_fd;
    int m_folder;
    QByteArray m_name;
};

void writeAll(int fd, const QByteArray &bytes);
FileFill bytesFill(const QByteArray &bytes);

// The failure errno holds; a full disk names the entry it stopped at, so
// that the message can say which disk is full.
[[noreturn]] void throwAt(const QString &path);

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

// Puts the file under the name in the folder as a whole new one. It is
// made without a name and only named once whole: a new name is linked to
// it at once, an old one replaced by renaming it from a temporary name, so
// that a kill leaves nothing of it but in that moment. Where the file
// system cannot make such files it is written under a temporary name
// beside it from the start. Whatever entry had the name is replaced without
// being opened, or refused; a folder there stays. A mode given is the new
// file's; otherwise a replaced file of the writer's own with no other name
// keeps its own, and any other is made as new. The fill may run twice.
void putAt(int dir, const QString &path, const QString &fileName, const FileFill &fill, Durability durability,
           bool startWriting, int mode, Existing existing, mode_t made);

// Removes the temporary files that writes killed while they made a file
// left in the folder, of whatever name: the writer's own, plain, with no
// other name, and held by no writer that still runs (each holds a lock on
// its file until it is done). Another user's, a link, or one that a writer
// still fills, stays. Whether any went.
bool removeLeftParts(int folder);

} // namespace platform::app::detail
