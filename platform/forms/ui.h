#pragma once

// The Qt Widgets implementation of the prompt seam (platform/ui/prompts.h).

#include "platform/ui/prompts.h"

#include <QStringList>

#include <memory>

namespace platform {

// "Text (*.txt) | *.txt | All (*.*) | *.*" as Qt's name filters.
QStringList qtFileFilters(const QString &filter);

namespace forms {

// Message boxes and dialogs as Qt widgets, over the active window.
std::unique_ptr<Ui> makeQtUi();

} // namespace forms

} // namespace platform
