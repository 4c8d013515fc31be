/*
 * Lets the user pick and order the items of a setup by copying rows from a full list into a grid
 * of selected ones. Form_Load fills both; the buttons then change the selected grid, which is the
 * working copy, and Rows reads it back as an ItemList. OK passes that list to StoreSelectedItems,
 * and ShowItems2Include reports whether this succeeded. Grid rows 0 and 1 are headers, so item
 * code starts at FirstItemRow, and an emptied selection is kept as one blank row. Code that moves
 * the current row also updates the highlight and the buttons.
 */
#include "site/wizard/frmItems2Include.h"
#include "ui_frmItems2Include.h"

#include "platform/forms/flexgrid.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmI2IOptions.h"

#include <QHeaderView>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace site::wizard {

using platform::forms::FlexGrid;

namespace {

int share(int widthTwips, double part)
{
    return static_cast<int>(std::lround(widthTwips * part));
}

// The header's captions wrap at word ends instead of being cut; everything
// else about a cell's look stays the grid's own.
class WrappingDelegate final : public QStyledItemDelegate {
public:
    // own is borrowed: it stays the grid's and must live as long as this delegate paints.
    WrappingDelegate(QAbstractItemDelegate *own, QObject *parent) : QStyledItemDelegate(parent), m_own(own) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_own->paint(painter, wrapped(option), index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_own->sizeHint(wrapped(option), index);
    }

private:
    static QStyleOptionViewItem wrapped(const QStyleOptionViewItem &option)
    {
        QStyleOptionViewItem copy = option;
        copy.features |= QStyleOptionViewItem::WrapText;
        return copy;
    }
    QAbstractItemDelegate *m_own;
};

// What a cell's drawing needs to show its whole text within the cell's
// width (merged cells whole).
QSize cellNeeds(const FlexGrid &grid, int row, int col)
{
    const QModelIndex index = grid.model()->index(row, col);
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.widget = &grid;
    option.font = grid.font();
    // sizeHint wraps the text to this rectangle's width, so the answer holds for the column widths
    // of the moment and changes when they do.
    option.rect = grid.visualRect(index);
    return grid.itemDelegateForIndex(index)->sizeHint(option, index);
}

// Grows each header row that is too low for its captions; a caption merged
// down over both rows has room enough.
void fitHeaderRows(FlexGrid &grid, int headerRows)
{
    // A cell is drawn inside the grid line below it.
    const int line = grid.showGrid() ? 1 : 0;
    for (int row = 0; row < headerRows; ++row) {
        // Starting from the present height means a row can grow but not shrink. A row of 40 pixels
        // whose tallest caption needs 51 becomes 52 with grid lines shown.
        int needed = grid.rowHeight(row);
        for (int col = 0; col < grid.cols(); ++col) {
            if (grid.textMatrix(row, col).isEmpty() || grid.isColumnHidden(col) || grid.rowSpan(row, col) > 1)
                continue;
            needed = std::max(needed, cellNeeds(grid, row, col).height() + line);
        }
        grid.setRowHeight(row, needed);
    }
}

} // namespace

