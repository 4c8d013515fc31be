/*
 * The window in which the user picks an old album and starts its import. The path typed or chosen
 * decides whether OK can be pressed, and OK hands it to ImportPreV2Album together with the host
 * set by ShowImpPreV2Album. The ImportEnd that comes back decides whether the window stays, hides,
 * or hides and gives way to the window of the names to be matched.
 */
#include "import/windows/frmImpPreV2Album.h"

#include "ui_frmImpPreV2Album.h"

#include "import/windows/frmIndisInOldAlbum.h"
#include "import/oldalbum.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"

#include <QLineEdit>
#include <QPushButton>

namespace import {

frmImpPreV2Album::frmImpPreV2Album(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::frmImpPreV2Album>())
{
    ui->setupUi(this);
    // Freezes the size the form was given, so it must follow setupUi.
    setFixedSize(size());
    const QString crlf = QStringLiteral("\r\n");
    ui->lblImpPreV2Album->setText(
        QStringLiteral("This utility imports an Sorvane Version 0.X or 1.X Photo Album ") +
        QStringLiteral("to your currently open family file.") + crlf + crlf +
        QStringLiteral("Select here the file containg your Version 0.X or 1.X Photo Album ") +
        QStringLiteral(" and press OK."));
    // The path starts out empty; from here on txtInputFilename_Change decides.
    ui->cmdOK->setEnabled(false);

    connect(ui->cmdBrowseInput, &QPushButton::clicked, this, &frmImpPreV2Album::cmdBrowseInput_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmImpPreV2Album::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmImpPreV2Album::cmdCancel_Click);
    connect(ui->txtInputFilename, &QLineEdit::textChanged, this, &frmImpPreV2Album::txtInputFilename_Change);
}

// Defined here, where the generated form class is complete, because unique_ptr needs that to
// delete it.
frmImpPreV2Album::~frmImpPreV2Album() = default;

void frmImpPreV2Album::txtInputFilename_Change()
{
    ui->cmdOK->setEnabled(!ui->txtInputFilename->text().isEmpty());
}

void frmImpPreV2Album::cmdBrowseInput_Click()
{
    platform::FileDialogRequest dlgPreV2;
    dlgPreV2.title = QStringLiteral("Select Pre-V2 Sorvane Photo Album");
    dlgPreV2.filter = QStringLiteral("Sorvane Photo Album (*.mdb)|*.mdb");
    dlgPreV2.defaultExtension = QStringLiteral("mdb");
    dlgPreV2.hideReadOnly = true;
    const std::optional<QString> chosen = platform::ui().openFile(dlgPreV2);
    // Cancelling the file dialog keeps the earlier path. A new path fires textChanged, which
    // enables OK.
    if (chosen)
        ui->txtInputFilename->setText(*chosen);
}

void frmImpPreV2Album::cmdOK_Click()
{
    if (!m_host)
        return;
    ImportEnd end = ImportEnd::KeepWindow;
    {
        // The inner block ends the hourglass before the names window opens; otherwise it would
        // last as long as that window.
        const platform::forms::WindowHourglass hourglass(this);
        end = ImportPreV2Album(ui->txtInputFilename->text(), *m_host);
    }
    if (end == ImportEnd::KeepWindow)
        return;
    hide();
    if (end != ImportEnd::ShowNames)
        return;
    auto &names = platform::forms::Get<frmIndisInOldAlbum>();
    // The names are loaded first, because showModal returns only when the window is done.
    names.LoadNames();
    platform::ui().showModal(&names, this);
}

void frmImpPreV2Album::cmdCancel_Click()
{
    hide();
}

void frmImpPreV2Album::reject()
{
    // QDialog sends Escape and the close button through reject(), so both end like Cancel.
    cmdCancel_Click();
}

void ShowImpPreV2Album(OldAlbumHost &host, QWidget *owner)
{
    auto &window = platform::forms::Get<frmImpPreV2Album>();
    // The host must be set before the window is shown, since OK does nothing without one.
    window.setHost(&host);
    platform::ui().showModal(&window, owner);
}

} // namespace import
