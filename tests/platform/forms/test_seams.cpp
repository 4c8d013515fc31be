/*
 * Exercises the platform layer for windows and prompts: what it asks, where it puts windows, how
 * it converts sizes and filters, and how it gives the pointer back. Code under test reaches the
 * user through platform::ui(), and a test decides what stands behind it, either a ScriptedUiScope
 * with replies queued beforehand or the Qt dialogs put in with installUi. A Qt dialog blocks its
 * caller, so its checks are prepared first, in a zero timer or an event filter, and run inside the
 * dialog's own event loop. The installed prompts, the window registry, the override cursor and the
 * counters of frmSample are shared by the whole process, so tests put them back or compare with a
 * starting value.
 */
#include "platform/forms/hourglass.h"
#include "platform/forms/placement.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QWindow>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QStyle>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using platform::Answer;
namespace mb = platform::mb;
using testsupport::Prompt;
using testsupport::ScriptedUiScope;

namespace {

// A procedure of the kind the windows have: one question, three ways on.
QString askToSave()
{
    // The flags are added into one number, which the recorded prompt takes apart again into
    // buttons, icon and default button. Button three of Yes, No and Cancel is Cancel, so a hasty
    // Enter keeps the user editing.
    switch (platform::MsgBox(QStringLiteral("Save the changes?"),
                             mb::YesNoCancel + mb::Question + mb::DefaultButton3, QStringLiteral("Save"))) {
    case Answer::Yes:
        return QStringLiteral("saved");
    case Answer::No:
        return QStringLiteral("dropped");
    // Cancel lands here, as would an answer not named above, so nothing is saved or dropped
    // without a plain Yes or No.
    default:
        return QStringLiteral("kept editing");
    }
}

// A window with one value to lose, which counts how often it is made and destroyed. The counts are
// static because they are read after the window itself is gone.
class frmSample : public QWidget {
public:
    frmSample()
    {
        setObjectName(QStringLiteral("frmSample"));
        txtName = new QLineEdit(this);
        // The modal script looks the box up by this name with findChild, so the name must match
        // the one used there.
        txtName->setObjectName(QStringLiteral("txtName"));
        ++loads;
    }
    ~frmSample() override { ++unloads; }

    QLineEdit *txtName;
    // Never set back to zero: other tests make this window too, so a test must compare with the
    // count it started from.
    static inline int loads = 0;
    static inline int unloads = 0;
};

} // namespace

TEST(ScriptedPrompts, EachAnswerTakesItsBranch)
{
    // Cancel has no case of its own in askToSave and is expected to come out through its default
    // branch.
    const struct {
        Answer answer;
        const char *result;
    } cases[] = {
        {Answer::Yes, "saved"},
        {Answer::No, "dropped"},
        {Answer::Cancel, "kept editing"},
    };
    for (const auto &c : cases) {
        // A new scope for each answer keeps the list of prompts at one entry, and the reply must
        // be queued before the question is asked.
        ScriptedUiScope ui;
        ui->answer(c.answer);
        EXPECT_EQ(askToSave(), QString::fromLatin1(c.result));
        ASSERT_EQ(ui->prompts().size(), 1u);
        const Prompt &p = ui->last();
        EXPECT_EQ(p.kind, Prompt::MsgBox);
        EXPECT_EQ(p.text, QStringLiteral("Save the changes?"));
        EXPECT_EQ(p.title, QStringLiteral("Save"));
        // Checks that the sum comes apart cleanly: the icon and the default button must not leak
        // into the button set.
        EXPECT_EQ(p.buttons(), mb::YesNoCancel);
        EXPECT_EQ(p.icon(), mb::Question);
        EXPECT_EQ(p.defaultButton(), 3);
    }
}

TEST(ScriptedPrompts, DialogsAnswerInOrder)
{
    ScriptedUiScope ui;
    // Three replies of different kinds, taken in the order they were queued. The nullopt stands
    // for a save dialog that was cancelled.
    ui->input(QStringLiteral("Holiday 1972")).openFile(QStringLiteral("/tmp/a.ged")).saveFile(std::nullopt);
    EXPECT_EQ(platform::ui().inputBox(QStringLiteral("Name?"), QStringLiteral("New Query")),
              QStringLiteral("Holiday 1972"));
    platform::FileDialogRequest open;
    open.title = QStringLiteral("Import GEDCOM File");
    open.filter = QStringLiteral("GEDCOM Files (*.ged)|*.ged");
    EXPECT_EQ(platform::ui().openFile(open), QStringLiteral("/tmp/a.ged"));
    EXPECT_EQ(platform::ui().saveFile({}), std::nullopt);
    // Prompt 0 was the input box, so the open dialog is number 1. The filter is recorded as the
    // caller wrote it, with its bar, not in the form Qt wants.
    EXPECT_EQ(ui->prompts()[1].file.filter, open.filter);
}

