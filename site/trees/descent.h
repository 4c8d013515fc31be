#pragma once

// The rules of descent the three tree displays share: which family lists a
// person's children and where, the generation of each descendant by his
// shortest line from the head, when a person met again is placed again,
// and when a spouse met again is a duplicate. What the walk of one tree has
// met so far is kept here; the work tables only store what it places.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace family {
struct FamilyTables;
}

namespace site {

struct BuildContext;

// The family's other partner beside the person, as every display takes
// him. A family whose husband and wife are two other persons is not his:
// a FAMS line of his naming it is no marriage of his. One that names only
// one partner, or none, has none beside him. Row -1 for an id naming
// nobody (0 is an id like any other, a file's @I0@).
struct FamilyPartner {
    bool ofPerson = true;
    bool named = false; // the family names a partner beside him: id
    qint64 id = 0;
    int row = -1;
    // The partner's place is the family's WifeId: the person is the
    // husband, or the wife's place is the one left empty.
    bool wifeSide = false;
    // That place as GetSpouseTreeTexts and the Descendant Tree's family
    // boxes name it: 3 the WifeId, 2 the HusbandId.
    qint16 spouseCode() const { return wifeSide ? 3 : 2; }
};
FamilyPartner PartnerOf(const family::FamilyTables &family, int famRow, qint64 person);

// A family the person names as his (FAMS), row -1 when the family file has
// no such record (for the writer to report).
struct PersonFamily {
    qint64 id = 0;
    int row = -1;
};
// The person's families in the order he names them, less those he is no
// partner of.
std::vector<PersonFamily> FamiliesOf(const family::FamilyTables &family, qint64 person);

// The tree displays, where their rules of descent differ.
enum class TreeDisplay { Outline, DescTree, Fanvine };

// One place where a descendant's families are written: a continuation page
// goes on with the place of the line it continues.
struct FamilyPlace {
    int id = 0;
    // After a duplicate line: only these families are written there.
    bool again = false;
    QList<qint64> families;
};

// The walk of one tree so far.
class Descent {
public:
    // Forgets the last tree; walking it again keeps the persons placed
    // where they are met first.
    void startTree(TreeDisplay display, bool blnAgain);
    TreeDisplay display() const { return m_display; }

    // The generation of each descendant of the head by his shortest line,
    // as the display lists children, within the generation limit.
    void measure(QHash<qint32, int> generations) { m_shortest = std::move(generations); }
    bool descends(qint32 id) const { return m_shortest.contains(id); }
    int shortestGeneration(qint32 id, int otherwise) const { return m_shortest.value(id, otherwise); }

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
    // Placed with an ancestor chain in this tree, not only as a spouse, in
    // the generation of that place.
    bool placedAsDescendant(qint32 id) const { return m_descendants.contains(id); }
    int placedGeneration(qint32 id) const { return m_descendants.value(id, 0); }
    void placeAsDescendant(qint32 id, int intGen) { m_descendants.insert(id, intGen); }

    // The persons who name a family as theirs (FAMS), as the walk reaches
    // the family through them; read once for the build, whose family
    // tables stay as they are.
    struct FamilySpouse {
        qint64 famId = 0;
        qint32 spouse = 0;
        auto operator<=>(const FamilySpouse &) const = default;
    };
    bool hasSpouses() const { return m_spousesRead; }
    // By family, then spouse, each pair once.
    void setSpouses(std::vector<FamilySpouse> spouses)
    {
        m_spouses = std::move(spouses);
        m_spousesRead = true;
    }
    std::span<const FamilySpouse> spousesOf(qint64 famId) const
    {
        const auto [from, to] =
            std::equal_range(m_spouses.cbegin(), m_spouses.cend(), FamilySpouse{famId, 0},
                             [](const FamilySpouse &a, const FamilySpouse &b) { return a.famId < b.famId; });
        return {from, to};
    }

