#pragma once

// Where the areas of the main window go when it is resized, as plain
// numbers so that the rules can be checked without a window. Everything is
// in twips, relative to the control's container, except the two gallery
// values, which are in the gallery's pixels.

namespace album {

// What the layout reads: the inner size and the places that stay as designed.
struct FrameMeasures {
    int innerWidth = 0;
    int innerHeight = 0;
    int tocLeft = 60, tocTop = 480;
    int gridLeft = 120, gridTop = 240;
    int galleryFramePixels = 0; // border of the gallery box, each side
    int scrollBarWidthPixels = 17;
    int picRecLeft = 60;
    int buttonsWidth = 2715, buttonsHeight = 555;
    int selectPicTop = 120, selectPicHeight = 315, selectPicWidth = 1035;
    int tabTop = 360;
    int personsLeft = 60, personsTop = 1200;
    int descriptionTop = 2280;
    int imgContainerLeft = 5700, imgContainerTop = 660;
    int picFileLabelWidth = 855;
};

struct FrameLayout {
    bool changed = false; // false for a minimised window: nothing moves
    int tocWidth = 0, tocHeight = 0;
    int gridWidth = 0, gridHeight = 0;
    int galleryLeft = 0, galleryTop = 0, galleryWidth = 0, galleryHeight = 0;
    int sliceWidthPixels = 0; // also the scroll bar's left
    int picRecTop = 0, picRecWidth = 0, picRecHeight = 0;
    int buttonsLeft = 0, buttonsTop = 0;
    int ruleY = 0, ruleX1 = 0, ruleX2 = 0;
    int tabHeight = 0;
    int personsHeight = 0;
    int descriptionHeight = 0;
    int imgContainerWidth = 0, imgContainerHeight = 0;
    int picFileLeft = 0, picFileWidth = 0;
    int picFileLabelLeft = 0;
    int picFilenameLeft = 0, picFilenameWidth = 0;
    int selectPicLeft = 0;
};

FrameLayout ComputeFrameLayout(const FrameMeasures &m);

} // namespace album
