/*
 * Runs the contact window and finishes the edit that its opener began in rstWebAddr, which arrives
 * open on an existing or a newly added row. OK writes the three edited texts into that row and
 * saves it; Cancel and the close box give the edit up. Each way out closes the recordset and only
 * hides the window, so it can be filled and shown again for another person.
 */
#include "dialogs/frmContactInfo.h"

#include "ui_frmContactInfo.h"

#include "store/name_index.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dialogs {

const std::shared_ptr<platform::ado::Recordset> rstWebAddr = std::make_shared<platform::ado::Recordset>();

frmContactInfo::frmContactInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmContactInfo>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The size is the one setupUi() gave the form, so this has to follow it.
    setFixedSize(size());
    txtAddr = ui->txtAddr;
    txtPhone = ui->txtPhone;
    txtEmail[0] = ui->txtEmail_0;
    txtEmail[1] = ui->txtEmail_1;
    txtURL = ui->txtURL;
    for (QPlainTextEdit *box : {txtAddr, txtPhone}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        p.setColor(QPalette::Text, p.color(QPalette::Highlight));
        box->setPalette(p);
    }
    ui->lblAddrPhone->setText(
        QStringLiteral("The phone number and the street address are \"read only\". ") +
        QStringLiteral("If you want to change them, use your genealogical program, generate ") +
        QStringLiteral("a GEDCOM file and re-import it to Kelvoran."));
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmContactInfo::~frmContactInfo() = default;

void frmContactInfo::cmdOK_Click()
{
    platform::ado::Recordset &row = *rstWebAddr;
    if (row.isOpen()) {
        const QString email1 = txtEmail[0]->text();
        const QString email2 = txtEmail[1]->text();
        const QString webPage = txtURL->text();
        const platform::ado::Recordset &index = *store::session().rstIndex;
        // A new row has no Id until now; it comes from the current person of the index, the one
        // the window was opened for.
        if (index.isOpen() && !index.bof() && !index.eof())
            row.setValue(QStringLiteral("Id"), index.value(QStringLiteral("Id")).toInt());
        row.setValue(QStringLiteral("Email1"), email1);
        row.setValue(QStringLiteral("Email2"), email2);
        row.setValue(QStringLiteral("WebPage"), webPage);
        // A new row with all three texts empty is given up, not stored.
        if (!email1.isEmpty() || !email2.isEmpty() || !webPage.isEmpty())
            row.update();
        else
            row.cancelUpdate();
        row.close();
    }
    hide();
}

void frmContactInfo::cmdCancel_Click()
{
    platform::ado::Recordset &row = *rstWebAddr;
    if (row.isOpen()) {
        row.cancelUpdate();
        row.close();
    }
    hide();
}

// QDialog comes here on Esc as well, so the recordset does not stay open.
void frmContactInfo::reject()
{
    cmdCancel_Click();
}

} // namespace dialogs
