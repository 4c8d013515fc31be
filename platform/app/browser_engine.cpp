#include "platform/app/browser_engine.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace platform::app {

namespace {

bool sandboxOff = false;
bool noted = false;

// The engine reports the context it made, and a sandbox turned off, as
// information on standard error; its warnings still show. Rules given in
// QT_LOGGING_RULES take precedence over these.
void quietEngineStart(bool withoutSandbox)
{
    QString rules = QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false");
    // The program's own line says it instead.
    if (withoutSandbox)
        rules += QStringLiteral("\ndefault.info=false");
    QLoggingCategory::setFilterRules(rules);
}

} // namespace

bool prepareBrowserEngine()
{
    sandboxOff = geteuid() == 0;
    quietEngineStart(sandboxOff);
    if (!sandboxOff)
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

bool browserSandboxOff()
{
    return sandboxOff;
}

void noteBrowserEngineStart()
{
    if (!sandboxOff || noted)
        return;
    noted = true;
    std::fputs("kelvoran: running as root, the browser window shows the program's own pages "
               "without the browser engine's sandbox\n",
               stderr);
    std::fflush(stderr);
}

} // namespace platform::app
