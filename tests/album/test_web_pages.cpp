// The whole way a user takes to a family web site: the main window on the
// sample family file, its Web command, the setup list, the wizard to Finish,
// the build, the confirmation and the built site in the browser window.

#include "tests/album/album_fixture.h"

#include "album/frmProgress.h"
#include "album/startup.h"
#include "store/progress.h"
#include "platform/app/program.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "site/wizard/frmConfirm.h"
#include "site/wizard/frmSetups.h"
#include "site/wizard/frmSiteWizard.h"
#include "site/wizard/frmWebBrowser.h"
#include "site/wizard/setups.h"
#include "store/session.h"
#include "tests/site/browser_support.h"
#include "ui_frmAlbum.h"
#include "ui_frmConfirm.h"
#include "ui_frmWebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QWindow>

#include <functional>

#include <optional>

namespace albumtest {
namespace {

using platform::Answer;
using namespace site::wizard;

// Clicks a button found by its object name. QPushButton::click() does nothing on a disabled
// button, so the enabled check turns a click without effect into a failure. The fatal checks end
// this helper only, not the test that calls it.
void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
}

// Starts the program on a copy of the sample with the site folders in place, and closes the
// wizard's recordsets again afterwards.
class WebPagesRoad : public AlbumTest {
protected:
    void SetUp() override
    {
        AlbumTest::SetUp();
        // The folders have to be in the program folder before the program starts and a site is
        // built.
        for (const char *dir : {"html", "graphics", "BgStyles"})
            testsupport::copyTree(QStringLiteral(KELVORAN_SOURCE_DIR "/") + QLatin1String(dir),
                                  platform::app::programFolder() + u'/' + QLatin1String(dir));
        sample = startProgramOnCopyOf(QStringLiteral(KV_SAMPLE_FILE));
        ASSERT_TRUE(store::session().blnFamilyFileOpen);
    }
    void TearDown() override
    {
        // These recordsets live outside the fixture and would carry over into the next test. They
        // are closed before the base class tears down its own part.
        for (platform::ado::Recordset *rst :
             {rstWebSiteInfo.get(), rstTreeHeads.get(), rstSelectedItems.get()})
            CloseIfOpen(*rst);
        AlbumTest::TearDown();
    }

    QString sample;
};

TEST_F(WebPagesRoad, FromTheWebCommandThroughTheWizardToTheBuiltSiteInTheBrowser)
{
    // A folder that is not there yet: the build asks before it makes it.
    const QString site = scratch.file(QStringLiteral("Cats site"));
    // The folder is written into the stored setup before the list opens, so the build goes to the
    // scratch folder.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ? WHERE SetupName = ?"),
        {site, QStringLiteral("Cats")});

    // Stays empty until the page reports its end, which keeps a load that never finished apart
    // from one that finished with false.
    std::optional<bool> loaded;
    QUrl loadedUrl;
    bool confirmed = false;
    // The scripts are nested in the order in which the windows open: setup list, wizard,
    // confirmation, browser. Each one is queued by the script before it, just ahead of the click
    // that brings up its window. Capturing by reference works because the whole chain runs inside
    // command->trigger(), while the locals still exist.
    ui->modal([&](QWidget *w) {
        auto &list = static_cast<frmSetups &>(*w);
        auto *setups = list.findChild<platform::forms::DataList *>(QStringLiteral("dblSetups"));
        ASSERT_NE(setups, nullptr);
        ASSERT_TRUE(setups->setText(QStringLiteral("Cats")));
        // The signal is sent by hand after the text is set, so the list's click handler runs as it
        // would for a user.
        emit setups->click();
        ui->modal([&](QWidget *wizardWindow) {
            auto &wizard = static_cast<frmSiteWizard &>(*wizardWindow);
            while (wizard.intCurStep < 3)
                click(&wizard, "cmdNav_4");
            ui->answer(Answer::OK); // create the output folder
            ui->modal([&](QWidget *confirmWindow) {
                auto &confirm = static_cast<frmConfirm &>(*confirmWindow);
                confirmed = true;
                EXPECT_EQ(confirm.windowTitle(), QStringLiteral("Web Pages Created"));
                EXPECT_EQ(confirm.folder(), site);
                ui->modal([&](QWidget *browserWindow) {
                    auto &browser = static_cast<frmWebBrowser &>(*browserWindow);
                    browser.show();
                    QEventLoop loop;
                    QObject::connect(browser.webWindow(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
                        loaded = ok;
                        loop.quit();
                    });
                    // Only a guard against a hang; the load ends the wait.
                    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
                    loop.exec();
                    // Taken before Close, while the browser window and its page are certain to
                    // exist.
                    loadedUrl = browser.webWindow()->url();
                    browser.form()->cmdClose->click();
                });
                // The browser's script runs to its end within this click, and only then is the
                // confirmation closed with OK.
                click(&confirm, "cmdBrowser");
                click(&confirm, "cmdOK");
            });
            click(&wizard, "cmdNav_5");
            EXPECT_EQ(wizard.end, WizardEnd::Finished);
        });
        click(&list, "cmdEditRun");
    });

