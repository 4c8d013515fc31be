#pragma once

// "Item Options": how the current item of the items window shows in the
// tree pages. Hidden, not closed, between uses, so its lists stay.

#include <QDialog>

#include <memory>

namespace Ui {
class frmI2IOptions;
}

namespace platform::forms {
class FlexGrid;
}

namespace site::wizard {

class frmI2IOptions : public QDialog {
    Q_OBJECT

public:
    explicit frmI2IOptions(QWidget *parent = nullptr);
    ~frmI2IOptions() override;

    Ui::frmI2IOptions *form() const { return m_form.get(); }

    // Shows the options of the grid's current row modally over owner; OK
    // writes them back into that row.
    void ShowFor(platform::forms::FlexGrid &grid, QWidget *owner);

private:
    void chkShowInTree_Click();
    void cmdOK_Click();
    void EnableControls();

    std::unique_ptr<Ui::frmI2IOptions> m_form;
    platform::forms::FlexGrid *m_grid = nullptr;
    int m_row = -1;
};

} // namespace site::wizard
