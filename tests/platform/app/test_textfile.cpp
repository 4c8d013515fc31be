#include "platform/app/clock.h"
#include "tests/support/errors.h"
#include "platform/app/error.h"
#include "platform/app/textfile.h"
#include "tests/support/folder_state.h"
#include "tests/support/folder_syncs.h"
#include "tests/support/linked_folder.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform::app;

namespace {

using testsupport::errorOf;

// Stands a disk that fails with `code` in for the real one: the first
// `allowed` bytes are written, then every write fails.
class FailingDisk {
public:
    FailingDisk(int code, size_t allowed)
    {
        m_previous = setWriteCall(
            [code, allowed, written = size_t(0)](int fd, const void *data, size_t size) mutable -> ssize_t {
                if (written >= allowed) {
                    errno = code;
                    return -1;
                }
                const ssize_t n = ::write(fd, data, std::min(size, allowed - written));
                if (n > 0)
                    written += size_t(n);
                return n;
            });
    }
    ~FailingDisk() { setWriteCall(m_previous); }
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;

private:
    WriteCall m_previous;
};

bool isPlainFile(const QString &path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode);
}

// A writer of a file named by its path, by its name for a failure's trace.
using PathWriter = std::pair<const char *, std::function<void(const QString &path)>>;

// The ways a file the user names is written: as an export (a text file)
// and as a copy of a family file (filled through its descriptor), both
// replacing what is there.
std::vector<PathWriter> pathWriters(const QByteArray &bytes)
{
    return {
        {"export", [bytes](const QString &path) { WriteTextFile(path, QString::fromUtf8(bytes)); }},
        {"copy",
         [bytes](const QString &path) {
             WriteFileAtPath(
                 path, [&](int fd) { (void)!::write(fd, bytes.constData(), size_t(bytes.size())); },
                 Existing::Replaced);
         }},
    };
}

QStringList entries(const testsupport::ScratchDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(TextFile, WritesUtf8WithCrLfWhenCommitted)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("page.html"));
    TextFile file(path);
    file.writeLine(QStringLiteral("<P>Σοφία Иван</P>"));
    file.write(QStringLiteral("end"));
    EXPECT_FALSE(QFile::exists(path));
    file.commit();
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QStringLiteral("<P>Σοφία Иван</P>\r\nend").toUtf8());
}

TEST(TextFile, WrittenWholeOrNotAtAll)
{
    testsupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("page.html"), "old");
    {
        TextFile file(path);
        // More than the buffer holds, so part of it is already on its way.
        file.write(QString(600 * 1024, u'x'));
    }
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray("old"));

    TextFile file(path);
    file.write(QString(600 * 1024, u'y'));
    file.writeLine();
    file.commit();
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray(600 * 1024, 'y') + "\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("page.html")});
}

// Nothing of a failed file reaches its name: the old file stays, or there is
// none, and no temporary file is left, whether the disk fails at once or
// half-way; a full disk is 61, another failure 75.
TEST(TextFile, AFailingDiskLeavesTheOldFileOrNoneAndNothingElse)
{
    struct Case {
        int code;
        size_t allowed;
        bool previous;
        int number;
    };
    for (const Case &c :
         {Case{ENOSPC, 0, false, 61}, Case{ENOSPC, 1000, false, 61}, Case{ENOSPC, 0, true, 61},
          Case{EDQUOT, 1000, true, 61}, Case{EIO, 1000, true, 75}}) {
        SCOPED_TRACE(testing::Message()
                     << c.code << " after " << c.allowed << (c.previous ? ", old file" : ""));
        testsupport::ScratchDir dir;
        const QString path = dir.file(QStringLiteral("page.html"));
        if (c.previous)
            dir.write(QStringLiteral("page.html"), "old");
        for (const Durability durability : {Durability::Synced, Durability::Deferred}) {
            const FailingDisk disk(c.code, c.allowed);
            TextFile file(path, durability);
            file.write(QString(4000, u'x'));
            EXPECT_EQ(errorOf([&] { file.commit(); }), c.number);
        }
        EXPECT_EQ(entries(dir), c.previous ? QStringList{QStringLiteral("page.html")} : QStringList{});
        if (c.previous) {
            EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray("old"));
        }
    }
}

TEST(TextFile, AReplacedFileKeepsItsPermissionsAndADeferredOneReachesTheDiskWithItsFolder)
{
    testsupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("page.html"), "old");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    TextFile file(path, Durability::Deferred);
    file.write(QStringLiteral("new"));
    file.commit();
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray("new"));
    const QFile::Permissions modes = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & modes, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_NO_THROW(SyncFolder(dir.path()));
    EXPECT_EQ(errorOf([&] { SyncFolder(dir.file(QStringLiteral("gone"))); }), 76);
}

