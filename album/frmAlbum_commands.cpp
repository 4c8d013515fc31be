/*
 * Carries out the commands that create, open, copy and describe a family file, and opens the
 * query, export and web page windows. Creating and opening follow one path: note the chosen path
 * in the session, open the file, set the open flag, run the first picture list, then update the
 * caption and remember the file. The session keeps two paths, the one last tried and the one
 * really open, and saving and the properties use the second. Database errors are caught in the
 * commands and shown as messages.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/frmNewAlbumConfirm.h"
#include "dialogs/frmPeople.h"
#include "album/picture_list.h"
#include "album/shared.h"
#include "album/frmProperties.h"
#include "album/frmSplash.h"
#include "ui_frmProperties.h"
#include "platform/app/paths.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/helpers.h"
#include "queries/album_host.h"
#include "queries/frmExportTableAsText.h"
#include "site/wizard/setups.h"
#include "queries/frmQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTime>

namespace album {

namespace {

using platform::Answer;
using platform::Error;
namespace mb = platform::mb;

// The pattern matches the default extension set below, so files made here appear again in the open
// dialog.
const QString FamilyFileFilter = QStringLiteral("Kelvoran Family File (*.kvx) | *.kvx");

// The file dialog of the three family-file commands.
platform::FileDialogRequest familyFileRequest(const QString &title, bool mustExist = false)
{
    platform::FileDialogRequest request;
    request.title = title;
    // True for opening, where the name must belong to a file. Creating and saving leave it false,
    // because a new name is allowed there.
    request.fileMustExist = mustExist;
    request.hideReadOnly = true;
    request.filter = FamilyFileFilter;
    // A name typed without an extension would be hidden by the filter.
    request.defaultExtension = QStringLiteral("kvx");
    return request;
}
const QString crlf = QStringLiteral("\r\n");

// Only the name part is wanted, for the window caption, so the folder is dropped.
QString fileNameOf(const QString &path)
{
    QString folder, fileName;
    store::SplitPath(path, folder, fileName);
    return fileName;
}

// Form_Load reads this same section and key at the next start, so both places have to agree on the
// names. The commands call it only after the picture list could be read, which keeps a file that
// failed from becoming the start-up file.
void rememberLastFile(const QString &path)
{
    platform::app::SaveSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile"), path);
}

// Size in kilobytes with every fraction digit: 1,000,000 bytes are 976.5625.
QString kilobytes(qint64 bytes)
{
    // One byte is 0.0009765625 kilobytes, exactly ten decimals, so ten digits lose nothing.
    QString text = QString::number(static_cast<double>(bytes) / 1024.0, 'f', 10);
    // The point stops the loop before it reaches the whole part: 10240 bytes give "10.0000000000",
    // then "10." and at last "10", not "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString generalDate(const QVariant &value)
{
    return platform::forms::displayText(value, platform::ado::DataType::Date);
}

// A long path loses its middle, not its start or its file name; the tool
// tip gives it whole.
void showPath(QLineEdit &box, const QString &path)
{
    const QMargins margins = box.textMargins();
    // The width the text can really use. The 8 pixels are an allowance for the box's own edges, so
    // a box of 300 without margins elides at 292.
    const int room = box.width() - margins.left() - margins.right() - 8;
    box.setText(box.fontMetrics().elidedText(path, Qt::ElideMiddle, room));
    box.setToolTip(path);
    // Scrolls the box back to its start, so the beginning of the path shows and not its end.
    box.setCursorPosition(0);
}

// Runs a query of one value and returns it as text, or an empty text when there is no row or the
// value is Null. Errors are not caught here and end up in the caller's handler.
QString countOf(const QString &sql)
{
    platform::ado::Recordset rst;
    rst.open(sql, store::session().cnnFamilyFile);
    // The value is taken out before the recordset is closed.
    const QVariant count = rst.eof() ? QVariant() : rst.field(0).value();
    rst.close();
    return count.isNull() ? QString() : count.toString();
}

} // namespace

// A missing table means that the file opened as a database but does not hold an album, so it gets
// a message of its own. Other errors show their own description.
void frmAlbum::ReportOpenError(const QString &path, int number, const QString &description)
{
    if (number == platform::err::TableNotFound) {
        platform::MsgBox(QStringLiteral("The file ") + path + QStringLiteral(" is not a photo album. ") +
                             QStringLiteral(" Please select a valid photo album."),
                         mb::Exclamation);
        return;
    }
    platform::MsgBox(description);
}

// Reads the picture list of a file that has just been opened. On a database error it closes the
// file, removes the splash so that it cannot cover the message, and tells the user. A false result
// has therefore been reported already, and callers just return.
bool frmAlbum::RunFirstPicList(const QString &path)
{
    try {
        RunPicListQuery();
        return true;
    } catch (const Error &e) {
        // An empty list would pass for the file's real one: no file stays open.
        store::CloseFamilyFile();
        UnloadSplash();
        // A missing table points to the wrong kind of file, any other error to a damaged one.
        if (e.number() == platform::err::TableNotFound) {
            ReportOpenError(path, e.number(), e.description());
            return false;
        }
        platform::MsgBox(QStringLiteral("The family file ") + path +
                             QStringLiteral(" is damaged: its picture records cannot be read.") + crlf +
                             crlf + e.description(),
                         mb::OKOnly | mb::Exclamation, QStringLiteral("Damaged Family File"));
        return false;
    }
}

// Asks for a name, creates the file and shows its empty list. Cancelling the dialog leaves the
// session untouched, because the path is not stored until a name has been chosen.
void frmAlbum::CreateNewFamilyFile()
{
    // A local object, so the wait cursor ends with it on each of the early returns below.
    platform::forms::WindowHourglass hourglass(this);
    platform::FileDialogRequest request = familyFileRequest(QStringLiteral("Create New Family File"));
    // An open-file dialog, so that no overwrite question comes up, but the
    // file is one to be made.
    request.acceptLabel = QStringLiteral("Create");
    const std::optional<QString> chosen = platform::ui().openFile(request);
    if (!chosen)
        return;
    try {
        // Stored before the attempt, so after a failure it still names the file last tried. The
        // path of the file that is really open is kept apart in strOpenFamilyFilePath.
        store::session().strFamilyFilePath = *chosen;
        if (!store::CreateFamilyFile(store::session().strFamilyFilePath))
            return;
        store::session().blnFamilyFileOpen = true;
        // Clears what the panel still shows of the previous file's record before the new list is
        // read.
        ClearPicRecPanel();
        if (!RunFirstPicList(*chosen))
            return;
        SetCaptionFor(fileNameOf(*chosen));
        rememberLastFile(*chosen);
        // Any text at all in this setting turns the confirmation window off, whatever it says.
        if (platform::app::GetSetting(QStringLiteral("OpenCreateFamFile"),
                                      QStringLiteral("ShowNewAlbumConfirm"))
                .isEmpty()) {
            platform::ui().showModal(&platform::forms::Get<frmNewAlbumConfirm>(), this);
            platform::forms::Unload<frmNewAlbumConfirm>();
        }
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
}

// Follows the same steps as creating a file, with an existing one. The caption, the toolbar and
// the remembered path change only once the list has been read.
void frmAlbum::OpenAlbum()
{
    platform::forms::WindowHourglass hourglass(this);
    const std::optional<QString> chosen =
        platform::ui().openFile(familyFileRequest(QStringLiteral("Open Existing Family File"), true));
    if (!chosen)
        return;
    try {
        store::session().strFamilyFilePath = *chosen;
        if (!store::OpenFamilyFile(store::session().strFamilyFilePath))
            return;
        store::session().blnFamilyFileOpen = true;
        if (!RunFirstPicList(*chosen))
            return;
        SetCaptionFor(fileNameOf(*chosen));
        SetToolbar();
        // The person picker is loaded again for the new file when it is next used.
        platform::forms::Unload<dialogs::frmPeople>();
        rememberLastFile(*chosen);
    } catch (const Error &e) {
        ReportOpenError(*chosen, e.number(), e.description());
    }
}

// Opens the sample file from the program folder, but makes a backup beforehand, because the user
// will be working on the sample itself. If the backup fails, the error leads to the handler below
// and the sample is not opened.
void frmAlbum::OpenTestDB()
{
    platform::forms::WindowHourglass hourglass(this);
    const QString sample = platform::app::programFolder() + QStringLiteral("/dododiro.kvx");
    store::session().strFamilyFilePath = sample;
    if (!QFileInfo::exists(sample)) {
        platform::MsgBox(QStringLiteral("Couldn't find test family file ") + sample + QStringLiteral("."),
                         mb::Exclamation);
        return;
    }
    try {
        QString time = QTime::currentTime().toString(Qt::TextDate);
        // Colons are not allowed in file names on Windows. A time of 14:05:09 gives a copy named
        // dododiro.14_05_09, which has no .kvx extension.
        time.replace(QLatin1Char(':'), QLatin1Char('_'));
        const QString copy = platform::app::programFolder() + QStringLiteral("/dododiro.") + time;
        // When the sample is already the open file, the backup is made through its connection.
        // Otherwise an ordinary file copy will do.
        if (store::session().cnnFamilyFile->isOpen() &&
            platform::app::SameEntry(store::session().strOpenFamilyFilePath, sample)) {
            store::session().cnnFamilyFile->backupTo(copy);
        } else {
            // QFile::copy refuses to overwrite, so a leftover copy of the same name has to go
            // first.
            QFile::remove(copy);
            if (!QFile::copy(sample, copy))
                throw Error(75, QStringLiteral("Path/File access error"));
        }
        platform::MsgBox(
            QStringLiteral("You are going to open the test family file,") + crlf + crlf + sample +
                QStringLiteral(". ") + crlf + crlf +
                QStringLiteral("You may modify it at your will, because Kelvoran has created a ") +
                QStringLiteral("backup of this file, ") + crlf + crlf + copy + QStringLiteral(". ") + crlf +
                crlf + QStringLiteral("If, in the future, you will want to discard ") +
                QStringLiteral("your changes, you will have to copy this backup file to a file ") +
                QStringLiteral("with extension '.kvx'."),
            mb::Information, QStringLiteral("Opening Test File"));
        if (!store::OpenFamilyFile(store::session().strFamilyFilePath))
            return;
        store::session().blnFamilyFileOpen = true;
        if (!RunFirstPicList(sample))
            return;
        SetCaptionFor(sample);
        SetToolbar();
        rememberLastFile(sample);
    } catch (const Error &e) {
        ReportOpenError(sample, e.number(), e.description());
    }
}

// Writes a copy of the open file under another name. The session's paths and the caption are not
// changed, so the user goes on working in the original file.
void frmAlbum::mnuSaveFamilyFileAs_Click()
{
    platform::forms::WindowHourglass hourglass(this);
    const QString title = QStringLiteral("Save Family File As");
    // Only the file that is open can be saved, never the one last tried.
    const QString open = store::session().strOpenFamilyFilePath;
    if (open.isEmpty() || !store::session().cnnFamilyFile->isOpen()) {
        platform::MsgBox(QStringLiteral("No family file is open."), mb::Exclamation, title);
        return;
    }
    const std::optional<QString> chosen = platform::ui().saveFile(familyFileRequest(title));
    if (!chosen)
        return;
    try {
        // Compares the files and not just the spelling of their paths. A backup onto the open file
        // would have the same file as its source and its target.
        if (platform::app::SameEntry(*chosen, open)) {
            platform::MsgBox(*chosen + QStringLiteral(" is the family file you are working on.") + crlf +
                                 QStringLiteral("Please choose another name."),
                             mb::Exclamation, title);
            return;
        }
        if (QFileInfo::exists(*chosen)) {
            // The second button is the default, so pressing Enter by habit does not replace the
            // file.
            const Answer replace = platform::MsgBox(*chosen + QStringLiteral(" already exists.") + crlf +
                                                        QStringLiteral("Do you want to replace it?"),
                                                    mb::YesNo + mb::Exclamation + mb::DefaultButton2, title);
            if (replace == Answer::No)
                return;
        }
        store::session().cnnFamilyFile->backupTo(*chosen);
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
}

// Fills the properties window anew on each call and then shows it. An error part of the way leaves
// the boxes filled so far, and the window still opens after the message.
void frmAlbum::mnuProperties_Click()
{
    frmProperties &window = platform::forms::Get<frmProperties>();
    Ui::frmProperties &p = *window.form();
    // The window is not unloaded after use, so without this step it could show the values and tool
    // tips of an earlier file.
    for (QLineEdit *box :
         {p.txtFilename, p.txtFileSize, p.txtDateCreated, p.txtDateModified, p.txtGEDCOMFilename,
          p.txtDateImported, p.txtIndiCount, p.txtFamCount, p.txtPicCount}) {
        box->clear();
        box->setToolTip(QString());
    }

    // The file that is open, not the one last tried; with none open every
    // value stays empty.
    const QString open = store::session().strOpenFamilyFilePath;
    if (!open.isEmpty() && store::session().cnnFamilyFile->isOpen()) {
        try {
            const QFileInfo info(open);
            p.txtFilename->setText(open);
            p.txtFileSize->setText(kilobytes(info.size()));
            // Not all file systems record when a file was created. The time of the last metadata
            // change then stands in for it.
            const QDateTime created =
                info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
            p.txtDateCreated->setText(generalDate(created));
            p.txtDateModified->setText(generalDate(info.lastModified()));

            platform::ado::Recordset gen;
            gen.open(QStringLiteral("SELECT GEDCOMFile, ImportDate as ImportDate FROM GenInfo"),
                     store::session().cnnFamilyFile);
            // GenInfo may have no row, and reading a field at eof must be avoided, so both values
            // fall back to Null. They are read before the recordset closes.
            const QVariant gedcom = gen.eof() ? QVariant() : gen.value(QStringLiteral("GEDCOMFile"));
            const QVariant imported = gen.eof() ? QVariant() : gen.value(QStringLiteral("ImportDate"));
            gen.close();
            // Without the name of a GEDCOM file the import date and the counts of Indi and Fam
            // stay blank. The number of pictures does not depend on an import and is filled in
            // either way.
            if (!gedcom.isNull()) {
                showPath(*p.txtGEDCOMFilename, gedcom.toString());
                p.txtDateImported->setText(imported.isNull() ? QStringLiteral("N/A") : generalDate(imported));
                p.txtIndiCount->setText(countOf(QStringLiteral("SELECT COUNT(*) AS IndiCount FROM Indi")));
                p.txtFamCount->setText(countOf(QStringLiteral("SELECT COUNT(*) AS FamCount FROM Fam")));
            }
            p.txtPicCount->setText(countOf(QStringLiteral("SELECT COUNT(*) AS PicCount FROM AlbumTOC")));
        } catch (const Error &e) {
            platform::MsgBox(e.description());
        }
    }
    platform::ui().showModal(&window, this);
}

namespace {

// What the query windows and the export reach of the main window.
class QueryWindowsHost final : public queries::AlbumHost {
public:
    // Holds a plain reference to the window, so it must not outlive it. Both commands below create
    // it as a local object that lasts for one call.
    explicit QueryWindowsHost(frmAlbum &album) : m_album(album) {}

    QWidget *window() override { return &m_album; }
    platform::ado::Recordset &PicListQueries() override { return *rstPicListQueries; }
    platform::ado::Recordset &PicList() override { return *rstAlbumTOC; }
    // Reads and writes go straight to the window's picture list, so a query picked in another
    // window is at once the one that RunPicListQuery will use.
    QString strQuery2Run() const override { return m_album.pictureList().Query2Run(); }
    void setQuery2Run(const QString &name) override { m_album.pictureList().setQuery2Run(name); }
    int intNumItems2Display() const override { return m_album.pictureList().NumItems2Display(); }

private:
    frmAlbum &m_album;
};

} // namespace

// Lets the user pick a query for the picture list. The name now set, or the default from the
// settings when there is none, is kept beforehand. If the name comes back empty, the kept one is
// restored and the list is not run again.
void frmAlbum::mnuPicListQueries_Click()
{
    if (m_list->Query2Run().isEmpty())
        m_list->setQuery2Run(platform::app::GetSetting(QStringLiteral("PicListQueries"),
                                                       QStringLiteral("DefaultPicListQuery")));
    const QString remembered = m_list->Query2Run();
    QueryWindowsHost host(*this);
    try {
        queries::ShowQueries(host, this);
        if (!m_list->Query2Run().isEmpty())
            RunPicListQuery();
        else
            m_list->setQuery2Run(remembered);
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
    // The list window leaves the hourglass over this window when it hands a query back.
    unsetCursor();
}

// Opens the web page setups and hands them the person picker as a function, which they call with
// the window that is to own it. The wait cursor is cleared after a normal return and after a
// reported error.
void frmAlbum::mnuCreateWebPages_Click()
{
    setCursor(Qt::WaitCursor);
    try {
        site::wizard::ShowSetups(this, [](QWidget *owner) { dialogs::PickPerson(owner); });
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
    unsetCursor();
}

// The export reaches the main window through the same host object as the query windows.
void frmAlbum::mnuExportTabletoText_Click()
{
    QueryWindowsHost host(*this);
    try {
        queries::ShowExportTableAsText(host);
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
}

} // namespace album
