#pragma once

// Outline pages: a tree as indented, numbered lines, the spouses of every
// family above that family's children, cut into pages every
// intMaxGenOnPage generations. Every placed person gets an Indi2Page row.

#include "platform/app/textfile.h"
#include "site/trees/build_context.h"
#include "site/trees/page_blocks.h"

#include <QString>

namespace site {

// Writes the person of generation intGen with everything below to tsPage,
// continuation pages into strFolder; blnPageRoot when the person heads
// tsPage. Returns 0, or a result code of the build after its message.
// Reads ctx.colAncestorChain and the page-owner lists, which it leaves as it
// found them.
int WriteOutlineBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, TreePage &tsPage, bool blnPageRoot,
                       const platform::app::Folder &strFolder);

// One Outline tree headed by treeHeadId: its first page
// "Outline_{intTreeNumber}_{treeHeadId}.html" in ctx.outputFolder with
// everything below. The caller has set the tree's number, icon and name and
// re-created Indi2Page once per build; the tree's UniqueIds are started
// anew, and the work tables are written inside the build's transaction, or
// one of this tree's own when none is open.
int BuildOutlineTree(BuildContext &ctx, qint32 treeHeadId);

} // namespace site
