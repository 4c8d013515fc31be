/*
 * Keeps one Progress object in a function-local static, built on first use and never null, because
 * installing nullptr puts a fresh base Progress there.
 */
#include "store/progress.h"

namespace store {

namespace {

std::unique_ptr<Progress> &installedProgress()
{
    static std::unique_ptr<Progress> window = std::make_unique<Progress>();
    return window;
}

} // namespace

Progress &progress()
{
    return *installedProgress();
}

std::unique_ptr<Progress> installProgress(std::unique_ptr<Progress> window)
{
    if (!window)
        window = std::make_unique<Progress>();
    installedProgress().swap(window);
    return window;
}

} // namespace store
