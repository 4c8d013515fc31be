/*
 * Builds the HTML of the outline pages: person and spouse lines are returned as strings, a page's
 * head and tail go straight to the writer. Pages find one another by name alone: a link ends in
 * the owner's page and #person, and it works because the main entry carries an anchor with that
 * id. Plain text is escaped where it joins the markup. The remaining functions keep the progress
 * display moving and turn problems with the family data into messages, result codes or an error.
 */
#include "site/trees/page_blocks.h"

#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/ui/prompts.h"
#include "site/trees/escape.h"
#include "site/trees/person_texts.h"
#include "platform/ui/hourglass.h"
#include "store/progress.h"

#include <QElapsedTimer>

namespace site {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString LineStart = QStringLiteral("<BR><NOBR><FONT SIZE=\"-1\">");

// The link to a person's entry on a page of the tree; a page owner is a
// number, which needs no escaping. With ownerAt the owner is left out, and
// ownerAt is its place in out.
void appendPlaceLink(QString &out, int treeNumber, const QString &ownerId, qint32 personId,
                     qsizetype *ownerAt = nullptr)
{
    out += QLatin1String("Outline_");
    appendNumber(out, treeNumber);
    out += QLatin1Char('_');
    // The offset counts from the start of out, so the caller must leave everything before it
    // unchanged until the owner is filled in.
    if (ownerAt)
        *ownerAt = out.size();
    else
        out += htmlAttr(urlPath(ownerId));
    out += QLatin1String(".html#");
    appendNumber(out, personId);
}

// A name made safe for a script string that is put into the frame's markup.
QString scriptMarkup(const QString &text)
{
    // The browser undoes the script string first and the entities afterwards, when innerHTML is
    // set. The escaping therefore runs the other way round.
    return jsString(htmlText(text));
}

} // namespace

// Counts the steps to the right. With a limit of 4, generations 1 to 4 give 0 to 3 on the first
// page. Generation 4 then heads a continuation page at 0, where generations 5 to 8 give 1 to 4.
// The limit is a divisor and must be at least 1.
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
    // Eight dots a step, and one that is there even without a step: generation 3 on the first page
    // gives 2 * 8 + 1 = 17, a page root 1.
    return QString(IndentCount(intGen, intMaxGenOnPage, blnPageRoot) * 8 + 1, u'.');
}

