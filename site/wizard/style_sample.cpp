/*
 * Builds the local address of a page style's sample page from its list position and opens that
 * page in the browser window.
 */
#include "site/wizard/style_sample.h"

#include "platform/app/program.h"
#include "site/wizard/frmWebBrowser.h"

namespace site::wizard {

QUrl StyleSampleUrl(int position)
{
    // A position other than 0 or 1, negative ones included, adds no folder name.
    const QString style = position == 0   ? QStringLiteral("OldBook")
                          : position == 1 ? QStringLiteral("Memories")
                                          : QString();
    return QUrl::fromLocalFile(platform::app::programFolder() + QStringLiteral("/BgDemo/") + style +
                               QStringLiteral("/tree.html"));
}

void ShowStyleSample(QWidget *owner, const QUrl &url)
{
    ShowWebBrowser(url, owner, true);
}

} // namespace site::wizard
