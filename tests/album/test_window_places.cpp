// Where the windows stand on the screen the program is given: each fits its
// free area, and one opened again comes back where it was. The program runs
// these on a small screen and on a scaled laptop screen (CMakeLists.txt).

#include "tests/album/album_fixture.h"

#include "album/frmProgress.h"
#include "dialogs/frmDate.h"
#include "dialogs/frmIndex4Addr.h"
#include "dialogs/frmPeople.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "queries/frmQueryDef.h"
#include "site/wizard/frmItems2Include.h"
#include "site/wizard/frmSetups.h"
#include "site/wizard/frmSiteWizard.h"
#include "store/name_index.h"
#include "store/progress.h"
#include "store/datecode.h"
#include "store/session.h"
#include "ui_frmAlbum.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace albumtest {
namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QScrollArea *scrollerOf(QWidget *window)
{
    return window->findChild<QScrollArea *>(QStringLiteral("kvWindowScroller"));
}

// What of the window the user sees: the whole window, or what its scroll
// bars let through.
QWidget *seenPartOf(QWidget *window)
{
    QScrollArea *scroller = scrollerOf(window);
    return scroller ? scroller->viewport() : window;
}

// The part of the control shows in its window as it stands now.
bool inView(QWidget *window, const QWidget *control, const QRect &part)
{
    QWidget *seen = seenPartOf(window);
    return seen->rect().contains(QRect(control->mapTo(seen, part.topLeft()), part.size()));
}

// The control can be brought into view inside its window.
void expectReachable(QWidget *window, const char *name)
{
    SCOPED_TRACE(name);
    auto *control = window->findChild<QWidget *>(QLatin1String(name));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    if (QScrollArea *scroller = scrollerOf(window))
        scroller->ensureWidgetVisible(control, 0, 0);
    EXPECT_TRUE(inView(window, control, control->rect())) << "DBG win " << window->width() << "x" << window->height() << " min " << window->minimumWidth() << "x" << window->minimumHeight() << " scroller " << (scrollerOf(window) != nullptr) << " ctl " << control->mapTo(window, QPoint()).x() << "," << control->mapTo(window, QPoint()).y() << " " << control->width() << "x" << control->height() << " seen " << seenPartOf(window)->width() << "x" << seenPartOf(window)->height();
}