    QAction *command = window().form()->mnuCreateWebPages;
    ASSERT_EQ(command->text(), QStringLiteral("Create &Web Pages..."));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();

    // Compares the whole list, so a second message of any kind would fail the test too.
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("The output folder ") + site +
                                          QStringLiteral(" does not exist.\r\n\r\nClick OK to create the "
                                                         "folder, Cancel otherwise.")});
    EXPECT_TRUE(confirmed);
    ASSERT_TRUE(loaded.has_value()) << "the browser window never finished its page";
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(loadedUrl, QUrl::fromLocalFile(site + QStringLiteral("/index.html")));
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/index.html")));
}

// The setup list stays loaded, hidden, after a build. A family file opened
// through File > Open since, or the same one after a GEDCOM import, brings
// its own setups to the list, the buttons and the wizard.
class KeptSetupList : public WebPagesRoad {
protected:
    // There is no WHERE clause: every setup of the sample is pointed at the same scratch folder. A
    // test that builds another setup as well gives that one a folder of its own.
    void SetUp() override
    {
        WebPagesRoad::SetUp();
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                                {scratch.file(QStringLiteral("Cats site"))});
    }

    // A copy of the sample that is not open.
    QString copyOfSample(const char *name)
    {
        const QString copy = scratch.file(QLatin1String(name));
        // Not a fatal check, because those cannot be used in a function that returns a value.
        EXPECT_TRUE(QFile::copy(QStringLiteral(KV_SAMPLE_FILE), copy));
        // QFile::copy carries the permissions over, so a read-only sample would give a copy that
        // the tests could not change with SQL.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }

    // The path is queued first, because the file dialog asks for it while trigger() is running.
    void openThroughFileOpen(const QString &path)
    {
        ui->openFile(path);
        window().form()->mnuFileOpen->trigger();
        ASSERT_EQ(store::session().strOpenFamilyFilePath, path);
    }

    // Web > Create Web Pages..., with the script on the setup list.
    void createWebPages(const std::function<void(frmSetups &)> &script)
    {
        // The script is captured by value, so the queued lambda holds its own copy and does not
        // depend on the parameter.
        ui->modal([script](QWidget *w) { script(static_cast<frmSetups &>(*w)); });
        window().form()->mnuCreateWebPages->trigger();
    }

    // Edit/Run on the named setup through Finish; the build leaves the list hidden.
    void buildFromTheList(frmSetups &list, const QString &setup)
    {
        // Runs inside a createWebPages script, while the list is open. The wizard opens and ends
        // within the click on Edit/Run below, so its script may use the arguments by reference.
        auto *setups = list.findChild<platform::forms::DataList *>(QStringLiteral("dblSetups"));
        ASSERT_TRUE(setups->setText(setup));
        emit setups->click();
        ui->modal([&](QWidget *wizardWindow) {
            auto &wizard = static_cast<frmSiteWizard &>(*wizardWindow);
            EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Create Web Pages Wizard - ") + setup +
                                                QStringLiteral(" - Introduction"));
            // The counter stops the loop when a click does not move the wizard on. From step 0 it
            // takes three clicks to reach step 3, where Finish is used; the check after the loop
            // catches a wizard that got stuck.
            for (int step = 0; step < 3 && wizard.intCurStep < 3; ++step)
                click(&wizard, "cmdNav_4");
            ASSERT_EQ(wizard.intCurStep, 3);
            ui->answer(Answer::OK); // create the output folder
            ui->modal([](QWidget *confirm) { click(confirm, "cmdOK"); });
            click(&wizard, "cmdNav_5");
            EXPECT_EQ(wizard.end, WizardEnd::Finished);
        });
        click(&list, "cmdEditRun");
        EXPECT_FALSE(list.isVisible());
    }

    // Brings about the state these tests start from, a setup list that is hidden but still loaded.
    // Without the last check they could pass on a list newly made for the next file.
    void buildCats()
    {
        createWebPages([this](frmSetups &list) { buildFromTheList(list, QStringLiteral("Cats")); });
        ASSERT_TRUE(platform::forms::IsLoaded<frmSetups>());
    }

    // The names in the list; Edit/Run, Rename and Delete are enabled with a name.
    static void expectListed(frmSetups &list, const QStringList &names)
    {
        auto *setups = list.findChild<platform::forms::DataList *>(QStringLiteral("dblSetups"));
        QStringList shown;
        // A list without a model counts as empty, so the pointer is tested before the rows are
        // counted.
        for (int row = 0; setups->model() && row < setups->model()->rowCount(); ++row)
            shown << setups->model()->index(row, 0).data().toString();
        EXPECT_EQ(shown, names);
        for (const char *button : {"cmdEditRun", "cmdRename", "cmdDelete"})
            EXPECT_EQ(list.findChild<QPushButton *>(QLatin1String(button))->isEnabled(), !names.isEmpty())
                << button;
    }

    // Only the questions for the output folders came up.
    void expectOnlyFolderQuestions()
    {
        // Nothing pending means that each queued answer and script was used, so an expected window
        // that never came fails here.
        EXPECT_EQ(ui->pending(), 0);
        for (const QString &message : ui->messages())
            EXPECT_TRUE(message.startsWith(QStringLiteral("The output folder "))) << message.toStdString();
    }
};

