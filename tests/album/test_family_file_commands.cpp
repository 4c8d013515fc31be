/*
 * Drives the main window's file commands (New, Open, Save As, Properties, the sample file), About
 * and the closing, with the dialogs answered from a script. The answers are queued on ui first and
 * the command is called afterwards, because it asks before it returns; then the recorded prompts,
 * the session, the caption and the saved settings are checked. Two paths in the session have to be
 * told apart: strOpenFamilyFilePath names the file in use, strFamilyFilePath the one last tried.
 * The Closing tests use a window of their own whose storing of a record is scripted too.
 */
#include "tests/album/album_fixture.h"
#include "tests/support/not_files.h"
#include "album/record_panel.h"
#include "ui_frmAlbum.h"
#include "ui_frmNewAlbumConfirm.h"
#include "ui_frmProperties.h"

#include "album/frmAbout.h"
#include "album/frmNewAlbumConfirm.h"
#include "album/frmOpenAlbumDialog.h"
#include "dialogs/frmPeople.h"
#include "album/frmProperties.h"
#include "album/shared.h"
#include "platform/app/program.h"
#include "platform/forms/registry.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <functional>

#include <unistd.h>

namespace albumtest {
namespace {

using platform::Answer;
using platform::forms::IsLoaded;
using testsupport::Prompt;
namespace mb = platform::mb;

const QString Filter = QStringLiteral("Kelvoran Family File (*.kvx) | *.kvx");

class FamilyFileCommands : public AlbumTest {
protected:
    // Opens a family file as the File menu does, answering its dialog.
    void openThroughMenu(const QString &path)
    {
        ui->openFile(path);
        window().OpenAlbum();
    }
    static QString title() { return platform::app::title(); }
    Ui::frmProperties &properties() { return *platform::forms::Get<album::frmProperties>().form(); }
    // Runs Properties, reading the boxes while the window is shown.
    QStringList showProperties()
    {
        // The boxes are read inside the modal callback, which fills values by reference before
        // mnuProperties_Click returns. Order in the list: 0 file name, 1 size, 2 created, 3
        // modified, 4 GEDCOM file, 5 imported, 6 individuals, 7 families, 8 pictures; the tests
        // address the values by these positions.
        QStringList values;
        ui->modal([&values, this](QWidget *w) {
            EXPECT_EQ(w, &platform::forms::Get<album::frmProperties>());
            const Ui::frmProperties &p = properties();
            for (const QLineEdit *box :
                 {p.txtFilename, p.txtFileSize, p.txtDateCreated, p.txtDateModified, p.txtGEDCOMFilename,
                  p.txtDateImported, p.txtIndiCount, p.txtFamCount, p.txtPicCount})
                values << box->text();
            p.cmdOK->click();
            EXPECT_FALSE(w->isVisible());
        });
        window().mnuProperties_Click();
        return values;
    }
};

TEST_F(FamilyFileCommands, CancellingAnyFileDialogChangesNothing)
{
    const QString path = newFamilyFile();
    openThroughMenu(path);
    const QString caption = window().windowTitle();

    // std::nullopt stands for Cancel in the file dialog. The three commands run while a file is
    // open, so a command that cleared the session before asking would be noticed.
    ui->openFile(std::nullopt);
    window().CreateNewFamilyFile();
    ui->openFile(std::nullopt);
    window().OpenAlbum();
    ui->saveFile(std::nullopt);
    window().mnuSaveFamilyFileAs_Click();

    EXPECT_TRUE(ui->messages().isEmpty());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
    EXPECT_EQ(window().windowTitle(), caption);
}

// Only a regular file is opened; the file open before stays open.
TEST_F(FamilyFileCommands, OpenRefusesWhatIsNoFile)
{
    const QString path = newFamilyFile();
    openThroughMenu(path);
    const QString caption = window().windowTitle();
    const testsupport::NotFiles notFiles(scratch, QStringLiteral(".kvx"));
    ASSERT_TRUE(notFiles.made());
    for (const auto &entry : notFiles.entries()) {
        SCOPED_TRACE(entry.what);
        ui->clear();
        ui->openFile(entry.path);
        ui->answer(Answer::OK);
        window().OpenAlbum();
        // The file dialog and one refusal: nothing further is asked, and the connection of the
        // file opened earlier survives.
        ASSERT_EQ(ui->prompts().size(), 2u);
        EXPECT_EQ(ui->last().text, testsupport::NotFiles::refusal(QStringLiteral("family file"), entry));
        EXPECT_EQ(ui->last().style, mb::OKOnly);
        EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
        EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
        EXPECT_EQ(window().windowTitle(), caption);
        EXPECT_NE(setting(QStringLiteral("LastFamilyFile")), entry.path);
    }
    // Opening a named pipe can block until somebody opens its other end, so the kind of file has
    // to be found out without opening it.
    EXPECT_FALSE(notFiles.pipeWaitedOn());
}

TEST_F(FamilyFileCommands, NewCreatesTheFileRemembersItAndConfirmsUntilToldNotTo)
{
    const QString path = scratch.file(QStringLiteral("new.kvx"));
    ui->openFile(path);
    ui->modal([](QWidget *w) {
        auto *confirm = qobject_cast<album::frmNewAlbumConfirm *>(w);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Family File Creation Confirmation"));
        EXPECT_TRUE(confirm->form()->lblConfirm_0->text().startsWith(QStringLiteral("Congratulations!")));
        // The tick is what stores DontShow in the settings, and the next New goes by that setting.
        confirm->form()->chkDontShowAgain->click();
        confirm->form()->cmdOK->click();
    });
    window().CreateNewFamilyFile();

    const Prompt &dialog = ui->prompts().front();
    EXPECT_EQ(dialog.file.title, QStringLiteral("Create New Family File"));
    // New asks through an open dialog with a Create button; fileMustExist has to be off, or a name
    // not yet in use could not be entered.
    EXPECT_EQ(dialog.kind, Prompt::OpenFile);
    EXPECT_EQ(dialog.file.acceptLabel, QStringLiteral("Create"));
    EXPECT_EQ(dialog.file.filter, Filter);
    EXPECT_EQ(dialog.file.defaultExtension, QStringLiteral("kvx"));
    EXPECT_FALSE(dialog.file.fileMustExist);
    EXPECT_TRUE(dialog.file.hideReadOnly);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(store::session().blnFamilyFileOpen);
    EXPECT_EQ(window().windowTitle(), title() + QStringLiteral(" - new.kvx"));
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), path);
    EXPECT_EQ(setting(QStringLiteral("ShowNewAlbumConfirm")), QStringLiteral("DontShow"));
    EXPECT_TRUE(window().form()->mnuImportGEDCOM->isEnabled());

