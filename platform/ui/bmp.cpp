/*
 * Encodes a picture in memory with Qt's BMP writer and returns the bytes.
 */
#include "platform/ui/bmp.h"

#include <QBuffer>

namespace platform {

QByteArray BmpBytes(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace platform
