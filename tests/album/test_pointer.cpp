/*
 * Tests the pointer that marks a person on a picture, first as plain arithmetic and then through
 * the window. The arithmetic tests feed tables of numbers to album::pointer, where the photo and
 * the shown pointer are in twips, 15 to a screen pixel, and a row's values are in picture pixels.
 * The window tests store names, start the window, usually enter edit mode and pick a row, and then
 * send mouse events. A drag changes just the shown pointer and the row keeps its place until
 * Apply, so ShowPointerFromRecord() serves as a reset between drags.
 */
#include "tests/album/persons_fixture.h"
#include "album/record_panel.h"
#include "album/names_tool.h"

#include "album/pointer_geometry.h"

#include <cmath>
#include <functional>

namespace albumtest {
namespace {

namespace ptr = album::pointer;

TEST(PointerArithmetic, RoundsHalvesToEvenAndHoldsTo16Bits)
{
    // A tie goes to the even neighbour, so 1.5 and 2.5 both give 2 and 0.5 gives 0, while 2.4999
    // is no tie and goes down. Values beyond 16 bits stop at the limit: 40000 gives 32767, where
    // wrapping would give -25536.
    const struct {
        double value;
        qint16 rounded;
    } cases[] = {{2.5, 2}, {3.5, 4},    {-2.5, -2},   {-3.5, -4},     {0.5, 0},
                 {1.5, 2}, {2.4999, 2}, {-12.2, -12}, {40000, 32767}, {-40000, -32768}};
    for (const auto &c : cases)
        EXPECT_EQ(ptr::RoundHalfEven16(c.value), c.rounded) << c.value;
}

TEST(PointerArithmetic, ShownPointerBecomesPicturePixels)
{
    // At scale s a picture pixel covers 15 * s twips, so 7.5 at 0.5. The first case gives (318.75
    // - 300) / 7.5 = 2.5 across, and its width is 217.5 / 7.5 = 29. In the last case a pixel
    // covers 30 twips, and the height 75 / 30 = 2.5 becomes 2: sizes round like positions.
    const QRectF photo(300, 150, 3000, 2250);
    const struct {
        QRectF pointer;
        float s;
        qint16 x, y, width, height;
    } cases[] = {
        // 2.5 and 3.5 picture pixels: halves go to the even neighbour.
        {{318.75, 176.25, 217.5, 277.5}, 0.5f, 2, 4, 29, 37},
        // Above and left of the photo: negative.
        {{210, 60, 217.5, 277.5}, 0.5f, -12, -12, 29, 37},
        {{300, 150, 435, 555}, 1.0f, 0, 0, 29, 37},
        {{450, 300, 150, 75}, 2.0f, 5, 5, 5, 2},
    };
    for (const auto &c : cases) {
        const ptr::StoredGeometry g = ptr::ToPicturePixels(c.pointer, photo, c.s);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
    }
}

TEST(PointerArithmetic, RowBecomesShownPointer)
{
    const QRectF photo(300, 150, 3000, 2250);
    // With 7.5 twips to a picture pixel, X 4 gives 300 + 30 = 330, Y -2 gives 150 - 15 = 135, and
    // 20 by 10 gives 150 by 75. The closing 435 and 555 are the arrow's unscaled size, halved here
    // to 217.5 by 277.5 when the row's size is not used.
    const auto shown = [&](const char *w, const char *h, bool rectangle) {
        return ptr::FromPicturePixels(photo, 0.5f, QStringLiteral("4"), QStringLiteral("-2"),
                                      QLatin1String(w), QLatin1String(h), rectangle, 435, 555);
    };
    EXPECT_EQ(shown("20", "10", true), QRectF(330, 135, 150, 75));
    // The arrow keeps its own size; so does a rectangle without a stored width.
    EXPECT_EQ(shown("20", "10", false), QRectF(330, 135, 217.5, 277.5));
    EXPECT_EQ(shown("", "", true), QRectF(330, 135, 217.5, 277.5));
}

TEST(PointerArithmetic, StoredValuesComeBackUnchanged)
{
    const QRectF photo(45, 60, 2000, 1500);
    // Showing multiplies by 15 * s and storing divides again, so at scales such as 0.37 the result
    // can miss the whole number slightly. Rounding must take that back, or repeated applies would
    // let a pointer wander.
    for (float s : {0.37f, 0.5f, 1.0f, 1.7f}) {
        for (int v : {-20, -1, 0, 7, 123, 401}) {
            const QString t = QString::number(v);
            const QRectF shown = ptr::FromPicturePixels(photo, s, t, t, t, t, true, 435, 555);
            const ptr::StoredGeometry g = ptr::ToPicturePixels(shown, photo, s);
            EXPECT_EQ(g.x, v) << s;
            EXPECT_EQ(g.y, v) << s;
            // Zero and negative numbers are valid positions but no sizes, so width and height are
            // compared just for 7, 123 and 401.
            if (v > 0) {
                EXPECT_EQ(g.width, v) << s;
                EXPECT_EQ(g.height, v) << s;
            }
        }
    }
}

TEST(PointerArithmetic, ZonesOfTheRectangle)
{
    // Zones 1 to 4 are the corners, clockwise from the top left; 5 to 8 are the top, right, bottom
    // and left edges, and 0 is the inside. x and y count from the rectangle's own top left corner.
    const struct {
        float x, y, w, h;
        int zone;
    } cases[] = {
        {10, 10, 600, 400, 1},
        {10, 390, 600, 400, 4},
        {10, 200, 600, 400, 8},
        {590, 10, 600, 400, 2},
        {590, 390, 600, 400, 3},
        {590, 200, 600, 400, 6},
        {300, 10, 600, 400, 5},
        {300, 390, 600, 400, 7},
        {300, 200, 600, 400, 0},
        // Narrow: the left column wins; low: the top row wins.
        {40, 200, 80, 400, 8},
        {300, 40, 600, 80, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ptr::RectZone(c.x, c.y, c.w, c.h), c.zone) << c.x << "," << c.y;
}

TEST(PointerArithmetic, RectangleFollowsTheZoneInsideThePhoto)
{
    const QRectF photo(0, 0, 3000, 2000);
    const QRectF current(1000, 800, 600, 400);
    // Holds the rectangle and the mouse position within it at the moment of the press. The change
    // is measured from there: zone 1 goes from 10,10 to -40,-20, that is by -50,-30, so the corner
    // moves to 950,770 and the size grows to 650 by 430.
    const auto down = [](float x, float y) { return ptr::RectDown{1000, 800, 600, 400, x, y}; };
    // The later cases reach the limits. In zone 7 the height ends at 2000 - 800 = 1200, and a move
    // stops at left 3000 - 600 = 2400. Zone 6 would give a width of 600 - 690 = -90 and is held at
    // 10. Zone 8 takes the left edge to 1690, past the old right edge at 1600, which then goes to
    // 1700. Zone 9 does not exist and returns the current rectangle.
    const struct {
        int zone;
        ptr::RectDown down;
        float x, y;
        QRectF expected;
    } cases[] = {
        {0, down(300, 200), 400, 250, {1100, 850, 600, 400}},
        {1, down(10, 10), -40, -20, {950, 770, 650, 430}},
        {2, down(590, 10), 610, -10, {1000, 780, 620, 420}},
        {3, down(590, 390), 640, 420, {1000, 800, 650, 430}},
        {4, down(10, 390), -10, 410, {980, 800, 620, 420}},
        {5, down(300, 10), 300, 60, {1000, 850, 600, 350}},
        {6, down(590, 200), 620, 200, {1000, 800, 630, 400}},
        {7, down(300, 390), 300, 2000, {1000, 800, 600, 1200}}, // held at the photo's bottom
        {8, down(10, 200), 30, 200, {1020, 800, 580, 400}},
        {0, down(300, 200), 9000, 200, {2400, 800, 600, 400}}, // moved no further than the photo
        {6, down(590, 200), -100, 200, {1000, 800, 10, 400}},  // past the left edge: 10 twips
        {8, down(10, 200), 700, 200, {1690, 800, 10, 400}},    // pushes the right edge along
        {9, down(300, 200), 400, 250, current},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ptr::DragRect(c.zone, current, c.down, c.x, c.y, photo), c.expected) << "zone " << c.zone;
}

TEST(PointerArithmetic, ArrowDropsOnTheFrameOnlyWithItsTipOnThePhoto)
{
    const QRectF photo(300, 150, 3000, 2250);
    const QRectF arrow(0, 0, 217.5, 277.5);
    // The tip is the middle of the arrow's bottom edge. With the grab at 100,200, x 292 puts it at
    // 292 - 100 + 108.75 = 300.75, inside the photo's left edge at 300, while 291 gives 299.75.
    // Likewise y 2323 gives 2323 - 200 + 277.5 = 2400.5, past the bottom at 2400.
    const struct {
        float x, y;
        bool accepted;
    } cases[] = {{291, 73, false},  {292, 73, true},    {3291, 73, true},   {3292, 73, false},
                 {1000, 72, false}, {1000, 2322, true}, {1000, 2323, false}};
    for (const auto &c : cases) {
        QPointF topLeft;
        EXPECT_EQ(ptr::ArrowDropOnFrame(photo, arrow, c.x, c.y, 100, 200, topLeft), c.accepted)
            << c.x << "," << c.y;
        if (c.accepted) {
            EXPECT_EQ(topLeft, QPointF(std::nearbyint(c.x - 100), std::nearbyint(c.y - 200)));
        }
    }
}

// Positions here are screen pixels within the photo's container, not the twips used above; one
// picture pixel from a row covers scale() of them.
class PointerTool : public PersonsTest {
protected:
    static QRect photoPixels() { return form().imgPhoto->geometry(); }
    static float scale() { return float(window().recordPanel().picScale()); }
    // Edit mode is entered before the row is picked, so the selection happens with the panel open
    // for changes. Without edit mode a drag moves nothing.
    static void editAndSelect(int row)
    {
        window().EditPicRec();
        form().hfgPersons->setRow(row);
    }
};

// The name starts with a size but no place, so no pointer shows. Show writes 0,0 into the row at
// once, without waiting for Apply; Hide empties X again but leaves Width, so the size is not lost.
TEST_F(PointerTool, ShowPutsThePointerAtThePhotoCornerAndHideClearsTheRow)
{
    addName(1, QStringLiteral("Tom"), -1, QString(), QString(), QStringLiteral("29"), QStringLiteral("37"));
    startOnPicture();
    Ui::frmAlbum &f = form();
    ASSERT_TRUE(f.imgPhoto->hasPicture());
    EXPECT_FALSE(f.imgPointer->isVisible());

    editAndSelect(0);
    EXPECT_TRUE(f.cmdShowPointer->isEnabled());
    EXPECT_FALSE(f.cmdHidePointer->isEnabled());

    f.cmdShowPointer->click();
    EXPECT_EQ(names().value(QStringLiteral("X")).toString(), QStringLiteral("0"));
    EXPECT_EQ(names().value(QStringLiteral("Y")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(f.imgPointer->isVisible());
    EXPECT_EQ(pointerPixels().topLeft(), photoPixels().topLeft());
    EXPECT_FALSE(f.cmdShowPointer->isEnabled());
    EXPECT_TRUE(f.cmdHidePointer->isEnabled());

    f.cmdHidePointer->click();
    EXPECT_EQ(names().value(QStringLiteral("X")).toString(), QString());
    EXPECT_EQ(names().value(QStringLiteral("Width")).toString(), QStringLiteral("29"));
    EXPECT_FALSE(f.imgPointer->isVisible());
}

// The name has a place, so the missing picture alone must keep the pointer hidden and both buttons
// off.
TEST_F(PointerTool, WithoutPictureThePointerHidesAndBothButtonsAreOff)
{
    addRecord(QStringLiteral("Empty"));
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("3"), QStringLiteral("4"));
    startShown();
    editAndSelect(0);
    EXPECT_FALSE(form().imgPointer->isVisible());
    EXPECT_FALSE(form().cmdShowPointer->isEnabled());
    EXPECT_FALSE(form().cmdHidePointer->isEnabled());
}

// Moving on from a picture to a record without one, whose name has a place:
// the photo keeps the last picture hidden, and no marker is drawn over the
// empty area.
class PointerWithoutPicture : public PointerTool {
protected:
    // Both records have a name at 20,30. The pointer must be visible on the first, otherwise its
    // absence on the second would prove nothing. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void moveToTheRecordWithoutPicture(bool rectangle)
    {
        addRecord(QStringLiteral("Cats"), jpeg(QSize(400, 300), 0, Qt::white), {}, QSize(400 * 15, 300 * 15),
                  rectangle);
        addRecord(QStringLiteral("Empty"), {}, {}, {}, rectangle);
        for (int picture : {1, 2})
            addName(picture, QStringLiteral("Tom"), -1, QStringLiteral("20"), QStringLiteral("30"),
                    QStringLiteral("60"), QStringLiteral("40"));
        startShown();
        ASSERT_TRUE(form().imgPointer->isVisible());
        album::rstAlbumTOC->moveNext();
        QApplication::processEvents();
    }

    // Counts what is painted, which isVisible() cannot tell: a marker drawn by another widget of
    // the container would be found too. The test picture is white and adds no red of its own.
    static int redPixels()
    {
        const QImage area = form().fraImgContainer->grab().toImage();
        int red = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const QColor c = area.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                    ++red;
            }
        }
        return red;
    }
};

TEST_F(PointerWithoutPicture, NoArrow)
{
    moveToTheRecordWithoutPicture(false);
    EXPECT_TRUE(form().imgPhoto->isHidden());
    EXPECT_FALSE(form().imgPointer->isVisible());
    EXPECT_EQ(redPixels(), 0);
    editAndSelect(0);
    EXPECT_FALSE(form().cmdShowPointer->isEnabled());
    EXPECT_FALSE(form().cmdHidePointer->isEnabled());
}

TEST_F(PointerWithoutPicture, NoRectangle)
{
    moveToTheRecordWithoutPicture(true);
    EXPECT_FALSE(form().imgPointer->isVisible());
}

// A stored place outside the photo is not pulled back to its edge. X -10 lies 10 * scale() screen
// pixels left of the photo, 5 at a scale of 0.5; the tolerance of 1 covers rounding to whole
// pixels.
TEST_F(PointerTool, ArrowAboveAndLeftOfThePhotoIsShownThere)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("-10"), QStringLiteral("-20"));
    startOnPicture();
    ASSERT_TRUE(form().imgPointer->isVisible());
    const QRect p = pointerPixels();
    EXPECT_NEAR(p.x(), photoPixels().x() - 10 * scale(), 1);
    EXPECT_NEAR(p.y(), photoPixels().y() - 20 * scale(), 1);
    EXPECT_NEAR(p.width(), 29 * scale(), 1);
}

