/*
 * Runs the dialog that exports the picture list as delimited text. ShowExportTableAsText fills the
 * window through Form_Load and shows it; OK then confirms the target, lets ExportTable write into
 * a TextFile and commits that file. ExportTable reads the rows from a clone of the host's picture
 * list, and its result decides what follows: Failed shows a message and keeps the window open, the
 * other results end with the window hidden. The button handlers use m_host, so Form_Load has to
 * come first.
 */
#include "queries/frmExportTableAsText.h"
#include "ui_frmExportTableAsText.h"

#include "queries/album_host.h"
#include "queries/export_table.h"
#include "platform/app/textfile.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/helpers.h"
#include "store/runtime_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace queries {

namespace {

namespace mb = platform::mb;
using platform::Answer;

const QString crlf = QStringLiteral("\r\n");

platform::FileDialogRequest fileDialog(const QString &current)
{
    platform::FileDialogRequest request;
    request.filter = QStringLiteral("Text File (*.txt) | *.txt");
    request.hideReadOnly = true;
    // The export usually makes a new file, so the dialog has to accept a name that does not exist
    // yet.
    request.fileMustExist = false;
    request.fileName = current;
    return request;
}

} // namespace

frmExportTableAsText::frmExportTableAsText(QWidget *parent)
    : QDialog(parent), m_form(std::make_unique<Ui::frmExportTableAsText>())
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Freezes the size that setupUi has just given the window, so it has to come after that call.
    setFixedSize(size());
    // The entries are added once here; Form_Load only goes back to the first one, "<tab>".
    m_form->cboDelimiter->addItems(DelimiterEntries());

    connect(m_form->cmdBrowse, &QPushButton::clicked, this, &frmExportTableAsText::cmdBrowse_Click);
    connect(m_form->cmdOK, &QPushButton::clicked, this, &frmExportTableAsText::cmdOK_Click);
    connect(m_form->cmdCancel, &QPushButton::clicked, this, &frmExportTableAsText::cmdCancel_Click);
}

// Defined here because the header only declares Ui::frmExportTableAsText, and unique_ptr needs the
// complete type to delete it.
frmExportTableAsText::~frmExportTableAsText() = default;

void frmExportTableAsText::Form_Load(AlbumHost &host)
{
    m_host = &host;
    m_form->cboDelimiter->setCurrentIndex(0);
    const QString query = host.strQuery2Run();
    m_form->lblExplanation->setText(
        QStringLiteral("You are about to export the table created by query '") + query +
        QStringLiteral("' to a text file.") + crlf + crlf +
        QStringLiteral(
            "Each row will be exported as a line in the output file; the columns will be separated "
            "by a character of your choice.") +
        crlf + crlf +
        QStringLiteral("Such text file can be easily imported into a spreadsheet program, such as Microsoft® "
                       "Excel."));
    // Proposes a file named after the query in the current folder: query "Paris" with current
    // folder C:/Pics gives C:/Pics/Paris.txt.
    m_form->txtOutputFilename->setText(QDir(QDir::currentPath()).filePath(query + QStringLiteral(".txt")));
}

void frmExportTableAsText::cmdBrowse_Click()
{
    platform::forms::WindowHourglass hourglass(this);
    const std::optional<QString> chosen =
        platform::ui().openFile(fileDialog(m_form->txtOutputFilename->text()));
    // A dialog left without a choice gives no value, and the path already in the box stays.
    if (chosen)
        m_form->txtOutputFilename->setText(*chosen);
}

// Settles the folder first and the file second, asking at most one question: a missing folder is
// offered for creation, an existing file for overwriting. False keeps the window open with the
// path unchanged, so the user can correct it and press OK again.
bool frmExportTableAsText::ConfirmTarget(const QString &path)
{
    const QFileInfo info(path);
    // A relative name is resolved against the current folder, so "list.txt" checks that folder.
    const QString folder = info.absolutePath();
    if (!QDir(folder).exists()) {
        const Answer answer = platform::MsgBox(
            QStringLiteral("The output folder ") + folder + QStringLiteral(" does not exist.") + crlf + crlf +
                QStringLiteral("Click OK to create, Cancel to quit."),
            mb::OKCancel + mb::Question + mb::DefaultButton1, QStringLiteral("No such folder"));
        if (answer != Answer::OK)
            return false;
        try {
            store::CreateFolderPath(folder);
        } catch (const platform::Error &e) {
            if (e.number() != store::rterr::PathNotFound)
                return true; // creating the file reports it
            platform::MsgBox(QStringLiteral("Cannot create folder ") + folder + QStringLiteral(".") + crlf +
                                 crlf + QStringLiteral("Click OK and provide a different path."),
                             mb::OKOnly + mb::Critical, QStringLiteral("Cannot create folder"));
            return false;
        }
        // A folder that was missing a moment ago holds no file to overwrite, so the second
        // question is not needed.
        return true;
    }
    if (!info.exists())
        return true;
    const Answer answer = platform::MsgBox(
        QStringLiteral("The output file ") + path + QStringLiteral(" already exists.") + crlf + crlf +
            QStringLiteral("Click OK to overwrite, Cancel to select another filename."),
        mb::OKCancel + mb::Question + mb::DefaultButton1, QStringLiteral("File exists"));
    return answer == Answer::OK;
}

