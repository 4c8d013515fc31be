// The setup list and the new-setup dialog, driven through their controls.

#include "site/wizard/setups.h"
#include "tests/site/test_wizard_fixture.h"

#include "platform/app/program.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QPushButton>

using namespace site::wizard;
using platform::Answer;
using testsupport::Prompt;

namespace sitetest {
namespace {

using SetupsTest = WizardTest;

// The default tree gets a head: the trees tab's Edit, Index and Apply.
void chooseHead(frmSiteWizard &w)
{
    // Index takes the person from people, which a test fills beforehand: with {1, "Elm, John"} the
    // tree ends up with head 1 under that name. Edit has to open the tree's entry before Index can
    // fill it and Apply can keep it.
    click(&w, "cmdEdit");
    click(&w, "cmdIndex");
    click(&w, "cmdApply");
}

TEST_F(SetupsTest, TheListOpensOnTheFirstSetupWithItsButtons)
{
    showList([&](frmSetups &list) {
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Web Site Setups"));
        EXPECT_EQ(control<platform::forms::DataList>(&list, "dblSetups")->text(), QStringLiteral("Default"));
        for (const char *button : {"cmdEditRun", "cmdRename", "cmdDelete", "cmdNew", "cmdClose"})
            EXPECT_TRUE(control<QPushButton>(&list, button)->isEnabled()) << button;
        click(&list, "cmdClose");
    });
    // The recordset is shared by the list and the wizard, so the test makes sure that closing the
    // list also closes it.
    EXPECT_FALSE(rstWebSiteInfo->isOpen());
}

TEST_F(SetupsTest, ANewSetupWithTheDefaultsIsStoredWholeBySave)
{
    people = {{1, QStringLiteral("Elm, John")}};
    newSetup(QStringLiteral("Oak"), QString(), [&](frmSiteWizard &w) {
        EXPECT_EQ(strWizardMode, QStringLiteral("New"));
        // Button 2 is Save. A new setup can be saved from the start, since none of it is stored
        // yet; an existing one has to be changed first, as the test of the No answer shows.
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        // Nothing is stored before Save.
        EXPECT_EQ(rowsOf(QStringLiteral("WebSiteInfo"), QStringLiteral("Oak")), 0);
        chooseHead(w);
        click(&w, "cmdNav_2");
        // Save going grey is the sign that the wizard has nothing unsaved, which is why button 1
        // may then close it without asking.
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        click(&w, "cmdNav_1"); // nothing unsaved: no question
    });
    EXPECT_EQ(stored(QStringLiteral("Oak"), QStringLiteral("SiteTitle")),
              QStringLiteral("Family Tree and Photo Album"));
    EXPECT_EQ(stored(QStringLiteral("Oak"), QStringLiteral("WebPageFolder")),
              platform::app::programFolder() + QStringLiteral("/fampages/Oak"));
    EXPECT_EQ(rowsOf(QStringLiteral("SelectedItems"), QStringLiteral("Oak")), 5);
    // An assertion rather than an expectation, because the reads below need a current row.
    ASSERT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Oak")), 1);
    platform::ado::Recordset tree;
    tree.open(QStringLiteral("SELECT * FROM TreeHeads WHERE SetupName = 'Oak'"),
              store::session().cnnFamilyFile);
    EXPECT_EQ(tree.value(QStringLiteral("TreeHeadId")).toInt(), 1);
    EXPECT_EQ(tree.value(QStringLiteral("TreeHeadName")), QStringLiteral("Elm, John"));
    EXPECT_EQ(tree.value(QStringLiteral("GenDisplayType")), QStringLiteral("Outline"));
    EXPECT_EQ(tree.value(QStringLiteral("IconNo")).toInt(), 10);
    EXPECT_EQ(ui->messages(), QStringList());
}

TEST_F(SetupsTest, ANewSetupCancelledInTheWizardLeavesNothingBehind)
{
    people = {{2, QStringLiteral("Oak, Mary")}};
    newSetup(QStringLiteral("Pine"), QString(), [&](frmSiteWizard &w) {
        chooseHead(w);
        // The answer is queued before the click because the question comes up inside the click.
        ui->answer(Answer::Yes);
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(ui->last().text,
              QStringLiteral("You are about to lose all changes you have made in this setup.\r\n\r\n"
                             "Click Yes to cancel all changes, otherwise click No, then Save."));
    // With the second button as the default, a stray Enter means No and keeps the changes.
    EXPECT_EQ(ui->last().style,
              platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2);
    for (const char *table : {"WebSiteInfo", "TreeHeads", "SelectedItems"})
        EXPECT_EQ(rowsOf(QLatin1String(table), QStringLiteral("Pine")), 0) << table;
    // The cancelled setup had a tree of its own; the one of the existing setup must still be
    // there.
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 1);
}

TEST_F(SetupsTest, NoInTheCancelQuestionKeepsTheWizardAndItsChanges)
{
    editSetup(QStringLiteral("Default"), [&](frmSiteWizard &w) {
        EXPECT_FALSE(w.navButton(2)->isEnabled());
        control<QLineEdit>(&w, "txtSiteTitle")->setText(QStringLiteral("Changed"));
        EXPECT_TRUE(w.navButton(2)->isEnabled());
        ui->answer(Answer::No);
        click(&w, "cmdNav_1");
        // Answering No leaves the edited value in the open recordset. The Save that follows stores
        // it, and the last click then closes the wizard with no second question, so one queued
        // answer is enough.
        EXPECT_EQ(rstWebSiteInfo->value(QStringLiteral("SiteTitle")), QStringLiteral("Changed"));
        click(&w, "cmdNav_2");
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(stored(QStringLiteral("Default"), QStringLiteral("SiteTitle")), QStringLiteral("Changed"));
}

TEST_F(SetupsTest, ACloneCopiesEveryRowOfItsSourceUnderTheNewName)
{
    // The source gets values of several kinds, text, numbers and bytes, so the column comparison
    // below covers more than strings.
    setStored(QStringLiteral("Default"), QStringLiteral("WebPageFolder"), QStringLiteral("/sites/Old"));
    setStored(QStringLiteral("Default"), QStringLiteral("CellBg"), 255);
    setStored(QStringLiteral("Default"), QStringLiteral("MaxGenOnPage"), 6);
    setStored(QStringLiteral("Default"), QStringLiteral("EmblemPicture"), QByteArray("GIF89a-bytes"));
    // This has no WHERE and sets every tree row, so it has to run before the second tree is
    // inserted; afterwards both would be headed by the same person.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE TreeHeads SET TreeHeadId = 1, TreeHeadName = 'Elm, John'"));
    insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("Default")},
                                         {QStringLiteral("TreeHeadId"), 2},
                                         {QStringLiteral("TreeHeadName"), QStringLiteral("Oak, Mary")},
                                         {QStringLiteral("GenDisplayType"), QStringLiteral("Fanvine")},
                                         {QStringLiteral("IconNo"), 3}});
    newSetup(QStringLiteral("Elm"), QStringLiteral("Default"), [&](frmSiteWizard &w) {
        // The last part of the source's folder gives way to the new name: /sites/Old becomes
        // /sites/Elm.
        EXPECT_EQ(control<QLineEdit>(&w, "txtWebPageFolder")->text(), QStringLiteral("/sites/Elm"));
        click(&w, "cmdNav_2");
        click(&w, "cmdNav_1");
    });
    EXPECT_EQ(stored(QStringLiteral("Elm"), QStringLiteral("WebPageFolder")), QStringLiteral("/sites/Elm"));
    // The folder is not among these columns because it follows the new name instead of the source.
    for (const char *column :
         {"CellBg", "MaxGenOnPage", "EmblemPicture", "EmblemFiletype", "SiteTitle", "TitleStory"})
        EXPECT_EQ(stored(QStringLiteral("Elm"), QLatin1String(column)),
                  stored(QStringLiteral("Default"), QLatin1String(column)))
            << column;

    // Splits the trees of a setup in two: the text of the columns a clone must repeat, and the
    // tree numbers, which it must not. Ordering by rowid lists both setups by the same rule, so
    // the texts can be compared item by item.
    const auto rowsText = [](const QString &setup) {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral(
                     "SELECT TreeHeadId, TreeHeadName, GenDisplayType, IconNo, TreeNumber FROM TreeHeads "
                     "WHERE SetupName = ? ORDER BY rowid"),
                 store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                 platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {setup});
        QStringList rows;
        QList<int> numbers;
        for (; !rst.eof(); rst.moveNext()) {
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(rst.value(QStringLiteral("TreeHeadId")).toString(),
                             rst.value(QStringLiteral("TreeHeadName")).toString(),
                             rst.value(QStringLiteral("GenDisplayType")).toString(),
                             rst.value(QStringLiteral("IconNo")).toString());
            numbers << rst.value(QStringLiteral("TreeNumber")).toInt();
        }
        return std::make_pair(rows, numbers);
    };
    const auto source = rowsText(QStringLiteral("Default"));
    const auto clone = rowsText(QStringLiteral("Elm"));
    EXPECT_EQ(clone.first, source.first);
    // Without this check an empty list would pass the loop below without testing a number.
    ASSERT_EQ(clone.second.size(), 2);
    // Placements are tied to a tree by its number, so a number used by both setups would mix their
    // pages.
    for (int number : clone.second)
        EXPECT_FALSE(source.second.contains(number));

