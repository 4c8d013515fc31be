// Whole site builds: the folder questions, the trees and what their
// generators return, the index of names, and what a build that meets a
// failure still writes and tells.

#include "import/gedcom_import.h"
#include "platform/app/settings.h"
#include "site/build/site_build.h"
#include "store/progress.h"
#include "store/familyfile.h"
#include "tests/site/test_build_site_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QMultiHash>

#include <map>

#include <cerrno>
#include <csignal>
#include <atomic>
#include <thread>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace sitetest {
namespace {

using platform::Answer;
using site::BuildEnd;
using site::BuildSite;

// Runs whole site builds through BuildSite and RunSiteBuild against a family file set up for the
// test, and judges them by the returned outcome, the recorded messages, the files in the output
// folder and the work tables in the family file. The fixtures put in persons and families; a test
// then adds its trees, queues the answers to the messages it expects, builds and checks. Answers
// must be queued before the build that asks, and the recorded messages are cleared between builds
// wherever a test counts them. Tests of failures bring the failure about with immutable files,
// small disks, a page limit, a trigger or a replaced write call, and lift it again before a build
// that must succeed. The last part checks the generations shown against ones worked out by SQL
// from the family tables.
const QString Fanvine = QStringLiteral("Fanvine");

// The tests lean on the ids of this family. Person 1, Tom Berg, heads a tree that holds persons 1
// to 6; 3, Ann Berg, heads a smaller tree inside it; 4 is Bo, 5 is Sam Kay, Ann's husband, and 6
// is Eve. Person 9, Solo Lone, belongs to no family, so a tree headed by 9 raises a question whose
// answer decides between skipping the tree and stopping the build. New persons in the tests take
// ids beyond these.
class SmallFamily : public BuildSiteTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the rows of the family go into the family file
        // through the session's open connection.
        BuildSiteTest::SetUp();
        addSmallFamily();
    }
    QString text(const QString &name) const { return page(name); }

    // One tree of each display; the third is Ann's.
    void addEveryDisplay()
    {
        // The range tests call this once for each of their cases on one family file, so the trees
        // of the case before have to go first, or the same three numbers would pile up. The
        // statement has no WHERE: trees of other setups go too.
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM TreeHeads"));
        addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Outline"));
        addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Descendant Tree"));
        // This is the one row named Ann Berg, and storeValue finds it by that name. A second tree
        // of that name here would make storeValue change both rows.
        addTree(3, 3, QStringLiteral("Ann Berg"), 3, Fanvine);
    }
    // Stores the value in the setup's row, or in the third tree's; gives
    // back what the column held.
    QVariant storeValue(const char *table, const char *field, const QVariant &value)
    {
        const bool tree = QLatin1String(table) == QLatin1String("TreeHeads");
        // The row is found by a name and not by its number or head, because the tests change
        // TreeNumber and TreeHeadId themselves: the call that puts the old value back has to find
        // the same row after the first call has changed it.
        const QString where =
            tree ? QStringLiteral("TreeHeadName = 'Ann Berg'") : QStringLiteral("SetupName = 'Default'");
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(QLatin1String(field), QLatin1String(table), where),
                 store::session().cnnFamilyFile);
        // Giving back the old value lets a test undo its change with the same function: it stores
        // the case's value, builds, and then stores what this call returned. A column that was
        // null is put back as null.
        const QVariant before = rst.value(QLatin1String(field));
        rst.close();
        // Table and column names cannot be bound in SQL, so they are put into the text, but the
        // value is bound. That way a number, a text such as "four" and a null arrive with their
        // own types, which the range messages show differently.
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                                    .arg(QLatin1String(table), QLatin1String(field), where),
                                                {value});
        return before;
    }
};

// The baseline for the other tests: a build with nothing in its way asks nothing, confirms once
// and leaves a fully linked site. There are two trees because TreeList.html is written only for
// more than one built tree. A tree page is named by the tree's number and its head, so
// CTree_2_3.html is tree 2, headed by Ann, person 3.
TEST_F(SmallFamily, BuildsEveryPageOfTheSiteWithNoBrokenLink)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(confirmed, QStringList({site}));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 2u);
    EXPECT_EQ(outcome.atBuiltTrees[1].TreeHeadName, QStringLiteral("Ann Berg"));
    for (const char *name :
         {"index.html", "main.html", "left.html", "topleft.html", "topright.html", "bottom.html",
          "NameIndex.html", "TreeList.html", "CTree_1_1.html", "CTree_2_3.html", "PersPage_1.html",
          "PersPage_2.html", "PersPage_3.html", "PersPage_4.html", "PersPage_5.html", "PersPage_6.html",
          "sniffer.js", "picpage.js"})
        EXPECT_TRUE(exists(QLatin1String(name))) << name;
    EXPECT_FALSE(exists(QStringLiteral("PersPage_9.html"))) << "on no tree";
    EXPECT_TRUE(exists(QStringLiteral("graphics/sitestyle.css"))) << "the style's graphics";
    EXPECT_TRUE(exists(QStringLiteral("graphics/expand.gif"))) << "the program's graphics";
    EXPECT_TRUE(exists(QStringLiteral("graphics/icons_tree_01.gif")));
    EXPECT_FALSE(exists(QStringLiteral("graphics/icons_tree_.gif"))) << "every tree has its icon";
    // The broken links are joined and compared with an empty text instead of being counted, so
    // that a failure prints which page links to what. The later tests use the same form.
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");

    // Ann stands in both trees and is listed once, with both trees' links.
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_EQ(index.count(QStringLiteral("PersPage_3.html\"")), 1);
    const qsizetype ann = index.indexOf(QStringLiteral("PersPage_3.html"));
    // The line is cut from Ann's page link to the next line break. Searching the whole index for
    // the two tree links would not show that they stand in her entry.
    const QString annLine = index.mid(ann, index.indexOf(u'\n', ann) - ann);
    EXPECT_TRUE(annLine.contains(QStringLiteral("CTree_1_1.html#3"))) << annLine.toStdString();
    EXPECT_TRUE(annLine.contains(QStringLiteral("CTree_2_3.html#3"))) << annLine.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("<BR><BR><H2><A NAME=\"index_b\">B</A></H2>\r\n")));
    // One heading a letter and not one a name: the six persons share three surnames, which begin
    // with B, K and V.
    EXPECT_EQ(index.count(QStringLiteral("<H2>")), 3) << "Berg, Kay, Vale";
    EXPECT_TRUE(index.endsWith(QStringLiteral("</FONT>\r\n</NOBR>\r\n</BODY>\r\n</HTML>\r\n")));
    // Other code works through the same connection, so a transaction left open by the build would
    // take in whatever is written next.
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
}

TEST_F(SmallFamily, AnIndexWithoutPersonalPagesNamesEachPersonInPlainText)
{
    // With false the setup asks for no personal pages. The index then has nothing to link a name
    // to, so the name stands as text and is followed directly by its tree links.
    useSetup(QStringLiteral("Default"), false);
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_FALSE(index.contains(QStringLiteral("PersPage_")));
    EXPECT_FALSE(exists(QStringLiteral("PersPage_1.html")));
    EXPECT_TRUE(index.contains(QStringLiteral("\r\n<BR>Berg, Tom  <A HREF=\"CTree_1_1.html#1\"")))
        << index.toStdString();
}

TEST_F(SmallFamily, HeadingsOnlyForTheLettersAToZ)
{
    person(20, QStringLiteral("x"), QStringLiteral("anders"));
    person(21, QStringLiteral("x"), QStringLiteral("Ärm"));
    person(22, QStringLiteral("x"), QStringLiteral("3rd"));
    // Tom gets three more families, which puts the new persons on his tree as spouses and so into
    // the index.
    addFamily(3, 1, 20);
    addFamily(4, 1, 21);
    addFamily(5, 1, 22);
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_TRUE(index.contains(QStringLiteral("<A NAME=\"index_a\">A</A>")));
    // The lower-case "anders" opens the heading A, as a capital would. Neither "Ärm" nor "3rd"
    // begins with a letter from A to Z, so they add no heading: A, B, K and V make four.
    EXPECT_EQ(index.count(QStringLiteral("<H2>")), 4) << "anders, Berg, Kay, Vale";
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// What the folder holds before and after the question, by the answer.
TEST_F(SmallFamily, TheQuestionOfAFolderWithFilesDeletesOnlyItsTopLevelFilesOnOK)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    // Cancel comes first because it must leave the folder untouched; OK then meets the same files.
    // The files are written anew in each round, so neither round depends on what the other left.
    for (const Answer answer : {Answer::Cancel, Answer::OK}) {
        SCOPED_TRACE(int(answer));
        scratch.write(QStringLiteral("site/old.html"), "old");
        scratch.write(QStringLiteral("site/locked.txt"), "locked");
        // On Linux, deleting a file needs write permission on its folder and not on the file, so a
        // read-only file has to go like the others.
        QFile::setPermissions(site + QStringLiteral("/locked.txt"), QFile::ReadOwner);
        scratch.write(QStringLiteral("site/.hidden"), "kept");
        scratch.write(QStringLiteral("site/sub/kept.txt"), "kept");
        ui->answer(answer);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, QStringLiteral("There are already some files in the output folder ") +
                                       site +
                                       QStringLiteral(".\r\n\r\nClick OK to delete all those files, Cancel "
                                                      "otherwise."));
        EXPECT_EQ(ui->last().style, platform::mb::OKCancel + platform::mb::Question);
        // The checks below turn on this one flag. With OK the two visible top-level files are gone
        // and index.html is there; with Cancel it is the other way round. The hidden file and the
        // one in the subfolder must survive both answers.
        const bool ok = answer == Answer::OK;
        EXPECT_EQ(outcome.end, ok ? BuildEnd::Built : BuildEnd::Refused);
        EXPECT_EQ(exists(QStringLiteral("old.html")), !ok);
        EXPECT_EQ(exists(QStringLiteral("locked.txt")), !ok);
        EXPECT_TRUE(exists(QStringLiteral(".hidden")));
        EXPECT_TRUE(exists(QStringLiteral("sub/kept.txt")));
        EXPECT_EQ(exists(QStringLiteral("index.html")), ok);
        // Without this the next round would count two messages where it expects one.
        ui->clear();
    }
}

// An old file that cannot be deleted is named among the warnings, first;
// the others are gone and the site is built, a page of the same name
// included.
TEST_F(SmallFamily, AnOldFileThatCannotBeDeletedIsNamedAndTheRestIsBuilt)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    scratch.write(QStringLiteral("site/old.html"), "old");
    const QString stuck = scratch.write(QStringLiteral("site/stuck.html"), "stuck");
    // Reads the file's attribute flags, changes the one bit and writes them back, so that other
    // attributes stay as they are. An immutable file cannot be deleted even by the root user,
    // which a read-only file could be. The result is false where the file system knows no such
    // flags or the user may not set them.
    const auto setImmutable = [&](bool on) {
        const int fd = ::open(QFile::encodeName(stuck).constData(), O_RDONLY);
        int flags = 0;
        bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    if (!setImmutable(true))
        GTEST_SKIP() << "this machine lets no file be made immutable";
    // The numbers run from 0 to 39 and the tree holds persons 1 to 6. So PersPage_6.html has to
    // come back with new content, while PersPage_30.html, which no person of the tree needs, has
    // to be gone.
    for (int i = 0; i < 40; ++i)
        scratch.write(QStringLiteral("site/PersPage_%1.html").arg(i), "old page");
    ui->answer(Answer::OK); // the question of the folder's files
    ui->answer(Answer::OK); // the warnings
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    // Made deletable again before the first check that can end the test; otherwise the file could
    // not be removed with the rest of the scratch folder.
    setImmutable(false);
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    ASSERT_FALSE(outcome.failures.isEmpty());
    EXPECT_EQ(outcome.failures[0],
              QStringLiteral("The old file ") + stuck + QStringLiteral(" could not be deleted"));
    EXPECT_TRUE(ui->last().text.contains(outcome.failures[0]));
    EXPECT_TRUE(exists(QStringLiteral("stuck.html")));
    EXPECT_FALSE(exists(QStringLiteral("old.html")));
    EXPECT_FALSE(exists(QStringLiteral("PersPage_30.html")));
    QFile page(site + QStringLiteral("/PersPage_6.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The old page held just the words "old page", so the doctype proves that the file was written
    // by this build and is not a leftover.
    EXPECT_TRUE(page.readAll().startsWith("<!DOCTYPE html>"));
}

TEST_F(SmallFamily, AFolderWithOnlySubfoldersAndHiddenFilesRaisesNoQuestion)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    scratch.write(QStringLiteral("site/.hidden"), "kept");
    // The build puts its own graphics into this very folder. A file already there neither raises
    // the question nor is lost.
    scratch.write(QStringLiteral("site/graphics/mine.gif"), "kept");
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_TRUE(exists(QStringLiteral(".hidden")));
    EXPECT_TRUE(exists(QStringLiteral("graphics/mine.gif")));
}

TEST_F(SmallFamily, AMissingFolderIsCreatedLevelByLevelOnlyOnOK)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    // None of the three levels exists yet, so OK has to make a, then b, then c.
    const QString deep = scratch.file(QStringLiteral("a/b/c"));
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                            {deep});
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("The output folder ") + deep +
                  QStringLiteral(" does not exist.\r\n\r\nClick OK to create the folder, Cancel "
                                 "otherwise."));
    // The outermost level is checked: if it is missing, no level below it was made either.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("a"))));
    EXPECT_TRUE(confirmed.isEmpty());

    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/NameIndex.html")));
    // A single entry although two builds ran: the refused build confirmed nothing.
    EXPECT_EQ(confirmed, QStringList({deep}));
}

