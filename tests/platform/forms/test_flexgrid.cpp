/*
 * Drives FlexGrid through its public calls: cell text and formatting, tabbed rows, sizes in twips,
 * the current cell with its signals, and merged headers. Each test builds its own grid, so no
 * state passes between them. The event tests attach a CellEvents recorder, move the current cell,
 * then compare take() with the expected text. Because take() empties the log, each check sees just
 * what happened since the one before.
 */
#include "platform/forms/flexgrid.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using platform::forms::FlexGrid;

namespace {

// Rows 0 and 1 fixed, then two data rows, as the selected-items grid has them.
void makeItemsGrid(FlexGrid &grid)
{
    // Column 0 is not fixed here, so its cells in rows 2 and 3 are data cells although column 0
    // has a header.
    grid.setCols(9);
    grid.setRows(4);
    grid.setFixedCols(0);
    grid.setFixedRows(2);
    const QString family = QStringLiteral("Family Tree Display");
    // The same text in columns 3 to 6 is what gives the merge test its span of four.
    const QStringList header0 = {QStringLiteral("Item Name"), {}, {}, family, family, family, family,
                                 QStringLiteral("Private"),   {}};
    // Columns 3 to 6 differ from each other and from the row above, while columns 0 and 7 repeat
    // it and so can merge downwards.
    const QStringList header1 = {QStringLiteral("Item Name"),
                                 {},
                                 {},
                                 QStringLiteral("Display in tree"),
                                 QStringLiteral("Before item"),
                                 QStringLiteral("Before place/ event"),
                                 QStringLiteral("After item"),
                                 QStringLiteral("Private"),
                                 {}};
    for (int c = 0; c < 9; ++c) {
        grid.setTextMatrix(0, c, header0[c]);
        grid.setTextMatrix(1, c, header1[c]);
    }
    // Both data rows get the same text on purpose: if data cells took part in merging, these two
    // would join.
    grid.setTextMatrix(2, 0, QStringLiteral("Birth"));
    grid.setTextMatrix(3, 0, QStringLiteral("Birth"));
}

// Every EnterCell and LeaveCell with the cell the grid names at that time.
class CellEvents : public QObject {
public:
    // The lambdas hold the grid by reference, so declare the grid before the recorder. The
    // recorder then goes first and takes its connections with it.
    explicit CellEvents(FlexGrid &grid)
    {
        // The position is read while the signal runs. The log therefore names the old cell on
        // leave and the new one on enter only if the grid emits one before the move and the other
        // after it.
        connect(&grid, &FlexGrid::leaveCell, this,
                [this, &grid] { log << QStringLiteral("leave %1,%2").arg(grid.row()).arg(grid.col()); });
        connect(&grid, &FlexGrid::enterCell, this,
                [this, &grid] { log << QStringLiteral("enter %1,%2").arg(grid.row()).arg(grid.col()); });
    }
    // Joined, so that a failure prints readably.
    std::string take() { return std::exchange(log, {}).join(QStringLiteral("; ")).toStdString(); }

    // Both signals write to this one list, so their order relative to each other is tested too.
    QStringList log;
};

} // namespace

// The event tests rely on these defaults: with one fixed row and column the current cell starts at
// 1,1, hence their first "leave 1,1".
TEST(FlexGrid, StartsWithOneFixedRowAndColumn)
{
    FlexGrid grid;
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cols(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 1);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 1);
}

