// Opening family files: the version compare, the backup question, the
// upgrade chain with its version stamp, and every failure.

#include "tests/store/store_fixture.h"
#include "tests/support/linked_folder.h"
#include "tests/support/other_user.h"

#include "store/familyfile.h"
#include "store/session.h"
#include "platform/app/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace storetest {
namespace {

using platform::Answer;
using platform::ado::Catalog;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::TableDef;
using store::UpgradeChain;
namespace mb = platform::mb;

// The bounds stand in the ascending order of VersionBelow, where a text comes before its own
// extensions: "2.2" before "2.2.9900". Several tests rely on that order when they cut the list
// with mid() or name its last two entries.
const QStringList realBounds = {"2.1",      "2.1.2",    "2.2",      "2.2.9900",
                                "2.2.9910", "2.2.9920", "2.2.9930", "2.2.9940"};

// Built from the build's version macros, so the expected stamp follows a version change. The tests
// of a current file need it not to be below the last bound in realBounds.
QString programVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(KELVORAN_VERSION_MAJOR)
        .arg(KELVORAN_VERSION_MINOR)
        .arg(KELVORAN_VERSION_REVISION);
}

// Compared with the prompt as a whole, so the double blank before "First" and the \r\n pairs
// count. The path appears twice.
QString backupQuestion(const QString &path)
{
    return "Your family file '" + path +
           "' was created with an earlier version of Kelvoran. We are going to upgrade this file to the "
           "current "
           "version of Kelvoran.  First we are going to back up this file. \r\n\r\nClick Yes to back up, No "
           "to "
           "skip the backup, Cancel not to open '" +
           path + "'";
}

QString backupConfirmation(const QString &backup)
{
    return "Your family file was backed up to '" + backup +
           "'.\r\n\r\nIf in the future you will want to use this backup file, you will have to change its "
           "extension to \".kvx\".";
}