    platform::ado::Recordset items;
    items.open(QStringLiteral("SELECT ItemValue FROM SelectedItems WHERE SetupName = 'Elm' ORDER BY rowid"),
               store::session().cnnFamilyFile);
    QStringList values;
    for (; !items.eof(); items.moveNext())
        values << items.value(QStringLiteral("ItemValue")).toString();
    // Counted first, since two empty lists would compare equal.
    EXPECT_EQ(values.size(), 5);
    EXPECT_EQ(values, [] {
        platform::ado::Recordset rst;
        rst.open(
            QStringLiteral("SELECT ItemValue FROM SelectedItems WHERE SetupName = 'Default' ORDER BY rowid"),
            store::session().cnnFamilyFile);
        QStringList v;
        for (; !rst.eof(); rst.moveNext())
            v << rst.value(QStringLiteral("ItemValue")).toString();
        return v;
    }());
}

// A folder that ends in fampages is taken as the parent and gets the name added; in the other
// cases the last part is replaced. So /sites/fampages gives /sites/fampages/Elm, and so does
// /sites/fampages/Oak. A slash at the end does not count as a part: /web/Old/ gives /web/Elm.
TEST(CloneFolder, FollowsTheFolderOfItsSource)
{
    EXPECT_EQ(CloneFolder(QStringLiteral("/sites/fampages"), QStringLiteral("Elm")),
              QStringLiteral("/sites/fampages/Elm"));
    EXPECT_EQ(CloneFolder(QStringLiteral("/sites/fampages/Oak"), QStringLiteral("Elm")),
              QStringLiteral("/sites/fampages/Elm"));
    EXPECT_EQ(CloneFolder(QStringLiteral("/web/Old/"), QStringLiteral("Elm")), QStringLiteral("/web/Elm"));
}

TEST_F(SetupsTest, TheNewSetupDialogRefusesEmptyDuplicateAndFolderLeavingNames)
{
    struct Case {
        QString name;
        QString title;
    };
    // DEFAULT differs from the stored name just in case and still counts as a duplicate. In the
    // last three the name would go into the web page folder as a part of its path, where a slash
    // or two dots would lead elsewhere.
    const Case cases[] = {
        {QString(), QStringLiteral("No Setup Name")},
        {QStringLiteral("DEFAULT"), QStringLiteral("Duplicate setup name")},
        {QStringLiteral("../../home"), QStringLiteral("Invalid setup name")},
        {QStringLiteral("a/b"), QStringLiteral("Invalid setup name")},
        {QStringLiteral(".."), QStringLiteral("Invalid setup name")},
    };
    for (const Case &c : cases) {
        showList([&](frmSetups &list) {
            // Set up before cmdNew is clicked, since the dialog runs inside that click. The
            // refusal leaves the dialog open, so each case has to end it with CancelButton.
            onNewSetup([&](frmNewSetup &dialog) {
                control<QLineEdit>(&dialog, "txtSetupName")->setText(c.name);
                ui->answer(Answer::OK);
                click(&dialog, "cmdOK");
                EXPECT_EQ(ui->last().title, c.title) << c.name.toStdString();
                EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
                click(&dialog, "CancelButton");
            });
            click(&list, "cmdNew");
            click(&list, "cmdClose");
        });
    }
    // Windows count as prompts too. Each case adds three, the list, the dialog and the message, so
    // the second case holds numbers 3 to 5 and its message is number 5.
    EXPECT_EQ(ui->prompts()[5].text, QStringLiteral("You have already a setup named \"DEFAULT\".\r\n\r\n"
                                                    "Please select another name."));
    platform::ado::Recordset all;
    all.open(QStringLiteral("SELECT COUNT(*) AS N FROM WebSiteInfo"), store::session().cnnFamilyFile);
    EXPECT_EQ(all.value(QStringLiteral("N")).toInt(), 1);
}

TEST_F(SetupsTest, RenameRefusesAnyCaseOfAnExistingNameAndCarriesTheRowsAlong)
{
    showList([&](frmSetups &list) {
        // The replies are used in order over two clicks: the first rename takes dEFAULT and the OK
        // for its message, the second takes O'Neill. That name also carries an apostrophe, which
        // must not break the SQL that moves the rows.
        ui->input(QStringLiteral("dEFAULT")).answer(Answer::OK);
        ui->input(QStringLiteral("O'Neill"));
        click(&list, "cmdRename");
        EXPECT_EQ(ui->last().title, QStringLiteral("Duplicate setup name"));
        click(&list, "cmdRename");
        EXPECT_EQ(control<platform::forms::DataList>(&list, "dblSetups")->text(), QStringLiteral("O'Neill"));
        click(&list, "cmdClose");
    });
    // Prompt 0 is the list itself, so the first question is number 1.
    const Prompt &question = ui->prompts()[1];
    EXPECT_EQ(question.text, QStringLiteral("Type the new name of the setup"));
    EXPECT_EQ(question.title, QStringLiteral("Renaming Setup"));
    EXPECT_EQ(rowsOf(QStringLiteral("WebSiteInfo"), QStringLiteral("O'Neill")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SelectedItems"), QStringLiteral("O'Neill")), 5);
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("O'Neill")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("TreeHeads"), QStringLiteral("Default")), 0);

    // The renamed setup opens with its trees.
    editSetup(QStringLiteral("O'Neill"), [&](frmSiteWizard &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Create Web Pages Wizard - O'Neill - Introduction"));
        // The tree is found under the new name just if its row was renamed along with the setup.
        EXPECT_EQ(rstTreeHeads->recordCount(), 1);
        click(&w, "cmdNav_1");
    });
}

TEST_F(SetupsTest, DeleteAsksFirstAndTakesTheSetupsRowsWithIt)
{
    insert(QStringLiteral("WebSiteInfo"), {{QStringLiteral("SetupName"), QStringLiteral("Kin")}});
    insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("Kin")}});
    showList([&](frmSetups &list) {
        // No for the first click, Yes for Kin and Yes for Default, in that order.
        ui->answer(Answer::No).answer(Answer::Yes).answer(Answer::Yes);
        choose(&list, QStringLiteral("Kin"));
        click(&list, "cmdDelete");
        EXPECT_EQ(rowsOf(QStringLiteral("WebSiteInfo"), QStringLiteral("Kin")), 1);
        click(&list, "cmdDelete");
        // The last one gone, the first is current.
        EXPECT_EQ(control<platform::forms::DataList>(&list, "dblSetups")->text(), QStringLiteral("Default"));
        // Now the last setup goes. With no row left to act on, the three buttons must go grey; New
        // is not among them.
        click(&list, "cmdDelete");
        for (const char *button : {"cmdEditRun", "cmdRename", "cmdDelete"})
            EXPECT_FALSE(control<QPushButton>(&list, button)->isEnabled()) << button;
        click(&list, "cmdClose");
    });
    EXPECT_EQ(ui->prompts()[1].text,
              QStringLiteral("You are about to delete setup \"Kin\".\r\n\r\n"
                             "If you click Yes, you won't be able to undo this Delete "
                             "operation.\r\nAre you sure you want to delete this setup?"));
    EXPECT_EQ(ui->prompts()[1].title, QStringLiteral("Confirm Setup Delete"));
    for (const char *table : {"WebSiteInfo", "TreeHeads", "SelectedItems"}) {
        EXPECT_EQ(rowsOf(QLatin1String(table), QStringLiteral("Kin")), 0) << table;
        EXPECT_EQ(rowsOf(QLatin1String(table), QStringLiteral("Default")), 0) << table;
    }
}

