#include "store/frontend.h"
#include "store/progress.h"

namespace store {

namespace {

std::unique_ptr<Progress> &installedProgress()
{
    static std::unique_ptr<Progress> window = std::make_unique<Progress>();
    return window;
}

std::unique_ptr<Frontend> &installedFrontend()
{
    static std::unique_ptr<Frontend> frontend = std::make_unique<Frontend>();
    return frontend;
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

Frontend &frontend()
{
    return *installedFrontend();
}

std::unique_ptr<Frontend> installFrontend(std::unique_ptr<Frontend> frontend)
{
    if (!frontend)
        frontend = std::make_unique<Frontend>();
    installedFrontend().swap(frontend);
    return frontend;
}

} // namespace store
