/*
 * Lets the user put a date together from lists and a year box and turns it into a display text and
 * a date code. ChooseDate() presets the dialog through Prepare(), shows it modally and returns its
 * results; OK stores them only when ValidateDate() accepts the entry, and otherwise the window
 * stays open. The year is held twice, in the text box, which is what gets checked, and in the
 * up-down control, which supplies the range; signal blockers keep one from overwriting the other.
 */
#include "dialogs/frmDate.h"

#include "ui_frmDate.h"

#include "platform/forms/masked_edit.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/datecode.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

namespace dialogs {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString quote = QStringLiteral("\"");
const QString pleaseCorrect = QStringLiteral("Please press OK and correct the date.");

// The order of both lists counts: DecodeDate() hands back positions in them, and the position of a
// month is its number. Entry 0 is empty and stands for not given.
const char *const qualifiers[] = {"", "Abt.", "Bef.", "Aft."};
const char *const months[] = {"",     "Jan", "Feb", "Mar", "Apr", "May", "June",
                              "July", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}

// Day 0 means no day and fits every month. An empty year counts as 0, which passes as a leap year,
// so 29 Feb without a year gets through here and is refused later for the missing year.
bool dayFitsMonth(int day, int month, int year)
{
    if (month == 2)
        return day <= 28 || (day == 29 && isLeapYear(year));
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return day <= 30;
    return true;
}

// The year a box without gaps stands for: it holds only the digits typed.
int numberOf(const QString &text)
{
    return text.isEmpty() ? 0 : text.toInt();
}

// A position from a code that the list does not have selects its empty entry.
void selectEntry(QComboBox *list, int position)
{
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : 0);
}

// A list with nothing selected reports -1, which is taken as the empty entry.
int positionOf(const QComboBox *list)
{
    return qMax(list->currentIndex(), 0);
}

} // namespace

frmDate::frmDate(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmDate>())
{
    ui->setupUi(this);
    cboPrecision = ui->cboPrecision;
    cboDay = ui->cboDay;
    cboMonth = ui->cboMonth;
    mskYear = ui->mskYear;
    updYear = ui->updYear;
    cmdOK = ui->cmdOK;
    cmdCancel = ui->cmdCancel;

    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Centred when first shown; shown again, it stands where it last stood.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    for (const char *q : qualifiers)
        cboPrecision->addItem(QLatin1String(q));
    // The empty entry comes first, so that the position of a day equals its number.
    cboDay->addItem(QString());
    for (int day = 1; day <= 31; ++day)
        cboDay->addItem(QString::number(day));
    for (const char *m : months)
        cboMonth->addItem(QLatin1String(m));

    connect(cmdOK, &QPushButton::clicked, this, &frmDate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDate::cmdCancel_Click);
    connect(updYear, &QSpinBox::valueChanged, this, &frmDate::updYear_Change);
    // QLineEdit sends textEdited for typing but not for setText(), so a year set by the code does
    // not come back through mskYear_Change().
    connect(mskYear, &QLineEdit::textEdited, this, &frmDate::mskYear_Change);
}

frmDate::~frmDate() = default;

void frmDate::Prepare(const QString &code)
{
    // No date has a code of its own and is not decoded: SetYear() would show a number where the
    // year box has to be empty.
    if (code.compare(store::NoDateCode, Qt::CaseInsensitive) == 0) {
        cboPrecision->setCurrentIndex(0);
        mskYear->clear();
        cboMonth->setCurrentIndex(0);
        cboDay->setCurrentIndex(0);
    } else {
        int qualifier = 0;
        int year = 0;
        int month = 0;
        int day = 0;
        store::DecodeDate(code, qualifier, year, month, day);
        selectEntry(cboPrecision, qualifier);
        SetYear(year);
        selectEntry(cboMonth, month);
        selectEntry(cboDay, day);
    }
    // Cancel does not touch this flag, so it has to be false before the window is shown.
    blnDateChanged = false;
}

// The year box shows the year even when the up-down control cannot hold it;
// the check on OK then reports it.
void frmDate::SetYear(int year)
{
    {
        // QSpinBox clamps a year outside its range; the blocker keeps updYear_Change() from
        // passing the clamped number on to the year box.
        const QSignalBlocker block(updYear);
        updYear->setValue(year);
    }
    mskYear->setText(QString::number(year));
}

// ValidateDate() has told the user what is wrong when it returns false; the entry stays in the
// controls to be corrected.
void frmDate::cmdOK_Click()
{
    if (!ValidateDate())
        return;
    blnDateChanged = true;
    hide();
}

