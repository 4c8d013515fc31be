#include "site/trees/descent.h"

#include "family/family_tables.h"
#include "site/trees/build_context.h"
#include "site/trees/page_blocks.h"
#include "site/trees/person_texts.h"

#include <algorithm>
#include <vector>

namespace site {

void Descent::startTree(TreeDisplay display, bool blnAgain)
{
    if (!blnAgain)
        m_firstMet.clear();
    m_display = display;
    m_shortest.clear();
    m_handedOn = {};
    m_listedAt.clear();
    m_reached.clear();
    m_descendants.clear();
    m_waiting.clear();
    m_anchors.clear();
}

FamilyPlace Descent::takeHandedOn()
{
    FamilyPlace place = m_handedOn.id != 0 ? m_handedOn : newPlace();
    m_handedOn = {};
    return place;
}

namespace {

bool shown(const BuildContext &ctx, int indiRow)
{
    return indiRow >= 0 && !(ctx.intHideLiving == 1 && IsLiving(ctx, indiRow));
}

// A living partner who is left out takes the family's children with him in
// the Outline and the Descendant Tree, which show a family only beside its
// partner; the Fanvine lists them below the person, as for a family
// without a partner.
bool hidesChildren(const BuildContext &ctx, const FamilyPartner &partner)
{
    return ctx.descent.display() != TreeDisplay::Fanvine && partner.row >= 0 && !shown(ctx, partner.row);
}

bool hasShownChild(const BuildContext &ctx, qint64 famId)
{
    const FamilyTables &family = ctx.family;
    const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
    for (const int childRow : family.childRowsOf(famId))
        if (shown(ctx, family.indiRow(family.Fam2Child.value(childRow, childColumn).toLongLong())))
            return true;
    return false;
}

// The generation of every descendant by his shortest line from the head:
// the head's families and then each generation's, through the children
// the display lists, down to the generation limit.
QHash<qint32, int> shortestLines(const BuildContext &ctx, qint32 head)
{
    const FamilyTables &family = ctx.family;
    const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
    QHash<qint32, int> generations{{head, 1}};
    std::vector<qint32> next{head};
    for (size_t i = 0; i < next.size(); ++i) {
        const qint32 person = next[i];
        const int generation = generations.value(person);
        if (generation >= ctx.intMaxTotalGens)
            continue;
        for (const PersonFamily &fam : FamiliesOf(family, person)) {
            if (fam.row < 0 || hidesChildren(ctx, PartnerOf(family, fam.row, person)))
                continue;
            for (const int childRow : family.childRowsOf(fam.id)) {
                const qint64 child = family.Fam2Child.value(childRow, childColumn).toLongLong();
                if (generations.contains(qint32(child)) || !shown(ctx, family.indiRow(child)))
                    continue;
                generations.insert(qint32(child), generation + 1);
                next.push_back(qint32(child));
            }
        }
    }
    return generations;
}

// The persons naming each family as theirs, as the walk reaches it: none
// who is no partner of it.
std::vector<Descent::FamilySpouse> spousesByFamily(const FamilyTables &family)
{
    const int spouseColumn = family.Spouse2Fam.requireColumn(QStringLiteral("SpouseId"));
    const int famIdColumn = family.Spouse2Fam.requireColumn(QStringLiteral("FamId"));
    std::vector<Descent::FamilySpouse> spouses;
    spouses.reserve(size_t(family.Spouse2Fam.rowCount()));
    for (int row = 0; row < family.Spouse2Fam.rowCount(); ++row) {
        const Value &famId = family.Spouse2Fam.value(row, famIdColumn);
        if (famId.isNull())
            continue;
        const qint64 spouse = family.Spouse2Fam.value(row, spouseColumn).toLongLong();
        const int famRow = family.famRow(famId.toLongLong());
        if (famRow < 0 || PartnerOf(family, famRow, spouse).ofPerson)
            spouses.push_back({famId.toLongLong(), qint32(spouse)});
    }
    std::sort(spouses.begin(), spouses.end());
    spouses.erase(std::unique(spouses.begin(), spouses.end()), spouses.end());
    return spouses;
}

// Whether the parent's place as a descendant, where his families list
// their children, is still to come, or still open above in the generation
// of his shortest line (not a place of his deeper down).
bool placeAhead(const BuildContext &ctx, qint32 parent)
{
    const Descent &descent = ctx.descent;
    const int placed = descent.placedGeneration(parent);
    return placed == 0 ||
           (placed == descent.shortestGeneration(parent, 0) && ctx.colAncestorChain.contains(parent));
}

// Whether the family's children, not listed yet, are due at this place of
// the person.
bool childrenDue(const BuildContext &ctx, qint64 famId, int famRow, qint32 person, int intGen)
{
    const Descent &descent = ctx.descent;
    if (hidesChildren(ctx, PartnerOf(ctx.family, famRow, person)))
        return false;
    const int own = descent.shortestGeneration(person, intGen);
    int nearest = own;
    for (const Descent::FamilySpouse &named : descent.spousesOf(famId)) {
        const qint32 parent = named.spouse;
        if (parent == person || !descent.descends(parent) ||
            hidesChildren(ctx, PartnerOf(ctx.family, famRow, parent)))
            continue;
        const int other = descent.shortestGeneration(parent, nearest);
        // Met first below the deeper parent (an uncle married to his
        // niece, or a descendant to his own ancestor): the children wait
        // for the nearer one's place.
        if (other < own && placeAhead(ctx, parent))
            return false;
        // Where the nearer parent's place has gone by, the limit is still
        // counted from him.
        nearest = std::min(nearest, other);
    }
    return nearest < ctx.intMaxTotalGens;
}

QList<qint64> familiesStillToWrite(const BuildContext &ctx, qint32 person, int intGen)
{
    const FamilyTables &family = ctx.family;
    QList<qint64> families;
    for (const PersonFamily &fam : FamiliesOf(family, person)) {
        if (ctx.descent.listed(fam.id))
            continue;
        if (fam.row < 0) {
            families << fam.id; // for the writer to report
            continue;
        }
        const bool partnerShown = shown(ctx, PartnerOf(family, fam.row, person).row);
        if ((childrenDue(ctx, fam.id, fam.row, person, intGen) && hasShownChild(ctx, fam.id)) ||
            (partnerShown && !ctx.descent.reached(fam.id)))
            families << fam.id;
    }
    return families;
}

} // namespace

FamilyPartner PartnerOf(const FamilyTables &family, int famRow, qint64 person)
{
    const Value husband = family.Fam.value(famRow, QStringLiteral("HusbandId"));
    const Value wife = family.Fam.value(famRow, QStringLiteral("WifeId"));
    const bool isHusband = !husband.isNull() && husband.toLongLong() == person;
    const bool isWife = !wife.isNull() && wife.toLongLong() == person;
    FamilyPartner partner;
    if (husband.isNull() || wife.isNull()) {
        partner.wifeSide = wife.isNull() && !husband.isNull();
        return partner;
    }
    if (!isHusband && !isWife) {
        partner.ofPerson = false;
        return partner;
    }
    partner.named = true;
    partner.wifeSide = isHusband;
    partner.id = isHusband ? wife.toLongLong() : husband.toLongLong();
    partner.row = family.indiRow(partner.id);
    return partner;
}

std::vector<PersonFamily> FamiliesOf(const FamilyTables &family, qint64 person)
{
    const family::RowList rows = family.familyRowsOf(person);
    std::vector<PersonFamily> families;
    families.reserve(size_t(rows.size()));
    const int famIdColumn = family.Spouse2Fam.requireColumn(QStringLiteral("FamId"));
    for (const int row : rows) {
        const qint64 famId = family.Spouse2Fam.value(row, famIdColumn).toLongLong();
        const int famRow = family.famRow(famId);
        if (famRow < 0 || PartnerOf(family, famRow, person).ofPerson)
            families.push_back({famId, famRow});
    }
    return families;
}

void StartTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display, bool blnAgain)
{
    ctx.work.startTree();
    ctx.treePages.startTree();
    ctx.descent.startTree(display, blnAgain);
    if (!ctx.descent.hasSpouses())
        ctx.descent.setSpouses(spousesByFamily(ctx.family));
    ctx.descent.measure(shortestLines(ctx, lngTreeHeadId));
}

