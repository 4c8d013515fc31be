#pragma once

// The welcome window of a start-up without a family file: create one, open
// one, or open the sample file of the cats.

#include <QDialog>

#include <memory>

namespace Ui {
class frmOpenAlbumDialog;
}

namespace album {

class frmOpenAlbumDialog : public QDialog {
    Q_OBJECT

public:
    explicit frmOpenAlbumDialog(QWidget *parent = nullptr);
    ~frmOpenAlbumDialog() override;

    Ui::frmOpenAlbumDialog *form() const { return m_form.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdCreate_Click();
    void cmdOpen_Click();
    void cmdCats_Click();
    void cmdCancel_Click();

    std::unique_ptr<Ui::frmOpenAlbumDialog> m_form;
};

} // namespace album
