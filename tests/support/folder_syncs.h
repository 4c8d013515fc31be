#pragma once

// The flushes of a file's folder while a writer runs, and what stood under
// the file's name at each: for the tests that a file is on the disk under
// its name when its writer returns.

#include "platform/app/folder.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace testsupport {

class FolderSyncWatch {
public:
    // The file's folder must exist.
    explicit FolderSyncWatch(const QString &file) : m_file(QFile::encodeName(file))
    {
        struct stat folder {};
        if (::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &folder) == 0)
            m_folder = folder;
        m_previous = platform::app::setFolderSyncCall([this](int fd) {
            struct stat synced {};
            struct stat named {};
            if (::fstat(fd, &synced) == 0 && synced.st_dev == m_folder.st_dev &&
                synced.st_ino == m_folder.st_ino) {
                const std::lock_guard lock(m_mutex);
                m_named.push_back(::lstat(m_file.constData(), &named) == 0 ? named.st_ino : 0);
            }
            return ::fsync(fd);
        });
    }
    ~FolderSyncWatch() { platform::app::setFolderSyncCall(m_previous); }
    FolderSyncWatch(const FolderSyncWatch &) = delete;
    FolderSyncWatch &operator=(const FolderSyncWatch &) = delete;

    // How often the folder was flushed.
    size_t syncs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_named.size();
    }
    // Whether the folder was flushed once the file it holds now had its name.
    bool syncedUnderItsName() const
    {
        struct stat now {};
        if (::lstat(m_file.constData(), &now) != 0)
            return false;
        const std::lock_guard lock(m_mutex);
        for (const ino_t named : m_named)
            if (named == now.st_ino)
                return true;
        return false;
    }

private:
    QByteArray m_file;
    struct stat m_folder {};
    mutable std::mutex m_mutex;
    std::vector<ino_t> m_named;
    platform::app::FolderSyncCall m_previous;
};

} // namespace testsupport
