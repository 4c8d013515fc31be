// The wizard over one setup: its load, the writers of its fields, the steps
// and their checks, the first-page picture, the colours and the trees.

#include "site/wizard/frmItems2Include.h"
#include "site/wizard/frmSelFolder.h"
#include "site/wizard/setups.h"
#include "ui_frmItems2Include.h"
#include "ui_frmSelFolder.h"
#include "tests/site/test_wizard_fixture.h"

#include "platform/app/program.h"
#include "platform/forms/recordset_model.h"
#include "store/progress.h"
#include "store/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace site::wizard;
using platform::Answer;
using platform::ado::Value;

namespace sitetest {
namespace {

// Drives the setup wizard as a user would, through its named controls, and checks what ends up in
// the open recordsets and in the family file. Tests queue answers, file names, colours and dialog
// scripts in ui before the click that uses them, because that click may open a dialog that must be
// answered before it returns. Setup and tree edits first change rstWebSiteInfo or rstTreeHeads and
// reach the stored rows with Save or Finish, so pending values are compared with stored() and
// rowsOf(). The navigation buttons used here are 1 Cancel, 2 Save, 3 Back, 4 Next and 5 Finish.
class WizardWindowTest : public WizardTest {
protected:
    // The base SetUp has to come first, since the UPDATE runs on the session's connection. The
    // statement has no WHERE clause, so every row of TreeHeads gets the same head. Without a head
    // name the wizard refuses to go on to step 2.
    void SetUp() override
    {
        WizardTest::SetUp();
        // A setup whose tree has a head, so that every step can be reached.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE TreeHeads SET TreeHeadId = 1, TreeHeadName = 'Elm, John'"));
    }
    // Fits line edits only. Combo boxes, spin boxes and the multi-line title story have other
    // accessors and are read through control<> directly.
    static QString text(QWidget *w, const char *box) { return control<QLineEdit>(w, box)->text(); }
    static void next(frmSiteWizard &w) { click(&w, "cmdNav_4"); }
    static void back(frmSiteWizard &w) { click(&w, "cmdNav_3"); }
    // Reads the row that the wizard is editing, so a change shows here before Save, while stored()
    // still gives the old value.
    static Value pending(const QString &field) { return rstWebSiteInfo->value(field); }
};

// The row is filled before the wizard opens, so each expectation follows a value from its stored
// field to its control. No answer is queued for the closing Cancel: with nothing changed it must
// not ask, which the empty message list confirms.
TEST_F(WizardWindowTest, LoadsEveryFieldIntoItsControl)
{
    const QString setup = QStringLiteral("Default");
    setStored(setup, QStringLiteral("Standalone"), false);
    setStored(setup, QStringLiteral("HomePageName"), QStringLiteral("home.html"));
    setStored(setup, QStringLiteral("SiteTitle"), QStringLiteral("The Elms"));
    setStored(setup, QStringLiteral("TitleStory"), QStringLiteral("Line one\nLine two"));
    setStored(setup, QStringLiteral("MaxPrivacyAge"), 80);
    setStored(setup, QStringLiteral("HideLiving"), 1);
    setStored(setup, QStringLiteral("MaxTotalGens"), 12);
    setStored(setup, QStringLiteral("MaxGenOnPage"), 5);
    setStored(setup, QStringLiteral("Pictures4ThisTreeOnly"), false);
    setStored(setup, QStringLiteral("PersPages"), 1);
    setStored(setup, QStringLiteral("PageStyle"), 1);
    // Colours are stored with red in the low byte, then green, then blue. 0x0000FF therefore has
    // to appear as QColor(255, 0, 0) and not as blue, and 0x00FF00 as pure green.
    setStored(setup, QStringLiteral("CellFg"), 0x0000FF);
    setStored(setup, QStringLiteral("CellBg"), 0x00FF00);
    setStored(setup, QStringLiteral("WebPageFolder"), QStringLiteral("/sites/elms"));
    editSetup(setup, [&](frmSiteWizard &w) {
        EXPECT_TRUE(control<QRadioButton>(&w, "optSubsite")->isChecked());
        EXPECT_TRUE(control<QLineEdit>(&w, "txtHomePage")->isEnabled());
        EXPECT_EQ(text(&w, "txtHomePage"), QStringLiteral("home.html"));
        EXPECT_EQ(text(&w, "txtSiteTitle"), QStringLiteral("The Elms"));
        EXPECT_EQ(control<QPlainTextEdit>(&w, "txtTitleStory")->toPlainText(),
                  QStringLiteral("Line one\nLine two"));
        EXPECT_EQ(text(&w, "mskAge"), QStringLiteral("80"));
        // The age is shown twice, in a text box and in the spin box beside it, and the two must
        // agree after the load.
        EXPECT_EQ(control<QSpinBox>(&w, "updAge")->value(), 80);
        EXPECT_TRUE(control<QCheckBox>(&w, "chkHideLiving")->isChecked());
        EXPECT_EQ(text(&w, "mskMaxTotalGens"), QStringLiteral("12"));
        EXPECT_EQ(text(&w, "mskMaxGensOnPage"), QStringLiteral("5"));
        EXPECT_FALSE(control<QCheckBox>(&w, "chkOnlyPicsWithFamily")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(&w, "chkPersPage")->isChecked());
        EXPECT_EQ(control<QComboBox>(&w, "cboPageStyle")->currentText(), QStringLiteral("Memories"));
        const QPalette sample = control<QLabel>(&w, "lblSample")->palette();
        EXPECT_EQ(sample.color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(sample.color(QPalette::Window), QColor(0, 255, 0));
        EXPECT_EQ(text(&w, "txtWebPageFolder"), QStringLiteral("/sites/elms"));
        // The wizard opens on tab 4, the one with the family trees. Tests that expect a refusal to
        // lead back to this tab first move to another one, as otherwise they would prove nothing.
        EXPECT_EQ(control<QTabWidget>(&w, "tabDisplayOptions")->currentIndex(), 4);
        // Loading wrote the same values back: nothing to save.
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        EXPECT_FALSE(w.navButton(3)->isEnabled());
        EXPECT_FALSE(w.navButton(5)->isEnabled());
        // isVisibleTo tells whether the button would show if the wizard itself were shown, so the
        // result does not depend on the window being on the screen.
        EXPECT_FALSE(w.navButton(0)->isVisibleTo(&w));
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(ui->messages(), QStringList());
}

// Each control is changed once, so the table at the end can tie a stored column to the control
// that wrote it. The check before Save shows that the edits stay in the open row until then.
TEST_F(WizardWindowTest, EveryControlWritesItsFieldAndSaveStoresThem)
{
    // The folder picker starts in the setup's folder.
    const QString chosen = QDir::cleanPath(scratch.file(QStringLiteral("chosen")));
    QDir().mkpath(chosen + QStringLiteral("/folder"));
    setStored(QStringLiteral("Default"), QStringLiteral("WebPageFolder"), chosen);
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // The colours are used up in the order of the clicks: the first goes to the text colour,
        // the second to the background. Swapping the two button clicks below would swap the
        // expected values of CellFg and CellBg.
        ui->color(QColor(1, 2, 3)).color(QColor(10, 20, 30));
        ui->modal([&](QWidget *picker) {
            auto &f = *static_cast<frmSelFolder &>(*picker).form();
            // Matching on the end of the text finds the entry whatever stands before the folder
            // name in the list. Exactly one match is required, so that the choice is unambiguous.
            const QList<QListWidgetItem *> folder =
                f.dirSelFolder->findItems(QStringLiteral("folder"), Qt::MatchEndsWith);
            ASSERT_EQ(folder.size(), 1);
            f.dirSelFolder->setCurrentItem(folder.front());
            f.cmdOK->click();
        });
        control<QRadioButton>(&w, "optSubsite")->click();
        EXPECT_EQ(pending(QStringLiteral("Standalone")), false);
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        control<QLineEdit>(&w, "txtHomePage")->setText(QStringLiteral("parent.html"));
        control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Title <&>"));
        control<QPlainTextEdit>(&w, "txtTitleStory")->setPlainText(QStringLiteral("Story"));
        // The age is typed into its text box and the total generations are set on a spin box, so
        // both ways of entering a number are shown to reach their field.
        control<QLineEdit>(&w, "mskAge")->setText(QStringLiteral("70"));
        control<QSpinBox>(&w, "updMaxTotalGens")->setValue(7);
        control<QLineEdit>(&w, "mskMaxGensOnPage")->setText(QStringLiteral("3"));
        // A click toggles a box, so the expected values depend on how the Default setup starts:
        // living people not hidden, pictures limited to this tree and no personal pages. The table
        // below therefore expects 1, false and 1.
        control<QCheckBox>(&w, "chkHideLiving")->click();
        control<QCheckBox>(&w, "chkOnlyPicsWithFamily")->click();
        control<QCheckBox>(&w, "chkPersPage")->click();
        auto *style = control<QComboBox>(&w, "cboPageStyle");
        style->setCurrentIndex(1);
        // QComboBox emits activated only when a user picks an entry, not when setCurrentIndex is
        // called. The test sends the signal itself to stand in for the user's choice.
        emit style->activated(1);
        click(&w, "cmdTextColor");
        click(&w, "cmdBgColor");
        click(&w, "cmdBrowse");
        EXPECT_EQ(text(&w, "txtWebPageFolder"), chosen + QStringLiteral("/folder"));
        // Nothing is stored before Save.
        EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")),
                  QStringLiteral("Family Tree and Photo Album"));
        // After Save nothing is pending, so the Cancel that follows closes without a question and
        // needs no queued answer.
        click(&w, "cmdNav_2");
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        click(&w, "cmdNav_1");
    });
    // The colour sums spell out the stored byte order. QColor(1, 2, 3) becomes 1 + 512 + 196608 =
    // 197121, and QColor(10, 20, 30) becomes 10 + 5120 + 1966080 = 1971210.
    const std::pair<const char *, QVariant> expected[] = {
        {"Standalone", false},
        {"HomePageName", QStringLiteral("parent.html")},
        {"SiteTitle", QStringLiteral("Title <&>")},
        {"TitleStory", QStringLiteral("Story")},
        {"MaxPrivacyAge", 70},
        {"MaxTotalGens", 7},
        {"MaxGenOnPage", 3},
        {"HideLiving", 1},
        {"Pictures4ThisTreeOnly", false},
        {"PersPages", 1},
        {"PageStyle", 1},
        {"CellFg", 1 + (2 << 8) + (3 << 16)},
        {"CellBg", 10 + (20 << 8) + (30 << 16)},
        {"WebPageFolder",
         QDir::cleanPath(scratch.file(QStringLiteral("chosen"))) + QStringLiteral("/folder")},
    };
    // Values are compared as text, so it does not matter which integer type the database hands
    // back for a column. The column name is added to the output because the loop would otherwise
    // not tell which field failed.
    for (const auto &[column, value] : expected)
        EXPECT_EQ(stored(QStringLiteral("Default"), QLatin1String(column)).toString(), value.toString())
            << column;
}

TEST_F(WizardWindowTest, ANumberBoxWithoutADigitLeavesItsNumberUnknownAndStepTwoRefusesIt)
{
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // OK answers the refusal at step 2 and Yes answers the Cancel question, which comes
        // because clearing the box changed the setup.
        ui->answer(Answer::OK).answer(Answer::Yes);
        QLineEdit *box = control<QLineEdit>(&w, "mskMaxGensOnPage");
        box->clear();
        // An empty box stores null and not zero. That is what lets the step check say "not a
        // number" instead of complaining about a number below 2.
        EXPECT_TRUE(pending(QStringLiteral("MaxGenOnPage")).isNull());
        QString typed = QStringLiteral("4a");
        int at = 0;
        // validate takes its text and cursor position by non-const reference, hence the two
        // variables. Invalid, unlike Intermediate, means that the keystroke is rejected outright:
        // a letter can't be typed, and neither can a fourth digit.
        EXPECT_EQ(box->validator()->validate(typed, at), QValidator::Invalid);
        typed = QStringLiteral("1234");
        EXPECT_EQ(box->validator()->validate(typed, at), QValidator::Invalid);
        next(w);
        // The first Next goes from the introduction to step 1, where no check stands in the way.
        // The second is refused, so the step stays at 1.
        next(w);
        EXPECT_EQ(w.intCurStep, 1);
        click(&w, "cmdNav_1");
    });
    // The message is looked up at index 2 because prompts() holds two entries ahead of the first
    // message in this run.
    EXPECT_EQ(ui->prompts()[2].text,
              QStringLiteral("The maximum number of generations on a page is not a number."));
}