    // Ticked: the next New shows no confirmation.
    ui->clear();
    ui->openFile(scratch.file(QStringLiteral("second.kvx")));
    window().CreateNewFamilyFile();
    // The one prompt is the file dialog.
    EXPECT_EQ(ui->prompts().size(), 1u);

    // Cleared again: it comes back.
    ui->clear();
    ui->openFile(scratch.file(QStringLiteral("third.kvx")));
    ui->modal([](QWidget *w) {
        auto *confirm = qobject_cast<album::frmNewAlbumConfirm *>(w);
        // Two clicks leave the box unticked as it was, so OK must not write DontShow. The setting
        // emptied below is what brings this window back.
        confirm->form()->chkDontShowAgain->click();
        confirm->form()->chkDontShowAgain->click();
        confirm->form()->cmdOK->click();
    });
    setSetting(QStringLiteral("ShowNewAlbumConfirm"), QString());
    window().CreateNewFamilyFile();
    EXPECT_EQ(setting(QStringLiteral("ShowNewAlbumConfirm")), QString());
}

TEST_F(FamilyFileCommands, OpenMakesTheChosenFileTheOneInUse)
{
    const QString first = newFamilyFile(QStringLiteral("first.kvx"));
    const QString second = newFamilyFile(QStringLiteral("second.kvx"));
    openThroughMenu(first);
    platform::forms::Get<dialogs::frmPeople>(); // the picker, loaded for the first file
    openThroughMenu(second);

    const Prompt &dialog = ui->prompts().front();
    EXPECT_EQ(dialog.file.title, QStringLiteral("Open Existing Family File"));
    EXPECT_TRUE(dialog.file.fileMustExist);
    EXPECT_EQ(dialog.file.filter, Filter);
    EXPECT_EQ(dialog.file.defaultExtension, QStringLiteral("kvx"));
    EXPECT_TRUE(ui->messages().isEmpty());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, second);
    EXPECT_EQ(window().windowTitle(), title() + QStringLiteral(" - second.kvx"));
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), second);
    // The picker was loaded for the first file, so a change of file must unload it; kept, it could
    // go on showing people of the file before.
    EXPECT_FALSE(platform::forms::IsLoaded<dialogs::frmPeople>());
}

