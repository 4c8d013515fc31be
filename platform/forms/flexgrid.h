#pragma once

// The windows' flex grids: a table of text cells whose first rows and
// columns can be fixed (shown like headers, never current by the user),
// with a current cell, per-cell fonts and colours, widths in twips, merged
// header cells, and EnterCell/LeaveCell when the current cell changes.
//
// Rows and columns count the fixed ones; row 0 is the first fixed row when
// there is one. Not editable by the user.

#include "platform/ui/hourglass.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTableWidget>

#include <functional>

namespace platform::forms {

class FlexGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(int rows READ rows WRITE setRows)
    Q_PROPERTY(int cols READ cols WRITE setCols)
    Q_PROPERTY(int fixedRows READ fixedRows WRITE setFixedRows)
    Q_PROPERTY(int fixedCols READ fixedCols WRITE setFixedCols)
    Q_PROPERTY(bool mergeCells READ mergeCells WRITE setMergeCells)

public:
    // Two rows and two columns, the first of each fixed, current cell (1, 1).
    explicit FlexGrid(QWidget *parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int rows);
    int cols() const { return columnCount(); }
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows); // at most rows(); otherwise ignored
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols); // at most cols(); otherwise ignored
    bool isFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // Appends a row, or inserts it before `index`, its cells filled in
    // order from the TAB-separated text.
    void addItem(const QString &tabbedText, int index = -1);
    void removeItem(int row);

    // The current cell, -1 while there is none. Setting it by code, also to
    // a fixed cell, fires LeaveCell and EnterCell as a click does. During
    // LeaveCell these still name the cell being left.
    int row() const;
    void setRow(int row);
    int col() const;
    void setCol(int col);
    using QTableWidget::row;

    // A cell's own font, else the grid's; an empty name is the grid's.
    QString cellFontName(int row, int col) const;
    void setCellFontName(int row, int col, const QString &family);
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    bool cellFontItalic(int row, int col) const;
    void setCellFontItalic(int row, int col, bool italic);

    // Invalid while the cell has the grid's own; setting it gives that back.
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor &color);
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &color);

    Qt::Alignment cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, Qt::Alignment alignment);
    // For every cell of the column that is not fixed, also ones made later.
    void setColAlignment(int col, Qt::Alignment alignment);

    int colWidth(int col) const;          // twips
    void setColWidth(int col, int twips); // 0 hides the column, -1 is the default
    // In twips; QTableView's rowHeight/setRowHeight stay in pixels.
    int rowHeightTwips(int row) const;
    void setRowHeightTwips(int row, int twips);

    // Fixed cells of a merge row (across) or a merge column (down) that
    // hold the same text side by side become one cell; empty ones do not.
    bool mergeCells() const { return m_mergeCells; }
    void setMergeCells(bool on);
    bool mergeRow(int row) const { return m_mergeRows.contains(row); }
    void setMergeRow(int row, bool on);
    bool mergeCol(int col) const { return m_mergeCols.contains(col); }
    void setMergeCol(int col, bool on);

    // Empties every cell and drops its formatting; the counts stay.
    void clear();

signals:
    void enterCell();
    void leaveCell();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QTableWidgetItem *cell(int row, int col);
    const QTableWidgetItem *cellAt(int row, int col) const;
    bool inRange(int row, int col) const;
    void moveTo(int row, int col);
    void restyle(int firstRow, int lastRow);
    void restyleAll() { restyle(0, rowCount() - 1); }
    void styleCell(int row, int col, QTableWidgetItem *item) const;
    bool isFixedAt(QPoint viewportPos) const;
    void updateSpans();
    void setCellFont(int row, int col, const std::function<void(QFont &)> &change);

    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_leaving = false;
    int m_leftRow = -1;
    int m_leftCol = -1;
    bool m_mergeCells = false;
    QSet<int> m_mergeRows;
    QSet<int> m_mergeCols;
    QHash<int, Qt::Alignment> m_colAlignment;
};

} // namespace platform::forms
