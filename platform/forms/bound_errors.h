#pragma once

// The bound controls show what they can when the recordset fails under them
// (a closed file, a row deleted elsewhere); the failure goes to the log.

#include <QtDebug>

#include <exception>

namespace platform::forms {

inline void LogBoundError(const std::exception &e, const char *where)
{
    qWarning("%s: %s", where, e.what());
}

} // namespace platform::forms
