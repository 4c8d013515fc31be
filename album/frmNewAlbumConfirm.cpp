/*
 * Builds the dialog shown after a family file is created, and stores the user's wish not to see it
 * again. The constructor fills in the texts and connects the two controls. The tick box writes its
 * setting at the moment it is clicked, so the choice does not depend on how the dialog is closed;
 * OK merely accepts.
 */
#include "album/frmNewAlbumConfirm.h"
#include "ui_frmNewAlbumConfirm.h"

#include "platform/app/settings.h"

#include <QGuiApplication>
#include <QScreen>

#include <exception>

namespace album {

frmNewAlbumConfirm::frmNewAlbumConfirm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmNewAlbumConfirm>())
{
    m_form->setupUi(this);
    // Has to follow setupUi, which gives the form its designed size.
    setFixedSize(size());
    // Centre minus half the dialog gives the top left corner. On a 1920 by 1080 screen starting at
    // 0,0, a 400 by 300 dialog goes to 760,390.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    setWindowTitle(QStringLiteral("Family File Creation Confirmation"));
    m_form->lblConfirm_0->setText(QStringLiteral(
        "Congratulations! You have just created a new family file. Now you can import a GEDCOM "
        "file by selecting File > Import GEDCOM file."));
    m_form->lblConfirm_1->setText(QStringLiteral(
        "You can also use Pictures > Add Picture Record to create new picture records. Afterwards "
        "you will be able to use Edit Picture Record and Delete Picture Record to modify or "
        "remove existing records."));
    m_form->chkDontShowAgain->setText(QStringLiteral("Don't show this screen in the future."));
    m_form->cmdOK->setText(QStringLiteral("OK"));
    connect(m_form->chkDontShowAgain, &QCheckBox::clicked, this, [this] { chkDontShowAgain_Click(); });
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
frmNewAlbumConfirm::~frmNewAlbumConfirm() = default;

void frmNewAlbumConfirm::chkDontShowAgain_Click()
{
    try {
        // Clearing the box again overwrites DontShow with an empty string, so the choice can be
        // taken back while the dialog is open.
        platform::app::SaveSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("ShowNewAlbumConfirm"),
                                   m_form->chkDontShowAgain->isChecked() ? QStringLiteral("DontShow")
                                                                         : QString());
    } catch (const std::exception &) {
        // The choice is a convenience; losing it must not stop the user.
    }
}

void frmNewAlbumConfirm::cmdOK_Click()
{
    accept();
}

} // namespace album