TEST(VersionCompare, AsTextFromTheLeftIgnoringCase)
{
    struct Case {
        const char *version;
        const char *bound;
        bool below;
    };
    // Characters are compared, not numbers: "2.10" is below "2.2" because "1" comes before "2" in
    // the third place. Equal texts are not below each other, with case ignored, so "2.2.B" is not
    // below "2.2.b". The empty version is below "2.1".
    const Case cases[] = {
        {"2.1", "2.1.2", true},
        {"2.1.2", "2.2", true},
        {"2.2", "2.1.2", false},
        {"2.2.9920", "3.0.2", true},
        {"2.10", "2.2", true},
        {"2.2.9920", "2.2.9920", false},
        {"2.2.9925", "2.2.9920", false},
        {"2.2.9925", "2.2.9930", true},
        {"3.0.2", "2.2.9940", false},
        {"2.2.a", "2.2.B", true},
        {"2.2.B", "2.2.b", false},
        {"", "2.1", true},
        {"2.0", "2.1", true},
        {"2.1.1", "2.1.2", true},
        {"2.1.1", "2.1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store::VersionBelow(c.version, c.bound), c.below) << c.version << " < " << c.bound;
}

TEST(UpgradeChainRunner, RunsTheDueStepsInChainOrder)
{
    QStringList ran;
    UpgradeChain chain;
    for (const QString &bound : realBounds)
        chain.push_back({bound, [&ran, bound] { ran << bound; }});
    struct Case {
        const char *version;
        QStringList steps;
    };
    // A step is due when the version is below its bound. "2.1.1" is not below "2.1" but is below
    // "2.1.2", so it skips one step and runs seven. "2.2.9920" equals a bound, does not run that
    // step and is left with two.
    const Case cases[] = {
        {"2.0", realBounds},
        {"2.1.1", realBounds.mid(1)},
        {"2.2.9920", {"2.2.9930", "2.2.9940"}},
        {"2.2.9925", {"2.2.9930", "2.2.9940"}},
        {"2.2.9940", {}},
        {"3.0.2", {}},
    };
    for (const Case &c : cases) {
        ran.clear();
        // The return value is the number of steps run, 0 when none was due.
        EXPECT_EQ(store::RunUpgradeChain(chain, c.version), c.steps.size()) << c.version;
        EXPECT_EQ(ran, c.steps) << c.version;
    }
}

TEST(BackupPath, BesideTheFileWithTheExtensionKvb)
{
    // Only the last extension is exchanged, so "family.2023.kvx" keeps its "2023". A name without
    // an extension gets one added.
    EXPECT_EQ(store::BackupFilePath("/home/ann/Albums/family.kvx"), "/home/ann/Albums/family.kvb");
    EXPECT_EQ(store::BackupFilePath("/home/ann/Albums/family.2023.kvx"), "/home/ann/Albums/family.2023.kvb");
    EXPECT_EQ(store::BackupFilePath("/home/ann/family"), "/home/ann/family.kvb");
}

class OpenTest : public StoreTest {
protected:
    // A family file of the given version; the shared connection is left closed.
    QString fileOfVersion(const QString &name, const QVariant &version)
    {
        const QString path = newFamilyFile(name);
        // The shared connection is still on the new file, so it lets go before setVersion changes
        // the file by its path. A test that needs a previous file open must therefore call
        // openPrevious after this method, not before.
        store::session().cnnFamilyFile->close();
        setVersion(path, version);
        return path;
    }

    // Another family file, open the way a successful opening leaves it.
    QString openPrevious()
    {
        const QString path = newFamilyFile(QStringLiteral("previous.kvx"));
        // The flag is set by hand, because the file was not opened through OpenFamilyFile here.
        store::session().blnFamilyFileOpen = true;
        return path;
    }

    // Installs steps that change nothing in the file and only note what they see. They write into
    // the fixture through this, so they may run only while the test object lives.
    void installRecordingChain(const QStringList &bounds)
    {
        UpgradeChain chain;
        for (const QString &bound : bounds) {
            chain.push_back({bound, [this, bound] {
                                 ran << bound;
                                 openingWhileRunning = store::session().blnOpeningFamilyFile;
                                 // Keeps the smallest number of prompts seen by a step. A step
                                 // that ran before the backup was confirmed would pull the value
                                 // below 2.
                                 promptsBeforeSteps = qMin(promptsBeforeSteps, int(ui->prompts().size()));
                             }});
        }
        store::InstallUpgradeChain(std::move(chain));
    }

    // Checks the connection, the remembered path and the open flag together, since a failed
    // opening must not leave them disagreeing about which file is open.
    void expectStillOpen(const QString &previous)
    {
        EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
        EXPECT_EQ(store::session().cnnFamilyFile->path(), previous);
        EXPECT_EQ(store::session().strOpenFamilyFilePath, previous);
        EXPECT_TRUE(store::session().blnFamilyFileOpen);
    }

    // The counterpart for failures after the change of file has begun: the previous file is not
    // brought back, the session holds none, and the closing hook has been called.
    void expectNoFileOpen()
    {
        EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
        EXPECT_TRUE(store::session().strOpenFamilyFilePath.isEmpty());
        EXPECT_FALSE(store::session().blnFamilyFileOpen);
        EXPECT_FALSE(store::session().blnOpeningFamilyFile);
        EXPECT_TRUE(hooks.calls.contains("familyFileClosed"));
    }

    // The bounds of the steps that ran, in running order.
    QStringList ran;
    bool openingWhileRunning = false;
    // Starts above any number of prompts a test reaches, so the first step's count replaces it. If
    // no step runs it stays 1000 and a check against 2 fails.
    int promptsBeforeSteps = 1000;
};

TEST_F(OpenTest, CurrentVersionOpensWithoutQuestionOrStep)
{
    const QString path = fileOfVersion("family.kvx", programVersion());
    installRecordingChain(realBounds);
    store::session().strFamilyFilePath = path;
    // The argument is the session's own field here, so the opening must also cope with a path that
    // it may itself assign to.
    EXPECT_TRUE(store::OpenFamilyFile(store::session().strFamilyFilePath));
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().cnnFamilyFile->path(), path);
    // Upgrade steps change tables through the catalog and rows through the connection, so both
    // have to be on the same file.
    EXPECT_EQ(store::session().catFamilyFile.activeConnection(), store::session().cnnFamilyFile);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
    EXPECT_FALSE(store::session().blnOpeningFamilyFile);
}

TEST_F(OpenTest, OldFileYesMakesTheBackupBeforeAnyStep)
{
    const QString path = fileOfVersion("family.kvx", "2.0");
    const QString backup = scratch.file("family.kvb");
    // An older backup is already in place. Only two prompts are expected below, so it is replaced
    // without a question of its own.
    scratch.write("family.kvb", "an older backup");
    installRecordingChain(realBounds);

    // Answers are used in the order in which they are queued: Yes for the question, OK for the
    // confirmation.
    ui->answer(Answer::Yes).answer(Answer::OK);
    EXPECT_TRUE(store::OpenFamilyFile(path));

    ASSERT_EQ(ui->prompts().size(), 2u);
    const testsupport::Prompt &question = ui->prompts()[0];
    EXPECT_EQ(question.text, backupQuestion(path));
    EXPECT_EQ(question.title, "Before FamilyFile Upgrade");
    EXPECT_EQ(question.style, mb::YesNoCancel | mb::Question | mb::DefaultButton1);
    const testsupport::Prompt &confirmation = ui->prompts()[1];
    EXPECT_EQ(confirmation.text, backupConfirmation(backup));
    EXPECT_EQ(confirmation.title, "Creating Backup Family File");
    EXPECT_EQ(confirmation.style, mb::OKOnly | mb::Information);

    // Both boxes had been shown when the first step ran, so the copy was finished before the file
    // was changed.
    EXPECT_EQ(promptsBeforeSteps, 2);
    EXPECT_EQ(ran, realBounds);
    // The opening flag is up while steps run and down again once the call returns.
    EXPECT_TRUE(openingWhileRunning);
    EXPECT_FALSE(store::session().blnOpeningFamilyFile);
    EXPECT_EQ(versionOf(path).toString(), programVersion());
    // The backup is the file as it was, a family file of its own.
    EXPECT_EQ(versionOf(backup).toString(), "2.0");
}

// The family files the user names by path go where the path leads, in a
// folder that is a link and in one below a link: a new file, a copy saved
// under another name and the backup before an upgrade. The links stay, and
// nothing else is left beside the files.
TEST_F(OpenTest, FamilyFilesAreMadeAndCopiedThroughLinkedFolders)
{
    const testsupport::LinkedFolder albums(scratch, "Albums");
    ASSERT_TRUE(albums.made());
    const QString real = albums.real();
    installRecordingChain(realBounds);
    for (const QString &folder : albums.ways()) {
        // Each round takes another way into the same real folder, so the expected files are the
        // same whichever way was used.
        SCOPED_TRACE(folder.toStdString());
        newFamilyFile(folder + "/new.kvx");
        // Copies the file that newFamilyFile has just left open, which is why saved.kvx carries
        // the program's version and not 2.0.
        store::session().cnnFamilyFile->backupTo(scratch.file(folder + "/saved.kvx"));
        const QString old = fileOfVersion(folder + "/old.kvx", "2.0");
        ui->clear();
        ui->answer(Answer::Yes).answer(Answer::OK);
        EXPECT_TRUE(store::OpenFamilyFile(old)) << ui->messages().join(u'|').toStdString();
        // Closed before the folder is listed, so that nothing belonging to an open database can be
        // mistaken for a leftover.
        store::session().cnnFamilyFile->close();

        // Hidden and system entries are listed too, so a temporary file left behind by a writer
        // would show up.
        EXPECT_EQ(QDir(real).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  QStringList({"new.kvx", "old.kvb", "old.kvx", "saved.kvx"}));
        EXPECT_EQ(versionOf(real + "/new.kvx").toString(), programVersion());
        EXPECT_EQ(versionOf(real + "/saved.kvx").toString(), programVersion());
        EXPECT_EQ(versionOf(real + "/old.kvb").toString(), "2.0");
        // Empties the real folder; otherwise the next way would find files of the same names
        // already there.
        for (const QString &name : QDir(real).entryList(QDir::Files))
            QFile::remove(real + '/' + name);
    }
    EXPECT_TRUE(albums.linksStay());
}

// The three writers of a file the user names by its path: an export, Save
// As (a copy of the open family file) and New. Each gives its failure's
// description, "" when it wrote the file.
const std::pair<const char *, std::function<QString(testsupport::ScriptedUiScope &, const QString &)>>
    PathWriters[] = {
        {"export",
         [](testsupport::ScriptedUiScope &, const QString &path) {
             try {
                 platform::app::WriteTextFile(path, "list");
             } catch (const platform::Error &e) {
                 return e.description();
             }
             return QString();
         }},
        {"Save As",
         [](testsupport::ScriptedUiScope &, const QString &path) {
             try {
                 // Copies whatever the shared connection has open, so a test using this table must
                 // first open a family file.
                 store::session().cnnFamilyFile->backupTo(path);
             } catch (const platform::Error &e) {
                 return e.description();
             }
             return QString();
         }},
        {"New",
         [](testsupport::ScriptedUiScope &ui, const QString &path) {
             // CreateFamilyFile reports a failure in a message box and returns false, where the
             // other two throw. The answer has to be queued before the outcome is known, and the
             // text of the box serves as the description.
             ui->answer(Answer::OK);
             if (!store::CreateFamilyFile(path))
                 return ui->last().text;
             // Nothing to report.
             ui->clear();
             return QString();
         }},
};

// Another user's link in a folder that everybody may write and only owners
// may empty (/tmp/reports leading to a home folder) is refused by every
// writer wherever it stands along the path, not only in the file's own
// place, and whatever the system's own guard of such links says. Links of
// the writer's own, or of the folder's owner, are followed.
TEST_F(OpenTest, AnotherUsersLinkAlongThePathInASharedFolderIsRefusedByEveryWriter)
{
    // Giving a link to another owner needs root, so without it the situation cannot be set up.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const QString shared = scratch.file("tmp");
    ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    const QString home = scratch.file("home");
    ASSERT_TRUE(QDir().mkpath(home + "/sub"));
    // Three links are planted: "reports" belongs to another user, while "hop" and "mine" belong to
    // root. "mine" leads straight to the home folder, but "hop" leads to "reports".
    ASSERT_TRUE(testsupport::plantLink(home, shared + "/reports", testsupport::Nobody));
    ASSERT_TRUE(testsupport::plantLink(shared + "/reports", shared + "/hop", 0));
    ASSERT_TRUE(testsupport::plantLink(home, shared + "/mine", 0));
    newFamilyFile("open.kvx");
    // The files that earlier rounds wrote through "mine". It grows by one name per writer and
    // tells the listing of the home folder what to expect.
    QStringList written;
    for (const auto &[writer, write] : PathWriters) {
        SCOPED_TRACE(writer);
        // "hop" passes the ownership check itself but leads on through "reports". All three ways
        // must therefore name "reports" as the link in the way, which shows that links are checked
        // step by step and not only in the path as typed.
        for (const char *way : {"reports/list.kvx", "reports/sub/list.kvx", "hop/list.kvx"}) {
            SCOPED_TRACE(way);
            EXPECT_EQ(write(ui, shared + '/' + way), shared + "/reports is a link");
        }
        // Listed right after the refusals: no file, and no temporary one either, may have reached
        // the home folder through the refused links.
        EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), written);
        EXPECT_EQ(QDir(home + "/sub").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        const QString own = QString::fromLatin1(writer).remove(' ') + ".kvx";
        // The same folder reached through root's own link is accepted, so it is the link's owner
        // that decides and not the place it leads to.
        EXPECT_EQ(write(ui, shared + "/mine/" + own), QString());
        written = QStringList(written) << own;
        // The directory listing comes sorted by name, so the expected list has to be sorted too.
        // Capitals come first: SaveAs.kvx before export.kvx.
        written.sort();
        EXPECT_TRUE(QFileInfo(home + '/' + own).isFile());
    }
    EXPECT_TRUE(QFileInfo(shared + "/reports").isSymLink());
}

