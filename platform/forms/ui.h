#pragma once

// The Qt Widgets implementation of the prompt seam (platform/ui/prompts.h).

#include "platform/ui/prompts.h"

#include <QStringList>

class QWidget;

#include <memory>

namespace platform {

// "Text (*.txt) | *.txt | All (*.*) | *.*" as Qt's name filters.
QStringList qtFileFilters(const QString &filter);

namespace forms {

// Message boxes and dialogs as Qt widgets, over the active window.
std::unique_ptr<Ui> makeQtUi();

// Makes the owner's window the transient parent of the top-level window,
// so that any window manager keeps it above the window that opened it.
void standAbove(QWidget *window, QWidget *owner);

} // namespace forms

} // namespace platform
