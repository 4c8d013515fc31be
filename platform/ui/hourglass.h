#pragma once

// The hourglass over the whole screen, letting pending events run, and the
// screen metrics: what long work needs of the screen, without widgets.

namespace platform {

// The application's override cursor, restored on every way out.
class ScreenHourglass {
public:
    ScreenHourglass();
    ~ScreenHourglass();
    ScreenHourglass(const ScreenHourglass &) = delete;
    ScreenHourglass &operator=(const ScreenHourglass &) = delete;

private:
    bool m_set = false;
};

// Lets pending window events run.
void DoEvents();

// The twips of the original layouts at 96 dots per inch.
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

} // namespace platform