TEST_F(PointerTool, ArrowDropsWhereTheControlUnderTheMouseSays)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    Ui::frmAlbum &f = form();
    editAndSelect(0);
    ASSERT_TRUE(f.imgPointer->isVisible());
    const QRect start = pointerPixels();

    // On the photo: the arrow lands where the mouse let go, less the grab.
    drag({5, 6}, {5 + 40, 6 + 30});
    EXPECT_EQ(pointerPixels().topLeft(), start.topLeft() + QPoint(40, 30));

    // On the pointer itself.
    window().ShowPointerFromRecord();
    drag({5, 6}, {7, 9});
    EXPECT_EQ(pointerPixels().topLeft(), start.topLeft() + QPoint(2, 3));

    // On the record frame left of the container: the tip must be on the photo.
    const QPoint frameSpot(f.fraImgContainer->x() - 3, f.fraImgContainer->y() + photoPixels().center().y());
    // The spot must belong to the frame itself; over a child widget the drop would follow that
    // widget's rule.
    ASSERT_EQ(f.fraPicRec->childAt(frameSpot), nullptr);
    window().ShowPointerFromRecord();
    // Mapped while the arrow stands at its start. The second drag below can use the same point
    // because the refused first one leaves the arrow there.
    const QPoint onFrame = f.imgPointer->mapFrom(f.fraPicRec, frameSpot);
    // Grabbed at its right end, the arrow would lie left of the mouse with its tip off the photo,
    // so it is refused. Grabbed at x 0 it begins at the mouse, and its middle, where the tip is,
    // reaches the photo. The expected x then comes to -3.
    drag({pointerPixels().width() - 1, 10}, onFrame);
    EXPECT_EQ(pointerPixels().topLeft(), start.topLeft()) << "tip left of the photo";
    drag({0, 10}, onFrame);
    EXPECT_NEAR(pointerPixels().x(), photoPixels().x() + (-3 - photoPixels().x()), 1);

    // On the container's margin around the photo: the arrow stays.
    window().ShowPointerFromRecord();
    const QRect container = f.fraImgContainer->rect();
    // The search runs from the bottom right corner for a pixel outside both photo and pointer.
    // Where the photo fills the container there is none, margin stays at -1,-1 and the drag is
    // left out.
    QPoint margin(-1, -1);
    for (int y = container.height() - 1; y >= 0 && margin.x() < 0; --y) {
        for (int x = container.width() - 1; x >= 0; --x) {
            const QPoint at(x, y);
            if (!photoPixels().contains(at) && !pointerPixels().contains(at)) {
                margin = at;
                break;
            }
        }
    }
    if (margin.x() >= 0) {
        drag({5, 6}, f.imgPointer->mapFrom(f.fraImgContainer, margin));
        EXPECT_EQ(pointerPixels().topLeft(), start.topLeft());
    }
}

