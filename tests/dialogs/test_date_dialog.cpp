/*
 * Drives the date dialog through its named controls and checks the results it leaves: the changed
 * flag, the display text and the nine-digit code. A test queues a script that works the controls,
 * and an answer for a message it expects, and the scripted UI uses them while the dialog is shown.
 * PrepareDateForm comes before the showing, as it presets the controls and clears the flag. The
 * form is one shared instance whose results outlast a showing, until the fixture unloads it.
 */
#include "dialogs/frmDate.h"

#include "platform/forms/registry.h"
#include "tests/support/line_edit.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using dialogs::frmDate;
using platform::forms::Get;

namespace {

const QString please = QStringLiteral("\r\n\r\nPlease press OK and correct the date.");

// A missing control, or one of another class, is reported by name and null is returned; ASSERT
// cannot be used in a function that returns a value.
template<typename T> T *control(QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void choose(QWidget *window, const char *list, const char *entry)
{
    auto *combo = control<QComboBox>(window, list);
    const int index = combo->findText(QLatin1String(entry), Qt::MatchExactly);
    // A text not found gives -1, which would clear the selection if it were set. The blank first
    // entry is found like the others, by an empty text.
    ASSERT_GE(index, 0) << list << " has no entry " << entry;
    combo->setCurrentIndex(index);
}

// Types into the year box key by key, as the user does.
void typeYear(QWidget *window, const char *digits)
{
    auto *box = control<QLineEdit>(window, "mskYear");
    box->clear();
    // The box has an input mask with fixed places, so typing has to begin at the first one.
    box->setCursorPosition(0);
    for (const char *c = digits; *c; ++c) {
        const QString text{QLatin1Char(*c)};
        // The digit keys follow each other, so '7' gives Key_0 + 7, which is Key_7. This holds for
        // digits only.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (*c - '0'), Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (*c - '0'), Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

void click(QWidget *window, const char *button)
{
    control<QPushButton>(window, button)->click();
}

// An empty string picks a list's blank entry or leaves the year empty.
struct Entry {
    const char *qualifier;
    const char *day;
    const char *month;
    const char *year;
};

void enter(QWidget *window, const Entry &e)
{
    choose(window, "cboPrecision", e.qualifier);
    choose(window, "cboDay", e.day);
    choose(window, "cboMonth", e.month);
    typeYear(window, e.year);
}

class DateDialog : public ::testing::Test {
protected:
    // Without this the results and entries of one test would still be there in the next.
    void TearDown() override { platform::forms::Unload<frmDate>(); }

    // Prepares the dialog, shows it with the script and returns the dialog.
    frmDate &show(const QString &code, const std::function<void(QWidget *)> &script)
    {
        dialogs::PrepareDateForm(code);
        frmDate &dialog = Get<frmDate>();
        // Queued first, because the showing runs it and then returns. The reference stays good
        // afterwards, as closing the dialog does not unload the form.
        m_ui->modal(script);
        platform::ui().showModal(&dialog, nullptr);
        return dialog;
    }

    testsupport::ScriptedUiScope m_ui;
};

struct Case {
    Entry entry;
    QString display; // for a valid date
    QString code;    // "" when a check fails
    QString message; // of the failing check
};

// A code is the year, month, day and a qualifier digit: 190001122 is 1900, 01, 12 and 2 for
// "Abt.". No qualifier gives 1, and "Aft." gives 9 with 99 for a missing month or day, where the
// others have 00, so "Aft. Mar 1905" is 190503999. An entirely blank entry is valid and becomes
// 999999999.
TEST_F(DateDialog, EntriesAreCheckedAndEncoded)
{
    // February has 28 days in 1900 and 29 in 2000, because a century year is a leap year only if
    // 400 divides it. Without a qualifier the display text still starts with a space.
    const Case cases[] = {
        {{"", "", "", ""}, "", "999999999", {}},
        {{"", "", "", "1905"}, " 1905", "190500001", {}},
        {{"Abt.", "12", "Jan", "1900"}, "Abt. 12 Jan 1900", "190001122", {}},
        {{"Aft.", "", "Mar", "1905"}, "Aft. Mar 1905", "190503999", {}},
        {{"", "29", "Feb", "1900"}, {}, {}, "Date \"29 Feb 1900\" is invalid. " + please},
        {{"", "29", "Feb", "2000"}, " 29 Feb 2000", "200002291", {}},
        {{"", "30", "Feb", "2000"}, {}, {}, "Date \"30 Feb 2000\" is invalid. " + please},
        {{"", "31", "Apr", "1950"}, {}, {}, "Date \"31 Apr 1950\" is invalid. " + please},
        {{"", "31", "Mar", "1950"}, " 31 Mar 1950", "195003311", {}},
        {{"", "12", "", "1950"},
         {},
         {},
         "Date \" 12  1950\" is invalid. \r\nYou can't supply the day without the month. " + please},
        {{"", "", "Mar", ""},
         {},
         {},
         "Date \"  Mar \" is invalid.  \r\nYou can't supply the month without the year. " + please},
        {{"Bef.", "", "", ""},
         {},
         {},
         "Date \"Bef.   \" is invalid.  \r\nYou must provide at least the year value. " + please},
        {{"", "", "", "2101"},
         {},
         {},
         "Year \"2101\" is invalid. The year must be between 0 and 2100." + please},
        {{"", "", "", "2100"}, " 2100", "210000001", {}},
    };
    for (const Case &c : cases) {
        const bool valid = !c.code.isEmpty();
        SCOPED_TRACE(std::string(c.entry.qualifier) + "|" + c.entry.day + "|" + c.entry.month + "|" +
                     c.entry.year);
        // A script or answer left from the case before means that a showing or a message did not
        // come.
        EXPECT_EQ(m_ui->pending(), 0);
        m_ui->clear();
        dialogs::PrepareDateForm(QStringLiteral("999999999"));
        frmDate &dialog = Get<frmDate>();
        // Marker values, so that a refused entry can be told from one that overwrote the results.
        dialog.strDate4Display = QStringLiteral("earlier");
        dialog.strEncodedDate = QStringLiteral("190001011");
        m_ui->modal([&](QWidget *w) {
            enter(w, c.entry);
            click(w, "cmdOK");
            // A refused entry leaves the dialog open, and the script then needs Cancel to close
            // it.
            EXPECT_EQ(w->isVisible(), !valid);
            if (!valid)
                click(w, "cmdCancel");
        });
        // The message comes up while the script is running, so its answer has to be queued before
        // the showing.
        if (!valid)
            m_ui->answer(platform::Answer::OK);
        platform::ui().showModal(&dialog, nullptr);

        EXPECT_EQ(dialog.blnDateChanged, valid);
        if (valid) {
            EXPECT_EQ(dialog.strDate4Display, c.display);
            EXPECT_EQ(dialog.strEncodedDate, c.code);
            EXPECT_TRUE(m_ui->messages().isEmpty());
            continue;
        }
        EXPECT_EQ(dialog.strDate4Display, QStringLiteral("earlier"));
        EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("190001011"));
        ASSERT_EQ(m_ui->messages().size(), 1);
        const testsupport::Prompt &p = m_ui->last();
        EXPECT_EQ(p.text, c.message);
        EXPECT_EQ(p.buttons(), platform::mb::OKOnly);
        EXPECT_EQ(p.icon(), platform::mb::Exclamation);
        EXPECT_TRUE(p.title.isEmpty());
    }
}

TEST_F(DateDialog, AFailedCheckKeepsTheEntriesForCorrection)
{
    m_ui->modal([](QWidget *w) {
        enter(w, {"", "31", "Apr", "1950"});
        click(w, "cmdOK");
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(control<QComboBox>(w, "cboDay")->currentText(), QStringLiteral("31"));
        EXPECT_EQ(control<QComboBox>(w, "cboMonth")->currentText(), QStringLiteral("Apr"));
        EXPECT_EQ(control<QLineEdit>(w, "mskYear")->text(), QStringLiteral("1950"));
        // Only the day is changed; 195004301 at the end shows that month and year were taken from
        // the entries kept.
        choose(w, "cboDay", "30");
        click(w, "cmdOK");
        EXPECT_FALSE(w->isVisible());
    });
    // One answer is enough, as the second OK raises no message.
    m_ui->answer(platform::Answer::OK);
    dialogs::PrepareDateForm(QStringLiteral("999999999"));
    frmDate &dialog = Get<frmDate>();
    platform::ui().showModal(&dialog, nullptr);
    EXPECT_TRUE(dialog.blnDateChanged);
    EXPECT_EQ(dialog.strDate4Display, QStringLiteral(" 30 Apr 1950"));
    EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("195004301"));
}

TEST_F(DateDialog, CancelAndTheCloseBoxKeepTheEarlierResults)
{
    // Gives the form results to keep: "Abt. 1920" is 1920, 00, 00 and 2.
    frmDate &first = show(QStringLiteral("999999999"), [](QWidget *w) {
        enter(w, {"Abt.", "", "", "1920"});
        click(w, "cmdOK");
    });
    ASSERT_TRUE(first.blnDateChanged);

    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        frmDate &dialog = show(QStringLiteral("190503051"), [&](QWidget *w) {
            enter(w, {"Bef.", "2", "Feb", "1930"});
            if (closeBox)
                w->close();
            else
                click(w, "cmdCancel");
            EXPECT_FALSE(w->isVisible());
        });
        // The form has been prepared again, which cleared the flag of the first showing but left
        // its display text and code alone.
        EXPECT_FALSE(dialog.blnDateChanged);
        EXPECT_EQ(dialog.strDate4Display, QStringLiteral("Abt. 1920"));
        EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("192000002"));
    }
}