// A link in the file's own place stands for the file it leads to, for all
// three writers: an export and Save As replace that file and keep the
// link, New finds a file there already. A link that leads nowhere is
// refused by all three in one message: nothing is made where it points, and
// the link is not replaced.
TEST_F(OpenTest, TheWritersTreatALinkInTheFilesPlaceAlike)
{
    newFamilyFile("open.kvx");
    // The real files are kept in a folder of their own, apart from the links, so a file made in
    // the wrong place can be told from one made in the right place.
    const QString disk = scratch.file("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    for (const auto &[writer, write] : PathWriters) {
        SCOPED_TRACE(writer);
        const QString name = QString::fromLatin1(writer).remove(' ');
        const QString file = scratch.write("disk/" + name + ".kvx", "older");
        const QString link = scratch.file(name + "-file.kvx");
        ASSERT_TRUE(QFile::link(file, link));
        // This file is never made, so the link to it leads nowhere.
        const QString nothing = disk + '/' + name + "-none.kvx";
        const QString dangling = scratch.file(name + "-none.kvx");
        ASSERT_TRUE(QFile::link(nothing, dangling));

        const QString onFile = write(ui, link);
        if (QLatin1String(writer) == QLatin1String("New")) {
            // The message names the link that the user typed, not the file behind it, and the old
            // content is still there.
            EXPECT_EQ(onFile, "Database '" + link + "' already exists.");
            EXPECT_EQ(scratch.read("disk/" + name + ".kvx"), QByteArray("older"));
        } else {
            EXPECT_EQ(onFile, QString());
            // The content is read at the real file's own path, so a change there shows that the
            // writer went through the link. The check on the link further down shows that it was
            // not replaced by a plain file.
            EXPECT_NE(scratch.read("disk/" + name + ".kvx"), QByteArray("older"));
        }
        EXPECT_EQ(write(ui, dangling), dangling + " is a link to " + nothing + ", which does not exist.");
        EXPECT_FALSE(QFileInfo::exists(nothing));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    }
    // The copy has to be a working family file and not merely different bytes.
    EXPECT_EQ(versionOf(disk + "/SaveAs.kvx").toString(), programVersion());
}

