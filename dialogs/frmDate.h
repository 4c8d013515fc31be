#pragma once

// The date dialog: a date with an optional qualifier, day and month, checked
// and handed back as display text and as date code.

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace platform::forms {
class MaskedEdit;
}

namespace Ui {
class frmDate;
}

namespace dialogs {

class frmDate : public QDialog {
    Q_OBJECT

public:
    explicit frmDate(QWidget *parent = nullptr);
    ~frmDate() override;

    // The date last confirmed with OK; read them only when blnDateChanged.
    QString strDate4Display;
    QString strEncodedDate;
    // OK confirmed a valid date since the last PrepareDateForm.
    bool blnDateChanged = false;

    // Presets the controls from a date code; the results stay as they are.
    void Prepare(const QString &code);

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void updYear_Change(int value);
    void mskYear_Change(const QString &text);

    bool ValidateDate();
    void SetYear(int year);

    std::unique_ptr<Ui::frmDate> ui;
    QComboBox *cboPrecision;
    QComboBox *cboDay;
    QComboBox *cboMonth;
    platform::forms::MaskedEdit *mskYear;
    QSpinBox *updYear;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};

// Loads the date dialog when it is not loaded and presets it from the code
// ("999999999" for no date); blnDateChanged starts False. The caller then
// shows it modally and reads its results.
void PrepareDateForm(const QString &code);

// What the date dialog reported after it was shown.
struct DateChoice {
    bool changed = false; // OK with a valid date
    QString display;      // its display text
    QString code;         // its date code
};

// The date dialog preset with the code ("999999999" for no date), shown
// modally over owner.
DateChoice ChooseDate(QWidget *owner, const QString &code);

} // namespace dialogs
