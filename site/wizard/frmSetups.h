#pragma once

// "Web Site Setups": the named setups of the family file, to edit and run,
// rename, delete or make anew.

#include <QDialog>

#include <memory>

namespace Ui {
class frmSetups;
}

namespace site::wizard {

class frmSetups : public QDialog {
    Q_OBJECT

public:
    explicit frmSetups(QWidget *parent = nullptr);
    ~frmSetups() override;

    void Form_Load();
    void Form_Unload();

    void dblSetups_Click();
    void cmdEditRun_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdNew_Click();
    void cmdClose_Click();

    // The list's state after a build: hidden, still loaded.
    bool blnLoaded = false;

    Ui::frmSetups *form() const { return m_form.get(); }

protected:
    // Escape and the close box answer as Close does.
    void reject() override;

private:
    void SelectCurrentSetup();
    void EnableSetupButtons(bool enable);

    std::unique_ptr<Ui::frmSetups> m_form;
};

} // namespace site::wizard
