#pragma once

// The hourglass as a guard: the pointer is restored on every way out.

#include <QCursor>
#include <QPointer>

class QWidget;

namespace platform::forms {

// Over the whole screen (the application's override cursor).
class ScreenHourglass {
public:
    ScreenHourglass();
    ~ScreenHourglass();
    ScreenHourglass(const ScreenHourglass &) = delete;
    ScreenHourglass &operator=(const ScreenHourglass &) = delete;
};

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

// Lets pending window events run.
void DoEvents();

// Screen metrics: the twips of the original layouts at 96 dots per inch.
constexpr int TwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}
int ScreenWidthTwips();
int ScreenHeightTwips();

} // namespace platform::forms
