/*
 * Drives the index of names through the picker, the contact index and the contact window. SetUp
 * writes the people into the family file before it is opened, since the index is built from what
 * the file then holds. The windows share one recordset, store::session().rstIndex: typing, finding
 * and header clicks move or sort it, and current() reads the row it stands on. Answers and scripts
 * for modal windows are queued on ui before the call that shows them, in the order in which the
 * windows will appear.
 */
#include "tests/album/persons_fixture.h"

#include "dialogs/frmContactInfo.h"
#include "dialogs/frmIndex4Addr.h"
#include "platform/forms/recordset_model.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "tests/support/grid_cells.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace albumtest {
namespace {

using dialogs::frmPeople;
using platform::Answer;

// Ten people whose ids do not follow the order of their names, so a sort by Id and a sort by
// FullName give different rows. Many expected values below depend on this set: adding a name that
// starts with or contains "Pat", "Smith" or "B" can change which row a search reaches.
class NameIndex : public PersonsTest {
protected:
    void SetUp() override
    {
        PersonsTest::SetUp();
        addPerson(5, QStringLiteral("Smith"), QStringLiteral("Anna"), QStringLiteral("Dr."));
        addPerson(2, QStringLiteral("Smith"), QStringLiteral("John"));
        addPerson(8, QStringLiteral("Adams"), QStringLiteral("Carl"), {}, {}, QStringLiteral("1900"));
        addPerson(3, QStringLiteral("Ames"), QStringLiteral("Pat"));
        addPerson(11, QStringLiteral("O'Brien"), QStringLiteral("Pat"));
        addPerson(4, QStringLiteral("Pat"), QStringLiteral("Zoe"));
        addPerson(6, QStringLiteral("Baker"), QStringLiteral("Mary"), {}, QStringLiteral("Jr."));
        addPerson(9, QStringLiteral("Star*"), QStringLiteral("Zed"));
        addPerson(10, QStringLiteral("Starling"), QStringLiteral("Ann"));
        // The escapes are the UTF-8 bytes of Ö and Å. A hex escape runs on over every hex digit
        // that follows, so it works here only because the next letter is an s; a letter from a to
        // f would be swallowed.
        addPerson(12, QString::fromUtf8("\xc3\x96sterberg"), QString::fromUtf8("\xc3\x85sa"));
        execute(m_path,
                QStringLiteral("UPDATE Indi SET Address = 'Main Street 1', Phone = '555-1234' WHERE Id = 2"));
    }

    // The family file open, the index open and the picker loaded.
    frmPeople &picker()
    {
        // The order matters: the index reads from the open family file, and the picker is fetched
        // once the index is open. Both steps are skipped when already done, so a test may call
        // start() itself or call this again.
        if (!store::session().cnnFamilyFile->isOpen())
            start();
        if (!store::session().rstIndex->isOpen()) {
            EXPECT_TRUE(store::OpenNameIndex());
        }
        return platform::forms::Get<frmPeople>();
    }

    // The last message box, not the beep that may follow it.
    const testsupport::Prompt &lastMessage()
    {
        const auto &all = ui->prompts();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->kind == testsupport::Prompt::MsgBox)
                return *it;
        }
        // Static, because the function returns a reference and a local would be gone by then. With
        // no message box recorded, the caller compares against empty text and gets a failed
        // expectation instead of a crash.
        static const testsupport::Prompt none{testsupport::Prompt::MsgBox, {}, {}, 0, {}, nullptr};
        return none;
    }

    // Reads the shared recordset and not the grid, so it tells which row is current for all
    // windows that use the index.
    static QString current()
    {
        return store::session().rstIndex->value(QStringLiteral("FullName")).toString();
    }
    // The name must be given in full as stored, with both blanks after the comma and the trailing
    // one. Starting from the first row makes the result independent of where the last step
    // stopped. A failed assertion leaves only this function; the calling test goes on.
    static void moveTo(const QString &fullName)
    {
        store::session().rstIndex->moveFirst();
        ASSERT_TRUE(store::session().rstIndex->find(
            platform::ado::Criterion::equals(QStringLiteral("FullName"), fullName)));
    }
};

