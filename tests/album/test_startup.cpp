/*
 * Runs the program's start-up with chosen command lines and last-file settings, then checks which
 * family file is open, what the user was told and which windows are left. Answers and window
 * scripts are queued before start(), because messages and modal windows come up while
 * album::Main() is still running. Splitting the command line and composing the credits are tested
 * as plain functions without the fixture. The splash window is also made directly, to test its
 * keys, clicks and colours.
 */
#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"
#include "ui_frmOpenAlbumDialog.h"
#include "ui_frmSplash.h"

#include "album/frmOpenAlbumDialog.h"
#include "album/frmSplash.h"
#include "album/shared.h"
#include "album/startup.h"
#include "platform/app/program.h"
#include "platform/forms/registry.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMessageBox>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCoreApplication>

namespace albumtest {
namespace {

using platform::Answer;
using platform::forms::IsLoaded;
using testsupport::Prompt;

struct SplitCase {
    const char *commandLine;
    int maxArgs;
    QStringList words; // without the empty element 0
};

// The result carries an empty element 0, so the first word sits at index 1. The limit counts words
// and not that element: "one two three" with a limit of 2 gives "", "one", "two", and the rest is
// dropped. Quotes have no meaning at this stage; a quoted path with a blank is split and keeps its
// marks.
TEST(SplitCommandLine, FindsWordsBetweenBlanksAndTabsUpToTheLimit)
{
    const SplitCase cases[] = {
        {"", 10, {}},
        {"   ", 10, {}},
        {"family.kvx", 10, {"family.kvx"}},
        {"  /My Albums/family.kvx ", 10, {"/My", "Albums/family.kvx"}},
        {"a\tb  c", 10, {"a", "b", "c"}},
        {"\"/x y/f.kvx\"", 10, {"\"/x", "y/f.kvx\""}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"one two three", 2, {"one", "two"}},
    };
    for (const SplitCase &c : cases) {
        const QStringList result = album::SplitCommandLine(QString::fromUtf8(c.commandLine), c.maxArgs);
        // Fatal, because first() below needs at least one element.
        ASSERT_FALSE(result.isEmpty()) << c.commandLine;
        EXPECT_EQ(result.first(), QString()) << c.commandLine;
        EXPECT_EQ(result.mid(1), c.words) << c.commandLine;
    }
}

TEST(Credits, NameTheYearOnLinesSeparatedByCrLf)
{
    const QString credits = album::ComposeCredits(2031);
    EXPECT_TRUE(credits.contains(QStringLiteral("2031")));
    EXPECT_TRUE(credits.contains(QStringLiteral("\r\n")));
    // Matches a line feed that follows anything but a carriage return: "a\nb" would be caught,
    // "a\r\nb" passes.
    EXPECT_FALSE(credits.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
}

// Adds the start-up call and a script for the welcome window. m_welcomeSeen is set by the script
// itself, so it tells a welcome that really came from one that was only prepared.
class StartUp : public AlbumTest {
protected:
    // Runs the program's start-up; a welcome window, if one comes, is
    // answered with its Cancel button.
    void start(const QString &commandLine)
    {
        album::setCommandLine(commandLine);
        album::Main();
    }
    // Call this before start(): it queues the script for a modal window that opens inside
    // album::Main().
    void expectWelcome()
    {
        ui->modal([this](QWidget *w) {
            auto *welcome = qobject_cast<album::frmOpenAlbumDialog *>(w);
            // A fatal check leaves only this lambda, so another kind of window ends the script
            // with m_welcomeSeen still false.
            ASSERT_NE(welcome, nullptr);
            m_welcomeSeen = true;
            EXPECT_TRUE(window().isVisible()) << "the empty main window stands behind the welcome";
            EXPECT_EQ(
                welcome->form()->lblWelcome->text(),
                QStringLiteral("Welcome to Kelvoran! To create a new family file, click Create. If you want "
                               "to open an existing family file, click Open. If you want to open the test "
                               "file, containing an imaginary cat family, click Cats."));
            welcome->form()->cmdCancel->click();
            EXPECT_FALSE(welcome->isVisible());
        });
    }
    // A welcome nobody scripted fails the test on its own.
    bool welcomeShown() const { return m_welcomeSeen; }
    bool m_welcomeSeen = false;
    QString caption() { return window().windowTitle(); }
    static QString title() { return platform::app::title(); }
};

TEST_F(StartUp, OpensTheFileNamedOnTheCommandLineAndLeavesTheLastFileSetting)
{
    const QString named = newFamilyFile(QStringLiteral("named.kvx"));
    const QString last = newFamilyFile(QStringLiteral("last.kvx"));
    // Both files exist, so the choice between them is a matter of precedence: the command line
    // wins, and the setting must still name last.kvx afterwards.
    setSetting(QStringLiteral("LastFamilyFile"), last);

    start(named);

    EXPECT_FALSE(welcomeShown());
    EXPECT_TRUE(store::session().blnFamilyFileOpen);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, named);
    EXPECT_EQ(caption(), title() + QStringLiteral(" - named.kvx"));
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), last);
    EXPECT_FALSE(IsLoaded<album::frmSplash>());
    EXPECT_TRUE(window().isVisible());
}

