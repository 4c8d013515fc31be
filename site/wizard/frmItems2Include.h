#pragma once

// "Items to Display": the items a setup shows for a person and their order,
// chosen from the items the family file offers. The rows are a working copy
// until OK stores them.

#include "site/trees/item_list.h"
#include "site/wizard/items_window.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class frmItems2Include;
}

namespace platform::forms {
class FlexGrid;
}

namespace site::wizard {

class frmItems2Include : public QDialog {
    Q_OBJECT

public:
    static constexpr int FirstItemRow = 2;

    explicit frmItems2Include(QWidget *parent = nullptr);
    ~frmItems2Include() override;

    Ui::frmItems2Include *form() const { return m_form.get(); }

    // Fills both lists for the setup. A closed rstSelectedItems is opened on
    // the setup's stored rows, so OK writes at once; an open one (a new
    // setup's pending batch) is read and written as it stands. The
    // recordset must outlive the window.
    void Form_Load(const QString &setupName, platform::ado::Recordset &rstSelectedItems);

    // The working copy as the grid holds it.
    ItemList Rows() const;
    bool Stored() const { return m_stored; }
    // The room a cell of hfgSelected needs to show its whole text, within
    // its width.
    QSize SelectedCellNeeds(int row, int col) const;

    void cmdL2R_Click();
    void cmdR2L_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOptions_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void hfgSelected_EnterCell();
    void hfgSelected_LeaveCell();
    void setRowColours(int row, bool highlighted);
    int lastRow() const;
    void swapRows(int a, int b);

    std::unique_ptr<Ui::frmItems2Include> m_form;
    QString m_setupName;
    platform::ado::Recordset *m_rstSelectedItems = nullptr;
    std::optional<OpenItemsRegistration> m_registration;
    bool m_stored = false;
};

// Shows the items window modally over owner for the setup (see Form_Load
// for the recordset) and unloads it. True when OK stored the rows.
bool ShowItems2Include(QWidget *owner, const QString &setupName, platform::ado::Recordset &rstSelectedItems);

} // namespace site::wizard
