#pragma once

// Work done with the rights of another user, for the tests of what one
// user can do to another's writes in a folder they share. Only root can
// take another user's rights; the tests that need them skip otherwise.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <exception>
#include <functional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

constexpr uid_t Nobody = 65534;
// A plain user who is not nobody: the one whose writes are attacked.
constexpr uid_t Daemon = 1;

// How the work of asUser() ended.
enum class UserRun { Done, Failed, NoRights, Killed };

// Runs the work in a child process with the rights of the user (as its
// group too); a work that does not end within the seconds is killed.
inline UserRun asUser(uid_t user, const std::function<bool()> &work, unsigned seconds = 30)
{
    const pid_t child = ::fork();
    if (child < 0)
        return UserRun::NoRights;
    if (child == 0) {
        ::alarm(seconds);
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        bool done = false;
        try {
            done = work();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "as user %u: %s\n", unsigned(user), e.what());
        } catch (...) {
        }
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return UserRun::Killed;
    return WEXITSTATUS(status) == 0   ? UserRun::Done
           : WEXITSTATUS(status) == 2 ? UserRun::NoRights
                                      : UserRun::Failed;
}

// A folder that everybody may write and only owners may empty, as /tmp,
// made at the path; the test's folders above it let others pass through.
inline bool makeSharedFolder(const QString &path)
{
    if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), 01777) != 0)
        return false;
    for (QString at = QFileInfo(path).absolutePath(); at != QLatin1String("/");
         at = QFileInfo(at).absolutePath()) {
        struct stat entry {};
        if (::stat(QFile::encodeName(at).constData(), &entry) != 0)
            return false;
        if ((entry.st_mode & S_IXOTH) == 0 &&
            ::chmod(QFile::encodeName(at).constData(), (entry.st_mode & 07777) | 0011) != 0)
            return false;
    }
    return true;
}

// A link at the path to the target, owned by the user.
inline bool plantLink(const QString &target, const QString &link, uid_t owner)
{
    const QByteArray at = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), at.constData()) == 0 &&
           ::lchown(at.constData(), owner, owner) == 0;
}

// Whether a folder above the path lets others than root write it: every
// scratch folder of /tmp lies below one. A test of what is followed below
// a user's own folders makes its own elsewhere, and skips where none is.
inline bool belowFolderOthersMayWrite(const QString &path)
{
    for (QString at = QFileInfo(path).absolutePath(); at != QLatin1String("/");
         at = QFileInfo(at).absolutePath()) {
        struct stat entry {};
        if (::stat(QFile::encodeName(at).constData(), &entry) != 0 || (entry.st_mode & (S_IWOTH | S_IWGRP)))
            return true;
    }
    return false;
}

} // namespace testsupport