TEST_F(WizardWindowTest, StepTwoChecksTheSetupFirst)
{
    // One row of the table: change is applied on step 1, then Next is pressed. An empty message
    // means that the step is reached, and any other text is the refusal expected in its place.
    struct Case {
        const char *what;
        std::function<void(frmSiteWizard &)> change;
        QString message; // "" when step 2 is reached
        QString title;
        int tab; // the tab shown afterwards, -1 for any
    };
    // The cases come in pairs around a limit. An empty home page stops a subsite but not a
    // standalone site, and one generation a page is refused while two pass. The standalone case
    // empties the box while the subsite option is on and then switches back, so the empty name is
    // really there when it is ignored.
    const Case cases[] = {
        {"subsite without home page",
         [](frmSiteWizard &w) {
             control<QRadioButton>(&w, "optSubsite")->click();
             control<QLineEdit>(&w, "txtHomePage")->clear();
         },
         QStringLiteral(
             "The homepage filename cannot be empty. Please press OK and supply a non-empty filename."),
         QString(), -1},
        {"standalone site without home page",
         [](frmSiteWizard &w) {
             control<QRadioButton>(&w, "optSubsite")->click();
             control<QLineEdit>(&w, "txtHomePage")->clear();
             control<QRadioButton>(&w, "optStandalone")->click();
             control<QTabWidget>(&w, "tabDisplayOptions")->setCurrentIndex(0);
         },
         QString(), QString(), 0},
        {"a tree without head",
         [](frmSiteWizard &) { rstTreeHeads->setValue(QStringLiteral("TreeHeadName"), Value()); },
         QStringLiteral(
             "You have not yet selected the tree head for at least one tree. Please press OK, and Edit "
             "or Delete that tree definion."),
         QStringLiteral("No tree head"), 4},
        {"one generation a page",
         [](frmSiteWizard &w) { control<QLineEdit>(&w, "mskMaxGensOnPage")->setText(QStringLiteral("1")); },
         QStringLiteral(
             "The maximum number of generations on a page cannot be less than 2 (we recommend 4 or "
             "5). Please press OK, go to General tab and select a new value."),
         QString(), -1},
        {"two generations a page",
         [](frmSiteWizard &w) { control<QLineEdit>(&w, "mskMaxGensOnPage")->setText(QStringLiteral("2")); },
         QString(), QString(), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Prompts from the previous case have to go, since the messages are counted below. Each
        // case ends with a confirmed Cancel, so the next one opens the stored setup without the
        // changes made here.
        ui->clear();
        editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
            // The refusal comes before the Cancel question, so its OK is queued first. When no
            // refusal is expected, an extra OK would be taken by the Cancel question instead of
            // the Yes.
            if (!c.message.isEmpty())
                ui->answer(Answer::OK);
            ui->answer(Answer::Yes); // the Cancel question
            next(w);
            // Tab 1 is chosen so that a jump to the trees tab can be noticed. The change runs
            // afterwards and may pick its own tab, as the standalone case does with tab 0, which
            // must still be showing once step 2 is reached.
            control<QTabWidget>(&w, "tabDisplayOptions")->setCurrentIndex(1);
            c.change(w);
            next(w);
            EXPECT_EQ(w.intCurStep, c.message.isEmpty() ? 2 : 1);
            if (c.tab >= 0) {
                EXPECT_EQ(control<QTabWidget>(&w, "tabDisplayOptions")->currentIndex(), c.tab);
            }
            click(&w, "cmdNav_1");
        });
        const QStringList messages = ui->messages();
        // One message is the Cancel question alone. Two are the refusal followed by that question,
        // so index 0 is the refusal.
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.size(), 1);
        } else {
            ASSERT_EQ(messages.size(), 2);
            EXPECT_EQ(messages[0], c.message);
            // messages() gives texts only, so the title and the icon are taken from the prompt
            // with the same text.
            for (const testsupport::Prompt &p : ui->prompts())
                if (p.text == c.message) {
                    EXPECT_EQ(p.title, c.title);
                    EXPECT_EQ(p.icon(), platform::mb::Exclamation);
                }
        }
    }
}

