#include "site/trees/fanvine.h"

#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/ui/hourglass.h"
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
const QString BR = QStringLiteral("<BR>");
const QString GenDisplayType = QStringLiteral("CTree");
const QString PageEnd = QStringLiteral("</SPAN>\r\n</NOBR>\r\n</BODY>\r\n</HTML>");

QString nbsp(int count)
{
    return Nbsp.repeated(count);
}

// The name, bold, linked to the personal page when there are such pages.
QString nameLink(const BuildContext &ctx, qint32 id, const QString &lead, const QString &name)
{
    if (!ctx.blnPersPages)
        return QStringLiteral("<B>") + lead + htmlText(name) + QStringLiteral("</B> ");
    return QStringLiteral("<B>") + lead +
           QStringLiteral("<A HREF = \"PersPage_%1.html\" TITLE=\"This Individual's Personal Page\">")
               .arg(id) +
           htmlText(name) + QStringLiteral("</A></B> ");
}

QString anchor(qint32 id)
{
    return QStringLiteral("<A NAME=\"%1\"></A>").arg(id);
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

} // namespace

QString CTreePersonRow(const BuildContext &ctx, qint32 lngId, int intGen, bool blnHasFamilies,
                       const QString &strName, const QString &strItems)
{
    QString row = intGen <= 1 ? Nbsp : nbsp((intGen - 2) * 12 + 7);
    if (blnHasFamilies)
        row +=
            QStringLiteral("<IMG ID=\"OUT%1\" SRC=\"graphics/expand.gif\" onclick = \"clickExpander(this)\">")
                .arg(lngId) +
            nbsp(2);
    else
        row += nbsp(5);
    row += nameLink(ctx, lngId, QString::number(intGen) + Nbsp, strName);
    return row + htmlText(strItems) + anchor(lngId);
}

QString CTreeSpouseRow(const BuildContext &ctx, qint32 lngId, int intGen, const QString &strName,
                       const QString &strItems)
{
    QString row = intGen <= 1 ? Nbsp : nbsp((intGen - 1) * 12 + 1);
    row += nbsp(4);
    row += nameLink(ctx, lngId, QStringLiteral("+ "), strName);
    return row + htmlText(strItems) + anchor(lngId);
}

int CreateCTreeBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, platform::app::TextWriter &tsPage,
                      const QString &strFolder, QList<qint32> &colAncestorChain)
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

    store::progress().setNewsFlash(texts.strNameText);
    store::progress().refresh();
    platform::DoEvents();

    if (work.placeAgain(lngPersonId) || onChain) {
        tsPage.writeLine(
            CTreePersonRow(ctx, lngPersonId, intGen, false, texts.strNameText, texts.strItemText) + BR);
        return result::Written;
    }

    const QString head = QString::number(headId);
    const QString tree = QString::number(ctx.intTreeNumber);
    const QString links = PlacementLinks(ctx, lngPersonId, texts.strNameText, strFolder);
    work.addIndi2Page({lngPersonId, head, tree, head, GenDisplayType, texts.strNameText, texts.strIndexName,
                       texts.strItemText, links, BuildAncestorChain(colAncestorChain)});

    const family::RowList families = family.familyRowsOf(lngPersonId);
    if (families.isEmpty()) {
        if (lngPersonId == headId)
            return AskFamilyLessAncestor(ctx);
        tsPage.writeLine(
            CTreePersonRow(ctx, lngPersonId, intGen, false, texts.strNameText, texts.strItemText) + links +
            BR);
        return result::Written;
    }

    tsPage.writeLine(CTreePersonRow(ctx, lngPersonId, intGen, true, texts.strNameText, texts.strItemText) +
                     links + BR);
    tsPage.writeLine(QStringLiteral("<DIV ID=\"OUT%1D\" STYLE=\"display: none\">").arg(lngPersonId));

    const int famIdColumn = family.Spouse2Fam.requireColumn(QStringLiteral("FamId"));
    for (const int spouseFamRow : families) {
        const qint64 famId = family.Spouse2Fam.value(spouseFamRow, famIdColumn).toLongLong();
        const int famRow = family.famRow(famId);
        if (famRow < 0)
            return ReportMissingFamily(famId);

        const Value husband = family.Fam.value(famRow, QStringLiteral("HusbandId"));
        const Value wife = family.Fam.value(famRow, QStringLiteral("WifeId"));
        const int spouseCode = husband.toInt() == lngPersonId ? 3 : 2;
        const qint32 spouseId = (spouseCode == 3 ? wife : husband).toInt();
        // A spouse id that names nobody counts as no spouse.
        const bool hasSpouse = !husband.isNull() && !wife.isNull() && family.indiRow(spouseId) >= 0;

        bool spousePlaced = false;
        if (hasSpouse) {
            ctx.blnIsLiving = personLiving;
            const SpouseTexts spouse = GetSpouseTreeTexts(ctx, spouseCode, famRow);
            ctx.blnIsLiving = IsLiving(ctx, spouse.spouseRow);
            if (!(ctx.intHideLiving == 1 && ctx.blnIsLiving)) {
                spousePlaced = work.placeAgain(spouse.lngSpouseId);
                if (!spousePlaced)
                    work.setPageOwnerId(family, spouse.spouseRow, spouse.lngSpouseId, head);
                const QString spouseLinks =
                    PlacementLinks(ctx, spouse.lngSpouseId, spouse.strNameText, strFolder);
                work.addIndi2Page({spouse.lngSpouseId, head, tree, head, GenDisplayType, spouse.strNameText,
                                   spouse.strIndexName, spouse.strItemText, spouseLinks, QString()});
                tsPage.writeLine(
                    CTreeSpouseRow(ctx, spouse.lngSpouseId, intGen, spouse.strNameText, spouse.strItemText) +
                    spouseLinks + BR);
            }
        }

        if (intGen >= ctx.intMaxTotalGens || spousePlaced)
            continue;
        const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
        for (const int childRow : family.childRowsOf(famId)) {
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
    WorkTransaction transaction;
    ctx.work.startTree();
    TreeHeadRow(ctx, lngTreeHeadId);
    PageWriter page(ctx.strOutputFolder, CTreePageName(ctx, lngTreeHeadId));
    QList<qint32> chain;
    const int result = CreateCTreeBranch(ctx, lngTreeHeadId, 1, page, ctx.strOutputFolder, chain);
    if (result == result::Written || result == result::FamilylessGoOn)
        page.commit();
    transaction.commit();
    return result;
}

} // namespace site