TEST_F(PointerTool, DraggingOverTheLowestPointerHeightShowsNoDropYetDropsThere)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    Ui::frmAlbum &f = form();
    editAndSelect(0);
    QWidget *w = pointerImage();
    // Two pixels above the photo's bottom edge. The grab is at 0,0, so the arrow's top edge lands
    // just where the mouse lets go.
    const int low = photoPixels().height() - 2;
    send(w, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseMove, {40, 10}, Qt::NoButton, Qt::LeftButton);
    // Qt sets WA_SetCursor while a widget has a cursor of its own and clears it on unsetCursor(),
    // so this tells that the no-drop cursor is gone and not just replaced.
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
    send(w, QEvent::MouseMove, {40, low}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->cursor().shape(), Qt::ForbiddenCursor);
    send(w, QEvent::MouseButtonRelease, {40, low}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(pointerPixels().y(), photoPixels().y() + low);
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));

    // Back onto the arrow itself, or off the window: no no-drop cursor stays.
    for (const QPoint end : {QPoint(2, 2), QPoint(-5000, -5000)}) {
        send(w, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
        // Mouse positions are relative to the pointer, which has moved by now. The sum converts
        // the height low on the photo: in the first pass the pointer already lies there, so it
        // comes to 0.
        send(w, QEvent::MouseMove, {40, low - pointerPixels().y() + photoPixels().y()}, Qt::NoButton,
             Qt::LeftButton);
        ASSERT_EQ(w->cursor().shape(), Qt::ForbiddenCursor);
        send(w, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor)) << end.x();
    }
    Q_UNUSED(f);
}