// Replaced in another user's folder, as a build run as root may do, a file
// planted as set-id keeps only its permissions: never a root-owned program.
TEST(TextFile, AReplacedFileNeverKeepsItsSetIdBits)
{
    testsupport::ScratchDir dir;
    const QByteArray path = QFile::encodeName(dir.write(QStringLiteral("Pic1.jpg"), "old"));
    ASSERT_EQ(::chmod(path.constData(), 06755), 0);
    Folder::open(dir.path()).writeFile(QStringLiteral("Pic1.jpg"), "new", Durability::Deferred);
    struct stat file {};
    ASSERT_EQ(::lstat(path.constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, 0755u);
    EXPECT_EQ(dir.read(QStringLiteral("Pic1.jpg")), QByteArray("new"));
}

// A file the user names by its path goes where the path leads: through a
// link that is its folder, one further up, and a chain of links in the
// file's own place, which all stay links. The file is replaced whole there,
// by every way a file is written by path.
TEST(TextFile, AFileNamedByItsPathIsWrittenWhereItsLinksLead)
{
    testsupport::ScratchDir dir;
    const testsupport::LinkedFolder documents(dir, QStringLiteral("Documents"));
    ASSERT_TRUE(documents.made());
    dir.write(QStringLiteral("disk/Documents/chained.txt"), "old");
    ASSERT_TRUE(QFile::link(QStringLiteral("Documents/chained.txt"), dir.file(QStringLiteral("hop.txt"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("hop.txt"), dir.file(QStringLiteral("chain.txt"))));

    const std::pair<const char *, std::function<void(const QString &, const QByteArray &)>> ways[] = {
        {"synced", [](const QString &path,
                      const QByteArray &bytes) { WriteTextFile(path, QString::fromLatin1(bytes)); }},
        {"deferred",
         [](const QString &path, const QByteArray &bytes) {
             TextFile file(path, Durability::Deferred);
             file.write(QString::fromLatin1(bytes));
             file.commit();
         }},
        {"in the background",
         [](const QString &path, const QByteArray &bytes) {
             BackgroundCommits commits;
             TextFile file(path, Durability::Deferred);
             file.write(QString::fromLatin1(bytes));
             file.commit();
             const QList<BackgroundCommits::Failure> failures = commits.finish();
             for (const BackgroundCommits::Failure &failure : failures)
                 ADD_FAILURE() << errorOf([&] { std::rethrow_exception(failure.error); });
         }},
        {"bytes", [](const QString &path, const QByteArray &bytes) { WriteFileBytes(path, bytes); }},
    };
    const std::pair<const char *, const char *> files[] = {
        {"Documents/list.txt", "disk/Documents/list.txt"},
        {"up/Documents/deep.txt", "disk/Documents/deep.txt"},
        {"chain.txt", "disk/Documents/chained.txt"},
    };
    for (const auto &[way, write] : ways) {
        SCOPED_TRACE(way);
        for (const auto &[named, real] : files) {
            SCOPED_TRACE(named);
            const QByteArray bytes = QByteArray(way) + ' ' + named;
            EXPECT_EQ(errorOf([&] { write(dir.file(QLatin1String(named)), bytes); }), 0);
            EXPECT_EQ(dir.read(QLatin1String(real)), bytes);
            EXPECT_TRUE(isPlainFile(dir.file(QLatin1String(real))));
        }
        EXPECT_TRUE(documents.linksStay());
        for (const char *link : {"hop.txt", "chain.txt"})
            EXPECT_TRUE(QFileInfo(dir.file(QLatin1String(link))).isSymLink()) << link;
    }
    QDirIterator it(dir.path(), {QStringLiteral(".kvpart-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

// In a folder that everybody may write and only owners may empty, as /tmp
// and /var/tmp are, a link of another user's is not followed, as the system
// follows no such link: a link put there under the name a user writes, or
// one hop of a chain, would otherwise have him replace a file of his own
// elsewhere. The refusal names the link; his own links are still followed.
TEST(TextFile, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    testsupport::ScratchDir dir;
    const QString mine = dir.write(QStringLiteral("home/mine.txt"), "mine");
    const QString shared = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    dir.write(QStringLiteral("home/own.txt"), "own");
    constexpr uid_t Nobody = 65534;
    const std::tuple<const char *, QString, uid_t> links[] = {
        {"list.txt", mine, Nobody},
        {"gone.txt", dir.file(QStringLiteral("home/gone.txt")), Nobody},
        {"hop.txt", mine, Nobody},
        {"chain.txt", shared + QStringLiteral("/hop.txt"), 0},
        {"own.txt", dir.file(QStringLiteral("home/own.txt")), 0},
    };
    for (const auto &[name, target, owner] : links) {
        const QByteArray link = QFile::encodeName(shared + u'/' + QLatin1String(name));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), owner, owner), 0);
    }
    for (const char *name : {"list.txt", "chain.txt", "gone.txt"}) {
        SCOPED_TRACE(name);
        const QString path = shared + u'/' + QLatin1String(name);
        try {
            WriteTextFile(path, QStringLiteral("list"));
            ADD_FAILURE() << "written";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_TRUE(e.description().endsWith(QStringLiteral(" is a link")))
                << e.description().toStdString();
        }
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    EXPECT_EQ(dir.read(QStringLiteral("home/mine.txt")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("home/gone.txt"))));
    EXPECT_EQ(errorOf([&] { WriteTextFile(shared + QStringLiteral("/own.txt"), QStringLiteral("list")); }),
              0);
    EXPECT_EQ(dir.read(QStringLiteral("home/own.txt")), QByteArray("list"));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/own.txt")).isSymLink());
}

// A folder opened by its real path is reached only through folders: one
// along the way swapped for a link after the path was resolved is refused,
// and nothing is made where it leads.
TEST(TextFile, AFolderOpenedByItsRealPathIsNeverReachedThroughALink)
{
    testsupport::ScratchDir dir;
    QDir().mkpath(dir.file(QStringLiteral("elsewhere/site")));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere")), dir.file(QStringLiteral("nest"))));
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_EQ(errorOf([&] { Folder::openReal(real + QStringLiteral("/nest/site")); }), 76);
    EXPECT_EQ(errorOf([&] { Folder::openReal(real + QStringLiteral("/nest/new"), true); }), 76);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("elsewhere/new"))));

    const Folder made = Folder::openReal(real + QStringLiteral("/made/below"), true);
    made.writeFile(QStringLiteral("page.html"), "page", Durability::Synced);
    EXPECT_EQ(dir.read(QStringLiteral("made/below/page.html")), QByteArray("page"));
    EXPECT_EQ(made.path(), real + QStringLiteral("/made/below"));
    EXPECT_NO_THROW(Folder::openReal(real + QStringLiteral("/elsewhere/site")));
}

// What a run killed while committing leaves behind is hidden, recognised and
// removed by the next run; nothing else is touched.
TEST(TextFile, UnfinishedFilesOfAKilledRunAreRemovedByTheNext)
{
    testsupport::ScratchDir dir;
    dir.write(QStringLiteral(".kvpart-page.html-1x2y"), "half");
    dir.write(QStringLiteral("page.html"), "whole");
    dir.write(QStringLiteral(".hidden"), "mine");
    dir.write(QStringLiteral("sub/.kvpart-deep-1"), "not ours to look at");
    EXPECT_TRUE(IsUnfinishedFile(QStringLiteral(".kvpart-page.html-1x2y")));
    EXPECT_FALSE(IsUnfinishedFile(QStringLiteral("page.html")));
    Folder::open(dir.path()).removeUnfinishedFiles();
    EXPECT_EQ(entries(dir), QStringList({QStringLiteral(".hidden"), QStringLiteral("page.html")}));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("sub/.kvpart-deep-1"))));
}

// A real disk that fills up: every file of its name is whole, the one that
// did not fit is not there at all.
TEST(TextFile, ARealFullDiskLeavesOnlyWholeFiles)
{
    testsupport::ScratchDir dir;
    const testsupport::SmallDisk disk(dir.file(QStringLiteral("disk")), 64);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    const QByteArray text(10000, 'p');
    int written = 0;
    int number = 0;
    for (int i = 0; i < 100 && number == 0; ++i) {
        TextFile file(disk.path() + QStringLiteral("/page%1.html").arg(i), Durability::Deferred);
        file.write(QString::fromLatin1(text));
        number = errorOf([&] { file.commit(); });
        if (number == 0)
            ++written;
    }
    EXPECT_EQ(number, 61);
    EXPECT_GT(written, 0);
    const QStringList names = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(names.size(), written);
    for (const QString &name : names) {
        QFile page(disk.path() + u'/' + name);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(page.readAll(), text) << name.toStdString();
    }
}

// A folder that a full disk cannot take names where it was to be made, as a
// file that does not fit does: the message can then say which disk it is.
TEST(Folder, AFolderThatAFullDiskCannotTakeNamesItsPlace)
{
    testsupport::ScratchDir dir;
    // Its own root takes the one entry it has room for.
    const testsupport::SmallDisk disk(dir.file(QStringLiteral("disk")), 64, 1);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    const Folder folder = Folder::open(disk.path());
    try {
        folder.ownFolder(QStringLiteral("graphics"));
        ADD_FAILURE() << "a folder made on a full disk";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 61);
        EXPECT_EQ(FullDiskPath(e), disk.path() + QStringLiteral("/graphics"));
    }
    EXPECT_FALSE(QFileInfo::exists(disk.path() + QStringLiteral("/graphics")));
}

TEST(TextFile, FailuresCarryTheRuntimeNumbers)
{
    testsupport::ScratchDir dir;
    EXPECT_EQ(
        errorOf([&] { WriteTextFile(dir.file(QStringLiteral("no/such/page.html")), QStringLiteral("x")); }),
        76);
    // A folder standing where the file should go.
    QDir().mkpath(dir.file(QStringLiteral("taken")));
    EXPECT_NE(errorOf([&] { WriteTextFile(dir.file(QStringLiteral("taken")), QStringLiteral("x")); }), 0);

    // A device is written in place and never replaced by a file: a full
    // disk is reported as one.
    if (QFileInfo(QStringLiteral("/dev/full")).exists()) {
        EXPECT_EQ(errorOf([&] { WriteTextFile(QStringLiteral("/dev/full"), QStringLiteral("x")); }), 61);
        const QFileInfo device(QStringLiteral("/dev/full"));
        EXPECT_FALSE(device.isFile());
        EXPECT_TRUE(device.exists());
    }

    WriteFileBytes(dir.file(QStringLiteral("bytes.gif")), QByteArray("GIF\0x", 5), Durability::Deferred);
    EXPECT_EQ(dir.read(QStringLiteral("bytes.gif")), QByteArray("GIF\0x", 5));

    TextBuffer buffer;
    buffer.writeLine(QStringLiteral("a"));
    buffer.write(QStringLiteral("b"));
    EXPECT_EQ(buffer.text(), QStringLiteral("a\r\nb"));
}

// Files handed to the background are whole once finish() returns; a name
// handed over twice ends as its second text, and a removal comes before the
// file of its name handed over after it.
TEST(BackgroundCommits, FilesAreWholeOnceFinishedAndKeepTheirOrderByName)
{
    testsupport::ScratchDir dir;
    dir.write(QStringLiteral("old.html"), "old");
    dir.write(QStringLiteral("again.html"), "old");
    const Folder folder = Folder::open(dir.path());
    {
        BackgroundCommits commits;
        commits.remove(folder, QStringLiteral("old.html"));
        commits.remove(folder, QStringLiteral("again.html"));
        commits.remove(folder, QStringLiteral("never-was.html"));
        for (int i = 0; i < 60; ++i) {
            TextFile page(dir.file(QStringLiteral("page%1.html").arg(i)), Durability::Deferred);
            page.write(QString(1000 + i, QChar(u'a' + i % 26)));
            page.commit();
        }
        for (const char *text : {"first", "second"}) {
            TextFile page(dir.file(QStringLiteral("again.html")), Durability::Deferred);
            page.write(QString::fromLatin1(text));
            page.commit();
        }
        EXPECT_TRUE(commits.finish().isEmpty());
    }
    const QStringList names = entries(dir);
    EXPECT_EQ(names.size(), 61);
    EXPECT_FALSE(names.contains(QStringLiteral("old.html")));
    EXPECT_EQ(dir.read(QStringLiteral("again.html")), QByteArray("second"));
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(dir.read(QStringLiteral("page%1.html").arg(i)), QByteArray(1000 + i, char('a' + i % 26)))
            << i;
    EXPECT_NO_THROW(SyncFolder(dir.path()));
}

