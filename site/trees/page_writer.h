#pragma once

// A page of the site: UTF-8, CR LF, written whole into a folder of the site
// held open (platform::app::Folder) when committed, or not at all. The
// build puts its pages on the disk once, at its end, not page by page.
// Whatever has the page's name, a link or a pipe among them, is replaced
// and never opened.

#include "platform/app/textfile.h"

#include <QString>

namespace site {

class PageWriter : public platform::app::TextFile {
public:
    PageWriter(const platform::app::Folder &folder, const QString &fileName);
};

} // namespace site
