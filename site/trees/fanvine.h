#pragma once

// The Fanvine page: the tree head and all descendants with their spouses on
// one page, as nested blocks that open and close in the browser.

#include "platform/app/textfile.h"
#include "site/trees/build_context.h"

#include <QList>
#include <QString>

namespace site {

// The row of a descendant; strName and strItems are plain texts. A
// repeated row, of a person placed before on the page, carries no anchor
// but a link to the first row.
QString CTreePersonRow(const BuildContext &ctx, qint32 lngId, int intGen, bool blnHasFamilies,
                       const QString &strName, const QString &strItems, bool blnRepeated = false);
// The row of a spouse; intGen is the generation of the descendant.
QString CTreeSpouseRow(const BuildContext &ctx, qint32 lngId, int intGen, const QString &strName,
                       const QString &strItems, bool blnRepeated = false);

// Writes the person at generation intGen and, below, the person's families;
// generation 1 begins the page with its template. Results: 0 done,
// FamilylessGoOn / FamilylessStop for a tree head without families,
// MissingFamily for a family record that is not there.
int CreateCTreeBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, platform::app::TextWriter &tsPage,
                      const platform::app::Folder &strFolder, QList<qint32> &colAncestorChain);

// "CTree_{TreeNumber}_{TreeHeadId}.html".
QString CTreePageName(const BuildContext &ctx, qint32 lngTreeHeadId);

// The whole tree of ctx.intTreeNumber headed by lngTreeHeadId, into
// ctx.outputFolder; the result of CreateCTreeBranch. The page is stored
// when the tree was written or skipped; the tree's UniqueIds are started
// anew, and the work tables are written inside the build's transaction, or
// one of this tree's own when none is open.
int WriteFanvineTree(BuildContext &ctx, qint32 lngTreeHeadId);

} // namespace site
