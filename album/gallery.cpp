/*
 * Computes the layout of a grid of square cells and the moves within it, without state or a
 * window. Thumbnails count from 1 but rows, columns and pixels from 0, so the functions add or
 * subtract 1 where they cross over. CellCorner() turns a number into a position and ThumbAt() a
 * position into a number.
 */
#include "album/gallery.h"

#include <qnamespace.h>

#include <algorithm>
#include <cmath>

namespace album::gallery {

int RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction > 0.5)
        return static_cast<int>(down) + 1;
    if (fraction < 0.5)
        return static_cast<int>(down);
    const int even = static_cast<int>(down);
    // Exactly a half: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is odd, so the
    // result is -2.
    return even % 2 == 0 ? even : even + 1;
}

int ThumbsPerRow(int stripWidthPixels)
{
    return std::max(stripWidthPixels, 0) / CellPixels;
}

int RowsThatFit(int gridHeightPixels)
{
    return std::max(gridHeightPixels, 0) / CellPixels;
}

StripPlan PlanStrip(int records, int perRow, int rowsThatFit, int galleryHeight)
{
    StripPlan plan;
    if (records <= 0 || perRow <= 0)
        return plan;
    // Worked out in double, so that a huge list is turned away before rows * CellPixels could
    // overflow an int.
    if (double(records) / perRow * CellPixels > MaxRowsPixels)
        return plan;
    if (records < rowsThatFit * perRow) {
        plan.ok = true;
        plan.height = galleryHeight;
        return plan;
    }
    const int rows = (records + perRow - 1) / perRow;
    const int height = rows * CellPixels;
    // 182 rows make 16380 pixels and pass; 183 make 16470 and leave ok false.
    if (height > MaxStripPixels)
        return plan;
    plan.ok = true;
    plan.scrolls = true;
    plan.height = height;
    return plan;
}

QPoint CellCorner(int thumb, int perRow)
{
    const int index = thumb - 1;
    return {(index % perRow) * CellPixels, (index / perRow) * CellPixels};
}

int ThumbOffset(int size)
{
    return RoundHalfEven(std::max(CellPixels - size, 0) / 2.0);
}

int PageRows(int innerHeightPixels)
{
    return RoundHalfEven(double(innerHeightPixels) / CellPixels);
}

std::optional<int> ThumbForKey(int key, int selected, int perRow, int last, int records, int pageRows)
{
    const int i = selected;
    const int n = perRow;
    if (n <= 0 || i < 1)
        return std::nullopt;
    // With 5 to a row, thumbnail 7 is in column 1: Home gives 6, End 10, and PageUp by 3 rows
    // stops at 2, the top of its column.
    const int column = (i - 1) % n;
    switch (key) {
    case Qt::Key_Left:
        return i < 2 ? std::nullopt : std::optional(i - 1);
    case Qt::Key_Right:
        return i >= last ? std::nullopt : std::optional(i + 1);
    case Qt::Key_Up:
        return i <= n ? std::nullopt : std::optional(i - n);
    case Qt::Key_Down:
        return i + n > last ? std::nullopt : std::optional(i + n);
    case Qt::Key_Home:
        return i - column;
    case Qt::Key_End:
        return std::min(i + n - 1 - column, records);
    case Qt::Key_PageUp:
        return std::max(i - pageRows * n, column + 1);
    case Qt::Key_PageDown:
        return std::min(i + pageRows * n, records);
    default:
        return std::nullopt;
    }
}

int ThumbAt(QPoint position, int perRow, int last, int records)
{
    if (perRow <= 0 || position.x() < 0 || position.y() < 0)
        return 0;
    // Right of the last column, the sum below would name a cell of the next row.
    if (position.x() >= perRow * CellPixels || records <= 0)
        return 0;
    const int thumb = position.x() / CellPixels + (position.y() / CellPixels) * perRow + 1;
    return thumb > last ? 0 : thumb;
}

int ScrollValueFor(int selected, int perRow, int value, int innerHeightPixels, int maximum)
{
    if (perRow <= 0 || selected < 1)
        return value;
    const int rowTop = ((selected - 1) / perRow) * CellPixels;
    if (rowTop - value < 0)
        value = rowTop;
    // With 5 to a row, thumbnail 11 starts at 180. In a 200-pixel view at value 0 that is not
    // below 110, so the value becomes 70 and the row ends at the lower edge.
    if (!(rowTop - value < innerHeightPixels - CellPixels))
        value = std::min(rowTop - (innerHeightPixels - CellPixels), maximum);
    return value;
}

} // namespace album::gallery
