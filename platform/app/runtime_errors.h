#pragma once

// The runtime's errors (files, conversions) in the numbering the program's
// handlers test, beside the database ones of platform::err: the one table
// of them, with their descriptions.

#include "platform/app/error.h"

#include <QString>

class QFileDevice;
class QIODevice;

namespace platform {

namespace rterr {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int InvalidPicture = 481;
} // namespace rterr

namespace app {

// The error with the runtime's description of its number.
platform::Error RuntimeError(int number);

platform::Error OpenForReadingError(const QFileDevice &file, const QString &path);
platform::Error OpenForWritingError(const QFileDevice &file, const QString &path);
platform::Error ReadError(const QIODevice &device);
platform::Error WriteError(const QIODevice &device);

// Whether the error is the runtime's full disk.
bool IsDiskFull(const std::exception &e);

// The runtime's full disk, met while writing the file at path(): the
// folder that holds it is on the disk that is full.
class DiskFullError : public platform::Error {
public:
    explicit DiskFullError(const QString &path);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The file whose writing met the full disk; "" when the error does not say.
QString FullDiskPath(const std::exception &e);
// The error of a failed system call, from its errno.
platform::Error ErrnoError(int error);

} // namespace app

} // namespace platform