TEST_F(NameIndex, HoldsEveryIndividualByNameWithTheSeparatorsKept)
{
    start();
    ASSERT_TRUE(store::OpenNameIndex());
    QStringList shown;
    for (store::session().rstIndex->moveFirst(); !store::session().rstIndex->eof();
         store::session().rstIndex->moveNext())
        shown << current();
    // The stored name is the surname, a comma and a blank, the title, a blank, the given name, a
    // blank and the suffix, with the blanks kept when a part is empty. So Adams without title or
    // suffix becomes "Adams,  Carl " and Anna with a title "Smith, Dr. Anna ". The last three
    // names, with the star and the non-ASCII letters, are left out of the order check.
    EXPECT_EQ(shown.mid(0, 7),
              (QStringList{"Adams,  Carl ", "Ames,  Pat ", "Baker,  Mary Jr.", "O'Brien,  Pat ", "Pat,  Zoe ",
                           "Smith, Dr. Anna ", "Smith,  John "}));
    EXPECT_EQ(store::session().rstIndex->fieldName(0), QStringLiteral("Id"));
    EXPECT_EQ(store::session().rstIndex->fieldName(5), QStringLiteral("Phone"));
}

TEST_F(NameIndex, CallersEmptyTheNameBoxButTheOldAlbumMatchingKeepsIt)
{
    frmPeople &window = picker();
    for (const bool keepName : {false, true}) {
        // The text is put in before PickPerson is called, and the script reads the box once the
        // window is up. What it sees is therefore what PickPerson left there: nothing for false,
        // "Smi" for true. Cancel then gives id -1 both times.
        window.txtName->setText(QStringLiteral("Smi"));
        QString shown;
        ui->modal([&](QWidget *w) {
            shown = w->findChild<QLineEdit *>(QStringLiteral("txtName"))->text();
            window.cmdCancel_Click();
        });
        const dialogs::PickedPerson picked = dialogs::PickPerson(nullptr, keepName);
        EXPECT_EQ(shown, keepName ? QStringLiteral("Smi") : QString()) << keepName;
        EXPECT_EQ(picked.id, -1);
        EXPECT_EQ(picked.fullName, QString());
        EXPECT_EQ(store::lngSelIndiId, -1);
    }
}

// The choice comes back and stays in the shared state; the index is opened
// when it is closed, and with nobody in it nothing is shown.
TEST_F(NameIndex, ThePickerReturnsTheChoiceAndLeavesItInTheSharedState)
{
    // Only start() is used here, as picker() would open the index and PickPerson could no longer
    // be seen to do it.
    start();
    ASSERT_FALSE(store::session().rstIndex->isOpen());
    ui->modal([](QWidget *w) {
        auto *window = static_cast<frmPeople *>(w);
        window->txtName->setText(QStringLiteral("Smith,  J"));
        window->cmdOK->click();
    });
    const dialogs::PickedPerson picked = dialogs::PickPerson(nullptr);
    EXPECT_EQ(picked.id, 2);
    EXPECT_EQ(picked.fullName, QStringLiteral("Smith,  John "));
    EXPECT_EQ(store::lngSelIndiId, 2);
    EXPECT_EQ(store::strSelIndiName, picked.fullName);

    // The index is closed before the people are deleted, so the next PickPerson has to open it
    // again and finds nobody. It returns -1, while the shared id keeps the 2 of the earlier
    // choice; callers must use the returned value to tell the two apart.
    store::CloseNameIndex();
    execute(m_path, QStringLiteral("DELETE FROM Indi"));
    EXPECT_EQ(dialogs::PickPerson(nullptr).id, -1);
    EXPECT_EQ(store::lngSelIndiId, 2) << "nothing was shown, nothing picked";
}