// A second set takes the files while it lives: what the first holds goes
// first, so a name handed to both ends as the later text.
TEST(BackgroundCommits, ASecondSetTakesOverAfterTheFirstsFiles)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("page.html"));
    const auto commit = [&](const char *text) {
        TextFile page(path, Durability::Deferred);
        page.write(QString::fromLatin1(text));
        page.commit();
    };
    BackgroundCommits outer;
    for (int i = 0; i < 50; ++i)
        commit("outer");
    {
        BackgroundCommits inner;
        commit("inner");
        EXPECT_TRUE(inner.finish().isEmpty());
    }
    EXPECT_TRUE(outer.finish().isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray("inner"));
    commit("outer again");
    EXPECT_TRUE(outer.finish().isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("page.html")), QByteArray("outer again"));
}

// After a full disk nothing more is begun: the next commit() and finish()
// say 61, and each file that is there is whole.
TEST(BackgroundCommits, AFullDiskStopsTheRest)
{
    testsupport::ScratchDir dir;
    std::atomic<int> calls = 0;
    const WriteCall previous = setWriteCall([&calls](int fd, const void *data, size_t size) -> ssize_t {
        if (++calls > 10) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    });
    int refused = 0;
    {
        BackgroundCommits commits;
        for (int i = 0; i < 200 && refused == 0; ++i) {
            TextFile page(dir.file(QStringLiteral("page%1.html").arg(i)), Durability::Deferred);
            page.write(QString(5000, u'p'));
            refused = errorOf([&] { page.commit(); });
        }
        EXPECT_EQ(errorOf([&] { commits.finish(); }), 61);
        TextFile late(dir.file(QStringLiteral("late.html")), Durability::Deferred);
        late.write(QStringLiteral("late"));
        EXPECT_EQ(errorOf([&] { late.commit(); }), 61);
    }
    setWriteCall(previous);
    EXPECT_TRUE(refused == 0 || refused == 61) << refused;
    EXPECT_LE(calls, 10 + BackgroundCommits::Threads);
    const QStringList names = entries(dir);
    EXPECT_EQ(names.size(), 10);
    for (const QString &name : names) {
        EXPECT_FALSE(IsUnfinishedFile(name)) << name.toStdString();
        EXPECT_EQ(dir.read(name), QByteArray(5000, 'p')) << name.toStdString();
    }
}

// The old files still go after a full disk: they were told to, and they
// make room. A file written directly first waits for its old file to go.
TEST(BackgroundCommits, OldFilesGoEvenAfterAFullDiskAndBeforeADirectWrite)
{
    testsupport::ScratchDir dir;
    for (int i = 0; i < 400; ++i)
        dir.write(QStringLiteral("old%1.html").arg(i), "old");
    {
        BackgroundCommits commits;
        const Folder folder = Folder::open(dir.path());
        for (int i = 0; i < 400; ++i)
            commits.remove(folder, QStringLiteral("old%1.html").arg(i));
        const QString direct = dir.file(QStringLiteral("old399.html"));
        SettleBackgroundWork(direct);
        EXPECT_FALSE(QFile::exists(direct));
        WriteTextFile(direct, QStringLiteral("new"));
        const FailingDisk disk(ENOSPC, 0);
        TextFile page(dir.file(QStringLiteral("page.html")), Durability::Deferred);
        page.write(QStringLiteral("page"));
        page.commit();
        EXPECT_EQ(errorOf([&] { commits.finish(); }), 61);
    }
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("old399.html")});
    EXPECT_EQ(dir.read(QStringLiteral("old399.html")), QByteArray("new"));
}

// Any other failure belongs to its file alone: finish() names it, with its
// number, and the other files are written. So does a removal's or a copy's.
TEST(BackgroundCommits, AnotherFailureIsReturnedForItsOwnFile)
{
    testsupport::ScratchDir dir;
    const QString blocked = dir.file(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    const QString source = dir.write(QStringLiteral("source.gif"), "gif");
    const QFile::Permissions sourceModes = QFile::ReadOwner | QFile::ReadGroup;
    QFile::setPermissions(source, sourceModes);
    const WriteCall previous = setWriteCall([](int fd, const void *data, size_t size) -> ssize_t {
        if (size >= 3 && std::memcmp(data, "bad", 3) == 0) {
            errno = EIO;
            return -1;
        }
        return ::write(fd, data, size);
    });
    QList<BackgroundCommits::Failure> failures;
    {
        BackgroundCommits commits;
        for (const char *name : {"a.html", "bad.html", "c.html"}) {
            TextFile page(dir.file(QString::fromLatin1(name)), Durability::Deferred);
            page.write(QString::fromLatin1(name));
            page.commit();
        }
        const Folder folder = Folder::open(dir.path());
        commits.remove(folder, QStringLiteral("blocked"));
        commits.copy(dir.file(QStringLiteral("no-such.gif")), folder, QStringLiteral("copy.gif"));
        commits.copy(source, folder, QStringLiteral("c.html"));
        failures = commits.finish();
    }
    setWriteCall(previous);
    ASSERT_EQ(failures.size(), 3);
    EXPECT_EQ(failures[0].path, dir.file(QStringLiteral("bad.html")));
    EXPECT_EQ(failures[0].work, BackgroundCommits::Work::Commit);
    EXPECT_EQ(errorOf([&] { std::rethrow_exception(failures[0].error); }), 75);
    EXPECT_EQ(failures[1].path, blocked);
    EXPECT_EQ(failures[1].work, BackgroundCommits::Work::Removal);
    EXPECT_EQ(errorOf([&] { std::rethrow_exception(failures[1].error); }), 75);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir()) << "a folder is not removed";
    EXPECT_EQ(failures[2].path, dir.file(QStringLiteral("copy.gif")));
    EXPECT_EQ(failures[2].from, dir.file(QStringLiteral("no-such.gif")));
    EXPECT_EQ(failures[2].work, BackgroundCommits::Work::Copy);
    // A copy replaces the file of its name, after the file handed over before.
    EXPECT_EQ(dir.read(QStringLiteral("c.html")), QByteArray("gif"));
    EXPECT_EQ(QFile::permissions(dir.file(QStringLiteral("c.html"))) & 0x7077, sourceModes)
        << "a copy takes its source's mode";
    EXPECT_EQ(entries(dir), QStringList({QStringLiteral("a.html"), QStringLiteral("c.html"),
                                         QStringLiteral("source.gif")}));
}

