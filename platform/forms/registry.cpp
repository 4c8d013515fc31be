#include "platform/forms/registry.h"

#include "platform/forms/placement.h"

#include <utility>
#include <vector>

namespace platform::forms {

namespace {

// In load order, so that UnloadAll can go back to front.
std::vector<std::pair<std::type_index, QPointer<QWidget>>> &windows()
{
    static std::vector<std::pair<std::type_index, QPointer<QWidget>>> list;
    return list;
}

} // namespace

namespace detail {

QWidget *find(std::type_index type)
{
    for (auto &[t, w] : windows()) {
        if (t == type)
            return w.data(); // null when Qt deleted it behind our back
    }
    return nullptr;
}

void remember(std::type_index type, QWidget *window)
{
    forget(type);
    windows().emplace_back(type, window);
    KeepPlace(window, type.name());
}

void forget(std::type_index type)
{
    auto &list = windows();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == type) {
            list.erase(it);
            return;
        }
    }
}

} // namespace detail

void UnloadAll()
{
    auto &list = windows();
    while (!list.empty()) {
        QPointer<QWidget> w = list.back().second;
        list.pop_back();
        delete w.data();
    }
}

} // namespace platform::forms
