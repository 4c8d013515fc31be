#pragma once

// The start of a site build: the setup's parameters, the clock's year, the
// item list and the family, read once into the build context.

#include "platform/ado/ado.h"
#include "site/trees/build_context.h"

#include <QString>

#include <optional>

namespace site {

// "RRGGBB" of a stored colour (red in the low byte).
QString ColorHex(qint64 color);

// A stored value of a setup, or of one of its trees, that the build cannot
// take: the family file is plain SQLite, and its rows can hold anything.
struct SetupValueFault {
    QString strTree;  // the tree head's name; "" for the setup's own row
    QString strField; // the column
    QString strValue; // what it holds, as shown to the user
    QString strRange; // what it must be
};

// The first value of the setup row that the build cannot take.
std::optional<SetupValueFault> SetupRowFault(const platform::ado::Recordset &setup);
// The same for a TreeHeads row.
std::optional<SetupValueFault> TreeRowFault(const platform::ado::Recordset &tree);
// A number of the setup row; fallback when it is empty.
int SetupNumber(const platform::ado::Recordset &setup, const QString &column, int fallback);
// The one message that refuses the setup.
QString SetupValueMessage(const QString &setupName, const SetupValueFault &fault);

// Fills ctx from the setup's WebSiteInfo row and the open family file,
// with items in place of the setup's stored ones when given; the family is
// read as far as the pages of those items need it. Throws platform::Error
// 3021 when no setup has the name.
void StartBuild(BuildContext &ctx, const QString &setupName, const std::optional<ItemList> &items = {});

} // namespace site
