#pragma once

// Shown after a new family file was made: what to do next, and a box to stop
// showing it.

#include <QDialog>

#include <memory>

namespace Ui {
class frmNewAlbumConfirm;
}

namespace album {

class frmNewAlbumConfirm : public QDialog {
    Q_OBJECT

public:
    explicit frmNewAlbumConfirm(QWidget *parent = nullptr);
    ~frmNewAlbumConfirm() override;

    Ui::frmNewAlbumConfirm *form() const { return m_form.get(); }

private:
    void chkDontShowAgain_Click();
    void cmdOK_Click();

    std::unique_ptr<Ui::frmNewAlbumConfirm> m_form;
};

} // namespace album