TEST_F(OpenTest, OldFileNoGoesOnWithoutACopy)
{
    const QString path = fileOfVersion("family.kvx", "2.0");
    installRecordingChain(realBounds);
    ui->answer(Answer::No);
    EXPECT_TRUE(store::OpenFamilyFile(path));
    // One prompt only: without a copy there is nothing to confirm. The steps and the version stamp
    // are the same as after Yes.
    EXPECT_EQ(ui->prompts().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("family.kvb")));
    EXPECT_EQ(ran, realBounds);
    EXPECT_EQ(versionOf(path).toString(), programVersion());
}

TEST_F(OpenTest, OldFileCancelLeavesEverythingAsItWas)
{
    const QString path = fileOfVersion("family.kvx", "2.0");
    const QString previous = openPrevious();
    // A recordset on the previous file serves as a probe: it would be closed if the shared
    // connection let go of that file even for a moment.
    Recordset list;
    list.open("AlbumTOC", store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
              Source::Table);
    installRecordingChain(realBounds);

    ui->answer(Answer::Cancel);
    store::session().strFamilyFilePath = path;
    EXPECT_FALSE(store::OpenFamilyFile(store::session().strFamilyFilePath));
    EXPECT_EQ(ui->prompts().size(), 1u);
    EXPECT_TRUE(ran.isEmpty());
    // Not one hook may be called, so Cancel has to be handled before anything in the program is
    // told of a change.
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_TRUE(list.isOpen());
    expectStillOpen(previous);
    // Neither a step nor the version stamp has touched the file that was not opened.
    EXPECT_EQ(versionOf(path).toString(), "2.0");
    list.close();
}

