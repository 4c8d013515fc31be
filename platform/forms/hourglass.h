#pragma once

// The hourglass as a guard: the pointer is restored on every way out. The
// screen-wide one and the screen metrics need no widgets (platform/ui).

#include "platform/ui/hourglass.h"

#include <QCursor>
#include <QPointer>

class QWidget;

namespace platform::forms {

using platform::ScreenHourglass;

// Over one window only.
class WindowHourglass {
public:
    explicit WindowHourglass(QWidget *window);
    ~WindowHourglass();
    WindowHourglass(const WindowHourglass &) = delete;
    WindowHourglass &operator=(const WindowHourglass &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_hadCursor = false;
    QCursor m_previous;
};

using platform::DoEvents;
using platform::PixelsToTwips;
using platform::ScreenHeightTwips;
using platform::ScreenWidthTwips;
using platform::TwipsPerPixel;
using platform::TwipsToPixels;

} // namespace platform::forms
