/*
 * Lists the setups of the open family file and edits, renames, deletes or adds them. The handlers
 * work on the current row of the shared rstWebSiteInfo: a click moves that row to the highlighted
 * entry, and code that moves the row calls SelectCurrentSetup to bring the highlight along.
 * Form_Load opens the recordset and Form_Unload closes it, with blnLoaded telling which holds.
 * ShowSetups relies on that flag: after a build the window is only hidden and stays loaded, while
 * Close unloads it.
 */
#include "site/wizard/frmSetups.h"
#include "ui_frmSetups.h"

#include "site/build/build_site.h"
#include "site/wizard/frmConfirm.h"
#include "site/wizard/frmNewSetup.h"
#include "site/wizard/frmSiteWizard.h"
#include "site/wizard/setups.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/session.h"
#include "store/helpers.h"

namespace site::wizard {

using platform::ado::Recordset;

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

frmSetups::frmSetups(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmSetups>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    // A click must first move the current row, since the buttons' handlers read the setup's name
    // from there.
    connect(m_form->dblSetups, &platform::forms::DataList::click, this, &frmSetups::dblSetups_Click);
    connect(m_form->cmdEditRun, &QPushButton::clicked, this, &frmSetups::cmdEditRun_Click);
    connect(m_form->cmdRename, &QPushButton::clicked, this, &frmSetups::cmdRename_Click);
    connect(m_form->cmdDelete, &QPushButton::clicked, this, &frmSetups::cmdDelete_Click);
    connect(m_form->cmdNew, &QPushButton::clicked, this, &frmSetups::cmdNew_Click);
    connect(m_form->cmdClose, &QPushButton::clicked, this, &frmSetups::cmdClose_Click);
    // A list kept hidden after a build holds the setups of the file it was
    // loaded on; its next showing loads those of the file open then.
    connect(&store::session().notices, &store::FamilyFileNotices::familyFileChanged, this,
            &frmSetups::Form_Unload);
}

frmSetups::~frmSetups()
{
    Form_Unload();
}

void frmSetups::Form_Load()
{
    m_form->cmdEditRun->setEnabled(false);
    // The shared recordset may still be open from earlier use; it is reopened on the file that is
    // open now.
    CloseIfOpen(*rstWebSiteInfo);
    // KVTEXT is also the collation by which rename and delete find a setup's rows in the other
    // tables.
    rstWebSiteInfo->open(QStringLiteral("SELECT * FROM WebSiteInfo ORDER BY SetupName COLLATE KVTEXT ASC"),
                         store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                         platform::ado::LockType::Optimistic);
    m_form->dblSetups->setRowSource(rstWebSiteInfo, QStringLiteral("SetupName"));
    if (RowsOf(*rstWebSiteInfo) > 0) {
        SelectCurrentSetup();
        EnableSetupButtons(true);
    }
    // Set last, so a failing open leaves the flag false and the next ShowSetups loads again.
    blnLoaded = true;
}

void frmSetups::Form_Unload()
{
    // Close, the destructor and a change of family file all come here; the flag lets a second call
    // do nothing.
    if (!blnLoaded)
        return;
    blnLoaded = false;
    EnableSetupButtons(false);
    // The list lets go of the recordset before it is closed.
    m_form->dblSetups->setRowSource(std::shared_ptr<Recordset>(), QString());
    CloseIfOpen(*rstWebSiteInfo);
    CloseIfOpen(*rstSelectedItems);
}

void frmSetups::reject()
{
    cmdClose_Click();
}

void frmSetups::EnableSetupButtons(bool enable)
{
    for (QPushButton *button : {m_form->cmdEditRun, m_form->cmdRename, m_form->cmdDelete})
        button->setEnabled(enable);
}

void frmSetups::SelectCurrentSetup()
{
    const Recordset &rst = *rstWebSiteInfo;
    // Without a current row there is no bookmark to read; the highlight stays where it is.
    if (RowsOf(rst) == 0 || rst.bof() || rst.eof())
        return;
    m_form->dblSetups->selectBookmark(rst.bookmark());
}

void frmSetups::dblSetups_Click()
{
    if (m_form->dblSetups->makeSelectedCurrent())
        m_form->cmdEditRun->setEnabled(true);
}

void frmSetups::cmdEditRun_Click()
{
    // Stays Refused when opening the trees or the wizard throws, so the list remains visible after
    // the message.
    WizardEnd end = WizardEnd::Refused;
    {
        // The inner block ends the hourglass before the list is hidden.
        platform::forms::WindowHourglass hourglass(this);
        try {
            // Items left open from another setup must not reach this one; the wizard takes a
            // closed recordset as items not opened yet.
            CloseIfOpen(*rstSelectedItems);
            // The wizard works on the shared tree rows, so they must be open on this setup before
            // RunWizard.
            OpenTreeHeads(rstWebSiteInfo->value(QStringLiteral("SetupName")).toString());
            // The mode makes the wizard start with Save disabled, as an existing setup has nothing
            // unsaved yet.
            strWizardMode = QStringLiteral("Edit");
            end = RunWizard(this);
        } catch (const platform::Error &e) {
            platform::MsgBox(e.description());
        }
    }
    // Only hidden: blnLoaded stays true, and the next ShowSetups brings the list back as it was.
    if (end == WizardEnd::Finished)
        hide();
}

void frmSetups::cmdRename_Click()
{
    Recordset &rst = *rstWebSiteInfo;
    // Kept before the row changes, because the other two tables are still searched by the old
    // name.
    const QString oldName = rst.value(QStringLiteral("SetupName")).toString();
    const QString newName = platform::ui().inputBox(QStringLiteral("Type the new name of the setup"),
                                                    QStringLiteral("Renaming Setup"), oldName);
    if (newName.isEmpty())
        return;
    if (SetupNameInUse(newName)) {
        ReportDuplicateSetupName(newName);
        return;
    }
    // The setup row and the rows that name it change together or not at all.
    try {
        store::session().cnnFamilyFile->beginTrans();
        rst.setValue(QStringLiteral("SetupName"), newName);
        rst.update();
        // The table names come from this fixed pair and are joined into the text; the setup names
        // go in as parameters.
        for (const QString &table : {QStringLiteral("SelectedItems"), QStringLiteral("TreeHeads")})
            store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE ") + table +
                                                        QStringLiteral(" SET SetupName = ? "
                                                                       "WHERE SetupName = ? COLLATE KVTEXT"),
                                                    {newName, oldName});
        store::session().cnnFamilyFile->commitTrans();
    } catch (const platform::Error &e) {
        // The error may come from beginTrans itself, and then there is no transaction to roll
        // back.
        if (store::session().cnnFamilyFile->inTransaction())
            store::session().cnnFamilyFile->rollbackTrans();
        // A pending edit is simply dropped. If update had already gone through, say when the
        // TreeHeads statement fails, the row shows the new name although the file is back at the
        // old one, so it is read again.
        if (rst.editMode() != platform::ado::EditMode::None)
            rst.cancelUpdate();
        else
            rst.requery();
        platform::MsgBox(e.description());
    }
    SelectCurrentSetup();
}