TEST_F(OpenTest, FromTheQuestionsBoundOnOnlyTheRemainingStepsRunUnasked)
{
    // "2.2.9925" is below the last two bounds, so two steps are due, yet no question comes. Having
    // steps to run and being asked about a backup are thus decided separately.
    const QString path = fileOfVersion("family.kvx", "2.2.9925");
    installRecordingChain(realBounds);
    EXPECT_TRUE(store::OpenFamilyFile(path));
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(ran, (QStringList{"2.2.9930", "2.2.9940"}));
    // The stamp is the program's version, not the bound of the last step run.
    EXPECT_EQ(versionOf(path).toString(), programVersion());
}

TEST_F(OpenTest, ReopeningTheOpenFileOpensItAgain)
{
    const QString path = newFamilyFile();
    Recordset list;
    // Opened on the shared connection so that its closing shows a real reopening. A shortcut that
    // saw the same path and returned at once would leave it open.
    list.open("AlbumTOC", store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
              Source::Table);
    EXPECT_TRUE(store::OpenFamilyFile(path));
    EXPECT_FALSE(list.isOpen());
    EXPECT_TRUE(store::session().cnnFamilyFile->isOpen());
    EXPECT_EQ(store::session().strOpenFamilyFilePath, path);
}

// The windows that keep a recordset hear when the shared connection has
// let go of its file, once the change is done: the file it is on then, or
// none. A failure that leaves the previous file open is no change.
TEST_F(OpenTest, TheWindowsHearOfEachChangeOfTheOpenFileOnceItIsDone)
{
    // Both files are made before openPrevious, since making them moves and closes the shared
    // connection.
    const QString other = fileOfVersion("other.kvx", programVersion());
    const QString failing = fileOfVersion("failing.kvx", "2.2.9925");
    const QString previous = openPrevious();
    struct Case {
        const char *what;
        std::function<void()> change;
        QStringList heard; // the file open at each notice, "" for none
    };
    // The entry "previous" is a placeholder for the real path, put in further down. The missing
    // file expects no notice at all, while the failed step expects one with no file open.
    const Case cases[] = {
        {"another file opened", [&] { EXPECT_TRUE(store::OpenFamilyFile(other)); }, {other}},
        {"the same file again after an import", [&] { store::ReopenFamilyFile(); }, {"previous"}},
        {"a missing file",
         [&] {
             ui->answer(Answer::OK);
             EXPECT_FALSE(store::OpenFamilyFile(scratch.file("gone.kvx")));
         },
         {}},
        {"a failed upgrade step",
         [&] {
             // The failing file has version 2.2.9925, so this one step is due and throws after the
             // previous file has been let go.
             store::InstallUpgradeChain(
                 {{"2.2.9930", [] { throw platform::Error(3022, "The changes were not successful."); }}});
             ui->answer(Answer::OK);
             EXPECT_FALSE(store::OpenFamilyFile(failing));
         },
         {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the round back to the same start, which matters after a change that leaves no
        // file open. It comes before the listener is connected, so its own notice is not counted.
        ASSERT_TRUE(store::OpenFamilyFile(previous));
        Recordset kept;
        kept.open("AlbumTOC", store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
                  Source::Table);
        QStringList heard;
        // Ties the connection to this round. Declared after kept and heard, it is destroyed before
        // them, so the handler cannot run on variables that are gone.
        QObject listener;
        QObject::connect(
            &store::session().notices, &store::FamilyFileNotices::familyFileChanged, &listener, [&] {
                // By the time of the notice, recordsets on the old file must already be closed. A
                // window that reacts to the notice can then simply open its own again.
                EXPECT_FALSE(kept.isOpen());
                heard << (store::session().cnnFamilyFile->isOpen() ? store::session().strOpenFamilyFilePath
                                                                   : QString(""));
            });
        c.change();
        QStringList expected = c.heard;
        expected.replaceInStrings("previous", previous);
        EXPECT_EQ(heard, expected);
        // Takes out the failing step so that it does not stay installed after its case.
        store::InstallUpgradeChain({});
    }
}

// A family file named through another user's link below a folder that
// others may write is refused as every writer refuses it, before the
// backup question of an old file or any step: the file the link leads to
// is not changed, no copy is made, and the previous file stays open.
TEST_F(OpenTest, AFamilyFileBehindAnotherUsersLinkInASharedFolderIsNeitherAskedAboutNorWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    ASSERT_TRUE(QDir().mkpath(scratch.file("home")));
    const QString old = fileOfVersion("home/old.kvx", "2.0");
    // The bytes are kept, not just the version, so that any change to the file behind the link
    // would show.
    const QByteArray before = scratch.read("home/old.kvx");
    const QString previous = openPrevious();
    const QString shared = scratch.file("tmp");
    ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    // Here the link stands in the file's own place and leads directly to an old family file, one
    // that would otherwise bring up the backup question.
    const QString link = shared + "/family.kvx";
    ASSERT_TRUE(testsupport::plantLink(old, link, testsupport::Nobody));
    installRecordingChain(realBounds);
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(link));
    // The one box is the refusal. Had the backup question come first, its text would stand here or
    // there would be two prompts.
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, link + " is a link");
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(scratch.read("home/old.kvx"), before);
    // No backup and no side file may appear beside the real file either.
    EXPECT_EQ(QDir(scratch.file("home")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"old.kvx"});
    expectStillOpen(previous);
}

