/*
 * Checks PictureBox by its sizes, pixels and error codes. The pictures are a hand-made GIF, plain
 * or four-coloured images, and files written to a ScratchDir. A test sets up the box, loads or
 * draws, and then reads image(), what the box shows including drawing, or picture(), the stored
 * picture that drawing leaves alone until setPicture() replaces it. Calls that must fail go
 * through errorOf, and its result is compared with the box's error codes.
 */
#include "platform/forms/picturebox.h"
#include "tests/support/errors.h"

#include "platform/app/error.h"
#include "tests/support/scratch.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::Error;
using platform::forms::PictureBox;

namespace {

// Qt reads GIF but cannot write it: a 3 x 2 GIF89a made by hand, pixels
// red green blue / white red green, each code after a clear code.
const unsigned char gif3x2[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf1, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x05, 0x04, 0x43, 0x71, 0x04, 0x53, 0x00, 0x3b,
};

// The length is passed explicitly because the data contains zero bytes, which would end a plain C
// string early.
QByteArray gifBytes()
{
    return QByteArray(reinterpret_cast<const char *>(gif3x2), sizeof gif3x2);
}

// The buffer writes into bytes, so bytes is declared first and outlives it.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Four quadrants: red, green / blue, yellow.
QImage quadrants(int size)
{
    // With an even size the halves are exact. Scaling 8 down to 4 or 2 then needs no mixed colours
    // at the seams, and results can be compared pixel for pixel.
    QImage image(size, size, QImage::Format_RGB32);
    const int half = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixelColor(
                x, y, y < half ? (x < half ? Qt::red : Qt::green) : (x < half ? Qt::blue : Qt::yellow));
    }
    return image;
}

// QImage equality also compares the pixel format, so both sides are brought to the one that
// filled() and quadrants() use.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

using testsupport::errorOf;

} // namespace

TEST(PictureBox, SizesItselfToAGifAndAJpegWithItsBorderCounted)
{
    testsupport::ScratchDir dir;
    const QString jpeg =
        dir.write(QStringLiteral("photo.jpg"), encoded(filled(40, 30, Qt::darkCyan), "JPEG"));
    const QString gif = dir.write(QStringLiteral("tiny.gif"), gifBytes());

    const struct {
        const char *what;
        QString path;
        PictureBox::BorderStyle border;
        // Picture size plus the border on both sides: the 3 x 2 GIF with a border of 1 gives 5 x
        // 4.
        QSize outer;
    } cases[] = {
        {"gif, border", gif, PictureBox::BorderStyle::FixedSingle, {5, 4}},
        {"gif, none", gif, PictureBox::BorderStyle::None, {3, 2}},
        {"jpeg, border", jpeg, PictureBox::BorderStyle::FixedSingle, {42, 32}},
        {"jpeg, none", jpeg, PictureBox::BorderStyle::None, {40, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PictureBox box;
        // Starts far from every expected size, so the result must come from the loaded picture.
        box.resize(200, 100);
        box.setBorderStyle(c.border);
        box.setAutoSize(true);
        box.loadPicture(c.path);
        EXPECT_EQ(box.size(), c.outer);
        // image() covers the inside alone: 5 x 4 less 2 x 1 each way is 3 x 2 again.
        EXPECT_EQ(box.image().size(), c.outer - QSize(2, 2) * box.borderWidth());
    }

    PictureBox box;
    // Exact colours are checked on the GIF, since JPEG compression may shift them.
    box.loadPicture(gifBytes());
    const QImage picture = box.picture();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(2, 0), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(2, 1), QColor(Qt::green));
}

TEST(PictureBox, FailedLoadsKeepThePicture)
{
    testsupport::ScratchDir dir;
    PictureBox box;
    box.loadPicture(gifBytes());

    // The name says JPEG but the content is text, so the file is found and then fails to decode.
    const QString text = dir.write(QStringLiteral("notes.jpg"), "not a picture");
    EXPECT_EQ(errorOf([&] { box.loadPicture(dir.file(QStringLiteral("missing.jpg"))); }),
              PictureBox::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { box.loadPicture(text); }), PictureBox::ErrInvalidPicture);
    EXPECT_EQ(errorOf([&] { box.loadPicture(QByteArray()); }), PictureBox::ErrInvalidPicture);
    // A directory exists but cannot be read as a file, so it gets the access error and not the one
    // for a missing file.
    EXPECT_EQ(errorOf([&] { box.loadPicture(dir.path()); }), PictureBox::ErrFileAccess);
    EXPECT_EQ(box.picture().size(), QSize(3, 2));

    // A null image is no error here; it empties the box.
    box.setPicture(QImage());
    EXPECT_FALSE(box.hasPicture());
    EXPECT_TRUE(box.pictureBmp().isEmpty());
}

TEST(PictureBox, PaintsAPictureStretchedIntoASmallerBox)
{
    PictureBox box;
    box.setBorderStyle(PictureBox::BorderStyle::None);
    box.setBackColor(Qt::black);
    box.resize(6, 6);
    // The target covers pixels 1 to 4 each way, leaving a black rim at 0 and 5. Each quadrant
    // shrinks from 4 to 2 pixels, so red fills 1 and 2, and green starts at x = 3.
    box.paintPicture(quadrants(8), 1, 1, 4, 4);

    const QImage image = box.image();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(2, 4), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::yellow));
}

