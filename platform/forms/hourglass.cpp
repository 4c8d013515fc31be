#include "platform/forms/hourglass.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::forms {

ScreenHourglass::ScreenHourglass()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

ScreenHourglass::~ScreenHourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

WindowHourglass::WindowHourglass(QWidget *window) : m_window(window)
{
    if (!m_window)
        return;
    m_hadCursor = m_window->testAttribute(Qt::WA_SetCursor);
    m_previous = m_window->cursor();
    m_window->setCursor(Qt::WaitCursor);
}

WindowHourglass::~WindowHourglass()
{
    if (!m_window)
        return;
    // A window without a cursor of its own goes back to inheriting one.
    if (m_hadCursor)
        m_window->setCursor(m_previous);
    else
        m_window->unsetCursor();
}

void DoEvents()
{
    QCoreApplication::processEvents();
}

int ScreenWidthTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().width()) : 0;
}

int ScreenHeightTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().height()) : 0;
}

} // namespace platform::forms
