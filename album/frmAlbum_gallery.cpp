/*
 * Paints the thumbnails of the records in rstAlbumTOC into one tall strip and keeps the framed
 * cell, the scroll position and the current record in step. FillThumbGallery builds two lookups,
 * from thumb number to bookmark and back, and selection works from these, so a fill has to come
 * first. Thumb numbers start at 1, and 0 stands for no thumb. A key or a click sets intSelThumb,
 * SelectThumb moves the frame and scrolls, and moveListTo then makes the matching record current.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/gallery.h"
#include "album/shared.h"
#include "platform/forms/ui.h"

#include <QKeyEvent>

#include <functional>

namespace album {

namespace {

using namespace gallery;
using platform::ado::Bookmark;
using platform::ado::LockType;
using platform::ado::Recordset;

// Key-down of the strip; the keys still reach it afterwards.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject *parent, std::function<void(int)> keyDown)
        : QObject(parent), m_keyDown(std::move(keyDown))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key held down repeats its KeyPress, so the handler runs for the repeats too.
        if (event->type() == QEvent::KeyPress)
            m_keyDown(static_cast<QKeyEvent *>(event)->key());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_keyDown;
};

// Two nested boxes, 0 to 88 and 1 to 87 pixels from the cell's corner, make a frame thicker than
// one line. They lie inside the outline that the fill draws at -1 and 89. SelectThumb takes a
// frame away by drawing the same boxes in the background colour.
void drawFrame(platform::forms::PictureBox &strip, int thumb, int perRow, const QColor &colour)
{
    const QPoint c = CellCorner(thumb, perRow);
    strip.drawBox(c.x(), c.y(), c.x() + 88, c.y() + 88, colour);
    strip.drawBox(c.x() + 1, c.y() + 1, c.x() + 87, c.y() + 87, colour);
}

} // namespace

void frmAlbum::connectGallery()
{
    Ui::frmAlbum &f = *m_form;
    // The hidden image takes the size of each thumbnail it decodes, its
    // border counted, as the cells are laid out by that size.
    f.imgThumb->setAutoSize(true);
    // Without a focus policy the strip would not take the focus on a click or Tab, and the filter
    // below would see no keys.
    f.picSlice->setFocusPolicy(Qt::StrongFocus);
    f.picSlice->installEventFilter(new KeyDownFilter(f.picSlice, [this](int key) { picSlice_KeyDown(key); }));
    connect(
        f.picSlice, &platform::forms::PictureBox::mouseDown, this,
        [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint position) { picSlice_MouseDown(position); });
    connect(f.picSlice, &platform::forms::PictureBox::dblClick, this, [this] { picSlice_DblClick(); });
    // This also runs when code changes the value, which is how SelectThumb scrolls the strip.
    connect(f.vsbSlice, &QScrollBar::valueChanged, this, [this](int value) { vsbSlice_Change(value); });
}

void frmAlbum::FillThumbGallery()
{
    Ui::frmAlbum &f = *m_form;
    // Emptied before the plan is checked: after a refused plan there are no thumbs, and
    // SelectThumb, keys and clicks find nothing to select.
    dicThumbIndex.clear();
    avarThumbBookmarks.clear();
    // Clearing the strip wipes the old frame as well, so there is none left for SelectThumb to
    // erase.
    intPrevSelThumb = 0;
    f.picSlice->cls();

    const int rowsThatFit = RowsThatFit(f.dtgTOC->height());
    intThumbsPerRow = ThumbsPerRow(f.picSlice->scaleWidth());
    const int records = RecordsOf(*rstAlbumTOC);
    const StripPlan plan = PlanStrip(records, intThumbsPerRow, rowsThatFit, f.picTGallery->height());
    if (!plan.ok) {
        blnThumbsLoaded = false;
        // A gallery that cannot be used is not left in view with its menu
        // item and button disabled: the grid takes its place.
        if (!f.picTGallery->isHidden())
            ShowGrid();
        return;
    }

    blnFillingThumbs = true;
    try {
        m_thumbCopy.reset();
        // The walk below runs on a clone, so the list's own current record stays where it is. The
        // clone's bookmarks also serve in rstAlbumTOC, which moveListTo relies on.
        m_thumbCopy = rstAlbumTOC->clone(LockType::ReadOnly);
        const int border = f.picTGallery->borderWidth();
        f.vsbSlice->setValue(0);
        if (plan.scrolls) {
            const int inner = f.picTGallery->scaleHeight();
            // At the maximum the strip ends one pixel above the lower edge of the view. A strip of
            // 1000 in a view of 400 gives 601, and its end then lies at 399.
            f.vsbSlice->setRange(0, std::max(plan.height - inner + 1, 0));
            f.vsbSlice->setPageStep(inner);
            f.vsbSlice->setSingleStep(CellPixels);
            f.vsbSlice->resize(f.vsbSlice->width(), inner);
            f.vsbSlice->setVisible(true);
        } else {
            f.vsbSlice->setRange(0, 0);
            f.vsbSlice->setVisible(false);
        }
        f.picSlice->setGeometry(border, border, f.picSlice->width(), plan.height);
        f.picSlice->cls();

        Recordset &copy = *m_thumbCopy;
        platform::forms::PictureBox &image = *f.imgThumb;
        copy.moveFirst();
        int count = 0;
        while (!copy.eof()) {
            const Bookmark bookmark = copy.bookmark();
            avarThumbBookmarks.append(bookmark);
            // The list counts from 0 and the thumbs from 1: the first record is at index 0 but is
            // stored here as 1. That leaves 0 free as the answer for an unknown bookmark.
            dicThumbIndex.insert(bookmark, count + 1);
            const QPoint corner = CellCorner(count + 1, intThumbsPerRow);
            platform::ado::Field thumb = copy.field(QStringLiteral("Thumb"));
            if (thumb.actualSize() != 0) {
                // A thumbnail that does not decode leaves its cell empty
                // rather than showing the one decoded before it.
                bool decoded = true;
                try {
                    image.loadPicture(thumb.value().toByteArray());
                } catch (const platform::Error &) {
                    image.setPicture(QImage());
                    decoded = false;
                }
                if (decoded) {
                    f.picSlice->paintPicture(image.picture(), corner.x() + ThumbOffset(image.width()),
                                             corner.y() + ThumbOffset(image.height()), image.width(),
                                             image.height());
                }
            }
            // Drawn for a record without a picture too, so its cell can still be seen and chosen.
            f.picSlice->drawBox(corner.x() - 1, corner.y() - 1, corner.x() + 89, corner.y() + 89);
            copy.moveNext();
            ++count;
        }
        f.mnuPicListThumbView->setEnabled(true);
        blnFillingThumbs = false;
        blnThumbsLoaded = true;
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        ShowGrid();
        f.mnuPicListThumbView->setEnabled(false);
        blnFillingThumbs = false;
        blnThumbsLoaded = false;
    }
}

void frmAlbum::RefillThumbGallery()
{
    FillThumbGallery();
    const Recordset &rst = *rstAlbumTOC;
    if (blnThumbsLoaded && rst.isOpen() && !rst.bof() && !rst.eof()) {
        // A record that is not among the thumbs gives 0, and SelectThumb then only removes the old
        // frame.
        intSelThumb = dicThumbIndex.value(rst.bookmark(), 0);
        SelectThumb();
    }
}

void frmAlbum::SelectThumb()
{
    Ui::frmAlbum &f = *m_form;
    if (intThumbsPerRow <= 0)
        return;
    const int last = int(avarThumbBookmarks.size());
    // intPrevSelThumb is the thumb whose frame is painted now. It is checked against the current
    // count before its cell is drawn over.
    if (intPrevSelThumb >= 1 && intPrevSelThumb <= last)
        drawFrame(*f.picSlice, intPrevSelThumb, intThumbsPerRow, f.picSlice->backColor());
    if (intSelThumb < 1 || intSelThumb > last) {
        intPrevSelThumb = 0;
        return;
    }
    drawFrame(*f.picSlice, intSelThumb, intThumbsPerRow, QColor(QRgb(FrameColour)));
    intPrevSelThumb = intSelThumb;
    f.vsbSlice->setValue(ScrollValueFor(intSelThumb, intThumbsPerRow, f.vsbSlice->value(),
                                        f.picTGallery->scaleHeight(), f.vsbSlice->maximum()));
}

void frmAlbum::vsbSlice_Change(int value)
{
    Ui::frmAlbum &f = *m_form;
    const int border = f.picTGallery->borderWidth();
    // The strip moves up as the value grows: with a border of 2 and a value of 50 its top is at
    // -48.
    f.picSlice->move(border, border - value);
}

namespace {

// Makes the thumbnail's record current; a record gone since the fill is
// skipped.
void moveListTo(const QList<Bookmark> &bookmarks, int thumb)
{
    if (thumb < 1 || thumb > bookmarks.size() || !rstAlbumTOC->isOpen())
        return;
    const Bookmark bookmark = bookmarks.at(thumb - 1);
    if (rstAlbumTOC->positionOf(bookmark) < 0)
        return;
    rstAlbumTOC->setBookmark(bookmark);
}

} // namespace

void frmAlbum::picSlice_KeyDown(int keyCode)
{
    Ui::frmAlbum &f = *m_form;
    const int last = int(avarThumbBookmarks.size());
    const std::optional<int> next =
        ThumbForKey(keyCode, intSelThumb, intThumbsPerRow, last, RecordsOf(*rstAlbumTOC),
                    PageRows(f.picTGallery->scaleHeight()));
    if (!next || *next < 1 || *next > last)
        return;
    // The flag is up only while this handler moves the frame and the record, and the same holds in
    // picSlice_MouseDown.
    blnThumbClicked = true;
    intSelThumb = *next;
    SelectThumb();
    moveListTo(avarThumbBookmarks, intSelThumb);
    blnThumbClicked = false;
}

void frmAlbum::picSlice_MouseDown(QPoint position)
{
    // Cleared first, so a press outside the thumbs leaves it false and a double click there opens
    // nothing.
    blnThumbHit = false;
    const int thumb =
        ThumbAt(position, intThumbsPerRow, int(avarThumbBookmarks.size()), RecordsOf(*rstAlbumTOC));
    if (thumb == 0)
        return;
    intSelThumb = thumb;
    blnThumbClicked = true;
    SelectThumb();
    moveListTo(avarThumbBookmarks, intSelThumb);
    blnThumbClicked = false;
    blnThumbHit = true;
}

void frmAlbum::picSlice_DblClick()
{
    if (blnThumbHit)
        EditPicRec();
}

} // namespace album
