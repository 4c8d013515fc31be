#pragma once

// The thumbnail galleries; the picture pages hand every picture of the site
// to the gallery of all pictures through this one call.

#include "platform/ado/ado.h"
#include "site/trees/page_writer.h"

#include <QString>

#include <memory>

namespace site {

// Adds the picture rstPictures stands on to the gallery of lngOwnerId (-1:
// all pictures). tsGallery is empty before the first picture; the gallery
// opens and closes its pages in it, so the caller hands the same variable
// to every call.
void AddThumbToGallery(const QString &strFolder, std::unique_ptr<PageWriter> &tsGallery,
                       platform::ado::Recordset &rstPictures, qint32 lngOwnerId, const QString &strOwnerName);

} // namespace site
