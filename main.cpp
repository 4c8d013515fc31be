/*
 * Prepares the browser engine before QApplication exists, then installs the user interface layer
 * before album::Main() runs. With --check-browser the result of CheckBrowser() becomes the exit
 * code, and neither album::Main() nor the event loop starts.
 */
#include "album/startup.h"
#include "platform/app/browser_engine.h"
#include "platform/app/program.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmWebBrowser.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The engine reads the decision when the application starts it.
    platform::app::prepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(platform::app::title());
    platform::installUi(platform::forms::makeQtUi());
    if (QApplication::arguments().contains(QStringLiteral("--check-browser")))
        return site::wizard::CheckBrowser();
    album::Main();
    return QApplication::exec();
}