TEST_F(OpenTest, AMissingFileIsReportedAndThePreviousStaysOpen)
{
    const QString previous = openPrevious();
    const QString missing = scratch.file("gone.kvx");
    ui->answer(Answer::OK);
    store::session().strFamilyFilePath = missing;
    EXPECT_FALSE(store::OpenFamilyFile(store::session().strFamilyFilePath));
    EXPECT_EQ(ui->last().text, "Couldn't find the family file " + missing +
                                   ".\r\nCheck whether it was moved to "
                                   "another location.");
    EXPECT_EQ(ui->last().title, "Couldn't Find Family File");
    EXPECT_EQ(ui->last().style, mb::OKOnly | mb::Exclamation);
    // The exact list matters: the splash window is taken away so that it does not cover the
    // message, and no closing or progress hook may have been called.
    EXPECT_EQ(hooks.calls, QStringList{"unloadSplash"});
    expectStillOpen(previous);
    // The tried path is remembered apart from the open one.
    EXPECT_EQ(store::session().strFamilyFilePath, missing);
}

// Gives the description that the database layer itself raises for a path, or an empty text if it
// opens. Tests compare with it and so need not fix the layer's own wording.
QString openingError(const QString &path)
{
    try {
        Connection::create()->open(path);
    } catch (const platform::Error &e) {
        return e.description();
    }
    return {};
}

TEST_F(OpenTest, AFolderThatDoesNotExistShowsTheLayersDescription)
{
    const QString previous = openPrevious();
    const QString path = scratch.file("nowhere/family.kvx");
    const QString description = openingError(path);
    // Guards the comparison below: an empty description would mean that the path could be opened
    // after all.
    ASSERT_FALSE(description.isEmpty());
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    // Unlike a missing file in an existing folder, which gets the program's own text and title, a
    // missing folder passes on the layer's description in a box without a title.
    EXPECT_EQ(ui->last().text, description);
    EXPECT_EQ(ui->last().title, "");
    EXPECT_EQ(ui->last().style, mb::OKOnly | mb::Exclamation);
    expectStillOpen(previous);
}

