/*
 * Walks a tree depth first and writes it as outline lines, keeping the work tables in step with
 * what stands on the pages. BuildOutlineTree opens the first page and hands the head to
 * WriteOutlineBranch, which calls itself for the children and, where a page is full, for the same
 * person again as root of a new page. The calls share the ancestor chain, the page-owner lists,
 * the living flag and the descent through ctx, and BranchScope undoes a call's list entries. A
 * nonzero code ends the walk.
 */
#include "site/trees/outline.h"

#include "platform/ui/prompts.h"
#include "site/trees/links.h"
#include "site/trees/page_writer.h"
#include "site/trees/person_texts.h"
#include "store/progress.h"

namespace site {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// BuildPersonLine tests for this same word to leave the icon out, so the two must stay equal apart
// from case.
const QString NoLink = QStringLiteral("NoLink");
const QString Outline = QStringLiteral("Outline");

// Tree 3 and person 17 give Outline_3_17.html. The links made in page_blocks.cpp spell the same
// pattern on their own, so a change here must be made there too.
QString outlinePage(const BuildContext &ctx, qint64 ownerId)
{
    return QStringLiteral("Outline_%1_%2.html").arg(ctx.intTreeNumber).arg(ownerId);
}

// The line with its end, written at once: the line has room for it.
void writeLine(platform::app::TextWriter &tsPage, QString line)
{
    line += CRLF;
    tsPage.write(line);
}

// What a call put on the shared lists comes off again however it ends.
class BranchScope {
public:
    BranchScope(BuildContext &ctx, qint32 person) : m_ctx(ctx), m_person(person) {}
    ~BranchScope()
    {
        if (m_chainPushed && !m_ctx.colAncestorChain.isEmpty() && m_ctx.colAncestorChain.last() == m_person)
            m_ctx.colAncestorChain.removeLast();
        popOwner();
    }
    void pushChain()
    {
        m_ctx.colAncestorChain.append(m_person);
        m_chainPushed = true;
    }
    // The tree head stays on the chain for the tree's whole recursion.
    void keepChain() { m_chainPushed = false; }
    void pushOwner(const QString &id, const QString &name)
    {
        m_ctx.colPageOwnerIds.append(id);
        m_ctx.colPageOwnerNames.append(name);
        m_ownerPushed = true;
    }
    // Clearing the flag lets a call give up its ownership early without the destructor taking off
    // a second entry.
    void popOwner()
    {
        if (!m_ownerPushed)
            return;
        m_ctx.colPageOwnerIds.removeLast();
        m_ctx.colPageOwnerNames.removeLast();
        m_ownerPushed = false;
    }

private:
    BuildContext &m_ctx;
    qint32 m_person;
    bool m_chainPushed = false;
    bool m_ownerPushed = false;
};

struct Spouse {
    qint64 id = 0;
    int row = -1; // -1: the family has no spouse to show
    QString role;
};

Spouse spouseOf(const FamilyTables &family, int famRow, qint64 person)
{
    const FamilyPartner partner = PartnerOf(family, famRow, person);
    Spouse spouse;
    if (partner.row < 0)
        return spouse;
    spouse.id = partner.id;
    spouse.row = partner.row;
    spouse.role = partner.wifeSide ? QStringLiteral("Wife") : QStringLiteral("Husband");
    // The family's status overrides the side the partner stands on: a wife in a family marked
    // Partners becomes Partner, not Wife.
    const QString status = family.Fam.text(famRow, QStringLiteral("_MSTAT"));
    if (status.compare(QLatin1String("Partners"), Qt::CaseInsensitive) == 0)
        spouse.role = QStringLiteral("Partner");
    else if (status.compare(QLatin1String("Friends"), Qt::CaseInsensitive) == 0)
        spouse.role = QStringLiteral("Friend");
    return spouse;
}

// A child whose line through a family nearer the head is still to come,
// met here: a duplicate line that leads to his main entry, whose page is
// known once the tree is done unless he was placed already (as a spouse).
void writeNearerPlaceLine(const BuildContext &ctx, TreePage &tsPage, int intGen, const PersonTexts &texts,
                          qint32 lngPersonId)
{
    // For a person already placed the link can be finished now. Otherwise the offset at which the
    // owner belongs goes to the page along with the line.
    const bool placed = ctx.work.isUnique(lngPersonId);
    const QString owner =
        placed ? ctx.family.Indi.text(ctx.family.indiRow(lngPersonId), QStringLiteral("PageOwnerId"))
               : QString();
    qsizetype ownerAt = 0;
    const QString line = BuildPersonLine(ctx, intGen, texts.strNameText, texts.strItemText, lngPersonId,
                                         false, true, owner, QString(), NoLink, placed ? nullptr : &ownerAt);
    if (placed)
        tsPage.write(line);
    else
        tsPage.write(line, {{ownerAt, lngPersonId}});
}

} // namespace

int WriteOutlineBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, TreePage &tsPage, bool blnPageRoot,
                       const platform::app::Folder &strFolder)
{
    FamilyTables &family = ctx.family;
    const int row = family.indiRow(lngPersonId);
    (void)family.Indi.value(row, 0); // 3021 for an id naming nobody
    // This flag is shared by the whole walk and describes the person looked at last. It is set
    // anew before texts are built, because the loop below overwrites it for spouses and children.
    ctx.blnIsLiving = IsLiving(ctx, row);
    const PersonTexts texts = GetIndiTreeTexts(ctx, row);
    const QString personId = QString::number(lngPersonId);

    // A person who leads back to his or her own ancestors ends as a duplicate.
    const bool onChain = ctx.colAncestorChain.contains(lngPersonId);
    // The look into the chain above had to come before this call adds to it, or the person would
    // find his own entry there.
    BranchScope scope(ctx, lngPersonId);
    QString strOwnerId;
    QString strOwnerName;
    if (blnPageRoot) {
        // The head comes before pushOwner, since its trail lists the pages above this one and must
        // not include the page itself.
        const int head = WriteTreePageHead(ctx, tsPage, texts.strNameText, Outline);
        if (head != result::Written)
            return head;
        strOwnerId = personId;
        strOwnerName = texts.strNameText;
        scope.pushOwner(strOwnerId, strOwnerName);
        // One owner on the list means the tree's first page. A continuation root is not pushed
        // onto the chain: the call that opened his page is still running and has put him there.
        if (ctx.colPageOwnerIds.size() == 1) {
            scope.pushChain();
            scope.keepChain();
        }
    } else {
        strOwnerId = ctx.colPageOwnerIds.last();
        strOwnerName = ctx.colPageOwnerNames.last();
        scope.pushChain();
    }
    const bool treeHead = blnPageRoot && ctx.colPageOwnerIds.size() == 1;
    const bool continuationRoot = blnPageRoot && !treeHead;

    ShowTreeProgress(texts.strNameText);

    WorkTables &work = ctx.work;
    Descent &descent = ctx.descent;
    // Tested before newPlace, so a line that merely points to the nearer entry takes no place and
    // adds no row.
    if (!blnPageRoot && StandsNearer(ctx, lngPersonId, intGen)) {
        writeNearerPlaceLine(ctx, tsPage, intGen, texts, lngPersonId);
        return 0;
    }
    // A continuation root goes on with the place the outer call handed over, so both calls work on
    // one set of families.
    FamilyPlace place = continuationRoot ? descent.takeHandedOn() : descent.newPlace();
    bool duplicate = false;
    // A new person is placed with the current page as owner, and a person met again is a
    // duplicate. A continuation root is placed already and becomes his own owner unless
    // place.again is set: under head 1, PageOwnerId of person 17 changes from 1 to 17, so later
    // links go to his own page.
    if (work.noneUnique()) {
        work.addUnique(lngPersonId);
        work.setPageOwnerId(family, row, lngPersonId, strOwnerId);
    } else if (blnPageRoot) {
        // After a duplicate line the links keep leading to the main entry.
        if (!place.again)
            work.setPageOwnerId(family, row, lngPersonId, personId);
    } else if (work.isUnique(lngPersonId)) {
        // Also ends a branch that leads back to one of its own ancestors.
        duplicate = true;
    } else {
        work.addUnique(lngPersonId);
        work.setPageOwnerId(family, row, lngPersonId, strOwnerId);
    }

    const QString mainOwner = family.Indi.text(row, QStringLiteral("PageOwnerId"));
    QString links;
    const QString treeNumber = QString::number(ctx.intTreeNumber);
    if (duplicate) {
        // Placed first as a spouse: the descent still shows, and the
        // families not written there follow the duplicate line.
        if (PlaceAgainAsDescendant(ctx, lngPersonId, intGen, onChain, place)) {
            links = PlacementLinks(ctx, lngPersonId, texts.strNameText, strFolder);
            work.addIndi2Page({lngPersonId, ctx.colPageOwnerIds.first(), treeNumber, mainOwner, Outline,
                               texts.strNameText, texts.strIndexName, texts.strItemText, links,
                               BuildAncestorChain(ctx.colAncestorChain)});
        }
        // With nothing left to list, the duplicate line ends the branch. Otherwise the walk goes
        // on below it, limited to the ids in place.families.
        if (!place.again || place.families.isEmpty()) {
            tsPage.write(BuildPersonLine(ctx, intGen, texts.strNameText, texts.strItemText, lngPersonId,
                                         blnPageRoot, true, mainOwner, QString(), NoLink));
            return 0;
        }
    } else {
        links = PlacementLinks(ctx, lngPersonId, texts.strNameText, strFolder);
    }
    // A continuation root was dealt with by the outer call; a second row would list him twice in
    // Indi2Page.
    if (!duplicate && !continuationRoot) {
        descent.placeAsDescendant(lngPersonId, intGen);
        work.addIndi2Page({lngPersonId, ctx.colPageOwnerIds.first(), treeNumber, strOwnerId, Outline,
                           texts.strNameText, texts.strIndexName, texts.strItemText, links,
                           BuildAncestorChain(ctx.colAncestorChain)});
    }

    const std::vector<PersonFamily> families = FamiliesOf(family, lngPersonId);
    if (families.empty()) {
        // Only the tree head can be a page root without families, as a continuation page is opened
        // from a family with a child to show.
        if (blnPageRoot) {
            scope.popOwner();
            return AskFamilyLessAncestor(ctx);
        }
        descent.anchor(strOwnerId, lngPersonId);
        writeLine(tsPage, BuildPersonLine(ctx, intGen, texts.strNameText, texts.strItemText, lngPersonId,
                                          false, false, strOwnerId, links, NoLink));
        return 0;
    }

    // The person's line waits because its link depends on the first child to be shown. With a
    // limit of 4, generation 4 must link to a continuation page, but only if such a child exists.
    // Spouse lines met in the meantime wait too, so that they stand below it.
    bool blnLinePending = true;
    bool blnPageSplit = false;
    QStringList colPendingSpouseLines;
    const auto writeOwnLine = [&](const QString &descLink) {
        if (!duplicate)
            descent.anchor(strOwnerId, lngPersonId);
        writeLine(tsPage,
                  duplicate ? BuildPersonLine(ctx, intGen, texts.strNameText, texts.strItemText, lngPersonId,
                                              blnPageRoot, true, mainOwner, QString(), descLink)
                            : BuildPersonLine(ctx, intGen, texts.strNameText, texts.strItemText, lngPersonId,
                                              blnPageRoot, false, strOwnerId, links, descLink));
        for (const QString &line : colPendingSpouseLines)
            tsPage.write(line);
        colPendingSpouseLines.clear();
        blnLinePending = false;
    };

    // Skipped families count too, so the ordinals match the person's full list: if just the third
    // family is written here, its line still reads 3rd.
    int intMarriageNo = 1;
    for (const PersonFamily &fam : families) {
        if (place.again && !place.families.contains(fam.id)) {
            ++intMarriageNo;
            continue;
        }
        if (fam.row < 0)
            return ReportMissingFamily(fam.id);
        // Hiding a living spouse hides the family's children as well; a family with no spouse to
        // show does not.
        bool blnSpouseHidden = false;
        bool blnSpouseDuplicate = false;

        const Spouse spouse = spouseOf(family, fam.row, lngPersonId);
        if (spouse.row >= 0) {
            const qint32 spouseId = qint32(spouse.id);
            ctx.blnIsLiving = IsLiving(ctx, spouse.row);
            if (ctx.intHideLiving == 1 && ctx.blnIsLiving) {
                blnSpouseHidden = true;
            } else {
                // The last argument is true when the family is gone through a second time: a
                // continuation root repeats those of the page above, and after a split the inner
                // call has been through the later ones already.
                blnSpouseDuplicate =
                    SpouseIsDuplicate(ctx, spouseId, spouse.row, strOwnerId,
                                      continuationRoot || (intMarriageNo > 1 && blnPageSplit));
                if (!blnSpouseDuplicate)
                    descent.anchor(strOwnerId, spouseId);
                const SpouseLine line =
                    BuildSpouseLine(ctx, intGen, intMarriageNo, spouse.role, texts.strNameText, blnPageRoot,
                                    blnSpouseDuplicate, spouse.row, fam.row);
                const QString spouseLinks = PlacementLinks(ctx, spouseId, line.strNameText, strFolder);
                // A duplicate's line has no anchor: its row leads to the main entry.
                const QString rowOwner = blnSpouseDuplicate
                                             ? family.Indi.text(spouse.row, QStringLiteral("PageOwnerId"))
                                             : strOwnerId;
                // On a continuation page the row is left to the outer call, which goes through the
                // same families itself.
                if (!continuationRoot)
                    work.addIndi2Page({spouseId, ctx.colPageOwnerIds.first(), treeNumber, rowOwner, Outline,
                                       line.strNameText, line.strIndexName, line.strItemText, spouseLinks,
                                       QString()});
                descent.reach(fam.id);
                QString text = line.strLine;
                text += spouseLinks;
                text += CRLF;
                if (blnLinePending)
                    colPendingSpouseLines << text;
                else
                    tsPage.write(text);
            }
        }

        // A spouse met before does not hide the family's children unless
        // they were listed where the spouse was.
        if (!blnPageSplit && !blnSpouseHidden &&
            ListsChildrenHere(ctx, fam.id, fam.row, lngPersonId, intGen, place)) {
            descent.list(fam.id, place.id);
            const family::RowList children = family.childRowsOf(fam.id);
            for (const int childRow : children) {
                const qint64 childId =
                    family.Fam2Child.value(childRow, QStringLiteral("ChildId")).toLongLong();
                const int indiRow = family.indiRow(childId);
                if (indiRow < 0)
                    continue; // a child id naming nobody
                // Hidden children are passed over before the page is chosen, so a person with no
                // other children gets no continuation page.
                ctx.blnIsLiving = IsLiving(ctx, indiRow);
                if (ctx.intHideLiving == 1 && ctx.blnIsLiving)
                    continue;
                if (blnPageSplit)
                    break;
                int inner;
                // With a limit of 4, generation 4 ends the first page and generation 8 the page
                // headed by it. blnPageRoot keeps the root of a continuation page, who has that
                // same generation, from opening yet another page for himself.
                if (intGen % ctx.intMaxGenOnPage != 0 || blnPageRoot) {
                    if (blnLinePending)
                        writeOwnLine(NoLink);
                    inner = WriteOutlineBranch(ctx, qint32(childId), intGen + 1, tsPage, false, strFolder);
                } else {
                    blnPageSplit = true;
                    TreePageFile page(ctx.treePages, strFolder, outlinePage(ctx, lngPersonId));
                    // Must come before the inner call, which picks the place up with takeHandedOn.
                    descent.handOn(place);
                    inner = WriteOutlineBranch(ctx, lngPersonId, intGen, page, true, strFolder);
                    if (inner == 0) {
                        WriteTreePageTail(page);
                        page.commit();
                    }
                }
                if (inner != 0)
                    return inner;
            }
        }
        ++intMarriageNo;
    }

    // The line still waits when no child was written on this page: either none was to be shown, or
    // they stand on the person's own page, which the icon then links to.
    if (blnLinePending)
        writeOwnLine(blnPageSplit ? outlinePage(ctx, lngPersonId) : NoLink);
    return 0;
}

int BuildOutlineTree(BuildContext &ctx, qint32 treeHeadId)
{
    // Entries left from an earlier tree would spoil the test for exactly one owner that identifies
    // the head.
    ctx.colPageOwnerIds.clear();
    ctx.colPageOwnerNames.clear();
    ctx.colAncestorChain.clear();
    return WalkTree(ctx, treeHeadId, TreeDisplay::Outline, [&ctx, treeHeadId] {
        TreePageFile first(ctx.treePages, ctx.outputFolder, outlinePage(ctx, treeHeadId));
        const int code = WriteOutlineBranch(ctx, treeHeadId, 1, first, true, ctx.outputFolder);
        ctx.colAncestorChain.clear();
        // A head without families still gets a complete page, with head and tail but no lines, so
        // both family-less codes commit. Another nonzero code leaves the page uncommitted.
        if (code == 0 || code == result::FamilylessGoOn || code == result::FamilylessStop) {
            WriteTreePageTail(first);
            first.commit();
        }
        return code;
    });
}

} // namespace site
