#pragma once

// The folders a site build must never empty, whatever the answer to its
// question.

#include <QString>

namespace site {

// Why the build must not go into the folder, existing or still to be made:
// it is the root of the file system, a folder of the system right below it,
// a folder inside the system's software or configuration, the home folder
// or a hidden folder of it, the program's own folder, or it holds the open
// family file (with its journal and backup). "" when none of these holds.
// Judged and named by the real folder, every link along the path resolved.
// Looks only; the build asks it before any question.
QString OutputFolderRefusal(const QString &folder);

} // namespace site