TEST_F(SmallFamily, AFolderThatCannotBeMadeStopsTheBuildWithItsMessage)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    // The path leads through a regular file, so no folder can be made there, whatever the rights
    // of the user running the test.
    const QString blocked = scratch.write(QStringLiteral("file"), "a file") + QStringLiteral("/site");
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                            {blocked});
    // Two answers, in the order they are used: the first agrees to create the missing folder, the
    // second closes the message that this failed.
    ui->answer(Answer::OK).answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Cannot create folder ") + blocked +
                  QStringLiteral(".\r\n\r\nClick OK, then click < Back and provide a different "
                                 "path."));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(SmallFamily, AFolderWithDotDotStepsIsTheFolderItLeadsTo)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    // A folder that climbs out names another folder, and the question names it.
    const QString away = scratch.file(QStringLiteral("away"));
    scratch.write(QStringLiteral("away/precious.txt"), "mine");
    // The path starts in the site folder but leads to its neighbour. The question must show the
    // plain path of that neighbour, so that the user sees whose files would be deleted.
    setFolder(site + QStringLiteral("/../away"));
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text, QStringLiteral("There are already some files in the output folder ") + away +
                                   QStringLiteral(".\r\n\r\nClick OK to delete all those files, Cancel "
                                                  "otherwise."));
    EXPECT_EQ(QDir(away).entryList(QDir::Files), QStringList({QStringLiteral("precious.txt")}));

    ui->clear();
    // Step by step: away, back out by "..", into x, "." stays there, back out by "..", into site.
    // There is no folder x, so the steps have to be worked out on the text of the path; looking
    // them up on the disk would fail, and creating the path level by level would leave an x
    // behind.
    setFolder(scratch.file(QStringLiteral("away/../x/./../site/")));
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built);
    EXPECT_EQ(outcome.strOutputFolder, site);
    EXPECT_EQ(confirmed, QStringList({site}));
    EXPECT_TRUE(exists(QStringLiteral("index.html")));
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("x"))));

    // Above the root is the root itself, and is named so.
    ui->clear();
    confirmed.clear();
    // The parent of the root folder is the root itself, so the leading ".." steps fall away and
    // the site's own path is left. The folder holds the pages of the build before, hence the OK
    // for the folder question.
    setFolder(QStringLiteral("/../..") + site);
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).strOutputFolder, site);
    EXPECT_EQ(confirmed, QStringList({site}));
    ui->clear();
    // Climbing above /tmp ends at "/". This is refused outright with one message; a question
    // whether to delete the files there must not appear.
    setFolder(QStringLiteral("/tmp/../.."));
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_TRUE(
        ui->last().text.startsWith(QStringLiteral("The output folder / is the root of the file system.")))
        << ui->last().text.toStdString();
}

// Makes a folder that not even the root user can write to, by the means the
// machine offers; undone at the end of the scope.
class UnwritableFolder {
public:
    // Three means because each works in different surroundings: the first two hold back the root
    // user as well but need special rights to set up, while the third works for ordinary users and
    // not for root. The system gives each its own error, and the test expects its text in the
    // message. The values also number the test's folders.
    enum Means { Immutable, ReadOnlyMount, NoPermission };

    // Makes the folder if it is missing and then tries the one means given. A means that does not
    // work is no error here: m_done stays false, and the caller has to ask made() before relying
    // on the folder.
    UnwritableFolder(const QString &folder, Means means) : m_folder(folder), m_means(means)
    {
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder);
        switch (means) {
        case Immutable:
            m_done = setImmutable(true);
            break;
        case ReadOnlyMount:
            // The empty read-only file system is laid over the folder and hides the files already
            // in it until it is unmounted.
            m_done = ::mount("kelvoran-test", path.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
            break;
        case NoPermission:
            // Permission bits do not hold back the root user, so for root this means counts as not
            // made. Reading and entering stay allowed; just writing is taken away.
            m_done = ::geteuid() != 0 && QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            break;
        }
    }
    ~UnwritableFolder()
    {
        // Only what was really done is undone. Otherwise a failed mount would lead to an unmount
        // of something this object never mounted.
        if (!m_done)
            return;
        switch (m_means) {
        case Immutable:
            setImmutable(false);
            break;
        case ReadOnlyMount:
            ::umount(QFile::encodeName(m_folder).constData());
            break;
        case NoPermission:
            // Write permission comes back so that the files inside can be deleted afterwards.
            QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            break;
        }
    }
    // A copy would lift the lock in its own destructor while the first object still counts on it,
    // and the lock would then be lifted twice.
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool made() const { return m_done; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are written back only if they could be read; otherwise the second call would
        // set attributes made up from a zero.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QString m_folder;
    Means m_means;
    bool m_done = false;
};

// One message says what the folder is, before any question; nothing is
// written, and the build stops.
TEST_F(SmallFamily, AFolderThatIsAFileOrCannotBeWrittenIsSaidSoBeforeAnyQuestion)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const QString back = QStringLiteral("\r\n\r\nClick OK, then click < Back and provide a different path.");
    // Stores the folder, queues the one OK for the message and checks that nothing else was asked
    // or confirmed. The text is given without its common ending, which is added here. An ASSERT
    // that fails in here leaves just this function, so the test goes on with the next folder.
    const auto refused = [&](const QString &folder, const QString &text) {
        setFolder(folder);
        ui->answer(Answer::OK);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        EXPECT_EQ(outcome.end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u) << "no question";
        EXPECT_EQ(ui->last().text, text + back);
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        EXPECT_TRUE(confirmed.isEmpty());
        ui->clear();
    };

    const QString file = scratch.write(QStringLiteral("notafolder.html"), "mine");
    refused(file, QStringLiteral("The output folder ") + file + QStringLiteral(" is a file, not a folder."));
    // Still the four bytes of "mine": the file was neither emptied nor replaced by a folder.
    EXPECT_EQ(QFileInfo(file).size(), 4);
    // A path of blanks alone counts as no folder given.
    refused(QStringLiteral("  "), QStringLiteral("No output folder is given."));

    // Counts the means this machine allowed. The test is skipped only if none worked; one is
    // enough for it to count.
    int tried = 0;
    for (const auto &[means, reason] : {std::pair{UnwritableFolder::Immutable, "Operation not permitted"},
                                        std::pair{UnwritableFolder::ReadOnlyMount, "Read-only file system"},
                                        std::pair{UnwritableFolder::NoPermission, "Permission denied"}}) {
        SCOPED_TRACE(reason);
        const QString folder = scratch.file(QStringLiteral("locked%1").arg(int(means)));
        // Written before the lock is set, since nothing can be added afterwards. With a file in
        // the folder, a build that looked at the files first would ask about deleting them, and
        // the check for a single message would fail.
        scratch.write(QStringLiteral("locked%1/old.html").arg(int(means)), "old");
        // Declared inside the loop, so the lock is lifted at the end of each round, before the
        // next means is tried.
        const UnwritableFolder locked(folder, means);
        if (!locked.made())
            continue;
        ++tried;
        refused(folder, QStringLiteral("The output folder ") + folder +
                            QStringLiteral(" cannot be written to (") + QLatin1String(reason) +
                            QStringLiteral(")."));
    }
    if (tried == 0)
        GTEST_SKIP() << "this machine lets no folder be made unwritable";
}

// A stored value outside its range refuses the setup with one message
// naming the setup, the field and the value: no question, no page, and
// the folder as it was. Every display is built, so that a value let
// through reaches every generator.
TEST_F(SmallFamily, ASetupValueOutOfItsRangeRefusesTheSetupBeforeAnythingIsWritten)
{
    // The member shown is how the message prints the value: numbers bare, texts in quotes. The
    // member range is the wording of what is allowed, which the cases for one field share.
    struct Case {
        const char *table;
        const char *field;
        QVariant value;
        const char *shown;
        const char *range;
    };
    const char *const gens = "a whole number from -32768 to 32767";
    // The least is 2 because a page begins again with the last generation of the page above it, so
    // each page leads only the rest of its generations deeper. With one generation a page the tree
    // would never get past its head.
    const char *const perPage = "a whole number from 2 to 32767";
    const char *const color = "a whole number from 0 to 16777215";
    // Several values are chosen because they would look valid once cut to fewer bits: 65537 would
    // become 1 in 16 bits, and two to the power of 40 would become 0 in 32 bits. So the check has
    // to see the stored value before it is narrowed. Others are a fraction, a text, an overlong
    // text that is shown shortened, and thirty digits that are shown as 1e+30.
    const Case cases[] = {
        {"WebSiteInfo", "MaxGenOnPage", 0, "0", perPage},
        {"WebSiteInfo", "MaxGenOnPage", 1, "1", perPage},
        {"WebSiteInfo", "MaxGenOnPage", QStringLiteral("four"), "\"four\"", perPage},
        {"WebSiteInfo", "MaxGenOnPage", 2147483647, "2147483647", perPage},
        {"WebSiteInfo", "MaxGenOnPage", 32768, "32768", perPage},
        {"WebSiteInfo", "MaxGenOnPage", 2.5, "2.5", perPage},
        {"WebSiteInfo", "MaxGenOnPage", QString(60, u'x'), "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"",
         perPage},
        {"WebSiteInfo", "MaxGenOnPage", QString(30, u'9'), "1e+30", perPage},
        {"WebSiteInfo", "MaxPrivacyAge", 2147483647, "2147483647", gens},
        {"WebSiteInfo", "MaxPrivacyAge", -2147483647 - 1, "-2147483648", gens},
        {"WebSiteInfo", "MaxTotalGens", 99999, "99999", gens},
        {"WebSiteInfo", "HideLiving", 65537, "65537", gens},
        {"WebSiteInfo", "PageStyle", 99, "99", "0 or 1"},
        {"WebSiteInfo", "PageStyle", -1, "-1", "0 or 1"},
        {"WebSiteInfo", "CellFg", -1, "-1", color},
        {"WebSiteInfo", "CellBg", 16777216, "16777216", color},
        {"TreeHeads", "IconNo", 0, "0", "empty or a whole number from 1 to 10"},
        {"TreeHeads", "IconNo", 11, "11", "empty or a whole number from 1 to 10"},
        {"TreeHeads", "IconNo", QStringLiteral("x"), "\"x\"", "empty or a whole number from 1 to 10"},
        {"TreeHeads", "TreeHeadId", Q_INT64_C(1) << 40, "1099511627776",
         "a whole number from -2147483648 to 2147483647"},
        {"TreeHeads", "TreeNumber", 40000, "40000", gens},
    };
    // Written once for all cases: a refused build deletes nothing, so the file is still there in
    // the last round. It also makes sure that a build looking at the folder first would ask its
    // question and be noticed.
    scratch.write(QStringLiteral("site/old.html"), "old");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.field), c.value.toString()).toStdString());
        addEveryDisplay();
        const QVariant before = storeValue(c.table, c.field, c.value);
        ui->answer(Answer::OK);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        // Put back straight after the build, before any check that can end the test, so that the
        // next case starts from valid values.
        storeValue(c.table, c.field, before);
        const bool tree = QLatin1String(c.table) == QLatin1String("TreeHeads");

        EXPECT_EQ(outcome.end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u) << "one message, and no folder question before it";
        const QString field =
            tree ? QStringLiteral("the %1 of its tree of Ann Berg").arg(QLatin1String(c.field))
                 : QStringLiteral("its %1").arg(QLatin1String(c.field));
        // For the first case the whole message reads: The setup Default cannot be built: its
        // MaxGenOnPage is 0, and it must be a whole number from 2 to 32767. For a value of a tree,
        // the field is followed by the tree's name, since a setup can have several trees.
        EXPECT_EQ(ui->last().text, QStringLiteral("The setup Default cannot be built: ") + field +
                                       QStringLiteral(" is ") + QString::fromUtf8(c.shown) +
                                       QStringLiteral(", and it must be ") + QLatin1String(c.range) + u'.');
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        // This one check covers both sides: no page was added and the old file was not deleted.
        EXPECT_EQ(files(), QStringList({QStringLiteral("old.html")}));
        EXPECT_FALSE(exists(QStringLiteral("graphics")));
        EXPECT_TRUE(confirmed.isEmpty());
        EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
        ui->clear();
    }
}