TEST(FlexGrid, CellTextFontAndColoursRoundTrip)
{
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(3);
    // The cells are a fixed corner, a data cell and the last cell of the 4 x 3 grid. The last one
    // has an invalid back colour, which must read back as invalid.
    const struct {
        int row, col;
        const char *text;
        const char *font;
        bool bold, italic;
        QColor fore, back;
    } cases[] = {
        {0, 0, "fixed corner", "Arial", true, false, Qt::white, Qt::darkBlue},
        {1, 1, "Berg, Otto", "Times New Roman", false, true, Qt::black, Qt::yellow},
        {3, 2, "\u00c5str\u00f6m, Kai", "Courier New", true, true, Qt::red, QColor()},
    };
    // All cells are written before any is read, so a setter that spilled over into another listed
    // cell would show up.
    for (const auto &c : cases) {
        grid.setTextMatrix(c.row, c.col, QString::fromUtf8(c.text));
        grid.setCellFontName(c.row, c.col, QString::fromLatin1(c.font));
        grid.setCellFontBold(c.row, c.col, c.bold);
        grid.setCellFontItalic(c.row, c.col, c.italic);
        grid.setCellForeColor(c.row, c.col, c.fore);
        grid.setCellBackColor(c.row, c.col, c.back);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(grid.textMatrix(c.row, c.col), QString::fromUtf8(c.text));
        EXPECT_EQ(grid.cellFontName(c.row, c.col), QString::fromLatin1(c.font));
        EXPECT_EQ(grid.cellFontBold(c.row, c.col), c.bold);
        EXPECT_EQ(grid.cellFontItalic(c.row, c.col), c.italic);
        EXPECT_EQ(grid.cellForeColor(c.row, c.col), c.fore);
        EXPECT_EQ(grid.cellBackColor(c.row, c.col), c.back);
    }

    // Untouched cells, cells given the grid's own back, and no cell at all.
    EXPECT_EQ(grid.cellFontName(2, 2), grid.font().family());
    EXPECT_FALSE(grid.cellFontItalic(2, 2));
    // A null name, false and an invalid colour undo the cell's own formatting, after which the
    // font name falls back to the grid's. The text must survive this.
    grid.setCellFontName(1, 1, QString());
    grid.setCellFontItalic(1, 1, false);
    grid.setCellBackColor(1, 1, QColor());
    EXPECT_EQ(grid.cellFontName(1, 1), grid.font().family());
    EXPECT_FALSE(grid.cellFontItalic(1, 1));
    EXPECT_FALSE(grid.cellBackColor(1, 1).isValid());
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("Berg, Otto"));
    // Reading outside the grid gives an empty string.
    EXPECT_EQ(grid.textMatrix(9, 9), QString());

    // clear() drops text, colours and bold but keeps the row count; cell 3,2 had all of them set
    // above.
    grid.clear();
    EXPECT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.textMatrix(3, 2), QString());
    EXPECT_FALSE(grid.cellForeColor(3, 2).isValid());
    EXPECT_FALSE(grid.cellFontBold(3, 2));
}

TEST(FlexGrid, RowsComeFromTabbedTextAndGo)
{
    FlexGrid grid;
    // With no fixed rows and a row count of 0, the first addItem lands in row 0.
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setCols(4);
    grid.setRows(0);
    grid.addItem(QStringLiteral("Title\tTitle\tn\tIndi"));
    grid.addItem(QStringLiteral("Birth\tBIRT\tdp\tIndi"));
    // Index 1 inserts before "Birth", which moves to row 2. Two of the four columns get text and
    // the others stay empty.
    grid.addItem(QStringLiteral("Given name\tGivenName"), 1);
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("GivenName"));
    EXPECT_EQ(grid.textMatrix(1, 3), QString());
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("dp"));

    // The rows below move up by one, so "Given name" goes from row 1 to row 0.
    grid.removeItem(0);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Given name"));
}

// One pixel is 15 twips here: 1500 gives 100 pixels and 600 gives 40. columnWidth() and
// rowHeight() answer in pixels, colWidth() and rowHeightTwips() in twips.
TEST(FlexGrid, WidthsAndHeightsAreInTwips)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setColWidth(0, 1500);
    // Width 0 hides the column, and a later width above 0 shows it again.
    grid.setColWidth(1, 0);
    grid.setRowHeightTwips(0, 600);
    EXPECT_EQ(grid.columnWidth(0), 100);
    EXPECT_EQ(grid.colWidth(0), 1500);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(1), 0);
    EXPECT_EQ(grid.rowHeight(0), 40);
    EXPECT_EQ(grid.rowHeightTwips(0), 600);

    grid.setColWidth(1, 900);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.colWidth(1), 900);
}

