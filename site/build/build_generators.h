#pragma once

// The whole-tree calls of the Outline and Descendant Tree displays and the
// tree list, as the build makes them. Declared here until their own headers
// are in; build_generators_standin.cpp stands in for them meanwhile.

#include "site/trees/build_context.h"

#include <QString>

#include <functional>
#include <vector>

namespace site {

class DescTreeGrid;
using DescTreePageObserver =
    std::function<void(const QString &strPageOwnerId, const DescTreeGrid &atCells, int lngLastRow)>;

// "Outline_{TreeNumber}_{head}.html" and its continuation pages.
int BuildOutlineTree(BuildContext &ctx, qint32 treeHeadId);
// "DescTree_{TreeNumber}_{head}.html" and its continuation pages.
int BuildDescTree(BuildContext &ctx, qint32 lngTreeHeadId, const DescTreePageObserver &observer);
// "TreeList.html".
void CreateTreeListPage(const QString &strFolder, const std::vector<BuiltTree> &atBuiltTrees);

} // namespace site
