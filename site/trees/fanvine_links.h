#pragma once

// The link icons behind a person's name, as the tree pages take them when
// no earlier placement of the build gave them. Defined with the person
// link icons; until those are in, fanvine_links_stub.cpp leaves the text as
// it is.

#include "site/trees/build_context.h"

#include <QString>

namespace site {

// Appends the photo link (and writes the person's list of pictures when
// there are two or more and strFolder is not empty).
void AddPictureLinks(BuildContext &ctx, QString &strLinks2Info, qint32 lngIndiId, const QString &strName,
                     const QString &strFolder);
// Appends the mail links and the web link.
void AddContactLinks(BuildContext &ctx, QString &strLinks2Info, qint32 lngIndiId);

} // namespace site
