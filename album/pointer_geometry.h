#pragma once

// The pointer's arithmetic, without the window: between the pointer shown
// over the photo (twips inside the photo's container) and the geometry stored
// with a name (pixels of the picture at its natural size), the arrow's drop
// test and the rectangle's zones and resizing.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <Qt>

namespace album::pointer {

// The arrow: "ArrowPointer.gif" in the program's folder, or the one the
// window's design carries when that file cannot be read.
QImage ArrowPicture();

// Twips per screen pixel, across and down.
constexpr double TPPX = 15;
constexpr double TPPY = 15;
// The rectangle's grip margin and its least width and height, in twips.
constexpr float Grip = 50;
constexpr float Least = 10;

// Nearest whole number, a half to the even one, held to 16 bits.
qint16 RoundHalfEven16(double value);

struct StoredGeometry {
    qint16 x = 0;
    qint16 y = 0;
    qint16 width = 0;
    qint16 height = 0;
};

// The shown pointer in picture pixels; s is the display scale.
StoredGeometry ToPicturePixels(const QRectF &pointer, const QRectF &photo, float s);

// Where a row's pointer is shown: x and y are the stored texts; width and
// height are used in rectangle mode when the stored width is not "".
// arrowWidth and arrowHeight are the arrow's natural size in twips.
QRectF FromPicturePixels(const QRectF &photo, float s, const QString &x, const QString &y,
                         const QString &width, const QString &height, bool rectangle, int arrowWidth,
                         int arrowHeight);

// The arrow's size at the display scale, at the photo's top-left corner.
QRectF ArrowAtCorner(const QRectF &photo, float s, int arrowWidth, int arrowHeight);

// A drop on the record frame at (x, y) in the container's twips: the new
// top-left corner when the arrow's tip lands on the photo.
bool ArrowDropOnFrame(const QRectF &photo, const QRectF &pointer, float x, float y, float grabX, float grabY,
                      QPointF &topLeft);

// The zone of the rectangle under (x, y), twips inside it: 0 moves, 1 to 8
// are the corners and edges.
int RectZone(float x, float y, float width, float height);
Qt::CursorShape ZoneCursor(int zone);

// Where the mouse went down on the rectangle.
struct RectDown {
    qint16 left = 0;
    qint16 top = 0;
    qint16 width = 0;
    qint16 height = 0;
    float x = 0;
    float y = 0;
};

// The rectangle after a mouse move to (x, y) inside it, kept inside the photo
// and never smaller than Least either way.
QRectF DragRect(int zone, const QRectF &current, const RectDown &down, float x, float y, const QRectF &photo);

} // namespace album::pointer
