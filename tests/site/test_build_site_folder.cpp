// A build writes only inside its own output folder: what stands there under
// the names it writes (links, pipes, its own temporary files) is replaced
// and never followed, and a folder it must not empty is refused before any
// question.

#include "platform/app/program.h"
#include "site/build/build_site.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "tests/site/test_build_site_fixture.h"
#include "tests/support/folder_state.h"
#include "tests/support/open_files.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <vector>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sitetest {
namespace {

using platform::Answer;
using site::BuildEnd;
using site::BuildSite;

const QString Back = QStringLiteral("\r\n\r\nClick OK, then click < Back and provide a different path.");
const QString Why =
    QStringLiteral(" The build deletes the files at the top of its output folder, so the site "
                   "needs a folder of its own.");

bool isPlainFile(const QString &path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode);
}

// A pipe open at both of its ends, so that a build that opened it would
// not wait; it tells whether anything was written into it.
class Pipe {
public:
    explicit Pipe(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0644) == 0)
            m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    }
    ~Pipe()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool made() const { return m_fd >= 0; }
    bool empty() const
    {
        char byte = 0;
        return ::read(m_fd, &byte, 1) < 0 && errno == EAGAIN;
    }

private:
    int m_fd = -1;
};

// The home folder the build sees, for the scope.
class HomeFolder {
public:
    explicit HomeFolder(const QString &path) : m_previous(qgetenv("HOME"))
    {
        QDir().mkpath(path);
        qputenv("HOME", QFile::encodeName(path));
    }
    ~HomeFolder() { qputenv("HOME", m_previous); }
    HomeFolder(const HomeFolder &) = delete;
    HomeFolder &operator=(const HomeFolder &) = delete;

private:
    QByteArray m_previous;
};

constexpr uid_t Nobody = 65534;

// Another process that, until stopped, keeps putting links to the outside
// folder in the place of the site's graphics/ and of a folder below it, as
// a hostile owner of the output folder would while builds run. Run by root,
// it has the rights of nobody, who owns the output folder then.
class Swapper {
public:
    Swapper(const QString &site, const QString &outside)
    {
        const QByteArray folder = QFile::encodeName(site);
        const QByteArray graphics = QFile::encodeName(outside);
        const QByteArray sub = QFile::encodeName(outside + QStringLiteral("/sub"));
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            if (::chdir(folder.constData()) != 0 ||
                (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)))
                ::_exit(2);
            (void)!::write(ready[1], "r", 1);
            const timespec pause{0, 200000};
            for (unsigned long n = 0;; ++n) {
                char away[32];
                struct stat entry {};
                // Below graphics/ only while it is a folder: never through
                // a link of its own into the outside folder.
                if (::lstat("graphics", &entry) == 0 && S_ISDIR(entry.st_mode)) {
                    std::snprintf(away, sizeof away, "graphics/away-%lu", n);
                    (void)::rename("graphics/sub", away);
                    (void)::symlink(sub.constData(), "graphics/sub");
                }
                std::snprintf(away, sizeof away, "away-%lu", n);
                (void)::rename("graphics", away);
                (void)::symlink(graphics.constData(), "graphics");
                ::nanosleep(&pause, nullptr);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        m_started = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Swapper() { stop(); }
    Swapper(const Swapper &) = delete;
    Swapper &operator=(const Swapper &) = delete;

    bool started() const { return m_started; }
    void stop()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_started = false;
};

// The small family with one Fanvine; files outside the site that the
// site's links lead to, some of them read-only.
class SiteFolder : public BuildSiteTest {
protected:
    void SetUp() override
    {
        BuildSiteTest::SetUp();
        addSmallFamily();
        addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Fanvine"));
        outside = scratch.file(QStringLiteral("outside"));
        for (const char *name : {"readonly.gif", "readonly.txt", "elsewhere/btn_home.gif"})
            QFile::setPermissions(scratch.write(QStringLiteral("outside/") + QLatin1String(name), "mine"),
                                  QFile::ReadOwner | QFile::ReadGroup);
        scratch.write(QStringLiteral("outside/writable.gif"), "mine too");
        scratch.write(QStringLiteral("outside/writable.html"), "mine too");
        scratch.write(QStringLiteral("outside/elsewhere/own.txt"), "mine");
        before = testsupport::FolderState(outside);
    }

