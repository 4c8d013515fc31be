#pragma once

// A person's contact information: the postal address and phones from the
// genealogy, shown read-only, and the e-mail and web addresses, edited here
// and kept in WebAddr.

#include "platform/ado/ado.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;

namespace Ui {
class frmContactInfo;
}

namespace dialogs {

// The contact row of the person shown; open only while the window is.
extern const std::shared_ptr<platform::ado::Recordset> rstWebAddr;

class frmContactInfo : public QDialog {
    Q_OBJECT

public:
    explicit frmContactInfo(QWidget *parent = nullptr);
    ~frmContactInfo() override;

    QPlainTextEdit *txtAddr = nullptr;
    QPlainTextEdit *txtPhone = nullptr;
    QLineEdit *txtEmail[2] = {nullptr, nullptr};
    QLineEdit *txtURL = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    // The close box drops the edit as Cancel does.
    void reject() override;

private:
    std::unique_ptr<Ui::frmContactInfo> ui;
};

} // namespace dialogs
