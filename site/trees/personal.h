#pragma once

// A person's own page, "PersPage_{IndiId}.html": the heading with the
// person's icons, the ancestry up to each tree head, the dated facts, the
// parents, each partnership with its facts and children, and the contact
// information.

#include "platform/ado/ado.h"
#include "site/trees/build_context.h"

#include <QHash>
#include <QString>

#include <vector>

namespace site {

// Where each person's rows begin in the site index (Indi2Page rows with
// their tree's TreeHeadName and IconNo, sorted by Name4Index, AfterName,
// IndiId), read once so that lookups by id need no search.
class SiteIndexRows {
public:
    explicit SiteIndexRows(const platform::ado::Recordset &rstSiteIndex);

    int count() const { return int(m_ids.size()); }
    // The position (from 0) of the person's first row, or -1.
    int first(qint32 id) const { return m_first.value(id, -1); }
    qint32 idAt(int pos) const { return m_ids[size_t(pos)]; }
    // Whether a row from pos to the end has an ancestor chain.
    bool chainFrom(int pos) const { return m_chainFrom[size_t(pos)] != 0; }
    // Whether the row's chain names an ancestor, not only the person.
    bool hasAncestors(int pos) const { return m_hasAncestors[size_t(pos)] != 0; }
    // Puts the recordset on the row.
    static void moveTo(platform::ado::Recordset &rst, int pos) { rst.setBookmark(rst.bookmarkAt(pos)); }

    // The columns, found once.
    int nameField = -1;
    int links2InfoField = -1;
    int chainField = -1;

    // Tells this reading of the index from every other one.
    quint64 serial() const { return m_serial; }

private:
    QHash<qint32, int> m_first;
    std::vector<qint32> m_ids;
    std::vector<char> m_chainFrom;
    std::vector<char> m_hasAncestors;
    quint64 m_serial = 0;
};

// The person's entry, made from the person's first row when first asked
// for in this reading of the index; nullptr when the person is not on the
// site. Making one moves rstSiteIndex to that row.
const SiteEntry *SiteEntryOf(const BuildContext &ctx, platform::ado::Recordset &rstSiteIndex,
                             const SiteIndexRows &rows, qint32 id);

// Writes the person's page into strFolder; strTreeLinks are the person's
// tree links for the heading. Leaves rstSiteIndex wherever its last lookup
// put it. A person who is not in the site index throws 3021; the page is
// then not written.
void CreatePersonalPage(BuildContext &ctx, qint32 lngIndiId, const platform::app::Folder &strFolder,
                        const QString &strTreeLinks, platform::ado::Recordset &rstSiteIndex,
                        const SiteIndexRows &rows);
// The same, reading the rows of the site index first.
void CreatePersonalPage(BuildContext &ctx, qint32 lngIndiId, const platform::app::Folder &strFolder,
                        const QString &strTreeLinks, platform::ado::Recordset &rstSiteIndex);

} // namespace site
