#pragma once

// What a path really names: its links resolved, and whether two paths lead
// to the same file or folder.

#include <QString>

namespace platform::app {

// The absolute path with every link along it resolved and "." and ".."
// taken as the system takes them (".." after a link goes up from where the
// link leads). A part that does not exist yet stays as written, after the
// real folder that would hold it; a link that leads nowhere is followed
// too, to where its target would be made.
QString RealPath(const QString &path);

// Whether the two paths lead to one and the same file or folder, told by
// device and inode: another name of a file (a hard link, a symbolic link,
// a folder mounted a second time) is the same file. A path that does not
// exist yet is the same as another where both name the same entry of one
// existing folder.
bool SameEntry(const QString &a, const QString &b);

// The folder that holds what the path names: "/" for an entry at the top,
// "." for a bare name.
QString FolderOf(const QString &path);

// Where the link leads, named from the folder that holds the link; "" when
// the path is no link that can be read (errno says why).
QString LinkTarget(const QString &link);

// As many links as the system follows in one path before it gives up.
constexpr int MostLinks = 40;

} // namespace platform::app
