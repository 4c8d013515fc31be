/*
 * Checks the placing of the album window's areas twice: as plain arithmetic on given inner sizes,
 * and on a real window after resizing. The first part feeds ComputeFrameLayout with measures and
 * compares the results with fixed numbers, including sizes too small to fit and a minimised
 * window. The second works out the expected positions from the central widget's size in twips and
 * compares them with the widgets in pixels.
 */
#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"

#include "album/frame_layout.h"

#include <QCoreApplication>

#include <cmath>

namespace albumtest {
namespace {

using album::ComputeFrameLayout;
using album::FrameLayout;
using album::FrameMeasures;

// The expected numbers stand in the order in which flatten lists the fields. A new field has to be
// added to both, and to the array size.
struct LayoutCase {
    const char *what;
    int innerWidth, innerHeight;
    // toc w h | grid w h | slice px | picRec top w h | buttons left top | rule y x1 x2
    // | tab h | persons h | description h | container w h | picFile left w | filename left w | select left
    std::array<int, 25> expected;
};

// Turns the layout into an array, so that one comparison covers the 25 values and a failure prints
// them together.
std::array<int, 25> flatten(const FrameLayout &l)
{
    return {l.tocWidth,
            l.tocHeight,
            l.gridWidth,
            l.gridHeight,
            l.sliceWidthPixels,
            l.picRecTop,
            l.picRecWidth,
            l.picRecHeight,
            l.buttonsLeft,
            l.buttonsTop,
            l.ruleY,
            l.ruleX1,
            l.ruleX2,
            l.tabHeight,
            l.personsHeight,
            l.descriptionHeight,
            l.imgContainerWidth,
            l.imgContainerHeight,
            l.picFileLeft,
            l.picFileWidth,
            l.picFilenameLeft,
            l.picFilenameWidth,
            l.selectPicLeft,
            l.picFileLabelLeft,
            l.galleryWidth};
}

TEST(FrameLayoutRules, SizesEveryAreaFromTheInnerSize)
{
    // In the first case 0.3 of 7275 is 2182.5, which rounds to the even 2182, and the record area
    // starts at 480 + 2182 + 100 = 2762. In the last, a list height of 300 less 400 would make the
    // grid -100 high, so it is held at 0.
    const LayoutCase cases[] = {
        {"the design size; halves round to even", 9990, 7275, {9790, 2182, 9590, 1782, 622,  2762, 9790,
                                                               4468, 3598, 3873, 3858, 60,   9650, 3448,
                                                               2148, 1068, 4065, 3148, 5700, 4065, 955,
                                                               1975, 2980, 50,   9590}},
        {"a large screen", 24000, 15000, {23520, 4500,  23320, 4100,  1538,  5080, 23520, 9720,  10462,
                                          9125,  9110,  60,    23380, 8700,  7400, 6320,  17795, 8400,
                                          5700,  17795, 955,   15705, 16710, 50,   23320}},
        {"too small: every size held at its minimum", 1500, 1000, {1470, 300,  1270, 0,   68,   880,  1470,
                                                                   200,  0,    440,  425, 60,   1330, 15,
                                                                   0,    0,    5,    5,   5700, 5,    955,
                                                                   0,    1005, 50,   1270}},
    };
    for (const LayoutCase &c : cases) {
        FrameMeasures m;
        m.innerWidth = c.innerWidth;
        m.innerHeight = c.innerHeight;
        const FrameLayout l = ComputeFrameLayout(m);
        EXPECT_TRUE(l.changed) << c.what;
        EXPECT_EQ(flatten(l), c.expected) << c.what;
        EXPECT_EQ(l.galleryLeft, m.gridLeft) << "grid and gallery share their place: " << c.what;
        EXPECT_EQ(l.galleryTop, m.gridTop) << c.what;
        EXPECT_EQ(l.galleryHeight, l.gridHeight) << c.what;
    }
}

TEST(FrameLayoutRules, AMinimisedWindowStaysAsItWas)
{
    // One side of zero is enough to leave the layout unchanged, whatever the other side is.
    for (const auto &[w, h] : {std::pair{0, 0}, std::pair{0, 7000}, std::pair{7000, 0}}) {
        FrameMeasures m;
        m.innerWidth = w;
        m.innerHeight = h;
        EXPECT_FALSE(ComputeFrameLayout(m).changed) << w << " x " << h;
    }
}

class WindowLayout : public AlbumTest {};

// A pixel counts as 15 twips here, so 100 twips become 6.67 and then 7 pixels.
int px(double twips)
{
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

TEST_F(WindowLayout, TheWindowPlacesItsAreasByTheRulesAtEverySize)
{
    album::frmAlbum &w = window();
    w.show();
    for (const QSize size : {QSize(1200, 800), QSize(700, 500), QSize(160, 140)}) {
        w.resize(size);
        // Lets the window handle the resize before its widgets are measured.
        QCoreApplication::processEvents();
        const Ui::frmAlbum &f = *w.form();
        // Taken from the widget and not from the size asked for, which the window may not get
        // exactly.
        const int innerW = f.centralWidget->width() * 15;
        // The rules count 420 twips more than the central widget has, and the same 420 come off
        // the position of the record area below. At 800 pixels this gives 12420, a list height of
        // 3726 and a record area at 3886 twips, or pixel 259.
        const int innerH = f.centralWidget->height() * 15 + 420;
        const int tocH = static_cast<int>(std::nearbyint(0.3 * innerH));
        // Rounded to whole twips first and then to pixels, in the order the layout does it. A
        // single rounding could differ by a pixel.
        EXPECT_EQ(f.fraTOC->width(), px(std::nearbyint(0.98 * innerW))) << size.width();
        EXPECT_EQ(f.fraTOC->height(), px(tocH)) << size.width();
        EXPECT_EQ(f.picTGallery->geometry(), f.dtgTOC->geometry()) << size.width();
        EXPECT_EQ(f.fraPicRec->y(), px(480 + tocH + 100 - 420)) << size.width();
        EXPECT_EQ(f.fraPicRec->width(), f.fraTOC->width());
        EXPECT_EQ(f.hfgPersons->columnWidth(0), f.hfgPersons->width());
        for (QWidget *child : w.findChildren<QWidget *>())
            EXPECT_GE(child->height(), 0) << child->objectName().toStdString();
        // The pieces of the file line follow each other from the left.
        EXPECT_LT(f.lblPicFile->x(), f.lblPicFilename->x());
        // The file name may touch the button but not run under it.
        EXPECT_LE(f.lblPicFilename->x() + f.lblPicFilename->width(), f.cmdSelectPic->x());
    }
}

} // namespace
} // namespace albumtest
