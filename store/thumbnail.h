#pragma once

// Measuring a picture and making its thumbnail without a window. These are
// the measures of the main window's hidden picture boxes: the measuring box
// with its one-pixel border and the borderless thumbnail box of 80 pixels.
// The thumbnail upgrade and the picture display call the same functions, so
// every stored size and thumbnail is made the same way.

#include "platform/ui/bmp.h"
#include "platform/ui/hourglass.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace store {

using platform::TwipsPerPixel;
// The measuring box keeps the border of a picture box; the natural sizes
// stored (and the pointer positions built on them) include it.
constexpr int MeasureBorderPixels = 1;
// lngMaxThumbWidth and lngMaxThumbHeight: 80 pixels in twips.
constexpr int ThumbBoxPixels = 80;
constexpr int MaxThumbTwips = ThumbBoxPixels * TwipsPerPixel;
// A stored picture gets a thumbnail up to 120 KB, by the exact quotient.
constexpr qint64 ThumbnailMaxBytes = 120 * 1024;

// The outer size in twips that the measuring box takes for a picture of
// this size in pixels.
QSize NaturalSizeTwips(const QSize &picturePixels);

// The size in pixels of the thumbnail box for a picture: a picture within
// the box keeps its size; a larger one is fitted by the proportions of its
// natural size (height divided by width, in single precision).
QSize ThumbnailPixels(const QSize &picturePixels, const QSize &naturalTwips,
                      const QSize &maxThumbTwips = QSize(MaxThumbTwips, MaxThumbTwips));

struct ThumbnailColours {
    QColor background; // under transparent parts of the picture
    QColor frame;      // the one-pixel outline
};
// The system window colour and window-text colour.
ThumbnailColours SystemThumbnailColours();

// The picture painted stretched into the thumbnail box, with a one-pixel
// frame on its outermost pixels.
QImage MakeThumbnail(const QImage &picture, const QSize &naturalTwips,
                     const ThumbnailColours &colours = SystemThumbnailColours(),
                     const QSize &maxThumbTwips = QSize(MaxThumbTwips, MaxThumbTwips));

// The image as a BMP file; empty for a null image.
using platform::BmpBytes;

// Whether the picture display makes a thumbnail for a stored picture of
// this many bytes.
bool ThumbnailWanted(qint64 storedBytes);

// What the picture display leaves after showing a picture.
struct PictureMeasure {
    bool shown = false;   // the bytes were a picture
    QString error;        // why they were not
    int widthTwips = 0;   // lngPicWidth
    int heightTwips = 0;  // lngPicHeight
    QByteArray thumbnail; // a BMP file; empty when none was made
};

PictureMeasure MeasurePicture(const QByteArray &bytes, bool makeThumbnail);
// A stored picture that has no thumbnail yet: measured, and given one when
// it is small enough.
PictureMeasure MeasureStoredPicture(const QByteArray &bytes);

} // namespace store