TEST_F(NameIndex, FamilyWithoutIndividualsHasNoIndex)
{
    // Deleted before start(), so the file is already without people when it is opened. A refused
    // OpenNameIndex must also leave the loading flag down.
    execute(m_path, QStringLiteral("DELETE FROM Indi"));
    start();
    EXPECT_FALSE(store::OpenNameIndex());
    EXPECT_FALSE(store::session().rstIndex->isOpen());
    EXPECT_FALSE(store::blnLoadingIndex);

    ui->answer(Answer::OK);
    form().mnuContEdit->trigger();
    EXPECT_EQ(ui->last().text, QStringLiteral("The list of names does not exist. It will be generated\r\n"
                                              "when you import a GEDCOM file."));
    EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
}

TEST_F(NameIndex, AnotherFamilyFileClosesTheIndex)
{
    start();
    ASSERT_TRUE(store::OpenNameIndex());
    // Opening the second file is enough to close the index of the first. The index is not opened
    // again by itself; a caller has to ask for it, and is refused here.
    const QString other = newFamilyFile(QStringLiteral("other.kvx"));
    ASSERT_TRUE(store::OpenFamilyFile(other));
    EXPECT_FALSE(store::session().rstIndex->isOpen());
    EXPECT_FALSE(store::OpenNameIndex()) << "the new file has no individuals";
}

