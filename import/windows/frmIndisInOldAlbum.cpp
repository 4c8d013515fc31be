/*
 * Walks the names in rstPreV2Indi one by one through the matching dialog and passes the answers to
 * WriteMatchRows, together with the open Pic2Person table. LoadNames sorts that shared recordset
 * itself, so the list and the later walk in matchAll run in the same order and a row number means
 * the same name in both. For each name the candidates travel through the shared rstMatchingNames,
 * and the answer comes back in intMatchResult, lngSelIndiId and strSelIndiName. rstMatchingNames
 * must be closed again before the next name; matchAll does so after each showing, and
 * cmdMatch_Click does so after an error.
 */
#include "import/windows/frmIndisInOldAlbum.h"

#include "ui_frmIndisInOldAlbum.h"
#include "ui_frmMatchingNames.h"

#include "import/windows/frmMatchingNames.h"
#include "import/oldalbum.h"
#include "platform/app/error.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/recordset_model.h"
#include "store/name_index.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/session.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace import {

using platform::Answer;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
namespace mb = platform::mb;

namespace {

const QString kStopQuestion = QStringLiteral("Are you sure you want to stop name matching?") +
                              QStringLiteral("\r\n\r\n") +
                              QStringLiteral("Click Yes to stop name matching, No to continue.");
const QString kCompleted = QStringLiteral("Name matching is completed. Click OK to continue.");

} // namespace

frmIndisInOldAlbum::frmIndisInOldAlbum(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      ui(std::make_unique<Ui::frmIndisInOldAlbum>())
{
    ui->setupUi(this);
    ui->lblExplanation->setText(
        QStringLiteral("The following names were found in the ") +
        QStringLiteral("old album. If you want match them with the individuals in the ") +
        QStringLiteral("family file, click Match. Otherwise click Close."));
    platform::forms::FlexGrid *grid = ui->hfgIndisInOldAlbum;
    grid->setRows(0);
    grid->setCols(2);
    // With no fixed rows or columns, row 0 is the first name, which LoadNames and matchAll rely on
    // when they address rows.
    grid->setFixedRows(0);
    grid->setFixedCols(0);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Column 1 carries the Id and gets no width, so the user sees the name alone.
    grid->setColWidth(1, 0);

    connect(ui->cmdMatch, &QPushButton::clicked, this, &frmIndisInOldAlbum::cmdMatch_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &frmIndisInOldAlbum::cmdClose_Click);
}

frmIndisInOldAlbum::~frmIndisInOldAlbum() = default;

void frmIndisInOldAlbum::LoadNames()
{
    platform::forms::FlexGrid *grid = ui->hfgIndisInOldAlbum;
    // Emptied before the check, so a closed recordset leaves a blank list and not the names of an
    // earlier call.
    grid->setRows(0);
    Recordset &names = *store::session().rstPreV2Indi;
    if (!names.isOpen())
        return;
    // The sort stays on the shared recordset. With Berg (Id 5) and Adam (Id 3), row 0 becomes Adam
    // with 3 and row 1 Berg with 5, and matchAll meets them in that order. valueAt reads by
    // position and leaves the current row alone.
    names.setSort(QStringLiteral("Name ASC"));
    const int count = names.recordCount();
    grid->setRows(count);
    for (int row = 0; row < count; ++row) {
        grid->setTextMatrix(row, 0,
                            names.valueAt(row, names.field(QStringLiteral("Name")).index()).toString());
        grid->setTextMatrix(row, 1, names.valueAt(row, names.field(QStringLiteral("Id")).index()).toString());
    }
    fitNameColumn();
}

void frmIndisInOldAlbum::fitNameColumn()
{
    platform::forms::FlexGrid *grid = ui->hfgIndisInOldAlbum;
    // The column width is set in twips while the viewport is measured in pixels, hence the factor.
    grid->setColWidth(0, platform::TwipsPerPixel * grid->viewport()->width());
    grid->setColWidth(1, 0);
}

void frmIndisInOldAlbum::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitNameColumn();
}

// The grid's viewport has its real width only once the window is shown.
void frmIndisInOldAlbum::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitNameColumn();
}