bool EndTree(BuildContext &ctx)
{
    bool again = false;
    for (const qint32 person : ctx.descent.waiting()) {
        if (!ctx.descent.placedAsDescendant(person)) {
            ctx.descent.placeFirstMet(person);
            again = true;
        }
    }
    if (again) {
        ctx.treePages.startTree();
        ctx.work.dropTree(QString::number(ctx.intTreeNumber));
        return true;
    }
    const FamilyTables &family = ctx.family;
    ctx.treePages.finish([&family](qint32 person) {
        return family.Indi.text(family.indiRow(person), QStringLiteral("PageOwnerId"));
    });
    return false;
}

int WalkTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display, const std::function<int()> &walk)
{
    WorkTransaction transaction;
    int result = 0;
    for (bool again = false;; again = true) {
        StartTree(ctx, lngTreeHeadId, display, again);
        TreeHeadRow(ctx, lngTreeHeadId);
        result = walk();
        if (!EndTree(ctx))
            break;
    }
    transaction.commit();
    return result;
}

bool ListsChildrenHere(const BuildContext &ctx, qint64 famId, int famRow, qint32 lngPersonId, int intGen,
                       const FamilyPlace &place)
{
    return !ctx.descent.listedElsewhere(famId, place.id) &&
           childrenDue(ctx, famId, famRow, lngPersonId, intGen);
}

