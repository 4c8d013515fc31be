/*
 * A table whose leading rows and columns are fixed: they are painted as headings, and neither
 * mouse nor keys move the cursor into them, though code may. Items are made on demand by cell()
 * when something is written, while reading through cellAt() makes none. Whatever changes the size
 * or the fixed part has to set the items' flags again with restyle() or restyleAll(), then rebuild
 * the merged headings with updateSpans(). Widths and heights pass through the interface in twips
 * and are kept in pixels.
 */
#include "platform/forms/flexgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform::forms {

namespace {

constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Divided as a double and rounded, not cut off: at 15 twips to the pixel, 100 twips would give 7
// pixels, not 6.
int toPixels(int twips)
{
    return qRound(twips / double(platform::TwipsPerPixel));
}

// Fixed cells look like headers and never show as selected.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    explicit FixedCellDelegate(FlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_grid->isFixed(index.row(), index.column()))
            return;
        // A colour set on the cell itself wins; the button colours fill in only where the cell has
        // none.
        if (!index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = m_grid->palette().button();
        if (!index.data(Qt::ForegroundRole).isValid())
            option->palette.setColor(QPalette::Text, m_grid->palette().color(QPalette::ButtonText));
        // The style paints selection and focus from these flags, so clearing them hides both even
        // when code makes a fixed cell current.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

private:
    FlexGrid *m_grid;
};

} // namespace

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent)
{
    // The table does not take ownership of a delegate; it is freed because the grid is its parent.
    setItemDelegate(new FixedCellDelegate(this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Without this the style's minimum would keep narrow columns and low rows wider than asked.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);

    setRowCount(2);
    setColumnCount(2);
    // The fixed counts are set before restyleAll(), which reads them. In a grid of 2 by 2 they
    // leave (1, 1) as the one free cell, where the cursor starts.
    m_fixedRows = 1;
    m_fixedCols = 1;
    restyleAll();
    setCurrentCell(1, 1);
}

void FlexGrid::setRows(int rows)
{
    if (rows < 0) {
        qWarning("FlexGrid: %d rows", rows);
        return;
    }
    const int before = rowCount();
    setRowCount(rows);
    // Cutting a grid with 3 fixed rows to 2 leaves 2 fixed, and adding rows later does not bring
    // the third back.
    m_fixedRows = std::min(m_fixedRows, rows);
    // Rows that were there keep their flags, so only the added ones are styled.
    if (rows > before)
        restyle(before, rows - 1);
    updateSpans();
}

void FlexGrid::setCols(int cols)
{
    if (cols < 0) {
        qWarning("FlexGrid: %d columns", cols);
        return;
    }
    setColumnCount(cols);
    m_fixedCols = std::min(m_fixedCols, cols);
    // A new column adds a cell to every row, fixed rows included, so the whole grid is styled
    // again.
    restyleAll();
    updateSpans();
}

void FlexGrid::setFixedRows(int rows)
{
    // All rows may be fixed; then the keyboard finds no free cell, which moveCursor() allows for.
    if (rows < 0 || rows > rowCount()) {
        qWarning("FlexGrid: %d fixed rows of %d", rows, rowCount());
        return;
    }
    m_fixedRows = rows;
    restyleAll();
    updateSpans();
    // The delegate decides the look from isFixed(), and a cell without an item has no change of
    // its own to cause a repaint.
    viewport()->update();
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > columnCount()) {
        qWarning("FlexGrid: %d fixed columns of %d", cols, columnCount());
        return;
    }
    m_fixedCols = cols;
    restyleAll();
    updateSpans();
    viewport()->update();
}

bool FlexGrid::inRange(int row, int col) const
{
    return row >= 0 && row < rowCount() && col >= 0 && col < columnCount();
}

// Null means out of range or never written; the readers answer both with a default, without a
// warning.
const QTableWidgetItem *FlexGrid::cellAt(int row, int col) const
{
    return inRange(row, col) ? item(row, col) : nullptr;
}

QTableWidgetItem *FlexGrid::cell(int row, int col)
{
    if (!inRange(row, col)) {
        qWarning("FlexGrid: no cell (%d, %d) in %d x %d", row, col, rowCount(), columnCount());
        return nullptr;
    }
    if (QTableWidgetItem *existing = item(row, col))
        return existing;
    auto *made = new QTableWidgetItem;
    // cellAlignment() works out the same value for a cell without an item, so the two must change
    // together.
    made->setTextAlignment(isFixed(row, col) ? DefaultAlignment
                                             : m_colAlignment.value(col, DefaultAlignment));
    styleCell(row, col, made);
    // From here on the table owns the item.
    setItem(row, col, made);
    return made;
}

void FlexGrid::styleCell(int row, int col, QTableWidgetItem *item) const
{
    // A fixed cell stays enabled so that it is not greyed out, but it cannot be selected.
    item->setFlags(isFixed(row, col) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// Fixed cells need items of their own: a cell without one is selectable.
void FlexGrid::restyle(int firstRow, int lastRow)
{
    for (int r = std::max(firstRow, 0); r <= lastRow && r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem *existing = item(r, c))
                styleCell(r, c, existing);
            else if (isFixed(r, c))
                cell(r, c);
        }
    }
}

QString FlexGrid::textMatrix(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    QTableWidgetItem *it = cell(row, col);
    if (!it)
        return;
    it->setText(text);
    // Only fixed cells are merged, so filling ordinary ones skips the rebuilding of all spans.
    if (m_mergeCells && isFixed(row, col))
        updateSpans();
}

void FlexGrid::addItem(const QString &tabbedText, int index)
{
    // An index below 0 or past the end appends the row.
    if (index < 0 || index > rowCount())
        index = rowCount();
    insertRow(index);
    const QStringList texts = tabbedText.split(QLatin1Char('\t'));
    // Surplus texts are dropped and missing ones leave their cells empty: "a", "b" and "c" in a
    // grid of two columns fill in "a" and "b".
    for (int c = 0; c < columnCount() && c < texts.size(); ++c)
        cell(index, c)->setText(texts[c]);
    restyle(index, index);
    updateSpans();
}

void FlexGrid::removeItem(int row)
{
    if (row < 0 || row >= rowCount()) {
        qWarning("FlexGrid: no row %d to remove", row);
        return;
    }
    removeRow(row);
    // Keeps the fixed count within the rows that are left.
    m_fixedRows = std::min(m_fixedRows, rowCount());
    updateSpans();
}

int FlexGrid::row() const
{
    // While leaveCell() is being handled the table has already moved on; handlers get the cell
    // being left, here and in col().
    return m_leaving ? m_leftRow : currentRow();
}

int FlexGrid::col() const
{
    return m_leaving ? m_leftCol : currentColumn();
}

void FlexGrid::moveTo(int row, int col)
{
    if (!inRange(row, col)) {
        qWarning("FlexGrid: no cell (%d, %d) to move to", row, col);
        return;
    }
    setCurrentCell(row, col);
}

void FlexGrid::setRow(int row)
{
    // Without a current cell the column is -1, and the first free column stands in. If all columns
    // are fixed there is none, and moveTo() warns and stays.
    moveTo(row, currentColumn() < 0 ? m_fixedCols : currentColumn());
}

void FlexGrid::setCol(int col)
{
    moveTo(currentRow() < 0 ? m_fixedRows : currentRow(), col);
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableWidget::currentChanged(current, previous);
    // Going from (1, 1) to (2, 1), row() gives 1 during leaveCell() and 2 during enterCell(). The
    // flag is cleared between the two signals for that reason. The first cell ever entered has no
    // previous one, so only enterCell() is sent.
    if (previous.isValid()) {
        m_leaving = true;
        m_leftRow = previous.row();
        m_leftCol = previous.column();
        emit leaveCell();
        m_leaving = false;
    }
    if (current.isValid())
        emit enterCell();
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableWidget::moveCursor(action, modifiers);
    if (!target.isValid() || !isFixed(target.row(), target.column()))
        return target;
    // A fixed target is pushed to the nearest free row and column: with one fixed row, moving up
    // from (1, 3) aims at (0, 3) and comes back to (1, 3).
    const int r = std::max(target.row(), m_fixedRows);
    const int c = std::max(target.column(), m_fixedCols);
    // With no free cell the pushed position lies outside the grid, and the cursor stays where it
    // is.
    return inRange(r, c) ? model()->index(r, c) : currentIndex();
}

bool FlexGrid::isFixedAt(QPoint viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    // A point beyond the last row or column has no index and is not fixed, so the table handles it
    // as usual.
    return index.isValid() && isFixed(index.row(), index.column());
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    // Accepted without reaching the table, so the press changes neither the current cell nor the
    // selection and does not pass on to the parent widget.
    if (isFixedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with a button held could carry the selection into the headings; plain movement goes
    // through to the table.
    if (event->buttons() != Qt::NoButton && isFixedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void FlexGrid::setCellFont(int row, int col, const std::function<void(QFont &)> &change)
{
    QTableWidgetItem *it = cell(row, col);
    if (!it)
        return;
    // An item without a font of its own would return the application's default, so the change
    // starts from the grid's font and alters one property of it.
    QFont f = it->data(Qt::FontRole).isValid() ? it->font() : font();
    change(f);
    it->setFont(f);
}

QString FlexGrid::cellFontName(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it && it->data(Qt::FontRole).isValid() ? it->font().family() : font().family();
}

void FlexGrid::setCellFontName(int row, int col, const QString &family)
{
    // An empty name stands for the family the grid has now.
    const QString name = family.isEmpty() ? font().family() : family;
    setCellFont(row, col, [&](QFont &f) { f.setFamily(name); });
}

bool FlexGrid::cellFontBold(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it && it->data(Qt::FontRole).isValid() ? it->font().bold() : font().bold();
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    setCellFont(row, col, [&](QFont &f) { f.setBold(bold); });
}

bool FlexGrid::cellFontItalic(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it && it->data(Qt::FontRole).isValid() ? it->font().italic() : font().italic();
}

void FlexGrid::setCellFontItalic(int row, int col, bool italic)
{
    setCellFont(row, col, [&](QFont &f) { f.setItalic(italic); });
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it ? it->data(Qt::ForegroundRole).value<QColor>() : QColor();
}

void FlexGrid::setCellForeColor(int row, int col, const QColor &color)
{
    // An invalid colour empties the role, which lets the delegate's heading colours, or the grid's
    // own, show again. cellForeColor() then returns an invalid colour; the background works alike.
    if (QTableWidgetItem *it = cell(row, col))
        it->setData(Qt::ForegroundRole, color.isValid() ? QVariant(color) : QVariant());
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    return it ? it->data(Qt::BackgroundRole).value<QColor>() : QColor();
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &color)
{
    if (QTableWidgetItem *it = cell(row, col))
        it->setData(Qt::BackgroundRole, color.isValid() ? QVariant(color) : QVariant());
}

Qt::Alignment FlexGrid::cellAlignment(int row, int col) const
{
    const QTableWidgetItem *it = cellAt(row, col);
    if (it)
        return Qt::Alignment(it->textAlignment());
    return isFixed(row, col) ? DefaultAlignment : m_colAlignment.value(col, DefaultAlignment);
}

void FlexGrid::setCellAlignment(int row, int col, Qt::Alignment alignment)
{
    if (QTableWidgetItem *it = cell(row, col))
        it->setTextAlignment(alignment);
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= columnCount()) {
        qWarning("FlexGrid: no column %d to align", col);
        return;
    }
    // Remembered for items that cell() makes later. Existing ones are changed below, which
    // overrides an alignment set on a single cell; headings keep theirs.
    m_colAlignment.insert(col, alignment);
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem *it = item(r, col);
        if (it && !isFixed(r, col))
            it->setTextAlignment(alignment);
    }
}

int FlexGrid::colWidth(int col) const
{
    // Pixels are what is kept, so a width may come back rounded: at 15 twips to the pixel, 100 is
    // kept as 7 pixels and read as 105.
    return isColumnHidden(col) ? 0 : columnWidth(col) * TwipsPerPixel;
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= columnCount()) {
        qWarning("FlexGrid: no column %d to size", col);
        return;
    }
    // Zero hides the column, a positive width shows and sizes it, and a negative one shows it at
    // the default width.
    setColumnHidden(col, twips == 0);
    if (twips > 0)
        setColumnWidth(col, toPixels(twips));
    else if (twips < 0)
        setColumnWidth(col, horizontalHeader()->defaultSectionSize());
}

int FlexGrid::rowHeightTwips(int row) const
{
    return rowHeight(row) * TwipsPerPixel;
}

void FlexGrid::setRowHeightTwips(int row, int twips)
{
    // Unlike a column width, a negative height does not mean the default but counts as 0.
    setRowHeight(row, toPixels(std::max(twips, 0)));
}

void FlexGrid::setMergeCells(bool on)
{
    m_mergeCells = on;
    updateSpans();
}

void FlexGrid::setMergeRow(int row, bool on)
{
    // A number beyond the last row is kept and takes effect once such a row exists, as setRows()
    // rebuilds the spans.
    if (on)
        m_mergeRows.insert(row);
    else
        m_mergeRows.remove(row);
    updateSpans();
}

void FlexGrid::setMergeCol(int col, bool on)
{
    if (on)
        m_mergeCols.insert(col);
    else
        m_mergeCols.remove(col);
    updateSpans();
}

// Across first, then down through the cells no run across has taken.
void FlexGrid::updateSpans()
{
    // Rebuilt from nothing, since a changed text or size can break any run. It comes before the
    // test so that switching merging off removes the spans.
    clearSpans();
    if (!m_mergeCells)
        return;
    // Cells already in a span across, which the second pass leaves out because spans in a table
    // view must not overlap.
    QSet<std::pair<int, int>> taken;
    for (int r = 0; r < rowCount(); ++r) {
        if (!m_mergeRows.contains(r))
            continue;
        for (int c = 0; c < columnCount();) {
            // Fixed texts "A", "A", "B" give a run from 0 to end 2, a span two columns wide, and
            // the search goes on at column 2. An empty or ordinary cell stands alone.
            const QString text = textMatrix(r, c);
            int end = c + 1;
            while (isFixed(r, c) && !text.isEmpty() && end < columnCount() && isFixed(r, end) &&
                   textMatrix(r, end) == text)
                ++end;
            if (end - c > 1) {
                setSpan(r, c, 1, end - c);
                for (int k = c; k < end; ++k)
                    taken.insert({r, k});
            }
            c = end;
        }
    }
    for (int c = 0; c < columnCount(); ++c) {
        if (!m_mergeCols.contains(c))
            continue;
        for (int r = 0; r < rowCount();) {
            const QString text = textMatrix(r, c);
            int end = r + 1;
            // With "A", "A" above "A", "B", all fixed and merged both ways, row 0 takes its two
            // cells; column 0 then cannot start at row 0, and its second "A" stays single.
            const auto free = [&](int row) { return isFixed(row, c) && !taken.contains({row, c}); };
            while (free(r) && !text.isEmpty() && end < rowCount() && free(end) && textMatrix(end, c) == text)
                ++end;
            if (end - r > 1)
                setSpan(r, c, end - r, 1);
            r = end;
        }
    }
}

void FlexGrid::clear()
{
    // Deletes every item, headings included, and with them the cells' fonts, colours and
    // alignments. Column alignments, sizes and merge settings stay. restyleAll() then gives the
    // fixed cells new, empty items.
    clearContents();
    restyleAll();
    updateSpans();
}

} // namespace platform::forms