// Written with its entry replaced, a name that is a link (to a read-only
// file, a writable one, a folder, nothing) or a pipe becomes the new file,
// by every way a file is written; what the entry led to stays as it was, and
// a pipe is never opened, so it holds no bytes.
TEST(TextFile, AReplacedEntryIsNeitherFollowedNorOpened)
{
    testsupport::ScratchDir dir;
    const QString readOnly = dir.write(QStringLiteral("outside/kept.txt"), "mine");
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    const QString writable = dir.write(QStringLiteral("outside/open.txt"), "mine too");
    const auto outside = testsupport::FolderState(dir.file(QStringLiteral("outside")));
    const QString source = dir.write(QStringLiteral("source.gif"), "GIF89a");

    const std::pair<const char *, QString> links[] = {
        {"readonly.html", readOnly},
        {"writable.html", writable},
        {"folder.html", dir.file(QStringLiteral("outside"))},
        {"dangling.html", dir.file(QStringLiteral("outside/none"))},
    };
    const Folder folder = Folder::open(dir.path());
    const std::pair<const char *, std::function<void(const QString &, const QByteArray &)>> ways[] = {
        {"synced",
         [&](const QString &name, const QByteArray &bytes) {
             TextFile file(folder, name, Durability::Synced);
             file.write(QString::fromLatin1(bytes));
             file.commit();
         }},
        {"in the background",
         [&](const QString &name, const QByteArray &bytes) {
             BackgroundCommits commits;
             TextFile file(folder, name, Durability::Deferred);
             file.write(QString::fromLatin1(bytes));
             file.commit();
             EXPECT_TRUE(commits.finish().isEmpty());
         }},
        {"bytes", [&](const QString &name,
                      const QByteArray &bytes) { folder.writeFile(name, bytes, Durability::Deferred); }},
        {"bytes in the background",
         [&](const QString &name, const QByteArray &bytes) {
             BackgroundCommits commits;
             folder.commitFile(name, bytes);
             EXPECT_TRUE(commits.finish().isEmpty());
         }},
        {"copied",
         [&](const QString &name, const QByteArray &) {
             BackgroundCommits commits;
             commits.copy(source, folder, name);
             EXPECT_TRUE(commits.finish().isEmpty());
         }},
    };
    for (const auto &[way, write] : ways) {
        SCOPED_TRACE(way);
        const QByteArray bytes = std::strcmp(way, "copied") == 0 ? QByteArray("GIF89a") : QByteArray("new");
        QStringList names;
        for (const auto &[name, target] : links) {
            names << dir.file(QLatin1String(name));
            QFile::remove(names.last());
            ASSERT_TRUE(QFile::link(target, names.last()));
        }
        const QString pipe = dir.file(QStringLiteral("pipe.html"));
        QFile::remove(pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        // Open at both ends: a writer that opened it would not wait.
        const int pipeFd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(pipeFd, 0);
        names << pipe;

        for (const QString &name : std::as_const(names)) {
            SCOPED_TRACE(name.toStdString());
            write(QFileInfo(name).fileName(), bytes);
            struct stat entry {};
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &entry), 0);
            EXPECT_TRUE(S_ISREG(entry.st_mode));
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
        }
        char byte = 0;
        EXPECT_EQ(::read(pipeFd, &byte, 1), -1) << "nothing went into the pipe";
        ::close(pipeFd);
        EXPECT_EQ(testsupport::FolderState(dir.file(QStringLiteral("outside"))), outside);
    }
}

// A plain user cannot write the file a link leads to, but replacing the
// link needs only the folder. Run by root, the writer is a child process
// with the rights of nobody, in the folder: the test's own folders above it
// are closed to others.
TEST(TextFile, APlainUsersLinkToAFileItCannotWriteIsReplacedToo)
{
    testsupport::ScratchDir dir;
    const QString target = dir.write(QStringLiteral("outside/theirs.txt"), "theirs");
    QFile::setPermissions(target, QFile::ReadOwner);
    const auto outside = testsupport::FolderState(dir.file(QStringLiteral("outside")));
    const QString site = dir.file(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site));
    const QString name = site + QStringLiteral("/page.html");
    ASSERT_TRUE(QFile::link(target, name));
    const auto write = [](const QString &path) {
        try {
            Folder::open(QFileInfo(path).path())
                .writeFile(QFileInfo(path).fileName(), "new", Durability::Synced);
            return true;
        } catch (...) {
            return false;
        }
    };

    bool written = false;
    if (::geteuid() == 0) {
        constexpr uid_t Nobody = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(site).constData(), Nobody, Nobody), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool plain = ::chdir(QFile::encodeName(site).constData()) == 0 && ::setgid(Nobody) == 0 &&
                               ::setuid(Nobody) == 0 &&
                               ::access(QFile::encodeName(target).constData(), W_OK) != 0;
            ::_exit(!plain ? 2 : write(QStringLiteral("page.html")) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not take the rights of nobody";
    } else {
        written = write(name);
    }
    EXPECT_TRUE(written);
    struct stat entry {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &entry), 0);
    EXPECT_TRUE(S_ISREG(entry.st_mode));
    EXPECT_EQ(dir.read(QStringLiteral("site/page.html")), QByteArray("new"));
    EXPECT_EQ(testsupport::FolderState(dir.file(QStringLiteral("outside"))), outside);
}

// On Linux a close(2) that says EINTR has closed the file: the commit
// stands. Any other failure of close fails it, leaving nothing behind.
TEST(TextFile, ACloseInterruptedIsDoneAndAFailedOneFailsTheFile)
{
    testsupport::ScratchDir dir;
    const Folder folder = Folder::open(dir.path());
    for (const int code : {EINTR, EIO}) {
        SCOPED_TRACE(code);
        const CloseCall previous = setCloseCall([code](int fd) {
            ::close(fd);
            errno = code;
            return -1;
        });
        for (const bool old : {false, true}) {
            if (old)
                dir.write(QStringLiteral("page.html"), "old");
            else
                QFile::remove(dir.file(QStringLiteral("page.html")));
            TextFile file(folder, QStringLiteral("page.html"), Durability::Synced);
            file.write(QStringLiteral("new"));
            EXPECT_EQ(errorOf([&] { file.commit(); }), code == EINTR ? 0 : 75) << old;
            const QByteArray expected = code == EINTR ? QByteArray("new")
                                        : old         ? QByteArray("old")
                                                      : QByteArray();
            EXPECT_EQ(entries(dir),
                      expected.isEmpty() ? QStringList{} : QStringList{QStringLiteral("page.html")});
            if (!expected.isEmpty()) {
                EXPECT_EQ(dir.read(QStringLiteral("page.html")), expected);
            }
        }
        setCloseCall(previous);
    }
}

