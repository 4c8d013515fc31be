#include "site/trees/page_writer.h"

namespace site {

PageWriter::PageWriter(const platform::app::Folder &folder, const QString &fileName)
    : platform::app::TextFile(folder, fileName, platform::app::Durability::Deferred)
{
}

} // namespace site
