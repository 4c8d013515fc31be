#include "site/trees/page_blocks.h"

#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/ui/prompts.h"
#include "site/trees/escape.h"
#include "site/trees/person_texts.h"

namespace site {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString LineStart = QStringLiteral("<BR><NOBR><FONT SIZE=\"-1\">");

// The link to a person's entry on a page of the tree.
QString placeLink(int treeNumber, const QString &ownerId, qint32 personId)
{
    return htmlAttr(urlPath(QStringLiteral("Outline_%1_%2.html").arg(treeNumber).arg(ownerId))) +
           QLatin1Char('#') + QString::number(personId);
}

// A name made safe for a script string that is put into the frame's markup.
QString scriptMarkup(const QString &text)
{
    return jsString(htmlText(text));
}

} // namespace

int IndentCount(int intGen, int intMaxGenOnPage, bool blnPageRoot)
{
    if (blnPageRoot)
        return 0;
    if (intGen <= intMaxGenOnPage)
        return intGen - 1;
    return ((intGen - 1) % intMaxGenOnPage) + 1;
}

QString IndentDots(int intGen, int intMaxGenOnPage, bool blnPageRoot)
{
    return QString(IndentCount(intGen, intMaxGenOnPage, blnPageRoot) * 8 + 1, u'.');
}

QString Ordinal(int n)
{
    const int lastTwo = n % 100;
    QString suffix = QStringLiteral("th");
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = QStringLiteral("st");
            break;
        case 2:
            suffix = QStringLiteral("nd");
            break;
        case 3:
            suffix = QStringLiteral("rd");
            break;
        default:
            break;
        }
    }
    return QString::number(n) + suffix;
}

QString BuildPersonLine(const BuildContext &ctx, int intGen, const QString &strNameText,
                        const QString &strItemText, qint32 lngPersonId, bool blnPageRoot, bool blnDuplicate,
                        const QString &strOwnerId, const QString &strLinks2Info, const QString &strDescLink)
{
    const QString number = IndentDots(intGen, ctx.intMaxGenOnPage, blnPageRoot) + QStringLiteral("<B>") +
                           QString::number(intGen) + QStringLiteral("</B>&nbsp;&nbsp;");
    const QString name = htmlText(strNameText);
    const QString items = htmlText(strItemText);
    if (blnDuplicate)
        return LineStart + number + QStringLiteral("<B>") + name + QStringLiteral("</B>") + items +
               QStringLiteral(" <A HREF=\"") + placeLink(ctx.intTreeNumber, strOwnerId, lngPersonId) +
               QStringLiteral("\">(Duplicate: Go to the main entry of this person)</A></FONT>");

    QString line = LineStart + number;
    if (ctx.blnPersPages)
        line += QStringLiteral("<A HREF = \"PersPage_%1.html\" TITLE=\"This Individual's Personal Page\">")
                    .arg(lngPersonId) +
                QStringLiteral("<B>") + name + QStringLiteral("</B></A>");
    else
        line += QStringLiteral(" <B>") + name + QStringLiteral("</B> ");
    line += items + QStringLiteral("<A NAME=\"%1\"></A>").arg(lngPersonId) + strLinks2Info;
    if (strDescLink.compare(QLatin1String("NoLink"), Qt::CaseInsensitive) == 0)
        return line + QStringLiteral("</FONT>");
    return line + QStringLiteral("<A HREF=\"") + htmlAttr(urlPath(strDescLink)) + QStringLiteral("\">") +
           QStringLiteral("<IMG SRC=\"graphics/desc.gif\" ") +
           QStringLiteral("ALT=\"This Person's Descendants\" ALIGN=\"Absmiddle\" ") +
           QStringLiteral("VSPACE=\"0\" BORDER=\"0\"></A></FONT>");
}

