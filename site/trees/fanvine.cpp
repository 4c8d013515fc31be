#include "site/trees/fanvine.h"

#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/links.h"
#include "site/trees/page_blocks.h"
#include "site/trees/page_writer.h"
#include "site/trees/person_texts.h"
#include "site/trees/template_fill.h"
#include "store/session.h"
#include "store/progress.h"

#include <algorithm>

namespace site {

namespace {

const QString Nbsp = QStringLiteral("&nbsp;");
const QString GenDisplayType = QStringLiteral("CTree");
const QString PageEnd = QStringLiteral("</SPAN>\r\n</NOBR>\r\n</BODY>\r\n</HTML>");

// Deep generations are indented by hundreds of blanks: they come from one
// run of them, copied at once.
void appendNbsp(QString &out, int count)
{
    static const QString run = Nbsp.repeated(512);
    for (; count > 512; count -= 512)
        out += run;
    out += QStringView(run).first(qsizetype(count) * Nbsp.size());
}

// The name, bold, linked to the personal page when there are such pages.
void appendNameLink(QString &out, const BuildContext &ctx, qint32 id, const QString &name)
{
    if (!ctx.blnPersPages) {
        appendHtmlText(out, name);
        out += QLatin1String("</B> ");
        return;
    }
    AppendPersPageLink(out, id, true);
    appendHtmlText(out, name);
    out += QLatin1String("</A></B> ");
}

// A row, its link icons and its line break as one line of the page.
void writeRow(platform::app::TextWriter &tsPage, QString row, const QString &links)
{
    row += links;
    row += QLatin1String("<BR>\r\n");
    tsPage.write(row);
}

// The page's template with the head's name and the tree's icon; both land
// in script strings only.
QString pageTop(const BuildContext &ctx, const QString &headName)
{
    const QString path = platform::app::programFolder() + QStringLiteral("/html/ctreetop.html");
    return FillTemplate(ReadTemplate(path),
                        {{QStringLiteral("$TreeHeadName"), jsString(headName)},
                         {QStringLiteral("$TreeIconFile"), jsString(urlPath(ctx.strTreeIconFile))}});
}

// The name, the items and the anchor of a row; a repeated row, whose
// person the page holds an anchor for already, has the link to the first
// row in the anchor's place.
void appendEntry(QString &out, const BuildContext &ctx, qint32 id, const QString &name, const QString &items,
                 bool repeated, QLatin1String duplicate)
{
    if (!repeated) {
        appendNameLink(out, ctx, id, name);
        appendHtmlText(out, items);
        AppendAnchor(out, id);
        return;
    }
    appendHtmlText(out, name);
    out += QLatin1String("</B> ");
    appendHtmlText(out, items);
    out += QLatin1String(" <A HREF=\"#");
    appendNumber(out, id);
    out += QLatin1String("\">");
    out += duplicate;
    out += QLatin1String("</A>");
}

} // namespace

QString CTreePersonRow(const BuildContext &ctx, qint32 lngId, int intGen, bool blnHasFamilies,
                       const QString &strName, const QString &strItems, bool blnRepeated)
{
    const int indent = intGen <= 1 ? 1 : (intGen - 2) * 12 + 7;
    QString row;
    row.reserve((indent + 5) * Nbsp.size() + strName.size() + strItems.size() + 200);
    appendNbsp(row, indent);
    if (blnHasFamilies) {
        row += QLatin1String("<IMG ID=\"OUT");
        appendNumber(row, lngId);
        row += QLatin1String("\" SRC=\"graphics/expand.gif\" onclick = \"clickExpander(this)\">");
        appendNbsp(row, 2);
    } else {
        appendNbsp(row, 5);
    }
    row += QLatin1String("<B>");
    appendNumber(row, intGen);
    row += Nbsp;
    appendEntry(row, ctx, lngId, strName, strItems, blnRepeated, DuplicatePersonLink);
    return row;
}

QString CTreeSpouseRow(const BuildContext &ctx, qint32 lngId, int intGen, const QString &strName,
                       const QString &strItems, bool blnRepeated)
{
    const int indent = intGen <= 1 ? 1 : (intGen - 1) * 12 + 1;
    QString row;
    row.reserve((indent + 4) * Nbsp.size() + strName.size() + strItems.size() + 200);
    appendNbsp(row, indent + 4);
    row += QLatin1String("<B>+ ");
    appendEntry(row, ctx, lngId, strName, strItems, blnRepeated, DuplicateSpouseLink);
    return row;
}

int CreateCTreeBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, platform::app::TextWriter &tsPage,
                      const platform::app::Folder &strFolder, QList<qint32> &colAncestorChain)
{
    FamilyTables &family = ctx.family;
    WorkTables &work = ctx.work;
    const int personRow = family.indiRow(lngPersonId);
    if (personRow < 0)
        throw platform::Error(3021, QStringLiteral("No current record."));
    const bool personLiving = IsLiving(ctx, personRow);
    ctx.blnIsLiving = personLiving;
    const PersonTexts texts = GetIndiTreeTexts(ctx, personRow);

    // A person who is his or her own ancestor stays off the chain a second
    // time; the placement below ends that branch as a repeated person.
    const bool onChain = colAncestorChain.contains(lngPersonId);
    if (!onChain)
        colAncestorChain.append(lngPersonId);
    const qint32 headId = colAncestorChain.first();

    if (intGen == 1)
        tsPage.write(pageTop(ctx, texts.strNameText));

    ShowTreeProgress(texts.strNameText);

    const QString head = QString::number(headId);
    const QString tree = QString::number(ctx.intTreeNumber);
    Descent &descent = ctx.descent;
    if (intGen > 1 && StandsNearer(ctx, lngPersonId, intGen)) {
        // His line through a family nearer the head is still to come: the
        // row leads there.
        if (work.isUnique(lngPersonId))
            work.setDuplicatesAlreadyFound(lngPersonId);
        writeRow(tsPage,
                 CTreePersonRow(ctx, lngPersonId, intGen, false, texts.strNameText, texts.strItemText, true),
                 QString());
        return result::Written;
    }
    FamilyPlace place = descent.newPlace();
    if (work.placeAgain(lngPersonId) || onChain) {
        // Placed first as a spouse: the descent still shows, and the
        // families not written there follow the repeated row.
        if (PlaceAgainAsDescendant(ctx, lngPersonId, intGen, onChain, place))
            work.addIndi2Page({lngPersonId, head, tree, head, GenDisplayType, texts.strNameText,
                               texts.strIndexName, texts.strItemText,
                               PlacementLinks(ctx, lngPersonId, texts.strNameText, strFolder),
                               BuildAncestorChain(colAncestorChain)});
        const bool familiesFollow = !place.families.isEmpty();
        writeRow(tsPage,
                 CTreePersonRow(ctx, lngPersonId, intGen, familiesFollow, texts.strNameText,
                                texts.strItemText, true),
                 QString());
        if (!familiesFollow)
            return result::Written;
    }

    const QString links =
        place.again ? QString() : PlacementLinks(ctx, lngPersonId, texts.strNameText, strFolder);
    if (!place.again) {
        descent.placeAsDescendant(lngPersonId, intGen);
        work.addIndi2Page({lngPersonId, head, tree, head, GenDisplayType, texts.strNameText,
                           texts.strIndexName, texts.strItemText, links,
                           BuildAncestorChain(colAncestorChain)});
    }

    const std::vector<PersonFamily> families = FamiliesOf(family, lngPersonId);
    if (families.empty()) {
        if (lngPersonId == headId)
            return AskFamilyLessAncestor(ctx);
        writeRow(tsPage,
                 CTreePersonRow(ctx, lngPersonId, intGen, false, texts.strNameText, texts.strItemText),
                 links);
        return result::Written;
    }

    if (!place.again)
        writeRow(tsPage, CTreePersonRow(ctx, lngPersonId, intGen, true, texts.strNameText, texts.strItemText),
                 links);
    tsPage.writeLine(QStringLiteral("<DIV ID=\"OUT%1D\" STYLE=\"display: none\">").arg(lngPersonId));

    for (const PersonFamily &fam : families) {
        if (place.again && !place.families.contains(fam.id))
            continue;
        if (fam.row < 0)
            return ReportMissingFamily(fam.id);

        // A spouse id that names nobody counts as no spouse.
        const FamilyPartner partner = PartnerOf(family, fam.row, lngPersonId);
        bool spousePlaced = false;
        if (partner.row >= 0) {
            ctx.blnIsLiving = personLiving;
            const SpouseTexts spouse = GetSpouseTreeTexts(ctx, partner.spouseCode(), fam.row);
            ctx.blnIsLiving = IsLiving(ctx, spouse.spouseRow);
            if (!(ctx.intHideLiving == 1 && ctx.blnIsLiving)) {
                spousePlaced = work.placeAgain(spouse.lngSpouseId);
                descent.reach(fam.id);
                if (!spousePlaced)
                    work.setPageOwnerId(family, spouse.spouseRow, spouse.lngSpouseId, head);
                const QString spouseLinks =
                    PlacementLinks(ctx, spouse.lngSpouseId, spouse.strNameText, strFolder);
                work.addIndi2Page({spouse.lngSpouseId, head, tree, head, GenDisplayType, spouse.strNameText,
                                   spouse.strIndexName, spouse.strItemText, spouseLinks, QString()});
                writeRow(tsPage,
                         CTreeSpouseRow(ctx, spouse.lngSpouseId, intGen, spouse.strNameText,
                                        spouse.strItemText, spousePlaced),
                         spouseLinks);
            }
        }

        // A spouse placed before does not hide the family's children unless
        // they were listed where the spouse was.
        if (!ListsChildrenHere(ctx, fam.id, fam.row, lngPersonId, intGen, place))
            continue;
        descent.list(fam.id, place.id);
        const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
        for (const int childRow : family.childRowsOf(fam.id)) {
            const qint32 childId = family.Fam2Child.value(childRow, childColumn).toInt();
            const int childIndi = family.indiRow(childId);
            // A child id that names nobody has nothing to show.
            if (childIndi < 0)
                continue;
            ctx.blnIsLiving = IsLiving(ctx, childIndi);
            if (ctx.intHideLiving == 1 && ctx.blnIsLiving)
                continue;
            // Only what the child's call added comes off: a child who is
            // already on the chain (his own father) was not added again.
            const qsizetype chainBefore = colAncestorChain.size();
            const int result =
                CreateCTreeBranch(ctx, childId, intGen + 1, tsPage, strFolder, colAncestorChain);
            colAncestorChain.resize(std::min(colAncestorChain.size(), chainBefore));
            if (result != result::Written)
                return result;
        }
    }

    tsPage.writeLine(QStringLiteral("</DIV>"));
    if (intGen == 1)
        tsPage.writeLine(PageEnd);
    return result::Written;
}

QString CTreePageName(const BuildContext &ctx, qint32 lngTreeHeadId)
{
    return QStringLiteral("CTree_%1_%2.html").arg(ctx.intTreeNumber).arg(lngTreeHeadId);
}

int WriteFanvineTree(BuildContext &ctx, qint32 lngTreeHeadId)
{
    return WalkTree(ctx, lngTreeHeadId, TreeDisplay::Fanvine, [&ctx, lngTreeHeadId] {
        // A walk done again leaves its page unwritten: the tree's pages
        // wait for its end once a person waits for his place.
        TreePageFile page(ctx.treePages, ctx.outputFolder, CTreePageName(ctx, lngTreeHeadId));
        ctx.colAncestorChain.clear();
        const int result =
            CreateCTreeBranch(ctx, lngTreeHeadId, 1, page, ctx.outputFolder, ctx.colAncestorChain);
        if (result == result::Written || result == result::FamilylessGoOn)
            page.commit();
        return result;
    });
}

} // namespace site
