#include "site/trees/build_context.h"

#include "platform/app/program.h"
#include "site/trees/template_fill.h"

namespace site {

QString TreeIconFile(int iconNo)
{
    return QStringLiteral("graphics/icons_tree_%1.gif").arg(iconNo - 1, 2, 10, QLatin1Char('0'));
}

const QString &PageTemplate(const BuildContext &ctx, const QString &name)
{
    if (const auto it = ctx.templates.constFind(name); it != ctx.templates.constEnd())
        return *it;
    return *ctx.templates.insert(
        name, ReadTemplate(platform::app::programFolder() + QStringLiteral("/html/") + name));
}

} // namespace site
