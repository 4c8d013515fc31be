/*
 * Stores the setup, then hands the request's choices to BuildSite under the setup's name and
 * returns only how the build ended.
 */
#include "site/build/build_site.h"
#include "site/build/site_build.h"

namespace site {

BuildEnd RunSiteBuild(const SiteBuildRequest &request)
{
    ShowBuildProgress(QStringLiteral("Saving the setup..."));
    // The build goes on whatever storing did: it builds what is stored.
    if (request.storeSetup) {
        try {
            request.storeSetup();
        } catch (const std::exception &) {
        }
    }
    if (!request.rstWebSiteInfo)
        return BuildEnd::Refused;
    // Read after storing, so that the build looks up the name the row holds by then.
    const QString setupName = request.rstWebSiteInfo->value(QStringLiteral("SetupName")).toString();

    BuildOptions options;
    options.strOutputFolder = request.strOutputFolder;
    options.items = request.items;
    options.strEmblemFile = request.strEmblemFile;
    options.blnPersPages = request.blnPersPages;
    // Without an open recordset here, the build reads the setup's trees from TreeHeads.
    if (request.rstTreeHeads && request.rstTreeHeads->isOpen())
        options.rstTreeHeads = request.rstTreeHeads;
    return BuildSite(setupName, options).end;
}

} // namespace site
