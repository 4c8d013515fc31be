#pragma once

// Names a new saved query, fills it with the default settings or with a copy
// of an existing query, and opens it in the query editor.

#include <QDialog>

#include <memory>

namespace Ui {
class frmNewQuery;
}

namespace queries {

class AlbumHost;

class frmNewQuery : public QDialog {
    Q_OBJECT

public:
    explicit frmNewQuery(QWidget *parent = nullptr);
    ~frmNewQuery() override;

    void Form_Load(AlbumHost &host);

    void chkClone_Click();
    void cmdOK_Click();
    void CancelButton_Click();

    Ui::frmNewQuery *form() const { return m_form.get(); }

protected:
    // Neither button is the cancel button: Escape does nothing.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Appends the pending new row; false when it could not be made.
    bool AddNewRow(const QString &name);

    std::unique_ptr<Ui::frmNewQuery> m_form;
    AlbumHost *m_host = nullptr;
};

// Loads the dialog, shows it modally over owner and unloads it.
void ShowNewQuery(AlbumHost &host, QWidget *owner);

} // namespace queries