// A folder of the writer's own is made where missing, taken where it is a
// folder, and put in the place of a file or a link (to a folder elsewhere
// among them), which go as the entries they are. A folder under the name of
// a file is left, with a failure of its own.
TEST(Folder, OwnFoldersReplaceWhatIsNoFolderAndAFolderIsNeverReplacedByAFile)
{
    testsupport::ScratchDir dir;
    dir.write(QStringLiteral("outside/kept.gif"), "mine");
    const auto outside = testsupport::FolderState(dir.file(QStringLiteral("outside")));
    dir.write(QStringLiteral("site/file"), "a file");
    dir.write(QStringLiteral("site/folder/in.gif"), "old");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside")), dir.file(QStringLiteral("site/link"))));
    const Folder site = Folder::open(dir.file(QStringLiteral("site")));
    for (const char *name : {"new", "file", "folder", "link"}) {
        SCOPED_TRACE(name);
        const Folder own = site.ownFolder(QLatin1String(name));
        own.writeFile(QStringLiteral("in.gif"), "new", Durability::Synced);
        const QFileInfo info(dir.file(QStringLiteral("site/") + QLatin1String(name)));
        EXPECT_TRUE(info.isDir() && !info.isSymLink());
        EXPECT_EQ(dir.read(QStringLiteral("site/") + QLatin1String(name) + QStringLiteral("/in.gif")), "new");
    }
    EXPECT_EQ(testsupport::FolderState(dir.file(QStringLiteral("outside"))), outside);
    // Opened by itself, a link in its place is refused.
    EXPECT_EQ(errorOf([&] { Folder::open(dir.file(QStringLiteral("outside-link"))); }), 76);
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside")), dir.file(QStringLiteral("outside-link"))));
    EXPECT_NE(errorOf([&] { Folder::open(dir.file(QStringLiteral("outside-link"))); }), 0);

    try {
        site.writeFile(QStringLiteral("folder"), "file", Durability::Synced);
        ADD_FAILURE() << "a file replaced a folder";
    } catch (const platform::Error &e) {
        EXPECT_TRUE(IsFolderInTheWay(e));
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.description(), QStringLiteral("The folder ") + dir.file(QStringLiteral("site/folder")) +
                                       QStringLiteral(" stands in its way; it is yours and is not deleted."));
    }
    EXPECT_EQ(dir.read(QStringLiteral("site/folder/in.gif")), "new");
    QDirIterator it(dir.path(), {QStringLiteral(".kvpart-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

TEST(Clock, ATestCanFixIt)
{
    const QDateTime fixed(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        const FixedClock clock(fixed);
        EXPECT_EQ(currentDateTime(), fixed);
        EXPECT_EQ(currentDate(), QDate(2001, 2, 3));
    }
    EXPECT_GE(currentDate().year(), 2024);
}

// A named pipe in the file's place is written in place, but one that
// nobody reads from is said at once, by its name, instead of waited on for
// ever; one with a reader gets the bytes, also through a link of the
// writer's own. The writer runs in a child that a frozen write would let
// its alarm kill.
TEST(TextFile, APipeThatNobodyReadsIsSaidAtOnceAndOneReadGetsTheText)
{
    testsupport::ScratchDir dir;
    const QString pipe = dir.file(QStringLiteral("list.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, dir.file(QStringLiteral("linked.txt"))));
    for (const QString &path : {pipe, dir.file(QStringLiteral("linked.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        const auto run = testsupport::asUser(
            ::geteuid(),
            [&] {
                try {
                    WriteTextFile(path, QStringLiteral("list"));
                } catch (const platform::Error &e) {
                    return e.number() == 75 &&
                           e.description() == QStringLiteral("Nothing reads from the named pipe (FIFO) ") +
                                                  pipe + QStringLiteral(": nothing was written to it.");
                }
                return false;
            },
            5);
        EXPECT_EQ(run, testsupport::UserRun::Done) << "Killed means the write waited for a reader";
    }
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(errorOf([&] { WriteTextFile(dir.file(QStringLiteral("linked.txt")), QStringLiteral("list")); }),
              0);
    char bytes[16] = {};
    EXPECT_EQ(::read(reader, bytes, sizeof bytes), 4);
    EXPECT_EQ(QByteArray(bytes), QByteArray("list"));
    ::close(reader);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("linked.txt"))).isSymLink());
}

namespace {

QStringList unfinishedIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".kvpart-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// An export killed while it replaces a file leaves the old file or the new
// one, and no part of itself for good: the file is made without a name
// until it is whole, and what a kill in the moment of its naming leaves is
// removed by the next export of that name.
TEST(TextFile, AnExportKilledWhileItReplacesAFileLeavesNoPartOfItForGood)
{
    testsupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("list.txt"), "old");
    const QByteArray big(16 * 1024 * 1024, 'x');
    int leftAfterKills = 0;
    constexpr int Kills = 40;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                WriteFileBytes(path, big, Durability::Deferred);
        }
        ::usleep(useconds_t(2000 + (kill * 7919) % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QByteArray now = dir.read(QStringLiteral("list.txt"));
        EXPECT_TRUE(now == "old" || now == big) << "kill " << kill << ": " << now.size() << " bytes";
    }
    leftAfterKills = int(unfinishedIn(dir.path()).size());
    RecordProperty("LeftAfterKills", leftAfterKills);
    std::printf("parts left by %d kills: %d\n", Kills, leftAfterKills);
    WriteFileBytes(path, "whole");
    EXPECT_EQ(unfinishedIn(dir.path()), QStringList()) << leftAfterKills << " left by the kills";
    EXPECT_EQ(dir.read(QStringLiteral("list.txt")), QByteArray("whole"));
}

// What the next write into a folder removes is only what is sure to be
// left over, whatever file it was of: a plain file of the writer's own
// under a temporary name with no other name that no writer holds. One
// still being written, another user's, a link and one with a second name
// stay.
TEST(TextFile, OnlyOwnPartsThatNoWriterHoldsAreRemovedWhateverTheirName)
{
    std::vector<PathWriter> writers = pathWriters("list");
    writers.push_back({"in a folder", [](const QString &path) {
                           Folder::open(QFileInfo(path).absolutePath())
                               .writeFile(QFileInfo(path).fileName(), "list", Durability::Synced);
                       }});
    for (const auto &[writer, write] : writers) {
        SCOPED_TRACE(writer);
        testsupport::ScratchDir dir;
        const QStringList left = {
            dir.write(QStringLiteral(".kvpart-list.txt-left"), "half"),
            dir.write(QStringLiteral(".kvpart-other.txt-left"), "another name's"),
            dir.write(QStringLiteral(".kvpart-family.kvx-left"), "a killed Save As"),
        };
        const QString held = dir.write(QStringLiteral(".kvpart-other.txt-held"), "being written");
        const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        const QString outside = dir.write(QStringLiteral("outside.txt"), "outside");
        ASSERT_TRUE(QFile::link(outside, dir.file(QStringLiteral(".kvpart-other.txt-link"))));
        const QString twice = dir.write(QStringLiteral("twice.txt"), "twice");
        ASSERT_EQ(::link(QFile::encodeName(twice).constData(),
                         QFile::encodeName(dir.file(QStringLiteral(".kvpart-twice.txt-left"))).constData()),
                  0);
        QStringList staying = {QStringLiteral(".kvpart-other.txt-held"),
                               QStringLiteral(".kvpart-other.txt-link"),
                               QStringLiteral(".kvpart-twice.txt-left")};
        if (::geteuid() == 0) {
            const QString theirs = dir.write(QStringLiteral(".kvpart-other.txt-theirs"), "theirs");
            ASSERT_EQ(
                ::chown(QFile::encodeName(theirs).constData(), testsupport::Nobody, testsupport::Nobody), 0);
            staying << QStringLiteral(".kvpart-other.txt-theirs");
        }
        staying.sort();
        write(dir.file(QStringLiteral("list.txt")));
        for (const QString &path : left)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(unfinishedIn(dir.path()), staying);
        EXPECT_EQ(dir.read(QStringLiteral(".kvpart-other.txt-held")), QByteArray("being written"));
        EXPECT_EQ(dir.read(QStringLiteral("outside.txt")), QByteArray("outside"));
        EXPECT_EQ(dir.read(QStringLiteral("twice.txt")), QByteArray("twice"));
        EXPECT_EQ(dir.read(QStringLiteral("list.txt")), QByteArray("list"));
        ::close(holder);
    }

    // They go before the file is written: the room they took on a disk they
    // filled is the new file's.
    testsupport::ScratchDir dir;
    const QString left = dir.write(QStringLiteral(".kvpart-family.kvx-left"), QByteArray(4096, 'x'));
    const FailingDisk full(ENOSPC, 0);
    EXPECT_EQ(errorOf([&] { WriteTextFile(dir.file(QStringLiteral("list.txt")), QStringLiteral("list")); }), 61);
    EXPECT_FALSE(QFileInfo::exists(left));
}

namespace {

// A scratch folder holding "tmp", shared as /tmp is. Only root can give
// what stands in it to another user.
class SharedFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give a file to another user";
        ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    }

    testsupport::ScratchDir dir;
    const QString shared = dir.file(QStringLiteral("tmp"));
};

} // namespace

// The folders of a path as much as its last part: another user's link to a
// folder in a shared folder is refused as "X is a link" wherever it stands,
// whatever the system is set to guard, and a chain through it too; nothing
// is written where it leads.
TEST_F(SharedFolderTest, AnotherUsersLinkToAFolderInASharedFolderIsNotGoneThrough)
{
    const QString home = dir.file(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(testsupport::plantLink(home, shared + QStringLiteral("/reports"), testsupport::Nobody));
    ASSERT_TRUE(
        testsupport::plantLink(QStringLiteral("reports/list.txt"), shared + QStringLiteral("/hop.txt"), 0));
    for (const char *name : {"reports/list.txt", "reports/./list.txt", "hop.txt"}) {
        SCOPED_TRACE(name);
        try {
            WriteTextFile(shared + u'/' + QLatin1String(name), QStringLiteral("list"));
            ADD_FAILURE() << "written";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_EQ(e.description(), shared + QStringLiteral("/reports is a link"));
        }
    }
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

namespace {

// Makes this process's file system one that cannot make files without a
// name, as NFS, CIFS and FUSE cannot: the writers then write under a
// temporary name beside the file. Irrevocable, so only for a child.
bool refuseNamelessFiles()
{
    // The flags are the low half of the argument on this machine's order.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Makes every change of a file's mode fail as a file system that keeps
// none may fail it. Irrevocable, so only for a child.
bool refuseModeChanges()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

mode_t modeOf(const QString &path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

// Sets the process's umask for as long as it stands.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_previous;
};

} // namespace

// Where a file is written under a temporary name beside its own, that file
// is the writer's alone until it is whole, so that nobody opens it
// meanwhile to read it later; it takes its final permissions only then: a
// new file's less the umask, or those of the writer's own file it replaces.
TEST(TextFile, AFileWrittenUnderATemporaryNameIsTheWritersAloneUntilWhole)
{
    testsupport::ScratchDir dir;
    const QString old = dir.write(QStringLiteral("old.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
    const Umask mask(022);
    const auto run = testsupport::asUser(::geteuid(), [&] {
        if (!refuseNamelessFiles())
            return false;
        bool alone = true;
        const WriteCall previous = setWriteCall([&](int fd, const void *data, size_t size) {
            struct stat written {};
            if (::fstat(fd, &written) != 0 || (written.st_mode & 0077) != 0) {
                std::fprintf(stderr, "mode while written: %o\n", unsigned(written.st_mode & 07777));
                alone = false;
            }
            return ::write(fd, data, size);
        });
        WriteTextFile(dir.file(QStringLiteral("new.txt")), QStringLiteral("new"));
        WriteTextFile(old, QStringLiteral("new"));
        setWriteCall(previous);
        return alone && unfinishedIn(dir.path()).isEmpty();
    });
    EXPECT_EQ(run, testsupport::UserRun::Done);
    EXPECT_EQ(dir.read(QStringLiteral("new.txt")), QByteArray("new"));
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("new.txt"))), 0644u);
    EXPECT_EQ(dir.read(QStringLiteral("old.txt")), QByteArray("new"));
    EXPECT_EQ(modeOf(old), 0640u);
}

// A file of the writer's own that has another name too may have been
// linked under the name by somebody who wants a file of his mode there: the
// new file is made as a new one, less the umask, and the other name keeps
// the old file as it was. One with no other name keeps its mode.
TEST(TextFile, AReplacedFileWithAnotherNameGivesItsModeToNoNewFile)
{
    testsupport::ScratchDir dir;
    const Umask mask(022);
    const std::vector<PathWriter> writers = pathWriters("new");
    int n = 0;
    for (const bool nameless : {true, false}) {
        for (const auto &[writer, write] : writers) {
            SCOPED_TRACE(testing::Message() << writer << (nameless ? "" : ", named from the start"));
            const QString elsewhere = dir.write(QStringLiteral("elsewhere%1.txt").arg(++n), "old");
            const QString linked = dir.file(QStringLiteral("linked%1.txt").arg(n));
            const QString alone = dir.write(QStringLiteral("alone%1.txt").arg(n), "old");
            ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0666), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(alone).constData(), 0606), 0);
            ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(linked).constData()),
                      0);
            const auto run = testsupport::asUser(::geteuid(), [&] {
                if (!nameless && !refuseNamelessFiles())
                    return false;
                write(linked);
                write(alone);
                return true;
            });
            ASSERT_EQ(run, testsupport::UserRun::Done);
            EXPECT_EQ(dir.read(QFileInfo(linked).fileName()), QByteArray("new"));
            EXPECT_EQ(modeOf(linked), 0644u);
            EXPECT_EQ(dir.read(QFileInfo(elsewhere).fileName()), QByteArray("old"));
            EXPECT_EQ(modeOf(elsewhere), 0666u);
            EXPECT_EQ(modeOf(alone), 0606u);
        }
    }
}

