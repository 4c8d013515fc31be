#pragma once

// The Qt Widgets implementation of the prompt seam (platform/ui/prompts.h).

#include "platform/ui/prompts.h"

#include <QPointer>
#include <QStringList>

class QWidget;

#include <memory>

namespace platform {

// "Text (*.txt) | *.txt | All (*.*) | *.*" as Qt's name filters.
QStringList qtFileFilters(const QString &filter);

namespace forms {

// Message boxes and dialogs as Qt widgets, over the active window.
std::unique_ptr<Ui> makeQtUi();

// How wide a top-level window must be for its frame to show its title
// whole: the title in bold, as window managers draw it, between the icon and
// the buttons a frame may carry, centred.
int titleWidth(const QWidget *window);

// Makes the owner's window the transient parent of the top-level window,
// so that any window manager keeps it above the window that opened it; from
// its second showing on, the window keeps the place it had.
void standAbove(QWidget *window, QWidget *owner);

// While it lives, names the window that started the long work now running,
// so that the progress window can stand above it without knowing its class.
class WorkOwner {
public:
    explicit WorkOwner(QWidget *window);
    ~WorkOwner();
    WorkOwner(const WorkOwner &) = delete;
    WorkOwner &operator=(const WorkOwner &) = delete;

    // The innermost one's window; null when none is named or it is gone.
    static QWidget *window();

private:
    QPointer<QWidget> m_window;
    WorkOwner *m_outer;
};

} // namespace forms

} // namespace platform
