#include "platform/forms/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::forms {

QRect FitIntoArea(const QRect &client, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QRect inside = available.marginsRemoved(frame);
    const QSize size = client.size().boundedTo(room);
    const int x = std::clamp(client.x(), inside.left(), inside.left() + inside.width() - size.width());
    const int y = std::clamp(client.y(), inside.top(), inside.top() + inside.height() - size.height());
    return {QPoint(x, y), size};
}

QSize ScrolledSize(QSize content, QSize room, int bar)
{
    QSize size = content.boundedTo(room);
    const bool across = size.width() < content.width();
    const bool down = size.height() < content.height() || (across && content.height() + bar > room.height());
    if (across)
        size.setHeight(std::min(content.height() + bar, room.height()));
    if (down)
        size.setWidth(std::min(content.width() + bar, room.width()));
    return size;
}

namespace {

// The scrolled area a window too large for its screen shows its controls in.
const QString ScrollerName = QStringLiteral("kvWindowScroller");

// Qt's own guess at a frame that is not known yet, where it places dialogs.
const QMargins GuessedFrame(10, 40, 10, 10);

// The frame the window, or the last of its kind, had when last seen.
const char *const FrameProperty = "kvFrame";

QMargins frameOf(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    // Hidden, a window has no frame: it gets the one it had.
    if (const QVariant had = window->property(FrameProperty); had.isValid())
        return had.value<QMargins>();
    // A window not shown yet has no frame yet: the window manager gives it
    // the one it gave the others, but for a maximised one, often without
    // its borders.
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !top->windowHandle() ||
            (top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            continue;
        const QMargins frame = top->windowHandle()->frameMargins();
        if (!frame.isNull())
            return frame;
    }
    return GuessedFrame;
}

QScreen *screenOf(const QWidget *window)
{
    if (window->testAttribute(Qt::WA_Moved)) {
        if (QScreen *at = QGuiApplication::screenAt(window->pos()))
            return at;
    }
    return window->screen();
}

// Puts the frame's corner at `corner`. Before the window is made, by the
// frame (Qt makes it so); once made, by its client area, from the frame it
// has or had: Qt turns a frame's place into a client's place by what it knows
// of the frame at the moment, which is nothing while the window is hidden.
void putFrameAt(QWidget *window, QPoint corner)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(corner);
        return;
    }
    const QMargins frame = frameOf(window);
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

bool fits(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

// Made `size`, the window still shows every control: a layout or the main
// window places them anew; controls put where they stand must all fit.
bool canBeMade(const QWidget *window, QSize size)
{
    if (qobject_cast<const QMainWindow *>(window))
        return true;
    if (!fits(window->minimumSize(), size))
        return false;
    return window->layout() || QRect(QPoint(0, 0), size).contains(window->childrenRect());
}

// The window's controls go into a scrolled area of the window's own size,
// the window itself gets `room`. Everything moves inside the same window, so
// the tab order, the default button and every control's name stay.
void showThroughScrollBars(QWidget *window, QSize room)
{
    const QSize designed = window->size();
    const bool fixed = window->minimumSize() == window->maximumSize();
    QList<QWidget *> controls;
    for (QObject *child : window->children()) {
        if (auto *control = qobject_cast<QWidget *>(child); control && !control->isWindow())
            controls.append(control);
    }
    QLayout *own = window->layout();

    auto *area = new QScrollArea(window);
    area->setObjectName(ScrollerName);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kvWindowContent"));
    content->resize(designed);
    // Controls put where they stand need the designed size; a layout knows
    // what its controls need.
    content->setMinimumSize(fixed || !own ? designed : window->minimumSize());
    area->setWidget(content);
    if (own)
        content->setLayout(own); // takes the layout off the window, with its controls
    for (QWidget *control : controls) {
        if (control->parentWidget() != window)
            continue;
        const bool hidden = control->isHidden();
        control->setParent(content);
        control->setHidden(hidden);
    }
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize size = ScrolledSize(designed, room, bar);
    if (fixed) {
        // A window manager that sizes in steps (on a scaled screen) can make
        // the window a pixel smaller: a side that fits gets no bar for it.
        bool across = false;
        bool down = false;
        for (int pass = 0; pass < 2; ++pass) {
            across = size.width() < designed.width() + (down ? bar : 0);
            down = size.height() < designed.height() + (across ? bar : 0);
        }
        if (!across)
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (!down)
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setFixedSize(size);
    } else {
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }
    area->show();
}

} // namespace

void FitToScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // By the frame's corner, which pos() is: the client's place of a window
    // not framed yet is only a guess.
    const QPoint corner(frame.left(), frame.top());
    const QRect fitted = FitIntoArea(QRect(window->pos() + corner, window->size()), frame, available);
    if (fitted.size() != window->size()) {
        if (canBeMade(window, fitted.size()))
            window->resize(fitted.size());
        else
            showThroughScrollBars(window, available.size().shrunkBy(frame));
    }
    // A window nobody placed is placed by Qt or the window manager, which
    // keep it on the screen.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QRect placed = FitIntoArea(QRect(window->pos() + corner, window->size()), frame, available);
    if (placed.topLeft() - corner != window->pos())
        putFrameAt(window, placed.topLeft() - corner);
}

namespace {

const char *const KindProperty = "kvWindowKind";
const char *const PlacedProperty = "kvPlaced";

// A place is the frame's corner, as pos() gives it. On X11 the window manager
// reads a place by the gravity the window was made with, the frame's corner
// or the client's, and Qt picks it from the kind of place the window had when
// it was made and never changes it. So every window is made placed by its
// frame, and later moved by its client area from the frame it has or had:
// neither reading adds the title bar to the place again.
class PlaceKeeper final : public QObject {
public:
    void keep(QWidget *window)
    {
        const QByteArray kind = window->property(KindProperty).toByteArray();
        const bool moved = window->testAttribute(Qt::WA_Moved);
        const auto last = m_places.constFind(kind);
        if (const auto frame = m_frames.constFind(kind); frame != m_frames.cend())
            window->setProperty(FrameProperty, QVariant::fromValue(*frame));
        if (last != m_places.cend()) {
            window->move(last->corner);
            // As large as the last one was where its controls still show:
            // the user's size, or the one that fitted the screen.
            if (canBeMade(window, last->size))
                window->resize(last->size);
        } else {
            // Placed by its frame from the start; one nobody placed is still
            // placed by Qt or the window manager.
            window->move(window->pos());
            window->setAttribute(Qt::WA_Moved, moved);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window || !window->isWindow())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!event->spontaneous())
                showing(window);
            break;
        case QEvent::Move:
        case QEvent::Hide:
            if (window->isVisible() || event->type() == QEvent::Hide)
                remember(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool framedNormally(const QWidget *window)
    {
        return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    }

    void showing(QWidget *window)
    {
        const QByteArray kind = window->property(KindProperty).toByteArray();
        if (window->property(PlacedProperty).toBool()) {
            // Shown again it stays where it was, whatever the window does
            // on its showing; a dialog would be centred anew.
            const auto last = m_places.constFind(kind);
            if (last != m_places.cend() && framedNormally(window) && last->corner != window->pos())
                putFrameAt(window, last->corner);
            window->setAttribute(Qt::WA_Moved);
        } else {
            window->setProperty(PlacedProperty, true);
        }
        FitToScreen(window);
        // Shown again, the window starts where its controls start, as it did
        // the first time, not where the user last scrolled to.
        if (auto *area = window->findChild<QScrollArea *>(ScrollerName, Qt::FindDirectChildrenOnly)) {
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        }
    }

    void remember(QWidget *window)
    {
        if (!window->property(PlacedProperty).toBool() || !framedNormally(window))
            return;
        const QByteArray kind = window->property(KindProperty).toByteArray();
        m_places.insert(kind, {window->pos(), window->size()});
        if (const QWindow *handle = window->windowHandle();
            handle && window->isVisible() && !handle->frameMargins().isNull()) {
            window->setProperty(FrameProperty, QVariant::fromValue(handle->frameMargins()));
            m_frames.insert(kind, handle->frameMargins());
        }
    }

    struct Place {
        QPoint corner; // the frame's
        QSize size;    // the client's
    };
    QHash<QByteArray, Place> m_places;
    QHash<QByteArray, QMargins> m_frames;
};

PlaceKeeper &keeper()
{
    static PlaceKeeper *const instance = [] {
        auto *k = new PlaceKeeper;
        // Gone with the application, after every window.
        k->setParent(QCoreApplication::instance());
        return k;
    }();
    return *instance;
}

} // namespace

void KeepPlace(QWidget *window, const char *kind)
{
    if (!window)
        return;
    window->setProperty(KindProperty, QByteArray(kind));
    keeper().keep(window);
    window->installEventFilter(&keeper());
}

} // namespace platform::forms
