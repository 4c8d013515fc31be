/*
 * Drives the browser, setup picker, confirmation, folder picker and FTP windows through their
 * controls, mostly against small sites written to a scratch folder. A modal window is scripted in
 * advance: a callback queued with ui->modal runs when the window comes up, so the script of an
 * inner window is queued before the click that opens it. Pages load in their own time, so the
 * tests poll with short pauses and a limit before they check. WebBrowser() hands out one shared
 * window that Close merely hides, and TearDown unloads it with the other forms so that its history
 * does not reach the next test.
 */
#include "platform/app/browser_engine.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/app/textfile.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "site/wizard/frmConfirm.h"
#include "site/wizard/frmSelFolder.h"
#include "site/wizard/frmSelectSetup4Browser.h"
#include "site/wizard/frmUpload.h"
#include "site/wizard/frmWebBrowser.h"
#include "site/wizard/style_sample.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "tests/site/browser_support.h"
#include "tests/site/site_fixture.h"
#include "ui_frmConfirm.h"
#include "ui_frmSelFolder.h"
#include "ui_frmSelectSetup4Browser.h"
#include "ui_frmUpload.h"
#include "ui_frmWebBrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWebEngineHistory>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>

using namespace site::wizard;
using platform::Answer;
using platform::ado::Recordset;

namespace {

class ViewerTest : public sitetest::SiteTest {
protected:
    void TearDown() override
    {
        // Windows that a test left loaded, such as the hidden browser, are unloaded before the
        // base class takes its own things down.
        platform::forms::UnloadAll();
        SiteTest::TearDown();
    }

    // Without a WHERE this renames every setup in the file, so it suits a file that has one. A
    // test that wants a second setup has to insert it after this call.
    void setSetup(const QString &name, const QString &folder)
    {
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE WebSiteInfo SET SetupName = ?, WebPageFolder = ?"), {name, folder});
    }

    // A two-page site: index.html links to two.html.
    QString writeSite(const QString &name)
    {
        // The two titles differ so that waitForTitle can tell which page is up, and the link has
        // an id for scripts to find it by.
        const QString folder = scratch.file(name);
        QDir().mkpath(folder);
        platform::app::WriteTextFile(
            folder + QStringLiteral("/index.html"),
            QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Index</title></head>"
                           "<body><a id=\"next\" href=\"two.html\">two</a></body></html>"));
        platform::app::WriteTextFile(
            folder + QStringLiteral("/two.html"),
            QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Two</title></head>"
                           "<body>two</body></html>"));
        return folder;
    }

    // Waits for up to 100 rounds of 100 ms, about ten seconds. When time runs out it returns the
    // title the page has by then, so a failed comparison shows where the browser stood.
    static QString waitForTitle(frmWebBrowser &browser, const QString &title)
    {
        for (int i = 0; i < 100; ++i) {
            if (browser.webWindow()->title() == title)
                return title;
            sitetest::pause(100);
        }
        return browser.webWindow()->title();
    }
};

} // namespace

TEST_F(ViewerTest, SetupPickerWithoutASetupSaysSoAndKeepsOKDisabled)
{
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM WebSiteInfo"));
    Recordset rst;
    // Two replies are queued for one call: the OK for the message and the script for the picker,
    // which is shown even though there is nothing to pick.
    ui->answer(Answer::OK).modal([](QWidget *w) {
        Ui::frmSelectSetup4Browser &f = *static_cast<frmSelectSetup4Browser &>(*w).form();
        EXPECT_FALSE(f.cmdOK->isEnabled());
        f.cmdCancel->click();
    });
    ShowSelectSetup4Browser(nullptr, rst);
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("No web site setup is currently defined. Without a setup, "
                                         "Kelvoran does not not know where is ")});
    EXPECT_FALSE(platform::forms::IsLoaded<frmSelectSetup4Browser>());
}

TEST_F(ViewerTest, SetupPickerForASiteNotBuiltShowsNoPage)
{
    // The folder is named but not created, which is what a setup looks like before its first
    // build.
    setSetup(QStringLiteral("Ann's site"), scratch.file(QStringLiteral("nothing")));
    Recordset rst;
    ui->modal([&](QWidget *w) {
        Ui::frmSelectSetup4Browser &f = *static_cast<frmSelectSetup4Browser &>(*w).form();
        EXPECT_EQ(f.dblSetups->text(), QStringLiteral("Ann's site"));
        ui->answer(Answer::OK);
        f.cmdOK->click();
        EXPECT_TRUE(ui->last().icon() == platform::mb::Information);
        f.cmdCancel->click();
    });
    ShowSelectSetup4Browser(nullptr, rst);
    EXPECT_EQ(ui->messages(),
              QStringList{QStringLiteral("Your web pages are not yet created.  To create them, use "
                                         "Web > Create Web Pages.")});
    // Not merely hidden: the browser must not have been loaded at all for a site without pages.
    EXPECT_FALSE(platform::forms::IsLoaded<frmWebBrowser>());
    EXPECT_TRUE(rst.isOpen()); // stays open, the chosen setup current
}

