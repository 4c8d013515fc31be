// Where the windows stand on the screen the program is given: each fits its
// free area, and one opened again comes back where it was. The program runs
// these on a small screen and on a scaled laptop screen (CMakeLists.txt).

#include "tests/album/album_fixture.h"

#include "album/frmProgress.h"
#include "dialogs/frmIndex4Addr.h"
#include "dialogs/frmPeople.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "queries/frmQueryDef.h"
#include "site/wizard/frmItems2Include.h"
#include "site/wizard/frmSetups.h"
#include "site/wizard/frmSiteWizard.h"
#include "store/name_index.h"
#include "store/progress.h"
#include "store/session.h"
#include "ui_frmAlbum.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <functional>
#include <memory>

namespace albumtest {
namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The control can be brought into view inside its window.
void expectReachable(QWidget *window, const char *name)
{
    SCOPED_TRACE(name);
    auto *control = window->findChild<QWidget *>(QLatin1String(name));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    QWidget *seenIn = window;
    if (auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("kvWindowScroller"))) {
        scroller->ensureWidgetVisible(control, 0, 0);
        seenIn = scroller->viewport();
    }
    EXPECT_TRUE(seenIn->rect().contains(QRect(control->mapTo(seenIn, QPoint(0, 0)), control->size())));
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
        // Both screens are tall enough for it: only its width scrolls, also
        // when the window manager rounds the height down to its size steps,
        // as it does on a screen scaled by half.
        if (auto *scroller = picker->findChild<QScrollArea *>(QStringLiteral("kvWindowScroller"))) {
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
