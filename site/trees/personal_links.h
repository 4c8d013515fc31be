#pragma once

// The tree links the personal and picture pages put beside a name. They
// are built with the tree list; this header gives the one call these pages
// make.

#include "platform/ado/ado.h"

#include <QString>

namespace site {

// The person's tree icons, one link per row of the person in the site
// index, from the row rstSiteIndex stands on; "" when that row is not the
// person's. The recordset stands on the same row afterwards.
QString GetTreeLinks(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex);

} // namespace site