// Walks up to the last step and back down, checking after each move forward that the step number,
// the visible frame, the title and the buttons agree. Nothing is edited, so Cancel at the end asks
// nothing.
TEST_F(WizardWindowTest, BackAndNextMoveOneStepAndFinishWaitsForTheLastStep)
{
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // Lists all visible step frames and not just the first. If an old frame stayed up beside
        // the new one, the result would be "0,1" and the comparison with "1" would fail.
        const auto shown = [&] {
            QStringList steps;
            for (int i = 0; i < 4; ++i)
                if (control<QWidget>(&w, QStringLiteral("fraStep_%1").arg(i).toLatin1().constData())
                        ->isVisibleTo(&w))
                    steps << QString::number(i);
            return steps.join(u',');
        };
        EXPECT_EQ(shown(), QStringLiteral("0"));
        const QString titles[] = {QStringLiteral("Introduction"), QStringLiteral("Step 1"),
                                  QStringLiteral("Step 2"), QStringLiteral("Finished!")};
        // At step 1 the expected state is Back on, Next on and Finish off. At step 3 Next goes
        // off, while Finish comes on together with blnFinishAllowed.
        for (int step = 1; step <= 3; ++step) {
            next(w);
            EXPECT_EQ(w.intCurStep, step);
            EXPECT_EQ(shown(), QString::number(step));
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Create Web Pages Wizard - Default - ") + titles[step]);
            EXPECT_EQ(w.navButton(5)->isEnabled(), step == 3);
            EXPECT_EQ(w.blnFinishAllowed, step == 3);
            EXPECT_TRUE(w.navButton(3)->isEnabled());
            EXPECT_EQ(w.navButton(4)->isEnabled(), step < 3);
        }
        EXPECT_TRUE(w.navButton(5)->isDefault());
        // Finish must go off again on the way back and come on again when the last step is reached
        // a second time, so it follows the current step and not the fact that the last step was
        // once seen.
        back(w);
        EXPECT_EQ(w.intCurStep, 2);
        EXPECT_FALSE(w.blnFinishAllowed);
        EXPECT_FALSE(w.navButton(5)->isEnabled());
        next(w);
        EXPECT_TRUE(w.navButton(5)->isEnabled());
        back(w);
        back(w);
        back(w);
        EXPECT_EQ(w.intCurStep, 0);
        EXPECT_FALSE(w.navButton(3)->isEnabled());
        click(&w, "cmdNav_1");
    });
}