SpouseLine BuildSpouseLine(const BuildContext &ctx, int intGen, int intMarriageNo, const QString &strRole,
                           const QString &strPersonName, bool blnPageRoot, bool blnDuplicate, int spouseRow,
                           int famRow)
{
    SpouseLine out;
    const FamilyTable &indi = ctx.family.Indi;
    const FamilyTable &fam = ctx.family.Fam;
    const QString dots = IndentDots(intGen, ctx.intMaxGenOnPage, blnPageRoot);

    QString line = LineStart + dots;
    if (intMarriageNo != 1) {
        const QString header = QStringLiteral("<B>") + Ordinal(intMarriageNo) + QLatin1Char(' ') +
                               htmlText(strRole) + QStringLiteral(" of ") + htmlText(strPersonName) +
                               QStringLiteral("</B></FONT>") + CRLF;
        const bool keepTogether = intMarriageNo == 2 || intMarriageNo == 3;
        line += header + (keepTogether ? LineStart : QStringLiteral("<BR><FONT SIZE=\"-1\">")) + dots;
    }
    line += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>");

    QString bold;
    for (const ItemRecord &item : ctx.items.rows) {
        if (!item.qualifies(ctx.blnIsLiving))
            continue;
        if (item.is(QStringLiteral("n"), QStringLiteral("Indi"))) {
            const QString value = indi.text(spouseRow, item.ItemCode);
            if (value.isEmpty())
                continue;
            const QString part = item.TextBeforeItem + value + item.TextAfterItem;
            bold += QStringLiteral(" <B>") + htmlText(part) + QStringLiteral("</B>");
            out.strNameText += QLatin1Char(' ') + part;
        } else if (item.is(QStringLiteral("dp"), QStringLiteral("Indi"))) {
            const QString text = DatePlaceText(item, indi, spouseRow);
            if (!text.isEmpty())
                out.strItemText += QLatin1Char(' ') + text;
        } else if (item.is(QStringLiteral("dp"), QStringLiteral("Fam"))) {
            const QString text = DatePlaceText(item, fam, famRow);
            if (!text.isEmpty())
                out.strItemText += QLatin1Char(' ') + text;
        } else if (item.is(QStringLiteral("r"), QStringLiteral("Fam"))) {
            const QString text = ValueText(item, fam.value(famRow, item.ItemCode));
            if (!text.isEmpty())
                out.strItemText += QLatin1Char(' ') + text;
        }
    }

    const qint32 id = indi.value(spouseRow, QStringLiteral("Id")).toInt();
    if (blnDuplicate) {
        line += bold + QStringLiteral(" <A HREF=\"") +
                placeLink(ctx.intTreeNumber, indi.text(spouseRow, QStringLiteral("PageOwnerId")), id) +
                QStringLiteral("\">(Duplicate: go to the main entry of this person)</A>");
    } else {
        if (ctx.blnPersPages)
            line += QStringLiteral("<A HREF=\"PersPage_%1.html\">").arg(id) + bold + QStringLiteral("</A> ");
        else
            line += QLatin1Char(' ') + bold + QLatin1Char(' ');
        line += htmlText(out.strItemText) + QStringLiteral("<A NAME=\"%1\"></A>").arg(id);
    }
    out.strLine = line + QStringLiteral("</FONT>");
    out.strIndexName = IndexName(indi, spouseRow);
    return out;
}