TEST(ScriptedPrompts, ModalScriptDrivesTheWindow)
{
    ScriptedUiScope ui;
    frmSample window;
    // Queued before showModal, which hands the script the window it was asked to show. The script
    // works through the window's named child, as it has no other hold on it, and hides the window
    // when it is done.
    ui->modal([](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Ann"));
        w->hide();
    });
    platform::ui().showModal(&window);
    EXPECT_EQ(window.txtName->text(), QStringLiteral("Ann"));
    EXPECT_FALSE(window.isVisible());
    // A modal window has no message, so the record carries the window's name as its text.
    EXPECT_EQ(ui->last().text, QStringLiteral("frmSample"));
}

TEST(ScriptedPrompts, BeepIsRecordedWithoutAnAnswer)
{
    // No reply is queued here: a beep asks nothing and must not wait for an answer or use one up.
    ScriptedUiScope ui;
    platform::ui().beep();
    EXPECT_EQ(ui->beeps(), 1);
}

TEST(WindowRegistry, HiddenKeepsValuesUnloadedDoesNot)
{
    using platform::forms::Get;
    using platform::forms::IsLoaded;
    using platform::forms::Unload;

    // Taken before the first Get, since the modal script test has its own frmSample and may have
    // raised the count already.
    const int loadsBefore = frmSample::loads;
    Get<frmSample>().txtName->setText(QStringLiteral("Ann"));
    Get<frmSample>().hide();
    EXPECT_TRUE(IsLoaded<frmSample>());
    EXPECT_EQ(Get<frmSample>().txtName->text(), QStringLiteral("Ann"));
    // Several calls of Get and one hide have gone by, yet one window was made: Get loads on first
    // use and then hands out the same instance.
    EXPECT_EQ(frmSample::loads, loadsBefore + 1);

    const int unloadsBefore = frmSample::unloads;
    Unload<frmSample>();
    EXPECT_FALSE(IsLoaded<frmSample>());
    EXPECT_EQ(frmSample::unloads, unloadsBefore + 1);
    // This Get loads a new window, so the text typed into the old one is gone and the load count
    // rises to two above the start.
    EXPECT_EQ(Get<frmSample>().txtName->text(), QString());
    EXPECT_EQ(frmSample::loads, loadsBefore + 2);
    // Leaves no loaded window behind for the tests that follow.
    platform::forms::UnloadAll();
    EXPECT_FALSE(IsLoaded<frmSample>());
}

