#include "site/trees/descent.h"

#include "family/family_tables.h"
#include "site/trees/build_context.h"
#include "site/trees/person_texts.h"

#include <algorithm>
#include <vector>

namespace site {

void Descent::startTree(TreeDisplay display)
{
    m_display = display;
    m_shortest.clear();
    m_handedOn = {};
    m_listedAt.clear();
    m_reached.clear();
    m_descendants.clear();
    m_anchors.clear();
}

FamilyPlace Descent::takeHandedOn()
{
    FamilyPlace place = m_handedOn.id != 0 ? m_handedOn : newPlace();
    m_handedOn = {};
    return place;
}

namespace {

// The family's other partner beside the person, as the displays take him:
// none when the family names only one; row -1 for an id naming nobody.
struct OtherParent {
    qint64 id = 0;
    int row = -1;
};

OtherParent otherParent(const FamilyTables &family, int famRow, qint64 person)
{
    const Value husband = family.Fam.value(famRow, QStringLiteral("HusbandId"));
    const Value wife = family.Fam.value(famRow, QStringLiteral("WifeId"));
    if (husband.isNull() || wife.isNull())
        return {};
    const qint64 id = husband.toLongLong() == person ? wife.toLongLong() : husband.toLongLong();
    return {id, family.indiRow(id)};
}

bool shown(const BuildContext &ctx, int indiRow)
{
    return indiRow >= 0 && !(ctx.intHideLiving == 1 && IsLiving(ctx, indiRow));
}

// A living partner who is left out takes the family's children with him in
// the Outline and the Descendant Tree, which show a family only beside its
// partner; the Fanvine lists them below the person, as for a family
// without a partner.
bool hidesChildren(const BuildContext &ctx, const OtherParent &partner)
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
    const int famIdColumn = family.Spouse2Fam.requireColumn(QStringLiteral("FamId"));
    const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
    QHash<qint32, int> generations{{head, 1}};
    std::vector<qint32> next{head};
    for (size_t i = 0; i < next.size(); ++i) {
        const qint32 person = next[i];
        const int generation = generations.value(person);
        if (generation >= ctx.intMaxTotalGens)
            continue;
        for (const int spouseToFamily : family.familyRowsOf(person)) {
            const qint64 famId = family.Spouse2Fam.value(spouseToFamily, famIdColumn).toLongLong();
            const int famRow = family.famRow(famId);
            if (famRow < 0 || hidesChildren(ctx, otherParent(family, famRow, person)))
                continue;
            for (const int childRow : family.childRowsOf(famId)) {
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

// Whether the family's children, not listed yet, are due at this place of
// the person.
bool childrenDue(const BuildContext &ctx, int famRow, qint32 person, int intGen)
{
    const Descent &descent = ctx.descent;
    const OtherParent partner = otherParent(ctx.family, famRow, person);
    if (hidesChildren(ctx, partner))
        return false;
    int nearest = descent.shortestGeneration(person, intGen);
    if (partner.row >= 0 && descent.descends(qint32(partner.id))) {
        const int other = descent.shortestGeneration(qint32(partner.id), nearest);
        // Met first below the deeper parent (an uncle married to his
        // niece, or a descendant to his own ancestor): the children wait
        // for the nearer one's place, to come or still open above.
        if (other < nearest && (!descent.placedAsDescendant(qint32(partner.id)) ||
                                ctx.colAncestorChain.contains(qint32(partner.id))))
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
    for (const int spouseToFamily : family.familyRowsOf(person)) {
        const qint64 famId = family.Spouse2Fam.value(spouseToFamily, QStringLiteral("FamId")).toLongLong();
        if (ctx.descent.listed(famId))
            continue;
        const int famRow = family.famRow(famId);
        if (famRow < 0) {
            families << famId; // for the writer to report
            continue;
        }
        const bool partnerShown = shown(ctx, otherParent(family, famRow, person).row);
        if ((childrenDue(ctx, famRow, person, intGen) && hasShownChild(ctx, famId)) ||
            (partnerShown && !ctx.descent.reached(famId)))
            families << famId;
    }
    return families;
}

} // namespace

void StartTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display)
{
    ctx.work.startTree();
    ctx.treePages.startTree();
    ctx.descent.startTree(display);
    ctx.descent.measure(shortestLines(ctx, lngTreeHeadId));
}

void EndTree(BuildContext &ctx)
{
    const FamilyTables &family = ctx.family;
    ctx.treePages.finish([&family](qint32 person) {
        return family.Indi.text(family.indiRow(person), QStringLiteral("PageOwnerId"));
    });
}

bool ListsChildrenHere(const BuildContext &ctx, qint64 famId, int famRow, qint32 lngPersonId, int intGen,
                       const FamilyPlace &place)
{
    return !ctx.descent.listedElsewhere(famId, place.id) && childrenDue(ctx, famRow, lngPersonId, intGen);
}

bool StandsNearer(const BuildContext &ctx, qint32 lngChildId, int intGen)
{
    const Descent &descent = ctx.descent;
    if (descent.placedAsDescendant(lngChildId))
        return false;
    const int nearest = descent.shortestGeneration(lngChildId, intGen);
    if (nearest >= intGen)
        return false;
    // A family of his whose parent in the generation above his nearest has
    // his place as a descendant still to come, or still open above, where
    // the family lists its children (maybe listing them now).
    const FamilyTables &family = ctx.family;
    const int famIdColumn = family.Fam2Child.requireColumn(QStringLiteral("FamId"));
    for (const int childRow : family.parentRowsOf(lngChildId)) {
        const qint64 famId = family.Fam2Child.value(childRow, famIdColumn).toLongLong();
        const int famRow = family.famRow(famId);
        if (famRow < 0)
            continue;
        for (const QString &side : {QStringLiteral("HusbandId"), QStringLiteral("WifeId")}) {
            const Value parent = family.Fam.value(famRow, side);
            if (parent.isNull())
                continue;
            const qint32 id = qint32(parent.toLongLong());
            if (!descent.descends(id) || descent.shortestGeneration(id, nearest) != nearest - 1)
                continue;
            if (hidesChildren(ctx, otherParent(family, famRow, id)))
                continue;
            if (!descent.placedAsDescendant(id) || ctx.colAncestorChain.contains(id))
                return true;
        }
    }
    return false;
}

bool PlaceAgainAsDescendant(BuildContext &ctx, qint32 lngPersonId, int intGen, bool blnOnChain,
                            FamilyPlace &place)
{
    if (blnOnChain || ctx.descent.placedAsDescendant(lngPersonId))
        return false;
    ctx.descent.placeAsDescendant(lngPersonId);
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