    // A person met where his place nearer the head is still to come. One
    // whose place never came is placed where he is met first when the tree
    // is walked again.
    void wait(qint32 id) { m_waiting.insert(id); }
    const QSet<qint32> &waiting() const { return m_waiting; }
    bool placesFirstMet(qint32 id) const { return m_firstMet.contains(id); }
    void placeFirstMet(qint32 id) { m_firstMet.insert(id); }

    // The anchors written on the page of each owner.
    void anchor(const QString &ownerId, qint32 id) { m_anchors[ownerId].insert(id); }
    bool anchored(const QString &ownerId, qint32 id) const
    {
        const auto it = m_anchors.constFind(ownerId);
        return it != m_anchors.cend() && it->contains(id);
    }

private:
    TreeDisplay m_display = TreeDisplay::Outline;
    QHash<qint32, int> m_shortest;
    int m_lastPlace = 0;
    FamilyPlace m_handedOn;
    QHash<qint64, int> m_listedAt;
    QSet<qint64> m_reached;
    QHash<qint32, int> m_descendants;
    std::vector<FamilySpouse> m_spouses;
    bool m_spousesRead = false;
    QSet<qint32> m_waiting;
    QSet<qint32> m_firstMet;
    QHash<QString, QSet<qint32>> m_anchors;
};

// Starts the work tables and the walk on the display's tree of the head,
// with every descendant's shortest line from the head measured; blnAgain
// when EndTree asked for the walk again.
void StartTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display, bool blnAgain = false);

// Once the tree's walk is done: the pages that wait for the page of a main
// entry get it, and go on the disk. But when a person who waited for his
// place nearer the head was never placed, nothing of the walk is kept, and
// true says to walk the tree again, with him placed where he is met first.
bool EndTree(BuildContext &ctx);

// The display's tree of the head, walked until a walk is kept: each walk
// starts the tree, finds the head's row, and walk() places the tree, its
// pages committed, and gives the result; after a walk EndTree did not
// keep, the tree is walked again. The work tables are written in one
// transaction, the build's when it holds one. The last walk's result.
int WalkTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display, const std::function<int()> &walk);

// Whether the family, met at this place of the person in generation intGen,
// lists its children here. It lists them once in the tree, at the place of
// its parent nearer the head (of those whose families it is) when that
// parent's place as a descendant is still to come or still open on
// ctx.colAncestorChain in the generation of his shortest line, so that they
// stand in the generation of their own; and while that parent is within
// the generation limit.
bool ListsChildrenHere(const BuildContext &ctx, qint64 famId, int famRow, qint32 lngPersonId, int intGen,
                       const FamilyPlace &place);

// A child met in generation intGen whose line through another family of
// his, nearer the head, is still to come: he stands there with his branch,
// and here is a duplicate.
bool StandsNearer(BuildContext &ctx, qint32 lngChildId, int intGen);

// A descendant met again, not along his own line of ancestors: when his
// main entry in the tree is a spouse's line, this is his first place as a
// descendant. Then he is placed as one, and place names the families
// written after his repeated line: those that listed their children
// nowhere yet and either were not shown yet or list their children here
// (a family record that is not there is named too, for the writer to
// report). Otherwise false, and nothing follows the repeated line.
bool PlaceAgainAsDescendant(BuildContext &ctx, qint32 lngPersonId, int intGen, bool blnOnChain,
                            FamilyPlace &place);

// Places the spouse met in a family of a descendant on the page of
// strOwnerId, and says whether the spouse is a duplicate there. A spouse
// placed before is one, but on the page the descendant heads (or, after
// his families went on to that page, on the page above): there the
// spouse placed with him is shown again, unless the page has the
// spouse's anchor already or the spouse was met again elsewhere.
bool SpouseIsDuplicate(BuildContext &ctx, qint32 spouseId, int spouseRow, const QString &strOwnerId,
                       bool blnOnPageHeHeads);

} // namespace site
