#pragma once

// The lines of the picture list's text export: the names of the shown
// fields, then their values, joined by the chosen character and written as
// they are (a value holding that character is not quoted).

#include "platform/ado/ado.h"

#include <QString>
#include <QStringList>

namespace queries {

// The entries of the delimiter list, in order.
QStringList DelimiterEntries();
// The character an entry stands for: "<tab>" is the TAB character.
QString DelimiterOf(const QString &entry);

// The names of the first count fields.
QString ExportHeader(platform::ado::Recordset &rst, int count, const QString &delimiter);
// The values of the first count fields of the current row: numbers in
// decimal digits, yes/no as "True" or "False", dates in the short date form
// (with the time when there is one), "" for a field without a value.
QString ExportLine(platform::ado::Recordset &rst, int count, const QString &delimiter);

} // namespace queries
