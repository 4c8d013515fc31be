#pragma once

// The site build that the wizard's Finish runs: what the wizard hands over.

#include "site/build/build_site.h"
#include "site/trees/item_list.h"

#include "platform/ado/ado.h"

#include <QString>

#include <functional>

namespace site {

struct SiteBuildRequest {
    // The setup being edited: the current row of the setup list's
    // recordset, and its trees in the order they are built.
    platform::ado::Recordset *rstWebSiteInfo = nullptr;
    platform::ado::Recordset *rstTreeHeads = nullptr;
    // The setup's items, the wizard's unsaved edits included.
    ItemList items;
    // The personal-pages box of the wizard.
    bool blnPersPages = false;
    // The output folder box of the wizard.
    QString strOutputFolder;
    // The first-page picture to copy; "" for none.
    QString strEmblemFile;
    // Stores the setup, its trees and its items as the wizard's Save does;
    // the build runs it first.
    std::function<void()> storeSetup;
};

// Builds the setup's site into its output folder and reports through the
// prompt seam. Refused: nothing was built, and the wizard comes back.
BuildEnd RunSiteBuild(const SiteBuildRequest &request);

} // namespace site