TEST_F(NameIndex, TypingSelectsTheFirstNameStartingWithTheText)
{
    frmPeople &p = picker();
    const struct {
        const char *typed;
        const char *selected;
    } cases[] = {
        {"Smith, John", "Smith,  John "},                   // one blank typed, two stored
        {"smith, j", "Smith,  John "},                      // letter case does not matter
        {"Smith, Dr", "Smith, Dr. Anna "},                  // a title: the text as typed
        {"O'Brien", "O'Brien,  Pat "},                      // only the text before the apostrophe
        {"\xc3\xb6STER", "\xc3\x96sterberg,  \xc3\x85sa "}, // non-ASCII letters, case-blind
        {"Star*", "Star*,  Zed "},
    };
    // The row is not reset between the cases, so each search must cover the whole list. The third
    // case shows it: "Smith, Dr" has to reach Anna, who stands above the John selected just
    // before.
    for (const auto &c : cases) {
        p.txtName->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(current(), QString::fromUtf8(c.selected)) << c.typed;
        // Moving the row normally writes its name into the box. While the user types, that must
        // not happen, or the text would be replaced after the first letter. The flag is down again
        // once the row has been found.
        EXPECT_EQ(p.txtName->text(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(p.blnNowTyping);
    }
}

TEST_F(NameIndex, TypingWithoutMatchKeepsTheRowAndTheText)
{
    frmPeople &p = picker();
    p.txtName->setText(QStringLiteral("Baker"));
    // A star is a letter like any other, not "anything".
    for (const char *typed : {"Zzz", "Sta*l", "'"}) {
        // Puts the row back on Baker for each round, so a wrong move in one round cannot hide or
        // cause one in the next. "Sta*l" would reach Starling if the star were a wildcard.
        p.txtName->setText(QStringLiteral("Baker"));
        p.txtName->setText(QLatin1String(typed));
        // For typed text only the part before an apostrophe counts. A lone apostrophe leaves an
        // empty part, which selects the first row, Adams; the other two match nothing and the row
        // stays on Baker.
        EXPECT_EQ(current(), QString::fromLatin1(typed) == QLatin1String("'")
                                 ? QStringLiteral("Adams,  Carl ")
                                 : QStringLiteral("Baker,  Mary Jr."))
            << typed;
        EXPECT_EQ(p.txtName->text(), QLatin1String(typed));
    }
}

TEST_F(NameIndex, EmptyingTheBoxSelectsTheFirstRowAndStopsFollowing)
{
    frmPeople &p = picker();
    p.txtName->setText(QStringLiteral("Pat"));
    p.txtName->clear();
    EXPECT_EQ(current(), QStringLiteral("Adams,  Carl "));
    // The flag stays up after the box is emptied, and this keeps the box blank when the row moves
    // on from Adams. Typing "B" selects Baker and lowers the flag, so the next move, to O'Brien,
    // is written into the box again.
    EXPECT_TRUE(p.blnNowTyping);
    store::session().rstIndex->moveNext();
    EXPECT_EQ(p.txtName->text(), QString());
    p.txtName->setText(QStringLiteral("B"));
    store::session().rstIndex->moveNext();
    EXPECT_EQ(p.txtName->text(), current()) << "follows the row again";
}

TEST_F(NameIndex, FindLooksForTheStartThenAnywhereAsTyped)
{
    frmPeople &p = picker();
    const struct {
        const char *text;
        const char *found;
    } cases[] = {
        {"John", "Smith,  John "},   // inside a name
        {"o'bri", "O'Brien,  Pat "}, // an apostrophe is an apostrophe
        {"*", "Star*,  Zed "},       // a star only finds a star
        {"\xc3\xa5SA", "\xc3\x96sterberg,  \xc3\x85sa "},
        {"Smith, Anna", nullptr}, // no such start and no such part
    };
    for (const auto &c : cases) {
        // Every case starts from the same row, which also lets a miss be told from a hit: after a
        // miss Baker must still be current.
        moveTo(QStringLiteral("Baker,  Mary Jr."));
        ui->input(QString::fromUtf8(c.text));
        // Only a miss brings up a message box, so only then is an answer queued for it. "Smith,
        // Anna" misses because the stored name has the title in between, "Smith, Dr. Anna ".
        if (!c.found)
            ui->answer(Answer::OK);
        p.cmdFind_Click();
        if (c.found) {
            EXPECT_EQ(current(), QString::fromUtf8(c.found)) << c.text;
            EXPECT_EQ(p.txtName->text(), QString::fromUtf8(c.found));
            EXPECT_TRUE(p.cmdNext->isEnabled());
            EXPECT_FALSE(p.cmdPrevious->isEnabled());
        } else {
            EXPECT_EQ(lastMessage().text, QStringLiteral("Sorry, couldn't find a match"));
            EXPECT_EQ(lastMessage().title, QStringLiteral("No Match"));
            // The count runs over the whole test. It is 1 because the table has a single miss; a
            // second one would need a count of its own.
            EXPECT_EQ(ui->beeps(), 1);
            EXPECT_EQ(current(), QStringLiteral("Baker,  Mary Jr."));
            EXPECT_FALSE(p.cmdNext->isEnabled());
        }
    }
    // With an empty answer just the input box is added to the prompts. A message about a missing
    // match would make it two.
    const int asked = int(ui->prompts().size());
    ui->input(QString());
    p.cmdFind_Click();
    EXPECT_EQ(current(), QStringLiteral("Baker,  Mary Jr.")) << "an empty answer changes nothing";
    EXPECT_EQ(int(ui->prompts().size()), asked + 1);
}

TEST_F(NameIndex, NextAndPreviousPreferANameThatStartsWithTheText)
{
    frmPeople &p = picker();
    ui->input(QStringLiteral("Pat"));
    p.cmdFind_Click();
    // Ames and O'Brien come earlier in the list and also contain "Pat", but a name that starts
    // with the text is taken first.
    EXPECT_EQ(current(), QStringLiteral("Pat,  Zoe "));
    EXPECT_EQ(ui->prompts().back().title, QStringLiteral("Find Name"));

    // No name before this one starts with "Pat", so the search falls back to names that contain it
    // and goes up one match at a time: O'Brien, then Ames.
    p.cmdPrevious_Click();
    EXPECT_EQ(current(), QStringLiteral("O'Brien,  Pat "));
    p.cmdPrevious_Click();
    EXPECT_EQ(current(), QStringLiteral("Ames,  Pat "));
    EXPECT_TRUE(p.cmdNext->isEnabled());

    // O'Brien only contains the text; Pat starts with it.
    p.cmdNext_Click();
    EXPECT_EQ(current(), QStringLiteral("Pat,  Zoe "));
    EXPECT_TRUE(p.cmdPrevious->isEnabled());

    // Below "Pat,  Zoe " no name starts with or contains the text. The miss keeps the row and
    // disables only the button for the direction that ran out.
    ui->answer(Answer::OK);
    p.cmdNext_Click();
    EXPECT_EQ(lastMessage().text, QStringLiteral("Sorry, couldn't find next match"));
    EXPECT_EQ(lastMessage().title, QStringLiteral("No Next Match"));
    EXPECT_EQ(current(), QStringLiteral("Pat,  Zoe "));
    EXPECT_FALSE(p.cmdNext->isEnabled());
    EXPECT_TRUE(p.cmdPrevious->isEnabled());

    // Above Ames there is just Adams, which does not match, so this is the miss in the other
    // direction. Together with the one before it makes the two beeps counted at the end.
    moveTo(QStringLiteral("Ames,  Pat "));
    ui->answer(Answer::OK);
    p.cmdPrevious_Click();
    EXPECT_EQ(lastMessage().title, QStringLiteral("No Previous Match"));
    EXPECT_EQ(current(), QStringLiteral("Ames,  Pat "));
    EXPECT_FALSE(p.cmdPrevious->isEnabled());
    EXPECT_EQ(ui->beeps(), 2);
}

TEST_F(NameIndex, HeaderClicksSortUpAndDownAndKeepTheRow)
{
    frmPeople &p = picker();
    moveTo(QStringLiteral("Baker,  Mary Jr."));
    // The first click on a header sorts upwards and each further click on the same one turns the
    // order round. Baker must stay current although its position changes.
    for (const char *expected : {"FullName ASC", "FullName DESC", "FullName ASC"}) {
        p.dtgNames_HeadClick(1);
        EXPECT_EQ(store::session().rstIndex->sort(), QLatin1String(expected));
        EXPECT_EQ(current(), QStringLiteral("Baker,  Mary Jr."));
    }
    // A click on another column starts upwards again, whatever the direction of the last one.
    p.dtgNames_HeadClick(2);
    EXPECT_EQ(store::session().rstIndex->sort(), QStringLiteral("BIRT_Date ASC"));
    p.dtgNames_HeadClick(0);
    EXPECT_EQ(store::session().rstIndex->sort(), QStringLiteral("Id ASC"));
    // Typing takes the first match in the current order. By Id that is John; in the order of names
    // it would be Anna.
    p.txtName->setText(QStringLiteral("Smith"));
    EXPECT_EQ(current(), QStringLiteral("Smith,  John ")) << "id 2 comes before id 5";
}

TEST_F(NameIndex, PickerAnswersOKCancelAndTheCloseBox)
{
    frmPeople &p = picker();
    ui->modal([](QWidget *w) {
        auto *picker = static_cast<frmPeople *>(w);
        picker->txtName->setText(QStringLiteral("Smith, J"));
        picker->cmdOK->click();
    });
    // The same picker is shown four times in this test. The shared id and name are checked after
    // each closing, so a value left over from the showing before would be noticed.
    platform::ui().showModal(&p, &window());
    EXPECT_EQ(store::lngSelIndiId, 2);
    EXPECT_EQ(store::strSelIndiName, QStringLiteral("Smith,  John "));
    EXPECT_FALSE(p.isVisible());

    // The close box is a Cancel, not the last answer again.
    ui->modal([](QWidget *w) { w->close(); });
    platform::ui().showModal(&p, &window());
    EXPECT_EQ(store::lngSelIndiId, -1);
    EXPECT_EQ(store::strSelIndiName, QString());

    ui->modal([](QWidget *w) {
        auto *picker = static_cast<frmPeople *>(w);
        picker->txtName->setText(QStringLiteral("Adams"));
        // A double click on the grid counts as OK and takes the current row, here Adams with id 8.
        emit picker->dtgNames->dblClick();
    });
    platform::ui().showModal(&p, &window());
    EXPECT_EQ(store::lngSelIndiId, 8);

    ui->modal([](QWidget *w) {
        auto *picker = static_cast<frmPeople *>(w);
        // Typing has already moved the row to Adams, yet Cancel must report -1 and an empty name
        // and not the row that was reached.
        picker->txtName->setText(QStringLiteral("Adams"));
        picker->cmdCancel->click();
    });
    platform::ui().showModal(&p, &window());
    EXPECT_EQ(store::lngSelIndiId, -1);
    EXPECT_EQ(store::strSelIndiName, QString());
}

TEST_F(NameIndex, PickerShowsItsColumns)
{
    frmPeople &p = picker();
    const platform::forms::RecordsetTableModel &m = *p.dtgNames->tableModel();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Person ID"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Death Date"));
    // The grid keeps all fields of the index as columns, so column numbers equal field numbers,
    // and those not meant for display are hidden rather than left out. Column 5 is Phone.
    EXPECT_TRUE(p.dtgNames->isColumnHidden(4));
    EXPECT_TRUE(p.dtgNames->isColumnHidden(5));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Index of Names"));
}