TEST_F(WizardWindowTest, TreeEditsStayInTheBatchUntilSave)
{
    // One entry is used for each click on Index: -1 with an empty name stands for a picker that
    // was cancelled, and the second entry picks Oak, Mary.
    people = {{-1, QString()}, {2, QStringLiteral("Oak, Mary")}};
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // The head's boxes are filled from the index only, locked or not.
        const auto headBoxesReadOnlyAndGrey = [&] {
            for (const char *name : {"txtName", "txtTreeHeadId"}) {
                const QLineEdit *box = control<QLineEdit>(&w, name);
                EXPECT_TRUE(box->isReadOnly()) << name;
                EXPECT_EQ(box->palette().color(QPalette::Base), w.palette().color(QPalette::Button)) << name;
            }
        };
        headBoxesReadOnlyAndGrey();
        auto *icon = control<QComboBox>(&w, "imgcboIcon");
        EXPECT_EQ(icon->currentText(), QStringLiteral("Blue"));
        EXPECT_FALSE(control<QPushButton>(&w, "cmdApply")->isEnabled());
        // Add, then Cancel: the row goes, the one before comes back.
        click(&w, "cmdAdd");
        headBoxesReadOnlyAndGrey();
        EXPECT_EQ(rstTreeHeads->recordCount(), 2);
        EXPECT_EQ(icon->currentText(), QStringLiteral("Navy"));
        // The grid is locked while a new row is being edited, so the user can't move to another
        // row before Apply or Cancel.
        EXPECT_FALSE(control<QWidget>(&w, "dtgTreeHeads")->isEnabled());
        click(&w, "cmdCancel");
        EXPECT_EQ(rstTreeHeads->recordCount(), 1);
        EXPECT_EQ(icon->currentText(), QStringLiteral("Blue"));
        EXPECT_EQ(text(&w, "txtName"), QStringLiteral("Elm, John"));
        // Add, a cancelled picker, then a head, Apply.
        click(&w, "cmdAdd");
        click(&w, "cmdIndex");
        // A cancelled picker leaves the new row without a head, and the edit stays open for
        // another try.
        EXPECT_EQ(text(&w, "txtTreeHeadId"), QString());
        click(&w, "cmdIndex");
        EXPECT_EQ(text(&w, "txtName"), QStringLiteral("Oak, Mary"));
        auto *type = control<QComboBox>(&w, "cboDispTypes");
        type->setCurrentIndex(2);
        click(&w, "cmdApply");
        EXPECT_EQ(rstTreeHeads->value(QStringLiteral("GenDisplayType")), QStringLiteral("Fanvine"));
        EXPECT_EQ(rstTreeHeads->value(QStringLiteral("IconNo")).toInt(), 1);
        // Apply ends the edit in the open recordset only. The file still has one row for this
        // setup, and the second arrives with Save.
        EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 1);
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        click(&w, "cmdNav_2");
        EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 2);
        // Two rows: one may go, the last may not.
        ui->answer(Answer::Yes);
        // The default button is the second one, No, so pressing Enter by habit doesn't delete a
        // tree. This deletion is confirmed and leaves one row of two, which makes the next attempt
        // the refused one.
        click(&w, "cmdDelete");
        EXPECT_EQ(rstTreeHeads->recordCount(), 1);
        ui->answer(Answer::OK);
        click(&w, "cmdDelete");
        EXPECT_EQ(rstTreeHeads->recordCount(), 1);
        EXPECT_EQ(ui->last().text,
                  QStringLiteral("You cannot delete the last remaining family tree definition. "
                                 "To change it, click Edit."));
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        // The deletion is still unsaved, so Cancel asks and needs a Yes. The two rows counted at
        // the end show that Save kept the added tree and Cancel dropped the deletion.
        ui->answer(Answer::Yes);
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(ui->prompts()[2].title, QStringLiteral("Deleting family tree"));
    EXPECT_EQ(ui->prompts()[2].style,
              platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2);
    // The deletion was cancelled with the rest.
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 2);
}