frmItems2Include::frmItems2Include(QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<Ui::frmItems2Include>())
{
    m_form->setupUi(this);
    Ui::frmItems2Include &f = *m_form;
    connect(f.cmdL2R, &QPushButton::clicked, this, [this] { cmdL2R_Click(); });
    connect(f.cmdR2L, &QPushButton::clicked, this, [this] { cmdR2L_Click(); });
    connect(f.cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(f.cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(f.cmdOptions, &QPushButton::clicked, this, [this] { cmdOptions_Click(); });
    connect(f.cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(f.cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(f.hfgSelected, &FlexGrid::enterCell, this, [this] { hfgSelected_EnterCell(); });
    connect(f.hfgSelected, &FlexGrid::leaveCell, this, [this] { hfgSelected_LeaveCell(); });
    connect(f.hfgSelected, &QTableWidget::cellDoubleClicked, this, [this] { cmdOptions_Click(); });
    connect(f.hfgFullList, &FlexGrid::enterCell, this, [this] { m_form->cmdL2R->setEnabled(true); });
    connect(f.hfgFullList, &FlexGrid::leaveCell, this, [this] { m_form->cmdL2R->setEnabled(false); });
    for (QPushButton *b : {f.cmdL2R, f.cmdR2L, f.cmdUp, f.cmdDown, f.cmdOptions})
        b->setEnabled(false);
    // The grid's own delegate is taken before any row gets the wrapping one, which passes the
    // drawing on to it. Setting a row delegate does not hand over ownership, so the grid is made
    // its parent.
    auto *wrapping = new WrappingDelegate(f.hfgSelected->itemDelegate(), f.hfgSelected);
    for (int row = 0; row < FirstItemRow; ++row)
        f.hfgSelected->setItemDelegateForRow(row, wrapping);
}

frmItems2Include::~frmItems2Include() = default;

// Fills the grids in an order that matters: header captions and widths come before the row heights
// are fitted, and the stored items go in after that. Keeps the address of rstSelectedItems for
// cmdOK_Click.
void frmItems2Include::Form_Load(const QString &setupName, platform::ado::Recordset &rstSelectedItems)
{
    Ui::frmItems2Include &f = *m_form;
    m_setupName = setupName;
    m_rstSelectedItems = &rstSelectedItems;

    f.lblItemsIncluded->setText(QStringLiteral("Items to display on personal pages and ") +
                                QStringLiteral("(optionally) in family tree:"));

    FlexGrid &full = *f.hfgFullList;
    full.setFixedRows(0);
    full.setFixedCols(0);
    full.setRows(0);
    full.setCols(4);
    full.horizontalHeader()->hide();
    full.verticalHeader()->hide();
    full.setColWidth(0, platform::forms::PixelsToTwips(full.viewport()->width()));
    // Code, kind and table sit in columns of no width: out of sight, but there for cmdL2R_Click to
    // copy.
    for (int col = 1; col < 4; ++col)
        full.setColWidth(col, 0);
    for (const AvailableItem &item : LoadAvailableItems())
        full.addItem(QStringList{item.label, item.code, item.kind, item.table}.join(u'\t'));

    FlexGrid &sel = *f.hfgSelected;
    sel.horizontalHeader()->hide();
    sel.verticalHeader()->hide();
    sel.setCols(ItemRecord::FieldCount);
    sel.setRows(FirstItemRow + 1);
    sel.setFixedRows(FirstItemRow);
    sel.setFixedCols(0);
    const int width = platform::forms::PixelsToTwips(sel.viewport()->width());
    // The visible columns share 0.34 + 5 x 0.13 = 0.99 of the width, so rounding does not push
    // them past the viewport.
    sel.setColWidth(0, share(width, 0.34));
    for (int col : {1, 2, 8})
        sel.setColWidth(col, 0);
    for (int col = 3; col <= 7; ++col)
        sel.setColWidth(col, share(width, 0.13));
    const QString tree = QStringLiteral("Family Tree Display");
    // Merging goes by equal neighbouring text: the repeated tree caption spans columns 3 to 6 of
    // the first row, and "Item Name" and "Private", given in both header rows, span downwards in
    // columns 0 and 7.
    const QStringList header0 = {QStringLiteral("Item Name"), {}, {}, tree, tree, tree, tree,
                                 QStringLiteral("Private"),   {}};
    const QStringList header1 = {QStringLiteral("Item Name"),
                                 {},
                                 {},
                                 QStringLiteral("Display in tree"),
                                 QStringLiteral("Before item"),
                                 QStringLiteral("Before place/ event"),
                                 QStringLiteral("After item"),
                                 QStringLiteral("Private"),
                                 {}};
    for (int col = 0; col < ItemRecord::FieldCount; ++col) {
        sel.setTextMatrix(0, col, header0[col]);
        sel.setTextMatrix(1, col, header1[col]);
        sel.setCellAlignment(0, col, Qt::AlignCenter);
        sel.setCellAlignment(1, col, Qt::AlignCenter);
    }
    sel.setMergeCells(true);
    sel.setMergeRow(0, true);
    sel.setMergeCol(0, true);
    sel.setMergeCol(7, true);
    sel.setRowHeightTwips(0, 600);
    sel.setRowHeightTwips(1, 600);
    // Must follow the widths, captions and merges, since it measures wrapped text and skips cells
    // that span rows.
    fitHeaderRows(sel, FirstItemRow);

    const ItemList items = LoadSelectedItems(rstSelectedItems, setupName);
    // Asked after LoadSelectedItems, which opens the recordset when it came in closed.
    const bool records = rstSelectedItems.recordCount() > 0;
    sel.setRows(FirstItemRow + int(items.rows.size()));
    for (size_t i = 0; i < items.rows.size(); ++i) {
        for (int col = 0; col < ItemRecord::FieldCount; ++col)
            sel.setTextMatrix(FirstItemRow + int(i), col, items.rows[i].field(col));
    }
    if (records) {
        for (QPushButton *b : {f.cmdL2R, f.cmdR2L, f.cmdDown, f.cmdOptions})
            b->setEnabled(true);
    }
    sel.setRow(FirstItemRow);
    if (full.rows() > 0)
        full.setRow(0);
    f.cmdL2R->setEnabled(true);

    // The callback reads the grid through this, so it must not outlive the window. m_registration
    // is a member and is destroyed before the grid is.
    m_registration.emplace(setupName, [this] { return Rows(); });
}

ItemList frmItems2Include::Rows() const
{
    const FlexGrid &sel = *m_form->hfgSelected;
    std::vector<ItemRecord> records;
    for (int row = FirstItemRow; row < sel.rows(); ++row) {
        ItemRecord record;
        for (int col = 0; col < ItemRecord::FieldCount; ++col)
            record.setField(col, sel.textMatrix(row, col));
        records.push_back(std::move(record));
    }
    return ItemList::fromRecords(std::move(records));
}

QSize frmItems2Include::SelectedCellNeeds(int row, int col) const
{
    return cellNeeds(*m_form->hfgSelected, row, col);
}

int frmItems2Include::lastRow() const
{
    return m_form->hfgSelected->rows() - 1;
}

void frmItems2Include::setRowColours(int row, bool highlighted)
{
    FlexGrid &sel = *m_form->hfgSelected;
    if (row < FirstItemRow || row >= sel.rows())
        return;
    const QPalette &palette = sel.palette();
    for (int col = 0; col < sel.cols(); ++col) {
        sel.setCellBackColor(row, col, highlighted ? palette.color(QPalette::Highlight) : QColor());
        sel.setCellForeColor(row, col, highlighted ? palette.color(QPalette::HighlightedText) : QColor());
    }
}

void frmItems2Include::hfgSelected_EnterCell()
{
    Ui::frmItems2Include &f = *m_form;
    const int r = f.hfgSelected->row();
    f.cmdR2L->setEnabled(true);
    // With five grid rows the items are in rows 2 to 4: on row 2 Up is off and Down on, on row 4
    // the reverse.
    f.cmdUp->setEnabled(r > FirstItemRow);
    f.cmdDown->setEnabled(r < lastRow());
    if (r >= FirstItemRow)
        setRowColours(r, true);
}

void frmItems2Include::hfgSelected_LeaveCell()
{
    // During LeaveCell the grid still names the row being left.
    setRowColours(m_form->hfgSelected->row(), false);
}

void frmItems2Include::cmdL2R_Click()
{
    Ui::frmItems2Include &f = *m_form;
    FlexGrid &full = *f.hfgFullList;
    FlexGrid &sel = *f.hfgSelected;
    const int chosen = full.row();
    if (chosen < 0)
        return;
    const QString label = full.textMatrix(chosen, 0);
    const QString code = full.textMatrix(chosen, 1);
    const QString kind = full.textMatrix(chosen, 2);
    const QString table = full.textMatrix(chosen, 3);
    // Label and table together name an item.
    for (int row = FirstItemRow; row < sel.rows(); ++row) {
        if (sel.textMatrix(row, 0) == label && sel.textMatrix(row, 8) == table) {
            platform::MsgBox(QStringLiteral("This item is already included."), platform::mb::Exclamation,
                             QStringLiteral("Items to Include"));
            return;
        }
    }
    // A lone blank row stands for an empty selection and is filled in place; appending would leave
    // it in front as an item without a name.
    if (sel.rows() == FirstItemRow + 1 && sel.row() == FirstItemRow && Rows().rows.front().isEmpty()) {
        sel.setTextMatrix(FirstItemRow, 0, label);
        sel.setTextMatrix(FirstItemRow, 1, code);
        sel.setTextMatrix(FirstItemRow, 2, kind);
        sel.setTextMatrix(FirstItemRow, 8, table);
    } else {
        // The old row loses its highlight before the new one is appended and made current. The
        // nine fields leave the display settings, columns 3 to 7, empty for the options dialog to
        // fill.
        setRowColours(sel.row(), false);
        sel.addItem(QStringList{label, code, kind, {}, {}, {}, {}, {}, table}.join(u'\t'));
    }
    sel.setRow(lastRow());
    // Moves on in the full list, so pressing the button again adds the next item; on the last row
    // it stays.
    if (chosen < full.rows() - 1)
        full.setRow(chosen + 1);
    // Set outright because a blank row that was filled in place was current already, so setRow
    // made no change of row.
    setRowColours(lastRow(), true);
    f.cmdR2L->setEnabled(true);
    f.cmdOptions->setEnabled(true);
    f.cmdDown->setEnabled(false);
    f.cmdUp->setEnabled(lastRow() > FirstItemRow);
}

void frmItems2Include::cmdR2L_Click()
{
    Ui::frmItems2Include &f = *m_form;
    FlexGrid &sel = *f.hfgSelected;
    const int r = sel.row();
    if (r < FirstItemRow)
        return;
    // The last item is blanked, not removed, so the grid keeps the row that cmdL2R_Click looks
    // for. The buttons that need an item go off with it.
    if (sel.rows() == FirstItemRow + 1) {
        for (int col = 0; col < sel.cols(); ++col)
            sel.setTextMatrix(r, col, QString());
        for (QPushButton *b : {f.cmdR2L, f.cmdOptions, f.cmdUp, f.cmdDown})
            b->setEnabled(false);
        setRowColours(r, false);
        return;
    }
    sel.removeItem(r);
    // The item that moved up into the gap becomes current. With items in rows 2 to 5, removing 3
    // leaves 3 current; removing 5 gives min(5, 4) = 4.
    const int current = std::min(r, lastRow());
    sel.setRow(current);
    setRowColours(current, true);
    f.cmdUp->setEnabled(current > FirstItemRow);
    f.cmdDown->setEnabled(current < lastRow());
}

// Swaps the text of every column, hidden ones included, so an item keeps its code, kind, table and
// settings. Colours stay where they are, which is why callers move the current row and the
// highlight afterwards.
void frmItems2Include::swapRows(int a, int b)
{
    FlexGrid &sel = *m_form->hfgSelected;
    for (int col = 0; col < sel.cols(); ++col) {
        const QString text = sel.textMatrix(a, col);
        sel.setTextMatrix(a, col, sel.textMatrix(b, col));
        sel.setTextMatrix(b, col, text);
    }
}

void frmItems2Include::cmdUp_Click()
{
    Ui::frmItems2Include &f = *m_form;
    FlexGrid &sel = *f.hfgSelected;
    const int r = sel.row();
    if (r <= FirstItemRow)
        return;
    swapRows(r, r - 1);
    sel.setRow(r - 1);
    setRowColours(r - 1, true);
    if (r - 1 == FirstItemRow)
        f.cmdUp->setEnabled(false);
    if (r - 1 < lastRow())
        f.cmdDown->setEnabled(true);
}

void frmItems2Include::cmdDown_Click()
{
    Ui::frmItems2Include &f = *m_form;
    FlexGrid &sel = *f.hfgSelected;
    const int r = sel.row();
    if (r < FirstItemRow || r >= lastRow())
        return;
    swapRows(r, r + 1);
    sel.setRow(r + 1);
    setRowColours(r + 1, true);
    if (r + 1 == lastRow())
        f.cmdDown->setEnabled(false);
    f.cmdUp->setEnabled(true);
}

void frmItems2Include::cmdOptions_Click()
{
    FlexGrid &sel = *m_form->hfgSelected;
    if (sel.row() < FirstItemRow)
        return;
    // ShowFor writes straight into the grid's current row, so a change made there is part of the
    // working copy when it returns.
    platform::forms::Get<frmI2IOptions>().ShowFor(sel, this);
}

void frmItems2Include::cmdOK_Click()
{
    if (m_rstSelectedItems) {
        try {
            StoreSelectedItems(*m_rstSelectedItems, m_setupName, Rows());
            m_stored = true;
        } catch (const platform::Error &e) {
            // The rows stay in the window, so nothing the user chose is lost.
            platform::MsgBox(e.description(), platform::mb::Critical, QStringLiteral("Items to Display"));
            return;
        }
    }
    accept();
}

void frmItems2Include::cmdCancel_Click()
{
    reject();
}

bool ShowItems2Include(QWidget *owner, const QString &setupName, platform::ado::Recordset &rstSelectedItems)
{
    using namespace platform::forms;
    // Starts from a new window, so that the rows and m_stored of an earlier use do not carry over.
    Unload<frmItems2Include>();
    frmItems2Include &window = Get<frmItems2Include>();
    window.Form_Load(setupName, rstSelectedItems);
    platform::ui().showModal(&window, owner);
    // Read before Unload. Get would make a new window if this one had gone, so IsLoaded is asked
    // first.
    const bool stored = IsLoaded<frmItems2Include>() && Get<frmItems2Include>().Stored();
    Unload<frmItems2Include>();
    return stored;
}

} // namespace site::wizard
