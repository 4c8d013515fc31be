// The HTML of a Descendant Tree page: one table row per grid row, a cell
// per grid column, the boxes' texts escaped, the line pieces as pictures.

#include "platform/app/error.h"
#include "site/trees/desctree.h"
#include "site/trees/links.h"
#include "site/trees/page_blocks.h"
#include "site/trees/escape.h"
#include "site/trees/person_texts.h"
#include "store/progress.h"

#include <array>
#include <cmath>
#include <utility>

namespace site {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString CellEnd = QStringLiteral("\t\t</TD>\r\n");
const QString FontEnd = QStringLiteral("\t\t\t</FONT>\r\n");

// The line pieces by code; an odd column's arrow holds a link of its own.
constexpr int PieceCodes = desc::CornerLeft + 1;

class TableWriter {
public:
    TableWriter(BuildContext &ctx, DescTreeGrid &cells, const QString &ownerId,
                const platform::app::Folder &folder)
        : m_ctx(ctx), m_cells(cells), m_ownerId(ownerId), m_folder(folder)
    {
        m_boxOpen = QStringLiteral("STYLE=\"background: #") + htmlAttr(ctx.strCellBgHex) +
                    QStringLiteral("; border: 1pt black groove\">\r\n");
        m_fontOpen =
            QStringLiteral("\t\t\t<FONT COLOR=\"#") + htmlAttr(ctx.strCellFgHex) + QStringLiteral("\" >\r\n");
        m_bg = htmlAttr(ctx.strPageBgColor);
    }

