#include "site/trees/page_writer.h"

#include <QDir>

namespace site {

PageWriter::PageWriter(const QString &folder, const QString &fileName)
    : platform::app::TextFile(QDir(folder).filePath(fileName), platform::app::Durability::Deferred)
{
}

} // namespace site