TEST_F(SetupsTest, TheWizardRefusesAFamilyFileWithoutIndividuals)
{
    // The check comes when a setup is opened, not when the list is: the list still shows, and the
    // message takes the wizard's place.
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Indi"));
    showList([&](frmSetups &list) {
        ui->answer(Answer::OK);
        click(&list, "cmdEditRun");
        click(&list, "cmdClose");
    });
    EXPECT_EQ(ui->prompts()[1].text,
              QStringLiteral("There are no individuals in the family file, therefore you "
                             "cannot create the web pages. You must import a GEDCOM file "
                             "first."));
    EXPECT_EQ(ui->prompts()[1].icon(), platform::mb::Exclamation);
}

// After a build the list stays loaded and hidden; the next family file the
// user opens brings its own setups, and the buttons only with a setup.
TEST_F(SetupsTest, TheListKeptAfterABuildFollowsTheFamilyFileOpenNow)
{
    struct Case {
        bool secondHasSetup;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.secondHasSetup ? "with a setup" : "without a setup");
        // The old setup is given a name of its own and loaded into the list, so an entry left from
        // the previous file would read Cats and not Default.
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET SetupName = 'Cats'"));
        platform::forms::Get<frmSetups>().Form_Load();

        const QString second =
            scratch.file(c.secondHasSetup ? QStringLiteral("with.kvx") : QStringLiteral("without.kvx"));
        // Creating a file also makes it the open one, so the person and the DELETE below go into
        // the new file.
        ASSERT_TRUE(store::CreateFamilyFile(second));
        // The wizard refuses a file without people, so the pass that opens it needs one.
        addPerson(1, {{QStringLiteral("Surname"), QStringLiteral("Ash")}});
        if (!c.secondHasSetup)
            store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM WebSiteInfo"));

        showList([&](frmSetups &list) {
            auto *setups = control<platform::forms::DataList>(&list, "dblSetups");
            EXPECT_EQ(setups->text(), c.secondHasSetup ? QStringLiteral("Default") : QString());
            EXPECT_EQ(setups->model() ? setups->model()->rowCount() : 0, c.secondHasSetup ? 1 : 0);
            for (const char *button : {"cmdEditRun", "cmdRename", "cmdDelete"})
                EXPECT_EQ(control<QPushButton>(&list, button)->isEnabled(), c.secondHasSetup) << button;
            if (c.secondHasSetup) {
                onWizard([](frmSiteWizard &w) {
                    EXPECT_EQ(w.windowTitle(),
                              QStringLiteral("Create Web Pages Wizard - Default - Introduction"));
                    click(&w, "cmdNav_1");
                });
                click(&list, "cmdEditRun");
            }
            click(&list, "cmdClose");
        });
        EXPECT_EQ(ui->messages(), QStringList());
    }
}

} // namespace
} // namespace sitetest