// The edges of every range build a whole site.
TEST_F(SmallFamily, SetupValuesAtTheEdgesOfTheirRangesBuild)
{
    struct Case {
        const char *table;
        const char *field;
        QVariant value;
    };
    // Besides the least and greatest numbers there are two nulls: a setup may leave HideLiving
    // empty, and a tree may have no icon number. A negative limit of generations is within its
    // range too, and the three trees must still be built with it.
    const Case cases[] = {
        {"WebSiteInfo", "MaxGenOnPage", 2},
        {"WebSiteInfo", "MaxGenOnPage", 32767},
        {"WebSiteInfo", "MaxPrivacyAge", 32767},
        {"WebSiteInfo", "MaxPrivacyAge", -32768},
        {"WebSiteInfo", "MaxTotalGens", -32768},
        {"WebSiteInfo", "MaxTotalGens", 32767},
        {"WebSiteInfo", "HideLiving", QVariant()},
        {"WebSiteInfo", "PageStyle", 1},
        {"WebSiteInfo", "CellFg", 16777215},
        {"TreeHeads", "TreeNumber", 32767},
        {"TreeHeads", "TreeNumber", -32768},
        {"TreeHeads", "IconNo", QVariant()},
        {"TreeHeads", "IconNo", 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.field), c.value.toString()).toStdString());
        // The folder is removed and made again empty for each case, so the build has no old files
        // to ask about and no answer needs to be queued.
        QDir(site).removeRecursively();
        QDir().mkpath(site);
        addEveryDisplay();
        const QVariant before = storeValue(c.table, c.field, c.value);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        storeValue(c.table, c.field, before);
        EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
        // A tree left out on account of an edge value would show here, even where the build as a
        // whole counts as built.
        EXPECT_EQ(outcome.atBuiltTrees.size(), 3u);
        EXPECT_TRUE(exists(QStringLiteral("index.html")));
        EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
        ui->clear();
        confirmed.clear();
    }
}

TEST_F(SmallFamily, ASkippedTreeIsNeitherCountedNorLinked)
{
    // Solo has no family: going on skips the tree.
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, Fanvine);
    addTree(3, 3, QStringLiteral("Ann Berg"), 3, Fanvine);
    // OK answers the question about Solo's tree and means going on without it. The build still
    // ends as Built and not as Warned, because the user agreed to the gap.
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built);
    EXPECT_EQ(ui->prompts().front().title, QStringLiteral("Family-less Ancestor"));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 2u);
    // The skipped tree leaves no empty place in the list, yet the trees after it keep their own
    // numbers: the first entry is tree 2.
    EXPECT_EQ(outcome.atBuiltTrees[0].TreeNumber, 2);
    EXPECT_TRUE(exists(QStringLiteral("TreeList.html")));
    EXPECT_FALSE(siteIndexRows(QStringLiteral("TreeNumber")).contains(QStringLiteral("1")));
    EXPECT_FALSE(page(QStringLiteral("NameIndex.html")).contains(QStringLiteral("CTree_1_9")));
    EXPECT_FALSE(page(QStringLiteral("TreeList.html")).contains(QStringLiteral("CTree_1_9")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// Sam marries Ann and later her nephew Cy, whose line stands on another
// page: with two generations a page every tree runs over several pages.
TEST_F(SmallFamily, ASpouseOfTwoDescendantsOnTwoPagesGetsTreeLinksThatLandInEveryDisplay)
{
    person(8, QStringLiteral("Ida"), QStringLiteral("Moss"));
    addFamily(3, 4, 8);
    child(3, 7, QStringLiteral("Cy"), QStringLiteral("Berg"));
    addFamily(4, 5, 7);
    child(4, 10, QStringLiteral("Dan"), QStringLiteral("Kay"));
    // Tom's page ends with Ann and Bo in generation 2. Cy, in generation 3, then stands on the
    // page headed by Bo, Outline_1_4.html, apart from Ann. Sam is the spouse of both, so the
    // second place becomes a duplicate that has to link across pages.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 2 WHERE SetupName = 'Default'"));
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Outline"));
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, 1, QStringLiteral("Tom Berg"), 3, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    ASSERT_TRUE(exists(QStringLiteral("Outline_1_4.html")));
    EXPECT_TRUE(page(QStringLiteral("Outline_1_4.html")).contains(QStringLiteral("(Duplicate: go to")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    // Sam has two places in every tree. A link for each place would give him two links into one
    // tree, which this check catches.
    EXPECT_EQ(RepeatedTreeLinks(site).join(u'\n').toStdString(), "");
    // Sam's entries: one link into each tree.
    const QString index = page(QStringLiteral("NameIndex.html"));
    const qsizetype sam = index.indexOf(QStringLiteral("Kay, Sam"));
    ASSERT_GE(sam, 0);
    const QString line = index.mid(sam, index.indexOf(u'\n', sam) - sam);
    // Three trees, so three links, although Sam stands in six places altogether.
    EXPECT_EQ(line.count(QStringLiteral("TARGET=\"frmCenter\"")), 3) << line.toStdString();
}

// Cy, Bo's son, is placed first as the husband of his cousin Eve: his page
// still shows his descent and his parents, and his son with Liv has a page.
TEST_F(SmallFamily, ADescendantFirstPlacedAsASpouseKeepsHisDescentOnHisPage)
{
    person(8, QStringLiteral("Ida"), QStringLiteral("Moss"));
    addFamily(3, 4, 8);
    child(3, 7, QStringLiteral("Cy"), QStringLiteral("Berg"));
    // Eve stands in Ann's line, which is walked before Bo's. So Cy is met here as her husband
    // before he is met as Bo's son, and his place as a descendant must not be lost to the earlier
    // one.
    addFamily(4, 7, 6);
    person(11, QStringLiteral("Liv"), QStringLiteral("Dahl"));
    addFamily(5, 7, 11);
    child(5, 10, QStringLiteral("Dan"), QStringLiteral("Berg"));
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Outline"));
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, 1, QStringLiteral("Tom Berg"), 3, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();

    const QString cy = page(QStringLiteral("PersPage_7.html"));
    EXPECT_TRUE(cy.contains(QStringLiteral("<B>Descendant of:</B>"))) << cy.toStdString();
    EXPECT_TRUE(cy.contains(QStringLiteral("<B>Parents:</B>")));
    // Person 4 is Bo, so this link shows that the right father is named and not just that a
    // heading is there.
    EXPECT_TRUE(cy.contains(QStringLiteral("<A HREF=\"PersPage_4.html\">")));
    EXPECT_TRUE(exists(QStringLiteral("PersPage_10.html")));
    EXPECT_TRUE(page(QStringLiteral("NameIndex.html")).contains(QStringLiteral("Berg, Dan")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    EXPECT_EQ(RepeatedTreeLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, ATreeWithoutAnIconNumberHasTheIconWithoutDigitsEverywhere)
{
    // The row is put in by hand so that IconNo can be null.
    insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("Default")},
                                         {QStringLiteral("TreeNumber"), 1},
                                         {QStringLiteral("TreeHeadId"), 1},
                                         {QStringLiteral("TreeHeadName"), QStringLiteral("Tom Berg")},
                                         {QStringLiteral("GenDisplayType"), QStringLiteral("Outline")},
                                         {QStringLiteral("IconNo"), QVariant()}});
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    const QString icon = QStringLiteral("graphics/icons_tree_.gif");
    // The icon is checked in the three places that build its name on their own: a script text on
    // the tree page, the list of trees and the index of names. The quotes differ because the first
    // stands inside a script string, and the index escapes those around the tree's name.
    EXPECT_TRUE(page(QStringLiteral("Outline_1_1.html"))
                    .contains(QStringLiteral("innerHTML = \"<IMG SRC='") + icon + QStringLiteral("'>\";")));
    EXPECT_TRUE(page(QStringLiteral("TreeList.html"))
                    .contains(QStringLiteral("<A HREF=\"Outline_1_1.html\"><IMG SRC=\"") + icon + u'"'));
    EXPECT_TRUE(page(QStringLiteral("NameIndex.html"))
                    .contains(QStringLiteral("of &#39;Tom Berg&#39;\"><IMG SRC=\"") + icon + u'"'));
    // The other tree has a number and keeps its two digits, so the lack of one in the first tree
    // does not spread.
    EXPECT_TRUE(
        page(QStringLiteral("TreeList.html"))
            .contains(QStringLiteral("<A HREF=\"CTree_2_3.html\"><IMG SRC=\"graphics/icons_tree_01.gif\"")));
    EXPECT_TRUE(exists(icon));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// Each named by its number and display, and by its head's name when the
// tree has one.
TEST_F(SmallFamily, ATreeHeadTheFamilyFileDoesNotHoldIsNamedAlikeInEveryDisplay)
{
    addTree(1, 77, QStringLiteral("Gone"), 1, QStringLiteral("Outline"));
    addTree(2, 77, QStringLiteral("Gone"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, 77, QStringLiteral("Gone"), 3, Fanvine);
    addTree(4, 1, QStringLiteral("Tom Berg"), 4, Fanvine);
    // The name is a single blank and counts as none, so the message for this tree has no "of" part
    // after the display.
    addTree(5, 78, QStringLiteral(" "), 5, QStringLiteral("Outline"));
    // One answer for four failures: they are gathered during the build and shown together in a
    // single warning at its end.
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    const QString why =
        QStringLiteral(": The tree head, the individual with the id 77, is not in the family file");
    EXPECT_EQ(
        outcome.failures,
        QStringList({QStringLiteral("The tree 1 (Outline) of Gone") + why,
                     QStringLiteral("The tree 2 (Descendant Tree) of Gone") + why,
                     QStringLiteral("The tree 3 (Fanvine) of Gone") + why,
                     QStringLiteral("The tree 5 (Outline): The tree head, the individual with the id 78, "
                                    "is not in the family file")}));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 1u);
    EXPECT_EQ(files().filter(QStringLiteral("_77.html")), QStringList());
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, TwoTreesOfWhichOneIsSkippedWriteNoTreeList)
{
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, Fanvine);
    ui->answer(Answer::OK);
    // What counts is the number of trees built and not the number in the setup. With just one left
    // there is nothing to choose from, and no page may link to the list either.
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).atBuiltTrees.size(), 1u);
    EXPECT_FALSE(exists(QStringLiteral("TreeList.html")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, AGeneratorThatStopsEndsTheBuildWithThePagesSoFar)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    addTree(2, 9, QStringLiteral("Solo Lone"), 2, Fanvine);
    addTree(3, 3, QStringLiteral("Ann Berg"), 3, Fanvine);
    // The same question that OK answers with skipping the tree ends the whole build on Cancel.
    // Tree 1 was finished before the question, so its pages stay; tree 3 and the pages that are
    // written after the trees are missing.
    ui->answer(Answer::Cancel);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Stopped);
    EXPECT_EQ(ui->prompts().size(), 1u) << "no message of the build's own";
    EXPECT_TRUE(exists(QStringLiteral("CTree_1_1.html")));
    EXPECT_FALSE(exists(QStringLiteral("CTree_3_3.html")));
    EXPECT_FALSE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_FALSE(exists(QStringLiteral("index.html")));
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
}

TEST_F(SmallFamily, ABuildWithoutATreeStillWritesALinkedSiteAndSaysSo)
{
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    // The first answer skips the one tree, the second closes the warning that no tree was built.
    ui->answer(Answer::OK).answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("No family tree of the setup was built")));
    EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
    EXPECT_TRUE(exists(QStringLiteral("index.html")));
    EXPECT_TRUE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    EXPECT_TRUE(confirmed.isEmpty()) << "the warning stands in for the confirmation";
}

TEST_F(SmallFamily, DisplaysTheProgramCannotBuildAreNamedAndLinkedFromNowhere)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Ancestor Tree"));
    // The names of displays are compared exactly: a small first letter makes this a display the
    // program does not know.
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, QStringLiteral("fanvine"));
    addTree(3, 1, QStringLiteral("Tom Berg"), 3, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_EQ(
        outcome.failures[0],
        QStringLiteral("The tree 1 of Tom Berg was left out: the display \"Ancestor Tree\" cannot be built"));
    EXPECT_TRUE(outcome.failures[1].contains(QStringLiteral("\"fanvine\"")));
    EXPECT_TRUE(ui->last().text.contains(outcome.failures[0]));
    EXPECT_EQ(outcome.atBuiltTrees.size(), 1u);
    // Looks through the text of every page in the folder, since a link to the tree left out could
    // stand in a menu, in the index or in the list of trees.
    for (const QString &name : files())
        EXPECT_FALSE(page(name).contains(QStringLiteral("AncTree"))) << name.toStdString();
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, AMissingTemplateIsListedAndTheRestIsBuilt)
{
    QFile::remove(platform::app::programFolder() + QStringLiteral("/html/nameindextop.html"));
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    // Exactly one entry: the lack of one template must not bring further failures with it. The
    // personal pages and the front page are still written although the index is not.
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("The index of names was not written")));
    EXPECT_TRUE(ui->last().text.contains(outcome.failures[0]));
    EXPECT_FALSE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_TRUE(exists(QStringLiteral("PersPage_6.html")));
    EXPECT_TRUE(exists(QStringLiteral("index.html")));
}