void frmExportTableAsText::cmdOK_Click()
{
    platform::forms::WindowHourglass hourglass(this);
    const QString path = m_form->txtOutputFilename->text();
    if (!ConfirmTarget(path))
        return;

    // The file is replaced only once the export has run; a failure leaves
    // what was there before.
    platform::app::TextFile file(path);
    QString failure;
    // The header and the rows go to the TextFile here; the target itself changes only with the
    // commit below.
    ExportResult result =
        ExportTable(file, m_host->intNumItems2Display(), m_form->cboDelimiter->currentText(), failure);
    // Aborted is committed as well, so a file the user stopped keeps the header and the rows
    // written up to then.
    if (result != ExportResult::Failed) {
        try {
            file.commit();
        } catch (const platform::Error &e) {
            // A failed commit is turned into a failed export, so both kinds of error reach the one
            // message below and leave the window open for another try.
            failure = e.description();
            result = ExportResult::Failed;
        }
    }
    if (result == ExportResult::Failed) {
        platform::MsgBox(failure);
        return;
    }
    hide();
}

// Reports through two channels: failure is filled only together with Failed, for the caller to
// show, while a wrong field count is reported here and closes the window at once.
frmExportTableAsText::ExportResult frmExportTableAsText::ExportTable(platform::app::TextWriter &file,
                                                                     int fieldCount,
                                                                     const QString &delimiterEntry,
                                                                     QString &failure)
{
    const QString delimiter = DelimiterOf(delimiterEntry);
    std::shared_ptr<platform::ado::Recordset> copy;
    try {
        // The clone has its own row position, so walking through it does not move the current row
        // of the host's list. The loop below has no moveFirst: it starts on the row the clone
        // opens on.
        copy = m_host->PicList().clone(platform::ado::LockType::ReadOnly);
    } catch (const platform::Error &e) {
        failure = e.description();
        return ExportResult::Failed;
    }
    // ExportHeader and ExportLine read fields 0 to fieldCount - 1, so all of them must exist. With
    // 5 fields a count of 5 passes, and 6 stops here before a line is written.
    if (copy->fieldCount() < fieldCount) {
        platform::MsgBox(
            QStringLiteral("Internal error: Number of fields to export exceeds total number of fields"));
        hide();
        return ExportResult::FieldCountError;
    }

    try {
        // The header is written before the loop, so a list without rows still gives a file with
        // the column names.
        file.writeLine(ExportHeader(*copy, fieldCount, delimiter));
        for (; !copy->eof(); copy->moveNext()) {
            const QString line = ExportLine(*copy, fieldCount, delimiter);
            QStringEncoder encoder(QStringEncoder::Utf8);
            (void)encoder.encode(line);
            if (encoder.hasError()) {
                const Answer answer = platform::MsgBox(
                    QStringLiteral("The program cannot write the following string ") + crlf + crlf + line +
                        crlf + crlf +
                        QStringLiteral(
                            "because it contains characters not available on this computer. This can "
                            "happen if your family file was created on another computer, with a "
                            "different character set.") +
                        crlf + crlf +
                        QStringLiteral("Click OK to skip this record, Cancel to abort the export."),
                    mb::OKCancel + mb::Question + mb::DefaultButton1, QStringLiteral("Cannot write row"));
                if (answer != Answer::OK)
                    return ExportResult::Aborted;
                continue;
            }
            file.writeLine(line);
        }
    } catch (const platform::Error &e) {
        failure = e.description();
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}

void frmExportTableAsText::cmdCancel_Click()
{
    hide();
}

void ShowExportTableAsText(AlbumHost &host)
{
    // The buttons only hide the window, which ends showModal; the window itself lives until
    // Unload, after its handlers have returned.
    frmExportTableAsText &window = platform::forms::Get<frmExportTableAsText>();
    window.Form_Load(host);
    platform::ui().showModal(&window, host.window());
    platform::forms::Unload<frmExportTableAsText>();
}

} // namespace queries