    void link(const QString &name, const QString &target)
    {
        QDir().mkpath(QFileInfo(site + u'/' + name).path());
        ASSERT_TRUE(QFile::link(outside + u'/' + target, site + u'/' + name)) << name.toStdString();
    }

    QString outside;
    std::map<std::string, std::string> before;
};

TEST_F(SiteFolder, LinksPipesAndTemporaryFilesInTheFolderAreReplacedWithNothingOutsideChanged)
{
    link(QStringLiteral("graphics/btn_home.gif"), QStringLiteral("readonly.gif"));
    link(QStringLiteral("graphics/spacer.gif"), QStringLiteral("writable.gif"));
    link(QStringLiteral("index.html"), QStringLiteral("writable.html"));
    link(QStringLiteral("old.txt"), QStringLiteral("readonly.txt"));
    link(QStringLiteral("PersPage_1.html"), QStringLiteral("none.html"));
    // Another name of a read-only file, whose mode is the file's own.
    ASSERT_EQ(::link(QFile::encodeName(outside + QStringLiteral("/readonly.gif")).constData(),
                     QFile::encodeName(site + QStringLiteral("/graphics/www.gif")).constData()),
              0);
    before = testsupport::FolderState(outside);
    const Pipe pagePipe(site + QStringLiteral("/NameIndex.html"));
    const Pipe graphicPipe(site + QStringLiteral("/graphics/arrow.gif"));
    ASSERT_TRUE(pagePipe.made() && graphicPipe.made());
    scratch.write(QStringLiteral("site/.kvpart-NameIndex.html-1a2b"), "half");
    scratch.write(QStringLiteral("site/graphics/.kvpart-arrow.gif-3c4d"), "half");

    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(ui->prompts().size(), 1u) << "the question of the old file";

    EXPECT_EQ(testsupport::FolderState(outside), before);
    EXPECT_TRUE(pagePipe.empty());
    EXPECT_TRUE(graphicPipe.empty());
    for (const char *name : {"index.html", "NameIndex.html", "PersPage_1.html", "graphics/btn_home.gif",
                             "graphics/arrow.gif", "graphics/spacer.gif", "graphics/www.gif"})
        EXPECT_TRUE(isPlainFile(site + u'/' + QLatin1String(name))) << name;
    EXPECT_TRUE(
        page(QStringLiteral("index.html")).contains(QStringLiteral("<FRAMESET"), Qt::CaseInsensitive));
    EXPECT_FALSE(QFileInfo(site + QStringLiteral("/old.txt")).isSymLink()) << "the link is gone";
    QDirIterator it(site, {QStringLiteral(".kvpart-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

// The pictures and thumbnails of the sample, named by links that lead
// nowhere and by pipes.
TEST_F(SiteFolder, PicturesAndThumbnailsAreWrittenInPlaceOfLinksAndPipes)
{
    openSample();
    ASSERT_EQ(BuildSite(QStringLiteral("Cats")).end, BuildEnd::Built);
    const QStringList pictures =
        files().filter(QRegularExpression(QStringLiteral("^(Pic\\d+\\.\\w+|Thumb_\\d+\\.bmp)$")));
    ASSERT_GE(pictures.size(), 4);
    ASSERT_TRUE(QDir(site).removeRecursively());
    QDir().mkpath(site);
    std::vector<std::unique_ptr<Pipe>> pipes;
    for (const QString &name : std::as_const(pictures)) {
        if (pipes.size() < 2) {
            pipes.push_back(std::make_unique<Pipe>(site + u'/' + name));
            ASSERT_TRUE(pipes.back()->made());
        } else {
            link(name, QStringLiteral("new-") + name);
        }
    }

    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Cats"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_TRUE(ui->prompts().empty()) << "neither is a file of the folder's";
    EXPECT_EQ(testsupport::FolderState(outside), before);
    for (const std::unique_ptr<Pipe> &pipe : pipes)
        EXPECT_TRUE(pipe->empty());
    for (const QString &name : std::as_const(pictures))
        EXPECT_TRUE(isPlainFile(site + u'/' + name) && QFileInfo(site + u'/' + name).size() > 0)
            << name.toStdString();
}

TEST_F(SiteFolder, AGraphicsFolderThatIsALinkGivesWayToAFolderOfTheSitesOwn)
{
    link(QStringLiteral("graphics"), QStringLiteral("elsewhere"));
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_TRUE(ui->prompts().empty()) << "a link to a folder is no file of the folder's";
    const QFileInfo graphics(site + QStringLiteral("/graphics"));
    EXPECT_TRUE(graphics.isDir() && !graphics.isSymLink());
    EXPECT_TRUE(isPlainFile(site + QStringLiteral("/graphics/btn_home.gif")));
    EXPECT_EQ(testsupport::FolderState(outside), before);
}

// Whatever the owner of the output folder does to graphics/ and the folders
// below it while builds run, the files a link leads to stay as they were,
// byte for byte and mode for mode, and no temporary file is left there. Run
// by root over a folder of nobody's, the outside files are root's own in a
// folder that nobody cannot write.
TEST_F(SiteFolder, FoldersSwappedForLinksWhileBuildsRunLeaveEverythingOutsideAsItWas)
{
    scratch.write(QStringLiteral("program/graphics/sub/deep.gif"), "stock");
    for (const char *name : {"arrow.gif", "sub/deep.gif", "sub/arrow.gif"})
        QFile::setPermissions(scratch.write(QStringLiteral("outside/") + QLatin1String(name), "mine"),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    scratch.write(QStringLiteral("outside/tree.gif"), "mine too");
    before = testsupport::FolderState(outside);
    scratch.write(QStringLiteral("site/old.html"), "old");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(site).constData(), Nobody, Nobody), 0);
    }

    Swapper swapper(site, outside);
    ASSERT_TRUE(swapper.started()) << "the swapping process did not start";
    for (int build = 0; build < 8; ++build) {
        // The question of the folder's files, and the warning where the
        // graphics lost a folder snatched away meanwhile.
        ui->answer(Answer::OK).answer(Answer::OK);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        EXPECT_TRUE(outcome.end == BuildEnd::Built || outcome.end == BuildEnd::Warned);
        for (const QString &failure : outcome.failures)
            EXPECT_TRUE(failure.contains(QStringLiteral("graphics"))) << failure.toStdString();
        ui->clear();
    }
    swapper.stop();
    EXPECT_EQ(testsupport::FolderState(outside), before);
    EXPECT_TRUE(
        page(QStringLiteral("index.html")).contains(QStringLiteral("<FRAMESET"), Qt::CaseInsensitive));
}

// Swapped for a link while the question of its files is asked, the output
// folder is still the one the build works in, wherever it went; the link's
// folder stays as it was.
TEST_F(SiteFolder, AnOutputFolderSwappedForALinkAfterTheQuestionIsStillTheOneBuilt)
{
    scratch.write(QStringLiteral("site/old.html"), "old");
    const QString moved = scratch.file(QStringLiteral("moved-site"));
    ui->answer(Answer::OK, [&] {
        ASSERT_EQ(::rename(QFile::encodeName(site).constData(), QFile::encodeName(moved).constData()), 0);
        ASSERT_TRUE(QFile::link(outside, site));
    });
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(testsupport::FolderState(outside), before);
    EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/old.html")));
    for (const char *name : {"index.html", "NameIndex.html", "graphics/btn_home.gif"})
        EXPECT_TRUE(isPlainFile(moved + u'/' + QLatin1String(name))) << name;
}

// The folder that holds the output folder is put on the disk as the folder
// it really is, also where the path reaches it through a link.
TEST_F(SiteFolder, AnOutputFolderBelowALinkGetsAWholeBuild)
{
    const QString real = scratch.file(QStringLiteral("real"));
    QDir().mkpath(real + QStringLiteral("/site"));
    const QString link = scratch.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));
    for (const char *name : {"site", "new-site"}) {
        SCOPED_TRACE(name);
        setFolder(link + u'/' + QLatin1String(name));
        if (std::strcmp(name, "new-site") == 0)
            ui->answer(Answer::OK); // the question of the folder to make
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
        EXPECT_TRUE(isPlainFile(real + u'/' + QLatin1String(name) + QStringLiteral("/index.html")));
        ui->clear();
    }
}

// A folder of the user's beside the site, with more folders in it than the
// build could hold open at once, is left alone: the flush at the end goes
// through the folders the build wrote, one at a time, and the build is
// whole under a low limit of open files.
TEST_F(SiteFolder, AUsersFolderOfManyFoldersBesideTheSiteLeavesTheBuildWhole)
{
    site::BuildOutcome outcome;
    std::map<std::string, std::string> photos;
    {
        const testsupport::OpenFileLimit limit(64);
        if (!limit.lowered())
            GTEST_SKIP() << "the limit of open files cannot be lowered here";
        // More than could be open at once, as 1,100 are under a limit of 1,024.
        for (int i = 0; i < limit.ceiling() + 100; ++i)
            ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/old photos/%1").arg(i)));
        scratch.write(QStringLiteral("site/old photos/0/photo.jpg"), "mine");
        photos = testsupport::FolderState(site + QStringLiteral("/old photos"));
        outcome = BuildSite(QStringLiteral("Default"));
    }
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    for (const char *name : {"index.html", "NameIndex.html", "graphics/btn_home.gif"})
        EXPECT_TRUE(isPlainFile(site + u'/' + QLatin1String(name))) << name;
    EXPECT_EQ(testsupport::FolderState(site + QStringLiteral("/old photos")), photos);
}

// A folder above a new output folder swapped for a link while the question
// to make it is asked is not gone through: the hidden folder it leads to,
// refused before any question, stays as it was.
TEST_F(SiteFolder, AFolderAboveANewOutputFolderSwappedForALinkDuringTheQuestionIsNotGoneThrough)
{
    const QString home = scratch.file(QStringLiteral("home"));
    const HomeFolder scope(home);
    scratch.write(QStringLiteral("home/.ssh/site/authorized_keys"), "mine");
    const QString secret = home + QStringLiteral("/.ssh");
    const auto secretBefore = testsupport::FolderState(secret);
    const QString nest = scratch.file(QStringLiteral("nest"));
    QDir().mkpath(nest);
    setFolder(nest + QStringLiteral("/site"));
    ui->answer(Answer::OK, [&] {
        ASSERT_EQ(::rename(QFile::encodeName(nest).constData(),
                           QFile::encodeName(scratch.file(QStringLiteral("nest-away"))).constData()),
                  0);
        ASSERT_TRUE(QFile::link(secret, nest));
    });
    ui->answer(Answer::OK); // the message that it cannot be made
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Cannot create folder ") + nest + QStringLiteral("/site.") + Back);
    EXPECT_EQ(testsupport::FolderState(secret), secretBefore);
}

// The output folder's path is walked as every writer walks a path: another
// user's link below a folder that others may write, sticky or not, is
// refused with the writers' own message before any question, and nothing
// is deleted or written where it leads, a full folder or an empty one. The
// user's own link there is followed, and the question names where it leads.
TEST_F(SiteFolder, AnotherUsersLinkBelowAFolderOthersMayWriteIsRefusedBeforeAnyQuestion)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const QString docs = scratch.file(QStringLiteral("home/docs"));
    scratch.write(QStringLiteral("home/docs/letter.txt"), "mine");
    const QString empty = scratch.file(QStringLiteral("home/empty"));
    QDir().mkpath(empty);
    const auto docsBefore = testsupport::FolderState(docs);
    const QString sticky = scratch.file(QStringLiteral("tmp"));
    const QString open = scratch.file(QStringLiteral("open"));
    ASSERT_TRUE(testsupport::makeSharedFolder(sticky));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    for (const QString &shared : {sticky, open}) {
        SCOPED_TRACE(shared.toStdString());
        ASSERT_TRUE(testsupport::plantLink(docs, shared + QStringLiteral("/site"), testsupport::Nobody));
        ASSERT_TRUE(testsupport::plantLink(empty, shared + QStringLiteral("/new"), testsupport::Nobody));
        ASSERT_TRUE(testsupport::plantLink(scratch.file(QStringLiteral("home")),
                                           shared + QStringLiteral("/home"), testsupport::Nobody));
        const std::pair<const char *, const char *> refused[] = {
            {"site", "site"},           {"new", "new"},    {"home/docs", "home"}, {"home/empty/site", "home"},
            {"gone/./../site", "site"}, {"./site", "site"}};
        for (const auto &[output, link] : refused) {
            SCOPED_TRACE(output);
            setFolder(shared + u'/' + QLatin1String(output));
            ui->answer(Answer::OK).answer(Answer::OK);
            EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
            ASSERT_EQ(ui->prompts().size(), 1u) << "no question";
            EXPECT_EQ(ui->last().text,
                      shared + u'/' + QLatin1String(link) + QStringLiteral(" is a link") + Back);
            EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
            EXPECT_EQ(testsupport::FolderState(docs), docsBefore);
            EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());
            EXPECT_TRUE(confirmed.isEmpty());
            ui->clear();
        }
        // The user's own link is followed, and asked about by where it leads.
        ASSERT_TRUE(testsupport::plantLink(docs, shared + QStringLiteral("/own"), 0));
        setFolder(shared + QStringLiteral("/own"));
        ui->answer(Answer::Cancel);
        EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, QStringLiteral("There are already some files in the output folder ") +
                                       docs +
                                       QStringLiteral(".\r\n\r\nClick OK to delete all those files, Cancel "
                                                      "otherwise."));
        EXPECT_EQ(testsupport::FolderState(docs), docsBefore);
        ui->clear();
    }
}

