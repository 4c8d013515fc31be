#pragma once

// The folders a site build must never empty, whatever the answer to its
// question.

#include "platform/app/folder.h"

#include <QString>

#include <memory>

namespace platform::app {
class Place;
}

namespace site {

// The output folder as the path given leads to it by the rule that every
// writer of the program follows (Place): through the links along it, but
// once the path has gone through a folder that others may write only
// through the user's own and root's. A step into a folder that is not there
// and the ".." that comes back out of it are left out, as the system would
// make and leave it.
class OutputFolderPath {
public:
    OutputFolderPath();
    ~OutputFolderPath();
    OutputFolderPath(OutputFolderPath &&) noexcept;
    OutputFolderPath &operator=(OutputFolderPath &&) noexcept;

    // Throws the writers' own refusal: another user's link below a folder
    // others may write ("X is a link"), or a link of the path that leads
    // nowhere; nothing is asked of it, made or deleted. A path that cannot
    // be walked otherwise is named as far as it goes, and fails when opened.
    static OutputFolderPath of(const QString &given);

    // The folder named with every link along the way resolved.
    const QString &real() const { return m_real; }
    // The folder opened by its real name, never through a link, and only as
    // the one that the path led to when looked at: the folder itself, or
    // the one it is to be made in, held since. Throws otherwise.
    platform::app::Folder open(bool make) const;

private:
    QString m_real;
    // Where the walk ended: the entry that is the folder, or the first
    // folder still to be made; held by the folder it stands in.
    std::unique_ptr<platform::app::Place> m_place;
    QString m_placeReal;
};

// Why the build must not go into the folder, existing or still to be made:
// it is the root of the file system, a folder of the system right below it,
// a folder inside the system's software or configuration, the home folder
// or a hidden folder of it, the program's own folder, or it holds the open
// family file (with its journal and backup). "" when none of these holds.
// Judged and named by the real folder, every link along the path resolved.
// Looks only; the build asks it before any question.
QString OutputFolderRefusal(const QString &folder);

} // namespace site