TEST_F(OpenTest, ADatabaseWithoutTheVersionOrWithoutGenInfoIsNotAFamilyFile)
{
    // Both cases are sound databases with a row in them, so opening them works. Only the read of
    // the version can find that they are no family files.
    const struct {
        const char *what;
        TableDef table;
        const char *row;
    } cases[] = {
        {"GenInfo without the version column",
         {"GenInfo", {{"GEDCOMFile", DataType::VarWChar, true, false}}, {}},
         "INSERT INTO GenInfo (GEDCOMFile) VALUES ('x.ged')"},
        {"another program's database",
         {"Notes", {{"Body", DataType::VarWChar, true, false}}, {}},
         "INSERT INTO Notes (Body) VALUES ('hello')"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString previous = openPrevious();
        const QString path = scratch.file(QStringLiteral("other%1.kvx").arg(++n));
        {
            // Made on a connection of its own, so the shared one stays on the previous file. It is
            // closed before the opening under test begins.
            auto cnn = Catalog::createDatabase(path);
            Catalog(cnn).appendTable(c.table);
            cnn->execute(QString::fromLatin1(c.row));
            cnn->close();
        }
        ui->clear();
        ui->answer(Answer::OK);
        EXPECT_FALSE(store::OpenFamilyFile(path));
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text,
                  "The selected file is not a Kelvoran family file. Please select another file.");
        EXPECT_EQ(ui->last().title, "Not a Kelvoran Family File");
        EXPECT_EQ(ui->last().style, mb::OKOnly | mb::Exclamation);
        expectStillOpen(previous);
        // openPrevious uses the same file name in each round, so the file has to be closed and
        // removed before the next round makes it again.
        store::session().cnnFamilyFile->close();
        QFile::remove(previous);
    }
}