// The dates of the index show whole in the picker and in the contact index,
// whatever their form; the name takes the rest of the grid.
TEST_F(NameIndex, LongDatesShowWholeInBothIndexWindows)
{
    const QStringList dates = testsupport::longDates();
    const int ids[] = {5, 2, 8, 3, 11, 4, 6, 9, 10, 12};
    // Birth dates run through the list forwards and death dates backwards, so each form is tried
    // in both columns. The ids array has ten entries, and longDates() must not return more than
    // that. The updates come before picker(), which opens the index that reads them.
    for (qsizetype i = 0; i < dates.size(); ++i)
        execute(m_path, QStringLiteral("UPDATE Indi SET BIRT_Date = ?, DEAT_Date = ? WHERE Id = ?"),
                {dates.at(i), dates.at(dates.size() - 1 - i), ids[i]});
    frmPeople &p = picker();
    auto &contacts = platform::forms::Get<dialogs::frmIndex4Addr>();
    for (QDialog *window : std::initializer_list<QDialog *>{&p, &contacts}) {
        SCOPED_TRACE(window->metaObject()->className());
        window->show();
        QCoreApplication::processEvents();
        platform::forms::DataGrid &grid = window == &p ? *p.dtgNames : *contacts.dtgNames;
        testsupport::expectCellsWhole(grid, {1, 2, 3});
        // The widths of the visible columns must add up to exactly the viewport: less would leave
        // a gap at the right, more would bring up the horizontal scroll bar.
        int shown = 0;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            shown += grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
        EXPECT_EQ(shown, grid.viewport()->width());
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
        window->hide();
    }
}