TEST(PictureBox, StretchModeFillsTheBoxAndPlainModeCropsIt)
{
    PictureBox box;
    box.setBorderStyle(PictureBox::BorderStyle::None);
    box.resize(4, 4);
    box.setPicture(quadrants(8));
    // Unstretched, the 4 x 4 box shows the top left part of the 8 x 8 picture, which is just its
    // red quadrant.
    EXPECT_EQ(rgb(box.image()), filled(4, 4, Qt::red));

    box.setStretch(true);
    EXPECT_EQ(rgb(box.image()), rgb(quadrants(4)));

    // Resizing in stretch mode scales the picture anew, without another setPicture().
    box.resize(2, 2);
    EXPECT_EQ(rgb(box.image()), rgb(quadrants(2)));
}

TEST(PictureBox, OutlinesLandOnTheirEdgePixels)
{
    const struct {
        const char *what;
        // QRect keeps the two points as given, even when swapped, so topLeft() and bottomRight()
        // below return them in the order drawBox should get them.
        QRect corners; // x1, y1 and x2, y2 as given
    } cases[] = {
        {"whole box", QRect(QPoint(0, 0), QPoint(9, 7))},
        {"inside", QRect(QPoint(2, 1), QPoint(5, 4))},
        {"corners swapped", QRect(QPoint(6, 5), QPoint(3, 2))},
        {"sticking out", QRect(QPoint(-1, -1), QPoint(4, 3))},
        {"one line", QRect(QPoint(1, 3), QPoint(8, 3))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PictureBox box;
        box.setBorderStyle(PictureBox::BorderStyle::None);
        box.setBackColor(Qt::white);
        box.resize(10, 8);
        const QPoint a = c.corners.topLeft();
        const QPoint b = c.corners.bottomRight();
        box.drawBox(a.x(), a.y(), b.x(), b.y(), Qt::green);

        // Normalizing puts swapped corners in order: 6,5 and 3,2 become left 3, top 2, right 6,
        // bottom 5.
        const QRect edge = QRect(a, b).normalized();
        const QImage image = box.image();
        // Every pixel is checked, so a filled inside or a line one pixel off fails. For "sticking
        // out" just the right and bottom edges, x = 4 and y = 3, fall within the box.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool onX =
                    (x == edge.left() || x == edge.right()) && y >= edge.top() && y <= edge.bottom();
                const bool onY =
                    (y == edge.top() || y == edge.bottom()) && x >= edge.left() && x <= edge.right();
                EXPECT_EQ(image.pixelColor(x, y), QColor(onX || onY ? Qt::green : Qt::white))
                    << x << "," << y;
            }
        }
    }
}

TEST(PictureBox, DrawingBecomesThePictureAndSavesAsBmp)
{
    testsupport::ScratchDir dir;
    PictureBox box;
    box.setBorderStyle(PictureBox::BorderStyle::None);
    box.setAutoSize(true);
    box.setForeColor(Qt::black);
    box.setPicture(quadrants(8));
    ASSERT_EQ(box.size(), QSize(8, 8));

    // A thumbnail: shrink, paint stretched, frame it, keep the drawing.
    box.resize(4, 4);
    // The resize changed the box but not the stored picture, so picture() still supplies all 8 x 8
    // pixels.
    box.paintPicture(box.picture(), 0, 0, box.scaleWidth(), box.scaleHeight());
    // drawBox includes both corners, hence the - 1: the far corner of a 4 x 4 box is 3,3. With no
    // colour given, the fore colour is used.
    box.drawBox(0, 0, box.scaleWidth() - 1, box.scaleHeight() - 1);
    // The drawing now replaces the 8 x 8 picture, and auto-size keeps the box at 4 x 4 to match.
    box.setPicture(box.image());
    EXPECT_EQ(box.size(), QSize(4, 4));
    EXPECT_EQ(box.picture().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(box.picture().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(box.picture().pixelColor(2, 2), QColor(Qt::yellow));

    const QImage fromBytes = QImage::fromData(box.pictureBmp(), "BMP");
    EXPECT_EQ(rgb(fromBytes), rgb(box.picture()));

    const QString path = dir.file(QStringLiteral("thumb.bmp"));
    box.savePicture(path);
    EXPECT_EQ(dir.read(QStringLiteral("thumb.bmp")).left(2), QByteArray("BM"));
    EXPECT_EQ(rgb(QImage(path, "BMP")), rgb(box.picture()));

    box.setPicture(QImage());
    // With no picture left there is nothing to save, and the call reports that as an error.
    EXPECT_EQ(errorOf([&] { box.savePicture(path); }), PictureBox::ErrInvalidPicture);
}

TEST(PictureBox, ClsClearsTheDrawingButNotThePicture)
{
    PictureBox box;
    box.setBorderStyle(PictureBox::BorderStyle::None);
    box.setBackColor(Qt::white);
    box.resize(6, 4);
    // The picture is smaller than the box, so pixel 5,3 lies outside it and 0,0 inside. The red
    // outline crosses both, and cls() must bring back the back colour at one and the picture at
    // the other.
    box.setPicture(filled(2, 2, Qt::blue));
    box.drawBox(0, 0, 5, 3, Qt::red);
    EXPECT_EQ(box.image().pixelColor(5, 3), QColor(Qt::red));

    box.cls();
    EXPECT_EQ(box.image().pixelColor(5, 3), QColor(Qt::white));
    EXPECT_EQ(box.image().pixelColor(0, 0), QColor(Qt::blue));
}

TEST(PictureBox, MousePositionsAreInsideTheBorder)
{
    PictureBox box;
    box.resize(20, 20);
    box.show();
    // The spy has to be connected before the click, or it would miss the signal.
    QSignalSpy down(&box, &PictureBox::mouseDown);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(down[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    // The click at 5,7 in the widget is reported less the default border of 1 pixel on the left
    // and top, giving 4,6.
    EXPECT_EQ(down[0][2].toPoint(), QPoint(4, 6));
}
