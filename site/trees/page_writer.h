#pragma once

// A page of the site: UTF-8, CR LF, written whole into the output folder
// when committed, or not at all. The build puts its pages on the disk once,
// at its end (platform::app::SyncFolder), not page by page. Whatever has the
// page's name, a link or a pipe among them, is replaced and never opened.

#include "platform/ado/ado.h"
#include "platform/app/textfile.h"

#include <QString>

namespace site {

class PageWriter : public platform::app::TextFile {
public:
    PageWriter(const QString &folder, const QString &fileName);
};

// A picture's bytes from the family file, as a file of the site written
// the same way: whatever had its name is replaced.
void WriteSiteFile(const QString &folder, const QString &fileName, platform::ado::Field field);

} // namespace site