bool StandsNearer(BuildContext &ctx, qint32 lngChildId, int intGen)
{
    Descent &descent = ctx.descent;
    if (descent.placedAsDescendant(lngChildId) || descent.placesFirstMet(lngChildId))
        return false;
    const int nearest = descent.shortestGeneration(lngChildId, intGen);
    if (nearest >= intGen)
        return false;
    // A family of his whose parent in the generation above his nearest has
    // his place there still to come, or still open above, where the family
    // lists its children (maybe listing them now).
    const FamilyTables &family = ctx.family;
    const int famIdColumn = family.Fam2Child.requireColumn(QStringLiteral("FamId"));
    for (const int childRow : family.parentRowsOf(lngChildId)) {
        const qint64 famId = family.Fam2Child.value(childRow, famIdColumn).toLongLong();
        const int famRow = family.famRow(famId);
        if (famRow < 0)
            continue;
        for (const Descent::FamilySpouse &named : descent.spousesOf(famId)) {
            const qint32 parent = named.spouse;
            if (!descent.descends(parent) || descent.shortestGeneration(parent, nearest) != nearest - 1 ||
                hidesChildren(ctx, PartnerOf(family, famRow, parent)))
                continue;
            if (placeAhead(ctx, parent)) {
                descent.wait(lngChildId);
                // A walk done again must leave no page of this one.
                ctx.treePages.holdAll();
                return true;
            }
        }
    }
    return false;
}

bool PlaceAgainAsDescendant(BuildContext &ctx, qint32 lngPersonId, int intGen, bool blnOnChain,
                            FamilyPlace &place)
{
    if (blnOnChain || ctx.descent.placedAsDescendant(lngPersonId))
        return false;
    ctx.descent.placeAsDescendant(lngPersonId, intGen);
    place.again = true;
    place.families = familiesStillToWrite(ctx, lngPersonId, intGen);
    return true;
}

bool SpouseIsDuplicate(BuildContext &ctx, qint32 spouseId, int spouseRow, const QString &strOwnerId,
                       bool blnOnPageHeHeads)
{
    WorkTables &work = ctx.work;
    if (!work.isUnique(spouseId)) {
        work.addUnique(spouseId);
        work.setPageOwnerId(ctx.family, spouseRow, spouseId, strOwnerId);
        return false;
    }
    if (blnOnPageHeHeads)
        return work.duplicatesAlreadyFound(spouseId) ||
               ctx.family.Indi.text(spouseRow, QStringLiteral("PageOwnerId")) == strOwnerId ||
               ctx.descent.anchored(strOwnerId, spouseId);
    work.setDuplicatesAlreadyFound(spouseId);
    return true;
}

} // namespace site