TEST_F(KeptSetupList, ShowsTheSetupsOfTheFileOpenedSince)
{
    const QString dogs = copyOfSample("dogs.kvx");
    execute(dogs, QStringLiteral("DELETE FROM WebSiteInfo WHERE SetupName <> 'Cats'"));
    // The new name has to go into all three tables, since rows left under Cats would no longer
    // match the renamed setup.
    for (const char *table : {"WebSiteInfo", "TreeHeads", "SelectedItems"})
        execute(dogs, QStringLiteral("UPDATE %1 SET SetupName = 'Dogs' WHERE SetupName = 'Cats'")
                          .arg(QLatin1String(table)));
    execute(dogs, QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
            {scratch.file(QStringLiteral("Dogs site"))});
    // Opened last, after a file with a setup: a name still listed or a button still enabled would
    // come from the file before it.
    const QString empty = copyOfSample("empty.kvx");
    execute(empty, QStringLiteral("DELETE FROM WebSiteInfo"));

    buildCats();
    openThroughFileOpen(dogs);
    createWebPages([this](frmSetups &list) {
        expectListed(list, {QStringLiteral("Dogs")});
        buildFromTheList(list, QStringLiteral("Dogs"));
    });
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("Dogs site/index.html"))));
    ASSERT_TRUE(platform::forms::IsLoaded<frmSetups>());

    openThroughFileOpen(empty);
    createWebPages([](frmSetups &list) {
        expectListed(list, {});
        click(&list, "cmdClose");
    });
    expectOnlyFolderQuestions();
}

TEST_F(KeptSetupList, ShowsTheSetupsOfTheFileAgainAfterAGedcomImport)
{
    buildCats();
    const QString gedcom = testsupport::testDataPath(QStringLiteral("gedcom/small/RelationshipTest.ged"));
    // Everything the import will ask for is queued before the command starts: the file first, then
    // the two questions in the order they appear.
    ui->openFile(gedcom);
    ui->answer(Answer::OK);  // the backup copy
    ui->answer(Answer::Yes); // another GEDCOM file than the one imported before
    window().form()->mnuImportGEDCOM->trigger();
    ASSERT_EQ(ui->pending(), 0);
    ASSERT_TRUE(store::session().cnnFamilyFile->isOpen());
    // Drops the messages of the import, so that the check at the end sees only what the setup list
    // and the wizard bring up.
    ui->clear();

    createWebPages([this](frmSetups &list) {
        expectListed(list, {QStringLiteral("Cats"), QStringLiteral("Default")});
        ui->modal([](QWidget *wizard) {
            EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Create Web Pages Wizard - Cats - Introduction"));
            click(wizard, "cmdNav_1");
        });
        click(&list, "cmdEditRun");
        click(&list, "cmdClose");
    });
    // No question about an output folder either, because the wizard is left at its introduction
    // and nothing is built.
    EXPECT_EQ(ui->messages(), QStringList());
}

// Watches the real progress window through the shared seam: after each
// showing, whom it stands above and whether it is in front.
class ProgressWatch final : public store::Progress {
public:
    // Owns the real progress until giveBack() moves it out. After that no forwarding method may be
    // called, as m_real is null, but the recorded showings can still be read.
    explicit ProgressWatch(std::unique_ptr<store::Progress> real) : m_real(std::move(real)) {}