// Both drags would move the arrow by 40,30 if they counted: one with the left button outside edit
// mode, one with the right button inside it.
TEST_F(PointerTool, NothingMovesOutsideEditModeOrWithAnotherButton)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    const QRect start = pointerPixels();
    drag({5, 6}, {45, 36});
    EXPECT_EQ(pointerPixels(), start);
    window().EditPicRec();
    QWidget *w = pointerImage();
    send(w, QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton);
    send(w, QEvent::MouseButtonRelease, {45, 36}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(pointerPixels(), start);
}

TEST_F(PointerTool, RectangleMovesAndResizesByEachZone)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("120"),
            QStringLiteral("100"));
    startOnPicture(true);
    Ui::frmAlbum &f = form();
    ASSERT_TRUE(window().names().rectangleMode());
    editAndSelect(0);
    const QRect start = pointerPixels();
    // In a rectangle too small the edge zones would meet and its middle would no longer be zone 0.
    ASSERT_GT(start.width(), 20);
    ASSERT_GT(start.height(), 20);
    const int w = start.width(), h = start.height();
    // Each drag goes 3 right and 2 down, and the factors in the table say where that change goes.
    // Zone 1 gives left + 3, top + 2, width - 3 and height - 2, so the bottom right corner stays
    // put.
    const QPoint d(3, 2);
    // Where to grab for each zone, and how left, top, width and height follow.
    const struct {
        int zone;
        QPoint grab;
        int dl, dt, dw, dh;
        Qt::CursorShape cursor;
    } cases[] = {
        {0, {w / 2, h / 2}, 1, 1, 0, 0, Qt::SizeAllCursor},
        {1, {1, 1}, 1, 1, -1, -1, Qt::SizeFDiagCursor},
        {2, {w - 2, 1}, 0, 1, 1, -1, Qt::SizeBDiagCursor},
        {3, {w - 2, h - 2}, 0, 0, 1, 1, Qt::SizeFDiagCursor},
        {4, {1, h - 2}, 1, 0, -1, 1, Qt::SizeBDiagCursor},
        {5, {w / 2, 1}, 0, 1, 0, -1, Qt::SizeVerCursor},
        {6, {w - 2, h / 2}, 0, 0, 1, 0, Qt::SizeHorCursor},
        {7, {w / 2, h - 2}, 0, 0, 0, 1, Qt::SizeVerCursor},
        {8, {1, h / 2}, 1, 0, -1, 0, Qt::SizeHorCursor},
    };
    for (const auto &c : cases) {
        window().ShowPointerFromRecord();
        ASSERT_EQ(pointerPixels(), start);
        // Zone and cursor follow the mouse before a button is pressed, and the shape is set on the
        // window, not on the pointer.
        hover(c.grab);
        EXPECT_EQ(window().names().rectZone(), c.zone);
        EXPECT_EQ(window().cursor().shape(), c.cursor) << "zone " << c.zone;
        drag(c.grab, c.grab + d);
        EXPECT_FALSE(window().names().rectDragging());
        const QRect r = pointerPixels();
        EXPECT_NEAR(r.x(), start.x() + c.dl * d.x(), 1) << "zone " << c.zone;
        EXPECT_NEAR(r.y(), start.y() + c.dt * d.y(), 1) << "zone " << c.zone;
        EXPECT_NEAR(r.width(), start.width() + c.dw * d.x(), 1) << "zone " << c.zone;
        EXPECT_NEAR(r.height(), start.height() + c.dh * d.y(), 1) << "zone " << c.zone;
    }
    // Nothing reached the row: only the names panel stores the shown pointer.
    EXPECT_EQ(names().value(QStringLiteral("X")).toString(), QStringLiteral("40"));
    EXPECT_EQ(names().value(QStringLiteral("Width")).toString(), QStringLiteral("120"));
    Q_UNUSED(f);
}

