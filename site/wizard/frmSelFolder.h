#pragma once

// "Select Folder": the volume and folder picker behind the wizard's Browse
// button. The volumes are the file system's mount points.

#include <QDialog>

#include <memory>

namespace Ui {
class frmSelFolder;
}

class QLineEdit;

namespace site::wizard {

class frmSelFolder : public QDialog {
    Q_OBJECT

public:
    explicit frmSelFolder(QWidget *parent = nullptr);
    ~frmSelFolder() override;

    Ui::frmSelFolder *form() const { return m_form.get(); }

    // The folder the list shows; setting it lists its subfolders. Throws
    // platform::Error when the folder cannot be listed, and keeps the list.
    QString Path() const { return m_path; }
    void SetPath(const QString &folder);
    // The highlighted entry's folder, the listed folder when none is.
    QString SelectedFolder() const;

    void SetTarget(QLineEdit *target) { m_target = target; }

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void drvSelDrive_Change();
    void dirSelFolder_DblClick();
    void selectDriveOf(const QString &folder);

    std::unique_ptr<Ui::frmSelFolder> m_form;
    QString m_path;
    int m_rememberedDrive = -1;
    QLineEdit *m_target = nullptr;
};

// The wizard's load: a loaded, hidden picker opens on the folder when it
// exists.
void PresetSelFolder(const QString &folder);

// Shows the picker modally over owner; OK writes the chosen folder into
// target. Unloads it either way; true on OK.
bool ShowSelFolder(QWidget *owner, QLineEdit *target);

} // namespace site::wizard