    void setCaption(const QString &c) override { m_real->setCaption(c); }
    void setWhatsOn(const QString &t) override { m_real->setWhatsOn(t); }
    void setNewsFlash(const QString &t) override { m_real->setNewsFlash(t); }
    void setNewsFlashVisible(bool v) override { m_real->setNewsFlashVisible(v); }
    void setBarVisible(bool v) override { m_real->setBarVisible(v); }
    void setValue(int p) override { m_real->setValue(p); }
    // Only notes that the window was shown; the record is made at the next refresh().
    void show(store::ProgressOwner owner) override
    {
        m_real->show(owner);
        m_shown = true;
    }
    void refresh() override
    {
        m_real->refresh();
        // Gives one record for each showing: one show() followed by three refreshes adds one
        // entry, and a refresh without a new show() adds none.
        if (!m_shown)
            return;
        m_shown = false;
        auto &w = platform::forms::Get<album::frmProgress>();
        // Lets waiting window events, such as the activation, arrive before the state is read.
        QCoreApplication::processEvents();
        Showing showing;
        showing.owner = w.parentWidget();
        showing.ownerName = showing.owner ? showing.owner->metaObject()->className() : "none";
        // A widget has no window handle until its native window is created, so the handle is
        // tested before its parent is asked for.
        showing.transientParent = w.windowHandle() ? w.windowHandle()->transientParent() : nullptr;
        showing.visible = w.isVisible();
        showing.active = QApplication::activeWindow() == &w;
        // Qt::Tool shares bits with other window types, so the whole type field is compared.
        // Testing for single bits could not tell them apart.
        showing.tool = (w.windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
        showings.push_back(showing);
    }
    void unload() override { m_real->unload(); }

    std::unique_ptr<store::Progress> giveBack() { return std::move(m_real); }

    // The two pointers serve for comparison only; the name is stored as text so that a failure can
    // say which window was the owner.
    struct Showing {
        QWidget *owner = nullptr;
        std::string ownerName;
        QWindow *transientParent = nullptr;
        bool visible = false;
        bool active = false;
        bool tool = false;
    };
    std::vector<Showing> showings;

private:
    std::unique_ptr<store::Progress> m_real;
    bool m_shown = false;
};

// The wizard hides while it builds, and the setup list steps aside: the
// progress window stands above the main window, in front, at every build.
TEST_F(KeptSetupList, TheProgressWindowIsInFrontOfTheMainWindowAtEveryBuild)
{
    // Gives the Default setup a tree head and its own folder, for the second build after Cats.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE TreeHeads SET TreeHeadId = 1, TreeHeadName = 'Tom Dodiro' "
                       "WHERE SetupName = 'Default'"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ? WHERE SetupName = 'Default'"),
        {scratch.file(QStringLiteral("Default site"))});
    // Installing a null progress hands back the real one, which the watcher then wraps. The seam
    // owns the watcher from the next line on, and this raw pointer is kept to read its records.
    auto *watch = new ProgressWatch(store::installProgress(nullptr));
    store::installProgress(std::unique_ptr<store::Progress>(watch));
    window().show();

    buildCats();
    // Marks where the second build's records begin: with a value of 2, entries 0 and 1 belong to
    // the first build.
    const size_t firstBuild = watch->showings.size();
    createWebPages([this](frmSetups &list) { buildFromTheList(list, QStringLiteral("Default")); });
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("Default site/index.html"))));
    // The real progress is moved out of the watcher and installed again, and the watcher comes
    // back as the return value. Holding it here keeps the object alive for the checks below, which
    // still read it through the raw pointer.
    const std::unique_ptr<store::Progress> watched = store::installProgress(watch->giveBack());

    // Both builds must have left records, or the loop would pass without having checked them.
    ASSERT_GT(firstBuild, 0u);
    ASSERT_GT(watch->showings.size(), firstBuild) << "the second build showed no progress";
    for (size_t i = 0; i < watch->showings.size(); ++i) {
        const ProgressWatch::Showing &showing = watch->showings[i];
        SCOPED_TRACE(i < firstBuild ? "first build" : "second build");
        EXPECT_EQ(showing.owner, &window()) << showing.ownerName;
        EXPECT_EQ(showing.transientParent, window().windowHandle());
        EXPECT_TRUE(showing.visible);
        EXPECT_TRUE(showing.active);
        EXPECT_TRUE(showing.tool);
    }
    expectOnlyFolderQuestions();
}

} // namespace
} // namespace albumtest
