#pragma once

// The text a value shows as: the grid's cells, the bound controls and the
// written pages all show it alike.

#include "platform/ado/ado.h"

#include <QString>

namespace platform::ado {

// "" for Null and for long binary data, dates in the short date form with the
// full year (and the time when there is one), "True"/"False" for yes/no.
QString displayText(const Value &value, DataType type);
// A date alone in the short date form with the full year, without its time;
// "" for Null.
QString shortDateText(const Value &value);

} // namespace platform::ado