QString Ordinal(int n)
{
    // The last two digits decide for 11 to 13, which take th in spite of their last digit: 21
    // gives 21st, but 111 leaves 11 and gives 111th.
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

// The target that the #id part of a link jumps to. Lines for duplicates leave it out, so that such
// links lead to the main entry.
void AppendAnchor(QString &out, qint32 id)
{
    out += QLatin1String("<A NAME=\"");
    appendNumber(out, id);
    out += QLatin1String("\"></A>");
}

void AppendPersPageLink(QString &out, qint32 id, bool titled)
{
    out += QLatin1String("<A HREF = \"PersPage_");
    appendNumber(out, id);
    out += titled ? QLatin1String(".html\" TITLE=\"This Individual's Personal Page\">")
                  : QLatin1String(".html\">");
}

namespace {

// The name with its personal page link, the items, the anchor and the icons.
void appendOwnEntry(QString &line, const BuildContext &ctx, const QString &strNameText,
                    const QString &strItemText, qint32 lngPersonId, const QString &strLinks2Info)
{
    if (ctx.blnPersPages) {
        AppendPersPageLink(line, lngPersonId, true);
        line += QLatin1String("<B>");
        appendHtmlText(line, strNameText);
        line += QLatin1String("</B></A>");
    } else {
        line += QLatin1String(" <B>");
        appendHtmlText(line, strNameText);
        line += QLatin1String("</B> ");
    }
    appendHtmlText(line, strItemText);
    AppendAnchor(line, lngPersonId);
    // These icons are finished markup, so unlike the name and the items they must not be escaped.
    line += strLinks2Info;
}

} // namespace

// Returns the line without a line end. A duplicate gets a link to the main entry in place of the
// anchor, the personal page link and the icons, so strLinks2Info has no effect there, while
// strOwnerId and ownerAt count for duplicates alone. strDescLink works for both kinds.
QString BuildPersonLine(const BuildContext &ctx, int intGen, const QString &strNameText,
                        const QString &strItemText, qint32 lngPersonId, bool blnPageRoot, bool blnDuplicate,
                        const QString &strOwnerId, const QString &strLinks2Info, const QString &strDescLink,
                        qsizetype *ownerAt)
{
    const int dots = IndentCount(intGen, ctx.intMaxGenOnPage, blnPageRoot) * 8 + 1;
    QString line;
    // This leaves room for the markup and for a line end added by the caller. It is no limit: a
    // longer line just costs a new buffer.
    line.reserve(dots + strNameText.size() + strItemText.size() + strLinks2Info.size() + 320);
    line += LineStart;
    line += QString(dots, u'.');
    line += QLatin1String("<B>");
    appendNumber(line, intGen);
    line += QLatin1String("</B>&nbsp;&nbsp;");
    if (blnDuplicate) {
        line += QLatin1String("<B>");
        appendHtmlText(line, strNameText);
        line += QLatin1String("</B>");
        appendHtmlText(line, strItemText);
        line += QLatin1String(" <A HREF=\"");
        appendPlaceLink(line, ctx.intTreeNumber, strOwnerId, lngPersonId, ownerAt);
        line += QLatin1String("\">");
        line += DuplicatePersonLink;
        line += QLatin1String("</A>");
    } else {
        appendOwnEntry(line, ctx, strNameText, strItemText, lngPersonId, strLinks2Info);
    }
    // The icon is left out for this one word; other text is taken as the file name of the person's
    // continuation page.
    if (strDescLink.compare(QLatin1String("NoLink"), Qt::CaseInsensitive) == 0) {
        line += QLatin1String("</FONT>");
        return line;
    }
    // A link target is percent-encoded: nothing in it needs an entity.
    line += QLatin1String("<A HREF=\"");
    appendUrlPath(line, strDescLink);
    line += QLatin1String("\"><IMG SRC=\"graphics/desc.gif\" ALT=\"This Person's Descendants\" "
                          "ALIGN=\"Absmiddle\" VSPACE=\"0\" BORDER=\"0\"></A></FONT>");
    return line;
}

// ctx.blnIsLiving must describe the spouse at the time of the call, since it decides which items
// qualify. strNameText and strItemText come back as plain text, also for a duplicate, whose items
// are not shown in the line. The line has no line end at its close, though a heading puts one
// inside it.
SpouseLine BuildSpouseLine(const BuildContext &ctx, int intGen, int intMarriageNo, const QString &strRole,
                           const QString &strPersonName, bool blnPageRoot, bool blnDuplicate, int spouseRow,
                           int famRow)
{
    SpouseLine out;
    const FamilyTable &indi = ctx.family.Indi;
    const FamilyTable &fam = ctx.family.Fam;
    const QString dots = IndentDots(intGen, ctx.intMaxGenOnPage, blnPageRoot);

    QString line;
    line.reserve(2 * dots.size() + strPersonName.size() + 400);
    line += LineStart;
    line += dots;
    // A first marriage needs no heading. For the second, with the role Wife, it reads 2nd Wife of
    // and the person's name, on a line of its own above the spouse.
    if (intMarriageNo != 1) {
        line += QLatin1String("<B>");
        line += Ordinal(intMarriageNo);
        line += QLatin1Char(' ');
        appendHtmlText(line, strRole);
        line += QLatin1String(" of ");
        appendHtmlText(line, strPersonName);
        line += QLatin1String("</B></FONT>\r\n");
        const bool keepTogether = intMarriageNo == 2 || intMarriageNo == 3;
        if (keepTogether)
            line += LineStart;
        else
            line += QLatin1String("<BR><FONT SIZE=\"-1\">");
        line += dots;
    }
    line += QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>");

    // The name is built twice: here with tags and entities for the line, and plain in
    // out.strNameText for the caller's rows and picture links.
    QString bold;
    for (const ItemRecord &item : ctx.items.rows) {
        if (!item.qualifies(ctx.blnIsLiving))
            continue;
        if (item.is(QStringLiteral("n"), QStringLiteral("Indi"))) {
            const QString value = indi.text(spouseRow, item.ItemCode);
            // Skipping an empty value keeps the texts before and after it from standing alone.
            // With ( and ) around Ann the part is (Ann), and the plain name gains a space and that
            // part, so a nonempty strNameText starts with a space.
            if (value.isEmpty())
                continue;
            const QString part = item.TextBeforeItem + value + item.TextAfterItem;
            bold += QLatin1String(" <B>");
            appendHtmlText(bold, part);
            bold += QLatin1String("</B>");
            out.strNameText += QLatin1Char(' ');
            out.strNameText += part;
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
        line += bold;
        line += QLatin1String(" <A HREF=\"");
        // Unlike a person line, this one cannot leave the owner open: PageOwnerId has to be in the
        // table before the line is built.
        appendPlaceLink(line, ctx.intTreeNumber, indi.text(spouseRow, QStringLiteral("PageOwnerId")), id);
        line += QLatin1String("\">");
        line += DuplicateSpouseLink;
        line += QLatin1String("</A>");
    } else {
        if (ctx.blnPersPages) {
            line += QLatin1String("<A HREF=\"PersPage_");
            appendNumber(line, id);
            line += QLatin1String(".html\">");
            line += bold;
            line += QLatin1String("</A> ");
        } else {
            line += QLatin1Char(' ');
            line += bold;
            line += QLatin1Char(' ');
        }
        appendHtmlText(line, out.strItemText);
        AppendAnchor(line, id);
    }
    line += QLatin1String("</FONT>");
    out.strLine = std::move(line);
    out.strIndexName = IndexName(indi, spouseRow);
    return out;
}

// Must run before the page's owner joins the lists in ctx: they supply the trail of pages above,
// and the new page is named through strOwnerName alone. The first page of a tree thus gets an
// empty trail, and a page opened below head 1 in tree 3 gets a link to Outline_3_1.html.
int WriteTreePageHead(const BuildContext &ctx, platform::app::TextWriter &tsPage, const QString &strOwnerName,
                      const QString &strPagePrefix)
{
    // This markup ends up inside a double-quoted script string, so its attributes use single
    // quotes.
    QString crumbs;
    // The same place as data, for a title frame the page cannot reach.
    QString where =
        QStringLiteral("{owner: \"Descendants of ") + jsString(strOwnerName) + QStringLiteral("\", roots: [");
    QString page;
    // The ids set the number of links; a name missing from the parallel list gives empty link
    // text.
    for (qsizetype i = 0; i < ctx.colPageOwnerIds.size(); ++i) {
        page.resize(0);
        page += strPagePrefix;
        page += QLatin1Char('_');
        appendNumber(page, ctx.intTreeNumber);
        page += QLatin1Char('_');
        page += ctx.colPageOwnerIds.at(i);
        page += QLatin1String(".html");
        // A percent-encoded target holds nothing an attribute or a script
        // string would have to escape.
        crumbs += QLatin1String("<A HREF='");
        appendUrlPath(crumbs, page);
        crumbs += QLatin1String("'>");
        crumbs += scriptMarkup(ctx.colPageOwnerNames.value(i));
        crumbs += QLatin1String("</A>->");
        if (i > 0)
            where += QLatin1String(", ");
        where += QLatin1String("[\"");
        where += urlPath(page);
        where += QLatin1String("\", \"");
        where += jsString(ctx.colPageOwnerNames.value(i));
        where += QLatin1String("\"]");
    }
    where += QStringLiteral("], icon: \"") + jsString(urlPath(ctx.strTreeIconFile)) + QStringLiteral("\"};");
    const QString frame = QStringLiteral("parent.frames[\"frmTopLeft\"].document.getElementById(");
    const QString indent = TAB.repeated(5);
    // In the page, init fills the title frame directly and then posts the same place to the frame
    // set. The empty catch lets the second way run even when the browser refuses access to the
    // other frame.
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>Descendants of ") + htmlText(strOwnerName) + QStringLiteral("</TITLE>"),
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"sniffer.js\"></SCRIPT>"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"),
        QStringLiteral("<!-- ;"),
        TAB + QStringLiteral("var kvWhere = ") + where,
        TAB + QStringLiteral("function init()"),
        TAB + QStringLiteral("{"),
        TAB + TAB + QStringLiteral("if (is_ie5up || is_gecko)"),
        TAB + TAB + QStringLiteral("{"),
        TAB + TAB + TAB + QStringLiteral("try"),
        TAB + TAB + TAB + QStringLiteral("{"),
        // Opened outside the frame set, the page has no title frame to fill.
        TAB + TAB + TAB + TAB + QStringLiteral("if (parent.frames[\"frmTopLeft\"])"),
        TAB + TAB + TAB + TAB + QStringLiteral("{"),
        indent + frame + QStringLiteral("\"DocRoots\").innerHTML = \"") + crumbs + QStringLiteral("\";"),
        indent + frame + QStringLiteral("\"DocOwner\").innerHTML = \"Descendants of ") +
            scriptMarkup(strOwnerName) + QStringLiteral("\";"),
        indent + frame + QStringLiteral("\"Icon\").innerHTML = \"<IMG SRC='") +
            jsString(htmlAttr(urlPath(ctx.strTreeIconFile))) + QStringLiteral("'>\";"),
        TAB + TAB + TAB + TAB + QStringLiteral("}"),
        TAB + TAB + TAB + QStringLiteral("}"),
        TAB + TAB + TAB + QStringLiteral("catch (e)"),
        TAB + TAB + TAB + QStringLiteral("{"),
        TAB + TAB + TAB + QStringLiteral("}"),
        TAB + TAB + TAB +
            QStringLiteral("// From disk the title frame counts as another site and only the frame set"),
        TAB + TAB + TAB +
            QStringLiteral("// can pass the page's place on; told either way, its last word to the title"),
        TAB + TAB + TAB + QStringLiteral("// frame is this page's place."),
        TAB + TAB + TAB + QStringLiteral("if (parent != window)"),
        TAB + TAB + TAB + TAB + QStringLiteral("parent.postMessage({kvWhere: kvWhere}, \"*\");"),
        TAB + TAB + QStringLiteral("}"),
        TAB + QStringLiteral("}"),
        TAB + QStringLiteral("// The frame set asks each page it shows where the reader is."),
        TAB + QStringLiteral("window.onmessage = function (event) {"),
        TAB + TAB +
            QStringLiteral(
                "if (parent != window && event.source === parent && event.data === \"kvTellWhere\")"),
        TAB + TAB + TAB + QStringLiteral("init();"),
        TAB + QStringLiteral("};"),
        QStringLiteral("// end hide -->"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" onLoad=\"init()\" BACKGROUND=\"graphics/center.gif\">"),
        QStringLiteral("<BASEFONT FACE=\"Times New Roman\">"),
    };
    try {
        tsPage.write(lines.join(CRLF) + CRLF);
    } catch (const platform::Error &e) {
        // This error number is reported as a name the file cannot hold and gets its own code;
        // other errors show their description and count as a failed write.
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

// Errors pass through to the caller here, unlike in the head. As the outline code commits after
// the tail, a failed tail leaves the page uncommitted.
void WriteTreePageTail(platform::app::TextWriter &tsPage)
{
    tsPage.write(QStringLiteral("</FONT>\r\n</BODY>\r\n</HTML>\r\n"));
}

// Repaints at most about 20 times a second, so that painting does not slow the walk. The first
// call finds an invalid timer and paints at once.
void RepaintTreeProgress()
{
    static QElapsedTimer lastRepaint;
    if (lastRepaint.isValid() && lastRepaint.elapsed() < 50)
        return;
    store::progress().refresh();
    platform::DoEvents();
    // Started after the events are handled, so the time they take does not use up the 50 ms.
    lastRepaint.start();
}

// The name is stored even when the repaint is skipped, so the next one shows the latest person.
void ShowTreeProgress(const QString &name)
{
    store::progress().setNewsFlash(name);
    RepaintTreeProgress();
}

// Either answer lets BuildOutlineTree finish the page; the code then tells its caller whether to
// go on. An answer other than OK counts as a stop.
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

// For callers that cannot go on without a head: it returns a row of 0 or more or throws, where
// indiRow reports a missing id with a negative row.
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

// Quotes the record's first line as a GEDCOM file spells it, so that the user can search for it:
// id 12 gives 0 @F12@ FAM.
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