// Waits while a window manager frames and places the window in its own time;
// the offscreen platform does so at once.
void settle(QWidget *window)
{
    QApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QRect last;
    int unchanged = 0;
    for (int tries = 0; tries < 150 && unchanged < 5; ++tries) {
        QTest::qWait(20);
        const QRect now = window->frameGeometry();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
}

// Where a window stood: its frame and its client area.
struct Stood {
    QRect frame, client;
    bool operator==(const Stood &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Stood &s)
{
    return out << "frame " << s.frame.x() << "," << s.frame.y() << " client " << s.client.x() << ","
               << s.client.y() << " " << s.client.width() << " x " << s.client.height();
}

void clickButton(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class WindowPlaces : public AlbumTest {
protected:
    void SetUp() override
    {
        AlbumTest::SetUp();
        sample = startProgramOnCopyOf(QStringLiteral(KV_SAMPLE_FILE));
        ASSERT_TRUE(store::session().blnFamilyFileOpen);
    }
    void TearDown() override
    {
        store::CloseNameIndex();
        AlbumTest::TearDown();
    }

    // Opens a window by its command, moves it as a user would, and closes
    // it; returns its frame just before it was closed.
    QRect openMoveAndClose(QAction *command, std::optional<QPoint> moveTo,
                           const std::function<void(QWidget *)> &close)
    {
        QRect frame;
        ui->modal([&](QWidget *window) {
            QApplication::processEvents();
            if (moveTo) {
                // As a window manager moves it: the widget only hears of it.
                window->windowHandle()->setFramePosition(*moveTo);
                QApplication::processEvents();
            }
            frame = window->frameGeometry();
            close(window);
        });
        command->trigger();
        QApplication::processEvents();
        return frame;
    }

    QString sample;
};

TEST_F(WindowPlaces, TheMainWindowFitsTheScreen)
{
    ASSERT_TRUE(window().isVisible());
    EXPECT_TRUE(available().contains(window().frameGeometry())) << window().frameGeometry().width();
}

TEST_F(WindowPlaces, TheIndexOfNamesFitsTheScreenAndEachOfItsButtonsCanBeReached)
{
    ASSERT_TRUE(store::OpenNameIndex());
    ui->modal([](QWidget *picker) {
        QApplication::processEvents();
        EXPECT_TRUE(available().contains(picker->frameGeometry()))
            << picker->frameGeometry().width() << " x " << picker->frameGeometry().height();
        for (const char *name : {"cmdFind", "cmdNext", "cmdPrevious", "cmdOK", "cmdCancel"})
            expectReachable(picker, name);
        // Where it scrolls at all, the screens are tall enough for it: only
        // its width scrolls, also when the window manager rounds the height
        // down to its size steps, as it does on a screen scaled by half.
        if (QScrollArea *scroller = scrollerOf(picker)) {
            picker->windowHandle()->resize(picker->width(), picker->height() - 1);
            QApplication::processEvents();
            EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(scroller->verticalScrollBar()->isVisible())
                << scroller->viewport()->height() << " of " << scroller->widget()->minimumHeight();
        }
        picker->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    dialogs::PickPerson(&window());
    EXPECT_FALSE(platform::forms::Get<dialogs::frmPeople>().isVisible());
}

// Scrolled to its far corner and closed, the Index of Names opens again at
// its start: the name box with its caption, and the grid from its first
// column, also when the grid itself was scrolled across.
TEST_F(WindowPlaces, TheIndexOfNamesOpensAgainAtItsStart)
{
    // A name too long for the grid makes the grid scroll across.
    execute(sample, QStringLiteral("UPDATE Indi SET GivenName = ? WHERE Id = (SELECT min(Id) FROM Indi)"),
            {QStringLiteral("Wilhelmina Augusta Theodora Friederike Henriette Josephine Margarethe "
                            "Karoline Elisabeth Dorothea Amalie")});
    ASSERT_TRUE(store::OpenNameIndex());
    const auto cancel = [](QWidget *picker) {
        picker->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    };
    ui->modal([&](QWidget *picker) {
        QApplication::processEvents();
        auto &grid = *static_cast<dialogs::frmPeople *>(picker)->dtgNames;
        QScrollBar &gridAcross = *grid.horizontalScrollBar();
        ASSERT_GT(gridAcross.maximum(), 0) << "the grid has columns to scroll to";
        gridAcross.setValue(gridAcross.maximum());
        if (QScrollArea *scroller = scrollerOf(picker)) {
            scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        }
        QApplication::processEvents();
        auto *caption = picker->findChild<QWidget *>(QStringLiteral("lblName"));
        ASSERT_NE(caption, nullptr);
        if (scrollerOf(picker)) {
            ASSERT_FALSE(inView(picker, caption, caption->rect())) << "scrolled away from the name";
        }
        cancel(picker);
    });
    dialogs::PickPerson(&window());

    ui->modal([&](QWidget *picker) {
        QApplication::processEvents();
        auto &grid = *static_cast<dialogs::frmPeople *>(picker)->dtgNames;
        for (const char *name : {"lblName", "txtName"}) {
            SCOPED_TRACE(name);
            auto *control = picker->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(inView(picker, control, QRect(0, 0, 1, control->height())));
        }
        // The first column, its caption and its cells: from the grid's left
        // edge on, inside the grid and inside what the window shows.
        const QRect firstColumn(grid.columnViewportPosition(0), 0, grid.columnWidth(0),
                                grid.viewport()->height());
        EXPECT_EQ(firstColumn.x(), 0);
        EXPECT_TRUE(grid.viewport()->rect().contains(firstColumn));
        EXPECT_TRUE(inView(picker, grid.viewport(), firstColumn));
        QHeaderView &header = *grid.horizontalHeader();
        EXPECT_TRUE(inView(picker, &header, QRect(header.sectionViewportPosition(0), 0, 1, header.height())));
        cancel(picker);
    });
    dialogs::PickPerson(&window());
}

// The large dialogs, shown as each is on its own.
TEST_F(WindowPlaces, EveryLargeWindowFitsTheScreen)
{
    ASSERT_TRUE(store::OpenNameIndex());
    const struct {
        const char *name;
        std::function<QWidget &()> load;
    } cases[] = {
        {"Index of Names", [] { return std::ref<QWidget>(platform::forms::Get<dialogs::frmPeople>()); }},
        {"contact index", [] { return std::ref<QWidget>(platform::forms::Get<dialogs::frmIndex4Addr>()); }},
        {"query definition", [] { return std::ref<QWidget>(platform::forms::Get<queries::frmQueryDef>()); }},
        {"wizard", [] { return std::ref<QWidget>(platform::forms::Get<site::wizard::frmSiteWizard>()); }},
        {"items", [] { return std::ref<QWidget>(platform::forms::Get<site::wizard::frmItems2Include>()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget &shown = c.load();
        shown.show();
        QApplication::processEvents();
        EXPECT_TRUE(available().contains(shown.frameGeometry()))
            << shown.frameGeometry().width() << " x " << shown.frameGeometry().height();
        for (QPushButton *button : shown.findChildren<QPushButton *>()) {
            if (button->isVisibleTo(&shown))
                expectReachable(&shown, button->objectName().toLatin1().constData());
        }
        shown.hide();
    }
}

// Ctrl+L, the window moved, Close, Ctrl+L again; Web Site Setups the same
// with Escape.
TEST_F(WindowPlaces, ADialogMovedByHandComesBackWhereItWasMoved)
{
    Ui::frmAlbum &f = *window().form();
    const auto clickClose = [](QWidget *w) {
        w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    };
    const auto escape = [](QWidget *w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &key);
    };
    const struct {
        const char *name;
        QAction *command;
        std::function<void(QWidget *)> close;
    } cases[] = {
        {"Picture List Queries", f.mnuPicListQueries, clickClose},
        {"Web Site Setups", f.mnuCreateWebPages, escape},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint place = available().topLeft() + QPoint(36, 20);
        const QRect moved = openMoveAndClose(c.command, place, c.close);
        ASSERT_EQ(moved.topLeft(), place);
        EXPECT_EQ(openMoveAndClose(c.command, std::nullopt, c.close), moved);
        EXPECT_EQ(openMoveAndClose(c.command, std::nullopt, c.close), moved) << "a second time";
    }
}

// The window that starts the work says so; the progress window stands above
// it while it is shown.
TEST_F(WindowPlaces, TheProgressWindowStandsAboveTheWindowThatSaysItStartedTheWork)
{
    QWidget starter;
    starter.resize(300, 200);
    starter.show();
    album::ProgressWindow progress;
    {
        const platform::forms::WorkOwner owner(&starter);
        progress.show(store::ProgressOwner::SiteWizard);
        EXPECT_EQ(platform::forms::Get<album::frmProgress>().parentWidget(), &starter);
        EXPECT_EQ(platform::forms::Get<album::frmProgress>().windowHandle()->transientParent(),
                  starter.windowHandle());
    }
    progress.unload();
    // Nobody said so: the main window, like for the main window's own work.
    progress.show(store::ProgressOwner::MainWindow);
    EXPECT_EQ(platform::forms::Get<album::frmProgress>().parentWidget(), &window());
    progress.unload();
}

} // namespace
} // namespace albumtest

namespace albumtest {
namespace {

// Shown again and again, a window stands where it stood, to the pixel, with
// no creep of its title bar's height; moved by the user, it comes back where
// it was moved, also once unloaded and loaded again.
TEST_F(WindowPlaces, AWindowShownAgainStandsWhereItStood)
{
    ASSERT_TRUE(store::OpenNameIndex());
    using platform::forms::Get;
    using platform::forms::Unload;
    const struct {
        const char *name;
        std::function<void()> show;
        std::function<void(QWidget *)> close;
        std::function<void()> unload;
    } cases[] = {
        {"Select Date", [] { dialogs::ChooseDate(&window(), store::NoDateCode); },
         [](QWidget *w) { clickButton(w, "cmdCancel"); }, [] { Unload<dialogs::frmDate>(); }},
        {"site wizard", [] { platform::ui().showModal(&Get<site::wizard::frmSiteWizard>(), &window()); },
         [](QWidget *w) { w->hide(); }, [] { Unload<site::wizard::frmSiteWizard>(); }},
        {"Index of Names", [] { dialogs::PickPerson(&window()); },
         [](QWidget *w) { clickButton(w, "cmdCancel"); }, [] { Unload<dialogs::frmPeople>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = [&](std::optional<QPoint> moveTo = std::nullopt) {
            Stood stood;
            ui->modal([&](QWidget *w) {
                settle(w);
                if (moveTo) {
                    // As a window manager moves it: the widget only hears of it.
                    w->windowHandle()->setFramePosition(*moveTo);
                    settle(w);
                }
                stood = {w->frameGeometry(), w->geometry()};
                c.close(w);
            });
            c.show();
            QApplication::processEvents();
            return stood;
        };
        const Stood first = shown();
        for (int again = 1; again <= 3; ++again)
            EXPECT_EQ(shown(), first) << "shown again, time " << again;
        // Somewhere else inside the screen, as far as the window leaves room.
        const QSize room = available().size() - first.frame.size();
        const QPoint place = available().topLeft() + QPoint(std::min(24, room.width()), std::min(32, room.height()));
        const Stood moved = place == first.frame.topLeft() ? first : shown(place);
        ASSERT_EQ(moved.frame.topLeft(), place);
        for (int again = 1; again <= 3; ++again)
            EXPECT_EQ(shown(), moved) << "shown again after the move, time " << again;
        c.unload();
        EXPECT_EQ(shown(), moved) << "loaded again";
        EXPECT_EQ(shown(), moved) << "loaded again, shown again";
        c.unload();
    }
}

// On a small screen, also scaled, the name indexes open with their buttons
// and the grid's scroll bars in view, with no scroll of the window itself:
// the grid takes the room the buttons leave.
TEST_F(WindowPlaces, TheNameIndexesOpenWithTheirButtonsAndTheGridsScrollBarsInView)
{
    ASSERT_TRUE(store::OpenNameIndex());
    const struct {
        const char *name;
        std::function<void()> show;
        std::vector<const char *> buttons;
        const char *close;
    } cases[] = {
        {"Index of Names", [] { dialogs::PickPerson(&window()); },
         {"cmdOK", "cmdCancel", "cmdFind", "cmdNext", "cmdPrevious"}, "cmdCancel"},
        {"contact index",
         [] { platform::ui().showModal(&platform::forms::Get<dialogs::frmIndex4Addr>(), &window()); },
         {"cmdContactInfo", "cmdClose", "cmdFind", "cmdNext", "cmdPrevious"}, "cmdClose"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui->modal([&](QWidget *index) {
            settle(index);
            const QRect screen = available();
            EXPECT_TRUE(screen.contains(index->frameGeometry()))
                << index->frameGeometry().width() << " x " << index->frameGeometry().height();
            if (QScrollArea *scroller = scrollerOf(index)) {
                EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "scrolled across";
                EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "scrolled down";
            }
            const QRect client = index->geometry();
            auto &grid = *index->findChild<platform::forms::DataGrid *>(QStringLiteral("dtgNames"));
            std::vector<const QWidget *> seen;
            for (const char *name : c.buttons)
                seen.push_back(index->findChild<QPushButton *>(QLatin1String(name)));
            seen.push_back(grid.verticalScrollBar());
            if (grid.horizontalScrollBar()->isVisible())
                seen.push_back(grid.horizontalScrollBar());
            for (const QWidget *control : seen) {
                ASSERT_NE(control, nullptr);
                SCOPED_TRACE(control->objectName().isEmpty() ? "a scroll bar of the grid"
                                                            : control->objectName().toStdString());
                EXPECT_TRUE(control->isVisible());
                const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
                EXPECT_TRUE(client.contains(onScreen)) << onScreen.x() << "," << onScreen.y();
                EXPECT_TRUE(screen.contains(onScreen)) << onScreen.x() << "," << onScreen.y();
                EXPECT_TRUE(inView(index, control, control->rect()));
            }
            const QRect gridOnScreen(grid.mapToGlobal(QPoint(0, 0)), grid.size());
            const auto *first = index->findChild<QPushButton *>(QLatin1String(c.buttons.front()));
            EXPECT_LT(gridOnScreen.right(), first->mapToGlobal(QPoint(0, 0)).x());
            EXPECT_GE(gridOnScreen.width(), client.width() - first->width() - 60) << "the grid has the rest";
            clickButton(index, c.close);
        });
        c.show();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace albumtest
