#include "site/trees/build_context.h"

namespace site {

QString TreeIconFile(int iconNo)
{
    return QStringLiteral("graphics/icons_tree_%1.gif").arg(iconNo - 1, 2, 10, QLatin1Char('0'));
}

} // namespace site
