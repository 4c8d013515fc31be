#pragma once

// The items window "Items to Display" over the setup being edited.

#include <QString>

class QWidget;

namespace site::wizard {

// Shows the items window modally over owner for the setup. For a new setup
// its items are the pending rows of rstSelectedItems; for an existing one
// the window reads and stores the setup's rows itself.
void ShowItems2Include(QWidget *owner, const QString &setupName, bool newSetup);

} // namespace site::wizard
