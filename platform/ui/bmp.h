#pragma once

// Pictures as BMP bytes: what the picture boxes save and the thumbnails
// are stored as.

#include <QByteArray>
#include <QImage>

namespace platform {

// "" for a null image.
QByteArray BmpBytes(const QImage &image);

} // namespace platform