TEST_F(ViewerTest, SetupPickerOpensABuiltSitesIndexInTheBrowserWhoseCaptionFollowsThePage)
{
    // A quote in the name still finds the folder.
    const QString folder = writeSite(QStringLiteral("O'Brien site"));
    setSetup(QStringLiteral("O'Brien"), folder);
    Recordset rst;
    ui->modal([&](QWidget *w) {
        Ui::frmSelectSetup4Browser &f = *static_cast<frmSelectSetup4Browser &>(*w).form();
        // Queued inside the picker's script, ahead of the cmdOK click further down, because that
        // click brings up the browser and this code runs within it.
        ui->modal([&](QWidget *b) {
            auto &browser = static_cast<frmWebBrowser &>(*b);
            Ui::frmWebBrowser &bf = *browser.form();
            browser.show(); // as the modal showing does
            ASSERT_EQ(waitForTitle(browser, QStringLiteral("Index")), QStringLiteral("Index"));
            EXPECT_EQ(browser.webWindow()->url(),
                      QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
            EXPECT_EQ(browser.windowTitle(),
                      QStringLiteral("Web Browser - ") + browser.webWindow()->url().toString());
            // The index is the first page this window has shown, so there is no step to go back or
            // forward to.
            EXPECT_FALSE(bf.cmdBack->isEnabled());
            EXPECT_FALSE(bf.cmdFwd->isEnabled());

            const QUrl index = QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
            const QUrl two = QUrl::fromLocalFile(folder + QStringLiteral("/two.html"));
            browser.Navigate(two);
            ASSERT_EQ(waitForTitle(browser, QStringLiteral("Two")), QStringLiteral("Two"));
            EXPECT_TRUE(bf.cmdBack->isEnabled());
            bf.cmdBack->click();
            // After Back the test waits for the address, since the click returns before the engine
            // has moved.
            for (int i = 0; i < 100 && browser.webWindow()->url() != index; ++i)
                sitetest::pause(100);
            EXPECT_EQ(browser.webWindow()->url(), index);
            // Going back keeps the page that was left as a step ahead.
            EXPECT_TRUE(bf.cmdFwd->isEnabled());

            // Following a link: the caption names the new page.
            sitetest::evaluate(*browser.webWindow()->page(),
                               QStringLiteral("document.getElementById('next').click()"));
            // The link leads to a page that was already visited, so it is the return of the
            // address from index to two that shows the click worked.
            for (int i = 0; i < 100 && browser.webWindow()->url() != two; ++i)
                sitetest::pause(100);
            EXPECT_EQ(browser.windowTitle(), QStringLiteral("Web Browser - ") + two.toString());
            bf.cmdClose->click();
            EXPECT_FALSE(browser.isVisible());
        });
        f.cmdOK->click();
        // Closing the browser brings control back to the picker, which is still open and has to be
        // ended by itself.
        f.cmdCancel->click();
    });
    ShowSelectSetup4Browser(nullptr, rst);
    EXPECT_TRUE(ui->messages().isEmpty());
    // Closing only hid the browser, for the next caller to show again.
    ASSERT_TRUE(platform::forms::IsLoaded<frmWebBrowser>());
}

// One browser window serves every site, family file, help page and sample,
// but Back never leads from one opening to what an earlier one showed.
TEST_F(ViewerTest, EachOpeningOfTheBrowserStartsItsHistoryAtItsOwnPage)
{
    const QString source = QDir::cleanPath(QStringLiteral(KELVORAN_SOURCE_DIR));
    // Help and the style samples are looked up under the program folder, so it has to point at the
    // source tree before the table of cases asks for their addresses.
    platform::app::setProgramFolder(source);
    const QString first = writeSite(QStringLiteral("first family"));
    const QString second = writeSite(QStringLiteral("second family"));
    const auto index = [](const QString &folder) {
        return QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
    };

    // The window on its start page, once loaded: Back and Forward as they
    // stand there, and the number of steps in its history. A step on to a
    // second page follows, for the next opening to leave behind.
    struct Opened {
        // The starting values are the opposite of what is expected, so a case whose window script
        // does not run fails instead of passing by default.
        bool back = true, forward = true;
        int steps = 0;
    };
    // Has to be called with the browser already sent to start. It waits until the address is right
    // and the history has shrunk to one step, because either can come before the other, then notes
    // the state and takes one step on.
    const auto onStart = [&](const QUrl &start) {
        frmWebBrowser &browser = WebBrowser();
        QWebEngineView &view = *browser.webWindow();
        for (int i = 0; i < 100 && (view.url() != start || view.history()->count() != 1); ++i)
            sitetest::pause(100);
        EXPECT_EQ(view.url(), start);
        // Noted before the step below, which turns Back on.
        const Opened opened{browser.form()->cmdBack->isEnabled(), browser.form()->cmdFwd->isEnabled(),
                            int(view.history()->count())};
        // For the two written sites this is the two.html beside the index. A start page with no
        // such neighbour, judged by whether the file exists, goes on to the first site's index
        // instead.
        const QUrl next = start.resolved(QUrl(QStringLiteral("two.html")));
        browser.Navigate(QFileInfo::exists(next.toLocalFile()) ? next : index(first));
        // Waiting here makes sure that the step really is in the history when the next case
        // begins; otherwise that case would have nothing to leave behind.
        for (int i = 0; i < 100 && !browser.form()->cmdBack->isEnabled(); ++i)
            sitetest::pause(100);
        EXPECT_TRUE(browser.form()->cmdBack->isEnabled());
        return opened;
    };
    const auto browserScript = [&](const QUrl &start, Opened &opened) {
        // The callback runs after browserScript has returned, so the address is copied into it.
        // The result is written through the reference, so the caller's Opened has to live until
        // the window has closed.
        return [&, start](QWidget *b) {
            opened = onStart(start);
            static_cast<frmWebBrowser &>(*b).form()->cmdClose->click();
        };
    };

    // The confirmation window's View My Web Pages, after a build.
    const auto viewMyWebPages = [&](const QUrl &start, Opened &opened) {
        // Two levels of windows: the confirmation's script queues the browser's script, then
        // cmdBrowser opens the browser, and cmdOK ends the confirmation once the browser is
        // closed.
        ui->modal([&](QWidget *w) {
            ui->modal(browserScript(start, opened));
            auto &confirm = static_cast<frmConfirm &>(*w);
            confirm.form()->cmdBrowser->click();
            confirm.form()->cmdOK->click();
        });
        // ShowConfirm wants the folder, so the file name and the slash before it are cut off:
        // /x/index.html becomes /x.
        ShowConfirm(start.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toLocalFile());
    };
    struct Case {
        const char *caller;
        QUrl start;
        std::function<void(const QUrl &, Opened &)> open;
    };
    // The order counts. Each case starts from the history the one before has left in the shared
    // window, and the last returns to a site shown earlier, whose old steps must not come back.
    const Case cases[] = {
        {"View My Web Pages of the first file's build", index(first), viewMyWebPages},
        {"the setup picker of another file", index(second),
         [&](const QUrl &start, Opened &opened) {
             setSetup(QStringLiteral("Second"), second);
             Recordset rst;
             ui->modal([&](QWidget *w) {
                 ui->modal(browserScript(start, opened));
                 Ui::frmSelectSetup4Browser &f = *static_cast<frmSelectSetup4Browser &>(*w).form();
                 f.cmdOK->click();
                 f.cmdCancel->click();
             });
             ShowSelectSetup4Browser(nullptr, rst);
         }},
        {"Help", QUrl::fromLocalFile(source + QStringLiteral("/help/default.htm")),
         [&](const QUrl &start, Opened &opened) {
             // Help is not modal here, so the call returns with the window up and onStart is
             // called directly instead of from a queued script.
             ShowHelp(nullptr);
             opened = onStart(start);
             WebBrowser().form()->cmdClose->click();
         }},
        {"the wizard's View Sample", StyleSampleUrl(1),
         [&](const QUrl &start, Opened &opened) {
             ui->modal(browserScript(start, opened));
             ShowStyleSample(nullptr, start);
         }},
        {"View My Web Pages again", index(first), viewMyWebPages},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller);
        Opened opened;
        // Each opening fills opened before it returns, so the three checks below can follow at
        // once.
        c.open(c.start, opened);
        EXPECT_FALSE(opened.back);
        EXPECT_FALSE(opened.forward);
        EXPECT_EQ(opened.steps, 1);
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(u'|').toStdString();
    platform::app::setProgramFolder(QString());
}

// The row the list highlights is the one answered for, chosen by the keys as
// much as by the mouse.
TEST_F(ViewerTest, SetupPickerAnswersForTheRowChosenWithTheKeys)
{
    setSetup(QStringLiteral("Ann"), scratch.file(QStringLiteral("nothing")));
    const QString cats = writeSite(QStringLiteral("cats"));
    // Added after setSetup, whose UPDATE would have given this row Ann's name and folder as well.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("INSERT INTO WebSiteInfo (SetupName, WebPageFolder) VALUES (?, ?)"),
        {QStringLiteral("Cats"), cats});
    // Used twice, for Enter and for OK; it ends by closing the browser so that the picker gets
    // control back.
    const auto catsSiteShown = [&](QWidget *b) {
        auto &browser = static_cast<frmWebBrowser &>(*b);
        browser.show();
        EXPECT_EQ(waitForTitle(browser, QStringLiteral("Index")), QStringLiteral("Index"));
        EXPECT_EQ(browser.webWindow()->url(), QUrl::fromLocalFile(cats + QStringLiteral("/index.html")));
        browser.form()->cmdClose->click();
    };
    Recordset rst;
    ui->modal([&](QWidget *w) {
        Ui::frmSelectSetup4Browser &f = *static_cast<frmSelectSetup4Browser &>(*w).form();
        w->show(); // as the modal showing does
        // Key presses go to the list below, so the window has to be on the screen before it is
        // given the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        f.dblSetups->setFocus();
        ASSERT_EQ(f.dblSetups->text(), QStringLiteral("Ann"));

        // Down and Enter: Cats' site opens.
        ui->modal(catsSiteShown);
        QTest::keyClick(f.dblSetups, Qt::Key_Down);
        EXPECT_EQ(f.dblSetups->text(), QStringLiteral("Cats"));
        QTest::keyClick(f.dblSetups, Qt::Key_Return);
        // Nothing pending means that the queued browser script was used up, so the key press
        // itself opened the browser.
        EXPECT_EQ(ui->pending(), 0) << "Enter opened no browser";
        EXPECT_TRUE(ui->messages().isEmpty());

        // Up and OK: Ann's site was never built.
        QTest::keyClick(f.dblSetups, Qt::Key_Up);
        // The one OK for the message about the missing pages; Ann's folder was not created.
        ui->answer(Answer::OK);
        f.cmdOK->click();
        EXPECT_EQ(ui->messages(),
                  QStringList{QStringLiteral("Your web pages are not yet created.  To create them, use "
                                             "Web > Create Web Pages.")});

        // A row highlighted by code alone is still the one OK answers for.
        f.dblSetups->setText(QStringLiteral("Cats"));
        // The row was just set by code with no key or mouse event, so cmdOK has to read the list's
        // present row and not one remembered from an event.
        ui->modal(catsSiteShown);
        f.cmdOK->click();
        f.cmdCancel->click();
    });
    ShowSelectSetup4Browser(nullptr, rst);
    // The caller's recordset is left on the setup last answered for, so the caller can go on with
    // it after the picker has closed.
    EXPECT_EQ(rst.value(QStringLiteral("SetupName")).toString(), QStringLiteral("Cats"));
}