// The result texts may still be those of an earlier OK; the flag left false by Prepare() tells the
// caller to ignore them.
void frmDate::cmdCancel_Click()
{
    hide();
}

void frmDate::updYear_Change(int value)
{
    mskYear->setText(QString::number(value));
}

// The up-down control goes on from a year the user typed.
void frmDate::mskYear_Change(const QString &text)
{
    if (mskYear->hasGap())
        return;
    const int year = numberOf(text);
    // A year outside the range is left to the check on OK. setValue() would clamp it, and the
    // arrows would go on from a year nobody typed.
    if (year < updYear->minimum() || year > updYear->maximum())
        return;
    // Without the blocker updYear_Change() would rewrite the box under the user's typing.
    const QSignalBlocker block(updYear);
    updYear->setValue(year);
}

// Stops at the first check that fails, shows its message and returns false. The results are
// written only after the last check, so a refused entry leaves the date confirmed before as it
// was.
bool frmDate::ValidateDate()
{
    const QString qualifierText = cboPrecision->currentText();
    const int day = positionOf(cboDay);
    const int month = positionOf(cboMonth);
    const QString dayText = cboDay->currentText();
    const QString monthText = cboMonth->currentText();
    const QString yearText = mskYear->text();
    const int year = numberOf(yearText);

    const QString withQualifier = QStringLiteral("Date ") + quote + qualifierText + QLatin1Char(' ') +
                                  dayText + QLatin1Char(' ') + monthText + QLatin1Char(' ') + yearText +
                                  quote;
    auto refuse = [](const QString &message) {
        platform::MsgBox(message, platform::mb::OKOnly + platform::mb::Exclamation);
        return false;
    };
    auto refuseYear = [&](const QString &shown) {
        return refuse(QStringLiteral("Year ") + quote + shown + quote +
                      QStringLiteral(" is invalid. The year must be between ") +
                      QString::number(updYear->minimum()) + QStringLiteral(" and ") +
                      QString::number(updYear->maximum()) + QStringLiteral(".") + crlf + crlf +
                      pleaseCorrect);
    };

    // A year with a place left open before a digit is no number; it is shown
    // as the box shows it, before the checks that need the year.
    if (mskYear->hasGap())
        return refuseYear(mskYear->displayText());

    // Comes before the checks for missing parts, so 31 Apr without a year is reported as an
    // invalid date, not as a month without a year.
    if (!dayFitsMonth(day, month, year))
        return refuse(QStringLiteral("Date ") + quote + dayText + QLatin1Char(' ') + monthText +
                      QLatin1Char(' ') + yearText + quote + QStringLiteral(" is invalid. ") + crlf + crlf +
                      pleaseCorrect);
    if (day >= 1 && month == 0)
        return refuse(withQualifier + QStringLiteral(" is invalid. ") + crlf +
                      QStringLiteral("You can't supply the day without the month. ") + crlf + crlf +
                      pleaseCorrect);
    if (month >= 1 && year < 1)
        return refuse(withQualifier + QStringLiteral(" is invalid.  ") + crlf +
                      QStringLiteral("You can't supply the month without the year. ") + crlf + crlf +
                      pleaseCorrect);
    if (!qualifierText.isEmpty() && year < 1)
        return refuse(withQualifier + QStringLiteral(" is invalid.  ") + crlf +
                      QStringLiteral("You must provide at least the year value. ") + crlf + crlf +
                      pleaseCorrect);
    // An entry left wholly empty has year 0 and passes the checks above, so the control's minimum
    // decides whether it is accepted.
    if (year < updYear->minimum() || year > updYear->maximum())
        return refuseYear(QString::number(year));

    // Parts not given leave no gap: Abt., no day, May and 1900 give "Abt. May 1900".
    QString display = qualifierText;
    for (const QString &part : {dayText, monthText, yearText}) {
        if (!part.isEmpty())
            display += QLatin1Char(' ') + part;
    }
    strDate4Display = display;
    // The qualifier goes in as its text, although DecodeDate() gives it back as a list position.
    strEncodedDate = store::EncodeDate(qualifierText, year, month, day);
    return true;
}

void PrepareDateForm(const QString &code)
{
    platform::forms::Get<frmDate>().Prepare(code);
}

// When changed is false, display and code can still hold a date from an earlier showing, so the
// caller has to test changed first.
DateChoice ChooseDate(QWidget *owner, const QString &code)
{
    PrepareDateForm(code);
    frmDate &dialog = platform::forms::Get<frmDate>();
    platform::ui().showModal(&dialog, owner);
    return {dialog.blnDateChanged, dialog.strDate4Display, dialog.strEncodedDate};
}

} // namespace dialogs
