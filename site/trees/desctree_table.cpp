// The HTML of a Descendant Tree page: one table row per grid row, a cell
// per grid column, the boxes' texts escaped, the line pieces as pictures.

#include "platform/app/error.h"
#include "platform/ui/hourglass.h"
#include "site/trees/desctree.h"
#include "site/trees/links.h"
#include "site/trees/escape.h"
#include "site/trees/person_texts.h"
#include "store/progress.h"

#include <cmath>

namespace site {

namespace {

const QString TAB = QStringLiteral("\t");
const QString TAB2 = QStringLiteral("\t\t");
const QString TAB3 = QStringLiteral("\t\t\t");
const QString CRLF = QStringLiteral("\r\n");

// Built once per page: the setup's colours in their places.
struct PageStyle {
    QString boxOpen;  // after "<TD " and the widths
    QString fontOpen; // the box's text colour
    QString bg;       // behind the line pieces
};

class TableWriter {
public:
    TableWriter(BuildContext &ctx, DescTreeGrid &cells, const QString &ownerId, const QString &folder)
        : m_ctx(ctx), m_cells(cells), m_ownerId(ownerId), m_folder(folder)
    {
        m_style.boxOpen = QStringLiteral("STYLE=\"background: #") + htmlAttr(ctx.strCellBgHex) +
                          QStringLiteral("; border: 1pt black groove\">");
        m_style.fontOpen = TAB3 + QStringLiteral("<FONT COLOR=\"#") + htmlAttr(ctx.strCellFgHex) +
                           QStringLiteral("\" >") + CRLF;
        m_style.bg = htmlAttr(ctx.strPageBgColor);
    }

    void cell(QString &out, int column, int row, const QString &widths);

private:
    void line(QString &out, const QString &indent, const QString &text)
    {
        out += indent;
        out += text;
        out += CRLF;
    }
    void items(QString &out, const QStringList &texts)
    {
        for (const QString &item : texts)
            line(out, TAB3,
                 QStringLiteral("<DIV ALIGN=\"CENTER\">") + htmlText(item) + QStringLiteral("</DIV>"));
    }
    void links(QString &out, const QString &linkHtml)
    {
        if (!linkHtml.isEmpty())
            line(out, TAB3, QStringLiteral("<DIV ALIGN=\"CENTER\">") + linkHtml + QStringLiteral("</DIV >"));
    }
    void addRow(qint32 id, const PersonTexts &texts, const QString &links, const QString &chain)
    {
        Indi2PageRow row;
        row.IndiId = id;
        row.AncestorId = m_ctx.colPageOwnerIds.value(0);
        row.TreeNumber = QString::number(m_ctx.intTreeNumber);
        row.PageOwnerId = m_ownerId;
        row.GenDisplayType = QStringLiteral("DescTree");
        row.Name = texts.strNameText;
        row.Name4Index = texts.strIndexName;
        row.AfterName = texts.strItemText;
        row.Links2Info = links;
        row.AncestorChain = chain;
        m_ctx.work.addIndi2Page(row);
    }
    int personRow(qint32 id) const
    {
        const int row = m_ctx.family.indiRow(id);
        if (row < 0)
            throw platform::Error(3021, QStringLiteral("There is no individual with the id %1.").arg(id));
        return row;
    }
    void personBox(QString &out, DescTreeCell &cell, const QString &widths);
    void familyBox(QString &out, DescTreeCell &cell, const QString &widths);
    void duplicateBox(QString &out, const DescTreeCell &cell, const QString &widths);
    void linePiece(QString &out, const DescTreeCell &cell, const QString &widths);

