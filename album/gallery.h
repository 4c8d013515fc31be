#pragma once

// The arithmetic of the thumbnail gallery: a strip of 90-pixel cells, n to a
// row, numbered from 1 in the order of the picture list. Kept apart from
// the window so that the keys, the hit test and the size limits can be
// checked without one.

#include <QPoint>

#include <optional>

namespace album::gallery {

constexpr int CellPixels = 90;
// The tallest strip the gallery draws, and the limit on the rows of cells
// it even tries.
constexpr int MaxStripPixels = 16383;
constexpr int MaxRowsPixels = 32000;
constexpr int FrameColour = 0x00FF00;

// Whole pixels, a half to the even neighbour.
int RoundHalfEven(double value);

int ThumbsPerRow(int stripWidthPixels);
int RowsThatFit(int gridHeightPixels);

// How tall the strip is and whether it scrolls; ok is false when the gallery
// gives up because it would be too tall.
struct StripPlan {
    bool ok = false;
    bool scrolls = false;
    int height = 0;
};
StripPlan PlanStrip(int records, int perRow, int rowsThatFit, int galleryHeight);

// The top-left corner of thumbnail k's cell in the strip.
QPoint CellCorner(int thumb, int perRow);
// Where a thumbnail of that size starts inside its cell, in one direction.
int ThumbOffset(int size);

// The thumbnail a key in the gallery selects, or nullopt when the key does
// nothing. last is the number of thumbnails, records that of the list, and
// pageRows the rows one page holds.
std::optional<int> ThumbForKey(int key, int selected, int perRow, int last, int records, int pageRows);
int PageRows(int innerHeightPixels);

// The thumbnail under a point of the strip; 0 for none.
int ThumbAt(QPoint position, int perRow, int last, int records);

// The scroll value that brings the selected thumbnail's row into view: to
// the top when it starts above the view, to the bottom when it ends below.
int ScrollValueFor(int selected, int perRow, int value, int innerHeightPixels, int maximum);

} // namespace album::gallery