TEST_F(WizardWindowTest, TheItemsDialogsOKOfAStoredSetupEnablesSaveAndCancelThenAsksFirst)
{
    const QString loseChanges =
        QStringLiteral("You are about to lose all changes you have made in this setup.\r\n\r\n"
                       "Click Yes to cancel all changes, otherwise click No, then Save.");
    // Queues a script for the next showing of the items dialog. The script is captured by value
    // because the inner function runs later, when onItems has returned and its parameter is gone.
    const auto onItems = [&](std::function<void(Ui::frmItems2Include &)> script) {
        ui->modal([script](QWidget *items) { script(*static_cast<frmItems2Include &>(*items).form()); });
    };
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // A dialog left with Cancel must not count as a change, so Save stays off.
        onItems([](Ui::frmItems2Include &f) { f.cmdCancel->click(); });
        click(&w, "cmdSelectItems");
        EXPECT_FALSE(w.navButton(2)->isEnabled());

        onItems([](Ui::frmItems2Include &f) {
            // Selects the last row of the grid, which is an item as long as one is chosen. It is
            // then moved out of the selection, leaving four.
            f.hfgSelected->setRow(f.hfgSelected->rows() - 1);
            f.cmdR2L->click();
            f.cmdOK->click();
        });
        click(&w, "cmdSelectItems");
        // Stored at once, and a change all the same.
        EXPECT_EQ(rowsOf(QStringLiteral("SelectedItems"), QStringLiteral("Default")), 4);
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        onItems([](Ui::frmItems2Include &f) {
            // The grid has FirstItemRow rows ahead of its items, so four items give FirstItemRow +
            // 4 rows. The dialog has read the reduced selection back.
            EXPECT_EQ(f.hfgSelected->rows(), frmItems2Include::FirstItemRow + 4);
            f.cmdCancel->click();
        });
        click(&w, "cmdSelectItems");

        // No keeps the wizard open with end at Refused, which is why Cancel can be pressed again.
        // Yes then closes it, but the items stay at four: the dialog had already stored them, and
        // giving up the setup's changes doesn't bring the removed one back.
        ui->answer(Answer::No);
        click(&w, "cmdNav_1");
        EXPECT_EQ(w.end, WizardEnd::Refused);
        ui->answer(Answer::Yes);
        click(&w, "cmdNav_1");
        EXPECT_EQ(w.end, WizardEnd::Closed);
    });
    EXPECT_EQ(ui->messages(), QStringList({loseChanges, loseChanges}));
    EXPECT_EQ(rowsOf(QStringLiteral("SelectedItems"), QStringLiteral("Default")), 4);
}

TEST_F(WizardWindowTest, TheFolderPickerStartsInTheSetupsFolderOnlyOnItsFirstShowing)
{
    const QString folder = QDir::cleanPath(scratch.file(QStringLiteral("site")));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString current = QDir::cleanPath(QDir::currentPath());
    // The two folders must differ, or the expectations below could not tell a start in the setup's
    // folder from one in the current folder.
    ASSERT_NE(folder, current);
    const auto browse = [&](frmSiteWizard &w, const QString &expected) {
        // The expected path is captured by value because the script outlives this call's parameter
        // list only in that form. The picker is closed with Cancel, so browsing leaves the folder
        // box as it was.
        ui->modal([expected](QWidget *picker) {
            auto &p = static_cast<frmSelFolder &>(*picker);
            EXPECT_EQ(p.Path(), expected);
            p.form()->cmdCancel->click();
        });
        click(&w, "cmdBrowse");
    };
    setStored(QStringLiteral("Default"), QStringLiteral("WebPageFolder"), folder);
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // The box's folder at the load, not what it holds now.
        control<QLineEdit>(&w, "txtWebPageFolder")->setText(QDir::rootPath());
        // The first showing uses the folder read at the load, even though the box now holds the
        // root. The second starts in the current folder, as the setup's folder serves as a start
        // just once.
        browse(w, folder);
        browse(w, current);
        ui->answer(Answer::Yes);
        click(&w, "cmdNav_1");
    });
    // One wizard's start is not the next one's, whose folder does not exist.
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &) {});
    // The wizard before this one closed without browsing, so its start folder was left unused. The
    // next picker must begin in the current folder, neither in that leftover nor in the missing
    // folder stored here.
    setStored(QStringLiteral("Default"), QStringLiteral("WebPageFolder"),
              folder + QStringLiteral("/missing"));
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        browse(w, current);
        click(&w, "cmdNav_1");
    });
}

// Save has to finish an open tree edit first. Here the new row has no head, so the whole save
// stops, and the changed title, valid in itself, isn't stored either.
TEST_F(WizardWindowTest, SaveWithAPendingTreeEditWithoutHeadStoresNothing)
{
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        ui->answer(Answer::OK).answer(Answer::Yes);
        control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Kept back"));
        // Moves off the trees tab, so that the later check for tab 4 shows that the refusal
        // brought the user back to where the head is missing.
        control<QTabWidget>(&w, "tabDisplayOptions")->setCurrentIndex(0);
        click(&w, "cmdAdd");
        click(&w, "cmdNav_2");
        EXPECT_EQ(ui->last().title, QStringLiteral("No Tree Head"));
        EXPECT_EQ(ui->last().text, QStringLiteral("You have not yet selected a tree head.\r\n\r\n"
                                                  "Click OK, then Index and select an individual."));
        EXPECT_EQ(control<QTabWidget>(&w, "tabDisplayOptions")->currentIndex(), 4);
        // The refused Save keeps everything pending: Save can be pressed again and the tree edit
        // is still open. The final Cancel therefore asks, and takes the queued Yes.
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        EXPECT_TRUE(control<QPushButton>(&w, "cmdApply")->isEnabled());
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")),
              QStringLiteral("Family Tree and Photo Album"));
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 1);
}