TEST_F(FamilyFileCommands, AFileThatIsNoFamilyFileLeavesThePreviousOneInUse)
{
    const QString good = newFamilyFile();
    openThroughMenu(good);
    const QString bad = scratch.write(QStringLiteral("notes.kvx"), "just some text, no database");
    ui->openFile(bad).answer(Answer::OK);
    window().OpenAlbum();

    ASSERT_EQ(ui->messages().size(), 1);
    // The failed attempt leaves its mark in strFamilyFilePath alone; the path in use, the caption
    // and the remembered file still belong to the good one.
    EXPECT_EQ(store::session().strFamilyFilePath, bad);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, good);
    EXPECT_EQ(window().windowTitle(), title() + QStringLiteral(" - family.kvx"));
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), good);
}

TEST_F(FamilyFileCommands, AFileWhosePicturesCannotBeReadSaysSoAndLeavesNoFileOpen)
{
    // Three kinds of damage with the start of the expected message. A table that is there but
    // unreadable, or lacks a column, counts as damaged; a missing table means that the file is no
    // album at all.
    const struct {
        const char *what;
        std::function<void(const QString &)> damage;
        QString message; // the start of it
    } cases[] = {
        {"a garbled page", [](const QString &path) { damagePictureTable(path); },
         QStringLiteral("is damaged: its picture records cannot be read.\r\n\r\n")},
        {"a column gone",
         [](const QString &path) { execute(path, QStringLiteral("ALTER TABLE AlbumTOC DROP COLUMN Title")); },
         QStringLiteral("is damaged: its picture records cannot be read.\r\n\r\n")},
        {"the table gone", [](const QString &path) { execute(path, QStringLiteral("DROP TABLE AlbumTOC")); },
         QStringLiteral("is not a photo album. ")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString good = newFamilyFile(QStringLiteral("good%1.kvx").arg(++n));
        addPictures(good, 2);
        openThroughMenu(good);
        ASSERT_EQ(album::rstAlbumTOC->recordCount(), 2);
        const QString damaged = newFamilyFile(QStringLiteral("damaged%1.kvx").arg(n));
        addPictures(damaged, 3);
        c.damage(damaged);
        ui->clear();
        ui->openFile(damaged).answer(Answer::OK);
        window().OpenAlbum();

        ASSERT_EQ(ui->messages().size(), 1);
        EXPECT_TRUE(ui->messages().first().contains(damaged + QLatin1Char(' ') + c.message))
            << ui->messages().first().toStdString();
        // n is 1 and 2 for the damaged files and 3 for the missing table, which is not held to
        // this title.
        if (n < 3) {
            EXPECT_EQ(ui->last().title, QStringLiteral("Damaged Family File"));
            // A message longer than its fixed wording carries the text of the error after it.
            EXPECT_GT(ui->messages().first().size(),
                      (QStringLiteral("The family file ") + damaged + QLatin1Char(' ') + c.message).size())
                << "the error itself is named";
        }
        EXPECT_EQ(ui->last().icon(), mb::Exclamation);
        // Unlike the text file in the test before, which leaves the earlier file in use, this
        // failure ends with no file open at all, and the commands follow. LastFamilyFile still
        // names the good file.
        EXPECT_FALSE(store::session().blnFamilyFileOpen);
        EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
        EXPECT_FALSE(album::rstAlbumTOC->isOpen()) << "no empty list stands for the file's pictures";
        EXPECT_EQ(window().form()->fraTOC->title(), QStringLiteral("Picture List"));
        EXPECT_EQ(window().windowTitle(), title());
        EXPECT_FALSE(window().form()->mnuImportGEDCOM->isEnabled());
        EXPECT_TRUE(window().form()->mnuFileOpen->isEnabled());
        EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), good);
    }
}

