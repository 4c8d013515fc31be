#pragma once

// The build's work tables as the tree generators fill them: the rows go to
// the family file (other windows and later builds read them), and a copy
// stays in memory so that every lookup during the build is a hash probe.
// Inside a transaction, UniqueIds and Indi.PageOwnerId are written as they
// stand when it commits, and Indi2Page when its holder asks (writeHeld) or
// then: nothing reads them from the file before.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

namespace family {
struct FamilyTables;
}

namespace site {

using family::FamilyTables;

struct BuildContext;

// The tree displays, where their rules for the work tables differ.
enum class TreeDisplay { Outline, DescTree, Fanvine };

// One place where a descendant's families are written: a continuation page
// goes on with the place of the line it continues.
struct FamilyPlace {
    int id = 0;
    // After a duplicate line: only these families are written there.
    bool again = false;
    QList<qint64> families;
};

// One placement of a person on a tree page.
struct Indi2PageRow {
    qint32 IndiId = 0;
    QString AncestorId;
    QString TreeNumber;
    QString PageOwnerId;
    QString GenDisplayType; // "Outline", "DescTree" or "CTree"
    QString Name;
    QString Name4Index;
    QString AfterName;
    QString Links2Info;
    QString AncestorChain;
};

class WorkTables {
public:
    // UniqueIds of the tree being built: forgets the persons of the last
    // tree, in the file too.
    void startTree();
    bool noneUnique() const { return m_uniqueIds.isEmpty(); }
    bool isUnique(qint32 id) const { return m_uniqueIds.contains(id); }
    void addUnique(qint32 id);
    bool duplicatesAlreadyFound(qint32 id) const { return m_uniqueIds.value(id, false); }
    void setDuplicatesAlreadyFound(qint32 id);
    // Whether the person was placed in this tree before (and is now marked
    // a duplicate); else adds the person.
    bool placeAgain(qint32 id);

    // Each family of the tree lists its children at one place only; a
    // family shown without them (the generation limit) is still reached.
    FamilyPlace newPlace() { return {++m_lastPlace, false, {}}; }
    void handOn(const FamilyPlace &place) { m_handedOn = place; }
    // The place handed on to the page that continues it, else a new one.
    FamilyPlace takeHandedOn();
    bool listedElsewhere(qint64 famId, int place) const
    {
        const auto it = m_listedAt.constFind(famId);
        return it != m_listedAt.cend() && *it != place;
    }
    bool listed(qint64 famId) const { return m_listedAt.contains(famId); }
    void list(qint64 famId, int place)
    {
        if (!m_listedAt.contains(famId))
            m_listedAt.insert(famId, place);
    }
    bool reached(qint64 famId) const { return m_reached.contains(famId); }
    void reach(qint64 famId) { m_reached.insert(famId); }
    // Placed with an ancestor chain in this tree, not only as a spouse.
    bool placedAsDescendant(qint32 id) const { return m_descendants.contains(id); }
    void placeAsDescendant(qint32 id) { m_descendants.insert(id); }

    // The tree's display, and the generation of each descendant of its
    // head by his shortest line, as that display lists children.
    void measureTree(TreeDisplay display, QHash<qint32, int> generations)
    {
        m_display = display;
        m_shortest = std::move(generations);
    }
    TreeDisplay display() const { return m_display; }
    bool descends(qint32 id) const { return m_shortest.contains(id); }
    int shortestGeneration(qint32 id, int otherwise) const { return m_shortest.value(id, otherwise); }

    // Indi2Page of the build.
    void addIndi2Page(const Indi2PageRow &row);
    // Links2Info of the person's first row of this build, or nullptr.
    const QString *firstLinks2Info(qint32 id) const;
    int indi2PageRows() const { return m_indi2PageRows; }
    // Takes the tree's Indi2Page rows out again.
    void dropTree(const QString &treeNumber);

    // Writes the Indi2Page rows held for the open transaction now, ahead of
    // the rest of its commit (the indexes of Indi2Page cost less over rows
    // that are all in). UniqueIds, which the next tree starts anew, and
    // Indi.PageOwnerId, which a later tree may set again, wait for the
    // commit.
    void writeHeld();

    // Indi.PageOwnerId, in the file and in the family read into memory.
    void setPageOwnerId(FamilyTables &family, int indiRow, qint32 id, const QString &ownerId);

    // The writes held for the commit of the open transaction.
    struct Held;

private:
    Held &held();

    QHash<qint32, bool> m_uniqueIds;
    int m_lastPlace = 0;
    FamilyPlace m_handedOn;
    QHash<qint64, int> m_listedAt;
    QSet<qint64> m_reached;
    QSet<qint32> m_descendants;
    TreeDisplay m_display = TreeDisplay::Outline;
    QHash<qint32, int> m_shortest;
    QHash<qint32, QString> m_firstLinks;
    int m_indi2PageRows = 0;
    std::shared_ptr<Held> m_held;
};

// Starts the work tables on the display's tree of the head (startTree),
// with every descendant's shortest line from the head measured.
void StartTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display);

// Whether the family, met at this place of the person in generation intGen,
// lists its children here. It lists them once in the tree, at the place of
// its parent nearer the head when that parent's place as a descendant is
// still to come or still open on ctx.colAncestorChain, so that they stand
// in the generation of their shortest line; and while that parent is
// within the generation limit.
bool ListsChildrenHere(const BuildContext &ctx, qint64 famId, int famRow, qint32 lngPersonId, int intGen,
                       const FamilyPlace &place);

// A descendant met again, not along his own line of ancestors: when his
// main entry in the tree is a spouse's line, this is his first place as a
// descendant. Then he is placed as one, and place names the families
// written after his repeated line: those that listed their children
// nowhere yet and either were not shown yet or list their children here
// (a family record that is not there is named too, for the writer to
// report). Otherwise false, and nothing follows the repeated line.
bool PlaceAgainAsDescendant(BuildContext &ctx, qint32 lngPersonId, int intGen, bool blnOnChain,
                            FamilyPlace &place);

// Runs a tree's writes to the work tables in one transaction, unless the
// build holds one already; rolled back unless committed.
class WorkTransaction {
public:
    WorkTransaction();
    ~WorkTransaction();
    WorkTransaction(const WorkTransaction &) = delete;
    WorkTransaction &operator=(const WorkTransaction &) = delete;
    void commit();

private:
    bool m_open = false;
};

// Drop the work table when it exists and append it anew, empty.
void RecreateIndi2PageTable();
void RecreateUniqueIdsTable();

} // namespace site