// Makes the second half of a save fail after the first half has been written, to show that the two
// stand or fall together. If they didn't, the new tree would remain in the file without the title
// that was saved with it.
TEST_F(WizardWindowTest, ASaveThatFailsStoresNoneOfTheSetupsRows)
{
    people = {{2, QStringLiteral("Oak, Mary")}};
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        click(&w, "cmdAdd");
        click(&w, "cmdIndex");
        click(&w, "cmdApply");
        control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Not stored"));
        // The trees are stored first; the setup row then fails.
        rstWebSiteInfo->setValue(QStringLiteral("SetupName"), QString());
        ui->answer(Answer::OK);
        click(&w, "cmdNav_2");
        EXPECT_TRUE(ui->last().text.endsWith(
            QStringLiteral("Nothing of the setup was saved. Click Cancel, then open the setup again.")));
        // The open rows are the stored ones again, and nothing more is stored.
        EXPECT_EQ(rstTreeHeads->recordCount(), 1);
        EXPECT_EQ(rstWebSiteInfo->value(QStringLiteral("SetupName")), QStringLiteral("Default"));
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        // Three steps lead to the last page, where Finish would normally come on. After a failed
        // save it stays off, so the setup can't be stored by that way either. Cancel then asks
        // nothing, since no change is left.
        for (int i = 0; i < 3; ++i)
            next(w);
        EXPECT_FALSE(w.navButton(5)->isEnabled());
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 1);
    EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")),
              QStringLiteral("Family Tree and Photo Album"));
}

TEST_F(WizardWindowTest, TheFirstPagePictureIsTakenOnlyWhenItIsAPictureOfSensibleSize)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString good = scratch.file(QStringLiteral("emblem.jpg"));
    ASSERT_TRUE(image.save(good, "JPG"));
    const QString notPicture = scratch.write(QStringLiteral("words.gif"), "just some words");
    const QString huge = scratch.file(QStringLiteral("huge.gif"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused. Resizing the file gives
        // it that length without writing any picture data.
        ASSERT_TRUE(file.resize(MaxEmblemBytes + 1));
    }
    const QByteArray before =
        stored(QStringLiteral("Default"), QStringLiteral("EmblemPicture")).toByteArray();
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // The queue follows the five clicks on the picture button: too large, OK; unreadable, OK;
        // accepted; cancelled, No; cancelled, Yes. The last Yes is for the wizard's own Cancel.
        ui->openFile(huge).answer(Answer::OK).openFile(notPicture).answer(Answer::OK).openFile(good);
        ui->openFile(std::nullopt).answer(Answer::No).openFile(std::nullopt).answer(Answer::Yes);
        ui->answer(Answer::Yes);
        auto *picture = control<QLabel>(&w, "imgStep_1");
        // The setup starts without a picture.
        EXPECT_TRUE(picture->pixmap().isNull());
        const QString temporary = strEmblemFile;
        click(&w, "cmdSelectPic");
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("too large"))) << ui->last().text.toStdString();
        click(&w, "cmdSelectPic");
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("cannot be read as a picture")));
        // Both refusals must leave the file name and the picture bytes untouched, so each is
        // compared with the value taken before the first click.
        EXPECT_EQ(strEmblemFile, temporary);
        EXPECT_EQ(rstWebSiteInfo->value(QStringLiteral("EmblemPicture")).toByteArray(), before);
        click(&w, "cmdSelectPic");
        // An accepted picture is used from where it lies, and the field gets the file's exact
        // bytes, not a picture encoded anew. The type is the file's ending without the dot.
        EXPECT_EQ(strEmblemFile, good);
        EXPECT_EQ(pending(QStringLiteral("EmblemFiletype")), QStringLiteral("jpg"));
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(pending(QStringLiteral("EmblemPicture")).toByteArray(), file.readAll());
        const platform::FileDialogRequest &request = ui->last().file;
        EXPECT_EQ(request.title, QStringLiteral("Open Picture"));
        EXPECT_TRUE(request.hideReadOnly);
        // Cancelled: No keeps the picture, Yes clears it.
        click(&w, "cmdSelectPic");
        EXPECT_EQ(strEmblemFile, good);
        click(&w, "cmdSelectPic");
        EXPECT_EQ(ui->last().text,
                  QStringLiteral("Do you want to clear the existing picture or to leave it as is? "
                                 "\r\n\r\n(Yes to clear, No to leave as is.)"));
        // Clearing empties four things that belong together: the file name, the shown picture, the
        // stored bytes and the type. Leaving one behind would let an old picture or type return
        // with the next save.
        EXPECT_EQ(strEmblemFile, QString());
        EXPECT_TRUE(picture->pixmap().isNull());
        EXPECT_TRUE(pending(QStringLiteral("EmblemPicture")).isNull());
        EXPECT_EQ(pending(QStringLiteral("EmblemFiletype")), QString());
        click(&w, "cmdNav_1");
    });
}

TEST_F(WizardWindowTest, TheStoredEmblemIsCopiedIntoThisRunsOwnFolderUnderASafeName)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = scratch.file(QStringLiteral("e.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    setStored(QStringLiteral("Default"), QStringLiteral("EmblemPicture"), in.readAll());
    // Only the letters of this stored type survive. Dots, slashes, the space and the semicolon are
    // dropped, so "../../x/p n;g" becomes "xpng" and can't lead the file out of the temporary
    // folder.
    setStored(QStringLiteral("Default"), QStringLiteral("EmblemFiletype"), QStringLiteral("../../x/p n;g"));
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        EXPECT_EQ(strEmblemFile, platform::app::tempFolder() + QStringLiteral("/emblem.xpng"));
        EXPECT_TRUE(QFile::exists(strEmblemFile));
        // The picture shows although "xpng" is no known picture ending, so the bytes decide how it
        // is read.
        EXPECT_FALSE(control<QLabel>(&w, "imgStep_1")->pixmap().isNull());
        click(&w, "cmdNav_1");
    });
}

