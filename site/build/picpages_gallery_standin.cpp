// Stands in for the galleries until they land; drop this file then.

#include "site/build/picpages_gallery.h"

namespace site {

void AddThumbToGallery(const QString &, std::unique_ptr<PageWriter> &, platform::ado::Recordset &, qint32,
                       const QString &)
{
}

} // namespace site
