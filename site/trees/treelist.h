#pragma once

// The links between the trees of a site: a person's tree icons, one per
// tree page the person stands on, and the page listing the built trees.

#include "platform/ado/ado.h"
#include "site/trees/build_context.h"

#include <QString>
#include <vector>

namespace site {

// The tree links of the person whose rows begin at the current row of
// rstSiteIndex (Indi2Page joined with TreeHeads, a person's rows one after
// the other); "" when the current row is another person's. The recordset
// stands on the same row afterwards.
QString GetTreeLinks(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex);
// The same from the row at pos (from 0); the recordset does not move.
QString GetTreeLinksAt(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex, int pos);

// "TreeList.html" in strFolder: html/treelisttop.html, then one row per
// built tree.
void CreateTreeListPage(const platform::app::Folder &strFolder, const std::vector<BuiltTree> &atBuiltTrees);

} // namespace site
