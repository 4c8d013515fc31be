/*
 * Works out how large a picture is shown and makes its thumbnail, from the picture's bytes alone.
 * MeasureStoredPicture decides by the byte count whether a thumbnail is wanted; MeasurePicture
 * then decodes the bytes, takes the natural size with its border and hands both on to
 * MakeThumbnail. Sizes are compared in twips and turned into whole pixels last. No state is kept
 * between calls.
 */
#include "store/thumbnail.h"

#include "platform/ui/prompts.h"
#include "store/notices.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace store {

namespace {

// Screen positions are whole pixels; a half goes to the even one.
int wholePixels(double twips)
{
    // At least 1, so that a very flat picture still has a row to paint: 1000 by 1 pixels gives 80
    // * 3 / 1002 = 0.24, which rounds to 0.
    return std::max(1, static_cast<int>(std::nearbyint(twips / TwipsPerPixel)));
}

// The palette needs a QGuiApplication; with a plain QCoreApplication, or no application object,
// the cast gives null and fixed colours are used.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

void drawFrame(QImage &image, const QColor &colour)
{
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x) {
        image.setPixelColor(x, 0, colour);
        image.setPixelColor(x, bottom, colour);
    }
    for (int y = 0; y <= bottom; ++y) {
        image.setPixelColor(0, y, colour);
        image.setPixelColor(right, y, colour);
    }
}

} // namespace

QSize NaturalSizeTwips(const QSize &picturePixels)
{
    const int border = 2 * MeasureBorderPixels;
    return QSize((picturePixels.width() + border) * TwipsPerPixel,
                 (picturePixels.height() + border) * TwipsPerPixel);
}

QSize ThumbnailPixels(const QSize &picturePixels, const QSize &naturalTwips, const QSize &maxThumbTwips)
{
    const int widthTwips = picturePixels.width() * TwipsPerPixel;
    const int heightTwips = picturePixels.height() * TwipsPerPixel;
    if (widthTwips <= maxThumbTwips.width() && heightTwips <= maxThumbTwips.height())
        return picturePixels;
    // The proportions include the border, while the test above leaves it out. For 400 by 200
    // pixels the ratio is 202 / 402 = 0.502, so the thumbnail is 80 wide and 0.502 * 80 = 40 high.
    // A square picture takes the last return.
    const float ratio = naturalTwips.width() > 0 ? static_cast<float>(naturalTwips.height()) /
                                                       static_cast<float>(naturalTwips.width())
                                                 : 1.0f;
    if (widthTwips > heightTwips)
        return QSize(wholePixels(maxThumbTwips.width()), wholePixels(ratio * maxThumbTwips.height()));
    return QSize(wholePixels(maxThumbTwips.width() / ratio), wholePixels(maxThumbTwips.height()));
}

ThumbnailColours SystemThumbnailColours()
{
    if (!hasGuiApplication())
        return {QColor(Qt::white), QColor(Qt::black)};
    const QPalette palette = QGuiApplication::palette();
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

QImage MakeThumbnail(const QImage &picture, const QSize &naturalTwips, const ThumbnailColours &colours,
                     const QSize &maxThumbTwips)
{
    if (picture.isNull())
        return {};
    const QSize size = ThumbnailPixels(picture.size(), naturalTwips, maxThumbTwips);
    QImage thumb(size, QImage::Format_RGB32);
    thumb.fill(colours.background);
    {
        QPainter painter(&thumb);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), picture);
    }
    // The frame overwrites the picture's edge pixels, so the size stays as computed. The painter
    // must be gone by now, since the pixels are set directly.
    drawFrame(thumb, colours.frame);
    return thumb;
}

bool ThumbnailWanted(qint64 storedBytes)
{
    // The limit is inclusive: 122880 bytes still get a thumbnail, 122881 do not.
    return storedBytes <= ThumbnailMaxBytes;
}

PictureMeasure MeasurePicture(const QByteArray &bytes, bool makeThumbnail)
{
    PictureMeasure measure;
    const QImage picture = QImage::fromData(bytes);
    // Unreadable bytes leave shown false and both sizes at 0.
    if (picture.isNull()) {
        measure.error = QStringLiteral("Invalid picture");
        return measure;
    }
    measure.shown = true;
    const QSize natural = NaturalSizeTwips(picture.size());
    measure.widthTwips = natural.width();
    measure.heightTwips = natural.height();
    if (makeThumbnail)
        measure.thumbnail = BmpBytes(MakeThumbnail(picture, natural));
    return measure;
}

PictureMeasure MeasureStoredPicture(const QByteArray &bytes)
{
    return MeasurePicture(bytes, ThumbnailWanted(bytes.size()));
}

// Without a main window the picture is only measured; one that cannot be
// read is reported as the picture display reports it.
PictureMeasure DisplayStoredPicture(const QByteArray &picture, const QString &picType)
{
    (void)picType;
    PictureMeasure measure = MeasureStoredPicture(picture);
    if (!measure.shown)
        platform::MsgBox(measure.error, platform::mb::OKOnly);
    return measure;
}

} // namespace store
