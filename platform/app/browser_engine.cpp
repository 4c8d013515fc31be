#include "platform/app/browser_engine.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace platform::app {

namespace {

bool sandboxOff = false;
bool noted = false;

} // namespace

bool prepareBrowserEngine()
{
    if (geteuid() != 0)
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    sandboxOff = true;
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