struct PresetCase {
    const char *code;
    const char *qualifier;
    const char *day;
    const char *month;
    const char *year;
};

// Turns codes back into control entries: 190503052 is 5 Mar 1905 with "Abt.". Both 00 and 99 leave
// a list blank, and so does month 13, while the year is still shown.
TEST_F(DateDialog, PrepareDateFormPresetsTheControls)
{
    const PresetCase cases[] = {
        {"999999999", "", "", "", ""},         {"190503052", "Abt.", "5", "Mar", "1905"},
        {"190599999", "Aft.", "", "", "1905"}, {"190603999", "Aft.", "", "Mar", "1906"},
        {"190000000", "Bef.", "", "", "1900"}, {"190513001", "", "", "", "1905"}, // no month 13
    };
    // Presets replace whatever the last showing left.
    show(QStringLiteral("999999999"), [](QWidget *w) {
        // Fills all four controls, so a preset that failed to blank one would show.
        enter(w, {"Bef.", "17", "Oct", "1977"});
        click(w, "cmdCancel");
    });
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(c.code);
        dialogs::PrepareDateForm(QLatin1String(c.code));
        frmDate &dialog = Get<frmDate>();
        EXPECT_FALSE(dialog.blnDateChanged);
        EXPECT_EQ(control<QComboBox>(&dialog, "cboPrecision")->currentText(), QLatin1String(c.qualifier));
        EXPECT_EQ(control<QComboBox>(&dialog, "cboDay")->currentText(), QLatin1String(c.day));
        EXPECT_EQ(control<QComboBox>(&dialog, "cboMonth")->currentText(), QLatin1String(c.month));
        EXPECT_EQ(control<QLineEdit>(&dialog, "mskYear")->text(), QLatin1String(c.year));
    }
}

