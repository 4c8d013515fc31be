#include "site/trees/fanvine_links.h"

// Stands in for the person link icons until they are built; the link text
// stays empty.

namespace site {

void AddPictureLinks(BuildContext &, QString &, qint32, const QString &, const QString &) {}

void AddContactLinks(BuildContext &, QString &, qint32) {}

} // namespace site