TEST_F(FamilyFileCommands, TheFixedDialogsCannotBeResized)
{
    using platform::forms::Get;
    for (QWidget *dialog : std::initializer_list<QWidget *>{
             &Get<album::frmOpenAlbumDialog>(), &Get<album::frmNewAlbumConfirm>(), &Get<album::frmAbout>(),
             &Get<album::frmProperties>()}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QApplication::processEvents();
        // Read after the events have been processed, when the layout has settled. Minimum and
        // maximum equal to this size leave resize() no room, so asking for twice the size changes
        // nothing.
        const QSize designed = dialog->size();
        EXPECT_EQ(dialog->minimumSize(), designed);
        EXPECT_EQ(dialog->maximumSize(), designed);
        dialog->resize(designed * 2);
        EXPECT_EQ(dialog->size(), designed);
        dialog->hide();
    }
}

TEST_F(FamilyFileCommands, SaveAsCopiesTheOpenFileAndGoesOnWithIt)
{
    const QString path = newFamilyFile();
    addPictures(path, 2);
    openThroughMenu(path);
    const QString copy = scratch.file(QStringLiteral("copy.kvx"));
    ui->saveFile(copy);
    window().mnuSaveFamilyFileAs_Click();

    // The save dialog is the last prompt, as a target that does not exist yet needs no question.
    const Prompt &dialog = ui->prompts().back();
    EXPECT_EQ(dialog.file.title, QStringLiteral("Save Family File As"));
    EXPECT_EQ(dialog.file.filter, Filter);
    EXPECT_EQ(dialog.file.defaultExtension, QStringLiteral("kvx"));
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), 2);
    // Save As writes a copy and stays with the original: neither the session nor the remembered
    // file moves to the copy.
    EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), path);
}

