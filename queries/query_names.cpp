/*
 * Leaves the comparison of names to the store's shared helper, applied to the QueryName column,
 * and only tells the user of a duplicate: what happens next is up to the caller.
 */
#include "queries/query_names.h"

#include "platform/forms/ui.h"
#include "store/helpers.h"

#include <optional>

namespace queries {

bool QueryNameInUse(platform::ado::Recordset &rst, const QString &name)
{
    return store::NameInUse(rst, QStringLiteral("QueryName"), name);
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
    // Tested first, so that a closed recordset is not asked for its count.
    return rst.isOpen() ? rst.recordCount() : 0;
}

} // namespace queries
