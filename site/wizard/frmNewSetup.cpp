/*
 * Takes the name of a new setup, prepares its rows and runs the site wizard on them. cmdOK_Click
 * checks the name, then AddNewSetup opens the shared recordsets for it and fills them with
 * defaults or, through CloneSetup, with a copy of the chosen setup. These rows are pending
 * changes: the wizard works on them, and whatever it has not stored is dropped when it ends.
 * blnBuilt then tells whether the wizard finished, and the dialog hides itself.
 */
#include "site/wizard/frmNewSetup.h"
#include "ui_frmNewSetup.h"

#include "site/wizard/frmSiteWizard.h"
#include "site/wizard/setups.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/ui.h"
#include "store/defaults.h"
#include "store/session.h"

#include <QKeyEvent>

namespace site::wizard {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::Value;

frmNewSetup::frmNewSetup(QWidget *parent) : QDialog(parent), m_form(std::make_unique<Ui::frmNewSetup>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    connect(m_form->chkClone, &QCheckBox::clicked, this, &frmNewSetup::chkClone_Click);
    connect(m_form->cmdOK, &QPushButton::clicked, this, &frmNewSetup::cmdOK_Click);
    connect(m_form->CancelButton, &QPushButton::clicked, this, &frmNewSetup::CancelButton_Click);
}

frmNewSetup::~frmNewSetup()
{
    // Takes the list off rstWebSiteInfo, which is shared and goes on after this dialog.
    m_form->dblSetups->setRowSource(std::shared_ptr<Recordset>(), QString());
}

void frmNewSetup::Form_Load()
{
    m_form->dblSetups->setRowSource(rstWebSiteInfo, QStringLiteral("SetupName"));
    const Recordset &rst = *rstWebSiteInfo;
    if (RowsOf(rst) > 0) {
        // Without a current record there is no bookmark to preselect.
        if (!rst.bof() && !rst.eof())
            m_form->dblSetups->selectBookmark(rst.bookmark());
        m_form->chkClone->setEnabled(true);
    }
}

void frmNewSetup::reject()
{
    // Escape and the title bar's close button arrive here, and so end in the same hide() as
    // Cancel.
    CancelButton_Click();
}

void frmNewSetup::chkClone_Click()
{
    m_form->dblSetups->setEnabled(m_form->chkClone->isChecked());
}

void frmNewSetup::cmdOK_Click()
{
    const QString name = m_form->txtSetupName->text();
    if (name.isEmpty()) {
        platform::MsgBox(QStringLiteral("Please provide a name for the new setup"),
                         platform::mb::OKOnly + platform::mb::Critical, QStringLiteral("No Setup Name"));
        return;
    }
    if (SetupNameInUse(name)) {
        ReportDuplicateSetupName(name);
        return;
    }
    if (SetupNameLeavesFolder(name)) {
        ReportFolderSetupName(name);
        return;
    }
    if (!AddNewSetup(name))
        return;
    strWizardMode = QStringLiteral("New");
    try {
        blnBuilt = RunWizard(this) == WizardEnd::Finished;
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
    // Nothing of the setup outlives the wizard unless it was stored.
    DropPendingChanges();
    hide();
}

bool frmNewSetup::AddNewSetup(const QString &name)
{
    platform::forms::WindowHourglass hourglass(this);
    Recordset &setups = *rstWebSiteInfo;
    try {
        // Both must be open on the new name before rows are added to them below.
        OpenTreeHeads(name);
        OpenSelectedItems(name);
        // A ticked box with nothing chosen in the list falls through to the defaults.
        if (m_form->chkClone->isChecked() && m_form->dblSetups->selectedBookmark()) {
            setups.setBookmark(*m_form->dblSetups->selectedBookmark());
            CloneSetup(setups.value(QStringLiteral("SetupName")).toString(), name);
        } else {
            setups.addNew();
            store::SetDefaultSetupFields(setups, name);
            store::AddDefaultSelectedItems(*rstSelectedItems, name);
            rstTreeHeads->addNew();
            store::SetDefaultTreeHeadFields(*rstTreeHeads, name);
            rstTreeHeads->update();
        }
    } catch (const platform::Error &e) {
        // An error may come after some rows were added; dropping them all keeps half a setup from
        // staying pending.
        DropPendingChanges();
        platform::MsgBox(e.description());
        return false;
    }
    return true;
}

void frmNewSetup::CloneSetup(const QString &source, const QString &name)
{
    const auto sourceRows = [&source](const QString &table) {
        auto rst = std::make_unique<Recordset>();
        // Reads the stored rows through a recordset of their own, as rstSelectedItems and
        // rstTreeHeads are open on the new name. Ordering by rowid lets the items and trees be
        // added in the order of the source's rows.
        rst->open(QStringLiteral("SELECT * FROM ") + table +
                      QStringLiteral(" WHERE SetupName = ? COLLATE KVTEXT ORDER BY rowid"),
                  store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                  {source});
        return rst;
    };

    const auto setup = sourceRows(QStringLiteral("WebSiteInfo"));
    setup->moveFirst();
    Recordset &setups = *rstWebSiteInfo;
    setups.addNew();
    for (int i = 0; i < setup->fieldCount(); ++i)
        setups.setValue(setup->fieldName(i), setup->field(i).value());
    // Comes after the loop, which has just copied the source's folder and name; set earlier, both
    // would be overwritten again.
    setups.setValue(QStringLiteral("WebPageFolder"),
                    CloneFolder(setup->value(QStringLiteral("WebPageFolder")).toString(), name));
    setups.setValue(QStringLiteral("SetupName"), name);

    const auto items = sourceRows(QStringLiteral("SelectedItems"));
    for (; !items->eof(); items->moveNext()) {
        rstSelectedItems->addNew();
        for (int i = 0; i < items->fieldCount(); ++i)
            rstSelectedItems->setValue(items->fieldName(i), items->field(i).value());
        rstSelectedItems->setValue(QStringLiteral("SetupName"), name);
        rstSelectedItems->update();
    }

    const auto trees = sourceRows(QStringLiteral("TreeHeads"));
    for (; !trees->eof(); trees->moveNext()) {
        rstTreeHeads->addNew();
        rstTreeHeads->setValue(QStringLiteral("SetupName"), name);
        // These columns are named one by one, unlike the full copies above, so any other column of
        // TreeHeads is left as addNew made it.
        for (const char *column : {"TreeHeadId", "TreeHeadName", "GenDisplayType", "IconNo"})
            rstTreeHeads->setValue(QLatin1String(column), trees->value(QLatin1String(column)));
        rstTreeHeads->update();
    }
}

void frmNewSetup::CancelButton_Click()
{
    hide();
}

} // namespace site::wizard