// ---- contact information ----

class ContactInfo : public NameIndex {
protected:
    // Opens the contact index from the menu, selects the person by typing,
    // and lets the script work the contact window.
    void onContactWindow(const QString &typed, std::function<void(dialogs::frmContactInfo &)> script)
    {
        // Two scripts are queued because the windows are nested. The first runs in the contact
        // index; its click on cmdContactInfo opens the contact window, which takes the second
        // script and closes, and only then does the first go on to cmdClose. Swapping the two
        // would cast each window to the wrong type.
        ui->modal([typed](QWidget *w) {
            auto *index = static_cast<dialogs::frmIndex4Addr *>(w);
            index->txtName->setText(typed);
            index->cmdContactInfo->click();
            index->cmdClose->click();
        });
        ui->modal([script](QWidget *w) { script(*static_cast<dialogs::frmContactInfo *>(w)); });
        form().mnuContEdit->trigger();
        EXPECT_FALSE(dialogs::rstWebAddr->isOpen()) << "no contact row left open";
    }

    // Reads the file at m_path and not a recordset of the program, so it sees what was really
    // stored. The column name is pasted into the SQL text and must be a plain field name.
    QVariant contact(const QString &column, int id) const
    {
        return scalar(m_path, QStringLiteral("SELECT %1 FROM WebAddr WHERE Id = %2").arg(column).arg(id));
    }
    // Counts in the fixture's own file even after a test has opened another one.
    int contacts() const { return stored(QStringLiteral("SELECT count(*) FROM WebAddr")).toInt(); }
};

