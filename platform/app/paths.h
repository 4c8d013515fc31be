#pragma once

// What a path really names: its links resolved, and whether two paths lead
// to the same file or folder.

#include "platform/app/fd.h"

#include <QString>

#include <sys/stat.h>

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
// The same, of two entries looked at.
inline bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder that holds what the path names: "/" for an entry at the top,
// "." for a bare name.
QString FolderOf(const QString &path);

// Where the link leads, named from the folder that holds the link; "" when
// the path is no link that can be read (errno says why).
QString LinkTarget(const QString &link);

// As many links as the system follows in one path before it gives up.
constexpr int MostLinks = 40;

// Where a path that the user names leads: the folder that holds its last
// entry, held open, and that entry's name in it. It is reached one entry at
// a time from the root (or the current folder), each folder opened by its
// descriptor, so that a name changed into a link once looked at is never
// gone through. Links are followed as the system follows them, along the
// path and in the file's own place, but once the path has gone through a
// folder that others may write (one that everybody may write, as /tmp,
// sticky or not, or one that a group may write that is not the writer's
// own group of his name alone), only the writer's own links and root's
// are: another user's is refused wherever it stands below, whatever the
// system is set to guard ("X is a link", 70). A link in the file's place that leads nowhere is
// refused too ("X is a link to Y, which does not exist.", 76): nothing is
// made where it points, nor in its place. A path that ends with a slash
// names no file and is refused (75). Other failures throw the
// runtime's errors (76 a folder is missing).
class Place {
public:
    static Place of(const QString &path);
    ~Place();
    Place(Place &&other) noexcept;
    Place &operator=(Place &&) = delete;
    Place(const Place &) = delete;

    // The folder's descriptor; release() hands it to the caller.
    int folder() const { return m_folder.fd(); }
    int release();
    // The folder as the path reached it, for messages.
    const QString &folderPath() const { return m_folderPath; }
    const QString &name() const { return m_name; }
    QString path() const;
    // What stands under the name, not followed; none when nothing does.
    bool exists() const { return m_exists; }
    const struct stat &entry() const { return m_entry; }
    // Whether the entry is a process's link in /proc to a pipe or socket
    // it holds open (standard output as /dev/stdout): entry() is then the
    // open file, reached by opening the link.
    bool isOpenFile() const { return m_openFile; }
    // Whether what another user of that id put on the way is taken as it
    // stands: not once the path has gone through a folder others may
    // write, such as /tmp, but for the writer's own and root's.
    bool trusts(uid_t owner) const;

private:
    Place() = default;
    Fd m_folder;
    QString m_folderPath;
    QString m_name;
    bool m_exists = false;
    struct stat m_entry {};
    bool m_shared = false;
    bool m_openFile = false;
};

} // namespace platform::app