TEST_F(PointerTool, RectangleStaysInsideThePhoto)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("120"),
            QStringLiteral("100"));
    startOnPicture(true);
    editAndSelect(0);
    const QRect start = pointerPixels();
    // A move past the top left stops at the photo's corner and keeps the size, so the next grab
    // point can still be taken from start. That drag pulls the bottom right corner until the
    // rectangle fills the photo.
    drag({start.width() / 2, start.height() / 2}, {-2000, -2000});
    EXPECT_EQ(pointerPixels().topLeft(), photoPixels().topLeft());
    drag({start.width() - 2, start.height() - 2}, {5000, 5000});
    EXPECT_NEAR(pointerPixels().right(), photoPixels().right(), 1);
    EXPECT_NEAR(pointerPixels().bottom(), photoPixels().bottom(), 1);
}

TEST_F(PointerTool, SwitchingAStoredRectanglePictureToTheArrowAsksFirst)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("120"),
            QStringLiteral("100"));
    startOnPicture(true);
    Ui::frmAlbum &f = form();
    window().EditPicRec();

    // Queued before the click, because the question is asked and answered within it.
    ui->answer(platform::Answer::Cancel);
    f.optArrow->click();
    EXPECT_EQ(ui->last().title, QStringLiteral("Change Pointer to Arrow?"));
    EXPECT_EQ(ui->last().text,
              QStringLiteral("If you change from rectangle to arrow, all rectangle width and "
                             "height settings for this picture will be lost.\r\n\r\nClick OK to "
                             "change the pointer to arrow, Cancel otherwise."));
    EXPECT_EQ(ui->last().buttons(), platform::mb::OKCancel);
    EXPECT_EQ(ui->last().icon(), platform::mb::Question);
    // Cancel must take back both the radio button and the mode of the names tool, or they would
    // disagree.
    EXPECT_TRUE(f.optRectangle->isChecked());
    EXPECT_TRUE(window().names().rectangleMode());

    ui->answer(platform::Answer::OK);
    f.optArrow->click();
    EXPECT_FALSE(window().names().rectangleMode());
    EXPECT_TRUE(f.imgPointer->hasPicture());
    EXPECT_NEAR(pointerPixels().width(), 29 * scale(), 1);
    EXPECT_NEAR(pointerPixels().height(), 37 * scale(), 1);
    // The sizes go only when the record is applied.
    EXPECT_EQ(names().value(QStringLiteral("Width")).toString(), QStringLiteral("120"));
}

