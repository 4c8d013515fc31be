/*
 * Computes where the parts of the main window go, from its inner size and the positions fixed by
 * the design. The steps run from the list area through the gallery and the record panel to the
 * buttons, the rule, the tab pages and the photo. Later values are built from earlier ones, so the
 * order of the statements matters.
 */
#include "album/frame_layout.h"

#include <algorithm>
#include <cmath>

namespace album {

namespace {

// Whole twips, halves to the even one.
int whole(double twips)
{
    // nearbyint follows the current rounding mode, by default to the nearest even: 2.5 gives 2 and
    // 3.5 gives 4.
    return static_cast<int>(std::nearbyint(twips));
}

int atLeast(double value, int minimum)
{
    return std::max(whole(value), minimum);
}

} // namespace

FrameLayout ComputeFrameLayout(const FrameMeasures &m)
{
    FrameLayout l;
    if (m.innerWidth == 0 || m.innerHeight == 0)
        return l;
    l.changed = true;

    l.tocWidth = whole(0.98 * m.innerWidth);
    l.tocHeight = whole(0.3 * m.innerHeight);
    l.gridWidth = atLeast(l.tocWidth - 200, 0);
    l.gridHeight = atLeast(l.tocHeight - 400, 0);

    l.galleryLeft = m.gridLeft;
    l.galleryTop = m.gridTop;
    l.galleryWidth = l.gridWidth;
    l.galleryHeight = l.gridHeight;
    // 15 twips make a pixel. An inner width of 10000 gives a gallery of 9600 twips or 640 pixels,
    // and without a frame a 17-pixel scroll bar leaves 623 for the slice.
    const int galleryInnerPixels = whole(l.galleryWidth / 15.0) - 2 * m.galleryFramePixels;
    l.sliceWidthPixels = std::max(galleryInnerPixels - m.scrollBarWidthPixels, 0);

    l.picRecWidth = whole(0.98 * m.innerWidth);
    l.picRecTop = m.tocTop + l.tocHeight + 100;
    l.picRecHeight = atLeast(0.98 * m.innerHeight - m.tocTop - l.tocHeight, 0);

    // In a low window the second value wins, which keeps the buttons 5 twips below the picture
    // selector instead of over it.
    l.buttonsTop = std::max(l.picRecHeight - m.buttonsHeight - 40, m.selectPicTop + m.selectPicHeight + 5);
    l.buttonsLeft = atLeast((l.picRecWidth - m.buttonsWidth) / 2.0 + m.picRecLeft, 0);

    l.ruleY = l.buttonsTop - 15;
    l.ruleX1 = m.personsLeft;
    l.ruleX2 = l.picRecWidth + m.picRecLeft - 200;

    l.tabHeight = atLeast(l.ruleY - m.tabTop - 50, 5);
    l.personsHeight = atLeast(l.tabHeight - m.personsTop - 100, 0);
    l.descriptionHeight = atLeast(l.tabHeight - m.descriptionTop - 100, 0);

    l.imgContainerWidth = atLeast(l.picRecWidth - m.imgContainerLeft - 25, 5);
    l.imgContainerHeight = atLeast(l.ruleY - 50 - m.imgContainerTop, 5);

    l.picFileLeft = m.imgContainerLeft;
    l.picFileWidth = l.imgContainerWidth;
    l.picFileLabelLeft = 50;
    l.picFilenameLeft = l.picFileLabelLeft + m.picFileLabelWidth + 50;
    l.picFilenameWidth = atLeast(l.picFileWidth - l.picFilenameLeft - m.selectPicWidth - 100, 0);
    l.selectPicLeft = l.picFilenameLeft + l.picFilenameWidth + 50;
    return l;
}

} // namespace album
