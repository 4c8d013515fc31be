#pragma once

// "Create Web Pages": the four-step wizard over one web site setup. Every
// edit goes into the open rows at once; Save stores them, Cancel drops them
// and Finish stores them and builds the site.

#include "platform/ado/ado.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Ui {
class frmSiteWizard;
}

namespace platform::forms {
class FieldBinder;
}

namespace site::wizard {

enum class WizardEnd {
    Refused,  // the load closed the window
    Closed,   // Cancel
    Finished, // Finish ran the build
};

// Loads the wizard over the open rows, shows it modally over owner and
// unloads it.
WizardEnd RunWizard(QWidget *owner);

// The largest first-page picture taken: an emblem for a page, not a photo
// album of its own.
constexpr qint64 MaxEmblemBytes = 8 * 1024 * 1024;

class frmSiteWizard : public QDialog {
    Q_OBJECT

public:
    explicit frmSiteWizard(QWidget *parent = nullptr);
    ~frmSiteWizard() override;

    // False when the window closed itself (no family file, no individuals).
    bool Form_Load();
    void Form_Unload();

    qint16 intCurStep = 0;
    bool blnFinishAllowed = false;
    bool blnAddingTree = false;
    std::optional<platform::ado::Bookmark> varTreeBookmark;
    WizardEnd end = WizardEnd::Refused;
    // A Save failed: the open rows were read again from the file.
    bool blnStoreFailed = false;
    // Finish built nothing: the wizard is shown again as it was.
    bool blnShowAgain = false;

    void GoToStep(int intStep, int intDirection);
    void cmdNav_Click(int index);

    void optStandalone_Click();
    void optSubsite_Click();
    void cmdSelectPic_Click();
    void cboPageStyle_Click();
    void cmdTextColor_Click();
    void cmdBgColor_Click();
    void cmdSample_Click();
    void cmdSelectItems_Click();
    void cmdBrowse_Click();
    void chkOnlyPicsWithFamily_Click();
    void chkHideLiving_Click();
    void chkPersPage_Click();

    // The tree definitions.
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdIndex_Click();
    void cmdApply_Click();
    void cmdCancel_Click();
    void rstTreeHeads_MoveComplete();

    Ui::frmSiteWizard *form() const { return m_form.get(); }
    QPushButton *navButton(int index) const { return cmdNav[size_t(index)]; }

protected:
    // The window has no close box; Escape does nothing.
    void reject() override {}

private:
    class Sink;

    void LoadEmblem();
    void LoadFields();
    void ShowEmblem(const QString &path);
    void ChooseColor(bool text);
    void SetSampleColors(const QColor &text, const QColor &background);
    bool ValidateSetup();
    void UpdateNavButtons(int step);
    void UpdateWizardCaption(int step);
    void WriteField(const QString &field, const platform::ado::Value &value);
    void WriteNumber(QLineEdit *box, const QString &field);
    void ConnectNumberBox(QLineEdit *box, QSpinBox *upDown, const QString &field, int lowest);
    void SaveSetup();
    void CancelSetup();
    void FinishSetup();

    void PrepareTrees();
    void LockTreeDescription();
    void UnlockTreeDescription();
    void SetTreeDescriptionEnabled(bool enable);
    void EnableTreeBrowsing(bool enable);
    void EnableSave();

    std::unique_ptr<Ui::frmSiteWizard> m_form;
    std::array<QGroupBox *, 4> fraStep{};
    std::array<QPushButton *, 6> cmdNav{};
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<platform::forms::FieldBinder> m_treeFields;
    bool m_loading = false;
};

} // namespace site::wizard
