/*
 * Lays the album window out again when its size changes. Form_Resize measures the controls,
 * converts pixels to twips, lets ComputeFrameLayout work out the new places and converts these
 * back. Window heights count from above the toolbar but the central area's from below it, so
 * ToolbarTwips is added on the way in and taken off on the way out. The gallery is refilled on the
 * way, since its thumbs per row follow from the strip's width.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/record_panel.h"
#include "album/frame_layout.h"
#include "album/thumb_gallery.h"
#include "album/shared.h"
#include "platform/forms/hourglass.h"
#include "store/session.h"

#include <cmath>

namespace album {

namespace {

using platform::forms::PixelsToTwips;

// The toolbar's designed height: the window's places count from above it,
// the central area's from below it.
constexpr int ToolbarTwips = 420;

// Rounds to the nearest pixel at 15 twips each: 22 twips give 1 and 23 give 2.
int px(int twips)
{
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

int tw(int pixels)
{
    return PixelsToTwips(pixels);
}

} // namespace

void frmAlbum::Form_Resize()
{
    Ui::frmAlbum &f = *m_form;
    if (isMinimized())
        return;
    FrameMeasures m;
    m.innerWidth = tw(f.centralWidget->width());
    // An area without height stays 0 instead of passing for the 420 twips of the toolbar.
    m.innerHeight = f.centralWidget->height() == 0 ? 0 : tw(f.centralWidget->height()) + ToolbarTwips;
    m.tocLeft = tw(f.fraTOC->x());
    m.tocTop = tw(f.fraTOC->y()) + ToolbarTwips;
    m.gridLeft = tw(f.dtgTOC->x());
    m.gridTop = tw(f.dtgTOC->y());
    m.galleryFramePixels = f.picTGallery->borderWidth();
    m.scrollBarWidthPixels = f.vsbSlice->width();
    m.picRecLeft = tw(f.fraPicRec->x());
    m.buttonsWidth = tw(f.fraPicRecButtons->width());
    m.buttonsHeight = tw(f.fraPicRecButtons->height());
    m.selectPicTop = tw(f.cmdSelectPic->y());
    m.selectPicHeight = tw(f.cmdSelectPic->height());
    m.selectPicWidth = tw(f.cmdSelectPic->width());
    // Controls on a tab page count from the page's top, which lies under the tab bar. Its height
    // is added below to get places within the whole tab control.
    const int tabBar = f.tabPicRec->tabBar()->sizeHint().height();
    m.tabTop = tw(f.tabPicRec->y());
    m.personsLeft = tw(f.hfgPersons->x());
    m.personsTop = tw(f.hfgPersons->y() + tabBar);
    m.descriptionTop = tw(f.txtDescription->y() + tabBar);
    m.imgContainerLeft = tw(f.fraImgContainer->x());
    m.imgContainerTop = tw(f.fraImgContainer->y());
    m.picFileLabelWidth = tw(f.lblPicFile->width());

    const FrameLayout l = ComputeFrameLayout(m);
    if (!l.changed)
        return;
    platform::forms::WindowHourglass hourglass(this);

    f.fraTOC->resize(px(l.tocWidth), px(l.tocHeight));
    f.dtgTOC->resize(px(l.gridWidth), px(l.gridHeight));
    f.picTGallery->setGeometry(px(l.galleryLeft), px(l.galleryTop), px(l.galleryWidth), px(l.galleryHeight));
    // Children of a picture box count from inside its border.
    const int border = f.picTGallery->borderWidth();
    // The bar starts where the strip ends: a border of 2 and a strip of 300 put it at 302.
    f.vsbSlice->setGeometry(border + l.sliceWidthPixels, border, f.vsbSlice->width(),
                            f.picTGallery->scaleHeight());
    f.picSlice->setGeometry(border, border, l.sliceWidthPixels, f.picSlice->height());
    if (rstAlbumTOC->isOpen()) {
        // The gallery, the grid and the strip must have their new sizes by now, because the fill
        // reads them.
        FillThumbGallery();
        // The fill has wiped the frame, so it is drawn again.
        if (m_gallery->thumbsLoaded())
            SelectThumb();
    }

    // A top of 4920 twips less the toolbar's 420 is 4500, or 300 pixels in the central area.
    f.fraPicRec->setGeometry(f.fraPicRec->x(), px(l.picRecTop - ToolbarTwips), px(l.picRecWidth),
                             px(l.picRecHeight));
    f.fraPicRecButtons->move(px(l.buttonsLeft), px(l.buttonsTop));
    // In a narrow window the rule's ends could cross, so its width stops at 0.
    f.linPicRecButtons->setGeometry(px(l.ruleX1), px(l.ruleY), std::max(px(l.ruleX2 - l.ruleX1), 0), 1);
    f.tabPicRec->resize(f.tabPicRec->width(), px(l.tabHeight));
    f.hfgPersons->resize(f.hfgPersons->width(), px(l.personsHeight));
    f.hfgPersons->setColumnWidth(0, f.hfgPersons->width());
    f.txtDescription->resize(f.txtDescription->width(), px(l.descriptionHeight));
    f.fraImgContainer->resize(px(l.imgContainerWidth), px(l.imgContainerHeight));

    if (m_panel->TempPicPath().isEmpty() || store::session().blnOpeningFamilyFile)
        f.imgPhoto->setVisible(false);
    else
        FitShownPicture();

    f.fraPicFile->setGeometry(px(l.picFileLeft), f.fraPicFile->y(), px(l.picFileWidth),
                              f.fraPicFile->height());
    f.lblPicFile->move(px(l.picFileLabelLeft), f.lblPicFile->y());
    f.lblPicFilename->setGeometry(px(l.picFilenameLeft), f.lblPicFilename->y(), px(l.picFilenameWidth),
                                  f.lblPicFilename->height());
    f.cmdSelectPic->move(px(l.selectPicLeft), f.cmdSelectPic->y());
}

} // namespace album
