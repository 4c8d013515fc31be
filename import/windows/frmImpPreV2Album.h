#pragma once

// "Import Pre-V2.X Album": asks for an album of the older product and
// imports it into the open family file, then shows its names for matching.

#include <QDialog>

#include <memory>

namespace Ui {
class frmImpPreV2Album;
}

namespace import {

class OldAlbumHost;

class frmImpPreV2Album : public QDialog {
    Q_OBJECT

public:
    explicit frmImpPreV2Album(QWidget *parent = nullptr);
    ~frmImpPreV2Album() override;

    Ui::frmImpPreV2Album *form() const { return ui.get(); }
    // The main window's services for the next import.
    void setHost(OldAlbumHost *host) { m_host = host; }

    void cmdBrowseInput_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Escape and the close box act as Cancel.
    void reject() override;

private:
    void txtInputFilename_Change();

    std::unique_ptr<Ui::frmImpPreV2Album> ui;
    OldAlbumHost *m_host = nullptr;
};

// The File menu's "Import &Pre-V2 Photo Album...": shows the import window
// modally, owned by the main window. Returns when the window is hidden; the
// caller then enables its controls for the current state.
void ShowImpPreV2Album(OldAlbumHost &host, QWidget *owner);

} // namespace import