int WriteTreePageHead(const BuildContext &ctx, platform::app::TextWriter &tsPage, const QString &strOwnerName,
                      const QString &strPagePrefix)
{
    QString crumbs;
    for (qsizetype i = 0; i < ctx.colPageOwnerIds.size(); ++i) {
        const QString page = QStringLiteral("%1_%2_%3.html")
                                 .arg(strPagePrefix)
                                 .arg(ctx.intTreeNumber)
                                 .arg(ctx.colPageOwnerIds.at(i));
        crumbs += QStringLiteral("<A HREF='") + jsString(htmlAttr(urlPath(page))) + QStringLiteral("'>") +
                  scriptMarkup(ctx.colPageOwnerNames.value(i)) + QStringLiteral("</A>->");
    }
    const QString frame = QStringLiteral("parent.frames[\"frmTopLeft\"].document.getElementById(");
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>Descendants of ") + htmlText(strOwnerName) + QStringLiteral("</TITLE>"),
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"sniffer.js\"></SCRIPT>"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"),
        QStringLiteral("<!-- ;"),
        TAB + QStringLiteral("function init()"),
        TAB + QStringLiteral("{"),
        // Opened outside the frame set, the page has no title frame to fill.
        TAB + TAB + QStringLiteral("if ((is_ie5up || is_gecko) && parent.frames[\"frmTopLeft\"])"),
        TAB + TAB + QStringLiteral("{"),
        TAB + TAB + TAB + frame + QStringLiteral("\"DocRoots\").innerHTML = \"") + crumbs +
            QStringLiteral("\";"),
        TAB + TAB + TAB + frame + QStringLiteral("\"DocOwner\").innerHTML = \"Descendants of ") +
            scriptMarkup(strOwnerName) + QStringLiteral("\";"),
        TAB + TAB + TAB + frame + QStringLiteral("\"Icon\").innerHTML = \"<IMG SRC='") +
            jsString(htmlAttr(urlPath(ctx.strTreeIconFile))) + QStringLiteral("'>\";"),
        TAB + TAB + QStringLiteral("}"),
        TAB + QStringLiteral("}"),
        QStringLiteral("// end hide -->"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" onLoad=\"init()\" BACKGROUND=\"graphics/center.gif\">"),
        QStringLiteral("<BASEFONT FACE=\"Times New Roman\">"),
    };
    try {
        tsPage.write(lines.join(CRLF) + CRLF);
    } catch (const platform::Error &e) {
        if (e.number() == platform::app::InvalidProcedureCall) {
            platform::MsgBox(QStringLiteral("Kelvoran cannot write a name into file. Probably, the name ") +
                                 QStringLiteral("contains characters not installed on this computer."),
                             platform::mb::Critical, QStringLiteral("Cannot write name"));
            return result::CannotWriteName;
        }
        platform::MsgBox(e.description(), platform::mb::OKOnly, platform::app::title());
        return result::WriteFailed;
    } catch (const std::exception &e) {
        platform::MsgBox(QString::fromLocal8Bit(e.what()), platform::mb::OKOnly, platform::app::title());
        return result::WriteFailed;
    }
    return result::Written;
}

void WriteTreePageTail(platform::app::TextWriter &tsPage)
{
    tsPage.write(QStringLiteral("</FONT>\r\n</BODY>\r\n</HTML>\r\n"));
}

int AskFamilyLessAncestor(const BuildContext &ctx)
{
    const QString twice = CRLF + CRLF;
    const platform::Answer answer = platform::MsgBox(
        QStringLiteral("Can't build the tree because the selected ancestor, ") + twice + ctx.strSelIndiName +
            twice + QStringLiteral("has no families. ") + twice +
            QStringLiteral("Click OK to continue building web pages, Cancel to abort the operation"),
        platform::mb::OKCancel + platform::mb::Question, QStringLiteral("Family-less Ancestor"));
    return answer == platform::Answer::OK ? result::FamilylessGoOn : result::FamilylessStop;
}

int TreeHeadRow(const BuildContext &ctx, qint32 lngTreeHeadId)
{
    const int row = ctx.family.indiRow(lngTreeHeadId);
    if (row < 0)
        throw platform::Error(
            platform::err::NoCurrentRecord,
            QStringLiteral("The tree head, the individual with the id %1, is not in the family file")
                .arg(lngTreeHeadId));
    return row;
}

int ReportMissingFamily(qint64 lngFamId)
{
    const QString twice = CRLF + CRLF;
    const QString id = QString::number(lngFamId);
    platform::MsgBox(QStringLiteral("Error: Could not find family record # ") + id + QStringLiteral(".") +
                         twice + QStringLiteral("Please check your GEDCOM file for line") + twice +
                         QStringLiteral("0 @F") + id + QStringLiteral("@ FAM") + twice +
                         QStringLiteral("If that line is missing, then your GEDCOM file is corrupt ") +
                         QStringLiteral("and you must re-create it; otherwise please email ") +
                         QStringLiteral("that file to ") + platform::app::supportAddress() +
                         QStringLiteral("."),
                     platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("Missing family record"));
    return result::MissingFamily;
}

} // namespace site
