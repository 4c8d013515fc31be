#pragma once

// Files the user chooses to read: only a regular file is opened. Opening a
// named pipe for reading waits for a writer, for ever if none comes, and a
// device or socket is nothing a GEDCOM file, album or family file can be.

#include <QString>

#include <sys/types.h>

namespace platform::app {

// What the mode shows, in a message's words ("named pipe (FIFO)",
// "device"...); "" for a regular file.
QString KindOfEntry(mode_t mode);

// Opens the file at the path for reading when it is a regular file (links
// followed) and returns its descriptor, which the caller closes. What stands
// at the path is looked at before it is opened, and the descriptor again
// after, without waiting, so that a pipe put there in between is not waited
// on either. Anything else (a folder, a named pipe, a socket, a device)
// throws platform::Error (Path/File access error) whose description names
// the file as "The {role} \"{path}\"" and says what it is. Returns -1, with
// errno set, when there is nothing at the path or it cannot be opened: the
// caller reports that as it always has.
int OpenRegularFile(const QString &path, const QString &role);

// The same test for a file that another library opens by its path: throws
// as OpenRegularFile does, and returns when the path is a regular file, or
// when there is nothing there to open (left to that library to report).
void CheckRegularFile(const QString &path, const QString &role);

} // namespace platform::app