// A new output folder is made only in the folder that its path led to when
// it was looked at: one put in that folder's place during the question,
// as anybody may do in a folder that others may write, gets nothing.
TEST_F(SiteFolder, ANewOutputFolderIsMadeOnlyInTheFolderLookedAt)
{
    const QString nest = scratch.file(QStringLiteral("nest"));
    QDir().mkpath(nest);
    const QString away = scratch.file(QStringLiteral("nest-away"));
    setFolder(nest + QStringLiteral("/site"));
    ui->answer(Answer::OK, [&] {
        ASSERT_EQ(::rename(QFile::encodeName(nest).constData(), QFile::encodeName(away).constData()), 0);
        ASSERT_TRUE(QDir().mkdir(nest));
    });
    ui->answer(Answer::OK); // the message that it cannot be made
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Cannot create folder ") + nest + QStringLiteral("/site.") + Back);
    EXPECT_EQ(QDir(nest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(away).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A folder of the user's under the name of a picture or a thumbnail is left
// as it is and named in the warning; everything else is built.
TEST_F(SiteFolder, AFolderUnderAPicturesNameIsNamedAndTheRestIsBuilt)
{
    openSample();
    ASSERT_EQ(BuildSite(QStringLiteral("Cats")).end, BuildEnd::Built);
    const QStringList whole = files();
    const QString picture = whole.filter(QRegularExpression(QStringLiteral("^Pic\\d+\\.\\w+$"))).value(0);
    const QString thumb = whole.filter(QRegularExpression(QStringLiteral("^Thumb_\\d+\\.bmp$"))).value(0);
    ASSERT_FALSE(picture.isEmpty() || thumb.isEmpty());
    ASSERT_TRUE(QDir(site).removeRecursively());
    scratch.write(QStringLiteral("site/") + picture + QStringLiteral("/mine.txt"), "mine");
    scratch.write(QStringLiteral("site/") + thumb + QStringLiteral("/mine.txt"), "mine");

    ui->answer(Answer::OK); // the warning
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Cats"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    const auto line = [&](const QString &name) {
        return QStringLiteral("The picture ") + name + QStringLiteral(": The folder ") + site + u'/' + name +
               QStringLiteral(" stands in its way; it is yours and is not deleted.");
    };
    QStringList failures = outcome.failures;
    failures.sort();
    EXPECT_EQ(failures, QStringList({line(picture), line(thumb)}))
        << outcome.failures.join(u'\n').toStdString();
    QStringList left = whole;
    left.removeAll(picture);
    left.removeAll(thumb);
    EXPECT_EQ(files(), left);
    EXPECT_EQ(scratch.read(QStringLiteral("site/") + picture + QStringLiteral("/mine.txt")),
              QByteArray("mine"));
    EXPECT_EQ(scratch.read(QStringLiteral("site/") + thumb + QStringLiteral("/mine.txt")),
              QByteArray("mine"));
}

// The questions name the folder whose files would go.
TEST_F(SiteFolder, AnOutputFolderThatIsALinkIsNamedByTheFolderItLeadsTo)
{
    scratch.write(QStringLiteral("site/old.html"), "old");
    const QString name = scratch.file(QStringLiteral("to-site"));
    ASSERT_TRUE(QFile::link(site, name));
    setFolder(name);
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, QStringLiteral("There are already some files in the output folder ") + site +
                                   QStringLiteral(".\r\n\r\nClick OK to delete all those files, Cancel "
                                                  "otherwise."));
    EXPECT_TRUE(exists(QStringLiteral("old.html")));
}

// The one message comes before any question, names the folder and what in
// it must not go, and the folder stays as it was.
TEST_F(SiteFolder, AFolderThatHoldsTheOpenFamilyFileIsRefused)
{
    const QString folder = QFileInfo(familyFile).absolutePath();
    ASSERT_TRUE(QFile::copy(familyFile, store::BackupFilePath(familyFile)));
    const QString links = scratch.file(QStringLiteral("links"));
    QDir().mkpath(links);
    const QString linked = links + QStringLiteral("/family.kvx");
    ASSERT_TRUE(QFile::link(familyFile, linked));
    // Beside the family file, what a build would otherwise replace.
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/writable.html"), folder + QStringLiteral("/index.html")));
    const Pipe pipe(folder + QStringLiteral("/NameIndex.html"));
    ASSERT_TRUE(pipe.made());
    scratch.write(QStringLiteral(".kvpart-index.html-1a2b"), "half");

    const auto refused = [&](const QString &output, const QString &held) {
        setFolder(output);
        const auto state = testsupport::FolderState(output);
        ui->answer(Answer::OK);
        EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u) << "no question";
        EXPECT_EQ(ui->last().text, QStringLiteral("The output folder ") + output +
                                       QStringLiteral(" holds the open family file ") + held +
                                       QStringLiteral(".") + Why + Back);
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        EXPECT_EQ(testsupport::FolderState(output), state);
        EXPECT_TRUE(pipe.empty());
        ui->clear();
    };
    refused(folder, familyFile);

    // Opened through a link: both the link's folder and the file's own.
    store::session().cnnFamilyFile->close();
    ASSERT_TRUE(store::OpenFamilyFile(linked)) << ui->messages().join(u'|').toStdString();
    ui->clear();
    refused(folder, familyFile);
    refused(links, linked);
}