TEST_F(FamilyFileCommands, SaveAsOntoAnExistingFileAsksAndNoKeepsIt)
{
    const QString path = newFamilyFile();
    openThroughMenu(path);
    const QString existing = scratch.write(QStringLiteral("other.kvx"), "keep me");

    ui->saveFile(existing).answer(Answer::No);
    window().mnuSaveFamilyFileAs_Click();
    const Prompt &question = ui->last();
    EXPECT_EQ(question.text, existing + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
    EXPECT_EQ(question.title, QStringLiteral("Save Family File As"));
    EXPECT_EQ(question.buttons(), mb::YesNo);
    EXPECT_EQ(question.icon(), mb::Exclamation);
    // Button 2 of Yes and No is No, so a careless Enter key keeps the existing file.
    EXPECT_EQ(question.defaultButton(), 2);
    EXPECT_EQ(scratch.read(QStringLiteral("other.kvx")), QByteArray("keep me"));

    ui->saveFile(existing).answer(Answer::Yes);
    window().mnuSaveFamilyFileAs_Click();
    // A new family file holds one picture list query; finding it shows that the text file has been
    // replaced by a readable database.
    EXPECT_EQ(scalar(existing, QStringLiteral("SELECT COUNT(*) FROM PicListQueries")).toInt(), 1);
}

// Also under another of its names: a hard link, a link, a linked folder.
TEST_F(FamilyFileCommands, SaveAsRefusesTheOpenFileItself)
{
    const QString path = newFamilyFile();
    addPictures(path, 3);
    openThroughMenu(path);
    const QString hard = scratch.file(QStringLiteral("hard.kvx"));
    // A hard link is a second name of the same file with no target to resolve, so comparing paths,
    // even resolved ones, would not recognise it. Copying onto it would overwrite the open
    // database.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hard).constData()), 0);
    const QString soft = scratch.file(QStringLiteral("soft.kvx"));
    ASSERT_TRUE(QFile::link(path, soft));
    const QString folder = scratch.file(QStringLiteral("folder"));
    ASSERT_TRUE(QFile::link(QFileInfo(path).absolutePath(), folder));
    // The last name reaches the file through a linked folder, so its file name is the same and its
    // folder differs.
    for (const QString &name : {path, hard, soft, folder + u'/' + QFileInfo(path).fileName()}) {
        ui->clear();
        ui->saveFile(name).answer(Answer::OK);
        window().mnuSaveFamilyFileAs_Click();

        ASSERT_EQ(ui->messages().size(), 1) << name.toStdString();
        EXPECT_TRUE(
            ui->last().text.startsWith(name + QStringLiteral(" is the family file you are working on.")))
            << ui->last().text.toStdString();
        EXPECT_EQ(ui->last().title, QStringLiteral("Save Family File As"));
        // The three pictures are still there, so the file was not emptied on the way to the
        // refusal.
        EXPECT_EQ(scalar(path, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), 3);
        EXPECT_TRUE(QFileInfo(hard).isFile() && !QFileInfo(hard).isSymLink()) << "the other name stays";
        EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    }
}

TEST_F(FamilyFileCommands, WithNoFileOpenSaveAsSaysSoAndPropertiesStayEmpty)
{
    ui->answer(Answer::OK);
    window().mnuSaveFamilyFileAs_Click();
    EXPECT_EQ(ui->last().text, QStringLiteral("No family file is open."));
    EXPECT_EQ(ui->last().icon(), mb::Exclamation);

    // Nine empty boxes, one for each value that showProperties reads.
    EXPECT_EQ(showProperties(), QStringList(9, QString()));
}

TEST_F(FamilyFileCommands, AfterAFailedOpenTheCommandsActOnTheFileStillOpen)
{
    const QString path = newFamilyFile();
    addPictures(path, 1);
    openThroughMenu(path);
    ui->openFile(scratch.file(QStringLiteral("missing.kvx"))).answer(Answer::OK);
    window().OpenAlbum();
    // From here the two paths differ: a command that used strFamilyFilePath would look for
    // missing.kvx, whereas Properties and Save As have to take the open file.
    ASSERT_EQ(store::session().strFamilyFilePath, scratch.file(QStringLiteral("missing.kvx")));

    const QStringList values = showProperties();
    EXPECT_EQ(values[0], path);
    EXPECT_EQ(values[8], QStringLiteral("1"));

    const QString copy = scratch.file(QStringLiteral("copy.kvx"));
    ui->saveFile(copy);
    window().mnuSaveFamilyFileAs_Click();
    EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), 1);
}

