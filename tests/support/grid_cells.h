#pragma once

// Whether the texts of a grid's cells show whole, and the long date forms
// that GEDCOM files hold, to try them on.

#include <QFontMetrics>
#include <QModelIndex>
#include <QStringList>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

#include <initializer_list>

namespace testsupport {

// Ranges, periods, phrases and dates with a qualifier, as families write them.
inline QStringList longDates()
{
    return {
        QStringLiteral("BET 12 SEP 1890 AND 14 DEC 1891"),
        QStringLiteral("FROM 30 SEP 1914 TO 28 DEC 1918"),
        QStringLiteral("(about the time of the great flood)"),
        QStringLiteral("ABT 28 DEC 1915"),
        QStringLiteral("6 Jan 1535-1536"),
        QStringLiteral("INT 28 MAY 1880 (spring of 1880)"),
        QStringLiteral("@#DJULIAN@ 11 FEB 1731/32"),
        QStringLiteral("AFT 30 SEP 1888"),
        QStringLiteral("1902"),
    };
}

// Every cell of the columns has room for its text on one line in the grid's
// font, within the margins the style keeps on both sides and the grid line.
inline void expectCellsWhole(const QTableView &grid, std::initializer_list<int> columns)
{
    const QFontMetrics metrics(grid.font());
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int line = grid.showGrid() ? 1 : 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        for (const int column : columns) {
            const QModelIndex cell = grid.model()->index(row, column);
            const QString text = cell.data().toString();
            EXPECT_LE(metrics.horizontalAdvance(text), grid.columnWidth(column) - 2 * margin - line)
                << "row " << row << ", column " << column << ": " << text.toStdString();
        }
    }
}

} // namespace testsupport
