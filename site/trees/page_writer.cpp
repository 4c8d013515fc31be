#include "site/trees/page_writer.h"

#include "store/blob.h"

#include <QBuffer>
#include <QDir>

namespace site {

PageWriter::PageWriter(const QString &folder, const QString &fileName)
    : platform::app::TextFile(QDir(folder).filePath(fileName), platform::app::Durability::Deferred,
                              platform::app::Existing::Replaced)
{
}

void WriteSiteFile(const QString &folder, const QString &fileName, platform::ado::Field field)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    store::SaveBlobToDevice(field, bytes, qint32(field.actualSize()), store::BlobSaveThreshold);
    platform::app::WriteFileBytes(QDir(folder).filePath(fileName), bytes.data(),
                                  platform::app::Durability::Deferred, platform::app::Existing::Replaced);
}

} // namespace site