// The built site is a frame set: a link followed inside a frame is a step of
// the page's history as much as a new address is.
TEST_F(ViewerTest, BackAndForwardFollowTheStepsTakenInsideFrames)
{
    const QString folder = scratch.file(QStringLiteral("framed site"));
    QDir().mkpath(folder);
    // The frame pages get no title, because the title the window reports is that of the frame set
    // around them.
    const auto page = [&](const QString &name, const QString &body) {
        platform::app::WriteTextFile(folder + u'/' + name,
                                     QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") +
                                         body + QStringLiteral("</body></html>"));
    };
    // The left frame holds the link and the main frame is its target, so a click changes one frame
    // while the address and title of the whole page stay as they are.
    platform::app::WriteTextFile(
        folder + QStringLiteral("/index.html"),
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Site</title></head>"
                       "<frameset cols=\"30%,70%\"><frame name=\"left\" src=\"left.html\">"
                       "<frame name=\"main\" src=\"main.html\"></frameset></html>"));
    page(QStringLiteral("left.html"),
         QStringLiteral("<a id=\"pics\" href=\"pics.html\" target=\"main\">pictures</a>"));
    page(QStringLiteral("main.html"), QStringLiteral("main"));
    page(QStringLiteral("pics.html"), QStringLiteral("pictures"));

    frmWebBrowser &browser = WebBrowser();
    Ui::frmWebBrowser &f = *browser.form();
    browser.show();
    browser.Navigate(QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
    ASSERT_EQ(waitForTitle(browser, QStringLiteral("Site")), QStringLiteral("Site"));
    QWebEnginePage &engine = *browser.webWindow()->page();
    // Since the outer address does not change, the test asks the main frame for its own and keeps
    // the last part: a path ending in /pics.html gives pics.html.
    const QString mainFrame = QStringLiteral("window.frames['main'].location.pathname.split('/').pop()");
    // Polls for about ten seconds, then asks once more and returns the answer, so that a failure
    // names the page the frame was really on.
    const auto mainShows = [&](const QString &name) {
        for (int i = 0; i < 100 && sitetest::evaluate(engine, mainFrame).toString() != name; ++i)
            sitetest::pause(100);
        return sitetest::evaluate(engine, mainFrame).toString();
    };
    // The frames load after the outer title is known, so the buttons are read once the main frame
    // has its first page.
    ASSERT_EQ(mainShows(QStringLiteral("main.html")), QStringLiteral("main.html"));
    EXPECT_FALSE(f.cmdBack->isEnabled());
    EXPECT_FALSE(f.cmdFwd->isEnabled());

    // The user's own click: a step a script takes alone is one Back skips.
    const QVariantList box =
        sitetest::evaluate(engine,
                           QStringLiteral("(function () { const r = window.frames['left'].document"
                                          ".getElementById('pics').getBoundingClientRect();"
                                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
            .toList();
    // The link's centre was measured from the corner of the left frame. That frame begins at the
    // top left of the page, so the same two numbers serve as a point in the whole view.
    ASSERT_EQ(box.size(), 2);
    // The click goes to the view's focus proxy, the inner widget that takes input for the engine;
    // the view itself does not pass it on to the page.
    QTest::mouseClick(browser.webWindow()->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
    // The buttons as Back and Forward stand once the main frame shows the page.
    const auto stepsAfter = [&](const QString &name) {
        // Two waits in a row: first for the frame to show the page, then up to five seconds for
        // the buttons to agree with the history. The value returned comes from the buttons, so
        // buttons that lag behind for good still fail the test.
        EXPECT_EQ(mainShows(name), name);
        const QWebEngineHistory &history = *browser.webWindow()->history();
        for (int i = 0; i < 50 && (f.cmdBack->isEnabled() != history.canGoBack() ||
                                   f.cmdFwd->isEnabled() != history.canGoForward());
             ++i)
            sitetest::pause(100);
        return std::pair(f.cmdBack->isEnabled(), f.cmdFwd->isEnabled());
    };
    // The pair is Back, then Forward. One step in gives true and false, going back turns them
    // round, and going forward restores them.
    EXPECT_EQ(stepsAfter(QStringLiteral("pics.html")), std::pair(true, false));
    f.cmdBack->click();
    EXPECT_EQ(stepsAfter(QStringLiteral("main.html")), std::pair(false, true));
    f.cmdFwd->click();
    EXPECT_EQ(stepsAfter(QStringLiteral("pics.html")), std::pair(true, false));
}

// A link the user follows while the start page is still loading (a big
// site's frame set): the start page's own load never ends, and Back must
// still lead to it.
TEST_F(ViewerTest, ALinkFollowedBeforeTheStartPageEndsLoadingLeadsBackToIt)
{
    const QString folder = writeSite(QStringLiteral("early"));
    // A picture read from a pipe nobody writes to keeps the page loading.
    const QString pipe = folder + QStringLiteral("/loading.png");
    // Opening a pipe for reading waits for a writer, and none comes while the page is up, so the
    // picture neither arrives nor fails.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto release = qScopeGuard([&] {
        // Opening and closing the writing end gives a waiting reader its end of file. O_NONBLOCK
        // makes the open fail at once when nobody is reading, where it would otherwise hang, and
        // the guard runs as well when an assertion leaves the test early.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    // Replaces the index that writeSite made. The link is a block 200 pixels high, so a click near
    // the top of the page is sure to hit it.
    platform::app::WriteTextFile(
        folder + QStringLiteral("/index.html"),
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Index</title></head><body>"
                       "<a id=\"next\" href=\"two.html\" style=\"display:block;height:200px\">two</a>"
                       "<img src=\"loading.png\"></body></html>"));
    const QUrl index = QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
    const QUrl two = QUrl::fromLocalFile(folder + QStringLiteral("/two.html"));
    frmWebBrowser &browser = WebBrowser();
    QWebEngineView &view = *browser.webWindow();
    bool loaded = false;
    // Connected before the page is opened, so that an early end of loading would be noticed.
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &browser, [&] { loaded = true; });
    ShowWebBrowser(index, nullptr, false);
    ASSERT_EQ(waitForTitle(browser, QStringLiteral("Index")), QStringLiteral("Index"));
    const QString linkPlaced =
        QStringLiteral("document.getElementById('next').getBoundingClientRect().height");
    // The title can be known before the page is laid out. A measured height of 200 says that the
    // link has its place and can be clicked.
    for (int i = 0; i < 100 && sitetest::evaluate(*view.page(), linkPlaced).toInt() != 200; ++i)
        sitetest::pause(100);
    // The case depends on this: had the page finished loading, the rest would test an ordinary
    // link.
    ASSERT_FALSE(loaded);

    // The point 50,50 lies inside the link, which begins at the page's margin and is 200 high.
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
    // Waits for both signs, because the address and the button need not change at the same moment.
    for (int i = 0; i < 100 && (view.url() != two || !browser.form()->cmdBack->isEnabled()); ++i)
        sitetest::pause(100);
    EXPECT_EQ(view.url(), two);
    EXPECT_TRUE(browser.form()->cmdBack->isEnabled());
    // Two steps, the start page and the page after it: the start page counts although its loading
    // did not end.
    EXPECT_EQ(view.history()->count(), 2);
    browser.form()->cmdBack->click();
    for (int i = 0; i < 100 && view.url() != index; ++i)
        sitetest::pause(100);
    EXPECT_EQ(view.url(), index);
}

// Without its sandbox (as root) the browser window reaches no server: not
// for a picture of a page, nor for a page of its own.
TEST_F(ViewerTest, BrowserWithoutItsSandboxFetchesNothingFromTheNetwork)
{
    // With the sandbox on, the rule tested here does not apply, so the test is skipped and not
    // passed.
    if (!platform::app::browserSandboxOff())
        GTEST_SKIP() << "the engine keeps its sandbox for this user";
    QTcpServer server;
    // With no port given the system picks a free one, which goes into the address below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString folder = scratch.file(QStringLiteral("site"));
    QDir().mkpath(folder);
    // The page reports on itself through its title: refused when the picture fails, fetched when
    // it arrives. The test can then wait for an answer instead of guessing how long a request
    // takes.
    platform::app::WriteTextFile(
        folder + QStringLiteral("/index.html"),
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Index</title></head>"
                       "<body><img src=\"%1x.png\" onerror=\"document.title='refused'\" "
                       "onload=\"document.title='fetched'\"></body></html>")
            .arg(remote));

    frmWebBrowser &browser = WebBrowser();
    browser.show();
    // Returns at the first of three events: the load ends, someone connects to the server, or 30
    // seconds pass. The signals are connected before Navigate so that none is lost between the
    // two, and the timer keeps a silent engine from hanging the test.
    const auto waitForLoad = [&](const QUrl &url) {
        QEventLoop loop;
        QObject::connect(browser.webWindow(), &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        QObject::connect(&server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        browser.Navigate(url);
        loop.exec();
    };
    waitForLoad(QUrl::fromLocalFile(folder + QStringLiteral("/index.html")));
    EXPECT_EQ(waitForTitle(browser, QStringLiteral("refused")), QStringLiteral("refused"));
    // The server does not take up connections, so one that had been made would still be waiting
    // here.
    EXPECT_FALSE(server.hasPendingConnections());

    // Now the server's address is the page itself, where before it was just a picture within a
    // local page.
    waitForLoad(QUrl(remote));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(ViewerTest, BrowserLayoutFollowsTheWindowAndSurvivesATinyOne)
{
    frmWebBrowser &browser = WebBrowser();
    Ui::frmWebBrowser &f = *browser.form();
    browser.show();
    browser.resize(800, 600);
    // The layout is worked out from the window's size: 800 less 8 leaves 792 for the page. The
    // status line ends 2 above the bottom, the page ends 2 above the status line, and Close keeps
    // 8 from the right edge.
    EXPECT_EQ(f.webWindow->width(), 792);
    EXPECT_EQ(f.lblStatusLine->y(), 600 - f.lblStatusLine->height() - 2);
    EXPECT_EQ(f.webWindow->height(), f.lblStatusLine->y() - f.webWindow->y() - 2);
    EXPECT_EQ(f.cmdClose->x(), 800 - 8 - f.cmdClose->width());
    EXPECT_EQ(f.cmdBack->pos(), QPoint(16, 8));
    // Here the same sums can fall below zero: with a button 80 wide, Close would stand at 20 - 8 -
    // 80 = -68. The layout has to stop at zero.
    browser.resize(20, 20);
    EXPECT_GE(f.webWindow->width(), 0);
    EXPECT_GE(f.webWindow->height(), 0);
    EXPECT_GE(f.cmdClose->x(), 0);
}

TEST_F(ViewerTest, ConfirmationOpensTheBuiltSiteAndStaysUntilOK)
{
    const QString folder = writeSite(QStringLiteral("site"));
    ui->modal([&](QWidget *w) {
        auto &confirm = static_cast<frmConfirm &>(*w);
        Ui::frmConfirm &f = *confirm.form();
        EXPECT_EQ(confirm.windowTitle(), QStringLiteral("Web Pages Created"));
        EXPECT_EQ(confirm.folder(), folder);
        // Room for a folder of three lines, clear of the next label.
        EXPECT_GE(f.lblConfirm_2->height(), 3 * QFontMetrics(f.lblConfirm_2->font()).lineSpacing());
        EXPECT_LT(f.lblConfirm_2->geometry().bottom(), f.lblConfirm_3->y());
        // Opening the browser from the confirmation runs this script inside the cmdBrowser click,
        // so the confirmation can be checked again right after that click.
        ui->modal([&](QWidget *b) {
            auto &browser = static_cast<frmWebBrowser &>(*b);
            EXPECT_EQ(waitForTitle(browser, QStringLiteral("Index")), QStringLiteral("Index"));
            browser.form()->cmdClose->click();
        });
        f.cmdBrowser->click();
        EXPECT_TRUE(platform::forms::IsLoaded<frmConfirm>());
        confirm.reject(); // Escape is no way out
        EXPECT_EQ(confirm.result(), QDialog::Rejected);
        EXPECT_TRUE(platform::forms::IsLoaded<frmConfirm>());
        f.cmdOK->click();
        // OK is the one way out that sets Accepted, and after it ShowConfirm returns with the
        // window unloaded.
        EXPECT_EQ(confirm.result(), QDialog::Accepted);
    });
    ShowConfirm(folder);
    EXPECT_FALSE(platform::forms::IsLoaded<frmConfirm>());
}

// However long and deep the folder, it shows whole on lines that fit the
// label, the label is as high as they need, and nothing below it is covered.
TEST_F(ViewerTest, ConfirmationShowsALongFolderWholeAboveWhatFollowsIt)
{
    // Three kinds of path: one that fits a line, one that can be broken at spaces and slashes, and
    // one with 150 letters in a row that has no such place to break.
    const struct {
        QString folder;
        int lines; // at least
    } cases[] = {
        {QStringLiteral("/srv/site"), 1},
        {QStringLiteral("/home/margarethe/Documents/Family History/Web Sites/The Berg and Ottokar "
                        "Families/Published/December 2026/Second Edition with the Letters/site"),
         4},
        {QStringLiteral("/media/archive/") + QString(150, QLatin1Char('x')) + QStringLiteral("/site"), 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        frmConfirm confirm;
        // Taken before setFolder, which may make the window higher but must not make it wider.
        const QSize designed = confirm.size();
        confirm.setFolder(c.folder);
        confirm.show();
        const Ui::frmConfirm &f = *confirm.form();
        const QLabel *label = f.lblConfirm_2;
        EXPECT_EQ(confirm.folder(), c.folder);
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        // Joining the lines with nothing between them has to give the folder back, so a break may
        // add a line end but must not swallow a space or a slash.
        EXPECT_EQ(lines.join(QString()), c.folder);
        EXPECT_GE(lines.size(), c.lines);
        const QFontMetrics metrics(label->font());
        // Trimmed because a space kept at the end of a line may stick out of the label without
        // being seen.
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), label->width()) << line.toStdString();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_GE(label->height(), lines.size() * metrics.lineSpacing());
        // The three checks go down the window: the label ends above the next label, that one above
        // the button, and the button inside the window.
        EXPECT_LT(label->geometry().bottom(), f.lblConfirm_3->y());
        EXPECT_LT(f.lblConfirm_3->geometry().bottom(), f.cmdOK->y());
        EXPECT_LT(f.cmdOK->geometry().bottom(), confirm.height());
        EXPECT_EQ(confirm.width(), designed.width());
        // Equal limits mean a window of fixed size, so its height has to be right from the start;
        // the user cannot pull it larger.
        EXPECT_EQ(confirm.minimumSize(), confirm.maximumSize());
        confirm.hide();
    }
}

TEST_F(ViewerTest, FolderPickerWritesTheChosenFolderIntoTheBox)
{
    const QString root = scratch.file(QStringLiteral("out"));
    QDir().mkpath(root + QStringLiteral("/alpha"));
    QDir().mkpath(root + QStringLiteral("/beta"));
    QLineEdit box;
    box.setText(QStringLiteral("unchanged"));

    // Cancel changes nothing.
    PresetSelFolder(root);
    // Cancel has to give false and leave the text of the box alone, although the picker stood on a
    // valid folder.
    ui->modal([](QWidget *w) { static_cast<frmSelFolder &>(*w).form()->cmdCancel->click(); });
    EXPECT_FALSE(ShowSelFolder(nullptr, &box));
    EXPECT_EQ(box.text(), QStringLiteral("unchanged"));

    // Preset again because a preset serves one showing and the cancelled one has used it.
    PresetSelFolder(root);
    ui->modal([&](QWidget *w) {
        auto &picker = static_cast<frmSelFolder &>(*w);
        Ui::frmSelFolder &f = *picker.form();
        EXPECT_EQ(picker.Path(), QDir::cleanPath(root));
        EXPECT_EQ(picker.SelectedFolder(), QDir::cleanPath(root));
        // Matched by the end of the text, so the test holds whether an entry shows a bare name or
        // a longer path.
        const QList<QListWidgetItem *> beta =
            f.dirSelFolder->findItems(QStringLiteral("beta"), Qt::MatchEndsWith);
        ASSERT_EQ(beta.size(), 1);
        // The row is made current but not opened, so the picker still stands on root; OK has to
        // take the highlighted folder below it, giving root/beta.
        f.dirSelFolder->setCurrentItem(beta.front());
        f.cmdOK->click();
    });
    EXPECT_TRUE(ShowSelFolder(nullptr, &box));
    EXPECT_EQ(box.text(), QDir::cleanPath(root) + QStringLiteral("/beta"));

    // A second showing is not preset: it opens on the current folder.
    ui->modal([](QWidget *w) {
        // No PresetSelFolder came before this showing, so neither root nor the beta chosen last
        // may turn up.
        auto &picker = static_cast<frmSelFolder &>(*w);
        EXPECT_EQ(picker.Path(), QDir::cleanPath(QDir::currentPath()));
        picker.form()->cmdCancel->click();
    });
    ShowSelFolder(nullptr, &box);
}

TEST_F(ViewerTest, FolderPickerReportsAnUnreadableFolderAndAnUnavailableVolume)
{
    const QString root = scratch.file(QStringLiteral("out"));
    QDir().mkpath(root + QStringLiteral("/gone"));
    QLineEdit box;
    PresetSelFolder(root);
    ui->modal([&](QWidget *w) {
        auto &picker = static_cast<frmSelFolder &>(*w);
        Ui::frmSelFolder &f = *picker.form();
        const QList<QListWidgetItem *> gone =
            f.dirSelFolder->findItems(QStringLiteral("gone"), Qt::MatchEndsWith);
        ASSERT_EQ(gone.size(), 1);
        // The folder is removed after the list was filled, which leaves an entry for something
        // that is gone. Opening it has to bring the message and keep the picker where it was.
        f.dirSelFolder->setCurrentItem(gone.front());
        QDir(root).rmdir(QStringLiteral("gone"));
        ui->answer(Answer::OK);
        // The signal is sent directly and stands for a double click; the message has been answered
        // when this returns.
        emit f.dirSelFolder->itemDoubleClicked(gone.front());
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("cannot be read")));
        EXPECT_EQ(picker.Path(), QDir::cleanPath(root));

        // Kept so that the test can check that the drive box returns to it after the failed
        // choice.
        const int remembered = f.drvSelDrive->currentIndex();
        f.drvSelDrive->addItem(QStringLiteral("/kelvoran-no-such-volume"),
                               QStringLiteral("/kelvoran-no-such-volume"));
        ui->answer(Answer::OK);
        // Changing the index by code sets off the same check as a choice by the user, so the OK
        // has to be queued before it.
        f.drvSelDrive->setCurrentIndex(f.drvSelDrive->count() - 1);
        EXPECT_EQ(ui->last().title, QStringLiteral("Device not available"));
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        EXPECT_EQ(ui->last().text, QStringLiteral("/kelvoran-no-such-volume\\ is  not accessible\r\n\r\n"
                                                  "The device is not ready"));
        EXPECT_EQ(f.drvSelDrive->currentIndex(), remembered);
        // Still usable.
        f.cmdOK->click();
    });
    EXPECT_TRUE(ShowSelFolder(nullptr, &box));
    EXPECT_FALSE(box.text().isEmpty());
}

