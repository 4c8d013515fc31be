/*
 * Shows the name index and opens the contact window for its current person, by the button or a
 * double click. The grid and the searching come from NameIndexWindow. The address and phone are
 * read from the index row, the e-mail and web addresses from WebAddr through the shared
 * rstWebAddr, which is left open for the contact window to save or drop and then close.
 */
#include "dialogs/frmIndex4Addr.h"

#include "ui_frmIndex4Addr.h"

#include "dialogs/frmContactInfo.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/session.h"
#include "store/name_index.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dialogs {

namespace {

QString textOrEmpty(const platform::ado::Recordset &rst, const QString &field)
{
    const QVariant value = rst.value(field);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

frmIndex4Addr::frmIndex4Addr(QWidget *parent)
    : NameIndexWindow(parent), ui(std::make_unique<Ui::frmIndex4Addr>())
{
    ui->setupUi(this);
    cmdContactInfo = ui->cmdContactInfo;
    cmdClose = ui->cmdClose;
    setUpIndexWindow(*ui);
    // The numbers are field positions in the index; the hidden fields stay readable through the
    // recordset.
    setColumns({{1, "Name", Width::Rest}, {2, "Birth Date", Width::Values}, {3, "Death Date", Width::Values}},
               {0, 4, 5});

    connect(cmdContactInfo, &QPushButton::clicked, this, [this] { cmdContactInfo_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(dtgNames, &platform::forms::DataGrid::dblClick, this, [this] { cmdContactInfo_Click(); });
}

frmIndex4Addr::~frmIndex4Addr() = default;

QWidget *frmIndex4Addr::focusAfterSearch() const
{
    return cmdContactInfo;
}

void frmIndex4Addr::cmdClose_Click()
{
    hide();
}

void frmIndex4Addr::reject()
{
    cmdClose_Click();
}

void frmIndex4Addr::cmdContactInfo_Click()
{
    platform::ado::Recordset &index = *store::session().rstIndex;
    // Without a current row, as in an empty index, there is no person to show.
    if (!index.isOpen() || index.bof() || index.eof())
        return;
    frmContactInfo &contact = platform::forms::Get<frmContactInfo>();
    contact.txtAddr->setPlainText(textOrEmpty(index, QStringLiteral("Address")));
    contact.txtPhone->setPlainText(textOrEmpty(index, QStringLiteral("Phone")));

    platform::ado::Recordset &row = *rstWebAddr;
    // The recordset is shared, so one still open is closed before it takes a new query.
    if (row.isOpen())
        row.close();
    // The id is a number from the index, never text from the user.
    row.open(QStringLiteral("SELECT * FROM WebAddr WHERE Id = %1 ORDER BY rowid")
                 .arg(index.value(QStringLiteral("Id")).toLongLong()),
             store::session().cnnFamilyFile, platform::ado::CursorType::Static,
             platform::ado::LockType::Optimistic, platform::ado::Source::Text);
    // A person without a WebAddr row gets a new one, which is stored only when OK saves it. Its Id
    // is set at that moment from the index, so the index has to stay on this person while the
    // contact window is open.
    if (row.recordCount() > 0)
        row.moveFirst();
    else
        row.addNew();
    contact.txtEmail[0]->setText(textOrEmpty(row, QStringLiteral("Email1")));
    contact.txtEmail[1]->setText(textOrEmpty(row, QStringLiteral("Email2")));
    contact.txtURL->setText(textOrEmpty(row, QStringLiteral("WebPage")));
    platform::ui().showModal(&contact, this);
}

} // namespace dialogs
