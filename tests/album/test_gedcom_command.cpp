/*
 * Runs the GEDCOM import of the album window from its menu action and checks what it asks, what it
 * stores and what state it leaves. Tests queue their answers first, then trigger the action and
 * read back three things: the prompts recorded by ui, the family file by SQL, and the shared store
 * session. Where an earlier import matters, importFirst makes one and forgets its prompts, so
 * later counts begin at zero. Failure tests also check that the recorded file name, the
 * individuals and the open connection survive.
 */
#include "tests/album/album_fixture.h"
#include "tests/support/not_files.h"
#include "tests/support/other_user.h"
#include "ui_frmAlbum.h"

#include "platform/app/settings.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/name_index.h"
#include "store/progress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace albumtest {
namespace {

using platform::Answer;
using testsupport::Prompt;
namespace mb = platform::mb;

// The expected texts are compared whole, so the line ends count. The warning about gaps in a file
// is the exception here: it is expected with bare line feeds.
const QString crlf = QStringLiteral("\r\n");

// 43 individuals.
QString sharedGedcom()
{
    return testsupport::testDataPath(QStringLiteral("gedcom/small/RelationshipTest.ged"));
}

// Two line ends in a row leave an empty line between the paragraphs. Both paths go in exactly as
// given, so a caller passes the spelling that the command itself would show.
QString backupNotice(const QString &familyFile, const QString &backup)
{
    return QStringLiteral("You are going to rewrite the genealogical information in your family file, ") +
           crlf + crlf + familyFile + crlf + crlf +
           QStringLiteral("Therefore Kelvoran will now create a backup family file, ") + crlf + crlf +
           backup + crlf + crlf +
           QStringLiteral(
               "If in the future you will want to use this backup file, you will have to change its "
               "extension to \".kvx\".");
}

// Both paths are followed by a full stop that is no part of the name. The text is compared to the
// letter, so a change of wording in the program has to be repeated here.
QString conflictQuestion(const QString &chosen, const QString &previous)
{
    return QStringLiteral("You are going to import GEDCOM file:") + crlf + crlf + chosen +
           QStringLiteral(".") + crlf + crlf +
           QStringLiteral("The current family file already contains information from the following GEDCOM "
                          "file:") +
           crlf + crlf + previous + QStringLiteral(".") + crlf + crlf +
           QStringLiteral(
               "If the new GEDCOM file contains a different family (e.g., originates from a "
               "different Family Tree Maker\u00AE file), you may get unpredicatable results. We "
               "recommend that you import this GEDCOM file into a new family file. To do so, click "
               "No and go to File > New Family File. ") +
           crlf + crlf + QStringLiteral("Press Yes to continue the import, No to quit the import.");
}

// Holds what the tests need for an import: an open family file, small GEDCOM files written on the
// spot, the command run with scripted answers, and readers for what was stored. The readers take a
// path, so they serve a backup or a moved file as well as the open one.
class GedcomCommand : public AlbumTest {
protected:
    // A new family file, open as after File > Open.
    QString openFamilyFile(const QString &name = QStringLiteral("family.kvx"))
    {
        const QString path = newFamilyFile(name);
        // The session is filled in by hand here, since no Open command runs: the chosen path
        // before the opening, the open flag after it.
        store::session().strFamilyFilePath = path;
        EXPECT_TRUE(store::OpenFamilyFile(path));
        store::session().blnFamilyFileOpen = true;
        // Brings the window into step with the session. The first test relies on the import menu
        // item being enabled from here on.
        window().EnableUpperHalf();
        return path;
    }
    QString writeGedcom(const QString &name, const QStringList &records)
    {
        const QString path = scratch.file(name);
        // The name may contain a folder, as in other/small.ged, which has to exist before the file
        // can be created.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("0 HEAD\r\n1 CHAR UTF-8\r\n" + records.join(QString()) + "0 TRLR\r\n").toUtf8());
        return path;
    }
    // Two individuals.
    QString smallGedcom(const QString &name = QStringLiteral("small.ged"))
    {
        return writeGedcom(name, {QStringLiteral("0 @I1@ INDI\r\n1 NAME Ann /Brook/\r\n"),
                                  QStringLiteral("0 @I2@ INDI\r\n1 NAME Carl /Dane/\r\n")});
    }
    // The command as the File menu runs it: the dialog answered with path,
    // then the message boxes in order.
    void importThroughMenu(const std::optional<QString> &path, std::initializer_list<Answer> answers = {})
    {
        // Without a value the dialog counts as cancelled.
        ui->openFile(path);
        for (const Answer a : answers)
            ui->answer(a);
        // The answers have to be queued by now, because the prompts come up while the action runs.
        // The tests read the results as soon as this returns.
        window().form()->mnuImportGEDCOM->trigger();
    }
    // Null as long as no import has been recorded, which is how a failed first import is told from
    // a finished one.
    QVariant gedcomFileOf(const QString &familyFile)
    {
        return scalar(familyFile, QStringLiteral("SELECT GEDCOMFile FROM GenInfo"));
    }
    QVariant importDateOf(const QString &familyFile)
    {
        return scalar(familyFile, QStringLiteral("SELECT ImportDate FROM GenInfo"));
    }
    // An import replaces the individuals rather than adding to them, so this is the count of the
    // last file imported: 43 followed by a file of 2 gives 2, not 45.
    int individualsOf(const QString &familyFile)
    {
        return scalar(familyFile, QStringLiteral("SELECT COUNT(*) FROM Indi")).toInt();
    }
    static QString gedcomFolderSetting()
    {
        return platform::app::GetSetting(QStringLiteral("GEDCOM"), QStringLiteral("GedcomPath"));
    }
    // A first import, its prompts forgotten.
    void importFirst(const QString &familyFile, const QString &gedcom)
    {
        // No message box is answered, since a first import without trouble shows the file dialog
        // alone.
        importThroughMenu(gedcom);
        // A failed assertion leaves this helper but not the test that called it. The prompts are
        // then not cleared, and the counts that follow in the test are off as well.
        ASSERT_EQ(gedcomFileOf(familyFile).toString(), gedcom);
        ui->clear();
    }
    void SetUp() override
    {
        AlbumTest::SetUp();
        // The folder is kept in the settings, not in the family file, so a value from another test
        // would show up as the initial folder of the dialog.
        platform::app::SaveSetting(QStringLiteral("GEDCOM"), QStringLiteral("GedcomPath"), QString());
    }
};

TEST_F(GedcomCommand, FirstImportAsksNothingRecordsTheFileAndReopensTheFamilyFile)
{
    const QString family = openFamilyFile();
    ASSERT_TRUE(window().form()->mnuImportGEDCOM->isEnabled());
    const QString gedcom = sharedGedcom();
    // The second of slack on either side allows for a date stored without fractions. An import at
    // 5.7 seconds gives a lower bound of 4.7, and a stored 5 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    importThroughMenu(gedcom);

    // One prompt, the dialog, means that neither the notice of a backup nor a question came up.
    ASSERT_EQ(ui->prompts().size(), 1u);
    const Prompt &dialog = ui->prompts().front();
    EXPECT_EQ(dialog.kind, Prompt::OpenFile);
    EXPECT_EQ(dialog.file.title, QStringLiteral("Select GEDCOM file"));
    EXPECT_EQ(dialog.file.filter, QStringLiteral("GEDCOM file (*.ged) | *.ged"));
    EXPECT_TRUE(dialog.file.fileMustExist);
    EXPECT_TRUE(dialog.file.hideReadOnly);
    // Empty because SetUp cleared the setting and nothing has been imported since.
    EXPECT_TRUE(dialog.file.initialFolder.isEmpty());

    EXPECT_EQ(gedcomFileOf(family).toString(), gedcom);
    const QDateTime imported = importDateOf(family).toDateTime();
    EXPECT_GE(imported, before);
    EXPECT_LE(imported, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(individualsOf(family), 43);
    // The family file held no GEDCOM information yet, and in that case no backup is made.
    EXPECT_FALSE(QFileInfo::exists(store::BackupFilePath(family)));
    EXPECT_EQ(gedcomFolderSetting(), QFileInfo(gedcom).absolutePath());

    // The import ends with the family file open again in the same session, so the rest of the
    // window can go on using the connection.
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, family);
    EXPECT_TRUE(store::session().blnFamilyFileOpen);
    // The index of names reads the new individuals.
    ASSERT_TRUE(store::OpenNameIndex());
    EXPECT_EQ(store::session().rstIndex->recordCount(), 43);
}

TEST_F(GedcomCommand, TheSameFileAgainMakesTheBackupAndAsksNothing)
{
    const QString family = openFamilyFile();
    const QString gedcom = smallGedcom();
    importFirst(family, gedcom);
    // The backup lies beside the family file and differs from it in the extension alone:
    // family.kvx gives family.kvb.
    const QString backup = scratch.file(QStringLiteral("family.kvb"));
    QFile stale(backup);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // This text is no database, so the queries on the backup further down can succeed only if the
    // import has replaced the file.
    stale.write("an older backup");
    stale.close();
    // Added after the first import, so that finding two entries in the backup shows it was copied
    // from the present state of the file and holds more than the GEDCOM data.
    addPictures(family, 2);

    importThroughMenu(gedcom, {Answer::OK});

    // The dialog and the notice. The recorded GEDCOM path equals the chosen one, so no question
    // about a conflict follows.
    ASSERT_EQ(ui->prompts().size(), 2u);
    const Prompt &notice = ui->prompts().back();
    EXPECT_EQ(notice.kind, Prompt::MsgBox);
    EXPECT_EQ(notice.text, backupNotice(family, backup));
    EXPECT_EQ(notice.title, QStringLiteral("Creating Backup Family File"));
    EXPECT_EQ(notice.buttons(), mb::OKOnly);
    EXPECT_EQ(notice.icon(), mb::Information);
    // The copy replaced the older one and holds the file as it was.
    EXPECT_EQ(gedcomFileOf(backup).toString(), gedcom);
    EXPECT_EQ(individualsOf(backup), 2);
    EXPECT_EQ(scalar(backup, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), 2);
    // Still two after importing the same two individuals again, not four.
    EXPECT_EQ(individualsOf(family), 2);
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
}

TEST_F(GedcomCommand, AnotherFileBringsTheConflictQuestion)
{
    struct Case {
        Answer answer;
        bool imports;
    };
    // Each answer gets a family file of its own, so both rounds start from the 43 individuals of a
    // first import.
    for (const Case &c : {Case{Answer::No, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(c.imports ? "Yes" : "No");
        const QString family =
            openFamilyFile(c.imports ? QStringLiteral("yes.kvx") : QStringLiteral("no.kvx"));
        const QString first = sharedGedcom();
        importFirst(family, first);
        const QVariant firstDate = importDateOf(family);
        // It lies in a subfolder, so that the folder setting can show whether this file or the
        // first one was recorded.
        const QString other = smallGedcom(QStringLiteral("other/small.ged"));

        // The order matters: the notice of the backup comes before the question, so OK must be
        // queued ahead of the answer under test.
        importThroughMenu(other, {Answer::OK, c.answer});

        ASSERT_EQ(ui->prompts().size(), 3u);
        const Prompt &question = ui->prompts().back();
        EXPECT_EQ(question.text, conflictQuestion(other, first));
        EXPECT_EQ(question.title, QStringLiteral("Potential GEDCOM File Conflict"));
        EXPECT_EQ(question.buttons(), mb::YesNo);
        EXPECT_EQ(question.icon(), mb::Critical);
        // The second of the two buttons, No, is the default, so pressing Enter without reading
        // does not start the import.
        EXPECT_EQ(question.defaultButton(), 2);
        // Holds for both answers, because the backup is made before the question is put. No stops
        // the import but leaves the backup behind.
        EXPECT_TRUE(QFileInfo::exists(store::BackupFilePath(family)));
        if (c.imports) {
            EXPECT_EQ(gedcomFileOf(family).toString(), other);
            EXPECT_EQ(individualsOf(family), 2);
            EXPECT_EQ(gedcomFolderSetting(), QFileInfo(other).absolutePath());
        } else {
            // After No the name, the date, the individuals and the folder setting are all those of
            // the first import.
            EXPECT_EQ(gedcomFileOf(family).toString(), first);
            EXPECT_EQ(importDateOf(family), firstDate);
            EXPECT_EQ(individualsOf(family), 43);
            EXPECT_EQ(gedcomFolderSetting(), QFileInfo(first).absolutePath());
        }
        ui->clear();
    }
}

TEST_F(GedcomCommand, TheSameFileSpelledAnotherWayCountsAsAnother)
{
    const QString family = openFamilyFile();
    const QString gedcom = smallGedcom();
    importFirst(family, gedcom);
    // It leads to the same file on disk, but the text of the path differs. The command compares
    // the recorded path as text and does not resolve it first.
    const QString spelled = scratch.path() + QStringLiteral("/./small.ged");

    importThroughMenu(spelled, {Answer::OK, Answer::No});

    EXPECT_EQ(ui->last().title, QStringLiteral("Potential GEDCOM File Conflict"));
    EXPECT_EQ(gedcomFileOf(family).toString(), gedcom);
}

TEST_F(GedcomCommand, CancellingTheChoiceChangesNothing)
{
    const QString family = openFamilyFile();
    const QString gedcom = smallGedcom();
    importFirst(family, gedcom);
    const QVariant date = importDateOf(family);

    importThroughMenu(std::nullopt);

    // The dialog itself. The prompts of the first import were cleared, so nothing else is counted.
    EXPECT_EQ(ui->prompts().size(), 1u);
    EXPECT_TRUE(ui->messages().isEmpty());
    // Neither the first import nor the cancelled one makes a backup.
    EXPECT_FALSE(QFileInfo::exists(store::BackupFilePath(family)));
    EXPECT_EQ(gedcomFileOf(family).toString(), gedcom);
    EXPECT_EQ(importDateOf(family), date);
}

TEST_F(GedcomCommand, AFailedImportLeavesTheFamilyFileAsItWas)
{
    const QString family = openFamilyFile();
    const QString good = smallGedcom();
    importFirst(family, good);
    const QVariant date = importDateOf(family);
    const struct {
        QString file;
        QString says;
    } cases[] = {
        {writeGedcom(QStringLiteral("dup.ged"), {QStringLiteral("0 @I1@ INDI\r\n1 NAME A /B/\r\n"),
                                                 QStringLiteral("0 @I1@ INDI\r\n1 NAME C /D/\r\n")}),
         QStringLiteral("duplicate entry for individual ID # 1 ")},
        {[this] {
             // Written by hand, because writeGedcom would put in the very header that this case
             // has to lack. The lambda is called at once and yields the path.
             const QString path = scratch.file(QStringLiteral("nohead.ged"));
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("0 @I1@ INDI\r\n1 NAME A /B/\r\n0 TRLR\r\n");
             return path;
         }(),
         QStringLiteral("HEAD")},
        {writeGedcom(QStringLiteral("huge.ged"),
                     {QStringLiteral("0 @I1@ INDI\r\n1 FAMS @F99999999999@\r\n")}),
         QStringLiteral("@F99999999999@ (line 4), a number too large for this program")},
        {writeGedcom(QStringLiteral("empty.ged"), {}),
         QStringLiteral("holds no individual that can be imported: it has no individual record (INDI)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // OK for the notice of the backup, Yes for the conflict, since the name differs from the
        // recorded one, and OK for the error. With the dialog that makes four prompts.
        importThroughMenu(c.file, {Answer::OK, Answer::Yes, Answer::OK});

        ASSERT_EQ(ui->prompts().size(), 4u);
        EXPECT_TRUE(ui->last().text.contains(c.says)) << ui->last().text.toStdString();
        // All the cases share one family file, so a case that left a trace would also spoil the
        // ones after it.
        EXPECT_EQ(gedcomFileOf(family).toString(), good);
        EXPECT_EQ(importDateOf(family), date);
        EXPECT_EQ(individualsOf(family), 2);
        // A failed import has to open the family file again too, not just a finished one.
        EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
        EXPECT_EQ(store::session().strOpenFamilyFilePath, family);
        ui->clear();
    }
}

// What is no file is refused before the backup and the questions, and
// nothing waits on a pipe.
TEST_F(GedcomCommand, WhatIsNoFileIsRefusedBeforeAnythingElse)
{
    const QString family = openFamilyFile();
    const QString good = smallGedcom();
    importFirst(family, good);
    // Makes entries under names ending in .ged that are no regular files. The assertion below
    // stops the test if they could not be set up.
    const testsupport::NotFiles notFiles(scratch, QStringLiteral(".ged"));
    ASSERT_TRUE(notFiles.made());
    for (const auto &entry : notFiles.entries()) {
        SCOPED_TRACE(entry.what);
        importThroughMenu(entry.path, {Answer::OK});
        // The dialog and the refusal. A family file with an earlier import would otherwise bring
        // the notice first, so its absence shows that the check comes before the backup.
        ASSERT_EQ(ui->prompts().size(), 2u);
        EXPECT_EQ(ui->last().text, testsupport::NotFiles::refusal(QStringLiteral("GEDCOM file"), entry));
        EXPECT_FALSE(QFileInfo::exists(store::BackupFilePath(family)));
        EXPECT_EQ(gedcomFileOf(family).toString(), good);
        EXPECT_EQ(individualsOf(family), 2);
        EXPECT_EQ(store::session().strOpenFamilyFilePath, family);
        ui->clear();
    }
    // Asked once after the loop, so it covers all the entries tried.
    EXPECT_FALSE(notFiles.pipeWaitedOn());
}

// A file that lacks what it refers to is imported all the same, and the one
// warning says what it lacks before the family file is opened again.
TEST_F(GedcomCommand, AnImportWithGapsIsKeptAndSaysWhatTheFileLacks)
{
    const QString family = openFamilyFile();
    // @F1@ and @I1@ are in the file, while @F5208@ and @I3@ are only referred to. The warning must
    // name the last two and leave out the first two.
    const QString gapped = writeGedcom(QStringLiteral("gapped.ged"),
                                       {QStringLiteral("0 @I1@ INDI\r\n1 NAME Ann /Brook/\r\n"
                                                       "1 FAMS @F5208@\r\n1 FAMS @F1@\r\n"),
                                        QStringLiteral("0 @F1@ FAM\r\n1 WIFE @I1@\r\n1 CHIL @I3@\r\n")});

    importThroughMenu(gapped, {Answer::OK});

    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_EQ(
        ui->last().text.toStdString(),
        "The GEDCOM file has been imported, but not all of it:\n\n"
        "The file refers to 1 family that it does not hold (@F5208@). The web site build will stop at the "
        "first of them that an individual is a spouse in.\n\n"
        "The file refers to 1 individual that it does not hold (@I3@).");
    EXPECT_EQ(gedcomFileOf(family).toString(), gapped);
    // The missing child does not become an individual of its own: only Ann is stored.
    EXPECT_EQ(individualsOf(family), 1);
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, family);
}

TEST_F(GedcomCommand, AFailedFirstImportRecordsNothing)
{
    const QString family = openFamilyFile();
    const QString broken = scratch.file(QStringLiteral("empty.ged"));
    // Opening for writing creates the file with no bytes in it. The temporary object closes it at
    // the end of the statement, before the import reads it.
    QFile(broken).open(QIODevice::WriteOnly);

    importThroughMenu(broken, {Answer::OK});

    EXPECT_EQ(ui->messages().size(), 1);
    // Null, not an empty text: the name is recorded only when an import succeeds.
    EXPECT_TRUE(gedcomFileOf(family).isNull());
    EXPECT_FALSE(QFileInfo::exists(store::BackupFilePath(family)));
}

TEST_F(GedcomCommand, TheDialogStartsInTheFolderChosenLastWhicheverFileIsOpen)
{
    const QString first = openFamilyFile(QStringLiteral("first.kvx"));
    importFirst(first, sharedGedcom());
    EXPECT_EQ(gedcomFolderSetting(), QFileInfo(sharedGedcom()).absolutePath());

    // This family file has seen no import, so the folder offered can come only from the setting
    // left by the first one.
    openFamilyFile(QStringLiteral("second.kvx"));
    importThroughMenu(std::nullopt);

    EXPECT_EQ(ui->last().file.initialFolder, QFileInfo(sharedGedcom()).absolutePath());
}

TEST_F(GedcomCommand, ABackupOntoTheOpenFileItselfIsRefusedAndNothingIsImported)
{
    // Its backup name is its own name.
    const QString family = openFamilyFile(QStringLiteral("family.kvb"));
    const QString gedcom = smallGedcom();
    importFirst(family, gedcom);
    // With its single individual, this file would change the count from 2 to 1 if it were imported
    // after all.
    const QString other = writeGedcom(QStringLiteral("one.ged"), {QStringLiteral("0 @I9@ INDI\r\n")});

    importThroughMenu(other, {Answer::OK, Answer::OK});

    // The dialog, the notice and the refusal. The chosen file differs from the recorded one, yet
    // no conflict question comes, because the failed backup ends the command before it.
    ASSERT_EQ(ui->prompts().size(), 3u);
    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("open family file itself")))
        << ui->last().text.toStdString();
    EXPECT_EQ(gedcomFileOf(family).toString(), gedcom);
    EXPECT_EQ(individualsOf(family), 2);
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
}

// The family file an import rewrites lies in a folder that others may
// write, sticky or not, or open to a group that is not the user's own:
// another user's link under its backup's name is refused as every writer
// refuses it, nothing is written where it leads, and nothing is imported.
TEST_F(GedcomCommand, AnotherUsersLinkAtTheBackupsNameBelowAFolderOthersMayWriteIsRefused)
{
    // Giving a file or link to another user takes root's rights, so for other users the test is
    // skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    constexpr gid_t Users = 100;
    // The modes are octal: 01777 lets everyone write but has the sticky bit, 0777 lets everyone
    // write without it, and 0775 gives writing to the owner and the group alone.
    struct Case {
        const char *folder;
        mode_t mode;
        gid_t group;
    };
    // Away from the scratch folders of /tmp, which all are below a shared one.
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/import-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    // If a folder further up were open to others, a refusal would no longer show that the folder
    // made for the case had caused it.
    if (testsupport::belowFolderOthersMayWrite(base.path()))
        GTEST_SKIP() << "the test's own folder lies below a folder others may write";
    const QString gedcom = smallGedcom();
    const QString other = writeGedcom(QStringLiteral("one.ged"), {QStringLiteral("0 @I9@ INDI\r\n")});
    for (const Case &c : {Case{"sticky", 01777, 0}, Case{"open", 0777, 0}, Case{"group", 0775, Users}}) {
        SCOPED_TRACE(c.folder);
        const QString folder = base.path() + u'/' + QLatin1String(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, c.group), 0);
        // Set explicitly, because the mode of a newly made folder is narrowed by the umask of the
        // process.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const QString family = openFamilyFile(folder + QStringLiteral("/family.kvx"));
        importFirst(family, gedcom);
        // The link will lead here. The file lies outside the folder under test and holds a known
        // text, so anything written through the link would show.
        const QString mine =
            scratch.write(QStringLiteral("home/") + QLatin1String(c.folder) + QStringLiteral(".txt"), "mine");
        const QString backup = store::BackupFilePath(family);
        // Planted after the first import, which makes no backup, and before the second, which
        // tries to write to this name.
        ASSERT_TRUE(testsupport::plantLink(mine, backup, testsupport::Nobody));

        importThroughMenu(other, {Answer::OK, Answer::OK});

        // The file dialog, the notice of the backup, and its refusal.
        ASSERT_EQ(ui->prompts().size(), 3u);
        EXPECT_EQ(ui->last().text, backup + QStringLiteral(" is a link"));
        // Read by its own name, not through the link, to see that its contents were left alone.
        EXPECT_EQ(scratch.read(QStringLiteral("home/") + QLatin1String(c.folder) + QStringLiteral(".txt")),
                  QByteArray("mine"));
        EXPECT_EQ(gedcomFileOf(family).toString(), gedcom);
        EXPECT_EQ(individualsOf(family), 2);
        ui->clear();
    }
}

// Moves the family file away as the importer closes its progress window,
// after the import was stored.
class FileMover final : public store::Progress {
public:
    FileMover(QString from, QString to) : m_from(std::move(from)), m_to(std::move(to)) {}
    // The importer calls this when its data is already stored but the family file is not yet open
    // again, which is the moment the test needs.
    void unload() override { EXPECT_TRUE(QFile::rename(m_from, m_to)); }

private:
    QString m_from, m_to;
};

TEST_F(GedcomCommand, AFamilyFileThatCannotBeReopenedLeavesNoFileOpen)
{
    const QString family = openFamilyFile();
    const QString moved = scratch.file(QStringLiteral("moved.kvx"));
    // Must be installed before the import starts. The ownership passes to the store, so the test
    // keeps no pointer to it.
    store::installProgress(std::make_unique<FileMover>(family, moved));
    const QString gedcom = smallGedcom();

    importThroughMenu(gedcom, {Answer::OK});

    EXPECT_EQ(ui->messages().size(), 1);
    // With nothing to open again, connection, path, flag and menu must all agree that no file is
    // open. A flag left set would let commands run against a closed connection.
    EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
    EXPECT_TRUE(store::session().strOpenFamilyFilePath.isEmpty());
    EXPECT_FALSE(store::session().blnFamilyFileOpen);
    EXPECT_FALSE(window().form()->mnuImportGEDCOM->isEnabled());
    // The import itself was not undone: the moved file holds the recorded name.
    EXPECT_EQ(gedcomFileOf(moved).toString(), gedcom);
}

} // namespace
} // namespace albumtest