TEST_F(DateDialog, PreparingResetsTheChangedFlag)
{
    frmDate &dialog = show(QStringLiteral("999999999"), [](QWidget *w) {
        typeYear(w, "1950");
        click(w, "cmdOK");
    });
    ASSERT_TRUE(dialog.blnDateChanged);
    dialogs::PrepareDateForm(QStringLiteral("195000001"));
    EXPECT_FALSE(dialog.blnDateChanged);
    EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("195000001"));
}

TEST_F(DateDialog, ABadLastCharacterIsReportedAndThePartsArePreset)
{
    // The message comes from PrepareDateForm itself, so the answer is queued before that call.
    m_ui->answer(platform::Answer::OK);
    dialogs::PrepareDateForm(QStringLiteral("190503057"));
    ASSERT_EQ(m_ui->messages().size(), 1);
    EXPECT_EQ(m_ui->last().text, QStringLiteral("Internal Error: Bad last character in the date string"));
    frmDate &dialog = Get<frmDate>();
    // The final 7 matches no qualifier, so that list is blank, and the other eight digits are used
    // as they are.
    EXPECT_EQ(control<QComboBox>(&dialog, "cboPrecision")->currentText(), QString());
    EXPECT_EQ(control<QComboBox>(&dialog, "cboDay")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(control<QComboBox>(&dialog, "cboMonth")->currentText(), QStringLiteral("Mar"));
    EXPECT_EQ(control<QLineEdit>(&dialog, "mskYear")->text(), QStringLiteral("1905"));
}

// The up-down control cannot hold such a year; the box shows it and OK says
// it is out of range rather than changing it.
TEST_F(DateDialog, AStoredYearBeyondTheRangeIsShownAndRefused)
{
    dialogs::PrepareDateForm(QStringLiteral("250001011"));
    frmDate &dialog = Get<frmDate>();
    m_ui->modal([](QWidget *w) {
        EXPECT_EQ(control<QLineEdit>(w, "mskYear")->text(), QStringLiteral("2500"));
        click(w, "cmdOK");
        EXPECT_TRUE(w->isVisible());
        click(w, "cmdCancel");
    });
    m_ui->answer(platform::Answer::OK);
    platform::ui().showModal(&dialog, nullptr);
    EXPECT_FALSE(dialog.blnDateChanged);
    EXPECT_EQ(m_ui->last().text,
              QStringLiteral("Year \"2500\" is invalid. The year must be between 0 and 2100.") + please);
}

TEST_F(DateDialog, TheUpDownControlWritesTheYearAndFollowsATypedOne)
{
    frmDate &dialog = show(QStringLiteral("190500001"), [](QWidget *w) {
        auto *upDown = control<QSpinBox>(w, "updYear");
        auto *year = control<QLineEdit>(w, "mskYear");
        EXPECT_EQ(upDown->value(), 1905);
        upDown->stepUp();
        EXPECT_EQ(year->text(), QStringLiteral("1906"));
        typeYear(w, "1850");
        // 1849 proves that the typed year reached the up-down control: had it kept 1906, the step
        // would give 1905.
        upDown->stepDown();
        EXPECT_EQ(year->text(), QStringLiteral("1849"));
        click(w, "cmdOK");
    });
    EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("184900001"));
}