// A commit that failed keeps its text: made again once the disk has room,
// it writes the whole text, never an empty file, however it was to go.
TEST(TextFile, ACommitMadeAgainAfterAFullDiskWritesTheWholeText)
{
    testsupport::ScratchDir dir;
    const Folder folder = Folder::open(dir.path());
    const std::pair<const char *, std::function<std::unique_ptr<TextFile>(const QString &)>> files[] = {
        {"deferred in a folder",
         [&](const QString &name) { return std::make_unique<TextFile>(folder, name, Durability::Deferred); }},
        {"synced in a folder",
         [&](const QString &name) { return std::make_unique<TextFile>(folder, name, Durability::Synced); }},
        {"by its path", [&](const QString &name) { return std::make_unique<TextFile>(dir.file(name)); }},
        {"deferred by its path",
         [&](const QString &name) {
             return std::make_unique<TextFile>(dir.file(name), Durability::Deferred);
         }},
    };
    int n = 0;
    for (const auto &[way, make] : files) {
        SCOPED_TRACE(way);
        const QString name = QStringLiteral("page%1.html").arg(++n);
        const std::unique_ptr<TextFile> file = make(name);
        file->write(QStringLiteral("the whole text"));
        {
            const FailingDisk full(ENOSPC, 0);
            EXPECT_EQ(errorOf([&] { file->commit(); }), 61);
        }
        EXPECT_FALSE(QFileInfo::exists(dir.file(name)));
        file->commit();
        EXPECT_EQ(dir.read(name), QByteArray("the whole text"));
    }

    // Handed to the background after it met the full disk.
    for (const bool inFolder : {true, false}) {
        SCOPED_TRACE(inFolder ? "in the background, in a folder" : "in the background, by its path");
        const QString name = QStringLiteral("late%1.html").arg(inFolder);
        TextFile first(folder, QStringLiteral("first%1.html").arg(inFolder), Durability::Deferred);
        first.write(QStringLiteral("first"));
        const std::unique_ptr<TextFile> late =
            inFolder ? std::make_unique<TextFile>(folder, name, Durability::Deferred)
                     : std::make_unique<TextFile>(dir.file(name), Durability::Deferred);
        late->write(QStringLiteral("the late text"));
        {
            BackgroundCommits commits;
            {
                const FailingDisk full(ENOSPC, 0);
                first.commit();
                EXPECT_EQ(errorOf([&] { commits.finish(); }), 61);
            }
            EXPECT_EQ(errorOf([&] { late->commit(); }), 61);
        }
        late->commit();
        EXPECT_EQ(dir.read(name), QByteArray("the late text"));
    }
}

