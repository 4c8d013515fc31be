#include "site/wizard/items2include.h"

#include "platform/forms/ui.h"

namespace site::wizard {

// STUB: stands in for the items window until it is written.
void ShowItems2Include(QWidget *, const QString &, bool)
{
    platform::MsgBox(QStringLiteral("Choosing the items to display is not available in this version: the "
                                    "setup keeps its items."),
                     platform::mb::OKOnly + platform::mb::Information, QStringLiteral("Items to Display"));
}

} // namespace site::wizard
