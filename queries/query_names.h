#pragma once

// Saved queries are told apart by name, ignoring case; the table has no key
// that would refuse a second query of the same name.

#include "platform/ado/ado.h"

#include <QString>

namespace queries {

// Whether a saved query bears the name. The name is matched as a value (an
// apostrophe is an ordinary character); the current row stays current.
bool QueryNameInUse(platform::ado::Recordset &rst, const QString &name);

// The "Duplicate query name" box.
void ReportDuplicateQueryName(const QString &name);

// The records of a recordset; 0 when it is closed.
int RowsOf(const platform::ado::Recordset &rst);

} // namespace queries