// matchAll calls this for each name, after the candidates were opened or left closed, so the
// column count can differ between calls and both loops stop at columnCount(). With four columns, 0
// to 2 get captions and 3 is hidden; with none, neither loop does anything.
void frmIndisInOldAlbum::SetupDatagrid()
{
    platform::forms::DataGrid *grid = platform::forms::Get<frmMatchingNames>().form()->dtgMatchingNames;
    platform::forms::RecordsetTableModel *model = grid->tableModel();
    const QString captions[] = {QStringLiteral("Name"), QStringLiteral("Birth Date"),
                                QStringLiteral("Death Date")};
    for (int column = 0; column < 3 && column < model->columnCount(); ++column)
        model->setCaption(column, captions[column]);
    // Each date column is as wide as the dates it holds, ranges and phrases
    // too; the name takes the rest, and the table scrolls sideways when both
    // do not fit.
    if (model->columnCount() >= 3) {
        model->setStretch(0, true);
        model->setFitValues(1, true);
        model->setFitValues(2, true);
    }
    for (int column = 3; column < model->columnCount(); ++column)
        model->setColumnHidden(column, true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A date shows on one line.
    grid->setWordWrap(false);
    grid->applyColumns();
}

void frmIndisInOldAlbum::cmdMatch_Click()
{
    try {
        matchAll();
    } catch (const platform::Error &e) {
        // An error in matchAll can leave the candidates open, and opening an open recordset fails
        // with 3705, which would stop the next Match. The two recordsets local to matchAll go away
        // with its scope.
        if (store::session().rstMatchingNames->isOpen())
            store::session().rstMatchingNames->close();
        platform::MsgBox(e.description());
    }
}

void frmIndisInOldAlbum::matchAll()
{
    Recordset pic2Person;
    pic2Person.open(QStringLiteral("Pic2Person"), store::session().cnnFamilyFile, CursorType::Keyset,
                    LockType::Optimistic, Source::Table);
    Recordset fullNames;
    // Opened once, before the loop: the same static, ordered list of full names serves every
    // prefix search of the run.
    fullNames.open(QStringLiteral("SELECT ") + FullNameSql() +
                       QStringLiteral(" AS FullName, BIRT_Date, DEAT_Date, Id FROM Indi") +
                       store::NameOrderSql(),
                   store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text);

    auto &dialog = platform::forms::Get<frmMatchingNames>();
    Recordset &names = *store::session().rstPreV2Indi;
    // moveFirst raises 3021 on an empty recordset. With no names the loop is skipped and the
    // completion message still appears.
    if (names.isOpen() && names.recordCount() > 0)
        names.moveFirst();
    for (int row = 0; names.isOpen() && !names.eof(); names.moveNext(), ++row) {
        ui->hfgIndisInOldAlbum->setRow(row);
        const qint32 oldId = names.value(QStringLiteral("Id")).toInt();
        const QString oldName = names.value(QStringLiteral("Name")).toString();

        const PrefixMatch match = FindLongestPrefix(fullNames, oldName);
        // For the other outcomes rstMatchingNames stays closed, so the dialog has no candidates to
        // accept.
        if (match.outcome == MatchOutcome::Candidates)
            OpenMatchingNames(oldName, match.k);
        // Prepare resets the shared answer, so it has to run before the dialog is shown; after it,
        // the user's choice would be lost.
        dialog.Prepare(oldName, match.outcome);
        SetupDatagrid();
        platform::ui().showModal(&dialog, this);
        if (store::session().rstMatchingNames->isOpen())
            store::session().rstMatchingNames->close();

        if (intMatchResult == MatchCancel) {
            if (platform::MsgBox(kStopQuestion, mb::YesNo | mb::Question) == Answer::Yes) {
                pic2Person.close();
                return;
            }
            // The loop's own step still moves on, so the cancelled name gets no WriteMatchRows
            // call and is not asked about again in this run.
            continue;
        }
        // Reached for Accept and for Next; after Next the Id is 0 and the name is empty.
        WriteMatchRows(pic2Person, oldId, oldName, intMatchResult, store::lngSelIndiId,
                       store::strSelIndiName);
    }
    pic2Person.close();
    platform::MsgBox(kCompleted);
}

void frmIndisInOldAlbum::cmdClose_Click()
{
    hide();
}

void frmIndisInOldAlbum::reject()
{
    cmdClose_Click();
}

} // namespace import
