#pragma once

// The number of the platform::Error a call throws; 0 when it throws none.

#include "platform/app/error.h"

#include <functional>

namespace testsupport {

inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::Error &e) {
        return e.number();
    }
    return 0;
}

} // namespace testsupport