// A mode the file system will not set fails the file with a message, and
// the old file stays: the new one would have had permissions nobody chose.
TEST(TextFile, AModeThatCannotBeSetFailsTheFile)
{
    testsupport::ScratchDir dir;
    const QString old = dir.write(QStringLiteral("old.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "replacing" : "named from the start");
        const QString fresh = dir.file(QStringLiteral("new%1.txt").arg(nameless));
        const auto run = testsupport::asUser(::geteuid(), [&] {
            if (!refuseModeChanges() || (!nameless && !refuseNamelessFiles()))
                return false;
            bool told = true;
            for (const QString &path : {old, fresh}) {
                // A new file made without a name takes its mode as it is made.
                if (nameless && path == fresh) {
                    WriteTextFile(path, QStringLiteral("new"));
                    continue;
                }
                try {
                    WriteTextFile(path, QStringLiteral("new"));
                    std::fprintf(stderr, "%s written\n", qPrintable(path));
                    told = false;
                } catch (const platform::Error &e) {
                    if (e.number() != 70 ||
                        e.description() != QStringLiteral("The permissions of %1 could not be set "
                                                          "(Operation not permitted): nothing "
                                                          "was written.")
                                               .arg(path)) {
                        std::fprintf(stderr, "%d %s\n", e.number(), qPrintable(e.description()));
                        told = false;
                    }
                }
            }
            return told;
        });
        EXPECT_EQ(run, testsupport::UserRun::Done);
        EXPECT_EQ(dir.read(QStringLiteral("old.txt")), QByteArray("old"));
        EXPECT_EQ(modeOf(old), 0640u);
        EXPECT_EQ(QFileInfo::exists(fresh), nameless);
        EXPECT_EQ(unfinishedIn(dir.path()), QStringList());
    }
}

// A writer that returns has its file on the disk under its name: the folder
// is flushed once the name is made, new or replacing one, and also where
// the file system cannot make a file without a name. Files that wait for
// one flush of many leave the folder to that flush.
TEST(TextFile, EveryWriterFlushesTheFolderOnceTheNameIsMade)
{
    testsupport::ScratchDir dir;
    const Folder folder = Folder::open(dir.path());
    std::vector<PathWriter> writers = pathWriters("file");
    writers.push_back({"in a folder", [&folder](const QString &path) {
                           folder.writeFile(QFileInfo(path).fileName(), "page", Durability::Synced);
                       }});
    // Made as a new file only, as New makes a family file.
    const PathWriter newCopy = {"new copy", [](const QString &path) {
                                    WriteFileAtPath(
                                        path, [](int fd) { (void)!::write(fd, "new", 3); },
                                        Existing::Refused);
                                }};
    std::vector<std::pair<PathWriter, bool>> cases{{newCopy, false}};
    for (const PathWriter &writer : writers)
        cases.insert(cases.end(), {{writer, false}, {writer, true}});
    int n = 0;
    for (const bool nameless : {true, false}) {
        for (const auto &[writer, replacing] : cases) {
            SCOPED_TRACE(testing::Message() << writer.first << (replacing ? ", replacing" : ", new")
                                            << (nameless ? "" : ", named from the start"));
            const QString path = dir.file(QStringLiteral("file%1.txt").arg(++n));
            if (replacing)
                dir.write(QFileInfo(path).fileName(), "old");
            const auto run = testsupport::asUser(::geteuid(), [&] {
                if (!nameless && !refuseNamelessFiles())
                    return false;
                const testsupport::FolderSyncWatch watch(path);
                writer.second(path);
                return watch.syncedUnderItsName();
            });
            EXPECT_EQ(run, testsupport::UserRun::Done);
        }
    }

    const QString page = dir.file(QStringLiteral("page.html"));
    const testsupport::FolderSyncWatch watch(page);
    folder.writeFile(QStringLiteral("page.html"), "page", Durability::Deferred);
    WriteFileBytes(dir.file(QStringLiteral("style.css")), "css", Durability::Deferred);
    EXPECT_EQ(watch.syncs(), 0u);
    folder.sync();
    EXPECT_EQ(watch.syncs(), 1u);
    EXPECT_TRUE(watch.syncedUnderItsName());
}

// A file another user planted under the name in a shared folder gives its
// permissions to nobody's file but his own: the writer's file that replaces
// it is made as a new one, less the umask, and so are a family file's copy
// and a backup. The writer's own file keeps its permissions.
TEST_F(SharedFolderTest, AReplacedFileKeepsOnlyTheWritersOwnPermissions)
{
    const std::vector<PathWriter> ways = pathWriters("list");
    struct Case {
        uid_t owner;
        mode_t planted;
        mode_t expected;
    };
    const Umask mask(077);
    for (const auto &[way, write] : ways) {
        SCOPED_TRACE(way);
        for (const Case &c : {Case{testsupport::Nobody, 0666, 0600}, Case{testsupport::Nobody, 0777, 0600},
                              Case{0, 0644, 0644}, Case{0, 0755, 0755}}) {
            SCOPED_TRACE(testing::Message() << "owner " << c.owner << ", planted " << std::oct << c.planted);
            const QString path = shared + QStringLiteral("/list.txt");
            QFile::remove(path);
            ASSERT_EQ(testsupport::asUser(c.owner,
                                          [&] {
                                              const int fd = ::open(QFile::encodeName(path).constData(),
                                                                    O_WRONLY | O_CREAT | O_EXCL, 0600);
                                              return fd >= 0 && ::fchmod(fd, c.planted) == 0 &&
                                                     ::close(fd) == 0;
                                          }),
                      testsupport::UserRun::Done);
            EXPECT_EQ(errorOf([&] { write(path); }), 0);
            struct stat entry {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &entry), 0);
            EXPECT_EQ(entry.st_uid, 0u);
            EXPECT_EQ(entry.st_mode & 07777, c.expected);
        }
    }
}

// Below a shared folder anything may be another user's doing: a folder he
// made there, open to all or not, holds links of his that are refused as
// "X is a link" wherever they stand, and nothing is written where they
// lead. The writer's own links there and root's are still followed.
TEST_F(SharedFolderTest, BelowASharedFolderOnlyTheWritersAndRootsLinksAreFollowed)
{
    const QString home = dir.file(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), testsupport::Daemon, testsupport::Daemon), 0);
    const QString important = dir.write(QStringLiteral("home/important.conf"), "important");
    dir.write(QStringLiteral("home/root.txt"), "old");
    dir.write(QStringLiteral("home/own.txt"), "old");
    ASSERT_EQ(testsupport::asUser(
                  testsupport::Nobody,
                  [&] {
                      return QDir().mkdir(shared + QStringLiteral("/reports")) &&
                             ::mkdir(QFile::encodeName(shared + QStringLiteral("/share")).constData(),
                                     0777) == 0 &&
                             ::chmod(QFile::encodeName(shared + QStringLiteral("/share")).constData(),
                                     01777) == 0 &&
                             QFile::link(important, shared + QStringLiteral("/reports/list.txt")) &&
                             QFile::link(home, shared + QStringLiteral("/share/out"));
                  }),
              testsupport::UserRun::Done);
    ASSERT_TRUE(testsupport::plantLink(home + QStringLiteral("/root.txt"),
                                       shared + QStringLiteral("/reports/root.txt"), 0));
    ASSERT_TRUE(testsupport::plantLink(home + QStringLiteral("/own.txt"),
                                       shared + QStringLiteral("/reports/own.txt"), testsupport::Daemon));
    struct Case {
        uid_t writer;
        const char *path;
        const char *link; // the link refused, or none when the file is written
        const char *written;
    };
    for (const Case &c : {Case{0, "reports/list.txt", "reports/list.txt", nullptr},
                          Case{testsupport::Daemon, "reports/list.txt", "reports/list.txt", nullptr},
                          Case{0, "share/out/x.txt", "share/out", nullptr},
                          Case{testsupport::Daemon, "share/out/x.txt", "share/out", nullptr},
                          Case{0, "reports/root.txt", nullptr, "root.txt"},
                          Case{testsupport::Daemon, "reports/root.txt", nullptr, "root.txt"},
                          Case{testsupport::Daemon, "reports/own.txt", nullptr, "own.txt"}}) {
        SCOPED_TRACE(testing::Message() << "writer " << c.writer << ", " << c.path);
        const QString path = shared + u'/' + QLatin1String(c.path);
        const QString expected =
            c.link ? shared + u'/' + QLatin1String(c.link) + QStringLiteral(" is a link") : QString();
        EXPECT_EQ(testsupport::asUser(c.writer,
                                      [&] {
                                          try {
                                              WriteTextFile(path, QStringLiteral("list"));
                                          } catch (const platform::Error &e) {
                                              std::fprintf(stderr, "%s\n", qPrintable(e.description()));
                                              return e.number() == 70 && e.description() == expected;
                                          }
                                          return expected.isEmpty();
                                      }),
                  testsupport::UserRun::Done);
        if (c.written) {
            EXPECT_EQ(dir.read(QStringLiteral("home/") + QLatin1String(c.written)), QByteArray("list"));
        }
    }
    // A path named from inside such a folder went through it all the same.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(shared + QStringLiteral("/reports")));
    try {
        WriteTextFile(QStringLiteral("list.txt"), QStringLiteral("list"));
        ADD_FAILURE() << "written through nobody's link";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 70);
        EXPECT_EQ(e.description(), QStringLiteral("list.txt is a link"));
    }
    QDir::setCurrent(current);
    EXPECT_EQ(dir.read(QStringLiteral("home/important.conf")), QByteArray("important"));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/x.txt")));
}