TEST_F(SiteFolder, TheHomeFolderIsRefusedAlsoThroughALink)
{
    const QString home = scratch.file(QStringLiteral("home"));
    const HomeFolder scope(home);
    scratch.write(QStringLiteral("home/.profile"), "mine");
    scratch.write(QStringLiteral("home/letter.txt"), "mine");
    const QString name = scratch.file(QStringLiteral("to-home"));
    ASSERT_TRUE(QFile::link(home, name));
    for (const QString &output : {home, name}) {
        setFolder(output);
        ui->answer(Answer::OK);
        EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u) << "no question";
        EXPECT_EQ(ui->last().text, QStringLiteral("The output folder ") + home +
                                       QStringLiteral(" is your home folder.") + Why + Back);
        EXPECT_EQ(scratch.read(QStringLiteral("home/letter.txt")), QByteArray("mine"));
        ui->clear();
    }
    // Root's home lies among the system's folders; it is named as the home it is.
    if (QFileInfo(QStringLiteral("/root")).isDir()) {
        const HomeFolder rootHome(QStringLiteral("/root"));
        EXPECT_EQ(site::OutputFolderRefusal(QStringLiteral("/root")),
                  QStringLiteral("The output folder /root is your home folder.") + Why);
    }
}

// Asked of the check alone: no build ever runs into a folder of the system.
TEST_F(SiteFolder, TheRootAndTheSystemsFoldersAreRefusedByTheCheckBeforeAnyQuestion)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/", " is the root of the file system."}, {"/etc", " is a folder of the system."},
        {"/usr", " is a folder of the system."},   {"/var", " is a folder of the system."},
        {"/tmp", " is a folder of the system."},
    };
    for (const auto &[folder, what] : cases) {
        if (!QFileInfo(QLatin1String(folder)).isDir())
            continue;
        EXPECT_EQ(site::OutputFolderRefusal(QLatin1String(folder)),
                  QStringLiteral("The output folder ") + QLatin1String(folder) + QLatin1String(what) + Why);
    }
    // A system folder that is a link (/bin to /usr/bin) is refused as the
    // build names it, by the folder it leads to.
    for (const char *system : {"/bin", "/sbin", "/lib", "/lib64"}) {
        const QString real = QFileInfo(QLatin1String(system)).canonicalFilePath();
        if (real.isEmpty())
            continue;
        EXPECT_EQ(site::OutputFolderRefusal(real), QStringLiteral("The output folder ") + real +
                                                       QStringLiteral(" is a folder of the system.") + Why);
    }
    EXPECT_EQ(site::OutputFolderRefusal(site), QString());
    EXPECT_TRUE(ui->prompts().empty());
}