TEST_F(ContactInfo, AddressAndPhoneShowReadOnlyAndANewRowIsStoredOnlyWithSomeText)
{
    start();
    onContactWindow(QStringLiteral("Smith, J"), [](dialogs::frmContactInfo &c) {
        EXPECT_EQ(c.txtAddr->toPlainText(), QStringLiteral("Main Street 1"));
        EXPECT_EQ(c.txtPhone->toPlainText(), QStringLiteral("555-1234"));
        EXPECT_TRUE(c.txtAddr->isReadOnly());
        EXPECT_EQ(c.txtEmail[0]->text(), QString());
        c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // OK with all fields empty must not leave an empty row behind.
    EXPECT_EQ(contacts(), 0);

    onContactWindow(QStringLiteral("Smith, J"), [](dialogs::frmContactInfo &c) {
        c.txtURL->setText(QStringLiteral("example.org/john"));
        c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_EQ(contacts(), 1);
    EXPECT_EQ(contact(QStringLiteral("WebPage"), 2).toString(), QStringLiteral("example.org/john"));
    EXPECT_EQ(contact(QStringLiteral("Email1"), 2).toString(), QString());
    // A null would also turn into an empty string in the line above. This line makes sure that
    // fields left blank in a new row are stored as empty text.
    EXPECT_FALSE(contact(QStringLiteral("Email1"), 2).isNull());
}

TEST_F(ContactInfo, ExistingRowIsChangedButNotClearedAway)
{
    execute(m_path, QStringLiteral(
                        "INSERT INTO WebAddr (Id, Email1, Email2, WebPage) VALUES (8, 'c@a.org', '', '')"));
    start();
    onContactWindow(QStringLiteral("Adams"), [](dialogs::frmContactInfo &c) {
        EXPECT_EQ(c.txtEmail[0]->text(), QStringLiteral("c@a.org"));
        EXPECT_EQ(c.txtAddr->toPlainText(), QString());
        c.txtEmail[1]->setText(QStringLiteral("carl@b.org"));
        c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_EQ(contact(QStringLiteral("Email2"), 8).toString(), QStringLiteral("carl@b.org"));

    onContactWindow(QStringLiteral("Adams"), [](dialogs::frmContactInfo &c) {
        // WebPage is empty already, so clearing both addresses leaves the window without any text.
        // OK then neither deletes the row nor empties it: Email1 is still the old address.
        c.txtEmail[0]->clear();
        c.txtEmail[1]->clear();
        c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_EQ(contacts(), 1);
    EXPECT_EQ(contact(QStringLiteral("Email1"), 8).toString(), QStringLiteral("c@a.org"));
}

TEST_F(ContactInfo, CancelAndTheCloseBoxStoreNothing)
{
    execute(m_path, QStringLiteral(
                        "INSERT INTO WebAddr (Id, Email1, Email2, WebPage) VALUES (8, 'c@a.org', '', '')"));
    start();
    // Two situations are covered: Smith has no row and Cancel must not add one, while Adams has a
    // row and the close box must leave it as it was.
    onContactWindow(QStringLiteral("Smith, J"), [](dialogs::frmContactInfo &c) {
        c.txtEmail[0]->setText(QStringLiteral("john@a.org"));
        c.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    onContactWindow(QStringLiteral("Adams"), [](dialogs::frmContactInfo &c) {
        c.txtEmail[0]->setText(QStringLiteral("other@a.org"));
        c.close();
    });
    EXPECT_EQ(contacts(), 1);
    EXPECT_EQ(contact(QStringLiteral("Email1"), 8).toString(), QStringLiteral("c@a.org"));
    // The next showing reads the row afresh.
    onContactWindow(QStringLiteral("Adams"), [](dialogs::frmContactInfo &c) {
        EXPECT_EQ(c.txtEmail[0]->text(), QStringLiteral("c@a.org"));
        c.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
}

// The contact index of another family file shows no name of the one before.
TEST_F(ContactInfo, AnotherFamilyFileEmptiesTheNameBox)
{
    start();
    onContactWindow(QStringLiteral("Smith, J"), [](dialogs::frmContactInfo &c) {
        c.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    auto &index = platform::forms::Get<dialogs::frmIndex4Addr>();
    // The form stays loaded with the name from before. Without this the empty box checked further
    // down would prove nothing.
    ASSERT_FALSE(index.txtName->text().isEmpty());

    const QString other = newFamilyFile(QStringLiteral("other.kvx"));
    // The new file needs at least one person, or the menu would show a message instead of the
    // window.
    execute(other, QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName) VALUES (1, 'Young', 'Ida')"));
    ASSERT_TRUE(store::OpenFamilyFile(other));
    // A start value that no name box holds, so a script that never ran is not mistaken for an
    // empty box.
    QString shown = QStringLiteral("(not shown)");
    ui->modal([&shown](QWidget *w) {
        shown = static_cast<dialogs::frmIndex4Addr *>(w)->txtName->text();
        static_cast<dialogs::frmIndex4Addr *>(w)->cmdClose->click();
    });
    form().mnuContEdit->trigger();
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(current(), QStringLiteral("Young,  Ida "));
}

// The contact index stays loaded; after File > Open it lists the people of
// the file open now, and its contact window reads and stores that file's rows.
TEST_F(ContactInfo, AfterFileOpenTheIndexAndTheContactWindowWorkOnTheNewFile)
{
    start();
    onContactWindow(QStringLiteral("Smith, J"), [](dialogs::frmContactInfo &c) {
        c.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    ASSERT_TRUE(platform::forms::IsLoaded<dialogs::frmIndex4Addr>());

    const QString other = newFamilyFile(QStringLiteral("other.kvx"));
    // Id 2 exists in both files, John Smith in the first and Ida Young here. If the windows still
    // used the old file, they would find a person with that id and show the wrong address.
    execute(other, QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName, Address) "
                                  "VALUES (2, 'Young', 'Ida', 'Elm Road 9')"));
    execute(other, QStringLiteral("INSERT INTO WebAddr (Id, Email1) VALUES (2, 'ida@example.org')"));
    ui->openFile(other);
    form().mnuFileOpen->trigger();
    ASSERT_EQ(store::session().strOpenFamilyFilePath, other);

    int listed = -1;
    ui->modal([&listed](QWidget *w) {
        auto *index = static_cast<dialogs::frmIndex4Addr *>(w);
        // Counted before anything is typed. The old file has ten people and this one has one, so
        // the number tells which file the grid lists; -1 would mean the script never ran.
        listed = index->dtgNames->model()->rowCount();
        index->txtName->setText(QStringLiteral("Young"));
        index->cmdContactInfo->click();
        index->cmdClose->click();
    });
    ui->modal([](QWidget *w) {
        auto &c = *static_cast<dialogs::frmContactInfo *>(w);
        EXPECT_EQ(c.txtAddr->toPlainText(), QStringLiteral("Elm Road 9"));
        EXPECT_EQ(c.txtEmail[0]->text(), QStringLiteral("ida@example.org"));
        c.txtURL->setText(QStringLiteral("example.org/ida"));
        c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    form().mnuContEdit->trigger();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(scalar(other, QStringLiteral("SELECT WebPage FROM WebAddr WHERE Id = 2")).toString(),
              QStringLiteral("example.org/ida"));
    EXPECT_EQ(contacts(), 0) << "nothing went into the file open before";
    EXPECT_EQ(ui->messages(), QStringList());
}

TEST_F(ContactInfo, ContactIndexShowsNameAndDatesInThePickersOrder)
{
    frmPeople &p = picker();
    // The first click sorts by name upwards, the second downwards. The contact index has no sort
    // of its own here and shows the shared recordset, so its top row is the last name of the
    // alphabet, Österberg.
    p.dtgNames_HeadClick(1);
    p.dtgNames_HeadClick(1);
    auto &index = platform::forms::Get<dialogs::frmIndex4Addr>();
    EXPECT_TRUE(index.dtgNames->isColumnHidden(0));
    EXPECT_FALSE(index.dtgNames->isColumnHidden(1));
    EXPECT_TRUE(index.dtgNames->isColumnHidden(5));
    EXPECT_EQ(index.dtgNames->tableModel()->text(0, 1), QString::fromUtf8("\xc3\x96sterberg,  \xc3\x85sa "));
}

} // namespace
} // namespace albumtest