TEST(FlexGrid, LeaveThenEnterWhenCodeMovesTheCurrentCell)
{
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    CellEvents events(grid);

    grid.setRow(3);
    EXPECT_EQ(events.take(), "leave 1,1; enter 3,1");
    grid.setCol(2);
    EXPECT_EQ(events.take(), "leave 3,1; enter 3,2");
    // Row 3 is already current, so nothing moves and neither signal comes.
    grid.setRow(3);
    EXPECT_EQ(events.take(), "");

    // Code may make a fixed cell current; it is never shown selected.
    grid.setRow(0);
    EXPECT_EQ(events.take(), "leave 3,2; enter 0,2");
    EXPECT_TRUE(grid.selectedItems().isEmpty());

    // The last row is 4, so row 7 is ignored: no signals, and the current row stays 0.
    grid.setRow(7);
    EXPECT_EQ(events.take(), "");
    EXPECT_EQ(grid.row(), 0);
}

TEST(FlexGrid, ClicksMoveTheCurrentCellButNotOntoFixedCells)
{
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    grid.resize(400, 300);
    grid.show();
    // The clicks need a laid-out, visible window, because they are aimed by the cells' rectangles
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    CellEvents events(grid);
    const auto click = [&](int row, int col) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, col)).center());
    };

    click(2, 3);
    EXPECT_EQ(events.take(), "leave 1,1; enter 2,3");
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 3);

    // One click on the fixed row and one on the fixed column; neither moves the current cell.
    click(0, 2);
    click(3, 0);
    EXPECT_EQ(events.take(), "");
    EXPECT_EQ(grid.row(), 2);

    // The keys stop at the first cell that is not fixed.
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    // Throws away the events of the setCurrentCell call just made.
    events.take();
    QTest::keyClick(grid.viewport(), Qt::Key_Up);
    QTest::keyClick(grid.viewport(), Qt::Key_Left);
    EXPECT_EQ(events.take(), "");
    // Down also proves that keys reach the grid, so the empty log before it was not due to lost
    // key presses.
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(events.take(), "leave 1,1; enter 2,1");
}

TEST(FlexGrid, EqualHeaderTextsMerge)
{
    FlexGrid grid;
    makeItemsGrid(grid);
    // Merging takes the grid-wide switch together with a flag for the row or column concerned.
    grid.setMergeCells(true);
    grid.setMergeRow(0, true);
    grid.setMergeRow(1, true);
    grid.setMergeCol(0, true);
    grid.setMergeCol(7, true);

    const struct {
        int row, col, rowSpan, colSpan;
    } spans[] = {
        {0, 0, 2, 1},                             // "Item Name" down both header rows
        {0, 1, 1, 1},                             // empty cells stay apart
        {0, 3, 1, 4},                             // "Family Tree Display" across
        {1, 3, 1, 1}, {1, 4, 1, 1}, {0, 7, 2, 1}, // "Private" down
        {2, 0, 1, 1},                             // data cells never merge
    };
    for (const auto &s : spans) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.col);
        EXPECT_EQ(grid.rowSpan(s.row, s.col), s.rowSpan);
        EXPECT_EQ(grid.columnSpan(s.row, s.col), s.colSpan);
    }

    // Spans follow the text at once: the equal run shrinks from columns 3 to 6 to columns 3 to 5.
    grid.setTextMatrix(0, 6, QStringLiteral("Other"));
    EXPECT_EQ(grid.columnSpan(0, 3), 3);
    // The row and column flags are still set, yet without the grid-wide switch each span is back
    // to 1.
    grid.setMergeCells(false);
    EXPECT_EQ(grid.rowSpan(0, 0), 1);
    EXPECT_EQ(grid.columnSpan(0, 3), 1);
}
