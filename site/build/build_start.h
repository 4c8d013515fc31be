#pragma once

// The start of a site build: the setup's parameters, the clock's year, the
// item list and the family, read once into the build context.

#include "site/trees/build_context.h"

#include <QString>

#include <optional>

namespace site {

// "RRGGBB" of a stored colour (red in the low byte).
QString ColorHex(qint64 color);

// Fills ctx from the setup's WebSiteInfo row and the open family file,
// with items in place of the setup's stored ones when given; the family is
// read as far as the pages of those items need it. Throws platform::Error
// 3021 when no setup has the name.
void StartBuild(BuildContext &ctx, const QString &setupName, const std::optional<ItemList> &items = {});

} // namespace site
