#pragma once

// The Fanvine page: the tree head and all descendants with their spouses on
// one page, as nested blocks that open and close in the browser.

#include "platform/app/textfile.h"
#include "site/trees/build_context.h"

#include <QHash>
#include <QList>
#include <QString>

namespace site {

// The row of a descendant; strName and strItems are plain texts.
QString CTreePersonRow(const BuildContext &ctx, qint32 lngId, int intGen, bool blnHasFamilies,
                       const QString &strName, const QString &strItems);
// The row of a spouse; intGen is the generation of the descendant.
QString CTreeSpouseRow(const BuildContext &ctx, qint32 lngId, int intGen, const QString &strName,
                       const QString &strItems);

// Indi2Page, UniqueIds and Indi.PageOwnerId as one tree writes them, with
// the lookups the tree makes held in memory: what the tables held when the
// tree began, and every row written since.
class CTreeWorkTables {
public:
    // Reads what the build placed so far from the open family file.
    explicit CTreeWorkTables(BuildContext &ctx);

    // The link text of the person's first Indi2Page row of the build.
    const QString *placedLinks(qint32 id) const;
    // Whether the person has a UniqueIds row; marks it a duplicate when so,
    // else adds it.
    bool placeInTree(qint32 id);
    // headId: the tree head's, who owns the page.
    void addIndi2Page(qint32 id, qint32 headId, const QString &name, const QString &indexName,
                      const QString &afterName, const QString &links, const QString &ancestorChain);
    void setPageOwner(qint32 id, int indiRow, qint32 headId);

private:
    BuildContext &m_ctx;
    QHash<qint32, QString> m_links;
    QHash<qint32, bool> m_unique; // id -> DuplicatesAlreadyFound
};

// Writes the person at generation intGen and, below, the person's families;
// generation 1 begins the page with its template. Results: 0 done,
// FamilylessGoOn / FamilylessStop for a tree head without families,
// MissingFamily for a family record that is not there.
int CreateCTreeBranch(BuildContext &ctx, CTreeWorkTables &work, qint32 lngPersonId, int intGen,
                      platform::app::TextWriter &tsPage, const QString &strFolder,
                      QList<qint32> &colAncestorChain);

// "CTree_{TreeNumber}_{TreeHeadId}.html".
QString CTreePageName(const BuildContext &ctx, qint32 lngTreeHeadId);

// The whole tree of ctx.intTreeNumber headed by lngTreeHeadId, into
// ctx.strOutputFolder; the result of CreateCTreeBranch. The page is stored
// when the tree was written or skipped; the work tables are written inside
// the build's transaction, or one of this tree's own when none is open.
int WriteFanvineTree(BuildContext &ctx, qint32 lngTreeHeadId);

} // namespace site
