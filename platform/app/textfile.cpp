#include "platform/app/textfile.h"

#include "platform/app/runtime_errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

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

} // namespace

TextFile::TextFile(const QString &path, Durability durability) : m_path(path), m_durability(durability) {}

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
    QFileInfo target(m_path);
    // A link is followed: the file it names is the one replaced.
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.symLinkTarget());
    if (!target.absoluteDir().exists())
        throw RuntimeError(rterr::PathNotFound);
    const QByteArray targetPath = QFile::encodeName(target.absoluteFilePath());
    if (target.exists() && !target.isFile() && !target.isDir()) {
        writeInPlace(targetPath, m_buffer);
        m_committed = true;
        m_buffer.clear();
        return;
    }

    const QByteArray folder = QFile::encodeName(target.absolutePath()) + '/';
    QByteArray partPath;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        partPath = folder + unfinishedName(target.fileName());
        fd = ::open(partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16))
            throw ErrnoError(errno);
    }
    Unfinished part(fd, partPath);
    writeAll(fd, m_buffer);
    // The new file keeps the old one's permissions.
    struct stat old {};
    if (::stat(targetPath.constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    if (m_durability == Durability::Synced && ::fdatasync(fd) != 0)
        throw ErrnoError(errno);
    part.close();
    if (::rename(partPath.constData(), targetPath.constData()) != 0)
        throw ErrnoError(errno);
    part.release();
    m_committed = true;
    m_buffer.clear();
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

void SyncFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw RuntimeError(rterr::PathNotFound);
    QList<QByteArray> files;
    QList<QByteArray> folders{QFile::encodeName(folder)};
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isSymLink())
            continue;
        (it.fileInfo().isDir() ? folders : files) << QFile::encodeName(path);
    }
    const auto each = [](const QList<QByteArray> &paths, int flags, int (*work)(int)) {
        for (const QByteArray &path : paths) {
            const int fd = ::open(path.constData(), flags | O_CLOEXEC);
            // A file gone since, or one the program cannot even read, is
            // none it wrote.
            if (fd < 0 && (errno == ENOENT || errno == EACCES || errno == EPERM))
                continue;
            if (fd < 0)
                throw ErrnoError(errno);
            Unfinished file(fd, {});
            if (work(fd) != 0)
                throw ErrnoError(errno);
            file.close();
        }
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