TEST(Hourglass, ScreenGuardRestoresThePointerWhenTheWorkThrows)
{
    // The last check means something only if no override cursor was set before the guard.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // Declared inside the try block, so unwinding destroys the guard before the handler is
        // entered.
        platform::forms::ScreenHourglass hourglass;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Hourglass, WindowGuardRestoresTheWindowsOwnPointer)
{
    QWidget window;
    // A shape other than the default arrow, so that putting back the default would not pass for
    // putting back the window's own.
    window.setCursor(Qt::PointingHandCursor);
    try {
        platform::forms::WindowHourglass hourglass(&window);
        EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);

    // A control without a pointer of its own goes back to its window's.
    auto *plain = new QWidget(&window);
    {
        platform::forms::WindowHourglass hourglass(plain);
        EXPECT_EQ(plain->cursor().shape(), Qt::WaitCursor);
    }
    // Setting the parent's shape on the control would look the same but would cut it off from
    // later changes of that shape. The attribute being clear shows that the control inherits
    // again.
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(plain->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Twips, FifteenToThePixel)
{
    using namespace platform::forms;
    // At 15 twips to the pixel, 1440 / 15 is 96 and 80 * 15 is 1200. Fourteen twips are less than
    // one pixel and give 0, so the division cuts off and does not round up.
    EXPECT_EQ(TwipsToPixels(1440), 96);
    EXPECT_EQ(PixelsToTwips(80), 1200);
    EXPECT_EQ(TwipsToPixels(14), 0);
    // The screen is a whole number of pixels wide, so its width in twips must divide by 15 without
    // a rest.
    EXPECT_EQ(ScreenWidthTwips() % TwipsPerPixel, 0);
    EXPECT_GT(ScreenWidthTwips(), 0);
}

TEST(FileFilters, BarSeparatedPairsBecomeQtFilters)
{
    // A description that already carries its pattern does not get it twice, while "GEDCOM Files"
    // gains "(*.ged)". Semicolons become spaces, as Qt separates patterns, and *.* becomes *,
    // which also matches names without a dot.
    const struct {
        const char *filter;
        QStringList expected;
    } cases[] = {
        {"Kelvoran Family File (*.kvx) | *.kvx", {"Kelvoran Family File (*.kvx)"}},
        {"GEDCOM Files|*.ged|All Files (*.*)|*.*", {"GEDCOM Files (*.ged)", "All Files (*)"}},
        {"Pictures|*.gif;*.jpg", {"Pictures (*.gif *.jpg)"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::qtFileFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

// The Qt dialogs behind the seam, answered by typing a name as a user does.
TEST(FileDialogs, ShowTheFiltersAsWrittenAndAddTheDefaultExtension)
{
    testsupport::ScratchDir scratch;
    // installUi hands back the prompts that were in force. They are held here and installed again
    // at the end, so later tests do not meet real dialogs.
    std::unique_ptr<platform::Ui> scripted = platform::installUi(platform::forms::makeQtUi());
    platform::FileDialogRequest request;
    // The first description lists its patterns with a semicolon and must be shown just so. The
    // second lists none and is expected to gain "(*)".
    request.filter = QStringLiteral("Pictures (*.gif; *.jpg)|*.gif; *.jpg|All Files|*.*");
    request.initialFolder = scratch.path();

    // The default extension is added to a bare name when saving and when opening. A name with an
    // extension, such as family.old, keeps it, and without a default notes stays as typed.
    const struct {
        const char *typed;
        const char *extension;
        bool save;
        const char *expected;
    } cases[] = {
        {"family", "kvx", true, "family.kvx"},
        {"family", "kvx", false, "family.kvx"},
        {"family.old", "kvx", true, "family.old"},
        {"notes", "", true, "notes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        request.defaultExtension = QLatin1String(c.extension);
        QStringList shown;
        // The call below does not return until the dialog closes, so the step is queued first and
        // runs in the dialog's loop. It may capture by reference because these locals outlive that
        // loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            // This is the name of the type list in Qt's own file dialog. If there is no such list,
            // shown stays empty and the comparison below fails.
            if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i)
                    shown << types->itemText(i);
            }
            dialog->selectFile(QLatin1String(c.typed));
            // QFileDialog keeps accept protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<QString> chosen =
            c.save ? platform::ui().saveFile(request) : platform::ui().openFile(request);
        ASSERT_TRUE(chosen.has_value());
        // The answer is the full path in the initial folder, though a bare name was typed.
        EXPECT_EQ(*chosen, scratch.file(QLatin1String(c.expected)));
        EXPECT_EQ(shown,
                  (QStringList{QStringLiteral("Pictures (*.gif; *.jpg)"), QStringLiteral("All Files (*)")}));
    }
    platform::installUi(std::move(scripted));
}

// The accept button of the Qt dialogs says what the request asks for, or
// the dialog's own word for its kind.
TEST(FileDialogs, AcceptButtonSaysTheRequestedLabel)
{
    std::unique_ptr<platform::Ui> scripted = platform::installUi(platform::forms::makeQtUi());
    // The ampersand marks the access key in Qt's own labels. A requested label is expected exactly
    // as given, with none added.
    const struct {
        bool save;
        const char *label;
        const char *shown;
    } cases[] = {
        {false, "Create", "Create"},
        {false, "", "&Open"},
        {true, "", "&Save"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        platform::FileDialogRequest request;
        request.acceptLabel = QLatin1String(c.label);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before the reject, while the dialog still exists. The reject then ends the
            // loop, and the caller gets no file name.
            shown = dialog->labelText(QFileDialog::Accept);
            dialog->reject();
        });
        const std::optional<QString> chosen =
            c.save ? platform::ui().saveFile(request) : platform::ui().openFile(request);
        EXPECT_FALSE(chosen.has_value());
        EXPECT_EQ(shown, QLatin1String(c.shown));
    }
    platform::installUi(std::move(scripted));
}

// The input box behind the seam is wide enough for its frame to show its
// title whole beside the frame's icon and buttons, and answers what is typed.
TEST(InputBox, IsWideEnoughForItsTitleAndAnswersWhatIsTyped)
{
    std::unique_ptr<platform::Ui> scripted = platform::installUi(platform::forms::makeQtUi());
    // The long title must widen the box, while for the short one the box's own contents set the
    // width. The first title comes twice, once answered and once cancelled.
    const struct {
        const char *title;
        const char *typed; // nullptr: cancelled
    } cases[] = {
        {"Search by picture ID", "17"},
        {"ID", "3"},
        {"Find the picture of the family reunion by the number it was given", "4"},
        {"Search by picture ID", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        int width = 0;
        int needed = 0;
        int natural = 0;
        QString title;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            // Sizes are read while the box is open, since it is out of reach once inputBox
            // returns.
            width = dialog->width();
            natural = dialog->minimumSizeHint().width();
            // Measured in bold, which is wider than the dialog's plain font, so a frame that draws
            // its titles bold still has room.
            QFont bold = dialog->font();
            bold.setBold(true);
            // Centred on the frame, clear of minimise, maximise and close on
            // either side, buttons a little smaller than the title bar.
            const int button =
                dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog) * 3 / 4;
            // Three buttons' width is reserved on both sides, because a centred title loses on the
            // left what the buttons take on the right. With a title bar of 24 pixels a button
            // counts as 18, so 2 * 3 * 18 = 108 pixels are added to the text.
            needed = QFontMetrics(bold).horizontalAdvance(title) + 2 * 3 * button;
            if (c.typed) {
                dialog->setTextValue(QLatin1String(c.typed));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        const QString answer =
            platform::ui().inputBox(QStringLiteral("Enter an ID and click OK:"), QLatin1String(c.title));
        // A cancelled box answers an empty string. QString compares null and empty as equal, so
        // this does not tell the two apart.
        EXPECT_EQ(answer, c.typed ? QLatin1String(c.typed) : QString());
        EXPECT_EQ(title, QLatin1String(c.title));
        EXPECT_GE(width, needed);
        // The title must not be the sole measure: under a short title such as "ID" the box still
        // has to hold its label, field and buttons.
        EXPECT_GE(width, natural);
    }
    platform::installUi(std::move(scripted));
}

namespace {

// Notes the transient parent a window has when it shows, and closes it again
// from the event loop that shows it.
class CloseOnShow : public QObject {
public:
    // Null before the window shows and also when it has no transient parent, so read it together
    // with shown.
    QWindow *above = nullptr;
    bool shown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            shown = true;
            above = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
            // Queued, because closing inside the show event would come before the modal loop is
            // running. From the queue, the close is what ends that loop.
            QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        }
        // The event is passed on, so the window still handles its own showing.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A reused window, our own or a dialog, stands above whichever window opened
// it this time, however deep in a window that window's control sits.
TEST(ModalWindows, StandAboveTheWindowThatOpenedThem)
{
    std::unique_ptr<platform::Ui> scripted = platform::installUi(platform::forms::makeQtUi());
    QWidget editor;
    // Given as the owner further down, so showModal has to find the window this control sits in.
    auto *box = new QLineEdit(&editor);
    QWidget main;
    // A widget has no window handle until its native window is made. Without showing both owners,
    // the comparison below could match null with null.
    editor.show();
    main.show();

    QWidget window;
    QDialog dialog;
    // Both windows are made outside the loops so that they are reused: each opens over the editor
    // first and then over main, where a parent left from the first time would show up.
    for (QWidget *shown : {&window, static_cast<QWidget *>(&dialog)}) {
        for (QWidget *owner : {static_cast<QWidget *>(box), &main}) {
            SCOPED_TRACE(std::string(shown == &window ? "window" : "dialog") + " over " +
                         (owner == &main ? "main" : "editor"));
            CloseOnShow watch;
            shown->installEventFilter(&watch);
            platform::ui().showModal(shown, owner);
            shown->removeEventFilter(&watch);
            // Without this, a window that was never shown would leave above null and blur the
            // cause of the failure.
            ASSERT_TRUE(watch.shown);
            // For the line edit, window() is the editor. For main it is main itself.
            EXPECT_EQ(watch.above, owner->window()->windowHandle());
            EXPECT_FALSE(shown->isVisible());
        }
    }
    platform::installUi(std::move(scripted));
}

namespace {

// Once the window is shown and placed, runs a step on it from the event loop
// that shows it, and closes it.
class OnShow : public QObject {
public:
    explicit OnShow(std::function<void(QWidget *)> step) : m_step(std::move(step)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            // The queued call runs after the show event has been dealt with. It uses this object,
            // which must therefore live until the window closes; a local does, as showModal
            // returns only after that.
            QMetaObject::invokeMethod(
                window,
                [this, window] {
                    m_step(window);
                    window->close();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QWidget *)> m_step;
};

// The program's own prompts, for as long as it lives, over a main window.
struct QtPromptsOverAMainWindow {
    // The Qt prompts go in before the main window is shown, and the ones they replace are kept for
    // the destructor.
    QtPromptsOverAMainWindow() : scripted(platform::installUi(platform::forms::makeQtUi()))
    {
        // A fixed starting place, so that moving the owner later is a known shift.
        main.setGeometry(100, 100, 600, 400);
        main.show();
    }
    // Runs however the test ends, also when an ASSERT returns from it early.
    ~QtPromptsOverAMainWindow() { platform::installUi(std::move(scripted)); }

    std::unique_ptr<platform::Ui> scripted;
    QWidget main;
};

} // namespace

// A reused dialog shown again comes back where it was, where Qt placed it or
// the user moved it, even though its owner has moved meanwhile: frame and
// client places are those it had.
TEST(ModalWindows, ComeBackWhereTheyWere)
{
    QtPromptsOverAMainWindow prompts;
    QWidget &main = prompts.main;
    for (const bool userMoves : {false, true}) {
        SCOPED_TRACE(userMoves ? "moved by the user" : "placed by Qt");
        // The pass before left the owner at (300, 250), so each pass starts from the same place.
        main.move(100, 100);
        // One dialog for each way of being placed, shown four times in all: once to learn its
        // place and three times to compare.
        QDialog dialog;
        dialog.resize(200, 100);
        QRect frame;
        QRect client;
        OnShow first([&](QWidget *w) {
            if (userMoves) {
                // As a window manager moves it: the widget only hears of it.
                w->windowHandle()->setFramePosition(QPoint(37, 415));
                // The new position reaches the widget as an event. Without handling it here, the
                // geometry read next could still be the old one.
                QApplication::processEvents();
            }
            frame = w->frameGeometry();
            client = w->geometry();
        });
        dialog.installEventFilter(&first);
        platform::ui().showModal(&dialog, &main);
        dialog.removeEventFilter(&first);
        if (userMoves) {
            // Makes sure the move took hold, as otherwise the rest would merely repeat the case of
            // a dialog left in place.
            EXPECT_EQ(frame.topLeft(), QPoint(37, 415));
        }

        // The owner shifts by (200, 150). A dialog centred on it afresh would shift too and fail
        // the comparison.
        main.move(300, 250);
        // Several rounds, because mistaking the client corner for the frame corner would push the
        // dialog a little further each time.
        for (int again = 0; again < 3; ++again) {
            QRect frameAgain;
            QRect clientAgain;
            OnShow next([&](QWidget *w) {
                frameAgain = w->frameGeometry();
                clientAgain = w->geometry();
            });
            dialog.installEventFilter(&next);
            platform::ui().showModal(&dialog, &main);
            dialog.removeEventFilter(&next);
            EXPECT_EQ(frameAgain, frame) << again;
            EXPECT_EQ(clientAgain, client) << again;
            // For a window, pos() is the corner of the frame, not of the client area, and it must
            // still hold after closing.
            EXPECT_EQ(dialog.pos(), frame.topLeft()) << again;
        }
    }
}

TEST(WindowPlaces, AWindowIsMadeToFitTheFreeAreaOfItsScreen)
{
    // Left, top, right and bottom. A client of 400 x 300 thus takes 408 x 334 on the screen.
    const QMargins frame(4, 30, 4, 4);
    // The largest client that fits here is 800 - 8 = 792 by 600 - 34 = 566, with its corner at (4,
    // 30).
    const QRect small(0, 0, 800, 600);
    // 1280 x 800 at 150 %, above a panel of 32 pixels.
    const QRect laptop(0, 0, 853, 501);
    // A screen that does not begin at zero: the first client corner is 1920 + 4 = 1924 across and
    // 24 + 30 = 54 down.
    const QRect right(1920, 24, 1280, 1000);
    // A window is moved before it is shrunk. At 504 across, a client 400 wide moves to 800 - 4 -
    // 400 = 396. On the laptop, 462 high moves up to 501 - 4 - 462 = 35, while 480 is more than
    // the 501 - 34 = 467 there is, so it is cut to that and starts at 30.
    const struct {
        const char *name;
        QRect available, client, fitted;
    } cases[] = {
        {"fits as it is", small, {104, 80, 400, 300}, {104, 80, 400, 300}},
        {"fits exactly", small, {4, 30, 792, 566}, {4, 30, 792, 566}},
        {"the Index of Names", small, {4, 130, 932, 400}, {4, 130, 792, 400}},
        {"out on the right", small, {504, 130, 400, 300}, {396, 130, 400, 300}},
        {"out at the bottom", small, {14, 430, 400, 300}, {14, 296, 400, 300}},
        {"above and left of the screen", small, {-46, 10, 400, 300}, {4, 30, 400, 300}},
        {"moved up on the scaled screen", laptop, {104, 40, 662, 462}, {104, 35, 662, 462}},
        {"taller than the scaled screen", laptop, {104, 40, 662, 480}, {104, 30, 662, 467}},
        {"wider and taller", laptop, {4, 30, 932, 500}, {4, 30, 845, 467}},
        {"on a second screen", right, {1904, 30, 400, 300}, {1924, 54, 400, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = platform::forms::FitIntoArea(c.client, frame, c.available);
        EXPECT_EQ(fitted, c.fitted);
        // A check apart from the table: frame and client together lie inside the free area,
        // whatever numbers were written above.
        EXPECT_TRUE(c.available.contains(fitted.marginsAdded(frame)));
    }
}

TEST(WindowPlaces, ScrollBarsTakeRoomOnlyAcrossASideThatDoesNotFit)
{
    // With bars 16 thick, content 932 wide needs one along the bottom, and 400 grows to 416. In
    // the last case 560 would fit into 566, but 560 + 16 = 576 does not, so a second bar is needed
    // and the whole room is used.
    const struct {
        QSize content, room, size;
    } cases[] = {
        {{400, 300}, {800, 600}, {400, 300}},
        {{932, 400}, {792, 566}, {792, 416}}, // a bar along the bottom
        {{300, 700}, {792, 566}, {316, 566}}, // a bar down the side
        {{900, 700}, {792, 566}, {792, 566}},
        {{932, 560}, {792, 566}, {792, 566}}, // the bottom bar leaves too little height
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::forms::ScrolledSize(c.content, c.room, 16), c.size) << c.content.width();
}

namespace {

// A fixed window wider than the offscreen screen of 800 x 600 pixels, its
// buttons down the right edge and its own tab order.
class frmWide : public QDialog {
public:
    frmWide()
    {
        setObjectName(QStringLiteral("frmWide"));
        // Names and places a control in one step. It returns a plain QWidget, so the callers cast
        // back to the type they have just made.
        const auto place = [this](QWidget *w, const char *name, QRect geometry) {
            w->setObjectName(QLatin1String(name));
            w->setGeometry(geometry);
            return w;
        };
        txtName = static_cast<QLineEdit *>(place(new QLineEdit(this), "txtName", {8, 8, 300, 24}));
        // The buttons begin at 840, beyond the right edge of an 800 pixel screen, so they cannot
        // be seen without scrolling.
        cmdFind = static_cast<QPushButton *>(
            place(new QPushButton(QStringLiteral("Find"), this), "cmdFind", {840, 8, 84, 28}));
        cmdCancel = static_cast<QPushButton *>(
            place(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel", {840, 328, 84, 28}));
        cmdOK = static_cast<QPushButton *>(
            place(new QPushButton(QStringLiteral("OK"), this), "cmdOK", {840, 364, 84, 28}));
        cmdHidden = static_cast<QPushButton *>(
            place(new QPushButton(QStringLiteral("Hidden"), this), "cmdHidden", {700, 364, 84, 28}));
        // Hidden on purpose: whatever is done to fit the window must not bring this button to
        // light.
        cmdHidden->hide();
        cmdOK->setDefault(true);
        // OK comes straight after the name box, unlike the order in which the controls were made,
        // so an order rebuilt from creation would be noticed.
        setTabOrder(txtName, cmdOK);
        setTabOrder(cmdOK, cmdFind);
        setTabOrder(cmdFind, cmdCancel);
        connect(cmdOK, &QPushButton::clicked, this, [this] { ++oks; });
        resize(932, 400);
        // Fixes the size just set, so it has to follow the resize.
        setFixedSize(size());
    }

    QLineEdit *txtName;
    QPushButton *cmdFind, *cmdCancel, *cmdOK, *cmdHidden;
    int oks = 0;
};

// The same controls in a window the user may make smaller.
class frmWideSizable : public frmWide {
public:
    frmWideSizable()
    {
        // A fixed size is an equal minimum and maximum, so both have to be loosened before the
        // window can be resized.
        setMinimumSize(200, 100);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
};

// The same, its controls placed by a layout: the name box takes the room the
// buttons leave.
class frmWideLaidOut : public frmWideSizable {
public:
    frmWideLaidOut()
    {
        auto *layout = new QHBoxLayout(this);
        // The stretch of 1 gives the name box the spare width, so it is the box that shrinks when
        // the window does and the buttons stay in view.
        layout->addWidget(txtName, 1, Qt::AlignTop);
        auto *buttons = new QVBoxLayout;
        for (QPushButton *button : {cmdFind, cmdCancel, cmdOK})
            buttons->addWidget(button);
        buttons->addStretch();
        layout->addLayout(buttons);
        resize(932, 400);
    }
};

// Walks the focus chain once round. The chain is a ring, so the walk ends on coming back to first,
// which is itself counted.
QStringList tabOrderFrom(QWidget *first)
{
    QStringList order;
    QWidget *w = first;
    do {
        // Widgets that Tab does not stop at, or that have no name, are passed over. Visibility is
        // not asked, so a hidden button is listed as well.
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return order;
}

} // namespace

TEST(WindowPlaces, AFixedWindowLargerThanTheScreenShowsAllItsControlsThroughScrollBars)
{
    ScriptedUiScope ui;
    frmWide &window = platform::forms::Get<frmWide>();
    // Taken before the window is shown, to compare with the order after it has been fitted to the
    // screen.
    const QStringList order = tabOrderFrom(window.txtName);
    const QRect available = window.screen()->availableGeometry();
    // The test needs a screen narrower than the window. On a wider one there would be nothing to
    // scroll.
    ASSERT_LT(available.width(), window.width());
    ui->modal([&](QWidget *shown) {
        // Lets pending layout and resize events take effect before anything is measured.
        QApplication::processEvents();
        EXPECT_TRUE(available.contains(shown->frameGeometry())) << shown->frameGeometry().width();
        EXPECT_EQ(shown->minimumSize(), shown->maximumSize()) << "still of a fixed size";
        auto *scroller = shown->findChild<QScrollArea *>(QStringLiteral("kvWindowScroller"));
        ASSERT_NE(scroller, nullptr);
        EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible()) << "the bar along the bottom has its room";
        const QWidget *viewport = scroller->viewport();
        for (const char *name : {"txtName", "cmdFind", "cmdCancel", "cmdOK"}) {
            SCOPED_TRACE(name);
            auto *control = shown->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->isVisible());
            // The controls are brought into view one at a time, since the window is wider than the
            // viewport. Margins of zero ask for no more scrolling than the control needs.
            scroller->ensureWidgetVisible(control, 0, 0);
            const QRect seen(control->mapTo(viewport, QPoint(0, 0)), control->size());
            EXPECT_TRUE(viewport->rect().contains(seen));
        }
        // isHidden asks whether the button itself was hidden, which isVisible would mix up with a
        // parent not being shown.
        EXPECT_TRUE(window.cmdHidden->isHidden());
        EXPECT_EQ(tabOrderFrom(window.txtName), order);
        // Tab reaches OK, and the view follows.
        window.txtName->setFocus();
        // Sent to whatever has the focus, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window.cmdOK);
        EXPECT_TRUE(viewport->rect().contains(
            QRect(window.cmdOK->mapTo(viewport, QPoint(0, 0)), window.cmdOK->size())));
        window.txtName->setFocus();
        // Return in the name box must still find the dialog's default button, although the
        // controls now sit inside a scroll area.
        QTest::keyClick(window.txtName, Qt::Key_Return);
        EXPECT_EQ(window.oks, 1) << "Enter presses the default button";
        shown->hide();
    });
    platform::ui().showModal(&window);
    // The registry would otherwise keep this window, already fitted and scrolled, for the next
    // Get.
    platform::forms::Unload<frmWide>();
}

// A sizable window larger than the screen is made smaller where its controls
// still show at the smaller size; one whose controls stand where they were
// put, some of them beyond the screen, shows them through scroll bars.
TEST(WindowPlaces, ASizableWindowLargerThanTheScreenIsMadeSmallerWhereItsControlsStillShow)
{
    const struct {
        const char *name;
        // The lambdas return std::ref because a lambda without a stated return type drops the
        // reference, and a QDialog cannot be copied. Loading and unloading are functions here
        // since the window's type is a template argument.
        std::function<QDialog &()> load;
        std::function<void()> unload;
        bool scrolled;
    } cases[] = {
        {"laid out", [] { return std::ref<QDialog>(platform::forms::Get<frmWideLaidOut>()); },
         [] { platform::forms::Unload<frmWideLaidOut>(); }, false},
        {"controls where they were put",
         [] { return std::ref<QDialog>(platform::forms::Get<frmWideSizable>()); },
         [] { platform::forms::Unload<frmWideSizable>(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUiScope ui;
        QDialog &window = c.load();
        const QRect available = window.screen()->availableGeometry();
        ui->modal([&](QWidget *shown) {
            QApplication::processEvents();
            EXPECT_TRUE(available.contains(shown->frameGeometry()));
            auto *scroller = shown->findChild<QScrollArea *>(QStringLiteral("kvWindowScroller"));
            // The layout can take the missing width from the name box and needs no scroller.
            // Controls at fixed places cannot move, so that window must have one.
            EXPECT_EQ(scroller != nullptr, c.scrolled);
            // As tall as designed, and the bar along the bottom.
            const int bar = c.scrolled ? shown->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
            // The height of 400 fits the screen and is kept. With a scroller, the bar's thickness
            // is added so that the bar covers none of the controls.
            EXPECT_EQ(shown->height(), 400 + bar);
            // The controls are measured against the part that can be seen: the viewport if there
            // is a scroller, otherwise the window itself.
            QWidget *seen = scroller ? scroller->viewport() : shown;
            for (const char *name : {"txtName", "cmdFind", "cmdCancel", "cmdOK"}) {
                SCOPED_TRACE(name);
                auto *control = shown->findChild<QWidget *>(QLatin1String(name));
                ASSERT_NE(control, nullptr);
                if (scroller)
                    scroller->ensureWidgetVisible(control, 0, 0);
                EXPECT_TRUE(seen->rect().contains(QRect(control->mapTo(seen, QPoint(0, 0)), control->size())));
            }
            shown->hide();
        });
        platform::ui().showModal(&window);
        c.unload();
    }
}

namespace {

// The dialog kind, for which Qt chooses a place by itself when it is shown.
class frmSmallDialog : public QDialog {
public:
    frmSmallDialog() { setFixedSize(300, 200); }
};

// The plain window kind. It may be resized and gets no placing over its owner from QWidget.
class frmSmallWindow : public QWidget {
public:
    frmSmallWindow() : QWidget(nullptr, Qt::Window) { resize(300, 200); }
};

} // namespace

// A window moved by hand, unloaded and loaded again comes back where it was
// moved, kept inside the screen; one never moved comes back where it was.
TEST(WindowPlaces, AWindowLoadedAgainComesBackWhereItWas)
{
    QtPromptsOverAMainWindow prompts;
    QWidget &main = prompts.main;
    const QRect available = main.screen()->availableGeometry();
    // Loads a window, shows it, runs the step on it and unloads it, then returns the frame it had
    // after the step. The pointer serves to name the type and is never read.
    const auto showing = [&main]<typename T>(T *, std::function<void(QWidget *)> step) {
        QRect frame;
        OnShow watch([&](QWidget *w) {
            step(w);
            frame = w->frameGeometry();
        });
        T &window = platform::forms::Get<T>();
        window.installEventFilter(&watch);
        platform::ui().showModal(&window, &main);
        window.removeEventFilter(&watch);
        // The next Get makes a new object, so a place that comes back must have been kept outside
        // the window.
        platform::forms::Unload<T>();
        return frame;
    };
    const auto moveTo = [](QPoint place) {
        return [place](QWidget *w) {
            // As a window manager moves it: the widget only hears of it.
            w->windowHandle()->setFramePosition(place);
            // Without this the frame would be read before the widget had heard of its move.
            QApplication::processEvents();
        };
    };
    const auto stay = [](QWidget *) {};
    const auto both = [&]<typename T>(T *kind) {
        const QRect first = showing(kind, stay);
        // Shown twice without a move, so the second loading must come to the same place as the
        // first.
        EXPECT_EQ(showing(kind, stay), first) << "never moved";
        const QRect moved = showing(kind, moveTo({37, 215}));
        EXPECT_EQ(moved.topLeft(), QPoint(37, 215));
        // The owner moves away, which must not drag the remembered place along with it.
        main.move(300, 150);
        EXPECT_EQ(showing(kind, stay), moved);
        EXPECT_EQ(showing(kind, stay), moved) << "a second time";
        // Puts the window's top left corner 100 and 80 pixels short of the far corner. A window of
        // 300 x 200 then hangs over the right and bottom edges.
        showing(kind, moveTo(available.bottomRight() - QPoint(100, 80)));
        const QRect partlyOff = showing(kind, stay);
        EXPECT_TRUE(available.contains(partlyOff));
        // It is moved in just as far as needed, so its far corner meets that of the free area.
        EXPECT_EQ(partlyOff.bottomRight(), available.bottomRight());
        // Puts the owner back where it began, for the other kind of window.
        main.move(100, 100);
    };
    {
        SCOPED_TRACE("dialog");
        // A null pointer is enough, since it does no more than pick the window type.
        both(static_cast<frmSmallDialog *>(nullptr));
    }
    {
        SCOPED_TRACE("window");
        both(static_cast<frmSmallWindow *>(nullptr));
    }
}