struct ClickCase {
    const char *before; // the digits the box holds
    int position;       // where the click puts the cursor
    const char *code;   // after typing 1500 and OK
};

// Typing goes into the places in order, wherever the click falls behind the
// digits already there.
TEST_F(DateDialog, TypingAfterAClickAnywhereFillsTheYearInOrder)
{
    // Each digit overwrites the place at the cursor, and a click beyond the digits goes to the
    // first open place. With "1" and a click at 3 the 1 stays, 1, 5 and 0 follow and the last 0
    // finds no room: 1150. With "15" and a click at 0 all four places are typed afresh: 1500.
    const ClickCase cases[] = {
        {"", 0, "150000001"},   {"", 1, "150000001"},   {"", 2, "150000001"},   {"", 3, "150000001"},
        {"", 4, "150000001"},   {"1", 0, "150000001"},  {"1", 1, "115000001"},  {"1", 2, "115000001"},
        {"1", 3, "115000001"},  {"1", 4, "115000001"},  {"15", 0, "150000001"}, {"15", 1, "115000001"},
        {"15", 2, "151500001"}, {"15", 3, "151500001"}, {"15", 4, "151500001"},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " clicked at " + std::to_string(c.position));
        frmDate &dialog = show(QStringLiteral("999999999"), [&](QWidget *w) {
            auto *box = control<QLineEdit>(w, "mskYear");
            typeYear(w, c.before);
            QTest::mouseClick(box, Qt::LeftButton, {}, testsupport::pointAtCursorPosition(*box, c.position));
            QTest::keyClicks(box, QStringLiteral("1500"));
            click(w, "cmdOK");
        });
        EXPECT_TRUE(dialog.blnDateChanged);
        EXPECT_EQ(dialog.strEncodedDate, QLatin1String(c.code));
        // The year is the code's first four characters; the space stands before it as there is no
        // qualifier.
        EXPECT_EQ(dialog.strDate4Display, QStringLiteral(" ") + QLatin1String(c.code, 4));
    }
}

