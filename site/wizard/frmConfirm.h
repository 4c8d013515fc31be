#pragma once

// "Web Pages Created": shown when a build has finished, with the way into
// the built site.

#include <QDialog>

#include <memory>

namespace Ui {
class frmConfirm;
}

namespace site::wizard {

class frmConfirm : public QDialog {
    Q_OBJECT

public:
    explicit frmConfirm(QWidget *parent = nullptr);
    ~frmConfirm() override;

    Ui::frmConfirm *form() const { return m_form.get(); }

    // Shows the folder whole: broken into lines that fit the label, which
    // grows with them and moves what is below it down.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }

    void cmdBrowser_Click();
    void cmdOK_Click();

public slots:
    // OK is the only way out: Escape does nothing.
    void reject() override {}

private:
    std::unique_ptr<Ui::frmConfirm> m_form;
    QString m_folder;
    int m_folderHeight = 0; // the label's height as designed
};

// Shows the window modally, without owner, for the site written into
// outputFolder, and unloads it.
void ShowConfirm(const QString &outputFolder);

} // namespace site::wizard