    BuildContext &m_ctx;
    DescTreeGrid &m_cells;
    const QString &m_ownerId;
    const QString &m_folder;
    PageStyle m_style;
};

void TableWriter::personBox(QString &out, DescTreeCell &cell, const QString &widths)
{
    const qint32 id = cell.Value;
    line(out, TAB2, QStringLiteral("<TD ") + widths + m_style.boxOpen);
    line(out, TAB3, QStringLiteral("<A NAME=\"%1\"></A>").arg(id));
    out += m_style.fontOpen;
    const int row = personRow(id);
    m_ctx.blnIsLiving = IsLiving(m_ctx, row);
    const PersonTexts texts = GetIndiTreeTexts(m_ctx, row);
    const QString name = htmlText(texts.strNameText);
    if (m_ctx.blnPersPages)
        line(out, TAB3,
             QStringLiteral("<DIV ALIGN=\"CENTER\"><B><A HREF = \"PersPage_%1.html\">").arg(id) + name +
                 QStringLiteral("</A></B></DIV>"));
    else
        line(out, TAB3, QStringLiteral("<DIV ALIGN=\"CENTER\"><B>") + name + QStringLiteral("</B></DIV>"));
    items(out, texts.colItemTexts);
    cell.LinkHtml = PersonLinks(m_ctx, id, texts.strNameText, m_folder);
    // A continuation page's root has its row from the page that continues here.
    const QString idText = QString::number(id);
    if (idText == m_ctx.colPageOwnerIds.value(0) || idText != m_ownerId)
        addRow(id, texts, cell.LinkHtml, cell.AncestorChain);
    links(out, cell.LinkHtml);
    line(out, TAB3, QStringLiteral("</FONT>"));
}

void TableWriter::familyBox(QString &out, DescTreeCell &cell, const QString &widths)
{
    const FamilyTable &fam = m_ctx.family.Fam;
    const int famRow = m_ctx.family.famRow(cell.Value);
    if (famRow < 0)
        throw platform::Error(3021, QStringLiteral("There is no family with the id %1.").arg(cell.Value));
    line(out, TAB2, QStringLiteral("<TD ") + widths + m_style.boxOpen);
    out += m_style.fontOpen;

    // The family's private items are kept back while either partner lives.
    const QString partnerColumn =
        cell.Code == desc::FamilyOfWife ? QStringLiteral("WifeId") : QStringLiteral("HusbandId");
    bool living = false;
    int partnerRow = -1;
    for (const QString &side : {QStringLiteral("HusbandId"), QStringLiteral("WifeId")}) {
        const Value id = fam.value(famRow, side);
        const int row = id.isNull() ? -1 : m_ctx.family.indiRow(id.toLongLong());
        if (row >= 0)
            living = living || IsLiving(m_ctx, row);
        if (side == partnerColumn)
            partnerRow = row;
    }
    m_ctx.blnIsLiving = living;
    const Value partnerId = fam.value(famRow, partnerColumn);
    if (partnerRow < 0) {
        // No partner: no name line (nobody to name, anchor or link to), only
        // the family's own items.
        if (partnerId.isNull())
            items(out, GetSpouseTreeTexts(m_ctx, cell.Code, famRow).colItemTexts);
        line(out, TAB3, QStringLiteral("</FONT>"));
        return;
    }
    const SpouseTexts texts = GetSpouseTreeTexts(m_ctx, cell.Code, famRow);
    const QString name = htmlText(texts.strNameText);
    const QString anchor = QStringLiteral("<A NAME=\"%1\"></A>").arg(texts.lngSpouseId);
    if (m_ctx.blnPersPages)
        line(out, TAB3,
             QStringLiteral("<DIV ALIGN=\"CENTER\"><B>") + anchor +
                 QStringLiteral("<A HREF = \"PersPage_%1.html\">").arg(texts.lngSpouseId) + name +
                 QStringLiteral("</A></B></DIV>"));
    else
        line(out, TAB3,
             QStringLiteral("<DIV ALIGN=\"CENTER\"><B>") + anchor + name + QStringLiteral("</B></DIV>"));
    items(out, texts.colItemTexts);
    if (texts.lngSpouseId > 0) {
        cell.LinkHtml = PersonLinks(m_ctx, texts.lngSpouseId, texts.strNameText, m_folder);
        // A partner's row names the page of the first placement, which is
        // where a duplicate box leads: a continuation page's root partners
        // mostly have theirs from the page before, but one first met on the
        // continuation page has it here.
        if (m_ctx.family.Indi.text(partnerRow, QStringLiteral("PageOwnerId")) == m_ownerId)
            addRow(texts.lngSpouseId, texts, cell.LinkHtml, QString());
    }
    links(out, cell.LinkHtml);
    line(out, TAB3, QStringLiteral("</FONT>"));
}

void TableWriter::duplicateBox(QString &out, const DescTreeCell &cell, const QString &widths)
{
    const qint32 id = cell.Value;
    line(out, TAB2, QStringLiteral("<TD ") + widths + m_style.boxOpen);
    out += m_style.fontOpen;
    const int row = personRow(id);
    m_ctx.blnIsLiving = IsLiving(m_ctx, row);
    const PersonTexts texts = GetIndiTreeTexts(m_ctx, row);
    line(out, TAB3,
         QStringLiteral("<B><DIV ALIGN=\"CENTER\">") + htmlText(texts.strNameText) +
             QStringLiteral("</DIV ></B>"));
    const QString owner = m_ctx.family.Indi.text(row, QStringLiteral("PageOwnerId"));
    line(out, TAB3,
         QStringLiteral("<DIV ALIGN=\"CENTER\"><A HREF=\"") +
             htmlAttr(urlPath(DescTreePageName(m_ctx.intTreeNumber, owner))) + QLatin1Char('#') +
             QString::number(id) + QStringLiteral("\">Click here for main entry of this person.</A></DIV >"));
    line(out, TAB3, QStringLiteral("</FONT>"));
}

void TableWriter::linePiece(QString &out, const DescTreeCell &cell, const QString &widths)
{
    const QString &bg = m_style.bg;
    const QString td = QStringLiteral("<TD ") + widths;
    const QString picture = QStringLiteral(" VALIGN=\"%1\" ALIGN=\"LEFT\" STYLE=\"background: ") + bg +
                            QStringLiteral("; margin: 0pt; padding: 0pt\"><IMG SRC=\"graphics/%2\">");
    switch (cell.Code) {
    case desc::Arrow:
        line(out, TAB2, td + QStringLiteral(">"));
        line(out, TAB3, cell.LinkHtml);
        return;
    case desc::Vertical:
        line(out, TAB2,
             td + QStringLiteral("STYLE=\"background: ") + bg +
                 QStringLiteral(" url(graphics/dtVertLineNarr.png) repeat-y left top;\">&nbsp;"));
        return;
    case desc::Horizontal:
        line(out, TAB2,
             td + QStringLiteral("STYLE=\"background: ") + bg +
                 QStringLiteral("\"><IMG SRC=\"graphics/dtBlackPixel.gif\" WIDTH = \"51\" HEIGHT=\"1\" "
                                "VALIGN=\"CENTER\">"));
        return;
    case desc::Cross:
        line(out, TAB2,
             td + QStringLiteral("STYLE=\"background: ") + bg +
                 QStringLiteral(
                     " url(graphics/dtVertLineNarr.png) repeat-y\"><IMG SRC=\"graphics/dtBlackPixel.gif\" "
                     "WIDTH=\"51\" HEIGHT=\"1\" VALIGN=\"CENTER\">"));
        return;
    case desc::StubLeft:
        line(out, TAB2,
             td + QStringLiteral("STYLE=\"background: ") + bg +
                 QStringLiteral(
                     " url(graphics/dtVertLineNarr.png) repeat-y left top\"><IMG "
                     "SRC=\"graphics/dtBlackPixel.gif\" WIDTH=\"23\" HEIGHT=\"1\" VALIGN=\"CENTER\" "
                     "ALIGN=\"LEFT\">"));
        return;
    case desc::StubRight:
        line(out, TAB2,
             td + QStringLiteral("STYLE=\"background:  ") + bg +
                 QStringLiteral(" url(graphics/dtVertLineNarr.png) repeat-y left top\"><IMG "
                                "SRC=\"graphics/dtBlackPixel.gif\" WIDTH=22 HEIGHT=1 VALIGN=\"CENTER\" "
                                "ALIGN=\"RIGHT\">"));
        return;
    case desc::TeeUp:
        line(out, TAB2, td + picture.arg(QStringLiteral("TOP"), QStringLiteral("dtTeeUp.png")));
        return;
    case desc::TeeDown:
        line(out, TAB2, td + picture.arg(QStringLiteral("BOTTOM"), QStringLiteral("dtTeeDown.png")));
        return;
    case desc::CornerDown:
        line(out, TAB2, td + picture.arg(QStringLiteral("BOTTOM"), QStringLiteral("dtGamma.png")));
        return;
    case desc::CornerRight:
        line(out, TAB2, td + picture.arg(QStringLiteral("TOP"), QStringLiteral("dtEll.png")));
        return;
    case desc::CornerLeft:
        line(out, TAB2, td + picture.arg(QStringLiteral("TOP"), QStringLiteral("dtNun.png")));
        return;
    default:
        line(out, TAB2, td + QStringLiteral(">"));
        return;
    }
}

void TableWriter::cell(QString &out, int column, int row, const QString &widths)
{
    if (column % 2 != 0) {
        linePiece(out, m_cells.at(column, row), widths);
        return;
    }
    const DescTreeCell &seen = m_cells.at(column, row);
    switch (seen.Code) {
    case desc::Person:
        personBox(out, m_cells.cell(column, row), widths);
        return;
    case desc::FamilyOfHusband:
    case desc::FamilyOfWife:
        familyBox(out, m_cells.cell(column, row), widths);
        return;
    case desc::Duplicate:
        duplicateBox(out, seen, widths);
        return;
    case desc::Vertical:
        line(out, TAB2,
             QStringLiteral("<TD ") + widths + QStringLiteral("STYLE=\"background:  ") + m_style.bg +
                 QStringLiteral(" url(graphics/dtVertLineNarr.png) repeat-y center\">"));
        line(out, TAB3, QStringLiteral("&nbsp;"));
        return;
    default:
        line(out, TAB2, QStringLiteral("<TD ") + widths + QStringLiteral(">"));
        return;
    }
}

// I x 100 / last, to the nearest whole number, halves to even.
int percent(int row, int lastRow)
{
    if (lastRow <= 0)
        return 100;
    return int(std::nearbyint(double(row) * 100.0 / double(lastRow)));
}

} // namespace

void WriteDescTreeTable(BuildContext &ctx, platform::app::TextWriter &tsPage, DescTreeGrid &atCells,
                        int lngLastRow, const QString &strPageOwnerId, const QString &strPageOwnerName,
                        const QString &strFolder)
{
    store::Progress &progress = store::progress();
    progress.setWhatsOn(QStringLiteral("Writing descendant tree page for:"));
    progress.setNewsFlash(strPageOwnerName);
    progress.setBarVisible(true);
    progress.refresh();

    const int m = ctx.intMaxGenOnPage;
    const int columns = 2 * m;
    TableWriter writer(ctx, atCells, strPageOwnerId, strFolder);
    const QString boxWidth = QStringLiteral("WIDTH=\"140\" ");
    const QString lineWidth = QStringLiteral("WIDTH=\"51\" ");

    tsPage.write(
        QStringLiteral("<TABLE CELLPADDING=\"1\" CELLSPACING=\"0\" BORDER=\"0\" WIDTH=\"%1\">").arg(m * 191) +
        CRLF);
    QString out;
    for (int i = 0; i <= lngLastRow; ++i) {
        progress.setValue(percent(i, lngLastRow));
        platform::DoEvents();
        out.clear();
        out += TAB + QStringLiteral("<TR><!--%1-->").arg(i) + CRLF;
        for (int k = 0; k < columns; ++k) {
            const QString widths = i == 0 ? (k % 2 == 0 ? boxWidth : lineWidth) : QString();
            writer.cell(out, k, i, widths);
            out += TAB2 + QStringLiteral("</TD>") + CRLF;
        }
        out += TAB + QStringLiteral("</TR>") + CRLF;
        tsPage.write(out);
    }
    tsPage.write(QStringLiteral("</TABLE>\r\n</BASEFONT>\r\n</BODY>\r\n</HTML>\r\n"));
    progress.setBarVisible(false);
}

} // namespace site
