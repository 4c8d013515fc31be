/*
 * Collects the answer for one old name and leaves it in shared variables, which the caller reads
 * once the modal dialog is gone. Prepare has to come first for each name, as it sets the texts and
 * clears the previous answer. A completed choice ends in answer(), which hides the window and
 * stores result, Id and name together. Accept takes the person from the current row of
 * rstMatchingNames, Index from the person picked there; when either yields nobody, the window
 * stays open.
 */
#include "import/windows/frmMatchingNames.h"

#include "ui_frmMatchingNames.h"

#include "dialogs/frmPeople.h"
#include "platform/forms/recordset_model.h"
#include "store/name_index.h"

#include <QLabel>
#include <QPushButton>

namespace import {

namespace {

// The result text, the old name and the choices text form one message, such as "No matches for",
// "Ann Berg", "Click Next to continue."
const QString kNoMatches = QStringLiteral("No matches for");
const QString kNextOrIndex = QStringLiteral("Click Next to continue. To look up the name in the index, ") +
                             QStringLiteral("click Index. If you want to quit name ") +
                             QStringLiteral("matching, click Cancel.");
const QString kNextOnly = QStringLiteral("Click Next to continue. If you want to quit name ") +
                          QStringLiteral("matching, click Cancel.");
const QString kCandidatesResult =
    QStringLiteral("If any of the ") + QStringLiteral("names in the table below matches ");
const QString kCandidatesChoices = QStringLiteral("select that name and click Accept. If there is no ") +
                                   QStringLiteral("match, click Next. To look up the name in the index, ") +
                                   QStringLiteral("click Index. If you want to quit name ") +
                                   QStringLiteral("matching, click Cancel.");

} // namespace

frmMatchingNames::frmMatchingNames(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::frmMatchingNames>())
{
    ui->setupUi(this);
    setFixedSize(size());
    // The table follows the shared recordset as it opens and closes per name.
    ui->dtgMatchingNames->setRecordset(store::session().rstMatchingNames);

    connect(ui->cmdAccept, &QPushButton::clicked, this, &frmMatchingNames::cmdAccept_Click);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmMatchingNames::cmdNext_Click);
    connect(ui->cmdIndex, &QPushButton::clicked, this, &frmMatchingNames::cmdIndex_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmMatchingNames::cmdCancel_Click);
    connect(ui->dtgMatchingNames, &platform::forms::DataGrid::dblClick, this,
            &frmMatchingNames::dtgMatchingNames_DblClick);
}

frmMatchingNames::~frmMatchingNames() = default;

void frmMatchingNames::Prepare(const QString &oldName, MatchOutcome outcome)
{
    m_hasCandidates = outcome == MatchOutcome::Candidates;
    switch (outcome) {
    case MatchOutcome::NoFirstLetter:
        ui->lblResult->setText(kNoMatches);
        ui->lblChoices->setText(kNextOrIndex);
        break;
    case MatchOutcome::TooShort:
        ui->lblResult->setText(kNoMatches);
        ui->lblChoices->setText(kNextOnly);
        break;
    case MatchOutcome::Candidates:
        ui->lblResult->setText(kCandidatesResult);
        ui->lblChoices->setText(kCandidatesChoices);
        break;
    }
    ui->cmdAccept->setEnabled(m_hasCandidates);
    ui->lblName2Match->setText(oldName);
    intMatchResult = MatchCancel;
    store::lngSelIndiId = 0;
    store::strSelIndiName.clear();
}

// The name may refer to strSelIndiName itself, as when cmdAccept_Click passes on a person from the
// index. Clearing that variable before the assignment would lose the name.
void frmMatchingNames::answer(qint16 result, qint32 id, const QString &name)
{
    hide();
    store::lngSelIndiId = id;
    store::strSelIndiName = name;
    intMatchResult = result;
}

void frmMatchingNames::cmdAccept_Click()
{
    if (blnFromIndex) {
        answer(MatchAccept, store::lngSelIndiId, store::strSelIndiName);
        return;
    }
    platform::ado::Recordset &candidates = *store::session().rstMatchingNames;
    // Without a current row there is nobody to accept, so no answer is given and the dialog stays
    // open.
    if (!candidates.isOpen() || candidates.bof() || candidates.eof())
        return;
    answer(MatchAccept, candidates.value(QStringLiteral("Id")).toInt(),
           candidates.value(QStringLiteral("FullName")).toString());
}

void frmMatchingNames::cmdNext_Click()
{
    answer(MatchNext, 0, QString());
}

void frmMatchingNames::cmdCancel_Click()
{
    answer(MatchCancel, 0, QString());
}

void frmMatchingNames::cmdIndex_Click()
{
    const dialogs::PickedPerson picked = dialogs::PickPerson(this, true);
    // Nobody was picked: the shared answer keeps the values set by Prepare, and the user can still
    // choose another button.
    if (picked.id <= 0)
        return;
    store::lngSelIndiId = picked.id;
    store::strSelIndiName = picked.fullName;
    // The flag makes cmdAccept_Click use the Id and name just stored and ignore the table, so a
    // pick works without candidates too. It must be false again afterwards, or a later Accept
    // would return this stored person instead of the selected row.
    blnFromIndex = true;
    cmdAccept_Click();
    blnFromIndex = false;
}

void frmMatchingNames::dtgMatchingNames_DblClick()
{
    // A double click does not go through cmdAccept, so disabling that button in Prepare would not
    // stop it.
    if (m_hasCandidates)
        cmdAccept_Click();
}

void frmMatchingNames::reject()
{
    cmdCancel_Click();
}

} // namespace import