TEST_F(StartUp, JoinsAPathOfSeveralWordsWithSingleBlanksAndDropsItsQuotes)
{
    QDir(scratch.path()).mkdir(QStringLiteral("My Albums"));
    const QString path = newFamilyFile(QStringLiteral("My Albums/our family.kvx"));
    const QString folder = scratch.path();

    // All three spellings must lead to the same path. In the last one the quotes around Albums go
    // and the three blanks before family.kvx shrink to one, since only the words survive the
    // splitting.
    for (const QString &commandLine :
         {folder + QStringLiteral("/My Albums/our family.kvx"),
          QLatin1Char('"') + folder + QStringLiteral("/My Albums/our family.kvx\""),
          folder + QStringLiteral("/My \"Albums\"/our   family.kvx")}) {
        start(commandLine);
        EXPECT_EQ(store::session().strOpenFamilyFilePath, path) << commandLine.toStdString();
        EXPECT_FALSE(welcomeShown());
        // Takes the windows down, then closes the connection and resets the flag, so the next
        // round starts with no family file open.
        platform::forms::UnloadAll();
        store::session().cnnFamilyFile->close();
        store::session().blnFamilyFileOpen = false;
    }
}

TEST_F(StartUp, FallsBackToTheLastFileWhenTheCommandLineFileCannotBeOpened)
{
    const QString last = newFamilyFile(QStringLiteral("last.kvx"));
    setSetting(QStringLiteral("LastFamilyFile"), last);
    const QString missing = scratch.file(QStringLiteral("gone.kvx"));
    ui->answer(Answer::OK); // the store's own report of the missing file

    start(missing);

    // One message only: the missing file is reported, while the step to the last file is silent.
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(
        ui->messages().first().startsWith(QStringLiteral("Couldn't find the family file ") + missing));
    EXPECT_FALSE(welcomeShown());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, last);
    EXPECT_EQ(caption(), title() + QStringLiteral(" - last.kvx"));
}

TEST_F(StartUp, ShowsTheWelcomeWindowOverTheEmptyMainWindowWhenNoFileOpens)
{
    expectWelcome();
    start(QString());

    EXPECT_TRUE(welcomeShown());
    EXPECT_FALSE(store::session().blnFamilyFileOpen);
    EXPECT_EQ(caption(), title());
    EXPECT_FALSE(IsLoaded<album::frmSplash>());
    EXPECT_FALSE(IsLoaded<album::frmOpenAlbumDialog>()) << "the welcome window lives only during start-up";
    // New works without a family file and the GEDCOM import needs one, so the two menu entries
    // together show the state with no file open.
    EXPECT_TRUE(window().form()->mnuFileNew->isEnabled());
    EXPECT_FALSE(window().form()->mnuImportGEDCOM->isEnabled());
}

TEST_F(StartUp, ShowsTheWelcomeWindowWhenTheLastFileIsGoneToo)
{
    setSetting(QStringLiteral("LastFamilyFile"), scratch.file(QStringLiteral("last.kvx")));
    // One answer for each file that is tried, the command line's first and the last file second;
    // the messages are checked in that order below.
    ui->answer(Answer::OK).answer(Answer::OK);
    expectWelcome();

    start(scratch.file(QStringLiteral("first.kvx")));

    ASSERT_EQ(ui->messages().size(), 2);
    EXPECT_TRUE(ui->messages()[0].contains(QStringLiteral("first.kvx")));
    EXPECT_TRUE(ui->messages()[1].contains(QStringLiteral("last.kvx")));
    EXPECT_TRUE(welcomeShown());
}

TEST_F(StartUp, ALastFileWhosePicturesCannotBeReadIsReportedAndTheWelcomeWindowComes)
{
    const QString path = newFamilyFile(QStringLiteral("damaged.kvx"));
    addPictures(path, 3);
    damagePictureTable(path);
    setSetting(QStringLiteral("LastFamilyFile"), path);
    ui->answer(Answer::OK);
    expectWelcome();

    start(QString());

    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().startsWith(QStringLiteral("The family file ") + path +
                                                  QStringLiteral(" is damaged: its picture records cannot "
                                                                 "be read.\r\n\r\n")));
    EXPECT_EQ(ui->prompts().front().title, QStringLiteral("Damaged Family File"));
    EXPECT_TRUE(welcomeShown());
    // A file that fails at its pictures must not stay half open: the flag, the recordset, the
    // frame title and the caption all show the state without a file.
    EXPECT_FALSE(store::session().blnFamilyFileOpen);
    EXPECT_FALSE(album::rstAlbumTOC->isOpen());
    EXPECT_EQ(window().form()->fraTOC->title(), QStringLiteral("Picture List"));
    EXPECT_EQ(caption(), title());
    EXPECT_FALSE(IsLoaded<album::frmSplash>());
}

