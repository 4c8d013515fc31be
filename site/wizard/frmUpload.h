#pragma once

// "Upload Web Pages": the FTP settings of the user and the directory a
// setup's site would go to. It stores and uploads nothing.

#include "platform/ado/ado.h"

#include <QWidget>

#include <memory>

namespace Ui {
class frmUpload;
}

namespace site::wizard {

class frmUpload : public QWidget {
    Q_OBJECT

public:
    explicit frmUpload(QWidget *parent = nullptr);
    ~frmUpload() override;

    Ui::frmUpload *form() const { return m_form.get(); }

    void Form_Load();
    void cmdSave_Click();

private:
    // The setups of the family file open now.
    void LoadSites();
    void dcbSites_Change();
    void UpdateFullPath();

    std::unique_ptr<Ui::frmUpload> m_form;
    std::shared_ptr<platform::ado::Recordset> m_rstSites;
};

// A setup's directory name on the server: its name, blanks as "_".
QString SiteSubdir(const QString &setupName);

// Loads the window and shows it without blocking and without owner.
void ShowUpload();

} // namespace site::wizard
