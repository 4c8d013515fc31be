#pragma once

// The About window: title, version, description and credits.

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

namespace album {

class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    Ui::frmAbout *form() const { return m_form.get(); }

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    std::unique_ptr<Ui::frmAbout> m_form;
};

// Starts the system-information tool, or says that it cannot. Linux has no
// such tool for us to start.
void StartSysInfo();

} // namespace album