TEST_F(FamilyFileCommands, PropertiesShowTheFileAndWhatItHolds)
{
    const QString path = newFamilyFile();
    addPictures(path, 4);
    openThroughMenu(path);

    QStringList values = showProperties();
    EXPECT_EQ(values[0], path);
    const qint64 size = QFileInfo(path).size();
    // The size is shown in kilobytes of 1024 bytes without rounding: 53248 bytes would read as 52.
    EXPECT_EQ(values[1].toDouble(), size / 1024.0);
    EXPECT_FALSE(values[2].isEmpty());
    EXPECT_FALSE(values[3].isEmpty());
    EXPECT_EQ(values.mid(4, 4), QStringList(4, QString())) << "no GEDCOM file was ever imported";
    EXPECT_EQ(values[8], QStringLiteral("4"));
    EXPECT_TRUE(IsLoaded<album::frmProperties>()) << "OK hides the window and keeps it";

    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE GenInfo SET GEDCOMFile = ?"),
                                            {QStringLiteral("cats.ged")});
    store::session().cnnFamilyFile->execute(QStringLiteral("INSERT INTO Indi (Id) VALUES (1), (2)"));
    store::session().cnnFamilyFile->execute(QStringLiteral("INSERT INTO Fam (Id) VALUES (1)"));
    // The window is still loaded from the first run, so its boxes have to be filled again when it
    // is shown. With a GEDCOM name but no import date the date box reads N/A; without a GEDCOM
    // name all four boxes were empty.
    values = showProperties();
    EXPECT_EQ(values.mid(4, 4), (QStringList{QStringLiteral("cats.ged"), QStringLiteral("N/A"),
                                             QStringLiteral("2"), QStringLiteral("1")}));

    // A long path keeps its start and its file name, and the tool tip has it whole.
    const QString longPath = QStringLiteral("/home/someone/Documents/Genealogy/Exports/From the old "
                                            "program/Second attempt/the-whole-family.ged");
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE GenInfo SET GEDCOMFile = ?"), {longPath});
    values = showProperties();
    const Ui::frmProperties &p = properties();
    EXPECT_EQ(p.txtGEDCOMFilename->toolTip(), longPath);
    // The path is shortened in the middle, with U+2026 for the part left out. The width check
    // below measures the shortened text in the box's own font.
    EXPECT_TRUE(values[4].startsWith(QStringLiteral("/home/"))) << values[4].toStdString();
    EXPECT_TRUE(values[4].endsWith(QStringLiteral("family.ged"))) << values[4].toStdString();
    EXPECT_TRUE(values[4].contains(QChar(0x2026)));
    EXPECT_LE(p.txtGEDCOMFilename->fontMetrics().horizontalAdvance(values[4]), p.txtGEDCOMFilename->width());

    // Every label stands clear of its value.
    for (const QLabel *label : p.lblGedcomLabel_1->parentWidget()->findChildren<QLabel *>()) {
        SCOPED_TRACE(label->text().toStdString());
        // The measured text counts, not the label's width: x plus text width plus a gap of 4
        // pixels has to stay left of the value boxes. A label at x 10 with 80 pixels of text
        // reaches 94.
        EXPECT_LT(label->x() + label->fontMetrics().horizontalAdvance(label->text()) + 4,
                  p.txtIndiCount->x());
    }
}