TEST_F(WizardWindowTest, ACancelledColourDialogLeavesTheColourAsItWas)
{
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // An empty optional stands for a dialog left without a choice. Both buttons are tried,
        // since each writes its own field, and Save must stay off afterwards.
        ui->color(std::nullopt).color(std::nullopt);
        auto *sample = control<QLabel>(&w, "lblSample");
        const QPalette before = sample->palette();
        click(&w, "cmdTextColor");
        click(&w, "cmdBgColor");
        EXPECT_EQ(sample->palette().color(QPalette::WindowText), before.color(QPalette::WindowText));
        EXPECT_EQ(sample->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        click(&w, "cmdNav_1");
    });
}

// Runs the whole way from the setup list through the wizard into the build. The wizard's script is
// queued inside the list's script, because the wizard opens on the click on Edit and is played
// through before that click returns.
TEST_F(WizardWindowTest, FinishStoresTheSetupAndHandsItToTheBuild)
{
    showList([&](frmSetups &list) {
        onWizard([&](frmSiteWizard &w) {
            control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Built"));
            // Finish works on the last step only, so the wizard is moved there first.
            for (int i = 0; i < 3; ++i)
                next(w);
            // The folder question, the tree head without families, the end warning.
            ui->answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
            click(&w, "cmdNav_5");
            EXPECT_EQ(w.end, WizardEnd::Finished);
        });
        click(&list, "cmdEditRun");
        // The list stays loaded, hidden, for the next use of the command.
        EXPECT_FALSE(list.isVisible());
        EXPECT_TRUE(list.blnLoaded);
    });
    EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")), QStringLiteral("Built"));
    // The build ran: this test's program folder has no data folders to copy, so it ends with its warning.
    EXPECT_TRUE(ui->last().text.startsWith(QStringLiteral("The web pages were written to")));
    // Shown again as it was left.
    showList([&](frmSetups &list) {
        // The second showing uses the list that stayed loaded after the build, and its recordset
        // must be open again for use.
        EXPECT_TRUE(rstWebSiteInfo->isOpen());
        click(&list, "cmdClose");
    });
}

// A build that does not start leaves the user where Finish was pressed: the
// wizard with its values and the setup list behind it, the setup stored,
// and Finish ready to be pressed again.
TEST_F(WizardWindowTest, EveryBuildThatDoesNotStartBringsTheWizardBack)
{
    // One way for a build not to start. The folder is a function because it is worked out inside
    // the loop and, in the last case, also damages the stored setup just before the wizard opens.
    // Zero answers means that the first question is cancelled instead of accepted.
    struct Case {
        const char *what;
        std::function<QString()> folder; // the wizard's output folder
        int answers;                     // OK to each prompt
        QString message;                 // how the last one begins
    };
    const QString file = scratch.write(QStringLiteral("a-file"), "mine");
    // A folder below a file can't be created, so that case gets two prompts: the question, then
    // the error. Naming the file itself is refused with one prompt. The cancelled question and the
    // file both begin with "The output folder ", so the file case compares a longer text.
    const Case cases[] = {
        {"cancelled question", [&] { return scratch.file(QStringLiteral("new/site")); }, 0,
         QStringLiteral("The output folder ")},
        {"cannot create", [&] { return file + QStringLiteral("/site"); }, 2,
         QStringLiteral("Cannot create folder ")},
        {"a file", [&] { return file; }, 1,
         QStringLiteral("The output folder ") + file + QStringLiteral(" is a file")},
        {"bad value",
         [&] {
             setStored(QStringLiteral("Default"), QStringLiteral("CellFg"), -5);
             return scratch.file(QStringLiteral("new/site"));
         },
         1, QStringLiteral("The setup Default cannot be built: its CellFg is -5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reset must come before folder() is called, as the last case sets CellFg to -5 in
        // there. The other way round, the reset would undo it and the build would start.
        setStored(QStringLiteral("Default"), QStringLiteral("CellFg"), 0);
        const QString folder = c.folder();
        showList([&](frmSetups &list) {
            onWizard([&](frmSiteWizard &w) {
                control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Again"));
                control<QLineEdit>(&w, "txtWebPageFolder")->setText(folder);
                for (int i = 0; i < 3; ++i)
                    next(w);
                if (c.answers == 0)
                    ui->answer(Answer::Cancel);
                for (int i = 0; i < c.answers; ++i)
                    ui->answer(Answer::OK);
                // Queued before Finish is pressed, because the wizard is shown again without a
                // further click. It must be the same object, so the values and the step are those
                // the user left.
                onWizard([&](frmSiteWizard &again) {
                    EXPECT_EQ(&again, &w);
                    EXPECT_TRUE(list.isVisible());
                    EXPECT_EQ(text(&again, "txtSiteTitle"), QStringLiteral("Again"));
                    EXPECT_EQ(text(&again, "txtWebPageFolder"), folder);
                    EXPECT_FALSE(again.navButton(2)->isEnabled()) << "stored";
                    EXPECT_TRUE(again.navButton(5)->isEnabled());
                    // The trees tab stands on the tree it showed.
                    ASSERT_FALSE(rstTreeHeads->eof());
                    EXPECT_EQ(rstTreeHeads->value(QStringLiteral("TreeHeadName")),
                              QStringLiteral("Elm, John"));
                    click(&again, "cmdNav_1");
                    EXPECT_EQ(again.end, WizardEnd::Closed);
                });
                click(&w, "cmdNav_5");
                ASSERT_FALSE(ui->prompts().empty());
                EXPECT_TRUE(ui->last().text.startsWith(c.message)) << ui->last().text.toStdString();
                EXPECT_TRUE(list.isVisible()) << "back with the wizard";
                EXPECT_TRUE(w.blnShowAgain);
            });
            click(&list, "cmdEditRun");
            EXPECT_TRUE(list.isVisible());
            click(&list, "cmdClose");
        });
        // Finish stores the setup before the build is tried, so the title is kept even though no
        // page was written. The folders must not exist, and the file must still have its four
        // bytes, "mine".
        EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")), QStringLiteral("Again"));
        EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("new"))));
        EXPECT_EQ(QFileInfo(file).size(), 4);
        ui->clear();
    }
}

