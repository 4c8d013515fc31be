/*
 * Turns failures of Qt devices and of system calls into platform::Error values with the numbers of
 * rterr. Each builder picks a number from the failed object's state, from the disk or from errno,
 * and hands it to RuntimeError(), which adds the text, so number and description stay paired. The
 * builders return the error and leave the throwing to the caller. IsDiskFull() and FullDiskPath()
 * work the other way, reading a caught exception by its dynamic type.
 */
#include "platform/app/runtime_errors.h"

#include <QFileDevice>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace platform::app {

namespace {

QString descriptionOf(int number)
{
    switch (number) {
    case rterr::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case rterr::Overflow:
        return QStringLiteral("Overflow");
    case rterr::OutOfMemory:
        return QStringLiteral("Out of memory");
    case rterr::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case rterr::FileNotFound:
        return QStringLiteral("File not found");
    case rterr::FileAlreadyExists:
        return QStringLiteral("File already exists");
    case rterr::DiskFull:
        return QStringLiteral("Disk full");
    case rterr::InputPastEndOfFile:
        return QStringLiteral("Input past end of file");
    case rterr::PermissionDenied:
        return QStringLiteral("Permission denied");
    case rterr::PathNotFound:
        return QStringLiteral("Path not found");
    case rterr::InvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case rterr::InvalidPicture:
        return QStringLiteral("Invalid picture");
    // PathFileAccessError (75) has no case of its own and lands here with every number not listed,
    // so a new number needs a case or it gets this text.
    default:
        return QStringLiteral("Path/File access error");
    }
}

int numberOf(const QIODevice &device)
{
    // A device that is not a file casts to null and gets 75. QFile reports a write that found no
    // space as ResourceError.
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    if (file && file->error() == QFileDevice::ResourceError)
        return rterr::DiskFull;
    return rterr::PathFileAccessError;
}

} // namespace

platform::Error RuntimeError(int number)
{
    return platform::Error(number, descriptionOf(number));
}

platform::Error OpenForReadingError(const QFileDevice &file, const QString &path)
{
    // Asked of the disk first, so that a missing file gives 53 whatever error the device holds. A
    // link that leads nowhere counts as missing.
    if (!QFileInfo::exists(path))
        return RuntimeError(rterr::FileNotFound);
    if (file.error() == QFileDevice::PermissionsError)
        return RuntimeError(rterr::PermissionDenied);
    return RuntimeError(rterr::PathFileAccessError);
}

platform::Error OpenForWritingError(const QFileDevice &file, const QString &path)
{
    // The folder is tested, not the file, which need not exist yet: writing "a/new.txt" without a
    // folder "a" gives 76.
    if (!QFileInfo(path).absoluteDir().exists())
        return RuntimeError(rterr::PathNotFound);
    if (file.error() == QFileDevice::PermissionsError)
        return RuntimeError(rterr::PermissionDenied);
    return RuntimeError(rterr::PathFileAccessError);
}

platform::Error ReadError(const QIODevice &device)
{
    Q_UNUSED(device);
    return RuntimeError(rterr::InputPastEndOfFile);
}

platform::Error WriteError(const QIODevice &device)
{
    return RuntimeError(numberOf(device));
}

bool IsDiskFull(const std::exception &e)
{
    const auto *error = dynamic_cast<const platform::Error *>(&e);
    return error && error->number() == rterr::DiskFull;
}

// The base carries number 61, so IsDiskFull() accepts this type as well as a plain error 61; only
// this type gives FullDiskPath() a path.
DiskFullError::DiskFullError(const QString &path)
    : platform::Error(RuntimeError(rterr::DiskFull)), m_path(path)
{
}

QString FullDiskPath(const std::exception &e)
{
    const auto *error = dynamic_cast<const DiskFullError *>(&e);
    return error ? error->path() : QString();
}

platform::Error ErrnoError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return RuntimeError(rterr::DiskFull);
    case EACCES:
    case EPERM:
    case EROFS:
        return RuntimeError(rterr::PermissionDenied);
    case EEXIST:
        return RuntimeError(rterr::FileAlreadyExists);
    // A missing name gives 76 here, not the 53 of OpenForReadingError(): errno does not tell
    // whether the file or its folder is missing.
    case ENOENT:
    case ENOTDIR:
        return RuntimeError(rterr::PathNotFound);
    default:
        return RuntimeError(rterr::PathFileAccessError);
    }
}

} // namespace platform::app