TEST_F(OpenTest, OtherFailuresShowTheirOwnDescriptionInAPlainBox)
{
    struct Case {
        const char *what;
        // Runs before openPrevious, because two of the three makers go through fileOfVersion and
        // so close the shared connection. An empty result means that the wording is not fixed and
        // only has to be there.
        std::function<QString(const QString &)> make; // makes the file, returns the expected text
    };
    const Case cases[] = {
        {"not a database",
         [this](const QString &name) {
             const QString path = scratch.write(name, QByteArray(4096, 'x'));
             return openingError(path);
         }},
        {"GenInfo without rows",
         [this](const QString &name) {
             const QString path = fileOfVersion(name, "2.0");
             // The table and its column remain and only the row is gone. That separates this case
             // from a database without the version column, which gets the "not a family file" box.
             execute(path, "DELETE FROM GenInfo");
             return QString();
         }},
        {"version without a value",
         [this](const QString &name) {
             // A null QVariant stores a version without a value. The row is found, and it is the
             // use of the value that fails.
             fileOfVersion(name, QVariant());
             return QString("Invalid use of Null");
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("case%1.kvx").arg(++n);
        const QString expected = c.make(name);
        const QString previous = openPrevious();
        ui->clear();
        // Making the files may have called hooks, so the list is emptied to let the exact check
        // below cover the opening alone.
        hooks.calls.clear();
        ui->answer(Answer::OK);
        EXPECT_FALSE(store::OpenFamilyFile(scratch.file(name)));
        ASSERT_EQ(ui->prompts().size(), 1u);
        if (!expected.isEmpty()) {
            EXPECT_EQ(ui->last().text, expected);
        }
        EXPECT_FALSE(ui->last().text.isEmpty());
        EXPECT_EQ(ui->last().title, "");
        // No exclamation style here, unlike the boxes for a missing file or a foreign database.
        EXPECT_EQ(ui->last().style, mb::OKOnly);
        EXPECT_EQ(hooks.calls, QStringList{"unloadSplash"});
        expectStillOpen(previous);
        store::session().cnnFamilyFile->close();
        QFile::remove(previous);
    }
}

TEST_F(OpenTest, AFailedStepLeavesTheFileAsItWasAndNoFileOpen)
{
    const QString path = fileOfVersion("family.kvx", "2.2.9925");
    openPrevious();
    // Both steps are due for version 2.2.9925. The first changes the structure and adds a row, and
    // the second throws, so undoing the upgrade has to cover both kinds of change.
    UpgradeChain chain = {
        {"2.2.9930",
         [] {
             store::session().catFamilyFile.table("GenInfo").appendColumn(
                 {"Extra", DataType::Integer, true, false});
             store::session().cnnFamilyFile->execute("INSERT INTO WebAddr (Id, Email1) VALUES (7, 'a@b.c')");
         }},
        {"2.2.9940", [] { throw platform::Error(3022, "The changes were not successful."); }},
    };
    // Handed over as a copy, since the test changes its own chain later and installs it again.
    store::InstallUpgradeChain(chain);

    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    EXPECT_EQ(ui->last().text, "The changes were not successful.");
    EXPECT_EQ(ui->last().style, mb::OKOnly);
    EXPECT_TRUE(hooks.calls.contains("unloadSplash"));
    EXPECT_TRUE(hooks.calls.contains("progress.unload"));
    // The previous file had been open, but a failure inside the chain comes after it was let go,
    // so no file is open afterwards.
    expectNoFileOpen();

    // The old version has to stand. A stamp written per step would leave 2.2.9930 here, and the
    // next opening would skip the first step although its work was undone.
    EXPECT_EQ(versionOf(path).toString(), "2.2.9925");
    EXPECT_TRUE(rows(path, "WebAddr").empty());
    {
        // The session has no open file now, so the structure is read through a separate
        // connection.
        auto cnn = Connection::create();
        cnn->open(path);
        for (const auto &column : Catalog(cnn).table("GenInfo").columns())
            EXPECT_NE(column.name, "Extra");
        cnn->close();
    }

    // Mended, the next opening runs the same steps again from the first one due.
    chain[1].run = [] {};
    store::InstallUpgradeChain(chain);
    ui->clear();
    EXPECT_TRUE(store::OpenFamilyFile(path));
    EXPECT_EQ(versionOf(path).toString(), programVersion());
    // The first step has now run twice in all, and one row is left. Its first insert was therefore
    // really undone.
    EXPECT_EQ(rows(path, "WebAddr").size(), 1u);
}

TEST_F(OpenTest, AStepThatFindsAnItemMissingMeansNotAFamilyFile)
{
    const QString path = fileOfVersion("family.kvx", "2.2.9935");
    // The step drops a column that the table does not have, which stands for any step meeting a
    // structure it does not expect.
    store::InstallUpgradeChain(
        {{"2.2.9940",
          [] { store::session().catFamilyFile.table("WebSiteInfo").deleteColumn("AncestorId"); }}});
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    // The box is the same as for a foreign database, but here the chain had already begun, so the
    // previous file is not kept open.
    EXPECT_EQ(ui->last().title, "Not a Kelvoran Family File");
    expectNoFileOpen();
}

TEST_F(OpenTest, AnObjectInTheWayIsClosedAndTheChainRunOnceMore)
{
    const QString path = fileOfVersion("family.kvx", "2.2.9935");
    int runs = 0;
    // The step inserts its row before it throws, and throws only on its first run. The counter
    // lives in the test, so undoing the file's changes does not reset it.
    store::InstallUpgradeChain({{"2.2.9940", [&runs] {
                                     store::session().cnnFamilyFile->execute(
                                         "INSERT INTO WebAddr (Id) VALUES (1)");
                                     if (++runs == 1)
                                         throw platform::Error(platform::err::ObjectOpen, "in the way");
                                 }}});
    EXPECT_TRUE(store::OpenFamilyFile(path));
    // The second run starts the chain anew. One row after two inserts shows that the first
    // attempt's work was taken back before the retry.
    EXPECT_EQ(runs, 2);
    // The user hears nothing of an obstacle that the retry gets past.
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(rows(path, "WebAddr").size(), 1u);
    EXPECT_EQ(versionOf(path).toString(), programVersion());
}

TEST_F(OpenTest, AnObjectInTheWayTwiceIsReported)
{
    const QString path = fileOfVersion("family.kvx", "2.2.9935");
    int runs = 0;
    // This step throws on every run, so the retry cannot help, and the test would never end if
    // retries had no limit.
    store::InstallUpgradeChain({{"2.2.9940", [&runs] {
                                     ++runs;
                                     throw platform::Error(platform::err::ObjectOpen, "Object is open.");
                                 }}});
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    // Two runs are the limit: the first and a single retry. After that the error is shown like
    // that of any other failed step.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ui->last().text, "Object is open.");
    EXPECT_EQ(ui->last().style, mb::OKOnly);
    expectNoFileOpen();
    // The version is as it was, so a later opening finds the same step due again.
    EXPECT_EQ(versionOf(path).toString(), "2.2.9935");
}

} // namespace
} // namespace storetest
