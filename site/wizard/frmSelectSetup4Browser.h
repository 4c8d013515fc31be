#pragma once

// "Select Web Site Setup": which setup's built site the browser window
// opens.

#include "platform/ado/ado.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmSelectSetup4Browser;
}

namespace site::wizard {

class frmSelectSetup4Browser : public QDialog {
    Q_OBJECT

public:
    explicit frmSelectSetup4Browser(QWidget *parent = nullptr);
    ~frmSelectSetup4Browser() override;

    Ui::frmSelectSetup4Browser *form() const { return m_form.get(); }

    // A closed rstWebSiteInfo is opened on every setup; an open one is used
    // as it stands, its current row chosen. It must outlive the window.
    void Form_Load(platform::ado::Recordset &rstWebSiteInfo);

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void dblSetups_Click();

    std::unique_ptr<Ui::frmSelectSetup4Browser> m_form;
    platform::ado::Recordset *m_rstWebSiteInfo = nullptr;
};

// Shows the picker modally over owner and unloads it; rstWebSiteInfo
// stays open with the chosen setup current.
void ShowSelectSetup4Browser(QWidget *owner, platform::ado::Recordset &rstWebSiteInfo);

} // namespace site::wizard