TEST_F(SmallFamily, TheConfirmScreenSwitchLeavesTheConfirmationOut)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const QString app = QStringLiteral("Wizards"), section = QStringLiteral("ExportWizard"),
                  key = QStringLiteral("ConfirmScreen");
    platform::app::SaveSetting(app, section, key, QStringLiteral("1"));
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    // The switch is a stored setting that outlives the build, so it is emptied at once, before a
    // check could end the test.
    platform::app::SaveSetting(app, section, key, QString());
    EXPECT_TRUE(confirmed.isEmpty());
    // With the switch on, no message takes the place of the confirmation either.
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(SmallFamily, WithoutAConfirmationWindowAMessageTellsWhereThePagesAre)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    // Registering an empty function takes the fixture's window away and gives it back as the
    // result. It is registered again right after the build, so that the tests' usual recording of
    // confirmations works on.
    const site::ConfirmWindow mine = site::registerConfirmWindow({});
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    site::registerConfirmWindow(mine);
    EXPECT_EQ(ui->last().title, QStringLiteral("Web Pages Created"));
    EXPECT_TRUE(ui->last().text.contains(site));
}

TEST_F(SmallFamily, ANewBuildStartsItsWorkTablesAfresh)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QStringList first = siteIndexRows(QStringLiteral("IndiId"));
    ui->answer(Answer::OK);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_EQ(siteIndexRows(QStringLiteral("IndiId")), first);
    // Six persons stand on the one tree. If the second build added its rows to those of the first,
    // the comparison above would find twelve.
    EXPECT_EQ(first.size(), 6);
}

// A rebuild rewrites only the page owners that changed; the file then holds
// every owner as a first build writes it.
TEST_F(SmallFamily, ARebuildKeepsThePageOwnersInTheFile)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Descendant Tree"));
    // Lists each person as id@owner. The small tree fits on one page headed by person 1, so person
    // 6 gives "6@1". Comparing the whole list shows that the rebuild neither missed a wrong owner
    // nor spoilt a right one.
    const auto owners = [] {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT Id, PageOwnerId FROM Indi ORDER BY Id"),
                 store::session().cnnFamilyFile);
        QStringList all;
        for (; !rst.eof(); rst.moveNext())
            all << rst.value(QStringLiteral("Id")).toString() + u'@' +
                       rst.value(QStringLiteral("PageOwnerId")).toString();
        return all;
    };
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QStringList first = owners();
    EXPECT_TRUE(first.contains(QStringLiteral("6@1"))) << first.join(u' ').toStdString();
    // A wrong owner is put in by hand between the builds. The rebuild can only put it right if it
    // compares its result with what the file holds now, not with what the build before had
    // written.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE Indi SET PageOwnerId = '99' WHERE Id = 6"));
    ui->answer(Answer::OK);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_EQ(owners(), first);
}

TEST_F(SmallFamily, TheWizardsRequestStoresTheSetupFirstAndBuildsItsTrees)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    platform::ado::Recordset setups;
    setups.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = 'Default'"),
                store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                platform::ado::LockType::Optimistic);
    platform::ado::Recordset trees;
    trees.open(QStringLiteral("SELECT * FROM TreeHeads WHERE SetupName = 'Default'"),
               store::session().cnnFamilyFile, platform::ado::CursorType::Static,
               platform::ado::LockType::Optimistic);
    bool stored = false;
    site::SiteBuildRequest request;
    request.rstWebSiteInfo = &setups;
    request.rstTreeHeads = &trees;
    // This differs from the folder stored in the setup, so the check below shows that the folder
    // of the request is the one used. It does not exist yet, which is what the OK answers.
    request.strOutputFolder = scratch.file(QStringLiteral("other"));
    // The callback stands for saving the wizard's changes. It only sets a flag here; its place in
    // the order of events is checked in the test of the progress window.
    request.storeSetup = [&] { stored = true; };
    ui->answer(Answer::OK);
    EXPECT_EQ(site::RunSiteBuild(request), BuildEnd::Built);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(QFileInfo::exists(request.strOutputFolder + QStringLiteral("/CTree_1_1.html")));
    EXPECT_EQ(confirmed, QStringList({request.strOutputFolder}));
}

// Every text the build gives the progress window, in order.
class ProgressLog : public store::Progress {
public:
    // Only a reference is kept. The list belongs to the test, which has to take this window out
    // again with installProgress(nullptr) before the list goes out of scope.
    explicit ProgressLog(QStringList &log) : m_log(log) {}
    void setWhatsOn(const QString &text) override { m_log << QStringLiteral("whatsOn:") + text; }
    void setNewsFlash(const QString &text) override
    {
        // Texts with a comma, such as a person's name in the form "Berg, Tom", change with the
        // data and are left out; the fixed news lines stay.
        if (!text.contains(u','))
            m_log << QStringLiteral("news:") + text;
    }
    void setBarVisible(bool visible) override { m_log << QStringLiteral("bar:%1").arg(visible); }
    void setNewsFlashVisible(bool visible) override
    {
        m_log << QStringLiteral("newsVisible:%1").arg(visible);
    }
    void unload() override { m_log << QStringLiteral("unload"); }

private:
    QStringList &m_log;
};

TEST_F(SmallFamily, TheProgressWindowFollowsTheBuild)
{
    // The name ends in a blank, and the expected line reads "Tom Berg." without it: the display
    // name is trimmed.
    addTree(1, 1, QStringLiteral("Tom Berg "), 1, Fanvine);
    QStringList log;
    store::installProgress(std::make_unique<ProgressLog>(log));
    platform::ado::Recordset setups;
    setups.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = 'Default'"),
                store::session().cnnFamilyFile);
    site::SiteBuildRequest request;
    request.rstWebSiteInfo = &setups;
    request.blnPersPages = true;
    request.strOutputFolder = site;
    // Writes into the same list as the window, which places the saving among the progress texts:
    // after the news that the setup is being saved, and before "Initializing...".
    request.storeSetup = [&] { log << QStringLiteral("stored"); };
    EXPECT_EQ(site::RunSiteBuild(request), BuildEnd::Built);
    store::installProgress(nullptr);
    const QStringList expected = {
        QStringLiteral("news:Saving the setup..."),
        QStringLiteral("bar:0"),
        QStringLiteral("newsVisible:1"),
        QStringLiteral("stored"),
        QStringLiteral("whatsOn:Initializing..."),
        QStringLiteral("news:Preparing the output folder..."),
        QStringLiteral("bar:0"),
        QStringLiteral("newsVisible:1"),
        QStringLiteral("news:Loading the pictures into memory..."),
        QStringLiteral("news:Copying standard files to output folder..."),
        QStringLiteral("news:Loading the list of individuals..."),
        QStringLiteral("whatsOn:Fanvine for: Tom Berg. Entry of:"),
    };
    ASSERT_GE(log.size(), expected.size());
    // The window's line for the tree is set again and again with changing endings. Only the fixed
    // first form is kept, so that the list can be compared as it stands.
    log.removeIf([](const QString &line) {
        return line.startsWith(QStringLiteral("whatsOn:Fanvine for: ")) &&
               line != QStringLiteral("whatsOn:Fanvine for: Tom Berg. Entry of:");
    });
    // Only the start of the list is compared word for word. The middle depends on the family, so
    // it is searched for two lines, and the end is checked by its last three entries.
    EXPECT_EQ(log.mid(0, expected.size()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_TRUE(log.contains(QStringLiteral("whatsOn:Building index of names and personal pages:")));
    EXPECT_TRUE(log.contains(QStringLiteral("whatsOn:Processing picture:")));
    EXPECT_EQ(log.mid(log.size() - 3), QStringList({QStringLiteral("bar:1"), QStringLiteral("newsVisible:0"),
                                                    QStringLiteral("unload")}));
}

TEST_F(SmallFamily, TheFolderQuestionComesBeforeTheSetupIsRead)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    scratch.write(QStringLiteral("site/old.html"), "old");
    QStringList log;
    store::installProgress(std::make_unique<ProgressLog>(log));
    const QString preparing = QStringLiteral("news:Preparing the output folder...");
    const QString loading = QStringLiteral("news:Loading the pictures into memory...");
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_TRUE(log.contains(preparing));
    // The news of loading pictures comes only once the setup is being worked on. Its absence after
    // Cancel shows that the question had stopped the build before that.
    EXPECT_FALSE(log.contains(loading));
    // The progress window of a stop: no bar, no news line, no texts, hidden.
    EXPECT_EQ(log.mid(log.size() - 5),
              QStringList({QStringLiteral("bar:0"), QStringLiteral("newsVisible:0"), QStringLiteral("news:"),
                           QStringLiteral("whatsOn:"), QStringLiteral("unload")}));
    log.clear();
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    store::installProgress(nullptr);
    EXPECT_LT(log.indexOf(preparing), log.indexOf(loading));
}

// Tom and Mia with a few hundred children: a site of some hundred pages,
// enough to fill a small disk and to be killed half-way.
class LargeFamily : public BuildSiteTest {
protected:
    // The other numbers are set against this one: a full disk after 120 pages and a kill after
    // half of the children both fall in the middle of the personal pages. The children have the
    // ids 10 to 309.
    static constexpr int Children = 300;

    void SetUp() override
    {
        BuildSiteTest::SetUp();
        // One transaction around all the rows, so that the family file is not committed for each
        // of the several hundred inserts. It has to end before a build starts its own work on the
        // same connection.
        store::session().cnnFamilyFile->beginTrans();
        person(1, QStringLiteral("Tom"), QStringLiteral("Berg"));
        person(2, QStringLiteral("Mia"), QStringLiteral("Vale"));
        addFamily(1, 1, 2);
        for (int id = 10; id < 10 + Children; ++id)
            child(1, id, QStringLiteral("Child %1").arg(id), QStringLiteral("Berg"));
        store::session().cnnFamilyFile->commitTrans();
        addTree(1, 1, QStringLiteral("Tom Berg"), 1);
    }

    // Despite its name this builds nothing: it stores the folder in the setup, and the next call
    // of BuildSite uses it.
    void buildInto(const QString &folder)
    {
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                                {folder});
    }

    // The files of the folder that differ from those of the same name in the
    // complete build, and those of a commit that did not end; "" when every
    // file there is whole.
    QString unwholeFiles(const QString &folder, int *present = nullptr) const
    {
        QStringList unwhole;
        int count = 0;
        // Hidden files and subfolders are included, because an unfinished file or a half-written
        // graphic counts just as much as a page.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(folder).relativeFilePath(path);
            QFile mine(path);
            // The measure is the file of the same name in the test's own site folder, so a
            // complete build into that folder has to come before this is called. A file that has
            // no counterpart there cannot be opened and is reported as not whole.
            QFile whole(site + u'/' + name);
            if (platform::app::IsUnfinishedFile(it.fileName()) || !mine.open(QIODevice::ReadOnly) ||
                !whole.open(QIODevice::ReadOnly) || mine.readAll() != whole.readAll())
                unwhole << name + QStringLiteral(" (%1 bytes)").arg(mine.size());
            else if (name.endsWith(QStringLiteral(".html")))
                ++count;
        }
        // The count takes in the whole .html files alone; graphics and scripts are compared but
        // not counted.
        if (present)
            *present = count;
        return unwhole.join(u'\n');
    }

    QString fullDiskMessage(const QString &folder) const
    {
        return QStringLiteral("The disk that holds the output folder ") + folder +
               QStringLiteral(" is full. The build stopped: the pages written so far are whole, the others "
                              "are missing.\r\n\r\nMake room on the disk or choose another output folder, "
                              "then build again.");
    }

    static QString familyFileFullMessage()
    {
        // The message names the file by its canonical path, with links in the path resolved. The
        // message for other write failures shows the path as it was opened, so the two tests build
        // their expected text differently.
        return QStringLiteral("The disk that holds the family file ") +
               QFileInfo(store::session().strOpenFamilyFilePath).canonicalFilePath() +
               QStringLiteral(
                   " is full. The build stopped and took the pages it had written away again: they "
                   "would link to pages it could not write.\r\n\r\nMake room on that disk, then "
                   "build again.");
    }

    // What a build stopped by its family file leaves: the graphics, no page
    // at all, and so no link to a page that is not there.
    static void expectNoPageLeft(const QString &folder)
    {
        // Looks at the top level only, where the pages go. The graphics in the subfolder are
        // expected to stay: they link to nothing, and they show that the build had really begun to
        // write.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).join(u' ').toStdString(), "");
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/graphics/tree.gif")));
        EXPECT_EQ(BrokenLinks(folder).join(u'\n').toStdString(), "");
    }

    static int pageCount()
    {
        platform::ado::Recordset pages;
        // The number of pages the database file takes up now. Set as the greatest allowed number,
        // it leaves the file no room to grow, just as a full disk would.
        pages.open(QStringLiteral("PRAGMA page_count"), store::session().cnnFamilyFile,
                   platform::ado::CursorType::Static, platform::ado::LockType::ReadOnly,
                   platform::ado::Source::Text);
        return pages.value(QStringLiteral("page_count")).toInt();
    }

    // After a build of the Outline, the next build writes other trees, so
    // that the rows of the earlier build link to pages this one does not
    // write; it needs more room in the family file than those rows leave.
    QString buildOtherTreesLater()
    {
        EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
        // The first build was an Outline and left its rows in the work tables. Changing the
        // display and adding a second tree makes the next build write other page names and about
        // twice the rows.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE TreeHeads SET GenDisplayType = 'Descendant Tree'"));
        addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Fanvine"));
        const QString again = scratch.file(QStringLiteral("again"));
        // The folder exists and is empty, so the next build has no question to ask, and the
        // message of its stop is the only one. The records of the first build are cleared below
        // for the same reason.
        QDir().mkpath(again);
        buildInto(again);
        confirmed.clear();
        ui->clear();
        return again;
    }

    // A build into the folder once the family file has room again: every
    // page is this build's.
    void expectAWholeBuild(const QString &folder)
    {
        ui->clear();
        // The folder question comes only if a file lies at the top level, so an answer is queued
        // just then.
        if (!QDir(folder).entryList(QDir::Files).isEmpty())
            ui->answer(Answer::OK);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
        EXPECT_EQ(BrokenLinks(folder).join(u'\n').toStdString(), "");
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/DescTree_1_1.html")));
        // No row of the earliest build may remain: those rows name Outline pages that this folder
        // does not have.
        EXPECT_EQ(siteIndexRows(QStringLiteral("GenDisplayType")).count(QStringLiteral("Outline")), 0);
    }
};

