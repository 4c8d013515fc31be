#pragma once

// The runtime's errors under the names the store's callers use; the table
// is platform/app/runtime_errors.h.

#include "platform/app/runtime_errors.h"

namespace store {

namespace rterr = platform::rterr;
using platform::app::OpenForReadingError;
using platform::app::OpenForWritingError;
using platform::app::ReadError;
using platform::app::RuntimeError;
using platform::app::WriteError;

} // namespace store
