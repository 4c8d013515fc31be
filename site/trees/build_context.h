#pragma once

// The state of one site build, handed by reference to every page writer:
// the setup's parameters, the tree being built, the recursion's page owners
// and ancestors, the item list and the family read into memory.

#include "family/family_tables.h"
#include "site/trees/descent.h"
#include "site/trees/item_list.h"
#include "site/trees/page_writer.h"
#include "site/trees/work_tables.h"
#include "platform/app/textfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::ado {
class Recordset;
}

namespace site {

class SiteIndexRows;

// One tree the build built, in the order of the setup's trees.
struct BuiltTree {
    qint32 TreeHeadId = 0;
    QString TreeHeadName;
    QString GenDisplayType;
    qint16 TreeNumber = 0;
    qint16 IconNo = 0;
};

// A person's entry in the site index as every line that names the person
// shows it: made once per reading of the index, then reused.
struct SiteEntry {
    QString name;       // the Name of the person's first row, as element text
    QString treeLinks;  // the person's tree icons
    QString links2Info; // the link icons of the person's first row
    // " <A HREF=...>{name}</A>&nbsp;{treeLinks}{links2Info}": the person
    // where another person's page names them.
    QString link;
};

// The entries of the persons on the site, keyed by person. They hold for
// one reading of the site index, named by a serial number; entries of
// another reading are dropped when a new one is used.
class SiteEntries {
public:
    void useReading(quint64 serial)
    {
        if (serial == m_serial)
            return;
        m_entries.clear();
        m_serial = serial;
    }
    // An entry stays where it is while others are added.
    SiteEntry *find(qint32 id)
    {
        const auto it = m_entries.find(id);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    // The reading the index of names was written from, kept for the pages
    // written after it from the same recordset; nullptr for another one.
    void keepReading(const platform::ado::Recordset &index, std::shared_ptr<const SiteIndexRows> rows)
    {
        m_keptIndex = &index;
        m_kept = std::move(rows);
    }
    std::shared_ptr<const SiteIndexRows> keptReading(const platform::ado::Recordset &index) const
    {
        return &index == m_keptIndex ? m_kept : nullptr;
    }
    SiteEntry &insert(qint32 id, SiteEntry entry)
    {
        return m_entries.insert_or_assign(id, std::move(entry)).first->second;
    }

private:
    quint64 m_serial = 0;
    std::unordered_map<qint32, SiteEntry> m_entries;
    const platform::ado::Recordset *m_keptIndex = nullptr;
    std::shared_ptr<const SiteIndexRows> m_kept;
};

// A person's link icons as made for a name and a folder; the same three
// make the same icons and the same list page.
struct LinkIcons {
    QString name;
    platform::app::Folder folder;
    QString links;
};

struct BuildContext {
    // The setup.
    QString strSetupName;
    int intMaxGenOnPage = 4; // at least 2
    int intMaxTotalGens = 99;
    int intMaxPrivacyAge = 90;
    int intHideLiving = 0; // 1 leaves living persons out
    QString strPageBgColor;
    QString strCellFgHex; // six hex digits, red first
    QString strCellBgHex;
    // Names link to the personal pages.
    bool blnPersPages = false;
    QString strOutputFolder;
    // The output folder held open: every file of the build goes in it.
    platform::app::Folder outputFolder;
    ItemList items;

    // The tree being built.
    int intTreeNumber = 0;
    QString strTreeIconFile; // "graphics/icons_tree_NN.gif", or "_" alone
    QString strSelIndiName;  // the tree head's name

    // The recursion.
    // The living state of the person whose texts are built next.
    bool blnIsLiving = false;
    // The owners of the pages open along the recursion, the tree head first.
    QStringList colPageOwnerIds;
    QStringList colPageOwnerNames;
    // Person ids from the tree head down to the person being written.
    QList<qint32> colAncestorChain;

    std::vector<BuiltTree> atBuiltTrees;

    // Taken from the clock when the build starts.
    int intCurrentYear = 0;

    FamilyTables family;

    // Indi2Page, UniqueIds and Indi.PageOwnerId as the generators write them;
    // it lives for the whole build.
    WorkTables work;
    // What the walk of the tree being built has met, and its pages that
    // wait for a main entry still to come.
    Descent descent;
    TreePages treePages;

    // Filled while the index of names, the personal pages and the picture
    // pages are written; a cache, so writers holding the context read-only
    // fill it too.
    mutable SiteEntries siteEntries;
    // The link icons made so far, by person.
    mutable std::unordered_map<qint32, LinkIcons> linkIcons;
    // The page templates read so far, by name.
    mutable QHash<QString, QString> templates;
};

// The program's page template html/{name}, read once per build.
const QString &PageTemplate(const BuildContext &ctx, const QString &name);

// How a tree's empty IconNo reads: no icon number at all.
constexpr int NoIconNo = 0;

// "graphics/icons_tree_" + (IconNo - 1) in two digits + ".gif";
// "graphics/icons_tree_.gif" for an empty IconNo.
QString TreeIconFile(int iconNo);

// The columns of the family that the page writers read for a site showing
// these items; the rest of a table is never read into memory. A writer that
// reads another column must name it here.
FamilyColumns SiteFamilyColumns(const ItemList &items);

} // namespace site