// An arrow picture has no rectangle sizes to lose, and trying the rectangle within the same edit
// creates none, so neither click asks.
TEST_F(PointerTool, SwitchingAnArrowPictureAsksNothing)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("40"), QStringLiteral("30"));
    startOnPicture(false);
    window().EditPicRec();
    form().optRectangle->click();
    EXPECT_TRUE(window().names().rectangleMode());
    form().optArrow->click();
    EXPECT_FALSE(window().names().rectangleMode());
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(PointerTool, DroppedArrowIsStoredByApplyAndShownThereAgain)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    Ui::frmAlbum &f = form();
    editAndSelect(0);
    // The arrow starts at 0,0, so the 37,23 screen pixels of the drag divided by the scale are its
    // new place; at a scale of 0.5 that would be 74,46.
    drag({5, 6}, {5 + 37, 6 + 23});
    const QRect placed = pointerPixels();
    qint16 x, y, width, height;
    window().GetPointerCoords(x, y, width, height);
    EXPECT_EQ(x, ptr::RoundHalfEven16(37 / double(scale())));
    EXPECT_EQ(y, ptr::RoundHalfEven16(23 / double(scale())));

    f.cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT X FROM Pic2Person")).toString(), QString::number(x));
    EXPECT_EQ(stored(QStringLiteral("SELECT Y FROM Pic2Person")).toString(), QString::number(y));
    EXPECT_EQ(stored(QStringLiteral("SELECT Width FROM Pic2Person")).toString(), QStringLiteral("0"));
    window().ShowPointerFromRecord();
    // The place was rounded to whole picture pixels when stored, so it may come back slightly off.
    EXPECT_NEAR(pointerPixels().x(), placed.x(), 1);
    EXPECT_NEAR(pointerPixels().y(), placed.y(), 1);
}