// Enter presses the button that goes on: Next on the first three steps,
// Finish on the last, also after a build that did not start brought the
// wizard back and the user went back a step with the mouse.
TEST_F(WizardWindowTest, EnterGoesOnFromEveryStepAlsoAfterABuildThatDidNotStart)
{
    // The key goes to the widget with the focus, as from a keyboard, or to the window if none has
    // it. Calling click on a button would skip the choice of default button that is being tested.
    const auto enter = [](frmSiteWizard &w) {
        QWidget *focus = w.focusWidget() ? w.focusWidget() : &w;
        QTest::keyClick(focus, Qt::Key_Return);
    };
    // A real mouse click can move the focus to Back, which QPushButton::click never does. With the
    // focus there Enter might press Back again, so this is the situation in which Next must still
    // be the default.
    const auto mouseBack = [](frmSiteWizard &w) {
        QPushButton *back = w.navButton(3);
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    };
    showList([&](frmSetups &list) {
        onWizard([&](frmSiteWizard &w) {
            // Key presses and focus need a window that is on the screen, so the test waits for
            // that before it sends any.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            control<QLineEdit>(&w, "txtWebPageFolder")->setText(scratch.file(QStringLiteral("new/site")));
            for (int step = 1; step <= 3; ++step) {
                EXPECT_TRUE(w.navButton(4)->isDefault()) << "on step " << w.intCurStep;
                enter(w);
                EXPECT_EQ(w.intCurStep, step);
            }
            EXPECT_TRUE(w.navButton(5)->isDefault());
            EXPECT_FALSE(w.navButton(4)->isDefault());
            ui->answer(Answer::Cancel); // the output folder is not made
            onWizard([&](frmSiteWizard &again) {
                ASSERT_EQ(again.intCurStep, 3);
                // The step goes 3, 2, then 3 again with Enter, down to 1 with two clicks on Back
                // and up to 2 with Enter. The setup was stored by Finish, so Cancel asks nothing.
                mouseBack(again);
                ASSERT_EQ(again.intCurStep, 2);
                EXPECT_TRUE(again.navButton(4)->isDefault());
                EXPECT_FALSE(again.navButton(5)->isDefault());
                enter(again);
                EXPECT_EQ(again.intCurStep, 3);
                mouseBack(again);
                mouseBack(again);
                enter(again);
                EXPECT_EQ(again.intCurStep, 2);
                click(&again, "cmdNav_1");
            });
            enter(w); // Finish
            EXPECT_TRUE(w.blnShowAgain);
        });
        click(&list, "cmdEditRun");
        click(&list, "cmdClose");
    });
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("new"))));
}

// The windows a build hides, seen when the build prepares its folder.
class WindowsSeen : public store::Progress {
public:
    explicit WindowsSeen(QStringList &seen) : m_seen(seen) {}
    void setNewsFlash(const QString &text) override
    {
        // Other progress texts are ignored, as windows may be up at those moments without breaking
        // the rule tested here.
        if (text != QStringLiteral("Preparing the output folder..."))
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->objectName().isEmpty())
                m_seen << window->objectName();
    }

private:
    QStringList &m_seen;
};

TEST_F(WizardWindowTest, FinishSetsTheSetupWindowsAsideForTheBuild)
{
    // The new setup's tree gets its head through Index. The fixture gave heads only to the rows
    // that existed before this test, and step 2 would refuse a tree without one.
    people = {{1, QStringLiteral("Elm, John")}};
    QStringList seen;
    store::installProgress(std::make_unique<WindowsSeen>(seen));
    const QString folder = scratch.file(QStringLiteral("oak"));
    showList([&](frmSetups &list) {
        // The scripts are nested like the windows: New opens the name dialog, whose OK opens the
        // wizard. Each script is queued before the click that opens its window.
        onNewSetup([&](frmNewSetup &dialog) {
            control<QLineEdit>(&dialog, "txtSetupName")->setText(QStringLiteral("Oak"));
            onWizard([&](frmSiteWizard &w) {
                click(&w, "cmdEdit");
                click(&w, "cmdIndex");
                click(&w, "cmdApply");
                control<QLineEdit>(&w, "txtWebPageFolder")->setText(folder);
                for (int i = 0; i < 3; ++i)
                    next(w);
                // The first Finish is called off at the folder question, which must bring back all
                // three windows: the wizard, the name dialog and the list. The second Finish then
                // runs the build to its end.
                ui->answer(Answer::Cancel);
                onWizard([&](frmSiteWizard &again) {
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_TRUE(list.isVisible());
                    // The folder question, the tree head without families, the end warning.
                    ui->answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
                    click(&again, "cmdNav_5");
                    EXPECT_EQ(again.end, WizardEnd::Finished);
                });
                click(&w, "cmdNav_5");
            });
            click(&dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        click(&list, "cmdNew");
        EXPECT_FALSE(list.isVisible());
        EXPECT_TRUE(list.blnLoaded);
    });
    // The installed object refers to seen, a local of this test, so it is removed before that list
    // goes out of scope.
    store::installProgress(nullptr);
    EXPECT_EQ(seen, QStringList())
        << "nothing stands on the screen while the build prepares its folder, twice";
    // The build ran: this test's program folder has no data folders, so it ends with its warning.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(ui->last().text.startsWith(QStringLiteral("The web pages were written to")));
    // The folder is stored under the new name Oak, so Finish saved the setup made here and not the
    // one called Default.
    EXPECT_EQ(stored(QStringLiteral("Oak"), QStringLiteral("WebPageFolder")), folder);
}

} // namespace
} // namespace sitetest
