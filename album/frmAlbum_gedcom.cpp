#include "album/frmAlbum.h"

#include "import/gedcom_import.h"
#include "platform/app/clock.h"
#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/regular_file.h"
#include "platform/app/settings.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/ui.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/name_index.h"

#include <QDateTime>
#include <QFileInfo>
#include <QVariant>

#include <optional>

namespace album {

namespace {

using platform::Answer;
using platform::Error;
namespace mb = platform::mb;

const QString crlf = QStringLiteral("\r\n");
const QString SettingsSection = QStringLiteral("GEDCOM");
const QString FolderKey = QStringLiteral("GedcomPath");

std::optional<QString> chooseGedcomFile()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Select GEDCOM file");
    request.filter = QStringLiteral("GEDCOM file (*.ged) | *.ged");
    request.fileMustExist = true;
    request.hideReadOnly = true;
    // The folder belongs to the user, whichever family file is open.
    const QString folder = platform::app::GetSetting(SettingsSection, FolderKey);
    if (!folder.isEmpty())
        request.initialFolder = folder;
    return platform::ui().openFile(request);
}

// Null when no genealogy was ever imported into the open file.
QVariant lastGedcomFile()
{
    using namespace platform::ado;
    Recordset gen;
    gen.open(QStringLiteral("GenInfo"), store::session().cnnFamilyFile, CursorType::Static,
             LockType::ReadOnly, Source::Table);
    QVariant value;
    if (!gen.eof()) {
        gen.moveFirst();
        value = gen.value(QStringLiteral("GEDCOMFile"));
    }
    gen.close();
    return value;
}

QString backupNotice(const QString &familyFile, const QString &backup)
{
    return QStringLiteral("You are going to rewrite the genealogical ") +
           QStringLiteral("information in your family file, ") + crlf + crlf + familyFile + crlf + crlf +
           QStringLiteral("Therefore Kelvoran will now create a backup family file, ") + crlf + crlf +
           backup + crlf + crlf + QStringLiteral("If in the future you will want to use this backup ") +
           QStringLiteral("file, you will have to change its extension to ") + QStringLiteral("\".kvx\".");
}

QString conflictQuestion(const QString &chosen, const QString &previous)
{
    return QStringLiteral("You are going to import GEDCOM file:") + crlf + crlf + chosen +
           QStringLiteral(".") + crlf + crlf + QStringLiteral("The current family file already contains ") +
           QStringLiteral("information from the following GEDCOM file:") + crlf + crlf + previous +
           QStringLiteral(".") + crlf + crlf +
           QStringLiteral("If the new GEDCOM file contains a different family ") +
           QStringLiteral("(e.g., originates from a different Family ") +
           QStringLiteral("Tree Maker\u00AE file), you may get unpredicatable results. ") +
           QStringLiteral("We recommend that you import this GEDCOM ") +
           QStringLiteral("file into a new family file. To do so, click No ") +
           QStringLiteral("and go to File > New Family File. ") + crlf + crlf +
           QStringLiteral("Press Yes to continue the import, No to quit the import.");
}

// A file that holds a genealogy gets a backup copy first, and a warning when
// another GEDCOM file is to replace it. False when the user stops there; the
// copy stays.
bool protectFamilyFile(const QString &familyFile, const QString &chosen)
{
    const QVariant previous = lastGedcomFile();
    if (previous.isNull())
        return true;
    const QString backup = store::BackupFilePath(familyFile);
    platform::MsgBox(backupNotice(familyFile, backup), mb::OKOnly | mb::Information,
                     QStringLiteral("Creating Backup Family File"));
    store::session().cnnFamilyFile->backupTo(backup);
    // Compared as typed: another spelling of the same path asks as well.
    if (chosen == previous.toString())
        return true;
    return platform::MsgBox(conflictQuestion(chosen, previous.toString()),
                            mb::YesNo | mb::Critical | mb::DefaultButton2,
                            QStringLiteral("Potential GEDCOM File Conflict")) == Answer::Yes;
}

} // namespace

void frmAlbum::mnuImportGEDCOM_Click()
{
    platform::forms::WindowHourglass hourglass(this);
    // The genealogy goes into the file that is open, never the one last tried.
    const QString familyFile = store::session().strOpenFamilyFilePath;
    if (familyFile.isEmpty() || !store::session().cnnFamilyFile->isOpen())
        return;

    std::optional<QString> chosen;
    try {
        chosen = chooseGedcomFile();
    } catch (const Error &e) {
        platform::MsgBox(e.description(), mb::OKOnly);
        return;
    }
    if (!chosen)
        return;

    try {
        // Refused before the backup and the questions, which would be for nothing.
        platform::app::CheckRegularFile(*chosen, QStringLiteral("GEDCOM file"));
        if (!protectFamilyFile(familyFile, *chosen))
            return;
        const QDateTime started = platform::app::currentDateTime();
        platform::app::SaveSetting(SettingsSection, FolderKey, QFileInfo(*chosen).absolutePath());
        // The importer records the file and the time itself, and only when
        // the import succeeds; after a failure it has said why.
        if (!import::ImportGedcom(*chosen, started, store::CloseNameIndex))
            return;
        // Every recordset of the old genealogy goes with the old connection;
        // when the file cannot be opened again, the window says no file is open.
        store::ReopenFamilyFile();
        RunPicListQuery();
        SetToolbar();
    } catch (const Error &e) {
        platform::MsgBox(e.description());
    }
}

} // namespace album
