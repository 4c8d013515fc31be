#pragma once

// The list of saved picture-list queries: run, edit, rename, delete and make
// new ones. The window hands the name of the query to run back to the main
// window, which runs it once the window has closed.

#include <QDialog>

#include <memory>

namespace Ui {
class frmQueries;
}

namespace queries {

class AlbumHost;

class frmQueries : public QDialog {
    Q_OBJECT

public:
    explicit frmQueries(QWidget *parent = nullptr);
    ~frmQueries() override;

    void Form_Load(AlbumHost &host);

    // True while a new query is being made (its row is not stored yet).
    bool blnNewQuery = false;

    void dblQueries_Click();
    void dblQueries_DblClick();
    void cmdRun_Click();
    void cmdEdit_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdNew_Click();
    void cmdClose_Click();

    Ui::frmQueries *form() const { return m_form.get(); }

protected:
    // Escape presses Close; the close box runs no button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectCurrentRow();
    void EnableDelete();

    std::unique_ptr<Ui::frmQueries> m_form;
    AlbumHost *m_host = nullptr;
};

// Loads the list window, shows it modally over owner and unloads it.
void ShowQueries(AlbumHost &host, QWidget *owner);

} // namespace queries
