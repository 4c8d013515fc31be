#pragma once

// The index of names in a window: the person picker "Index of Names" and,
// built on the same searching, the contact index. Both show the shared
// index rstIndex; the name box follows its current row, typing in the box
// finds the first name that starts with the text, and Find, Next and
// Previous look for a name that starts with or contains a text.

#include "platform/ado/ado.h"

#include <QDialog>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace platform::forms {
class DataGrid;
}

namespace Ui {
class frmPeople;
}

namespace dialogs {

class NameIndexWindow : public QDialog, protected platform::ado::RecordsetListener {
    Q_OBJECT

public:
    ~NameIndexWindow() override;

    QLineEdit *txtName = nullptr;
    platform::forms::DataGrid *dtgNames = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdPrevious = nullptr;

    // True while typing moves the index; the box then keeps what was typed.
    bool blnNowTyping = false;

    void txtName_Change();
    void cmdFind_Click();
    void cmdNext_Click();
    void cmdPrevious_Click();

protected:
    // How a column of the names grid is as wide as it is.
    enum class Width {
        Share,  // its share of the grid's width
        Values, // what its widest value needs
        Rest,   // what the others leave, no less than its widest value
    };
    // A column of the names grid: the index field, its caption and its width.
    struct ShownColumn {
        int field;
        const char *caption;
        Width width;
        double share = 0;
    };

    explicit NameIndexWindow(QWidget *parent = nullptr);
    // After setupUi: takes the shared controls from the form and follows
    // the index.
    template<class Form> void setUpIndexWindow(const Form &form)
    {
        txtName = form.txtName;
        dtgNames = form.dtgNames;
        cmdFind = form.cmdFind;
        cmdNext = form.cmdNext;
        cmdPrevious = form.cmdPrevious;
        attachIndex();
    }
    // Shows these fields of the index in the grid and hides the hidden ones.
    void setColumns(std::initializer_list<ShownColumn> shown, std::initializer_list<int> hidden);
    // Where the focus goes after a search.
    virtual QWidget *focusAfterSearch() const = 0;
    void showEvent(QShowEvent *event) override;

    bool blnSettingText = false;
    bool blnFinding = false;
    bool blnSorting = false;
    QString strFindText;
    std::optional<platform::ado::Bookmark> vntSavedBookmark;

    void savePosition();
    void returnToSavedPosition();

private:
    void attachIndex();
    void moveComplete(platform::ado::Recordset &, platform::ado::MoveReason, bool ok) override;
    void reset(platform::ado::Recordset &) override;
    bool searchNext(platform::ado::Direction direction);

    bool m_listening = false;
};

class frmPeople : public NameIndexWindow {
    Q_OBJECT

public:
    explicit frmPeople(QWidget *parent = nullptr);
    ~frmPeople() override;

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();
    void dtgNames_HeadClick(int colIndex);

    // The close box and Esc answer as Cancel does.
    void reject() override;

protected:
    QWidget *focusAfterSearch() const override;

private:
    std::unique_ptr<Ui::frmPeople> ui;
};

// The person picker's answer: Id -1 and an empty name after its Cancel.
struct PickedPerson {
    qint32 id = -1;
    QString fullName;
};

// The one way to pick a person: shows frmPeople modally over owner, its name
// box emptied first unless keepName (the old-album matching keeps it). The
// index of names is opened first when it is closed; when it holds nobody,
// nothing is shown and nobody is picked. The choice is returned and is also
// in store::lngSelIndiId and store::strSelIndiName afterwards.
PickedPerson PickPerson(QWidget *owner, bool keepName = false);

} // namespace dialogs
