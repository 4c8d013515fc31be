/*
 * Places, moves and resizes the arrow or rectangle shown over a photo, and converts its place to
 * and from the picture pixels stored with a name. The functions in the pointer namespace are plain
 * arithmetic; the NamesTool methods feed them widgets, recordsets and mouse positions.
 * m_pointerTwips holds the exact place, and placePointer sets it together with the widget's
 * rounded pixels, so a move has to go through placePointer. Mouse events enter at pointerEvent and
 * go to rectangleMouse or arrowDrag as blnRectangleMode says; the press must come first, because
 * later moves are measured from the grab point it records.
 */
#include "album/names_tool.h"
#include "ui_frmAlbum.h"

#include "album/frmAlbum.h"
#include "album/record_panel.h"

#include "album/pointer_geometry.h"
#include "album/shared.h"
#include "platform/app/program.h"
#include "platform/forms/ui.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <cfenv>
#include <cmath>
#include <limits>

namespace album {

namespace pointer {

qint16 RoundHalfEven16(double value)
{
    // NaN fails every comparison, so it would pass both range tests below and reach the cast. A
    // zero distance divided by a zero scale gives one.
    if (std::isnan(value))
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    // The range is tested before the cast, because converting a double that does not fit in 16
    // bits is undefined. 40000 gives 32767, and so does the infinity of a division by zero.
    if (rounded >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (rounded <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(rounded);
}

StoredGeometry ToPicturePixels(const QRectF &pointer, const QRectF &photo, float s)
{
    const float dx = float(pointer.left()) - float(photo.left());
    const float dy = float(pointer.top()) - float(photo.top());
    const double scale = s;
    StoredGeometry g;
    // Dividing by the twips gives screen pixels, and by the scale picture pixels: 1500 twips from
    // the photo's left edge are 100 screen pixels, which at scale 0.5 are 200 pixels of the
    // picture.
    g.x = RoundHalfEven16(double(dx) / TPPX / scale);
    g.y = RoundHalfEven16(double(dy) / TPPY / scale);
    g.width = RoundHalfEven16(double(float(pointer.width())) / TPPX / scale);
    g.height = RoundHalfEven16(double(float(pointer.height())) / TPPY / scale);
    return g;
}

namespace {

// Text that is no number, empty text included, counts as 0, so a row with an unreadable Y is still
// shown, at the photo's top edge.
double number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

// The scale applies to the size alone: an arrow of 450 by 600 twips at scale 0.5 is shown as 225
// by 300.
QRectF ArrowAtCorner(const QRectF &photo, float s, int arrowWidth, int arrowHeight)
{
    return {photo.left(), photo.top(), double(s * float(arrowWidth)), double(s * float(arrowHeight))};
}

QRectF FromPicturePixels(const QRectF &photo, float s, const QString &x, const QString &y,
                         const QString &width, const QString &height, bool rectangle, int arrowWidth,
                         int arrowHeight)
{
    const double scale = s;
    // The reverse of ToPicturePixels: a stored "200" at scale 0.5 lies 200 * 15 * 0.5 = 1500 twips
    // right of the photo's left edge.
    const float left = float(photo.left() + number(x) * TPPX * scale);
    const float top = float(photo.top() + number(y) * TPPY * scale);
    // The arrow's size is the starting value, so a rectangle whose row has no width yet still gets
    // a visible size. moveTo keeps that size.
    QRectF shown = ArrowAtCorner(photo, s, arrowWidth, arrowHeight);
    shown.moveTo(left, top);
    // The width alone decides whether the stored size is used; an empty height beside a filled
    // width is read as 0.
    if (rectangle && !width.isEmpty()) {
        shown.setWidth(float(number(width) * TPPX * scale));
        shown.setHeight(float(number(height) * TPPY * scale));
    }
    return shown;
}

bool ArrowDropOnFrame(const QRectF &photo, const QRectF &pointer, float x, float y, float grabX, float grabY,
                      QPointF &topLeft)
{
    // The mouse position less the grab offset is the pointer's new top-left corner, in whole
    // twips.
    const float a = float(std::nearbyint(double(x - grabX)));
    const float b = float(std::nearbyint(double(y - grabY)));
    const float pw = float(pointer.width());
    const float ph = float(pointer.height());
    const float left = float(photo.left());
    const float top = float(photo.top());
    // The tip is the middle of the arrow's bottom edge, so the corner may lie half a width left of
    // the photo and a full height above it. With a photo 3000 by 2000 at 0, 0 and an arrow 450 by
    // 600, a runs from -225 to 2775 and b from -600 to 1400.
    const bool across = left - pw / 2 <= a && a <= left + float(photo.width()) - pw / 2;
    const bool down = top - ph <= b && b <= top + float(photo.height()) - ph;
    // On a refusal topLeft keeps the caller's value, so it may be used only after true.
    if (!across || !down)
        return false;
    topLeft = QPointF(a, b);
    return true;
}

// Clockwise from the top-left corner the zones run 1, 5, 2, 6, 3, 7, 4, 8. In a rectangle of 1000
// by 600, the point (20, 300) is in zone 8 and (980, 590) in zone 3.
int RectZone(float x, float y, float width, float height)
{
    const bool top = y < Grip;
    const bool bottom = y > height - Grip;
    // The left and top margins are asked first and win where margins overlap, which happens below
    // twice Grip: in a rectangle 60 wide, x = 40 counts as left although it is also within 50 of
    // the right edge.
    if (x < Grip)
        return top ? 1 : bottom ? 4 : 8;
    if (x > width - Grip)
        return top ? 2 : bottom ? 3 : 6;
    if (top)
        return 5;
    if (bottom)
        return 7;
    return 0;
}

Qt::CursorShape ZoneCursor(int zone)
{
    // Opposite corners share a diagonal and opposite edges an axis. Zone 0, and a number that is
    // no zone, gets the move cursor.
    switch (zone) {
    case 1:
    case 3:
        return Qt::SizeFDiagCursor;
    case 2:
    case 4:
        return Qt::SizeBDiagCursor;
    case 6:
    case 8:
        return Qt::SizeHorCursor;
    case 5:
    case 7:
        return Qt::SizeVerCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

// x and y are measured from the corner of current, which itself moves during the drag. Zones that
// shift the left or top edge therefore add the step since the last event to the current edge,
// while the right and bottom edges take the whole travel since the press from a corner that stays
// put.
QRectF DragRect(int zone, const QRectF &current, const RectDown &down, float x, float y, const QRectF &photo)
{
    if (zone < 0 || zone > 8)
        return current;
    const float pl = float(photo.left());
    const float pt = float(photo.top());
    const float pr = pl + float(photo.width());
    const float pb = pt + float(photo.height());
    float left = float(current.left());
    float top = float(current.top());
    float width = float(current.width());
    float height = float(current.height());
    const auto in = [zone](std::initializer_list<int> zones) {
        for (int z : zones) {
            if (z == zone)
                return true;
        }
        return false;
    };
    if (in({0, 1, 4, 8}))
        left = std::min(std::max(pl, left + x - down.x), pr - width);
    // The new left edge must be known first, since the width is what remains up to the right edge
    // held at the press. With 300 and 1000 at the press, a left edge now at 400 gives 900, and the
    // right edge stays at 1300.
    if (in({1, 4, 8}))
        width = std::max(float(down.left + down.width) - left, Least);
    // A rectangle 1000 wide gripped at x = 980 and dragged to 1080 becomes 1100 wide. The photo's
    // edge is applied after Least, so it has the last word.
    if (in({2, 3, 6}))
        width = std::min(std::max(float(down.width) + x - down.x, Least), pr - left);
    // Zone 0 is in the lists for left and top but in none for width and height, so a move keeps
    // the size.
    if (in({0, 1, 2, 5}))
        top = std::min(std::max(pt, top + y - down.y), pb - height);
    if (in({1, 2, 5}))
        height = std::max(float(down.top + down.height) - top, Least);
    if (in({3, 4, 7}))
        height = std::min(std::max(float(down.height) + y - down.y, Least), pb - top);
    return {left, top, width, height};
}

} // namespace pointer

namespace {

using pointer::TPPX;
using pointer::TPPY;

// A row's X is tested with this: null or empty text means that the row has no pointer, while "0"
// is a real place.
bool isEmptyText(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty();
}

// The open test comes first, so that count and position are asked of an open recordset. Callers
// read or write fields once this is true, so a deleted row does not qualify.
bool hasCurrentRow(const platform::ado::Recordset &rst)
{
    return rst.isOpen() && rst.recordCount() > 0 && !rst.bof() && !rst.eof() && !rst.isCurrentDeleted();
}

QString textOf(const platform::ado::Recordset &rst, const QString &field)
{
    const QVariant value = rst.value(field);
    return value.isNull() ? QString() : value.toString();
}

// The arrow as the window's design carries it, until the file replaces it.
QImage designArrow()
{
    // The format needs an alpha channel for the photo to show around the arrow, and a new QImage
    // holds undefined pixels until it is filled.
    QImage arrow(30, 40, QImage::Format_ARGB32);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.setBrush(QColor(0xff, 0x20, 0x20));
    // The fifth point, (15, 39.5), is the tip: the middle of the bottom edge, which is also the
    // point ArrowDropOnFrame tests.
    const QPointF shape[] = {{10, 0}, {20, 0}, {20, 24}, {29, 24}, {15, 39.5}, {1, 24}, {10, 24}};
    p.drawPolygon(shape, 7);
    return arrow;
}

} // namespace

QImage pointer::ArrowPicture()
{
    QImage arrow;
    if (arrow.load(platform::app::programFolder() + QStringLiteral("/ArrowPointer.gif")))
        return arrow;
    return designArrow();
}

namespace {

// One factor serves both axes because TPPX and TPPY are equal; if they came to differ, y would
// need its own.
QPointF twipsIn(QWidget *target, const QPointF &global)
{
    return target->mapFromGlobal(global) * TPPX;
}

} // namespace

// geometry() is measured from the photo's parent, so the result has the same origin as
// m_pointerTwips and the two can be subtracted.
QRectF NamesTool::photoTwips() const
{
    const QRect r = f.imgPhoto->geometry();
    return {r.x() * TPPX, r.y() * TPPY, r.width() * TPPX, r.height() * TPPY};
}

bool NamesTool::photoHoldsPicture() const
{
    // A record without a picture hides the photo but leaves the last
    // record's picture in it: that one is no longer shown.
    return !f.imgPhoto->isHidden() && f.imgPhoto->hasPicture();
}

// The twips are kept unrounded, so repeated small moves do not add up rounding errors: 1507 twips
// put the widget at pixel 100, yet the next move still starts from 1507.
void NamesTool::placePointer(const QRectF &twips)
{
    m_pointerTwips = twips;
    const auto px = [](double t, double per) { return int(std::lround(t / per)); };
    // A widget without width or height would show nothing and take no mouse, so each side gets at
    // least one pixel.
    f.imgPointer->setGeometry(px(twips.left(), TPPX), px(twips.top(), TPPY),
                              std::max(px(twips.width(), TPPX), 1), std::max(px(twips.height(), TPPY), 1));
    f.imgPointer->raise();
    f.imgPointer->update();
}

// The size is reset along with the place: a rectangle starts again at the arrow's scaled size.
void NamesTool::pointerAtPhotoCorner()
{
    placePointer(pointer::ArrowAtCorner(photoTwips(), float(m_album.recordPanel().picScale()),
                                        lngPointerWidth, lngPointerHeight));
}

void NamesTool::ShowPointerFromRecord()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    if (!rst.isOpen())
        return;
    // The order matters: X is read only after hasCurrentRow has confirmed a row to read from.
    if (photoHoldsPicture() && hasCurrentRow(rst) && !isEmptyText(rst.value(QStringLiteral("X")))) {
        placePointer(pointer::FromPicturePixels(
            photoTwips(), float(m_album.recordPanel().picScale()), textOf(rst, QStringLiteral("X")),
            textOf(rst, QStringLiteral("Y")), textOf(rst, QStringLiteral("Width")),
            textOf(rst, QStringLiteral("Height")), blnRectangleMode, lngPointerWidth, lngPointerHeight));
        f.imgPointer->setVisible(true);
        blnPointerShown = true;
        return;
    }
    // The pointer is moved to the corner even though it is hidden, so that the place of the person
    // shown before does not linger in m_pointerTwips.
    pointerAtPhotoCorner();
    f.imgPointer->setVisible(false);
    blnPointerShown = false;
}

void NamesTool::SetPointerButtons()
{
    const platform::ado::Recordset &rst = *rstPic2Person;
    // Without a picture, a name or edit mode neither button works; otherwise exactly one of them
    // does, depending on whether the row has an X.
    if (!photoHoldsPicture() || RecordsOf(rst) == 0 || !m_album.recordPanel().editMode()) {
        f.cmdShowPointer->setEnabled(false);
        f.cmdHidePointer->setEnabled(false);
        return;
    }
    const bool hasPointer = hasCurrentRow(rst) && !isEmptyText(rst.value(QStringLiteral("X")));
    f.cmdShowPointer->setEnabled(!hasPointer);
    f.cmdHidePointer->setEnabled(hasPointer);
}

// The numbers come from m_pointerTwips whether or not the pointer is visible, so a hidden pointer
// yields a place and size as well.
void NamesTool::GetPointerCoords(qint16 &X, qint16 &Y, qint16 &Width, qint16 &Height) const
{
    const pointer::StoredGeometry g =
        pointer::ToPicturePixels(m_pointerTwips, photoTwips(), float(m_album.recordPanel().picScale()));
    X = g.x;
    Y = g.y;
    Width = g.width;
    Height = g.height;
}

void NamesTool::cmdShowPointer_Click()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    if (blnNewName) {
        pointerAtPhotoCorner();
    } else if (hasCurrentRow(rst)) {
        // "0" counts as a stored place, so ShowPointerFromRecord, reading the row back, shows the
        // pointer at the photo's top-left corner.
        rst.setValue(QStringLiteral("X"), QStringLiteral("0"));
        rst.setValue(QStringLiteral("Y"), QStringLiteral("0"));
        rst.update();
        ShowPointerFromRecord();
    }
    // These settings follow ShowPointerFromRecord because that sets the visibility and
    // blnPointerShown by its own rules.
    f.cmdShowPointer->setEnabled(false);
    f.cmdHidePointer->setEnabled(true);
    blnPointerShown = true;
    f.imgPointer->setVisible(true);
}

void NamesTool::cmdHidePointer_Click()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    // For a new name no row is written: hiding then changes just the buttons, the flag and the
    // widget.
    if (!blnNewName && hasCurrentRow(rst)) {
        rst.setValue(QStringLiteral("X"), QString(QLatin1String("")));
        rst.setValue(QStringLiteral("Y"), QString(QLatin1String("")));
        rst.update();
        ShowPointerFromRecord();
    }
    f.cmdShowPointer->setEnabled(true);
    f.cmdHidePointer->setEnabled(false);
    blnPointerShown = false;
    f.imgPointer->setVisible(false);
}

void NamesTool::optRectangle_Click()
{
    RectangleOnOff(true);
}

void NamesTool::optArrow_Click()
{
    RectangleOnOff(false);
}

void NamesTool::RectangleOnOff(bool blnOn)
{
    using platform::forms::PictureBox;
    // Turning the rectangle on needs no question and keeps the pointer's place and size; the arrow
    // picture goes, and pointerEvent paints a frame instead.
    if (blnOn) {
        f.imgPointer->setBorderStyle(PictureBox::BorderStyle::FixedSingle);
        f.imgPointer->setPicture(QImage());
        blnRectangleMode = true;
        f.imgPointer->update();
        return;
    }
    const platform::ado::Recordset &toc = *rstAlbumTOC;
    // The original value is asked, not the pending one, because the warning concerns sizes already
    // stored with a rectangle record.
    const bool storedRectangle = hasCurrentRow(toc) && toc.isOpen() &&
                                 rstAlbumTOC->field(QStringLiteral("Rectangle")).originalValue().toBool();
    if (storedRectangle && photoHoldsPicture() && RecordsOf(*rstPic2Person) > 0 &&
        m_album.recordPanel().editMode()) {
        using namespace platform;
        const Answer answer = MsgBox(
            QStringLiteral("If you change from rectangle to arrow, all ") +
                QStringLiteral("rectangle width and height settings for this picture will be lost.") +
                QStringLiteral("\r\n\r\n") +
                QStringLiteral("Click OK to change the pointer to arrow, Cancel otherwise."),
            mb::OKCancel + mb::Question + mb::DefaultButton1, QStringLiteral("Change Pointer to Arrow?"));
        if (answer == Answer::Cancel) {
            // setChecked emits no clicked signal, so the handler is called by hand to bring the
            // mode back in line with the button.
            f.optRectangle->setChecked(true);
            optRectangle_Click();
            return;
        }
    }
    f.imgPointer->setBorderStyle(PictureBox::BorderStyle::None);
    f.imgPointer->setPicture(pointer::ArrowPicture());
    const float s = float(m_album.recordPanel().picScale());
    // The top-left corner stays and the size becomes the arrow's. The sizes in the name rows are
    // not touched here; StoreNames sets them to "0" at Apply.
    placePointer(QRectF(m_pointerTwips.topLeft(),
                        QSizeF(double(s * float(lngPointerWidth)), double(s * float(lngPointerHeight)))));
    blnRectangleMode = false;
}

// The pointer's look is ours: the arrow over the photo with its clear
// parts clear, or only the frame of the rectangle.
bool NamesTool::pointerEvent(QObject *watched, QEvent *event)
{
    if (watched == f.imgPointer) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(f.imgPointer);
            const QRect all = f.imgPointer->rect();
            if (blnRectangleMode) {
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                // A one-pixel pen draws the right and bottom lines one pixel past the given size,
                // so the rectangle is made smaller by one to keep them inside the widget.
                painter.drawRect(all.adjusted(0, 0, -1, -1));
            } else if (f.imgPointer->hasPicture()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(all, f.imgPointer->picture());
            }
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (blnRectangleMode)
                rectangleMouse(event);
            else
                arrowDrag(event);
            return true;
        default:
            return false;
        }
    }
    if (watched == f.imgPhoto) {
        // A move that reaches the photo has left the rectangle, so the zone cursor set on the
        // window is taken back, except during a drag, when the mouse may run ahead of the edge.
        if (event->type() == QEvent::MouseMove && blnRectangleMode && !blnRectDragging)
            m_album.unsetCursor();
        if (event->type() == QEvent::MouseButtonRelease && blnRectangleMode) {
            blnRectDragging = false;
            m_album.unsetCursor();
        }
    }
    return false;
}

void NamesTool::rectangleMouse(QEvent *event)
{
    if (!m_album.recordPanel().editMode())
        return;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Measured from the rectangle's own place in twips, not from the pixel
    // the widget was rounded to.
    const QPointF at = twipsIn(f.fraImgContainer, mouse->globalPosition()) - m_pointerTwips.topLeft();
    const float x = float(at.x());
    const float y = float(at.y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // button() is the one just pressed and buttons() all that are held, so a left press with
        // another button down starts nothing.
        if (mouse->button() != Qt::LeftButton || mouse->buttons() != Qt::LeftButton)
            return;
        intDownLeft = pointer::RoundHalfEven16(m_pointerTwips.left());
        intDownTop = pointer::RoundHalfEven16(m_pointerTwips.top());
        intDownWidth = pointer::RoundHalfEven16(m_pointerTwips.width());
        intDownHeight = pointer::RoundHalfEven16(m_pointerTwips.height());
        sngDownX = x;
        sngDownY = y;
        blnRectDragging = true;
        return;
    case QEvent::MouseMove:
        // Without a drag, a move picks the zone. The press does not work it out again, so the drag
        // uses the zone of the last move before it.
        if (!blnRectDragging) {
            intRectZone = qint16(
                pointer::RectZone(x, y, float(m_pointerTwips.width()), float(m_pointerTwips.height())));
            m_album.setCursor(pointer::ZoneCursor(intRectZone));
            return;
        }
        {
            const pointer::RectDown down{intDownLeft,   intDownTop, intDownWidth,
                                         intDownHeight, sngDownX,   sngDownY};
            // x and y were measured from m_pointerTwips as it stands now, which is what DragRect
            // expects; placePointer then sets the origin for the next event.
            placePointer(pointer::DragRect(intRectZone, m_pointerTwips, down, x, y, photoTwips()));
        }
        return;
    case QEvent::MouseButtonRelease:
        blnRectDragging = false;
        m_album.unsetCursor();
        return;
    default:
        return;
    }
}

// The arrow follows the window system's drag and drop: an outline follows
// the mouse, the control under it decides the cursor, and the drop moves
// the arrow (or leaves it) by that control's rule.
void NamesTool::arrowDrag(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A press goes on below after recording the grab point, so the outline appears at once. A
    // refused press leaves m_arrowDragging false, and the moves after it are ignored.
    if (event->type() == QEvent::MouseButtonPress) {
        if (!m_album.recordPanel().editMode() || mouse->button() != Qt::LeftButton ||
            mouse->buttons() != Qt::LeftButton)
            return;
        const QPointF grab = twipsIn(f.fraImgContainer, mouse->globalPosition()) - m_pointerTwips.topLeft();
        sngGrabX = float(grab.x());
        sngGrabY = float(grab.y());
        m_arrowDragging = true;
        // The outline is made once and reused; the window is its parent and deletes it.
        if (!m_dragOutline) {
            m_dragOutline = new QRubberBand(QRubberBand::Rectangle, &m_album);
            m_dragOutline->setObjectName(QStringLiteral("imgPointerDragOutline"));
        }
    }
    if (!m_arrowDragging)
        return;

    const QPointF global = mouse->globalPosition();
    // Taking off the grab offset keeps the outline's corner where the arrow's would be: a grab at
    // (150, 300) twips puts it 10 pixels left of the mouse and 20 above.
    const QPointF grabPixels(sngGrabX / TPPX, sngGrabY / TPPY);
    m_dragOutline->setGeometry(
        QRect((m_album.mapFromGlobal(global) - grabPixels).toPoint(), f.imgPointer->size()));
    m_dragOutline->show();

    const bool drop = event->type() == QEvent::MouseButtonRelease;
    if (drop) {
        // The drag ends before the targets are tested, so each return below leaves it finished.
        m_arrowDragging = false;
        m_dragOutline->hide();
        // Wherever it ends, the drag leaves no no-drop cursor on the arrow.
        f.imgPointer->unsetCursor();
    }

    const QPointF onPointer = twipsIn(f.imgPointer, global);
    const QPointF onPhoto = twipsIn(f.imgPhoto, global);
    const QPointF inContainer = twipsIn(f.fraImgContainer, global);
    const QPointF inFrame = twipsIn(f.fraPicRec, global);
    const QRectF photo = photoTwips();
    const auto inside = [](QWidget *w, const QPointF &twips) {
        return w->isVisible() && QRectF(QPointF(0, 0), QSizeF(w->size()) * TPPX).contains(twips);
    };

    // The innermost target is tested first, since a point on the arrow can also lie on the photo,
    // in the container and in the frame.
    if (inside(f.imgPointer, onPointer)) {
        if (drop) {
            // The difference is the mouse's travel since the press: grabbed at 150 and dropped at
            // 210, the arrow moves 60 twips right.
            placePointer(m_pointerTwips.translated(onPointer.x() - sngGrabX, onPointer.y() - sngGrabY));
        }
        return;
    }
    if (inside(f.imgPhoto, onPhoto)) {
        if (!drop) {
            if (onPhoto.y() > photo.height() - m_pointerTwips.height())
                f.imgPointer->setCursor(Qt::ForbiddenCursor);
            else
                f.imgPointer->unsetCursor();
            return;
        }
        // onPhoto starts at the photo's corner, so the photo's own offset is added to get back to
        // the container's twips.
        placePointer(
            QRectF(QPointF(photo.left() + onPhoto.x() - sngGrabX, photo.top() + onPhoto.y() - sngGrabY),
                   m_pointerTwips.size()));
        f.imgPointer->unsetCursor();
        return;
    }
    // Beside the photo a drop leaves the arrow where it was.
    if (inside(f.fraImgContainer, inContainer)) {
        if (drop)
            f.imgPointer->unsetCursor();
        else
            f.imgPointer->setCursor(Qt::ForbiddenCursor);
        return;
    }
    // The frame itself, not one of its other controls, takes the drop.
    const QPoint framePixel = f.fraPicRec->mapFromGlobal(global).toPoint();
    // childAt gives null outside the frame too, so the bounds are tested as well.
    if (!f.fraPicRec->rect().contains(framePixel) || f.fraPicRec->childAt(framePixel))
        return;
    // The container's offset turns frame twips into container twips: with the container at pixel
    // 20, 500 becomes 200. It holds while the container is a direct child of the frame, since x()
    // and y() are measured from the parent.
    const QPointF containerAt =
        inFrame - QPointF(f.fraImgContainer->x() * TPPX, f.fraImgContainer->y() * TPPY);
    QPointF topLeft;
    // The test also runs during the move, so the cursor already tells what a drop would do.
    const bool accepted = pointer::ArrowDropOnFrame(photo, m_pointerTwips, float(containerAt.x()),
                                                    float(containerAt.y()), sngGrabX, sngGrabY, topLeft);
    if (!drop) {
        if (accepted)
            f.imgPointer->unsetCursor();
        else
            f.imgPointer->setCursor(Qt::ForbiddenCursor);
        return;
    }
    if (accepted)
        placePointer(QRectF(topLeft, m_pointerTwips.size()));
    f.imgPointer->unsetCursor();
}

} // namespace album