// A digit deleted inside the year leaves a place open: that is no year, and
// never the number of the digits around it.
TEST_F(DateDialog, AYearWithAnOpenPlaceIsRefusedUntilItIsFilled)
{
    m_ui->modal([](QWidget *w) {
        auto *box = control<QLineEdit>(w, "mskYear");
        auto *upDown = control<QSpinBox>(w, "updYear");
        typeYear(w, "1500");
        box->setCursorPosition(1);
        // Delete blanks the 5 in its place and does not draw the zeroes forward.
        QTest::keyClick(box, Qt::Key_Delete);
        ASSERT_EQ(box->displayText(), QStringLiteral("1_00"));
        // The up-down control keeps the last complete year while the text is not one.
        EXPECT_EQ(upDown->value(), 1500);
        click(w, "cmdOK");
        EXPECT_TRUE(w->isVisible());
        // The click falls behind the open place, yet the 8 goes into it and gives 1800.
        QTest::mouseClick(box, Qt::LeftButton, {}, testsupport::pointAtCursorPosition(*box, 3));
        QTest::keyClicks(box, QStringLiteral("8"));
        EXPECT_EQ(box->displayText(), QStringLiteral("1800"));
        click(w, "cmdOK");
    });
    m_ui->answer(platform::Answer::OK);
    dialogs::PrepareDateForm(QStringLiteral("999999999"));
    frmDate &dialog = Get<frmDate>();
    platform::ui().showModal(&dialog, nullptr);
    // One message for two presses of OK: the second found a complete year.
    ASSERT_EQ(m_ui->messages().size(), 1);
    EXPECT_EQ(m_ui->last().text,
              QStringLiteral("Year \"1_00\" is invalid. The year must be between 0 and 2100.") + please);
    EXPECT_TRUE(dialog.blnDateChanged);
    EXPECT_EQ(dialog.strEncodedDate, QStringLiteral("180000001"));
}

TEST_F(DateDialog, TheListsHoldTheirEntries)
{
    dialogs::PrepareDateForm(QStringLiteral("999999999"));
    frmDate &dialog = Get<frmDate>();
    auto entries = [&](const char *name) {
        QStringList texts;
        auto *list = control<QComboBox>(&dialog, name);
        EXPECT_FALSE(list->isEditable()) << name;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(entries("cboPrecision"), QStringList({"", "Abt.", "Bef.", "Aft."}));
    EXPECT_EQ(entries("cboMonth"), QStringList({"", "Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug",
                                                "Sep", "Oct", "Nov", "Dec"}));
    const QStringList days = entries("cboDay");
    // The blank entry and 31 days, whatever the month, so a date such as 31 Apr can be chosen and
    // has to be checked on OK.
    ASSERT_EQ(days.size(), 32);
    EXPECT_EQ(days.first(), QString());
    EXPECT_EQ(days.last(), QStringLiteral("31"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Date"));
    auto *upDown = control<QSpinBox>(&dialog, "updYear");
    EXPECT_EQ(upDown->minimum(), 0);
    EXPECT_EQ(upDown->maximum(), 2100);
}

} // namespace