    void cell(QString &out, int column, int row, const QString &widths);
    // Where the cells written since the last call wait for a page owner.
    QList<OwnerAhead> takeAhead() { return std::exchange(m_ahead, {}); }

private:
    void open(QString &out, const QString &widths)
    {
        out += QLatin1String("\t\t<TD ");
        out += widths;
    }
    void items(QString &out, const QStringList &texts)
    {
        for (const QString &item : texts) {
            out += QLatin1String("\t\t\t<DIV ALIGN=\"CENTER\">");
            appendHtmlText(out, item);
            out += QLatin1String("</DIV>\r\n");
        }
    }
    void links(QString &out, const QString &linkHtml)
    {
        if (linkHtml.isEmpty())
            return;
        out += QLatin1String("\t\t\t<DIV ALIGN=\"CENTER\">");
        out += linkHtml;
        out += QLatin1String("</DIV >\r\n");
    }
    // The bold name, linked to the personal page when there are such pages.
    void name(QString &out, qint32 id, const QString &nameText)
    {
        if (m_ctx.blnPersPages) {
            AppendPersPageLink(out, id, false);
            appendHtmlText(out, nameText);
            out += QLatin1String("</A>");
        } else {
            appendHtmlText(out, nameText);
        }
        out += QLatin1String("</B></DIV>\r\n");
    }
    void addRow(qint32 id, const PersonTexts &texts, const QString &links, const QString &chain)
    {
        addRow(id, texts, links, chain, m_ownerId);
    }
    void addRow(qint32 id, const PersonTexts &texts, const QString &links, const QString &chain,
                const QString &ownerId)
    {
        Indi2PageRow row;
        row.IndiId = id;
        row.AncestorId = m_ctx.colPageOwnerIds.value(0);
        row.TreeNumber = QString::number(m_ctx.intTreeNumber);
        row.PageOwnerId = ownerId;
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
    void writePiece(QString &out, qint16 code, const QString &widths);

    BuildContext &m_ctx;
    DescTreeGrid &m_cells;
    const QString &m_ownerId;
    const platform::app::Folder &m_folder;
    QString m_boxOpen;  // after "<TD " and the widths, to the line's end
    QString m_fontOpen; // the box's text colour
    QString m_bg;       // behind the line pieces
    std::array<QString, PieceCodes> m_pieces;
    QList<OwnerAhead> m_ahead;
};

void TableWriter::personBox(QString &out, DescTreeCell &cell, const QString &widths)
{
    const qint32 id = cell.Value;
    open(out, widths);
    out += m_boxOpen;
    out += QLatin1String("\t\t\t");
    AppendAnchor(out, id);
    out += CRLF;
    out += m_fontOpen;
    const int row = personRow(id);
    m_ctx.blnIsLiving = IsLiving(m_ctx, row);
    const PersonTexts texts = GetIndiTreeTexts(m_ctx, row);
    out += QLatin1String("\t\t\t<DIV ALIGN=\"CENTER\"><B>");
    name(out, id, texts.strNameText);
    items(out, texts.colItemTexts);
    cell.LinkHtml = PersonLinks(m_ctx, id, texts.strNameText, m_folder);
    // A continuation page's root has its row from the page that continues here.
    const QString idText = QString::number(id);
    if (idText == m_ctx.colPageOwnerIds.value(0) || idText != m_ownerId)
        addRow(id, texts, cell.LinkHtml, cell.AncestorChain);
    links(out, cell.LinkHtml);
    out += FontEnd;
}

void TableWriter::familyBox(QString &out, DescTreeCell &cell, const QString &widths)
{
    const FamilyTable &fam = m_ctx.family.Fam;
    const int famRow = m_ctx.family.famRow(cell.Value);
    if (famRow < 0)
        throw platform::Error(3021, QStringLiteral("There is no family with the id %1.").arg(cell.Value));
    open(out, widths);
    out += m_boxOpen;
    out += m_fontOpen;

    // The family's private items are kept back while either partner lives.
    bool living = false;
    for (const QString &side : {QStringLiteral("HusbandId"), QStringLiteral("WifeId")}) {
        const Value id = fam.value(famRow, side);
        const int row = id.isNull() ? -1 : m_ctx.family.indiRow(id.toLongLong());
        if (row >= 0)
            living = living || IsLiving(m_ctx, row);
    }
    m_ctx.blnIsLiving = living;
    const FamilyPartner partner = PartnerOf(m_ctx.family, famRow, cell.Person);
    if (partner.row < 0) {
        // No partner: no name line (nobody to name, anchor or link to); a
        // family that names none beside the person shows its own items,
        // taken from the place it leaves empty.
        if (!partner.named)
            items(out, GetSpouseTreeTexts(m_ctx, partner.spouseCode(), famRow).colItemTexts);
        out += FontEnd;
        return;
    }
    const SpouseTexts texts = GetSpouseTreeTexts(m_ctx, partner.spouseCode(), famRow);
    out += QLatin1String("\t\t\t<DIV ALIGN=\"CENTER\"><B>");
    AppendAnchor(out, texts.lngSpouseId);
    name(out, texts.lngSpouseId, texts.strNameText);
    items(out, texts.colItemTexts);
    cell.LinkHtml = PersonLinks(m_ctx, texts.lngSpouseId, texts.strNameText, m_folder);
    // A partner's row names the page of the first placement, which is
    // where a duplicate box leads: a continuation page's root partners
    // mostly have theirs from the page before, but one first met on the
    // continuation page has it here.
    if (m_ctx.family.Indi.text(partner.row, QStringLiteral("PageOwnerId")) == m_ownerId)
        addRow(texts.lngSpouseId, texts, cell.LinkHtml, QString());
    links(out, cell.LinkHtml);
    out += FontEnd;
}

void TableWriter::duplicateBox(QString &out, const DescTreeCell &cell, const QString &widths)
{
    const qint32 id = cell.Value;
    open(out, widths);
    out += m_boxOpen;
    out += m_fontOpen;
    const int row = personRow(id);
    m_ctx.blnIsLiving = IsLiving(m_ctx, row);
    const PersonTexts texts = GetIndiTreeTexts(m_ctx, row);
    out += QLatin1String("\t\t\t<B><DIV ALIGN=\"CENTER\">");
    appendHtmlText(out, texts.strNameText);
    out += QLatin1String("</DIV ></B>\r\n");
    const QString owner = m_ctx.family.Indi.text(row, QStringLiteral("PageOwnerId"));
    // A descendant whose main entry is a partner's box: the row of its
    // descent leads there.
    if (!cell.AncestorChain.isEmpty())
        addRow(id, texts, PlacementLinks(m_ctx, id, texts.strNameText, m_folder), cell.AncestorChain, owner);
    out += QLatin1String("\t\t\t<DIV ALIGN=\"CENTER\"><A HREF=\"DescTree_");
    appendNumber(out, m_ctx.intTreeNumber);
    out += QLatin1Char('_');
    // The main entry of a person not placed yet is still to come: its page
    // is known once the tree is done.
    if (m_ctx.work.isUnique(id))
        // A link target is percent-encoded: nothing in it needs an entity.
        appendUrlPath(out, owner);
    else
        m_ahead << OwnerAhead{out.size(), id};
    out += QLatin1String(".html#");
    appendNumber(out, id);
    out += QLatin1String("\">Click here for main entry of this person.</A></DIV >\r\n");
    out += FontEnd;
}

void TableWriter::writePiece(QString &out, qint16 code, const QString &widths)
{
    // Each piece's own spelling of its style, as the pictures need it.
    const auto styled = [&](QLatin1String before, QLatin1String after) {
        open(out, widths);
        out += before;
        out += m_bg;
        out += after;
        out += CRLF;
    };
    const auto picture = [&](QLatin1String align, QLatin1String file) {
        open(out, widths);
        out += QLatin1String(" VALIGN=\"");
        out += align;
        out += QLatin1String("\" ALIGN=\"LEFT\" STYLE=\"background: ");
        out += m_bg;
        out += QLatin1String("; margin: 0pt; padding: 0pt\"><IMG SRC=\"graphics/");
        out += file;
        out += QLatin1String("\">\r\n");
    };
    switch (code) {
    case desc::Vertical:
        styled(QLatin1String("STYLE=\"background: "),
               QLatin1String(" url(graphics/dtVertLineNarr.png) repeat-y left top;\">&nbsp;"));
        return;
    case desc::Horizontal:
        styled(QLatin1String("STYLE=\"background: "),
               QLatin1String("\"><IMG SRC=\"graphics/dtBlackPixel.gif\" WIDTH = \"51\" HEIGHT=\"1\" "
                             "VALIGN=\"CENTER\">"));
        return;
    case desc::Cross:
        styled(QLatin1String("STYLE=\"background: "),
               QLatin1String(
                   " url(graphics/dtVertLineNarr.png) repeat-y\"><IMG SRC=\"graphics/dtBlackPixel.gif\" "
                   "WIDTH=\"51\" HEIGHT=\"1\" VALIGN=\"CENTER\">"));
        return;
    case desc::StubLeft:
        styled(QLatin1String("STYLE=\"background: "),
               QLatin1String(" url(graphics/dtVertLineNarr.png) repeat-y left top\"><IMG "
                             "SRC=\"graphics/dtBlackPixel.gif\" WIDTH=\"23\" HEIGHT=\"1\" VALIGN=\"CENTER\" "
                             "ALIGN=\"LEFT\">"));
        return;
    case desc::StubRight:
        styled(QLatin1String("STYLE=\"background:  "),
               QLatin1String(" url(graphics/dtVertLineNarr.png) repeat-y left top\"><IMG "
                             "SRC=\"graphics/dtBlackPixel.gif\" WIDTH=22 HEIGHT=1 VALIGN=\"CENTER\" "
                             "ALIGN=\"RIGHT\">"));
        return;
    case desc::TeeUp:
        picture(QLatin1String("TOP"), QLatin1String("dtTeeUp.png"));
        return;
    case desc::TeeDown:
        picture(QLatin1String("BOTTOM"), QLatin1String("dtTeeDown.png"));
        return;
    case desc::CornerDown:
        picture(QLatin1String("BOTTOM"), QLatin1String("dtGamma.png"));
        return;
    case desc::CornerRight:
        picture(QLatin1String("TOP"), QLatin1String("dtEll.png"));
        return;
    case desc::CornerLeft:
        picture(QLatin1String("TOP"), QLatin1String("dtNun.png"));
        return;
    default:
        open(out, widths);
        out += QLatin1String(">\r\n");
        return;
    }
}

void TableWriter::linePiece(QString &out, const DescTreeCell &cell, const QString &widths)
{
    if (cell.Code == desc::Arrow) {
        open(out, widths);
        out += QLatin1String(">\r\n\t\t\t");
        out += cell.LinkHtml;
        out += CRLF;
        return;
    }
    if (!widths.isEmpty() || cell.Code < 0 || cell.Code >= PieceCodes) {
        writePiece(out, cell.Code, widths);
        return;
    }
    // Below the first row the cells have no widths: each piece is the same
    // text wherever it stands on the page, made when first met.
    QString &piece = m_pieces[size_t(cell.Code)];
    if (piece.isEmpty())
        writePiece(piece, cell.Code, widths);
    out += piece;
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
        open(out, widths);
        out += QLatin1String("STYLE=\"background:  ");
        out += m_bg;
        out += QLatin1String(" url(graphics/dtVertLineNarr.png) repeat-y center\">\r\n\t\t\t&nbsp;\r\n");
        return;
    default:
        open(out, widths);
        out += QLatin1String(">\r\n");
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

void WriteDescTreeTable(BuildContext &ctx, TreePage &tsPage, DescTreeGrid &atCells, int lngLastRow,
                        const QString &strPageOwnerId, const QString &strPageOwnerName,
                        const platform::app::Folder &strFolder)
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
    const QString noWidths;

    tsPage.write(
        QStringLiteral("<TABLE CELLPADDING=\"1\" CELLSPACING=\"0\" BORDER=\"0\" WIDTH=\"%1\">").arg(m * 191) +
        CRLF);
    // One row's text at a time, in a buffer that keeps its room.
    QString out;
    out.reserve(16 * 1024);
    for (int i = 0; i <= lngLastRow; ++i) {
        progress.setValue(percent(i, lngLastRow));
        RepaintTreeProgress();
        out.resize(0);
        out += QLatin1String("\t<TR><!--");
        appendNumber(out, i);
        out += QLatin1String("-->\r\n");
        for (int k = 0; k < columns; ++k) {
            const QString &widths = i == 0 ? (k % 2 == 0 ? boxWidth : lineWidth) : noWidths;
            writer.cell(out, k, i, widths);
            out += CellEnd;
        }
        out += QLatin1String("\t</TR>\r\n");
        if (const QList<OwnerAhead> ahead = writer.takeAhead(); ahead.isEmpty())
            tsPage.write(out);
        else
            tsPage.write(out, ahead);
    }
    tsPage.write(QStringLiteral("</TABLE>\r\n</BASEFONT>\r\n</BODY>\r\n</HTML>\r\n"));
    progress.setBarVisible(false);
}

} // namespace site
