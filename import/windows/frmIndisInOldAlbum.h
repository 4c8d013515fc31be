#pragma once

// "Individuals in Old Album": the names an album import found, and the Match
// command that walks through them and links each to an individual of the
// family file (or leaves it unlinked) in every picture that shows it.

#include <QDialog>

#include <memory>

namespace Ui {
class frmIndisInOldAlbum;
}

namespace import {

class frmIndisInOldAlbum : public QDialog {
    Q_OBJECT

public:
    explicit frmIndisInOldAlbum(QWidget *parent = nullptr);
    ~frmIndisInOldAlbum() override;

    Ui::frmIndisInOldAlbum *form() const { return ui.get(); }

    // Sorts rstPreV2Indi by name and shows its rows; the import calls it
    // before every showing, so the list holds that import's names.
    void LoadNames();
    // Lays out the candidate table of the matching dialog.
    void SetupDatagrid();

    void cmdMatch_Click();
    void cmdClose_Click();

protected:
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitNameColumn();
    void matchAll();

    std::unique_ptr<Ui::frmIndisInOldAlbum> ui;
};

} // namespace import
