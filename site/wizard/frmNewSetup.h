#pragma once

// "New Web Site Setup": names a new setup, fills it with the defaults or a
// copy of an existing one, and runs the wizard on it.

#include <QDialog>

#include <memory>

namespace Ui {
class frmNewSetup;
}

namespace site::wizard {

class frmNewSetup : public QDialog {
    Q_OBJECT

public:
    explicit frmNewSetup(QWidget *parent = nullptr);
    ~frmNewSetup() override;

    void Form_Load();

    void chkClone_Click();
    void cmdOK_Click();
    void CancelButton_Click();

    // Set when the wizard ran a build: the list then hides itself too.
    bool blnBuilt = false;

    Ui::frmNewSetup *form() const { return m_form.get(); }

protected:
    void reject() override;

private:
    bool AddNewSetup(const QString &name);
    void CloneSetup(const QString &source, const QString &name);

    std::unique_ptr<Ui::frmNewSetup> m_form;
};

} // namespace site::wizard
