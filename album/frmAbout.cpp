/*
 * Fills and runs the About window. The constructor sets up the form, fixes its size and place,
 * wires the two buttons and then writes the program's title, version and credits into the labels.
 * OK closes the dialog as accepted, while the system information button just reports that the tool
 * is unavailable.
 */
#include "album/frmAbout.h"
#include "ui_frmAbout.h"

#include "album/startup.h"
#include "platform/app/program.h"
#include "platform/forms/ui.h"

namespace album {

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmAbout>())
{
    InitResources();
    m_form->setupUi(this);
    // Freezes the window at the size setupUi gave it.
    setFixedSize(size());
    move(156, 129); // the designed place, 2340 and 1935 twips
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_form->cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    // Comes last because it writes into labels that setupUi creates.
    Form_Load();
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load()
{
    const QString title = platform::app::title();
    setWindowTitle(QStringLiteral("About ") + title);
    m_form->lblVersion->setText(QStringLiteral("Version ") + platform::app::versionText());
    m_form->lblTitle->setText(title);
    m_form->lblDescription->setText(QStringLiteral("Web Publishing of Family Trees and Picture Album"));
    m_form->lblDisclaimer->setText(strCredits);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void StartSysInfo()
{
    platform::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), platform::mb::OKOnly);
}

} // namespace album
