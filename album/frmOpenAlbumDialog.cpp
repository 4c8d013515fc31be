/*
 * Offers the ways to begin without a family file and hands each choice to the main window, which
 * does the work. After Create or Open the dialog reads the shared store session and hides only if
 * a family file is now open; otherwise it stays up for another choice. The cats file and Cancel
 * hide it in any case. Hiding does not destroy the dialog, so it can be shown again.
 */
#include "album/frmOpenAlbumDialog.h"
#include "ui_frmOpenAlbumDialog.h"

#include "album/frmAlbum.h"
#include "album/startup.h"
#include "platform/forms/registry.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QScreen>

namespace album {

namespace {

// Looked up in the form registry at each click, so the dialog keeps no pointer of its own to the
// main window.
frmAlbum &mainWindow()
{
    return platform::forms::Get<frmAlbum>();
}

} // namespace

frmOpenAlbumDialog::frmOpenAlbumDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmOpenAlbumDialog>())
{
    InitResources();
    m_form->setupUi(this);
    setFixedSize(size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_form->lblWelcome->setText(QStringLiteral(
        "Welcome to Kelvoran! To create a new family file, click Create. If you want to open an "
        "existing family file, click Open. If you want to open the test file, containing an "
        "imaginary cat family, click Cats."));
    connect(m_form->cmdCreate, &QToolButton::clicked, this, [this] { cmdCreate_Click(); });
    connect(m_form->cmdOpen, &QToolButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(m_form->cmdCats, &QToolButton::clicked, this, [this] { cmdCats_Click(); });
    connect(m_form->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    EndStartupHourglass();
}

// The Ui class is complete only in this source file, which is why the destructor cannot be
// defaulted in the header.
frmOpenAlbumDialog::~frmOpenAlbumDialog() = default;

void frmOpenAlbumDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Repeated from the constructor, because the dialog may be shown some time after it was built,
    // or more than once.
    EndStartupHourglass();
}

void frmOpenAlbumDialog::cmdCreate_Click()
{
    mainWindow().CreateNewFamilyFile();
    if (store::session().blnFamilyFileOpen)
        hide();
}

void frmOpenAlbumDialog::cmdOpen_Click()
{
    mainWindow().OpenAlbum();
    if (store::session().blnFamilyFileOpen)
        hide();
}

void frmOpenAlbumDialog::cmdCats_Click()
{
    mainWindow().OpenTestDB();
    hide();
}

void frmOpenAlbumDialog::cmdCancel_Click()
{
    hide();
}

} // namespace album
