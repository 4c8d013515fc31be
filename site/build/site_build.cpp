#include "site/build/site_build.h"

#include "platform/forms/ui.h"

namespace site {

// STUB: stands in for the site build until it is written; it stores the
// setup, as the build's first step does, and builds nothing.
bool RunSiteBuild(const SiteBuildRequest &request)
{
    if (request.storeSetup)
        request.storeSetup();
    platform::MsgBox(QStringLiteral("The setup was saved, but building web pages is not available in this "
                                    "version: no page was written."),
                     platform::mb::OKOnly + platform::mb::Information, QStringLiteral("Create Web Pages"));
    return false;
}

} // namespace site