TEST_F(FamilyFileCommands, TheSampleFileIsCopiedThenOpenedWithItsFullPathInTheCaption)
{
    // The sample is looked for in the program folder, which SetUp points at the scratch folder.
    const QString sample = newFamilyFile(QStringLiteral("dododiro.kvx"));
    addPictures(sample, 2);
    ui->answer(Answer::OK);
    window().OpenTestDB();

    const Prompt &note = ui->last();
    EXPECT_EQ(note.title, QStringLiteral("Opening Test File"));
    EXPECT_EQ(note.icon(), mb::Information);
    EXPECT_TRUE(note.text.startsWith(QStringLiteral("You are going to open the test family file,\r\n\r\n") +
                                     sample + QStringLiteral(". \r\n\r\nYou may modify it at your will")));
    EXPECT_TRUE(note.text.endsWith(QStringLiteral("with extension '.kvx'.")));

    // The pattern fits a name with the time of day for its extension, such as dododiro.14_05_33;
    // the time itself is not known to the test.
    const QStringList copies = QDir(scratch.path()).entryList({QStringLiteral("dododiro.*_*_*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(note.text.contains(scratch.file(copies.first())));
    EXPECT_EQ(scalar(scratch.file(copies.first()), QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(),
              2);
    // The sample itself is opened, not the copy. The caption has the full path, where Open shows
    // the file name alone.
    EXPECT_EQ(store::session().strOpenFamilyFilePath, sample);
    EXPECT_EQ(window().windowTitle(), title() + QStringLiteral(" - ") + sample);
    EXPECT_EQ(setting(QStringLiteral("LastFamilyFile")), sample);
}

TEST_F(FamilyFileCommands, AMissingSampleFileIsReported)
{
    // Nothing has been put in the program folder, so the search for the sample fails.
    ui->answer(Answer::OK);
    window().OpenTestDB();
    EXPECT_EQ(ui->last().text, QStringLiteral("Couldn't find test family file ") +
                                   scratch.file(QStringLiteral("dododiro.kvx")) + QStringLiteral("."));
    EXPECT_EQ(ui->last().icon(), mb::Exclamation);
    EXPECT_FALSE(store::session().blnFamilyFileOpen);
}

TEST_F(FamilyFileCommands, AboutShowsTitleVersionAndCreditsAndSystemInfoIsUnavailable)
{
    ui->modal([](QWidget *w) {
        auto *about = qobject_cast<album::frmAbout *>(w);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About ") + platform::app::title());
        EXPECT_EQ(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
                  QStringLiteral("Version ") + platform::app::versionText());
        // This click raises the message while About is still open, which is why its answer is
        // queued before the menu item is triggered.
        about->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
        about->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    ui->answer(Answer::OK);
    window().form()->mnuAbout->trigger();
    EXPECT_EQ(ui->last().text, QStringLiteral("System Information Is Unavailable At This Time"));
    // OK unloads About, whereas Properties stays loaded and is merely hidden.
    EXPECT_FALSE(IsLoaded<album::frmAbout>());
}

// A window whose pending record stores as the test says.
class AlbumWithPanel : public album::frmAlbum {
public:
    bool stores = true;
    int applied = 0;
    // Takes the place of the real storing: it counts the calls and, on success, locks the record,
    // which ends the editing. With stores false the record stays unlocked and the caller gets
    // false, as after a failed save.
    bool Apply() override
    {
        ++applied;
        if (stores)
            LockPicRec();
        return stores;
    }
};

class Closing : public AlbumTest {
protected:
    void editAndClose(AlbumWithPanel &w)
    {
        const QString path = newFamilyFile(QStringLiteral("closing%1.kvx").arg(++m_files));
        ASSERT_TRUE(store::OpenFamilyFile(path));
        // Loaded as a witness: whether it is still loaded afterwards tells whether the closing
        // went as far as unloading the other windows.
        platform::forms::Get<album::frmAbout>();
        w.show();
        // Unlocking the record makes it pending, and that is what brings up the question when the
        // window closes.
        w.UnlockPicRec();
        w.close();
    }
    int m_files = 0;
};

TEST_F(Closing, TheSaveQuestionDecidesWhetherTheWindowCloses)
{
    struct Case {
        Answer answer;
        bool stores;
        bool closes;
        int applied;
    };
    // Cancel keeps the window; No closes it without storing; Yes closes it if Apply succeeds, and
    // a failed Apply keeps it open so that the entries are not lost.
    for (const Case c : {Case{Answer::Cancel, true, false, 0}, Case{Answer::No, true, true, 0},
                         Case{Answer::Yes, true, true, 1}, Case{Answer::Yes, false, false, 1}}) {
        AlbumWithPanel w;
        w.stores = c.stores;
        ui->answer(c.answer);
        editAndClose(w);
        const Prompt &q = ui->last();
        EXPECT_EQ(q.text,
                  QStringLiteral("You were in the process of adding or modifying a record. Do you want "
                                 "to save your changes?"));
        EXPECT_EQ(q.title, QStringLiteral("Saving the changes"));
        EXPECT_EQ(q.buttons(), mb::YesNoCancel);
        EXPECT_EQ(q.icon(), mb::Question);
        EXPECT_EQ(q.defaultButton(), 1);
        EXPECT_EQ(w.applied, c.applied);
        EXPECT_EQ(w.isVisible(), !c.closes) << int(c.answer);
        // Edit mode ends when Apply has locked the record. After No the window closes with the
        // mode still on, since nothing locked it: closes is true, and the answer No makes the
        // expected value true.
        EXPECT_EQ(w.recordPanel().editMode(), !c.closes || c.answer == Answer::No);
        // Closing unloads every other window and closes the family file.
        EXPECT_EQ(IsLoaded<album::frmAbout>(), !c.closes);
        EXPECT_EQ(store::session().cnnFamilyFile->isOpen(), !c.closes);
        TearDown();
        SetUp();
    }
}

TEST_F(Closing, WithNothingPendingTheWindowClosesWithoutAQuestion)
{
    AlbumWithPanel w;
    const QString path = newFamilyFile();
    ASSERT_TRUE(store::OpenFamilyFile(path));
    w.show();
    // No record has been unlocked, so Exit must close the window and the family file without a
    // prompt.
    w.form()->mnuExit->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
}

} // namespace
} // namespace albumtest
