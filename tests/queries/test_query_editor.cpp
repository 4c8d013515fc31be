/*
 * Opens the query editor on stored and new queries and follows values between its controls, the
 * current row of the query recordset and the database. A change reaches the row at once but the
 * table only on Save or Run; Close with unsaved changes asks first and then drops them. Run also
 * hands the query's name back through the shared album state, which stays empty after a plain
 * Close. Scripts for the editor and its dialogs are queued before the click or call that opens
 * them.
 */
#include "tests/queries/queries_fixture.h"

#include "queries/frmNewQuery.h"
#include "queries/frmQueries.h"
#include "queries/frmQueryDef.h"
#include "platform/forms/recordset_model.h"
#include "store/defaults.h"
#include "store/name_index.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace queriestest {
namespace {

using platform::Answer;
using platform::forms::DataCombo;

const QDate Christmas(2020, 12, 25);
const QDate NewYear(2021, 1, 1);

class QueryEditorTest : public QueriesTest {
protected:
    void SetUp() override
    {
        QueriesTest::SetUp();
        // The places fill the editor's place list; one picture has none.
        execute(QStringLiteral("INSERT INTO AlbumTOC (Title, Place, NamesLeft, Rectangle) VALUES "
                               "('a', 'Paris', 1, 0), ('b', 'Oslo', 1, 0), ('c', NULL, 1, 0)"));
        addQuery(QStringLiteral("Stored"), [](platform::ado::Recordset &rst) {
            rst.setValue(QStringLiteral("IdFilter"), true);
            rst.setValue(QStringLiteral("IdFrom"), 2);
            rst.setValue(QStringLiteral("PicDateFilter"), true);
            // A stored date is the year, month and day followed by one digit: 1905, 03, 05 and 2
            // is shown as Abt. 5 Mar 1905. In the dates below, a final 0 goes with Bef. and a
            // final 1 with no qualifier.
            rst.setValue(QStringLiteral("PicDateFrom"), QStringLiteral("190503052"));
            rst.setValue(QStringLiteral("Place"), QStringLiteral("Oslo"));
            rst.setValue(QStringLiteral("ModifDateFrom"), Christmas);
            rst.setValue(QStringLiteral("ModifDateTo"), NewYear);
            rst.setValue(QStringLiteral("IndiFilter"), true);
            // Refers to the person inserted below, whose name the editor shows for this id.
            rst.setValue(QStringLiteral("IndiId"), 7);
        });
        execute(QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName) VALUES (7, 'Tabby', 'Tom')"));
        openQueries(QStringLiteral("Stored"));
    }

