/*
 * Ties a window's rows to the lifetime of an object: the constructor registers a lookup that
 * answers for one setup name and keeps the lookup it replaced, and the destructor puts that one
 * back.
 */
#include "site/wizard/items_window.h"

namespace site::wizard {

OpenItemsRegistration::OpenItemsRegistration(QString setupName, std::function<ItemList()> rows)
{
    m_previous = registerOpenItemsWindow([setupName = std::move(setupName), rows = std::move(rows)](
                                             const QString &setup) -> std::optional<ItemList> {
        // Setup names are linked by exact text.
        if (setup != setupName)
            return std::nullopt;
        return rows();
    });
}

// Nested registrations must end in reverse order, or an outdated lookup would be put back.
OpenItemsRegistration::~OpenItemsRegistration()
{
    registerOpenItemsWindow(std::move(m_previous));
}

} // namespace site::wizard