// Apply stores every name of the picture; the marker drawn afterwards is
// still the one of the person selected in the grid, however the panel is
// come back to.
TEST_F(PointerTool, AfterApplyTheMarkerIsTheSelectedPersons)
{
    addName(1, QStringLiteral("Ann"), -1, QStringLiteral("10"), QStringLiteral("10"));
    addName(1, QStringLiteral("Bob"), -1, QStringLiteral("200"), QStringLiteral("150"));
    startOnPicture();
    Ui::frmAlbum &f = form();
    const auto markerOf = [](int x, int y) {
        return QPoint(photoPixels().x() + int(std::lround(x * scale())),
                      photoPixels().y() + int(std::lround(y * scale())));
    };
    const struct {
        const char *comeBack;
        std::function<void()> step;
    } ways[] = {
        {"the Individuals tab", [&f] { f.tabPicRec->setCurrentWidget(f.tabPicRec_1); }},
        {"the grid's focus", [&f] { f.hfgPersons->setFocus(Qt::MouseFocusReason); }},
        {"a click on the selected person", [&f] { f.hfgPersons->setRow(1); }},
    };
    // Each round selects Bob, row 1, applies from the other tab and comes back in one way. The
    // third way sets the row that is already current, so drawing the right marker must not depend
    // on a change of row.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.comeBack);
        f.tabPicRec->setCurrentWidget(f.tabPicRec_1);
        editAndSelect(1);
        ASSERT_EQ(pointerPixels().topLeft(), markerOf(200, 150));
        f.tabPicRec->setCurrentWidget(f.tabPicRec_0);
        f.cmdApply->click();
        QApplication::processEvents();
        way.step();
        QApplication::processEvents();
        EXPECT_EQ(f.hfgPersons->row(), 1);
        EXPECT_EQ(names().value(QStringLiteral("Name")).toString(), QStringLiteral("Bob"));
        EXPECT_TRUE(f.imgPointer->isVisible());
        EXPECT_EQ(pointerPixels().topLeft(), markerOf(200, 150));
    }
    // After three applies the place is still exact: neither Ann's values nor rounding have reached
    // Bob's row.
    EXPECT_EQ(stored(QStringLiteral("SELECT X || ',' || Y FROM Pic2Person WHERE Name = 'Bob'")).toString(),
              QStringLiteral("200,150"));
}

TEST_F(PointerTool, ResizeUndoesAMoveNotYetStoredIntoTheRow)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    editAndSelect(0);
    const QRect start = pointerPixels();
    drag({5, 6}, {45, 36});
    ASSERT_NE(pointerPixels(), start);
    // One pixel is enough to make the size differ, and Form_Resize() is called directly so the
    // test need not wait for the event.
    window().resize(window().width() - 1, window().height());
    window().Form_Resize();
    window().ShowPointerFromRecord();
    // The row still says 0,0. The comparison uses the photo's present corner and not start, since
    // the resize may have moved the photo.
    EXPECT_EQ(pointerPixels().topLeft(), photoPixels().topLeft());
}

} // namespace
} // namespace albumtest
