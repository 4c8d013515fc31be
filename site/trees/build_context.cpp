#include "site/trees/build_context.h"

namespace site {

QString TreeIconFile(int iconNo)
{
    if (iconNo == NoIconNo)
        return QStringLiteral("graphics/icons_tree_.gif");
    return QStringLiteral("graphics/icons_tree_%1.gif").arg(iconNo - 1, 2, 10, QLatin1Char('0'));
}

} // namespace site
