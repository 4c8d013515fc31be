// The "Family Trees" tab of the wizard: the setup's tree definitions, kept
// in the batch of rstTreeHeads until the wizard stores or drops them.

#include "site/wizard/frmSiteWizard.h"
#include "ui_frmSiteWizard.h"

#include "site/wizard/setups.h"
#include "platform/forms/field_binder.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/ui.h"
#include "store/name_index.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>

namespace site::wizard {

using platform::ado::EditMode;
using platform::ado::Recordset;

namespace {

const QString crlf = QStringLiteral("\r\n");

const char *const iconNames[] = {"Navy", "Black",     "Fuchsia", "Aqua", "Yellow",
                                 "Lime", "DarkGreen", "Red",     "Gray", "Blue"};

// True only when a current row can be read. isOpen() comes first, so a closed recordset is never
// asked for its position.
bool onRow(const Recordset &rst)
{
    return rst.isOpen() && !rst.bof() && !rst.eof();
}

} // namespace

// Sets up the tab before its first use: icon list, grid, then the bound boxes. It ends in the
// browsing state, with the description controls locked until Add or Edit unlocks them.
void frmSiteWizard::PrepareTrees()
{
    Ui::frmSiteWizard &f = *m_form;
    f.imgcboIcon->clear();
    // List position n - 1 stands for IconNo n: IconNo 3 shows tree_03.png with the name at index
    // 2, "Fuchsia". Reordering the names would relabel icons already stored.
    for (int n = 1; n <= 10; ++n)
        f.imgcboIcon->addItem(
            QIcon(QStringLiteral(":/icons/wizard/tree_%1.png").arg(n, 2, 10, QLatin1Char('0'))),
            QLatin1String(iconNames[n - 1]));
    if (RowsOf(*rstTreeHeads) > 0)
        rstTreeHeads->moveFirst();
    // Called directly so that Edit and Delete are also set when there are no rows and moveFirst()
    // is skipped.
    rstTreeHeads_MoveComplete();

    platform::forms::DataGrid *grid = f.dtgTreeHeads;
    grid->setRecordset(rstTreeHeads);
    platform::forms::RecordsetTableModel *model = grid->tableModel();
    model->setCaption(0, QStringLiteral("Tree Head Name"));
    model->setWidthShare(0, 0.7);
    model->setCaption(1, QStringLiteral("Tree Type"));
    model->setWidthShare(1, 0.2);
    for (int column = 2; column < 6; ++column)
        model->setColumnHidden(column, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->applyColumns();

    // The head is chosen from the index of names, never typed.
    for (QLineEdit *box : {f.txtName, f.txtTreeHeadId}) {
        box->setReadOnly(true);
        QPalette palette = box->palette();
        // Paints the read-only boxes in the button colour, so that they don't look open for
        // typing.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        box->setPalette(palette);
    }
    m_treeFields->setRecordset(rstTreeHeads);
    m_treeFields->bind(f.txtName, QStringLiteral("TreeHeadName"));
    m_treeFields->bind(f.txtTreeHeadId, QStringLiteral("TreeHeadId"));
    m_treeFields->bind(f.cboDispTypes, QStringLiteral("GenDisplayType"));
    LockTreeDescription();
}

void frmSiteWizard::LockTreeDescription()
{
    SetTreeDescriptionEnabled(false);
}

void frmSiteWizard::UnlockTreeDescription()
{
    SetTreeDescriptionEnabled(true);
}

void frmSiteWizard::SetTreeDescriptionEnabled(bool enable)
{
    Ui::frmSiteWizard &f = *m_form;
    for (QWidget *control :
         std::initializer_list<QWidget *>{f.cmdIndex, f.cmdApply, f.cmdCancel, f.imgcboIcon, f.cboDispTypes})
        control->setEnabled(enable);
}

// The counterpart of the description lock: while a tree is being added or edited, the grid and its
// buttons are off, so the user cannot move to another row halfway through.
void frmSiteWizard::EnableTreeBrowsing(bool enable)
{
    Ui::frmSiteWizard &f = *m_form;
    for (QWidget *control :
         std::initializer_list<QWidget *>{f.cmdAdd, f.cmdEdit, f.cmdDelete, f.dtgTreeHeads})
        control->setEnabled(enable);
}

// Brings the icon list and the Edit and Delete buttons in line with the current row. The icon list
// is not bound through m_treeFields, so it is filled here and read back in cmdApply_Click. While a
// tree is being added, the user's icon choice is left alone.
void frmSiteWizard::rstTreeHeads_MoveComplete()
{
    Ui::frmSiteWizard &f = *m_form;
    const bool row = onRow(*rstTreeHeads) && !rstTreeHeads->isCurrentDeleted();
    if (row && !blnAddingTree) {
        const int icon = rstTreeHeads->value(QStringLiteral("IconNo")).toInt();
        // IconNo 10 selects index 9; 0 or 11 falls outside the list and selects nothing.
        f.imgcboIcon->setCurrentIndex(icon >= 1 && icon <= 10 ? icon - 1 : -1);
    }
    f.cmdEdit->setEnabled(row);
    f.cmdDelete->setEnabled(row);
}

void frmSiteWizard::cmdAdd_Click()
{
    blnAddingTree = true;
    // Cleared first, so that with no current row Cancel cannot return to a row remembered from an
    // earlier edit.
    varTreeBookmark.reset();
    if (onRow(*rstTreeHeads))
        varTreeBookmark = rstTreeHeads->bookmark();
    try {
        rstTreeHeads->addNew();
        // The new tree takes the name of the open setup, which ties it to that setup.
        rstTreeHeads->setValue(QStringLiteral("SetupName"),
                               rstWebSiteInfo->value(QStringLiteral("SetupName")));
        rstTreeHeads->setValue(QStringLiteral("GenDisplayType"), QStringLiteral("Outline"));
        rstTreeHeads->setValue(QStringLiteral("IconNo"), 1);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
    // Index 0 matches the IconNo of 1 set above. It is set by hand because
    // rstTreeHeads_MoveComplete skips the icon while blnAddingTree is true.
    m_form->imgcboIcon->setCurrentIndex(0);
    UnlockTreeDescription();
    EnableTreeBrowsing(false);
}

void frmSiteWizard::cmdEdit_Click()
{
    UnlockTreeDescription();
    varTreeBookmark.reset();
    if (onRow(*rstTreeHeads))
        varTreeBookmark = rstTreeHeads->bookmark();
    EnableTreeBrowsing(false);
}

void frmSiteWizard::cmdIndex_Click()
{
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The index of names does not exist. It will be generated") + crlf +
                             QStringLiteral("when you import a GEDCOM file."),
                         platform::mb::Exclamation);
        return;
    }
    // -1 means nothing was chosen, so a list closed without a choice leaves the tree head as it
    // was. An id of 0 counts as a choice.
    store::lngSelIndiId = -1;
    store::strSelIndiName.clear();
    if (ShowPeople)
        ShowPeople(this);
    if (store::lngSelIndiId < 0)
        return;
    try {
        rstTreeHeads->setValue(QStringLiteral("TreeHeadName"), store::strSelIndiName);
        rstTreeHeads->setValue(QStringLiteral("TreeHeadId"), store::lngSelIndiId);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
}

void frmSiteWizard::cmdApply_Click()
{
    Ui::frmSiteWizard &f = *m_form;
    if (f.txtTreeHeadId->text().isEmpty()) {
        platform::MsgBox(QStringLiteral("You have not yet selected a tree head.") + crlf + crlf +
                             QStringLiteral("Click OK, then Index and select an individual."),
                         platform::mb::Exclamation, QStringLiteral("No Tree Head"));
        return;
    }
    try {
        // Turns the list index back into IconNo, so index 2 is stored as 3. With nothing selected,
        // -1 becomes 0, which later shows as no selection again.
        rstTreeHeads->setValue(QStringLiteral("IconNo"), f.imgcboIcon->currentIndex() + 1);
        // The bound boxes must reach the row before update() closes the edit. If either step
        // fails, the description stays unlocked and the user can try again or cancel.
        m_treeFields->commit();
        if (rstTreeHeads->editMode() != EditMode::None)
            rstTreeHeads->update();
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
        return;
    }
    LockTreeDescription();
    EnableTreeBrowsing(true);
    // Runs after EnableTreeBrowsing(true), which enables Edit and Delete whatever the row; this
    // call turns them off again if there is no usable row.
    rstTreeHeads_MoveComplete();
    blnAddingTree = false;
}

void frmSiteWizard::cmdCancel_Click()
{
    LockTreeDescription();
    EnableTreeBrowsing(true);
    if (rstTreeHeads->editMode() != EditMode::None)
        rstTreeHeads->cancelUpdate();
    m_treeFields->discard();
    // Cleared before the final rstTreeHeads_MoveComplete, which then reloads the icon from the row
    // returned to, replacing any choice made during the cancelled edit.
    blnAddingTree = false;
    try {
        if (varTreeBookmark)
            rstTreeHeads->setBookmark(*varTreeBookmark);
    } catch (const platform::Error &) {
    }
    rstTreeHeads_MoveComplete();
}

void frmSiteWizard::cmdDelete_Click()
{
    // At least one tree must remain, so with two rows one can go, and after that the delete is
    // refused.
    if (RowsOf(*rstTreeHeads) <= 1) {
        platform::MsgBox(QStringLiteral("You cannot delete the last remaining family tree definition. To "
                                        "change it, click Edit."),
                         platform::mb::Critical);
        return;
    }
    const platform::Answer answer =
        platform::MsgBox(QStringLiteral("Do you want to permanently delete the selected tree definition?") +
                             crlf + crlf + QStringLiteral(" To permanently delete it, click Yes"),
                         platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2,
                         QStringLiteral("Deleting family tree"));
    if (answer != platform::Answer::Yes)
        return;
    try {
        rstTreeHeads->deleteCurrent();
        // Steps off the deleted row. If it was the last one, the position falls past the end and
        // moves back to the last row; the check above means another row is left to land on.
        rstTreeHeads->moveNext();
        if (rstTreeHeads->eof())
            rstTreeHeads->moveLast();
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
    // A deleted tree is a change to store, though no field changed.
    EnableSave();
}

} // namespace site::wizard
