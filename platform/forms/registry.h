#pragma once

// Windows load on first use, keep their state while hidden and lose it when
// unloaded; the next use loads them again, where the last one stood
// (platform/forms/placement.h).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <typeindex>

namespace platform::forms {

namespace detail {
QWidget *find(std::type_index type);
void remember(std::type_index type, QWidget *window);
void forget(std::type_index type);
} // namespace detail

// The loaded window of this class, loading it when it is not.
template<typename T> T &Get()
{
    if (QWidget *w = detail::find(typeid(T)))
        return *static_cast<T *>(w);
    auto *window = new T();
    detail::remember(typeid(T), window);
    return *window;
}

template<typename T> bool IsLoaded()
{
    return detail::find(typeid(T)) != nullptr;
}

// Destroys the window; its controls' values are gone.
template<typename T> void Unload()
{
    if (QWidget *w = detail::find(typeid(T))) {
        detail::forget(typeid(T));
        delete w;
    }
}

// Unloads every loaded window, the last loaded first.
void UnloadAll();

} // namespace platform::forms
