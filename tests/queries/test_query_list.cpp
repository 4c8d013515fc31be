#include "tests/queries/queries_fixture.h"

#include "queries/frmNewQuery.h"
#include "queries/frmQueries.h"
#include "queries/frmQueryDef.h"
#include "platform/forms/recordset_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace queriestest {
namespace {

using platform::Answer;
using platform::forms::DataList;
using testsupport::Prompt;

class QueryListTest : public QueriesTest {
protected:
    void SetUp() override
    {
        QueriesTest::SetUp();
        addQuery(QStringLiteral("Family"), [](platform::ado::Recordset &rst) {
            rst.setValue(QStringLiteral("TitleFilter"), true);
            rst.setValue(QStringLiteral("TitleContains"), QStringLiteral("cat"));
            rst.setValue(QStringLiteral("PlaceShow"), false);
        });
        openQueries(QStringLiteral("Initial"));
    }

    // Shows the list window; script runs while it is shown.
    void showList(const std::function<void(queries::frmQueries &)> &script)
    {
        ui->modal([script](QWidget *w) { script(*static_cast<queries::frmQueries *>(w)); });
        queries::ShowQueries(album, nullptr);
    }
    // Queues the new-query dialog's script.
    void onNewQuery(const std::function<void(queries::frmNewQuery &)> &script)
    {
        ui->modal([script](QWidget *w) { script(*static_cast<queries::frmNewQuery *>(w)); });
    }
    void onEditor(const std::function<void(queries::frmQueryDef &)> &script)
    {
        ui->modal([script](QWidget *w) { script(*static_cast<queries::frmQueryDef *>(w)); });
    }
    static void click(QWidget *window, const char *button) { control<QPushButton>(window, button)->click(); }
    static DataList *list(QWidget *window, const char *name = "dblQueries")
    {
        return control<DataList>(window, name);
    }
    // The user clicks the entry of that name.
    static void choose(QWidget *window, const QString &name, const char *listName = "dblQueries")
    {
        DataList *l = list(window, listName);
        ASSERT_TRUE(l->setText(name));
        emit l->click();
    }
};

TEST_F(QueryListTest, OpensOnTheRunningQueryAndDeleteNeedsTwoQueries)
{
    showList([&](queries::frmQueries &w) {
        EXPECT_EQ(list(&w)->text(), QStringLiteral("Initial"));
        EXPECT_TRUE(control<QPushButton>(&w, "cmdEdit")->isEnabled());
        EXPECT_TRUE(control<QPushButton>(&w, "cmdDelete")->isEnabled());
    });

    execute(QStringLiteral("DELETE FROM PicListQueries WHERE QueryName = 'Family'"));
    openQueries(QStringLiteral("Initial"));
    showList(
        [&](queries::frmQueries &w) { EXPECT_FALSE(control<QPushButton>(&w, "cmdDelete")->isEnabled()); });
}

TEST_F(QueryListTest, SelectingByCodeDoesNotMoveTheQueriesButAClickDoes)
{
    showList([&](queries::frmQueries &w) {
        list(&w)->setText(QStringLiteral("Family"));
        EXPECT_EQ(album.rstPicListQueries.value(QStringLiteral("QueryName")), QStringLiteral("Initial"));
        choose(&w, QStringLiteral("Family"));
        EXPECT_EQ(album.rstPicListQueries.value(QStringLiteral("QueryName")), QStringLiteral("Family"));
    });
}

TEST_F(QueryListTest, RunCloseAndTheCloseBoxHandBackTheirAnswer)
{
    struct Case {
        const char *how;
        std::function<void(queries::frmQueries &)> act;
        QString handedBack;
    };
    const std::vector<Case> cases = {
        {"Run", [](queries::frmQueries &w) { choose(&w, QStringLiteral("Family")), click(&w, "cmdRun"); },
         QStringLiteral("Family")},
        {"double click",
         [](queries::frmQueries &w) {
             list(&w)->setText(QStringLiteral("Family"));
             emit list(&w)->dblClick();
         },
         QStringLiteral("Family")},
        {"Close", [](queries::frmQueries &w) { click(&w, "cmdClose"); }, QString()},
        {"Escape",
         [](queries::frmQueries &w) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &escape);
         },
         QString()},
        {"close box", [](queries::frmQueries &w) { w.close(); }, QStringLiteral("Initial")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        openQueries(QStringLiteral("Initial"));
        showList([&](queries::frmQueries &w) {
            c.act(w);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(album.query2Run, c.handedBack);
    }
}

TEST_F(QueryListTest, RenameRefusesANameInUseInAnyCaseAndTakesAnApostrophe)
{
    struct Case {
        QString answer;
        bool refused;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("family"), true},      {QStringLiteral("FAMILY"), true},
        {QStringLiteral("Initial"), true},     {QStringLiteral("initial"), true},
        {QStringLiteral("Tom's cats"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        const QStringList before = storedNames();
        ui->clear();
        showList([&](queries::frmQueries &w) {
            ui->input(c.answer);
            if (c.refused)
                ui->answer(Answer::OK);
            choose(&w, QStringLiteral("Initial"));
            click(&w, "cmdRename");
        });
        const Prompt &input = ui->prompts().at(1);
        EXPECT_EQ(input.text, QStringLiteral("Type the new name of the query"));
        EXPECT_EQ(input.title, QStringLiteral("Renaming Query"));
        if (c.refused) {
            EXPECT_EQ(ui->last().title, QStringLiteral("Duplicate query name"));
            EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
            EXPECT_EQ(ui->last().text, QStringLiteral("You have already a query named \"") + c.answer +
                                           QStringLiteral("\".\r\n\r\nPlease select another name."));
            EXPECT_EQ(storedNames(), before);
        } else {
            EXPECT_EQ(ui->last().kind, Prompt::InputBox);
            EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Tom's cats")}));
        }
    }
}

TEST_F(QueryListTest, RenameCancelledChangesNothing)
{
    showList([&](queries::frmQueries &w) {
        ui->input(QString());
        click(&w, "cmdRename");
    });
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Initial")}));
}

TEST_F(QueryListTest, DeleteAsksMovesOnAndKeepsTheLastQuery)
{
    addQuery(QStringLiteral("Zoo"));
    openQueries(QStringLiteral("Initial"));
    showList([&](queries::frmQueries &w) {
        ui->answer(Answer::No).answer(Answer::Yes).answer(Answer::Yes);
        QPushButton *del = control<QPushButton>(&w, "cmdDelete");
        choose(&w, QStringLiteral("Zoo"));
        del->click(); // No
        EXPECT_EQ(storedNames().size(), 3);
        const Prompt &ask = ui->last();
        EXPECT_EQ(ask.title, QStringLiteral("Confirm Query Delete"));
        EXPECT_EQ(ask.buttons(), platform::mb::YesNo);
        EXPECT_EQ(ask.defaultButton(), 1);
        EXPECT_EQ(ask.text,
                  QStringLiteral("You are about to delete query \"Zoo\".\r\n\r\nIf you click Yes, you "
                                 "won't be able to undo this Delete operation.\r\nAre you sure you "
                                 "want to delete this query?"));

        del->click(); // the last row: the first becomes current
        EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Initial")}));
        EXPECT_EQ(list(&w)->text(), QStringLiteral("Family"));
        EXPECT_TRUE(del->isEnabled());

        del->click(); // Family: Initial follows and is the only one left
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Initial")});
        EXPECT_EQ(list(&w)->text(), QStringLiteral("Initial"));
        EXPECT_FALSE(del->isEnabled());
    });
    EXPECT_EQ(ui->pending(), 0);
}

TEST_F(QueryListTest, NewWithTheDefaultsIsStoredBySaveAndSelected)
{
    showList([&](queries::frmQueries &w) {
        onNewQuery([&](queries::frmNewQuery &d) {
            EXPECT_TRUE(w.blnNewQuery);
            EXPECT_TRUE(control<QCheckBox>(&d, "chkClone")->isEnabled());
            EXPECT_FALSE(list(&d, "dblQuerys")->isEnabled());
            EXPECT_EQ(list(&d, "dblQuerys")->text(), QStringLiteral("Initial"));
            control<QLineEdit>(&d, "txtQueryName")->setText(QStringLiteral("Cats"));
            onEditor([](queries::frmQueryDef &e) {
                click(&e, "cmdSave");
                click(&e, "cmdClose");
            });
            click(&d, "cmdOK");
            EXPECT_FALSE(d.isVisible());
        });
        click(&w, "cmdNew");
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.blnNewQuery);
        EXPECT_EQ(list(&w)->text(), QStringLiteral("Cats"));
        EXPECT_TRUE(control<QPushButton>(&w, "cmdDelete")->isEnabled());
    });
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("Cats"), QStringLiteral("Family"), QStringLiteral("Initial")}));
    EXPECT_EQ(stored(QStringLiteral("Cats"), QStringLiteral("TitleFilter")), false);
    EXPECT_EQ(stored(QStringLiteral("Cats"), QStringLiteral("PlaceShow")), true);
    EXPECT_EQ(album.query2Run, QString());
}

