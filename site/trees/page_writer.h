#pragma once

// A page of the site: UTF-8, CR LF, written whole into the output folder
// when committed, or not at all. The build puts its pages on the disk once,
// at its end (platform::app::SyncFolder), not page by page.

#include "platform/app/textfile.h"

#include <QString>

namespace site {

class PageWriter : public platform::app::TextFile {
public:
    PageWriter(const QString &folder, const QString &fileName);
};

} // namespace site
