#pragma once

// Where a window stands and how large it is: every window fits the free
// area of its screen, and a window opened again in the same run comes back
// where it was last, also when it was unloaded in between.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform::forms {

// The client area of a window made to keep its whole frame inside
// `available`: no larger than the room there is, and moved in where it
// stands out.
QRect FitIntoArea(const QRect &client, const QMargins &frame, const QRect &available);

// The client size of a window that shows `content` through scroll bars
// `bar` pixels thick within `room`: a bar takes room only across a side that
// does not fit.
QSize ScrolledSize(QSize content, QSize room, int bar);

// Makes the window fit the free area of its screen before it is shown: a
// window that can be made smaller is; one that cannot (a fixed size, a least
// size larger than the screen, or controls put where they stand beyond the
// room) shows its controls through scroll bars.
void FitToScreen(QWidget *window);

// From now on the window fits its screen at every showing, starts scrolled
// to its start where it shows its controls through scroll bars, and comes
// back where it last stood at each showing, as does the next window of the
// same kind, as large as the last one where its controls still show.
void KeepPlace(QWidget *window, const char *kind);

} // namespace platform::forms