void frmSetups::cmdDelete_Click()
{
    Recordset &rst = *rstWebSiteInfo;
    const QString name = rst.value(QStringLiteral("SetupName")).toString();
    // DefaultButton2 puts Enter on No.
    const platform::Answer answer = platform::MsgBox(
        QStringLiteral("You are about to delete setup \"") + name + QStringLiteral("\".") + crlf + crlf +
            QStringLiteral("If you click Yes, you won't be able to undo this Delete operation.") + crlf +
            QStringLiteral("Are you sure you want to delete this setup?"),
        platform::mb::YesNo + platform::mb::Exclamation + platform::mb::DefaultButton2,
        QStringLiteral("Confirm Setup Delete"));
    if (answer != platform::Answer::Yes)
        return;
    try {
        store::session().cnnFamilyFile->beginTrans();
        // The rows that name the setup go first and the setup row last, within one transaction, so
        // a failure leaves the whole setup in place.
        for (const QString &table : {QStringLiteral("SelectedItems"), QStringLiteral("TreeHeads")})
            store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM ") + table +
                                                        QStringLiteral(" WHERE SetupName = ? COLLATE KVTEXT"),
                                                    {name});
        rst.deleteCurrent();
        store::session().cnnFamilyFile->commitTrans();
    } catch (const platform::Error &e) {
        if (store::session().cnnFamilyFile->inTransaction())
            store::session().cnnFamilyFile->rollbackTrans();
        // The row may have been deleted in the recordset before the rollback restored it in the
        // file.
        rst.requery();
        platform::MsgBox(e.description());
        return;
    }
    if (RowsOf(rst) == 0) {
        EnableSetupButtons(false);
        return;
    }
    // Moves off the deleted row to the one after it; behind the last it wraps round: with A, B and
    // C, deleting C selects A.
    rst.moveNext();
    if (rst.eof())
        rst.moveFirst();
    store::Pause(0.1);
    SelectCurrentSetup();
}

void frmSetups::cmdNew_Click()
{
    frmNewSetup &dialog = platform::forms::Get<frmNewSetup>();
    dialog.Form_Load();
    platform::ui().showModal(&dialog, this);
    // Copied out before Unload, because the flag belongs to the dialog.
    const bool built = dialog.blnBuilt;
    platform::forms::Unload<frmNewSetup>();
    // The first setup added to an empty list turns the buttons on here.
    if (RowsOf(*rstWebSiteInfo) > 0) {
        SelectCurrentSetup();
        EnableSetupButtons(true);
    }
    if (built)
        hide();
}

void frmSetups::cmdClose_Click()
{
    // This also clears blnLoaded, from which ShowSetups sees that the window is to be unloaded and
    // not kept.
    Form_Unload();
    hide();
}

void ShowSetups(QWidget *owner, PersonPicker picker)
{
    ShowPeople = std::move(picker);
    // A finished build tells the user through the confirmation window.
    site::registerConfirmWindow(ShowConfirm);
    // Asked before Get, which would load the window and make the answer true.
    const bool wasLoaded = platform::forms::IsLoaded<frmSetups>();
    frmSetups &list = platform::forms::Get<frmSetups>();
    // After a build the list comes back as it was left.
    if (!wasLoaded || !list.blnLoaded)
        list.Form_Load();
    platform::ui().showModal(&list, owner);
    // Unloaded here, after the modal showing has returned, and not from inside one of the window's
    // own handlers.
    if (!list.blnLoaded)
        platform::forms::Unload<frmSetups>();
}

} // namespace site::wizard
