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

QMargins frameOf(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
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

bool fits(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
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
    content->setMinimumSize(fixed ? designed : window->minimumSize());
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
    const QRect fitted = FitIntoArea(window->geometry(), frame, available);
    if (fitted.size() != window->size()) {
        // The main window lays its parts out anew at any size.
        if (fits(window->minimumSize(), fitted.size()) || qobject_cast<QMainWindow *>(window))
            window->resize(fitted.size());
        else
            showThroughScrollBars(window, available.size().shrunkBy(frame));
    }
    // A window nobody placed is placed by Qt or the window manager, which
    // keep it on the screen.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QRect placed = FitIntoArea(window->geometry(), frame, available);
    if (placed.topLeft() != window->geometry().topLeft())
        window->setGeometry(placed);
}

namespace {

const char *const KindProperty = "kvWindowKind";
const char *const PlacedProperty = "kvPlaced";

class PlaceKeeper final : public QObject {
public:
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
        if (window->property(PlacedProperty).toBool()) {
            // Shown again it stays where it was; a dialog would be centred anew.
            window->setAttribute(Qt::WA_Moved);
        } else {
            window->setProperty(PlacedProperty, true);
            const auto last = m_places.constFind(window->property(KindProperty).toByteArray());
            // By its client area: before the window manager has framed a
            // window, Qt cannot tell where a frame's corner puts it.
            if (last != m_places.cend() && framedNormally(window))
                window->setGeometry(QRect(*last, window->size()));
        }
        FitToScreen(window);
        // Shown again, the window starts where its controls start, as it did
        // the first time, not where the user last scrolled to.
        if (auto *area = window->findChild<QScrollArea *>(ScrollerName, Qt::FindDirectChildrenOnly)) {
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        }
    }

    void remember(const QWidget *window)
    {
        if (window->property(PlacedProperty).toBool() && framedNormally(window))
            m_places.insert(window->property(KindProperty).toByteArray(), window->geometry().topLeft());
    }

    QHash<QByteArray, QPoint> m_places;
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
    window->installEventFilter(&keeper());
}

} // namespace platform::forms
