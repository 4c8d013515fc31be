#pragma once

// Writes the picture list to a delimited text file: a line with the names of
// the shown columns, then one line per picture record. UTF-8, CR LF.

#include <QDialog>

#include <memory>

namespace platform::app {
class TextWriter;
}

namespace Ui {
class frmExportTableAsText;
}

namespace queries {

class AlbumHost;

class frmExportTableAsText : public QDialog {
    Q_OBJECT

public:
    explicit frmExportTableAsText(QWidget *parent = nullptr);
    ~frmExportTableAsText() override;

    void Form_Load(AlbumHost &host);

    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    enum class ExportResult { Written, Aborted, FieldCountError, Failed };
    // Writes the header and the rows. A failed write is described in
    // failure; the lines written before it stay in the file.
    ExportResult ExportTable(platform::app::TextWriter &file, int fieldCount, const QString &delimiterEntry,
                             QString &failure);

    Ui::frmExportTableAsText *form() const { return m_form.get(); }

private:
    // False when the user turned back or the folder cannot be made.
    bool ConfirmTarget(const QString &path);

    std::unique_ptr<Ui::frmExportTableAsText> m_form;
    AlbumHost *m_host = nullptr;
};

// Loads the window, shows it modally and unloads it.
void ShowExportTableAsText(AlbumHost &host);

} // namespace queries
