#pragma once

// The contact index: the index of names with a "Contact Info..." button that
// opens the selected person's contact window. It returns nothing.

#include "dialogs/frmPeople.h"

#include <memory>

namespace Ui {
class frmIndex4Addr;
}

namespace dialogs {

class frmIndex4Addr : public NameIndexWindow {
    Q_OBJECT

public:
    explicit frmIndex4Addr(QWidget *parent = nullptr);
    ~frmIndex4Addr() override;

    QPushButton *cmdContactInfo = nullptr;
    QPushButton *cmdClose = nullptr;

    void cmdContactInfo_Click();
    void cmdClose_Click();
    // The close box and Esc close the window as Close does.
    void reject() override;

protected:
    QWidget *focusAfterSearch() const override;

private:
    std::unique_ptr<Ui::frmIndex4Addr> ui;
};

} // namespace dialogs
