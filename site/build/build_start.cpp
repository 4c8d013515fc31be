#include "site/build/build_start.h"

#include "platform/app/clock.h"
#include "store/session.h"

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

int number(const Recordset &rst, const QString &column, int fallback)
{
    const platform::ado::Value value = rst.value(column);
    return value.isNull() ? fallback : value.toInt();
}

} // namespace

QString ColorHex(qint64 color)
{
    const int red = int(color & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    const int blue = int((color >> 16) & 0xFF);
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void StartBuild(BuildContext &ctx, const QString &setupName, const std::optional<ItemList> &items)
{
    ctx.intCurrentYear = platform::app::currentDate().year();

    Recordset setup;
    setup.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = ?"),
               store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
               {setupName});
    setup.moveFirst();
    ctx.strSetupName = setupName;
    ctx.intMaxGenOnPage = number(setup, QStringLiteral("MaxGenOnPage"), 4);
    ctx.intMaxTotalGens = number(setup, QStringLiteral("MaxTotalGens"), 99);
    ctx.intMaxPrivacyAge = number(setup, QStringLiteral("MaxPrivacyAge"), 90);
    ctx.intHideLiving = number(setup, QStringLiteral("HideLiving"), 0);
    ctx.blnPersPages = number(setup, QStringLiteral("PersPages"), 0) != 0;
    ctx.strCellFgHex = ColorHex(number(setup, QStringLiteral("CellFg"), 0));
    ctx.strCellBgHex = ColorHex(number(setup, QStringLiteral("CellBg"), 0));
    ctx.strOutputFolder = setup.value(QStringLiteral("WebPageFolder")).toString();
    setup.close();

    ctx.items = items ? *items : ItemListForBuild(setupName);
    ctx.family.load(store::session().cnnFamilyFile, SiteFamilyColumns(ctx.items));
}

} // namespace site
