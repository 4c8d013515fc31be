#pragma once

// The link icons of a person's box: the picture links, then the mail and
// web links. Their writers live apart; until they are linked in, a box has
// no icons.

#include "site/trees/build_context.h"

#include <QString>

namespace site {

inline QString DescTreeLinkText(BuildContext &ctx, qint32 lngPersonId, const QString &strName,
                                const QString &strFolder)
{
    QString links;
    // AddPictureLinks(ctx, links, lngPersonId, strName, strFolder);
    // AddContactLinks(ctx, links, lngPersonId);
    (void)ctx;
    (void)lngPersonId;
    (void)strName;
    (void)strFolder;
    return links;
}

} // namespace site