TEST_F(QueryListTest, NewAsACloneCopiesTheChosenQuery)
{
    showList([&](queries::frmQueries &w) {
        onNewQuery([&](queries::frmNewQuery &d) {
            control<QLineEdit>(&d, "txtQueryName")->setText(QStringLiteral("Kittens"));
            control<QCheckBox>(&d, "chkClone")->click();
            EXPECT_TRUE(list(&d, "dblQuerys")->isEnabled());
            list(&d, "dblQuerys")->setText(QStringLiteral("Family"));
            onEditor([](queries::frmQueryDef &e) { click(&e, "cmdRun"); });
            click(&d, "cmdOK");
        });
        click(&w, "cmdNew");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(album.query2Run, QStringLiteral("Kittens"));
    EXPECT_EQ(stored(QStringLiteral("Kittens"), QStringLiteral("TitleFilter")), true);
    EXPECT_EQ(stored(QStringLiteral("Kittens"), QStringLiteral("TitleContains")), QStringLiteral("cat"));
    EXPECT_EQ(stored(QStringLiteral("Kittens"), QStringLiteral("PlaceShow")), false);
    EXPECT_EQ(stored(QStringLiteral("Family"), QStringLiteral("QueryName")), QStringLiteral("Family"));
}

TEST_F(QueryListTest, NewRefusesAnEmptyOrUsedNameAndStaysOpen)
{
    showList([&](queries::frmQueries &w) {
        onNewQuery([&](queries::frmNewQuery &d) {
            ui->answer(Answer::OK).answer(Answer::OK);
            click(&d, "cmdOK");
            EXPECT_EQ(ui->last().title, QStringLiteral("No Query Name"));
            EXPECT_EQ(ui->last().text, QStringLiteral("Please provide a name for the new query"));
            control<QLineEdit>(&d, "txtQueryName")->setText(QStringLiteral("fAMILY"));
            click(&d, "cmdOK");
            EXPECT_EQ(ui->last().title, QStringLiteral("Duplicate query name"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(album.rstPicListQueries.value(QStringLiteral("QueryName")), QStringLiteral("Initial"));
            click(&d, "CancelButton");
        });
        click(&w, "cmdNew");
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(album.query2Run, QString());
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(QueryListTest, ANameWithAnApostropheWorksInEveryCommand)
{
    const QString name = QStringLiteral("Tom's cats");
    showList([&](queries::frmQueries &w) {
        const auto makeNew = [&](const QString &typed, bool refused) {
            onNewQuery([&, typed, refused](queries::frmNewQuery &d) {
                control<QLineEdit>(&d, "txtQueryName")->setText(typed);
                if (refused)
                    ui->answer(Answer::OK);
                else
                    onEditor([](queries::frmQueryDef &e) {
                        click(&e, "cmdSave");
                        click(&e, "cmdClose");
                    });
                click(&d, "cmdOK");
                if (refused)
                    click(&d, "CancelButton");
            });
            click(&w, "cmdNew");
        };
        makeNew(name, false);
        EXPECT_EQ(list(&w)->text(), name);

        makeNew(QStringLiteral("TOM'S CATS"), true);
        EXPECT_EQ(ui->last().title, QStringLiteral("Duplicate query name"));

        ui->input(QStringLiteral("tom's CATS")).answer(Answer::OK);
        click(&w, "cmdRename");
        EXPECT_EQ(ui->last().title, QStringLiteral("Duplicate query name"));

        choose(&w, name);
        click(&w, "cmdRun");
    });
    EXPECT_EQ(album.query2Run, name);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Initial"), name}));

    openQueries(name);
    showList([&](queries::frmQueries &w) {
        ui->answer(Answer::Yes);
        click(&w, "cmdDelete");
        click(&w, "cmdClose");
    });
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Family"), QStringLiteral("Initial")}));
}

TEST_F(QueryListTest, NewClosedInTheEditorWithoutSaveAddsNothing)
{
    showList([&](queries::frmQueries &w) {
        onNewQuery([&](queries::frmNewQuery &d) {
            control<QLineEdit>(&d, "txtQueryName")->setText(QStringLiteral("Cats"));
            onEditor([&](queries::frmQueryDef &e) {
                ui->answer(Answer::Yes); // lose the new query
                click(&e, "cmdClose");
            });
            click(&d, "cmdOK");
        });
        click(&w, "cmdNew");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list(&w)->text(), QStringLiteral("Initial"));
        EXPECT_EQ(album.rstPicListQueries.recordCount(), 2);
    });
    EXPECT_EQ(storedNames().size(), 2);
}

TEST_F(QueryListTest, ClosingTheNewQueryDialogByItsBoxClosesTheListToo)
{
    showList([&](queries::frmQueries &w) {
        onNewQuery([](queries::frmNewQuery &d) { d.close(); });
        click(&w, "cmdNew");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(album.query2Run, QStringLiteral("Initial"));
}

TEST_F(QueryListTest, EditThatRunsClosesTheList)
{
    showList([&](queries::frmQueries &w) {
        choose(&w, QStringLiteral("Family"));
        onEditor([](queries::frmQueryDef &e) { click(&e, "cmdRun"); });
        click(&w, "cmdEdit");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(album.query2Run, QStringLiteral("Family"));
}

} // namespace
} // namespace queriestest