// The family file cannot grow while the work tables are written: the build
// stops there and says which file; the rows of the earlier build stay as
// they were, nothing is made from them, and the tree pages written before
// go again.
TEST_F(LargeFamily, AFamilyFileThatCannotGrowStopsTheBuildBeforeAnyPageUsesItsRows)
{
    const QString again = buildOtherTreesLater();
    const QStringList before = siteIndexRows(QStringLiteral("GenDisplayType"));
    // The limit is the present size, so the rows still fit into free space inside the file, but
    // the first write that needs a new page fails.
    store::session().cnnFamilyFile->execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount()));

    // The one answer closes the message of the stop. The folder is empty, so nothing is asked
    // before it.
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Stopped);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, familyFileFullMessage());
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly + platform::mb::Exclamation);
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    // The earlier rows are back as they were: the build's changes to the work tables were undone
    // as a whole, not left half done.
    EXPECT_EQ(siteIndexRows(QStringLiteral("GenDisplayType")), before);
    expectNoPageLeft(again);

    // The limit belongs to the open connection, so it has to be lifted here before a build can
    // succeed.
    store::session().cnnFamilyFile->execute(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    expectAWholeBuild(again);
}

// The family file fills at every step of the work tables in turn: at the
// first tree's rows (its pages are written by then), at the next tree's,
// and in the last step, the indexes and the commit. Each stop takes the
// pages away again and leaves the earlier rows; with a page more the build
// gets past it, until it is whole.
TEST_F(LargeFamily, AFamilyFileThatFillsAtAnyStepOfTheTreesLeavesNoDeadLink)
{
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Fanvine"));
    const QString folder = scratch.file(QStringLiteral("filling"));
    QDir().mkpath(folder);
    buildInto(folder);
    const QStringList before = siteIndexRows(QStringLiteral("IndiId"));
    const int count = pageCount();
    // Called by the writing threads.
    std::atomic<int> pages = 0;
    const platform::app::WriteCall previous =
        platform::app::setWriteCall([&pages](int fd, const void *data, size_t size) -> ssize_t {
            // Pages begin with "<", which graphics do not, so the first byte tells a page from the
            // other files that go through the same call. The size is checked first because an
            // empty write has no first byte to look at.
            if (size > 0 && *static_cast<const char *>(data) == '<')
                ++pages;
            return ::write(fd, data, size);
        });
    // How many trees were done when the family file stopped the build, and
    // how many pages had been written by then.
    QList<std::pair<qsizetype, int>> stops;
    site::BuildOutcome outcome;
    for (int more = 0; more < 400; ++more) {
        SCOPED_TRACE(more);
        // Counted from the size before the first build. Each stop undoes its rows, so round after
        // round gives the same build exactly one page more, and the stop moves on through its
        // steps. The bound of the loop keeps the test from running on if no build ever gets
        // through.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("PRAGMA max_page_count = %1").arg(count + more));
        // The stop's message; the folder is empty each time.
        ui->clear();
        ui->answer(Answer::OK);
        pages = 0;
        outcome = BuildSite(QStringLiteral("Default"));
        if (outcome.end != BuildEnd::Stopped)
            break;
        // Records how far this round came. The first and the last entry show afterwards that the
        // stops really covered the steps named above, and did not all fall on one.
        stops.push_back({outcome.atBuiltTrees.size(), pages.load()});
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, familyFileFullMessage());
        EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
        EXPECT_EQ(siteIndexRows(QStringLiteral("IndiId")), before);
        expectNoPageLeft(folder);
    }
    // The replaced call refers to the local counter, so the former one has to be back before the
    // test ends.
    platform::app::setWriteCall(previous);
    ui->clear();
    store::session().cnnFamilyFile->execute(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(BrokenLinks(folder).join(u'\n').toStdString(), "");
    ASSERT_FALSE(stops.isEmpty());
    // At least one tree was done and its pages were on the disk when the file filled for the first
    // time, so taking pages away again was really put to the test.
    EXPECT_EQ(stops.front().first, 1) << "after the first tree";
    EXPECT_GT(stops.front().second, 0) << "its pages were written";
    // Both trees were done and the build still had to stop, which leaves the indexes and the
    // commit as the step that failed.
    EXPECT_EQ(stops.back().first, 2) << "in the last step";
}

// Any other failure to write the work tables stops the build too, with the
// family file's own words.
TEST_F(LargeFamily, WorkTablesThatCannotBeWrittenStopTheBuildAndSayWhy)
{
    const QString again = buildOtherTreesLater();
    const QStringList before = siteIndexRows(QStringLiteral("GenDisplayType"));
    // A rebuild writes only the owners that have changed. Without emptying them first, the second
    // build might find nothing to update, and the trigger would not fire. It has to come before
    // the trigger is made, or this statement would be refused itself.
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE Indi SET PageOwnerId = NULL"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF PageOwnerId ON Indi "
                       "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Stopped);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("The web pages could not be built: The work tables in the family "
                             "file ") +
                  store::session().strOpenFamilyFilePath +
                  QStringLiteral(" could not be written (refused here). The build stopped and took the pages "
                                 "it had written away again: they would link to pages it could not write."));
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    EXPECT_EQ(siteIndexRows(QStringLiteral("GenDisplayType")), before);
    expectNoPageLeft(again);
}

// The disk under the family file is full before the build begins: the
// first write to the work tables fails, before any tree page is written.
TEST_F(LargeFamily, AFullDiskUnderTheFamilyFileStopsTheBuildAndNamesTheFile)
{
    const testsupport::SmallDisk disk(scratch.file(QStringLiteral("familydisk")), 4096);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    // The family file is closed before it is copied, so that the copy is complete and the session
    // is free to open the one on the small disk.
    store::session().cnnFamilyFile->close();
    const QString moved = disk.path() + QStringLiteral("/family.kvx");
    ASSERT_TRUE(QFile::copy(familyFile, moved));
    ASSERT_TRUE(store::OpenFamilyFile(moved));
    // The first build runs while the disk still has room. Only after its rows are stored is the
    // disk filled up.
    const QString again = buildOtherTreesLater();
    const QStringList before = siteIndexRows(QStringLiteral("GenDisplayType"));
    // Filled to the last byte.
    QFile filler(disk.path() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // The flush is part of the condition because the file buffers what it is given: a write can
    // seem to succeed while the disk is already full, and the failure shows only when the buffer
    // goes out.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Stopped);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, familyFileFullMessage());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    EXPECT_EQ(siteIndexRows(QStringLiteral("GenDisplayType")), before);
    expectNoPageLeft(again);

    // Elsewhere too the file is named.
    try {
        // A write outside a build meets the same full disk. It is reported as an error with its
        // own number and the file's name, so callers other than the site build can tell the user
        // which disk it is.
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE Indi SET PageOwnerId = 'x'"));
        ADD_FAILURE() << "written on a full disk";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::DiskFull);
        EXPECT_EQ(e.description(), QStringLiteral("The disk that holds the family file ") +
                                       QFileInfo(moved).canonicalFilePath() + QStringLiteral(" is full."));
    }

    ASSERT_TRUE(QFile::remove(filler.fileName()));
    expectAWholeBuild(again);
    // Closed here because the disk is a local object: it goes at the end of the test, and a file
    // still open on it would stand in the way of the unmount.
    store::session().cnnFamilyFile->close();
}

// Only the graphics folder, a disk of its own inside the output folder, is
// full: the message names it, not the output folder.
TEST_F(LargeFamily, AFullDiskInsideTheOutputFolderIsNamedByItsFolder)
{
    const QString folder = scratch.file(QStringLiteral("mounted"));
    // The small disk lies inside the output folder, which itself has plenty of room. The folder
    // holds a subfolder and no files, so no question comes before the message.
    const testsupport::SmallDisk disk(folder + QStringLiteral("/graphics"), 64);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    buildInto(folder);
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Stopped);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(
        ui->last().text,
        QStringLiteral("The disk that holds the folder ") + disk.path() +
            QStringLiteral(" inside the output folder ") + folder +
            QStringLiteral(" is full. The build stopped: the pages written so far are whole, the others "
                           "are missing.\r\n\r\nMake room on the disk or choose another output folder, "
                           "then build again."));
}

// The disk fills while the personal pages are written: the build stops at
// the first page that does not fit, says why, and leaves whole pages only.
TEST_F(LargeFamily, AFullDiskStopsTheBuildAtOnceAndSaysSo)
{
    // This complete build into the usual folder is what unwholeFiles compares with later.
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    confirmed.clear();
    const QString full = scratch.file(QStringLiteral("full"));
    QDir().mkpath(full);
    buildInto(full);
    // Called by the writing threads.
    std::atomic<int> pages = 0;
    const platform::app::WriteCall previous =
        platform::app::setWriteCall([&pages](int fd, const void *data, size_t size) -> ssize_t {
            // Pages only: the graphics are written the same way.
            if (size == 0 || *static_cast<const char *>(data) != '<')
                return ::write(fd, data, size);
            // The counter is atomic, so however the threads take turns, exactly 120 page writes go
            // through and every later one fails. Setting errno and returning -1 is what the real
            // call does on a full disk.
            if (++pages > 120) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, size);
        });
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    // The real write comes back before the checks, since the replaced one would go on failing for
    // every page.
    platform::app::setWriteCall(previous);
    EXPECT_EQ(outcome.end, BuildEnd::Stopped);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, fullDiskMessage(full));
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly + platform::mb::Exclamation);
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    int present = 0;
    EXPECT_EQ(unwholeFiles(full, &present).toStdString(), "");
    EXPECT_EQ(present, 120);
    // Only what the other writing threads had begun.
    EXPECT_GE(pages, 121);
    // When the first write fails, each of the other threads may already have one page under way,
    // and those fail too. With four threads, for example, the counter would end between 121 and
    // 124; more would mean that new pages were begun after the failure.
    EXPECT_LE(pages, 120 + platform::app::BackgroundCommits::Threads)
        << "nothing is begun after the first full disk";
}

TEST_F(LargeFamily, ARealFullDiskLeavesNoEmptyOrHalfPage)
{
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const testsupport::SmallDisk disk(scratch.file(QStringLiteral("disk")), 800);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    buildInto(disk.path());
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Stopped);
    EXPECT_EQ(ui->last().text, fullDiskMessage(disk.path()));
    int present = 0;
    EXPECT_EQ(unwholeFiles(disk.path(), &present).toStdString(), "");
    // The exact number depends on the file system and on the order in which the threads write, so
    // only the bounds are checked: the disk took a fair number of pages, but not all of them.
    EXPECT_GT(present, 10);
    EXPECT_LT(present, Children);
}