TEST_F(ViewerTest, FtpWindowDerivesTheDirectoryAndChecksTheRequiredFields)
{
    setSetup(QStringLiteral("My Family Site"), scratch.path());
    // The settings are stored before ShowUpload, because the window takes its fields from them
    // when it opens.
    platform::app::SaveSetting(QStringLiteral("FTP"), QStringLiteral("Server"),
                               QStringLiteral("ftp.example.org"));
    platform::app::SaveSetting(QStringLiteral("FTP"), QStringLiteral("Password"), QStringLiteral("s3cret"));
    platform::app::SaveSetting(QStringLiteral("FTP"), QStringLiteral("RootSubdir"), QStringLiteral("pub"));
    ShowUpload();
    frmUpload &window = platform::forms::Get<frmUpload>();
    Ui::frmUpload &f = *window.form();
    EXPECT_EQ(f.dcbSites->text(), QStringLiteral("My Family Site"));
    // The directory comes from the setup's name with underscores for spaces, and the full path
    // puts the root before it: pub and My_Family_Site give pub/My_Family_Site.
    EXPECT_EQ(f.txtSubdir->text(), QStringLiteral("My_Family_Site"));
    EXPECT_EQ(f.txtFullPath->text(), QStringLiteral("pub/My_Family_Site"));
    EXPECT_TRUE(f.cmdUpload->isEnabled());
    EXPECT_EQ(f.txtPassword->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(f.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_NE(f.txtPassword->displayText(), QStringLiteral("s3cret"));
    // Clearing the root updates the full path at once and leaves the slash in front:
    // /My_Family_Site.
    f.txtRootSubdir->clear();
    EXPECT_EQ(f.txtFullPath->text(), QStringLiteral("/My_Family_Site"));

    struct Case {
        QString server, user, password, message, title;
    };
    // The fields are checked in the order server, username, password, and the first empty one is
    // reported. The second case lacks both username and password and must name just the username.
    const Case cases[] = {
        {{},
         QStringLiteral("u"),
         QStringLiteral("p"),
         QStringLiteral("Please provide an FTP server name"),
         QStringLiteral("No Server Name")},
        {QStringLiteral("s"),
         {},
         {},
         QStringLiteral("Please provide a username"),
         QStringLiteral("No Username")},
        {QStringLiteral("s"),
         QStringLiteral("u"),
         {},
         QStringLiteral("Please provide a password"),
         QStringLiteral("No Password")},
    };
    for (const Case &c : cases) {
        f.txtServer->setText(c.server);
        f.txtUsername->setText(c.user);
        f.txtPassword->setText(c.password);
        ui->answer(Answer::OK);
        f.cmdSave->click();
        EXPECT_EQ(ui->last().text, c.message);
        EXPECT_EQ(ui->last().title, c.title);
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
    }
    // Counted before the valid attempt: with all three fields filled, cmdSave must not add a
    // message.
    const size_t shown = ui->prompts().size();
    f.txtPassword->setText(QStringLiteral("p"));
    f.cmdSave->click();
    EXPECT_EQ(ui->prompts().size(), shown);
    // Nothing is stored.
    EXPECT_EQ(platform::app::GetSetting(QStringLiteral("FTP"), QStringLiteral("Username")), QString());
}

TEST_F(ViewerTest, FtpWindowWithoutSetupsHasUploadDisabled)
{
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM WebSiteInfo"));
    // Set explicitly, so that the path below does not depend on a root stored earlier.
    platform::app::SaveSetting(QStringLiteral("FTP"), QStringLiteral("RootSubdir"), QString());
    ShowUpload();
    Ui::frmUpload &f = *platform::forms::Get<frmUpload>().form();
    EXPECT_FALSE(f.cmdUpload->isEnabled());
    // With no root and no setup just the slash between the two is left.
    EXPECT_EQ(f.txtFullPath->text(), QStringLiteral("/"));
}

// The window stays open while the user opens family files: its list and the
// directory follow the file open now, also one without setups.
TEST_F(ViewerTest, FtpWindowFollowsTheFamilyFileOpenNow)
{
    // Goes into the first file, which is still the open one; CreateFamilyFile below moves the
    // session on, so each later statement changes the file created just before it.
    setSetup(QStringLiteral("My Family Site"), scratch.path());
    const QString first = familyFile;
    const QString second = scratch.file(QStringLiteral("second.kvx"));
    ASSERT_TRUE(store::CreateFamilyFile(second));
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET SetupName = 'Our Cats'"));
    const QString empty = scratch.file(QStringLiteral("empty.kvx"));
    ASSERT_TRUE(store::CreateFamilyFile(empty));
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM WebSiteInfo"));
    platform::app::SaveSetting(QStringLiteral("FTP"), QStringLiteral("RootSubdir"), QStringLiteral("pub"));

    ASSERT_TRUE(store::OpenFamilyFile(first));
    // Shown once, before the files are changed; the loop then looks at the same window each time.
    ShowUpload();
    Ui::frmUpload &f = *platform::forms::Get<frmUpload>().form();
    struct Case {
        QString file, setup, fullPath;
    };
    // The file without setups stands in the middle, so the window has to empty itself and then
    // fill again when the first file returns.
    const Case cases[] = {
        {second, QStringLiteral("Our Cats"), QStringLiteral("pub/Our_Cats")},
        {empty, QString(), QStringLiteral("pub/")},
        {first, QStringLiteral("My Family Site"), QStringLiteral("pub/My_Family_Site")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(store::OpenFamilyFile(c.file));
        EXPECT_EQ(f.dcbSites->text(), c.setup);
        // A file without setups must leave the list with no rows at all, not with a blank one.
        EXPECT_EQ(f.dcbSites->count(), c.setup.isEmpty() ? 0 : 1);
        EXPECT_EQ(f.txtFullPath->text(), c.fullPath);
        EXPECT_EQ(f.cmdUpload->isEnabled(), !c.setup.isEmpty());
    }
    EXPECT_EQ(ui->messages(), QStringList());
}
