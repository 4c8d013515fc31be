#include "platform/forms/hourglass.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::forms {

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

} // namespace platform::forms