// Killed half-way, the build leaves every page whole or not there at all;
// the next build into the folder removes what the killed one left and
// writes the whole site.
TEST_F(LargeFamily, AKilledBuildLeavesEveryPageWholeOrAbsent)
{
    // The build that is killed runs in a process of its own, which runs
    // this test again up to the kill: it builds into the folder named here.
    const char *const variable = "KELVORAN_TEST_KILLED_BUILD";
    // The variable tells the two processes apart. It also carries the folder, since the second
    // process has a scratch folder of its own and would otherwise build where the first one does
    // not look.
    const bool killedProcess = qEnvironmentVariableIsSet(variable);
    const QString folder =
        killedProcess ? qEnvironmentVariable(variable) : scratch.file(QStringLiteral("killed"));
    // Only the first process makes the complete site for comparison and the empty folder. It sets
    // the variable last, so its own run was decided before the variable existed, while the process
    // started below inherits it.
    if (!killedProcess) {
        ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }
    buildInto(folder);
    const auto buildUntilKilled = [&] {
        // Killed once half of the personal pages have their names.
        const int watch = inotify_init1(IN_CLOEXEC);
        // A page gets its name by a rename, or by a link of a file made
        // without one.
        if (watch < 0 ||
            inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE) < 0)
            return;
        // The watch is set up before this thread and the build start, so no name is missed. If the
        // watch cannot be made, the function returns instead of being killed, and the test fails.
        std::thread killer([watch] {
            alignas(inotify_event) char events[4096];
            int named = 0;
            for (;;) {
                const ssize_t n = ::read(watch, events, sizeof events);
                if (n <= 0)
                    return;
                for (ssize_t at = 0; at < n;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                    // An event without a name concerns the folder itself, and a temporary name is
                    // not a page yet. Both are passed over.
                    const bool page = event->len > 0 && !platform::app::IsUnfinishedFile(
                                                            QFile::decodeName(QByteArray(event->name)));
                    // Counts every finished name that appears directly in the folder, which can
                    // include entries other than pages. SIGKILL cannot be caught, so the build
                    // gets no chance to tidy up.
                    if (page && ++named == Children / 2)
                        ::kill(::getpid(), SIGKILL);
                    // The events differ in length: each is a fixed part followed by its name, and
                    // the member len says how many bytes the name takes with its padding.
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        });
        // The thread waits in read for as long as the process lives, so it cannot be joined.
        // Leaving the function with it still joinable would end the program with another signal
        // than the expected one.
        killer.detach();
        BuildSite(QStringLiteral("Default"));
    };
    // In this style the test program is started anew for the part that dies, instead of being
    // forked while threads may be running. That is why the test's code above runs a second time in
    // the new process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(buildUntilKilled(), testing::KilledBySignal(SIGKILL), "");
    qunsetenv(variable);

    int present = 0;
    const QString unwhole = unwholeFiles(folder, &present);
    // The kill comes at the 150th name, but some of those names are not pages. The margin of 20
    // allows for them, so at least 130 whole pages are expected.
    EXPECT_GE(present, Children / 2 - 20);
    EXPECT_LT(present, Children);
    // At most the pages being committed when the kill came, one a writing
    // thread, each under its temporary name.
    const QStringList unfinished = unwhole.isEmpty() ? QStringList{} : unwhole.split(u'\n');
    EXPECT_LE(unfinished.size(), platform::app::BackgroundCommits::Threads) << unwhole.toStdString();
    for (const QString &name : unfinished)
        EXPECT_TRUE(platform::app::IsUnfinishedFile(name)) << unwhole.toStdString();

    ui->answer(Answer::OK);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_EQ(unwholeFiles(folder, &present).toStdString(), "");
    // Compared with hidden files included. A build keeps hidden files that are not its own, so
    // this shows that it recognised the leftovers of the killed build and removed them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QDir(site).entryList(QDir::Files | QDir::Hidden));
}

// The sample family file with its ready setup.
class SampleSite : public BuildSiteTest {
protected:
    void SetUp() override
    {
        BuildSiteTest::SetUp();
        openSample();
    }
};

TEST_F(SampleSite, TheReadySetupBuildsOneTreeOfEachDisplay)
{
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Cats"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    ASSERT_EQ(outcome.atBuiltTrees.size(), 3u);
    QStringList displays;
    // The name of each tree page is made with the site's own function from the display, the number
    // and the head, so the test holds for whatever heads the sample's setup names.
    for (const site::BuiltTree &tree : outcome.atBuiltTrees) {
        displays << tree.GenDisplayType;
        EXPECT_TRUE(exists(site::TreePageName(tree.GenDisplayType, tree.TreeNumber, tree.TreeHeadId)));
    }
    EXPECT_EQ(displays, QStringList({QStringLiteral("Outline"), QStringLiteral("Descendant Tree"), Fanvine}));
    EXPECT_EQ(outcome.atBuiltTrees[0].TreeHeadName, QStringLiteral("Tom Dodiro")) << "the eldest";
    for (const char *name : {"index.html", "NameIndex.html", "TreeList.html", "ListOfPics.html", "main.html",
                             "graphics/tree.gif"})
        EXPECT_TRUE(exists(QLatin1String(name))) << name;
    EXPECT_FALSE(files().filter(QRegularExpression(QStringLiteral("^PicPage\\d+\\.html$"))).isEmpty());
    // The rows of the index are the measure here: whoever is listed must have a page of his own.
    for (const QString &id : siteIndexRows(QStringLiteral("IndiId")))
        EXPECT_TRUE(exists(QStringLiteral("PersPage_%1.html").arg(id))) << id.toStdString();
    QStringList broken = BrokenLinks(site);
    // The gallery of all pictures comes with the galleries.
    if (!exists(QStringLiteral("Thumbs_All_1.html")))
        broken.removeAll(QStringLiteral("ListOfPics.html -> Thumbs_All_1.html"));
    EXPECT_EQ(broken.join(u'\n').toStdString(), "");
}

// Every old file is gone before anything new is written: a rebuild over
// many old files keeps the pictures and thumbnails the build writes itself.
TEST_F(SampleSite, ARebuildOverManyOldFilesKeepsThePicturesItWrites)
{
    ASSERT_EQ(BuildSite(QStringLiteral("Cats")).end, BuildEnd::Built);
    // Taken from the first build, so the test needs no fixed list of the sample's pictures. The
    // second build writes the same names again, and an old file deleted late would take the new
    // one of its name with it.
    const QStringList pictures =
        files().filter(QRegularExpression(QStringLiteral("^(Pic\\d+\\.\\w+|Thumb_\\d+\\.bmp)$")));
    ASSERT_FALSE(pictures.isEmpty());
    // Named to come before the pictures, so that their old files go last.
    for (int i = 0; i < 20000; ++i) {
        const int fd = ::open(QFile::encodeName(site + QStringLiteral("/Old%1.html").arg(i)).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Cats"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    const QStringList now = files();
    for (const QString &picture : pictures)
        EXPECT_TRUE(now.contains(picture)) << picture.toStdString();
    EXPECT_TRUE(now.filter(QRegularExpression(QStringLiteral("^Old\\d+\\.html$"))).isEmpty());
}

// A first-page picture named like a stock graphic is the one the site shows.
TEST_F(SampleSite, AnEmblemNamedLikeAStockGraphicIsNotReplacedByIt)
{
    // The content is a plain word and no real picture, which makes it easy to recognise. The name
    // is that of a graphic the build copies into the same folder, so the later of the two writes
    // decides what the site shows.
    const QString emblem = scratch.write(QStringLiteral("mine/tree.gif"), "EMBLEM");
    site::BuildOptions options;
    options.strEmblemFile = emblem;
    ASSERT_EQ(BuildSite(QStringLiteral("Cats"), options).end, BuildEnd::Built);
    QFile shown(site + QStringLiteral("/graphics/tree.gif"));
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll(), QByteArray("EMBLEM"));
}

TEST_F(BuildSiteTest, TheSamplesSetupsBuildIntoTheProgramsFolder)
{
    openSample(false);
    // The sample lies in the program's folder, where its pages go too.
    const QString program = QFileInfo(QStringLiteral(KV_SAMPLE_FILE)).absolutePath();
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT SetupName, WebPageFolder FROM WebSiteInfo ORDER BY SetupName"),
             store::session().cnnFamilyFile);
    QStringList folders;
    for (; !rst.eof(); rst.moveNext())
        folders << rst.value(QStringLiteral("WebPageFolder")).toString();
    // Only the stored folders are read here. The rows come in order of the setup's name, so Cats
    // stands before Default.
    EXPECT_EQ(folders, QStringList({program + QStringLiteral("/fampages/Cats"),
                                    program + QStringLiteral("/fampages/Default")}));
}

// A family of our own beside the test data's: 7 marries his niece 10, and
// their family is met first below her, a generation deeper than below him.
const char *const UncleMarriedToNiece = "uncle-married-to-niece.ged";
// The generations by the shortest line: 3 and 7 stand in 2, 10 in 3, 13 in 3 through his father 7,
// and 19 in 4. A walk that kept the first place it found would put 13 in 4 and 19 in 5, and a
// limit of four generations would then lose 19.
const char *const UncleMarriedToNieceText = "0 HEAD\n1 CHAR UTF-8\n"
                                            "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
                                            "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
                                            "0 @I3@ INDI\n1 NAME Son /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n"
                                            "0 @I4@ INDI\n1 NAME Daughter-in-law /Vale/\n1 FAMS @F2@\n"
                                            "0 @I7@ INDI\n1 NAME Uncle /Berg/\n1 FAMC @F1@\n1 FAMS @F3@\n"
                                            "0 @I10@ INDI\n1 NAME Niece /Berg/\n1 FAMC @F2@\n1 FAMS @F3@\n"
                                            "0 @I13@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F3@\n1 FAMS @F4@\n"
                                            "0 @I16@ INDI\n1 NAME Wife /Kay/\n1 FAMS @F4@\n"
                                            "0 @I19@ INDI\n1 NAME Great-grandson /Berg/\n1 FAMC @F4@\n"
                                            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I7@\n"
                                            "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I10@\n"
                                            "0 @F3@ FAM\n1 HUSB @I7@\n1 WIFE @I10@\n1 CHIL @I13@\n"
                                            "0 @F4@ FAM\n1 HUSB @I13@\n1 WIFE @I16@\n1 CHIL @I19@\n"
                                            "0 TRLR\n";

// 1 has 5 and 3; 5's line runs 5, 9, 11, and 17 is named a child of both
// 11 (F4) and 3 (F5): met first below 11, he stands below 3, with his son
// 19 and grandson 21.
const char *const ChildOfTwoFamilies = "child-of-two-families.ged";
// The family F1 names 5 before 3, so the longer line is followed first. Through 11 person 17 would
// stand in generation 5, through 3 he stands in 3, with 19 in 4 and 21 in 5. With a limit of 4 he
// and 19 must be shown and 21 must not; a limit of 5 just takes 21 in.
const char *const ChildOfTwoFamiliesText = "0 HEAD\n1 CHAR UTF-8\n"
                                           "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
                                           "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
                                           "0 @I3@ INDI\n1 NAME Younger /Berg/\n1 FAMC @F1@\n1 FAMS @F5@\n"
                                           "0 @I4@ INDI\n1 NAME Wife /Lund/\n1 FAMS @F5@\n"
                                           "0 @I5@ INDI\n1 NAME Elder /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n"
                                           "0 @I6@ INDI\n1 NAME Wife /Moss/\n1 FAMS @F2@\n"
                                           "0 @I9@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F2@\n1 FAMS @F3@\n"
                                           "0 @I10@ INDI\n1 NAME Wife /Nye/\n1 FAMS @F3@\n"
                                           "0 @I11@ INDI\n1 NAME Great-grandson /Berg/\n1 FAMC @F3@\n"
                                           "1 FAMS @F4@\n"
                                           "0 @I12@ INDI\n1 NAME Wife /Orr/\n1 FAMS @F4@\n"
                                           "0 @I17@ INDI\n1 NAME Twice /Berg/\n1 FAMC @F4@\n1 FAMC @F5@\n"
                                           "1 FAMS @F6@\n"
                                           "0 @I18@ INDI\n1 NAME Wife /Pike/\n1 FAMS @F6@\n"
                                           "0 @I19@ INDI\n1 NAME Son /Berg/\n1 FAMC @F6@\n1 FAMS @F7@\n"
                                           "0 @I20@ INDI\n1 NAME Wife /Quin/\n1 FAMS @F7@\n"
                                           "0 @I21@ INDI\n1 NAME Grandchild /Berg/\n1 FAMC @F7@\n"
                                           "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I5@\n1 CHIL @I3@\n"
                                           "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n1 CHIL @I9@\n"
                                           "0 @F3@ FAM\n1 HUSB @I9@\n1 WIFE @I10@\n1 CHIL @I11@\n"
                                           "0 @F4@ FAM\n1 HUSB @I11@\n1 WIFE @I12@\n1 CHIL @I17@\n"
                                           "0 @F5@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I17@\n"
                                           "0 @F6@ FAM\n1 HUSB @I17@\n1 WIFE @I18@\n1 CHIL @I19@\n"
                                           "0 @F7@ FAM\n1 HUSB @I19@\n1 WIFE @I20@\n1 CHIL @I21@\n"
                                           "0 TRLR\n";

// 3's line runs 3, 5, 9, and 9, who has 11 with 10, is also the second
// wife of 3, her great-grandfather, and has 12 with him.
const char *const MarriedToOwnDescendant = "married-to-own-descendant.ged";
// Person 3 stands in generation 2, 5 in 3, 9 in 4 and 11 in 5. The child 12 has both 3 and 9 as
// parents: through 9 it would stand in 5, through 3 it stands in 3, above its own mother. Here a
// spouse is also a descendant two generations further down.
const char *const MarriedToOwnDescendantText =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Son /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n1 FAMS @F5@\n"
    "0 @I4@ INDI\n1 NAME Wife /Lund/\n1 FAMS @F2@\n"
    "0 @I5@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F2@\n1 FAMS @F3@\n"
    "0 @I6@ INDI\n1 NAME Wife /Moss/\n1 FAMS @F3@\n"
    "0 @I9@ INDI\n1 NAME Great-granddaughter /Berg/\n1 FAMC @F3@\n1 FAMS @F4@\n1 FAMS @F5@\n"
    "0 @I10@ INDI\n1 NAME Husband /Nye/\n1 FAMS @F4@\n"
    "0 @I11@ INDI\n1 NAME Child /Nye/\n1 FAMC @F4@\n"
    "0 @I12@ INDI\n1 NAME Child /Berg/\n1 FAMC @F5@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
    "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I5@\n"
    "0 @F3@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n1 CHIL @I9@\n"
    "0 @F4@ FAM\n1 HUSB @I10@\n1 WIFE @I9@\n1 CHIL @I11@\n"
    "0 @F5@ FAM\n1 HUSB @I3@\n1 WIFE @I9@\n1 CHIL @I12@\n"
    "0 TRLR\n";

// 3 names F9 his family, but F9 names only its wife 7, 3's niece, and
// their son 20: through 3 he stands a generation nearer the head, with his
// son 22, than through 7.
const char *const FamilyNamedByOneSpouse = "family-named-by-one-spouse.ged";
// Person 20 stands in generation 3 through 3 and would stand in 4 through 7; his son 22 follows in
// 4 instead of 5. This works only if the walk goes by the families a person names and not by the
// spouses the family names.
const char *const FamilyNamedByOneSpouseText = "0 HEAD\n1 CHAR UTF-8\n"
                                               "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
                                               "0 @I2@ INDI\n1 NAME Husband /Berg/\n1 FAMS @F1@\n"
                                               "0 @I3@ INDI\n1 NAME Younger /Berg/\n1 FAMC @F1@\n"
                                               "1 FAMS @F9@\n"
                                               "0 @I5@ INDI\n1 NAME Elder /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n"
                                               "0 @I6@ INDI\n1 NAME Wife /Moss/\n1 FAMS @F2@\n"
                                               "0 @I7@ INDI\n1 NAME Niece /Berg/\n1 FAMC @F2@\n1 FAMS @F9@\n"
                                               "0 @I20@ INDI\n1 NAME Son /Berg/\n1 FAMC @F9@\n1 FAMS @F10@\n"
                                               "0 @I21@ INDI\n1 NAME Wife /Nye/\n1 FAMS @F10@\n"
                                               "0 @I22@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F10@\n"
                                               "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I5@\n"
                                               "1 CHIL @I3@\n"
                                               "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n1 CHIL @I7@\n"
                                               "0 @F9@ FAM\n1 WIFE @I7@\n1 CHIL @I20@\n"
                                               "0 @F10@ FAM\n1 HUSB @I20@\n1 WIFE @I21@\n1 CHIL @I22@\n"
                                               "0 TRLR\n";

// The same, but 3 names only his family with 4, while F9 names him its
// husband: the walk reaches F9 only through 7.
const char *const FamilyNotNamedByItsHusband = "family-not-named-by-its-husband.ged";
// The counterpart of the family above: nothing leads from 3 to F9, so 20 stands in generation 4
// and 22 in 5. A limit of four generations therefore leaves 22 out here, where the other family
// still shows him.
const char *const FamilyNotNamedByItsHusbandText =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Husband /Berg/\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Younger /Berg/\n1 FAMC @F1@\n1 FAMS @F5@\n"
    "0 @I4@ INDI\n1 NAME Wife /Lund/\n1 FAMS @F5@\n"
    "0 @I5@ INDI\n1 NAME Elder /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @I6@ INDI\n1 NAME Wife /Moss/\n1 FAMS @F2@\n"
    "0 @I7@ INDI\n1 NAME Niece /Berg/\n1 FAMC @F2@\n1 FAMS @F9@\n"
    "0 @I20@ INDI\n1 NAME Son /Berg/\n1 FAMC @F9@\n1 FAMS @F10@\n"
    "0 @I21@ INDI\n1 NAME Wife /Nye/\n1 FAMS @F10@\n"
    "0 @I22@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F10@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I5@\n1 CHIL @I3@\n"
    "0 @F2@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n1 CHIL @I7@\n"
    "0 @F5@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n"
    "0 @F9@ FAM\n1 HUSB @I3@\n1 WIFE @I7@\n1 CHIL @I20@\n"
    "0 @F10@ FAM\n1 HUSB @I20@\n1 WIFE @I21@\n1 CHIL @I22@\n"
    "0 TRLR\n";

// 12 and 20, cousins, both name F9 their family, which names only its
// husband 20 (and 5's family F2 only its wife).
const char *const FamilyNamingOneOfTwo = "family-naming-one-of-two.ged";
// Persons 12 and 20 stand in generation 3 and 22 in 4. The family F9 names no wife, so although
// both cousins name it, neither is expected as the other's spouse: the query for the persons to
// place takes a partner only from a family that names both. The order of the FAM records is mixed
// on purpose of the input, not by number.
const char *const FamilyNamingOneOfTwoText =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
    "0 @I4@ INDI\n1 NAME Daughter /Berg/\n1 FAMC @F1@\n1 FAMS @F3@\n"
    "0 @I5@ INDI\n1 NAME Son /Berg/\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @I6@ INDI\n1 NAME Wife /Moss/\n1 FAMS @F2@\n"
    "0 @I7@ INDI\n1 NAME Husband /Lund/\n1 FAMS @F3@\n"
    "0 @I12@ INDI\n1 NAME Granddaughter /Berg/\n1 FAMC @F2@\n1 FAMS @F6@\n1 FAMS @F9@\n"
    "0 @I15@ INDI\n1 NAME Husband /Nye/\n1 FAMS @F6@\n"
    "0 @I18@ INDI\n1 NAME Wife /Orr/\n1 FAMS @F8@\n"
    "0 @I20@ INDI\n1 NAME Grandson /Lund/\n1 FAMC @F3@\n1 FAMS @F8@\n1 FAMS @F9@\n"
    "0 @I22@ INDI\n1 NAME Great-grandson /Lund/\n1 FAMC @F8@\n"
    "0 @F3@ FAM\n1 HUSB @I7@\n1 WIFE @I4@\n1 CHIL @I20@\n"
    "0 @F6@ FAM\n1 HUSB @I15@\n1 WIFE @I12@\n"
    "0 @F2@ FAM\n1 WIFE @I6@\n1 CHIL @I12@\n"
    "0 @F8@ FAM\n1 HUSB @I20@\n1 WIFE @I18@\n1 CHIL @I22@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I5@\n1 CHIL @I4@\n"
    "0 @F9@ FAM\n1 HUSB @I20@\n"
    "0 TRLR\n";

// The families of our own, by file name.
const std::map<QLatin1String, const char *> OwnFamilies = {
    {QLatin1String(UncleMarriedToNiece), UncleMarriedToNieceText},
    {QLatin1String(ChildOfTwoFamilies), ChildOfTwoFamiliesText},
    {QLatin1String(MarriedToOwnDescendant), MarriedToOwnDescendantText},
    {QLatin1String(FamilyNamedByOneSpouse), FamilyNamedByOneSpouseText},
    {QLatin1String(FamilyNotNamedByItsHusband), FamilyNotNamedByItsHusbandText},
    {QLatin1String(FamilyNamingOneOfTwo), FamilyNamingOneOfTwoText},
};

// The generations a tree's pages show: the number of an Outline line or a
// Fanvine row, and the column of a Descendant Tree box counted on from the
// pages above it; those of the places that carry the person's anchor, by
// person, and the highest shown anywhere.
struct ShownGenerations {
    // One person can have an anchor on several pages, since a page begins with someone from the
    // page above. All his values are kept, and each one is checked.
    QMultiHash<qint32, int> anchored;
    // This takes in the places without an anchor as well, so a duplicate shown beyond the limit is
    // noticed too.
    int highest = 0;
};

ShownGenerations GenerationsShown(const QString &folder, const QString &prefix, int tree, int maxGenOnPage)
{
    static const QRegularExpression anchor(QStringLiteral("<A NAME=\"(-?\\d+)\">"));
    static const QRegularExpression outlineLine(
        QStringLiteral("^<FONT SIZE=\"-1\">\\.+<B>(\\d+)</B>&nbsp;&nbsp;"));
    static const QRegularExpression fanvineRow(
        QStringLiteral("(?:&nbsp;)+(?:<IMG ID=\"OUT-?\\d+\"[^>]*>)?(?:&nbsp;)*<B>(\\d+)&nbsp;"));
    static const QRegularExpression box(QStringLiteral("^[^>]*>\\s*<A NAME=\"(-?\\d+)\">"));
    static const QRegularExpression roots(QStringLiteral("roots: \\[(.*?)\\], icon"));
    ShownGenerations shown;
    // Every numbered place counts for the highest generation, but only one with an anchor is
    // recorded for a person.
    const auto place = [&](const QString &text, int generation) {
        shown.highest = std::max(shown.highest, generation);
        if (const QRegularExpressionMatch m = anchor.match(text); m.hasMatch())
            shown.anchored.insert(m.captured(1).toInt(), generation);
    };
    ForEachPage(folder, {QStringLiteral("%1_%2_*.html").arg(prefix).arg(tree)},
                [&](const QString &, const QString &text) {
                    if (prefix == QLatin1String("DescTree")) {
                        // The first page has no page above it.
                        const int depth = int(roots.match(text).captured(1).count(QStringLiteral("[\""))) + 1;
                        const QStringList rows =
                            text.mid(text.indexOf(QStringLiteral("<TABLE"))).split(QStringLiteral("<TR>"));
                        // Splitting leaves whatever stands before the first row in entry 0, so the
                        // rows begin at 1. The same holds for the cells below.
                        for (qsizetype r = 1; r < rows.size(); ++r) {
                            const QStringList cells = rows.at(r).split(QStringLiteral("<TD"));
                            // The boxes stand in the odd cells, and the even ones lie between two
                            // columns, hence the step of two.
                            for (qsizetype k = 1; k < cells.size(); k += 2) {
                                // A page repeats the last generation of the page above as its
                                // first, so each page above adds one less than its generations.
                                // With three a page, the first box of a page at depth 2 gives 1 *
                                // 2 + 0 + 1 = 3, and the box in cell 3 beside it gives 4.
                                const int generation = (depth - 1) * (maxGenOnPage - 1) + int(k - 1) / 2 + 1;
                                if (box.match(cells.at(k)).hasMatch())
                                    place(cells.at(k), generation);
                                else if (cells.at(k).contains(QStringLiteral("Click here for main entry")))
                                    shown.highest = std::max(shown.highest, generation);
                            }
                        }
                        // Leaves the function called for this page; the next page is still read.
                        return;
                    }
                    const bool outline = prefix == QLatin1String("Outline");
                    // The Outline is split at a longer mark because its pattern is tied to the
                    // start of a line, while the Fanvine pattern may match anywhere in its row.
                    for (const QString &line :
                         text.split(outline ? QStringLiteral("<BR><NOBR>") : QStringLiteral("<BR>"))) {
                        const QRegularExpressionMatch m = (outline ? outlineLine : fanvineRow).match(line);
                        if (!m.hasMatch())
                            continue;
                        // A duplicate's line leads to the main entry, and has no anchor.
                        place(line, m.captured(1).toInt());
                    }
                });
    return shown;
}

// The names and ids that a tree page gives two elements.
QStringList RepeatedIds(const QString &folder)
{
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^>]*>"));
    // Both attributes are targets of a link with "#", so a NAME and an ID of the same value on one
    // page count as a repetition.
    static const QRegularExpression name(QStringLiteral("\\b(?:NAME|ID)\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList repeated;
    ForEachPage(
        folder,
        {QStringLiteral("Outline_*.html"), QStringLiteral("DescTree_*.html"), QStringLiteral("CTree_*.html")},
        [&](const QString &page, QString text) {
            // The scripts hold pieces of markup as texts, which would be taken for elements of the
            // page.
            removeScriptBodies(text);
            // Started anew for every page: the same person may have an anchor on two pages, just
            // not twice on one.
            QSet<QString> seen;
            for (auto t = tag.globalMatch(text); t.hasNext();)
                for (auto m = name.globalMatch(t.next().captured(0)); m.hasNext();) {
                    const QString id = m.next().captured(1);
                    if (seen.contains(id))
                        repeated << page + QStringLiteral(": ") + id;
                    seen.insert(id);
                }
        });
    repeated.sort();
    return repeated;
}

// Families of the test data, each imported into a new file and built with
// one tree of each display over the ancestor with the most descendants,
// three generations a page so that the trees run over many pages.
class FamousSite : public BuildSiteTest, public ::testing::WithParamInterface<const char *> {
protected:
    static bool ownFamily() { return OwnFamilies.count(QLatin1String(GetParam())) != 0; }
    void importFamily()
    {
        // Queued in advance for the messages the import may show; what is recorded of them is
        // cleared below, so that a build is judged by its own messages alone.
        ui->answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
        QString path;
        if (ownFamily())
            path = scratch.write(QLatin1String(GetParam()), OwnFamilies.at(QLatin1String(GetParam())));
        else
            path = testsupport::testDataPath(QStringLiteral("gedcom/") + QLatin1String(GetParam()));
        ASSERT_TRUE(import::ImportGedcom(path));
        ui->clear();
    }

    static qint32 largestLine()
    {
        platform::ado::Recordset rst;
        // Starts from every person without parents and follows children through the families.
        // UNION drops pairs already found, so a person reached by two lines is counted once and
        // the search ends even where lines meet again. Equal counts are settled by the lower id:
        // head and wife of a family often have the same descendants, and then the result would
        // otherwise be left to chance.
        rst.open(QStringLiteral("WITH RECURSIVE Below(Root, Id) AS ("
                                "SELECT Id, Id FROM Indi WHERE FAMC IS NULL "
                                "UNION SELECT Below.Root, Fam2Child.ChildId FROM Below "
                                "JOIN Spouse2Fam ON Spouse2Fam.SpouseId = Below.Id "
                                "JOIN Fam2Child ON Fam2Child.FamId = Spouse2Fam.FamId) "
                                "SELECT Root, COUNT(*) AS Persons FROM Below GROUP BY Root "
                                "ORDER BY Persons DESC, Root LIMIT 1"),
                 store::session().cnnFamilyFile);
        return rst.value(QStringLiteral("Root")).toInt();
    }
};

TEST_P(FamousSite, BuildsWithNoBrokenLinkOrAnchor)
{
    importFamily();
    const qint32 head = largestLine();
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 3 WHERE SetupName = 'Default'"));
    addTree(1, head, QStringLiteral("First"), 1, QStringLiteral("Outline"));
    addTree(2, head, QStringLiteral("First"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, head, QStringLiteral("First"), 3, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(outcome.atBuiltTrees.size(), 3u);
    EXPECT_GT(files().filter(QStringLiteral("PersPage_")).size(), ownFamily() ? 8 : 10);
    // More than one page shows that the tree really runs over several, so that the links between
    // pages are tested at all.
    EXPECT_GT(files().filter(QStringLiteral("Outline_1_")).size(), 1);
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    EXPECT_EQ(RepeatedIds(site).join(u'\n').toStdString(), "");
}

// Every descendant of the head within the generation limit and every
// spouse of one stands on the pages of each display, as the family tables
// give them: the head's line followed through every child of every family.
// Each descendant is placed once, where his shortest line from the head
// puts him, and the numbers shown say that generation and none beyond the
// limit.
TEST_P(FamousSite, PlacesEveryDescendantAndSpouseOfTheHead)
{
    importFamily();
    const qint32 head = largestLine();
    addTree(1, head, QStringLiteral("First"), 1, QStringLiteral("Outline"));
    addTree(2, head, QStringLiteral("First"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, head, QStringLiteral("First"), 3, Fanvine);
    // The limits fall differently on the pages. With three generations a page, the pages end at
    // generation 3, 5 and 7: a limit of 5 falls on the end of a page, 4 and 6 fall in the middle
    // of one, and 99 is out of the way. With two a page, every generation ends a page.
    const struct {
        int maxGenOnPage;
        int generations;
    } limits[] = {{3, 99}, {3, 4}, {3, 6}, {3, 5}, {2, 5}};
    bool first = true;
    for (const auto &[maxGenOnPage, generations] : limits) {
        // HideLiving is turned off because the expected persons are taken from the family tables
        // without regard to who is living. Personal pages are not looked at here and are left out.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = ?, MaxTotalGens = ?, HideLiving = 0, "
                           "PersPages = 0 WHERE SetupName = 'Default'"),
            {maxGenOnPage, generations});
        if (!first)
            ui->answer(Answer::OK); // the pages of the build before go
        first = false;
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
        const std::string limit =
            std::to_string(maxGenOnPage) + " a page, " + std::to_string(generations) + " generations";

        // The descendants, in Indi, by their shortest line; ? the head and
        // the generations.
        const QString line = QStringLiteral("WITH RECURSIVE Line(Id, Gen) AS (SELECT ?, 1 "
                                            "UNION SELECT Fam2Child.ChildId, Line.Gen + 1 FROM Line "
                                            "JOIN Spouse2Fam ON Spouse2Fam.SpouseId = Line.Id "
                                            "JOIN Fam2Child ON Fam2Child.FamId = Spouse2Fam.FamId "
                                            "WHERE Line.Gen < ?)");
        // The persons to place, in Indi.
        const QString toPlace =
            line +
            QStringLiteral(", Placed(Id) AS (SELECT Id FROM Line UNION "
                           "SELECT CASE WHEN Fam.HusbandId = Line.Id THEN Fam.WifeId ELSE Fam.HusbandId END "
                           "FROM Line JOIN Spouse2Fam ON Spouse2Fam.SpouseId = Line.Id "
                           "JOIN Fam ON Fam.Id = Spouse2Fam.FamId "
                           "WHERE Fam.HusbandId IS NOT NULL AND Fam.WifeId IS NOT NULL) "
                           "SELECT COUNT(*) AS Persons FROM Indi WHERE Id IN (SELECT Id FROM Placed)");
        // Counts the descendants and, beside them, the partners from families that name both
        // husband and wife. A child is followed as long as its parent stands above the limit, so
        // the last generation taken in is the limit itself. The values are bound in the order of
        // the question marks: the head, then the generations.
        platform::ado::Recordset expected;
        expected.open(toPlace, store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                      platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {head, generations});
        const int persons = expected.value(QStringLiteral("Persons")).toInt();
        // Guards against an empty comparison: with nobody expected and nobody placed, the checks
        // below would pass without testing anything.
        EXPECT_GT(persons, ownFamily() ? 8 : 10);
        QHash<qint32, int> shortest;
        platform::ado::Recordset lines;
        // A descendant reached by several lines has a row for each generation, and the least of
        // them is his shortest line. Children whom a family names but who have no record of their
        // own are left out.
        lines.open(line + QStringLiteral(" SELECT Id, MIN(Gen) AS Gen FROM Line "
                                         "WHERE Id IN (SELECT Id FROM Indi) GROUP BY Id"),
                   store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                   platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {head, generations});
        for (; !lines.eof(); lines.moveNext())
            shortest.insert(lines.value(QStringLiteral("Id")).toInt(),
                            lines.value(QStringLiteral("Gen")).toInt());
        for (const char *tree : {"1", "2", "3"}) {
            platform::ado::Recordset placed;
            // Counted by person, because one person can have several rows in a tree, such as a
            // spouse of two descendants.
            placed.open(QStringLiteral("SELECT COUNT(DISTINCT IndiId) AS Persons FROM Indi2Page "
                                       "WHERE TreeNumber = ? AND IndiId IN (SELECT Id FROM Indi)"),
                        store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                        platform::ado::LockType::ReadOnly, platform::ado::Source::Text,
                        {QString::fromLatin1(tree)});
            EXPECT_EQ(placed.value(QStringLiteral("Persons")).toInt(), persons)
                << "tree " << tree << ", " << limit;
            // The same persons, not only as many.
            platform::ado::Recordset missing;
            missing.open(toPlace + QStringLiteral(
                                       " AND Id NOT IN (SELECT IndiId FROM Indi2Page WHERE TreeNumber = ?)"),
                         store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                         platform::ado::LockType::ReadOnly, platform::ado::Source::Text,
                         {head, generations, QString::fromLatin1(tree)});
            EXPECT_EQ(missing.value(QStringLiteral("Persons")).toInt(), 0)
                << "tree " << tree << ", " << limit;

            // Each descendant's one line of ancestors is his shortest.
            QHash<qint32, QStringList> chains;
            platform::ado::Recordset descent;
            // Only the places as a descendant carry a chain. The rows for a place as a spouse have
            // an empty one and are left out.
            descent.open(QStringLiteral("SELECT IndiId, AncestorChain FROM Indi2Page "
                                        "WHERE TreeNumber = ? AND AncestorChain <> ''"),
                         store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                         platform::ado::LockType::ReadOnly, platform::ado::Source::Text,
                         {QString::fromLatin1(tree)});
            for (; !descent.eof(); descent.moveNext())
                chains[descent.value(QStringLiteral("IndiId")).toInt()]
                    << descent.value(QStringLiteral("AncestorChain")).toString();
            QStringList wrongLines;
            for (auto it = shortest.cbegin(); it != shortest.cend(); ++it) {
                const QStringList &found = chains.value(it.key());
                // Two faults are caught together: a descendant without exactly one such place, and
                // one whose chain has the wrong length. A chain with two bars gives generation 3.
                // For a person with no place at all the list is empty, and the line printed ends
                // after the colon.
                if (found.size() != 1 || GenerationOf(found.first()) != it.value())
                    wrongLines << QStringLiteral("%1 in %2: %3")
                                      .arg(it.key())
                                      .arg(it.value())
                                      .arg(found.join(QStringLiteral(", ")));
            }
            // The hash gives its entries in no fixed order, so the lines are sorted to make a
            // failure read the same from run to run.
            wrongLines.sort();
            EXPECT_EQ(wrongLines.join(u'\n').toStdString(), "") << "tree " << tree << ", " << limit;
        }

        // The numbers each display shows.
        for (const auto &[prefix, tree] : {std::pair{QStringLiteral("Outline"), 1},
                                           {QStringLiteral("DescTree"), 2},
                                           {QStringLiteral("CTree"), 3}}) {
            const ShownGenerations shown = GenerationsShown(site, prefix, tree, maxGenOnPage);
            EXPECT_LE(shown.highest, generations) << prefix.toStdString() << ", " << limit;
            QStringList wrongNumbers;
            // Persons with an anchor who are not in the table of shortest lines are spouses; they
            // have no line from the head to measure by, so their number is not compared.
            for (auto it = shown.anchored.cbegin(); it != shown.anchored.cend(); ++it)
                if (shortest.contains(it.key()) && shortest.value(it.key()) != it.value())
                    wrongNumbers << QStringLiteral("%1 shown in %2, by his shortest line in %3")
                                        .arg(it.key())
                                        .arg(it.value())
                                        .arg(shortest.value(it.key()));
            wrongNumbers.sort();
            EXPECT_EQ(wrongNumbers.join(u'\n').toStdString(), "") << prefix.toStdString() << ", " << limit;
        }
        // Checked again for every limit, since a generation cut off at the limit must take the
        // links that would lead to it along.
        EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "") << limit;
        EXPECT_EQ(RepeatedIds(site).join(u'\n').toStdString(), "") << limit;
    }
}

// Both tests above run for each of these eleven families. The first five are files of the test
// data, found by their path; the others are names of the texts above, which are written out to a
// file before the import.
INSTANTIATE_TEST_SUITE_P(Famous, FamousSite,
                         ::testing::Values("famous/bourbon.ged", "famous/EnglishTudorRoyalFamily.ged",
                                           "large/5.5.1-sample-3.ged", "synthetic/synthetic-3k.ged",
                                           // a wife with the id 0 (@I0000@)
                                           "small/gramps-5.1.5-example-sample.ged", UncleMarriedToNiece,
                                           ChildOfTwoFamilies, MarriedToOwnDescendant,
                                           // a family's spouses told otherwise by FAMS than by HUSB
                                           // and WIFE
                                           FamilyNamedByOneSpouse, FamilyNotNamedByItsHusband,
                                           FamilyNamingOneOfTwo));

} // namespace
} // namespace sitetest