    // Opens the editor on the current query; script runs while it is shown.
    void edit(const std::function<void(queries::frmQueryDef &)> &script)
    {
        // Queued first because ShowQueryDef returns only once the editor is closed. A script
        // therefore has to end by closing it, with Close or Run, and has to queue an answer
        // beforehand if changes are still unsaved.
        ui->modal([script](QWidget *w) { script(*static_cast<queries::frmQueryDef *>(w)); });
        queries::ShowQueryDef(album, nullptr);
    }
    // Reads the current row with its unsaved edits, whereas stored() is used for what has reached
    // the table.
    QVariant rowValue(const char *column) const
    {
        return album.rstPicListQueries.value(QLatin1String(column));
    }
    static QCheckBox *box(QWidget *w, const char *name) { return control<QCheckBox>(w, name); }
    static QPushButton *button(QWidget *w, const char *name) { return control<QPushButton>(w, name); }
    static QLabel *label(QWidget *w, const char *name) { return control<QLabel>(w, name); }
};

TEST_F(QueryEditorTest, ANewQueryShowsTheDefaultsWithSaveEnabled)
{
    openQueries(QStringLiteral("Initial"));
    // Three windows are nested here: the list, the dialog for the name and the editor. Each script
    // is queued before the click that opens its window, so the clicks on cmdOK and cmdNew stand
    // below the scripts.
    ui->modal([&](QWidget *list) {
        ui->modal([&](QWidget *dialog) {
            control<QLineEdit>(dialog, "txtQueryName")->setText(QStringLiteral("Cats"));
            ui->modal([&](QWidget *e) {
                for (const char *shown :
                     {"chkIdShow", "chkPicDateShow", "chkPlaceShow", "chkTitleShow", "chkFilenameShow"})
                    EXPECT_TRUE(box(e, shown)->isChecked()) << shown;
                for (const char *hidden :
                     {"chkModifDateShow", "chkNamesLeftShow", "chkRectangleShow", "chkIdFilter",
                      "chkPicDateFilter", "chkPlaceFilter", "chkTitleFilter", "chkFilenameFilter",
                      "chkModifDateFilter", "chkNamesLeftFilter", "chkRectangleFilter", "chkIndiFilter"})
                    EXPECT_FALSE(box(e, hidden)->isChecked()) << hidden;
                // These controls follow their filter boxes, which are unchecked in a new query.
                for (const char *disabled : {"txtIdFrom", "txtIdTo", "cmdSelPicDateFrom", "dcbPlace",
                                             "txtTitleContains", "txtFilenameContains", "dtpModifDateFrom",
                                             "chkNamesLeft", "chkRectangle", "cmdIndex", "chkWithAncs"})
                    EXPECT_FALSE(control<QWidget>(e, disabled)->isEnabled()) << disabled;
                EXPECT_EQ(control<QLineEdit>(e, "txtIdFrom")->text(), QString());
                EXPECT_EQ(label(e, "lblSelPicDateFrom")->text(), QString());
                EXPECT_EQ(label(e, "lblSelPersName")->text(), QString());
                EXPECT_EQ(control<DataCombo>(e, "dcbPlace")->text(), QString());
                // A QDateEdit has no empty state, so without a stored date it shows today.
                EXPECT_EQ(control<QDateEdit>(e, "dtpModifDateFrom")->date(), QDate::currentDate());
                EXPECT_EQ(control<QTabWidget>(e, "tabPicListQuery")->currentWidget()->objectName(),
                          QStringLiteral("tabSelectionByIndividuals"));
                // A new query is not in the table yet, so it can be saved before anything is
                // changed.
                EXPECT_TRUE(button(e, "cmdSave")->isEnabled());
                button(e, "cmdSave")->click();
                EXPECT_FALSE(button(e, "cmdSave")->isEnabled());
                // Made after the save, so this is the change that closing drops; the stored row
                // must still have the filter off at the end.
                box(e, "chkIdFilter")->click();
                EXPECT_TRUE(button(e, "cmdSave")->isEnabled());
                ui->answer(Answer::Yes);
                button(e, "cmdClose")->click();
                EXPECT_EQ(ui->last().text,
                          QStringLiteral("You are about to lose all changes you have made in "
                                         "this query.\r\n\r\nClick Yes to cancel all changes, "
                                         "otherwise click No, then Save."));
                // The second button, No, is the default, so a stray Enter keeps the changes.
                EXPECT_EQ(ui->last().defaultButton(), 2);
            });
            button(dialog, "cmdOK")->click();
        });
        button(list, "cmdNew")->click();
    });
    queries::ShowQueries(album, nullptr);
    // Saved once, the later change dropped.
    EXPECT_EQ(stored(QStringLiteral("Cats"), QStringLiteral("IdFilter")), false);
}

TEST_F(QueryEditorTest, AStoredQueryShowsItsValuesWithSaveDisabled)
{
    edit([&](queries::frmQueryDef &e) {
        EXPECT_FALSE(button(&e, "cmdSave")->isEnabled());
        EXPECT_EQ(control<QLineEdit>(&e, "txtIdFrom")->text(), QStringLiteral("2"));
        EXPECT_TRUE(control<QLineEdit>(&e, "txtIdFrom")->isEnabled());
        EXPECT_EQ(label(&e, "lblSelPicDateFrom")->text(), QStringLiteral("Abt. 5 Mar 1905"));
        EXPECT_EQ(control<DataCombo>(&e, "dcbPlace")->text(), QStringLiteral("Oslo"));
        EXPECT_EQ(control<QDateEdit>(&e, "dtpModifDateFrom")->date(), Christmas);
        EXPECT_EQ(control<QDateEdit>(&e, "dtpModifDateTo")->date(), NewYear);
        EXPECT_EQ(label(&e, "lblSelPersName")->text(), QStringLiteral("Tabby,  Tom "));
        // Filling the controls must not count as an edit, or Save would be enabled and Close would
        // ask about changes nobody made. No answer is queued for the Close below for that reason.
        EXPECT_EQ(album.rstPicListQueries.editMode(), platform::ado::EditMode::None);
        button(&e, "cmdClose")->click();
    });
    EXPECT_EQ(album.query2Run, QString());
}

TEST_F(QueryEditorTest, EveryKindOfChangeEnablesSave)
{
    using Change = std::function<void(QWidget *)>;
    // One entry for each kind of control, since each reports its changes in its own way: box,
    // typed text, text set by code, list and date.
    const std::vector<std::pair<const char *, Change>> changes = {
        {"display box", [](QWidget *e) { box(e, "chkTitleShow")->click(); }},
        {"typed id", [](QWidget *e) { type(control<QLineEdit>(e, "txtIdTo"), QStringLiteral("9")); }},
        {"typed title",
         [](QWidget *e) { control<QLineEdit>(e, "txtTitleContains")->setText(QStringLiteral("x")); }},
        {"place", [](QWidget *e) { control<DataCombo>(e, "dcbPlace")->setCurrentIndex(2); }},
        {"modification date",
         [](QWidget *e) { control<QDateEdit>(e, "dtpModifDateTo")->setDate(Christmas); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        // Opens a fresh editor for each change. Answering Yes drops the change, so the next pass
        // starts from the stored row with Save disabled again, and no pass can succeed on the one
        // before it.
        edit([&](queries::frmQueryDef &e) {
            change(&e);
            EXPECT_TRUE(button(&e, "cmdSave")->isEnabled());
            ui->answer(Answer::Yes);
            button(&e, "cmdClose")->click();
        });
        EXPECT_EQ(album.rstPicListQueries.editMode(), platform::ado::EditMode::None);
    }
}

TEST_F(QueryEditorTest, EachTabStoresItsValues)
{
    store::OpenNameIndex();
    edit([&](queries::frmQueryDef &e) {
        box(&e, "chkModifDateShow")->click();
        // Queued before the click that opens the date dialog. A year without qualifier, month or
        // day is stored as 1999, 00, 00 and 1.
        answerDate(true, {}, QStringLiteral("1999"));
        button(&e, "cmdSelPicDateTo")->click();
        erase(control<QLineEdit>(&e, "txtIdFrom"));
        type(control<QLineEdit>(&e, "txtIdTo"), QStringLiteral("12"));
        box(&e, "chkPlaceFilter")->click();
        control<DataCombo>(&e, "dcbPlace")->setText(QStringLiteral("Paris"));
        box(&e, "chkTitleFilter")->click();
        control<QLineEdit>(&e, "txtTitleContains")->setText(QStringLiteral("Tom's"));
        box(&e, "chkFilenameFilter")->click();
        control<QLineEdit>(&e, "txtFilenameContains")->setText(QStringLiteral(".jpg"));
        box(&e, "chkModifDateFilter")->click();
        control<QDateEdit>(&e, "dtpModifDateFrom")->setDate(NewYear);
        // The filter box enables the value box beside it, and click() has no effect on a disabled
        // box, so the filter comes first. The same holds for the rectangle pair below.
        box(&e, "chkNamesLeftFilter")->click();
        box(&e, "chkNamesLeft")->click();
        box(&e, "chkRectangleFilter")->click();
        box(&e, "chkRectangle")->click();
        answerPicker(QStringLiteral("Tabby"));
        button(&e, "cmdIndex")->click();
        // The stored query already filters by person, so this box and the index button work
        // without a click on that filter.
        box(&e, "chkWithDescs")->click();
        button(&e, "cmdSave")->click();
        EXPECT_FALSE(button(&e, "cmdSave")->isEnabled());
        button(&e, "cmdClose")->click();
    });
    const QString q = QStringLiteral("Stored");
    // The erased id must come back as null and the untouched WithAncs as false. PicDateFrom was
    // not edited and must keep its old value.
    const std::vector<std::pair<const char *, QVariant>> expected = {
        {"ModifDateShow", true},
        {"PicDateFilter", true},
        {"PicDateFrom", QStringLiteral("190503052")},
        {"PicDateTo", QStringLiteral("199900001")},
        {"IdFrom", QVariant()},
        {"IdTo", 12},
        {"PlaceFilter", true},
        {"Place", QStringLiteral("Paris")},
        {"TitleContains", QStringLiteral("Tom's")},
        {"FilenameFilter", true},
        {"FilenameContains", QStringLiteral(".jpg")},
        {"ModifDateFilter", true},
        {"NamesLeft", true},
        {"Rectangle", true},
        {"IndiId", 7},
        {"WithAncs", false},
        {"WithDescs", true},
    };
    for (const auto &[column, value] : expected) {
        const QVariant actual = stored(q, QLatin1String(column));
        // Null is compared separately because a null value and an empty string both turn into
        // empty text.
        EXPECT_EQ(actual.isNull(), value.isNull()) << column;
        if (!value.isNull()) {
            EXPECT_EQ(actual.toString(), value.toString()) << column;
        }
    }
    // Compared as a date, so that a time part in the stored value makes no difference.
    EXPECT_EQ(stored(q, QStringLiteral("ModifDateFrom")).toDate(), NewYear);
    // The dialog was shown once and started empty, because the stored query had no end date.
    EXPECT_EQ(datesShown, QStringList{QString()});
}

TEST_F(QueryEditorTest, IdBoxesTakeWholeNumbersOnly)
{
    edit([&](queries::frmQueryDef &e) {
        QLineEdit *from = control<QLineEdit>(&e, "txtIdFrom");
        // The box already holds 2. The x, the minus and the point are refused, and 1 and 5 are
        // added behind it, which gives 215.
        type(from, QStringLiteral("x-1.5"));
        EXPECT_EQ(from->text(), QStringLiteral("215"));
        EXPECT_EQ(rowValue("IdFrom"), 215);
        erase(from);
        // An emptied box stores null rather than 0, so no limit is left in the row.
        EXPECT_TRUE(rowValue("IdFrom").isNull());
        button(&e, "cmdSave")->click();
        button(&e, "cmdClose")->click();
    });
    EXPECT_TRUE(stored(QStringLiteral("Stored"), QStringLiteral("IdFrom")).isNull());
}

TEST_F(QueryEditorTest, AFilterBoxDisablesItsControlsButKeepsTheirValues)
{
    edit([&](queries::frmQueryDef &e) {
        QCheckBox *filter = box(&e, "chkIdFilter");
        QLineEdit *from = control<QLineEdit>(&e, "txtIdFrom");
        // The stored query has this filter on, so the first click turns it off and the second
        // turns it on again.
        filter->click();
        EXPECT_FALSE(from->isEnabled());
        EXPECT_FALSE(control<QWidget>(&e, "lblIdTo")->isEnabled());
        EXPECT_EQ(rowValue("IdFrom"), 2);
        filter->click();
        EXPECT_TRUE(from->isEnabled());
        EXPECT_EQ(from->text(), QStringLiteral("2"));
        // The box is back where it began, but the row still counts as changed, so Close asks.
        ui->answer(Answer::Yes);
        button(&e, "cmdClose")->click();
    });
}

TEST_F(QueryEditorTest, ADateIsTakenOnlyWhenTheDialogConfirmsOne)
{
    edit([&](queries::frmQueryDef &e) {
        QPushButton *select = button(&e, "cmdSelPicDateFrom");
        answerDate(false); // Cancel
        select->click();
        answerDate(true); // OK on an empty date
        select->click();
        EXPECT_EQ(label(&e, "lblSelPicDateFrom")->text(), QStringLiteral("Abt. 5 Mar 1905"));
        EXPECT_EQ(rowValue("PicDateFrom"), QStringLiteral("190503052"));
        // Neither Cancel nor OK on an empty date may touch the row, so there is nothing to save
        // yet.
        EXPECT_FALSE(button(&e, "cmdSave")->isEnabled());
        answerDate(true, QStringLiteral("Bef."), QStringLiteral("1950"));
        select->click();
        EXPECT_EQ(label(&e, "lblSelPicDateFrom")->text(), QStringLiteral("Bef. 1950"));
        // The year 1950, zeros for month and day, then the 0 that goes with Bef.
        EXPECT_EQ(rowValue("PicDateFrom"), QStringLiteral("195000000"));
        ui->answer(Answer::Yes);
        button(&e, "cmdClose")->click();
    });
    // The dialog starts from the row's date each time. The third showing still has the old one,
    // because the new date is taken only after it closes.
    EXPECT_EQ(datesShown, QStringList(3, QStringLiteral("Abt. 5 Mar 1905")));
}

TEST_F(QueryEditorTest, IndexWithoutIndividualsWarnsAndCancelKeepsThePerson)
{
    edit([&](queries::frmQueryDef &e) {
        answerPicker({}); // Cancel in the picker
        button(&e, "cmdIndex")->click();
        EXPECT_EQ(label(&e, "lblSelPersName")->text(), QStringLiteral("Tabby,  Tom "));
        EXPECT_EQ(rowValue("IndiId"), 7);

        // With the index closed and the table emptied, the next click has no individuals to offer
        // and must warn instead of opening the picker.
        store::CloseNameIndex();
        execute(QStringLiteral("DELETE FROM Indi"));
        ui->answer(Answer::OK);
        button(&e, "cmdIndex")->click();
        EXPECT_EQ(ui->last().text,
                  QStringLiteral("The index of names does not exist. It will be generated when "
                                 "you  import a GEDCOM file."));
        EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
        EXPECT_EQ(ui->last().title, QString());
        // Neither the cancelled picker nor the warning changed the row, so Close asks nothing and
        // needs no answer.
        button(&e, "cmdClose")->click();
    });
    // The picker was shown for the first click only; the second ended at the warning.
    EXPECT_EQ(pickersShown, 1);
}

TEST_F(QueryEditorTest, CloseAsksAndTheCloseBoxActsAsClose)
{
    edit([&](queries::frmQueryDef &e) {
        control<QLineEdit>(&e, "txtTitleContains")->setText(QStringLiteral("dog"));
        ui->answer(Answer::No);
        // Closing the window itself must ask just as the Close button does. No keeps both the
        // window and the unsaved text.
        e.close();
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(rowValue("TitleContains"), QStringLiteral("dog"));
        ui->answer(Answer::Yes);
        e.close();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(album.rstPicListQueries.editMode(), platform::ado::EditMode::None);
    // Dropping the changes puts the row back to its stored value, which has no title text.
    EXPECT_EQ(album.rstPicListQueries.value(QStringLiteral("TitleContains")).toString(), QString());
    EXPECT_EQ(album.query2Run, QString());
}

TEST_F(QueryEditorTest, AnEditorThatCannotOpenReportsAndDropsTheNewRow)
{
    // Leaves the recordset with an added, unsaved row, the state in which the editor is opened for
    // a new query.
    album.rstPicListQueries.addNew();
    store::SetDefaultQueryFields(album.rstPicListQueries, QStringLiteral("Cats"));
    execute(QStringLiteral("ALTER TABLE AlbumTOC RENAME TO Gone")); // the place list cannot be read
    ui->answer(Answer::OK);
    queries::ShowQueryDef(album, nullptr);
    // The error message is the one prompt recorded, so the editor was not shown and no script was
    // needed for it.
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().kind, testsupport::Prompt::MsgBox);
    EXPECT_FALSE(ui->last().text.isEmpty());
    EXPECT_EQ(album.rstPicListQueries.editMode(), platform::ado::EditMode::None);
    // Once the new row is dropped, the recordset is back on the row that was current before it was
    // added.
    EXPECT_EQ(album.rstPicListQueries.value(QStringLiteral("QueryName")), QStringLiteral("Stored"));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Initial"), QStringLiteral("Stored")}));
    EXPECT_EQ(album.query2Run, QString());
}

TEST_F(QueryEditorTest, RunQueryStoresAndHandsTheNameBack)
{
    edit([&](queries::frmQueryDef &e) {
        box(&e, "chkRectangleShow")->click();
        // Run saves the pending change without asking, so no answer is queued, and then closes the
        // editor.
        button(&e, "cmdRun")->click();
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_EQ(album.query2Run, QStringLiteral("Stored"));
    EXPECT_EQ(stored(QStringLiteral("Stored"), QStringLiteral("RectangleShow")), true);
}

} // namespace
} // namespace queriestest