// Each refused by the check alone, named by the folder it really is: the
// folder need not be there yet, and links along the way hide nothing.
TEST_F(SiteFolder, TheProgramsFolderTheSystemsSoftwareAndTheHiddenHomeFoldersAreRefusedByTheirRealNames)
{
    const QString home = scratch.file(QStringLiteral("home"));
    const HomeFolder scope(home);
    QDir().mkpath(home + QStringLiteral("/.ssh"));
    const QString program = platform::app::programFolder();
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), scratch.file(QStringLiteral("L"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("L"), scratch.file(QStringLiteral("chain"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share"), scratch.file(QStringLiteral("share"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("share"), scratch.file(QStringLiteral("share-again"))));
    ASSERT_TRUE(QFile::link(home, scratch.file(QStringLiteral("to-home"))));
    ASSERT_TRUE(QFile::link(program, scratch.file(QStringLiteral("to-program"))));

    const QString software = QStringLiteral(", a folder of the system's software and configuration.");
    const QString hidden = QStringLiteral(", a hidden folder of your home folder.");
    const auto inside = [&](const QString &real, const char *system) {
        return QStringLiteral("The output folder ") + real + QStringLiteral(" lies inside ") +
               QLatin1String(system) + software + Why;
    };
    const std::pair<QString, QString> cases[] = {
        {program, QStringLiteral("The output folder ") + program +
                      QStringLiteral(" is the program's own folder.") + Why},
        {scratch.file(QStringLiteral("to-program")), QStringLiteral("The output folder ") + program +
                                                         QStringLiteral(" is the program's own folder.") +
                                                         Why},
        {QStringLiteral("/etc/ssh"), inside(QStringLiteral("/etc/ssh"), "/etc")},
        {QStringLiteral("/usr/local/lib"), inside(QStringLiteral("/usr/local/lib"), "/usr")},
        {QStringLiteral("/boot/x"), inside(QStringLiteral("/boot/x"), "/boot")},
        {QStringLiteral("/var/lib"), inside(QStringLiteral("/var/lib"), "/var")},
        {QStringLiteral("/var/www/../lib/x"), inside(QStringLiteral("/var/lib/x"), "/var")},
        {QStringLiteral("/opt/site"), inside(QStringLiteral("/opt/site"), "/opt")},
        {QStringLiteral("/run/site"), inside(QStringLiteral("/run/site"), "/run")},
        {QStringLiteral("/run/user/1000/site"), inside(QStringLiteral("/run/user/1000/site"), "/run")},
        {QStringLiteral("/run/user/1000/gvfsx/site"),
         inside(QStringLiteral("/run/user/1000/gvfsx/site"), "/run")},
        {QStringLiteral("/run/gvfs/site"), inside(QStringLiteral("/run/gvfs/site"), "/run")},
        {QStringLiteral("/run/mediax/site"), inside(QStringLiteral("/run/mediax/site"), "/run")},
        {QStringLiteral("/opt/kelvoran/fampages/Default"),
         inside(QStringLiteral("/opt/kelvoran/fampages/Default"), "/opt")},
        {QStringLiteral("/var/opt/site"), inside(QStringLiteral("/var/opt/site"), "/var")},
        {QStringLiteral("/proc/self"),
         inside(QFileInfo(QStringLiteral("/proc/self")).canonicalFilePath(), "/proc")},
        {scratch.file(QStringLiteral("L/sub")), inside(QStringLiteral("/etc/sub"), "/etc")},
        {scratch.file(QStringLiteral("chain/new/deeper")), inside(QStringLiteral("/etc/new/deeper"), "/etc")},
        {scratch.file(QStringLiteral("share-again/site")), inside(QStringLiteral("/usr/share/site"), "/usr")},
        {home + QStringLiteral("/.ssh"), QStringLiteral("The output folder ") + home +
                                             QStringLiteral("/.ssh is a hidden folder of your home folder.") +
                                             Why},
        {scratch.file(QStringLiteral("to-home/.config/x")),
         QStringLiteral("The output folder ") + home + QStringLiteral("/.config/x lies inside ") + home +
             QStringLiteral("/.config") + hidden + Why},
        // Open to sites and scratch files, as an ordinary folder is.
        {QStringLiteral("/var/www/site"), QString()},
        {QStringLiteral("/var/tmp/x"), QString()},
        {QStringLiteral("/srv/x"), QString()},
        {QStringLiteral("/srv/www/family/site"), QString()},
        // Removable drives, and the users' folders of systems that keep them in /var.
        {QStringLiteral("/run/media/alice/STICK/site"), QString()},
        // Network shares and phones the desktop mounts for a user.
        {QStringLiteral("/run/user/1000/gvfs/smb-share:server=nas,share=web/family"), QString()},
        {QStringLiteral("/var/home/alice/site"), QString()},
        {QStringLiteral("/var/mnt/data/site"), QString()},
        {QStringLiteral("/var/srv/site"), QString()},
        {QStringLiteral("/tmp/x"), QString()},
        {home + QStringLiteral("/site"), QString()},
        {program + QStringLiteral("/fampages/Default"), QString()},
        {site, QString()},
    };
    for (const auto &[folder, refusal] : cases)
        EXPECT_EQ(site::OutputFolderRefusal(folder), refusal) << folder.toStdString();
    EXPECT_TRUE(ui->prompts().empty());
}

// The refusal comes before the question that offers to make the folder, and
// an allowed folder behind a link is asked for and made where it really is.
TEST_F(SiteFolder, AFolderStillToBeMadeIsRefusedBeforeAnyQuestionOrAskedForByItsRealName)
{
    const QString program = platform::app::programFolder();
    scratch.write(QStringLiteral("program/kelvoran-albumreader"), "the helper");
    const auto programState = testsupport::FolderState(program);
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), scratch.file(QStringLiteral("L"))));
    const QString refusedFolders[] = {scratch.file(QStringLiteral("L/kelvoran-site")), program};
    for (const QString &folder : refusedFolders) {
        setFolder(folder);
        ui->answer(Answer::OK);
        EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
        ASSERT_EQ(ui->prompts().size(), 1u) << "no question";
        EXPECT_EQ(ui->last().text, site::OutputFolderRefusal(folder) + Back);
        EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
        ui->clear();
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/kelvoran-site")));
    EXPECT_EQ(testsupport::FolderState(program), programState);

    const QString real = scratch.file(QStringLiteral("real"));
    QDir().mkpath(real);
    ASSERT_TRUE(QFile::link(real, scratch.file(QStringLiteral("to-real"))));
    setFolder(scratch.file(QStringLiteral("to-real/new/site")));
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text, QStringLiteral("The output folder ") + real +
                                   QStringLiteral("/new/site does not exist.\r\n\r\nClick OK to create the "
                                                  "folder, Cancel otherwise."));
    ui->clear();
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(outcome.strOutputFolder, real + QStringLiteral("/new/site"));
    EXPECT_TRUE(QFileInfo::exists(real + QStringLiteral("/new/site/index.html")));
    EXPECT_FALSE(QFileInfo(real + QStringLiteral("/new")).isSymLink());
}

// The family file's folder is the one thing asked, however it is reached;
// its journal and backup lie beside it.
TEST_F(SiteFolder, AFolderThatIsTheFamilyFilesFolderMountedAgainIsRefused)
{
    const QString folder = QFileInfo(familyFile).absolutePath();
    const testsupport::BindMount mount(folder, scratch.file(QStringLiteral("again")));
    if (!mount.ok())
        GTEST_SKIP() << "this machine does not let the test mount a folder";
    EXPECT_EQ(site::OutputFolderRefusal(mount.path()), QStringLiteral("The output folder ") + mount.path() +
                                                           QStringLiteral(" holds the open family file ") +
                                                           familyFile + QStringLiteral(".") + Why);
    EXPECT_EQ(site::OutputFolderRefusal(mount.path() + QStringLiteral("/site")), QString());
}

} // namespace
} // namespace sitetest