// A named pipe or a device that another user put in a shared folder may be
// his way of taking what is written there: one that is neither the
// writer's nor the folder owner's is refused by name, whatever the system
// is set to guard, and its reader gets nothing. The writer's own is
// written.
TEST_F(SharedFolderTest, AnotherUsersPipeOrDeviceInASharedFolderIsRefused)
{
    // A folder of his own there, that only he may write, is his doing too.
    const QByteArray his = QFile::encodeName(shared + QStringLiteral("/his"));
    ASSERT_EQ(::mkdir(his.constData(), 0755), 0);
    ASSERT_EQ(::chown(his.constData(), testsupport::Nobody, testsupport::Nobody), 0);
    struct Case {
        const char *name;
        mode_t kind;
        uid_t owner;
        const char *refused; // the message, or none when it is written
    };
    for (const Case &c : {Case{"list.txt", S_IFIFO, testsupport::Nobody,
                               "The named pipe (FIFO) %1 is another user's: nothing was written to it."},
                          Case{"his/list.txt", S_IFIFO, testsupport::Nobody,
                               "The named pipe (FIFO) %1 is another user's: nothing was written to it."},
                          Case{"null.txt", S_IFCHR, testsupport::Nobody,
                               "The device %1 is another user's: nothing was written to it."},
                          Case{"own.txt", S_IFIFO, 0, nullptr}}) {
        SCOPED_TRACE(c.name);
        const QString path = shared + u'/' + QLatin1String(c.name);
        const QByteArray at = QFile::encodeName(path);
        ASSERT_EQ(::mknod(at.constData(), c.kind | 0666, c.kind == S_IFCHR ? makedev(1, 3) : 0), 0);
        ASSERT_EQ(::chown(at.constData(), c.owner, c.owner), 0);
        const int reader = c.kind == S_IFIFO ? ::open(at.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        try {
            WriteTextFile(path, QStringLiteral("list"));
            EXPECT_EQ(c.refused, nullptr) << "written";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_EQ(e.description(), QString::fromLatin1(c.refused ? c.refused : "").arg(path));
        }
        if (reader >= 0) {
            char bytes[16] = {};
            EXPECT_EQ(::read(reader, bytes, sizeof bytes), c.refused ? 0 : 4);
            ::close(reader);
        }
        struct stat entry {};
        ASSERT_EQ(::lstat(at.constData(), &entry), 0);
        EXPECT_EQ(entry.st_mode & S_IFMT, c.kind);
    }
}

// A pipe whose reader stops taking the bytes, or goes, does not hold the
// writer for ever nor end the program: after a while without progress, or
// at once, the message says that nothing more could be written. The writer
// runs in a child, the pipe's only reader, that a frozen write would let
// its alarm kill.
TEST(TextFile, APipeWhoseReaderStopsIsSaidInsteadOfWaitedOn)
{
    testsupport::ScratchDir dir;
    const QString pipe = dir.file(QStringLiteral("list.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString text(200000, u'x');
    for (const auto &[closing, why] : {std::pair{false, "its reader has stopped reading."},
                                       std::pair{true, "its reader has closed it."}}) {
        SCOPED_TRACE(why);
        const auto run = testsupport::asUser(
            ::geteuid(),
            [&, closing = closing, why = why] {
                const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
                const auto wait = setStalledPipeWait(std::chrono::milliseconds(200));
                if (closing)
                    setWriteCall([reader](int fd, const void *data, size_t size) {
                        ::close(reader);
                        return ::write(fd, data, size);
                    });
                try {
                    WriteTextFile(pipe, text);
                } catch (const platform::Error &e) {
                    std::fprintf(stderr, "%s\n", qPrintable(e.description()));
                    return e.number() == 75 &&
                           e.description() ==
                               QStringLiteral("Nothing more could be written to the named pipe "
                                              "(FIFO) ") +
                                   pipe + QStringLiteral(": ") + QLatin1String(why);
                }
                setStalledPipeWait(wait);
                return false;
            },
            5);
        EXPECT_EQ(run, testsupport::UserRun::Done)
            << "Killed means the write waited or the pipe's signal ended it";
    }
}

// What is no file keeps its place: a socket is written neither in place
// nor over, a device is not replaced by a copy of a family file (the
// system's /dev/null included, for root), and a name that ends with a
// slash writes no file of the name before it. A folder in the way is said
// to be the user's only when it is.
TEST(TextFile, WhatIsNoFileIsNeverReplacedByOne)
{
    testsupport::ScratchDir dir;
    const QString socketPath = dir.file(QStringLiteral("socket.txt"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encodedSocket = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(encodedSocket.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encodedSocket.constData(), size_t(encodedSocket.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QString device = dir.file(QStringLiteral("null.kvx"));
    const QString theirs = dir.file(QStringLiteral("theirs.txt"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_TRUE(QDir().mkdir(theirs));
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), testsupport::Nobody, testsupport::Nobody),
                  0);
    }
    const std::function<void(const QString &)> exporting = [](const QString &path) {
        WriteTextFile(path, QStringLiteral("list"));
    };
    const std::function<void(const QString &)> copying = [](const QString &path) {
        WriteFileAtPath(
            path, [](int fd) { (void)!::write(fd, "copy", 4); }, Existing::Replaced);
    };
    struct Case {
        const char *way;
        const std::function<void(const QString &)> &write;
        QString path;
        QString message;
        bool needsRoot;
    };
    const Case cases[] = {
        {"export", exporting, socketPath,
         socketPath + QStringLiteral(" is a socket, not a file: nothing was written to it."), false},
        {"copy", copying, socketPath,
         socketPath + QStringLiteral(" is a socket, not a file: nothing was written to it."), false},
        {"copy", copying, device,
         device + QStringLiteral(" is a device, not a file: nothing was written to it."), true},
        {"export", exporting, dir.file(QStringLiteral("list.txt/")),
         dir.file(QStringLiteral("list.txt/")) +
             QStringLiteral(" ends with a slash, which names a folder, not a file."),
         false},
        {"copy", copying, dir.file(QStringLiteral("list.txt/")),
         dir.file(QStringLiteral("list.txt/")) +
             QStringLiteral(" ends with a slash, which names a folder, not a file."),
         false},
        {"export", exporting, theirs,
         QStringLiteral("The folder ") + theirs + QStringLiteral(" stands in its way and is not deleted."),
         true},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(testing::Message() << c.way << " " << c.path.toStdString());
        try {
            c.write(c.path);
            ADD_FAILURE() << "written";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_EQ(e.description().toStdString(), c.message.toStdString());
        }
    }
    struct stat entry {};
    EXPECT_TRUE(::lstat(encodedSocket.constData(), &entry) == 0 && S_ISSOCK(entry.st_mode));
    if (root) {
        EXPECT_TRUE(::lstat(QFile::encodeName(device).constData(), &entry) == 0 && S_ISCHR(entry.st_mode));
        EXPECT_TRUE(QFileInfo(theirs).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("list.txt"))));
    ::close(listening);
}

// Standard output that is a pipe is named by a link of /proc that leads to
// no path ("pipe:[N]"): an export writes into that pipe as into a named
// one. A copy of a family file, which has to be a file, and a socket there
// are said to be what they are.
TEST(TextFile, AnOpenPipeNamedByItsLinkInProcIsWrittenInto)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int writing = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 100);
    ASSERT_GE(writing, 100);
    ::close(ends[1]);
    const auto readBack = [&] {
        char got[64];
        pollfd ready{ends[0], POLLIN, 0};
        const ssize_t size = ::poll(&ready, 1, 5000) == 1 ? ::read(ends[0], got, sizeof got) : 0;
        return QByteArray(got, int(std::max<ssize_t>(size, 0)));
    };
    const QString held = QStringLiteral("/proc/self/fd/%1").arg(writing);
    for (const QString &path : {held, QStringLiteral("/dev/fd/%1").arg(writing)}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_NO_THROW(WriteTextFile(path, QStringLiteral("list")));
        EXPECT_EQ(readBack(), QByteArray("list"));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool done = ::dup2(writing, STDOUT_FILENO) == STDOUT_FILENO;
        try {
            WriteTextFile(QStringLiteral("/dev/stdout"), QStringLiteral("standard output"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            done = false;
        }
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readBack(), QByteArray("standard output"));

    try {
        WriteFileAtPath(
            held, [](int fd) { (void)!::write(fd, "copy", 4); }, Existing::Replaced);
        ADD_FAILURE() << "copied";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(e.description().endsWith(
            QStringLiteral(" is a named pipe (FIFO), not a file: nothing was written to it.")))
            << e.description().toStdString();
    }
    ::close(writing);
    ::close(ends[0]);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    try {
        WriteTextFile(QStringLiteral("/proc/self/fd/%1").arg(pair[0]), QStringLiteral("list"));
        ADD_FAILURE() << "written";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_TRUE(
            e.description().endsWith(QStringLiteral(" is a socket, not a file: nothing was written to it.")))
            << e.description().toStdString();
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

// Two writers of one name on a file system that cannot make files without
// a name each write under a temporary name of their own: neither takes the
// other's for a leftover and removes it while it is being made.
TEST(TextFile, TwoWritersOfOneNameLeaveEachOthersTemporaryFileAlone)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            bool done = refuseNamelessFiles();
            for (int i = 0; i < 3000 && done; ++i) {
                try {
                    WriteFileBytes(path, "list");
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "write %d: %s\n", i, e.what());
                    done = false;
                }
            }
            ::_exit(done ? 0 : 1);
        }
        writers.push_back(child);
    }
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(dir.read(QStringLiteral("list.txt")), QByteArray("list"));
    EXPECT_EQ(unfinishedIn(dir.path()), QStringList());
}
