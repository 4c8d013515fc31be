#pragma once

// Errors of the runtime (files, conversions) in the numbering the program's
// handlers test, beside the database ones of platform::err.

#include "platform/app/error.h"

#include <QString>

class QFileDevice;
class QIODevice;

namespace store {

namespace rterr {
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
} // namespace rterr

platform::Error RuntimeError(int number);

platform::Error OpenForReadingError(const QFileDevice &file, const QString &path);
platform::Error OpenForWritingError(const QFileDevice &file, const QString &path);
platform::Error ReadError(const QIODevice &device);
platform::Error WriteError(const QIODevice &device);

} // namespace store
