#include "queries/query_names.h"

#include "platform/forms/ui.h"

#include <optional>

namespace queries {

bool QueryNameInUse(platform::ado::Recordset &rst, const QString &name)
{
    if (RowsOf(rst) == 0)
        return false;
    std::optional<platform::ado::Bookmark> remembered;
    if (!rst.bof() && !rst.eof())
        remembered = rst.bookmark();
    rst.moveFirst();
    const bool found = rst.find(platform::ado::Criterion::equals(QStringLiteral("QueryName"), name));
    if (remembered)
        rst.setBookmark(*remembered);
    return found;
}

void ReportDuplicateQueryName(const QString &name)
{
    const QString crlf = QStringLiteral("\r\n");
    platform::MsgBox(QStringLiteral("You have already a query named \"") + name + QStringLiteral("\".") +
                         crlf + crlf + QStringLiteral("Please select another name."),
                     platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("Duplicate query name"));
}

int RowsOf(const platform::ado::Recordset &rst)
{
    return rst.isOpen() ? rst.recordCount() : 0;
}

} // namespace queries
