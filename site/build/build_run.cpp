#include "site/build/build_site.h"
#include "site/build/site_build.h"

namespace site {

bool RunSiteBuild(const SiteBuildRequest &request)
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
        return false;
    const QString setupName = request.rstWebSiteInfo->value(QStringLiteral("SetupName")).toString();

    BuildOptions options;
    options.strOutputFolder = request.strOutputFolder;
    options.items = request.items;
    options.strEmblemFile = request.strEmblemFile;
    options.blnPersPages = request.blnPersPages;
    if (request.rstTreeHeads && request.rstTreeHeads->isOpen()) {
        std::vector<TreeRow> trees;
        platform::ado::Recordset &rst = *request.rstTreeHeads;
        for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
            trees.push_back(TreeRowAt(rst));
        }
        options.trees = std::move(trees);
    }
    const BuildOutcome outcome = BuildSite(setupName, options);
    return outcome.end == BuildEnd::Built || outcome.end == BuildEnd::Warned;
}

} // namespace site
