#pragma once

// The items window's hold on the item list of a build: while the window
// is loaded, a build of its setup uses the window's rows, unsaved edits
// included.

#include "site/trees/item_list.h"

#include <QString>

#include <functional>

namespace site::wizard {

class OpenItemsRegistration {
public:
    // rows gives the window's current rows; they stand for setupName only.
    OpenItemsRegistration(QString setupName, std::function<ItemList()> rows);
    ~OpenItemsRegistration();
    OpenItemsRegistration(const OpenItemsRegistration &) = delete;
    OpenItemsRegistration &operator=(const OpenItemsRegistration &) = delete;

private:
    OpenItemsWindow m_previous;
};

} // namespace site::wizard
