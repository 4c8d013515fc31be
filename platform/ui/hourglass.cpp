/*
 * Sets the wait cursor for the lifetime of an object, runs pending events and gives the screen's
 * size in twips. Cursor and size first check for a GUI application, so they also work without one.
 */
#include "platform/ui/hourglass.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

bool onScreen()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// Headless work (a bench on a QCoreApplication) has no pointer to change.
ScreenHourglass::ScreenHourglass() : m_set(onScreen())
{
    // Qt stacks override cursors, so nested hourglasses work as long as each set is matched by one
    // restore; m_set ensures that.
    if (m_set)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

ScreenHourglass::~ScreenHourglass()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

void DoEvents()
{
    // Handlers run inside this call and may change the caller's state.
    QCoreApplication::processEvents();
}

int ScreenWidthTwips()
{
    // 1920 pixels give 28800 twips; without a screen the result is 0.
    const QScreen *screen = onScreen() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? PixelsToTwips(screen->geometry().width()) : 0;
}

int ScreenHeightTwips()
{
    const QScreen *screen = onScreen() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? PixelsToTwips(screen->geometry().height()) : 0;
}

} // namespace platform