TEST_F(StartUp, AFailedOpeningLeavesNoQueryNameOnTheListFrame)
{
    const QString good = newFamilyFile(QStringLiteral("good.kvx"));
    start(good);
    // Makes sure the query name was there before the failure; otherwise the bare title at the end
    // would prove nothing.
    ASSERT_EQ(window().form()->fraTOC->title(), QStringLiteral("Picture List - [Initial]"));
    // A step that fails after the shared connection was closed.
    const store::UpgradeChain chain = store::InstallUpgradeChain(
        {{QStringLiteral("9.9"), [] { throw platform::Error(5, QStringLiteral("Step failed")); }}});
    ui->answer(Answer::OK);

    EXPECT_FALSE(store::OpenFamilyFile(good));
    // The installed chain outlasts this test's own objects, so the former one goes back at once.
    // The check above is not fatal, which means this line is reached even when the opening wrongly
    // succeeds.
    store::InstallUpgradeChain(chain);

    EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(window().form()->fraTOC->title(), QStringLiteral("Picture List"));
}

TEST_F(StartUp, CatsInTheWelcomeWindowOpensTheSampleFile)
{
    // A new family file under the sample's name is enough, as the test looks at which path is
    // opened and not at the cats in it.
    const QString sample = newFamilyFile(QStringLiteral("dododiro.kvx"));
    ui->modal([this](QWidget *w) {
        m_welcomeSeen = true;
        qobject_cast<album::frmOpenAlbumDialog *>(w)->form()->cmdCats->click();
        EXPECT_FALSE(w->isVisible());
    });
    ui->answer(Answer::OK); // the note about the backup copy

    start(QString());

    EXPECT_EQ(store::session().strOpenFamilyFilePath, sample);
    // The caption carries the full path here, while a start from the command line or the last-file
    // setting shows the bare file name. A file chosen this way also becomes the last file, unlike
    // one named on the command line.
    EXPECT_EQ(caption(), title() + QStringLiteral(" - ") + sample);
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), sample);
}

TEST_F(StartUp, SplashShowsTheVersionAndCreditsAndAKeyClosesIt)
{
    // Set before the splash is created, so that its label can take the text over.
    album::strCredits = album::ComposeCredits(2030);
    album::frmSplash &splash = platform::forms::Get<album::frmSplash>();
    EXPECT_EQ(splash.form()->lblVersion->text(), QStringLiteral("Version ") + platform::app::versionText());
    EXPECT_EQ(splash.form()->lblCopyright->text(), album::strCredits);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    splash.show();

    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&splash, &key);
    // Lets an unload that waits in the event queue happen before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsLoaded<album::frmSplash>());
    album::UnloadSplash(); // the start-up's own unload finds nothing left
}

TEST_F(StartUp, OnlyAClickOnTheSplashFrameItselfClosesIt)
{
    // Sends a press straight to one widget, with the global position worked out from the local
    // one. Qt passes a mouse press that a widget ignores on to its parents, so a press on the logo
    // or a label can still reach the frame and must not count as one on the frame itself.
    const auto click = [](QWidget *on, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, on->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(on, &press);
        QCoreApplication::processEvents();
    };
    album::frmSplash &splash = platform::forms::Get<album::frmSplash>();
    splash.show();
    Ui::frmSplash &f = *splash.form();
    for (QWidget *inside : std::initializer_list<QWidget *>{f.imgLogo, f.lblProductName, f.lblCopyright}) {
        click(inside, inside->rect().center());
        ASSERT_TRUE(IsLoaded<album::frmSplash>()) << inside->objectName().toStdString();
    }
    // Close to the lower left corner: for a frame 200 pixels high the point is (2, 197).
    click(f.Frame1, QPoint(2, f.Frame1->height() - 3));
    EXPECT_FALSE(IsLoaded<album::frmSplash>());
}

} // namespace
} // namespace albumtest

namespace albumtest {
namespace {

// A message box over the splash is a child of it, as the prompt seam makes it.
TEST_F(StartUp, AMessageBoxOverTheSplashKeepsTheNormalColours)
{
    album::frmSplash &splash = platform::forms::Get<album::frmSplash>();
    splash.show();
    QMessageBox box(&splash);
    box.setText(QStringLiteral("Couldn't find the family file."));
    box.show();
    QApplication::processEvents();

    const QColor peach(0xFF, 0xE0, 0xC0);
    // Reads a pixel near the corner of the widget as it is painted, so the test judges the colour
    // on the screen and not a palette or style sheet setting.
    const auto background = [](QWidget *w) { return w->grab().toImage().pixelColor(1, 1); };
    // Shows that the splash does paint its labels peach, which gives the inequality below its
    // meaning.
    EXPECT_EQ(background(splash.form()->lblCopyright), peach);
    // This is the object name Qt gives to the text label inside a QMessageBox.
    auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(background(text), peach);
    EXPECT_EQ(background(text), background(&box));
    box.hide();
}

} // namespace
} // namespace albumtest
