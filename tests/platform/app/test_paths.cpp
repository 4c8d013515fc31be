// What a path really names: links along it resolved, also where its end is
// not there yet, and two names of one file told apart from two files.

#include "platform/app/error.h"
#include "platform/app/paths.h"
#include "platform/app/textfile.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::app::RealPath;
using platform::app::SameEntry;

class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch folder itself may lie behind a link.
        root = QDir(scratch.path()).canonicalPath();
        QDir().mkpath(root + QStringLiteral("/real/sub"));
        scratch.write(QStringLiteral("real/sub/file.txt"), "mine");
    }

    void link(const QString &target, const QString &name)
    {
        ASSERT_TRUE(QFile::link(target, root + u'/' + name)) << name.toStdString();
    }

    QString at(const QString &name) const { return root + u'/' + name; }

    testsupport::ScratchDir scratch;
    QString root;
};

TEST_F(Paths, EveryLinkAlongThePathIsResolvedAlsoBeforeAPartStillToBeMade)
{
    link(at(QStringLiteral("real")), QStringLiteral("L"));
    link(QStringLiteral("L"), QStringLiteral("chain")); // relative, to another link
    link(QStringLiteral("real/sub"), QStringLiteral("S"));
    link(at(QStringLiteral("real/none")), QStringLiteral("dangling"));
    link(QStringLiteral("/etc"), QStringLiteral("etc"));
    const std::pair<QString, QString> cases[] = {
        {at(QStringLiteral("L/sub")), at(QStringLiteral("real/sub"))},
        {at(QStringLiteral("chain/sub/file.txt")), at(QStringLiteral("real/sub/file.txt"))},
        {at(QStringLiteral("L/new/deeper")), at(QStringLiteral("real/new/deeper"))},
        {at(QStringLiteral("chain/./sub//")), at(QStringLiteral("real/sub"))},
        // ".." after a link goes up from where the link leads.
        {at(QStringLiteral("S/../x")), at(QStringLiteral("real/x"))},
        {at(QStringLiteral("L/new/../sub")), at(QStringLiteral("real/sub"))},
        {at(QStringLiteral("dangling/x")), at(QStringLiteral("real/none/x"))},
        {at(QStringLiteral("etc/sub")), QStringLiteral("/etc/sub")},
        {QStringLiteral("/../..") + at(QStringLiteral("L")), at(QStringLiteral("real"))},
        {QStringLiteral("/.."), QStringLiteral("/")},
        {QString(), QString()},
    };
    for (const auto &[path, real] : cases)
        EXPECT_EQ(RealPath(path), real) << path.toStdString();

    // A relative path is taken from the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at(QStringLiteral("L"))));
    EXPECT_EQ(RealPath(QStringLiteral("sub/new")), at(QStringLiteral("real/sub/new")));
    QDir::setCurrent(before);
}

TEST_F(Paths, ALoopOfLinksEnds)
{
    link(QStringLiteral("b"), QStringLiteral("a"));
    link(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_TRUE(RealPath(at(QStringLiteral("a/x"))).startsWith(root));
}

TEST_F(Paths, TwoNamesOfOneFileAreTheSameEntryTwoFilesAreNot)
{
    const QString file = at(QStringLiteral("real/sub/file.txt"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(at(QStringLiteral("hard.txt")))),
              0);
    link(file, QStringLiteral("soft.txt"));
    link(at(QStringLiteral("real")), QStringLiteral("L"));
    scratch.write(QStringLiteral("real/other.txt"), "mine");
    scratch.write(QStringLiteral("copy.txt"), "mine");

    const std::tuple<QString, QString, bool> cases[] = {
        {file, at(QStringLiteral("hard.txt")), true},
        {file, at(QStringLiteral("soft.txt")), true},
        {file, at(QStringLiteral("L/sub/../sub/file.txt")), true},
        {at(QStringLiteral("real")), at(QStringLiteral("L")), true},
        {file, at(QStringLiteral("copy.txt")), false},
        {file, at(QStringLiteral("real/other.txt")), false},
        // Still to be made: the same where both would be made at one place.
        {at(QStringLiteral("real/new.txt")), at(QStringLiteral("L/new.txt")), true},
        {at(QStringLiteral("real/new/a")), at(QStringLiteral("L/./new/a")), true},
        {at(QStringLiteral("real/new.txt")), at(QStringLiteral("L/other-new.txt")), false},
        {at(QStringLiteral("real/new.txt")), file, false},
        {QString(), QString(), false},
    };
    for (const auto &[a, b, same] : cases) {
        EXPECT_EQ(SameEntry(a, b), same) << a.toStdString() << " and " << b.toStdString();
        EXPECT_EQ(SameEntry(b, a), same) << b.toStdString() << " and " << a.toStdString();
    }
}

TEST_F(Paths, AFolderMountedASecondTimeIsTheSameFolder)
{
    const testsupport::BindMount mount(at(QStringLiteral("real")), at(QStringLiteral("again")));
    if (!mount.ok())
        GTEST_SKIP() << "this machine does not let the test mount a folder";
    EXPECT_EQ(RealPath(at(QStringLiteral("again/sub"))), at(QStringLiteral("again/sub")))
        << "a mount is no link";
    EXPECT_TRUE(SameEntry(at(QStringLiteral("again")), at(QStringLiteral("real"))));
    EXPECT_TRUE(SameEntry(at(QStringLiteral("again/sub/file.txt")), at(QStringLiteral("real/sub/file.txt"))));
    EXPECT_TRUE(SameEntry(at(QStringLiteral("again/new.txt")), at(QStringLiteral("real/new.txt"))));
    EXPECT_FALSE(SameEntry(at(QStringLiteral("again/sub")), at(QStringLiteral("real"))));
}

// The groups this process is in, for as long as it stands; the users its
// children become keep them.
class Groups {
public:
    explicit Groups(const std::vector<gid_t> &groups)
    {
        m_previous.resize(::getgroups(0, nullptr));
        m_previous.resize(::getgroups(int(m_previous.size()), m_previous.data()));
        m_set = ::setgroups(groups.size(), groups.data()) == 0;
    }
    ~Groups() { (void)::setgroups(m_previous.size(), m_previous.data()); }
    Groups(const Groups &) = delete;
    Groups &operator=(const Groups &) = delete;
    bool set() const { return m_set; }

private:
    std::vector<gid_t> m_previous;
    bool m_set = false;
};

// A folder that others may write is one that everybody may write, sticky or
// not, or one that a group may write that is not the writer's own group of
// his name alone, be he in it or not: below such a folder another user's
// link, to a folder or to a file, is refused, and the writer's own is
// followed; below his own folder, and one of his own group, both are.
TEST(SharedFolderRule, AnotherUsersLinkIsRefusedBelowEveryFolderOthersMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    // Away from the scratch folders of /tmp, which all are below a shared one.
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/shared-rule-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    if (testsupport::belowFolderOthersMayWrite(base.path()))
        GTEST_SKIP() << "the test's own folder lies below a folder others may write";
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    // "users": a group that many users share, the writer among them here.
    constexpr gid_t Users = 100;
    const Groups groups({0, Users});
    ASSERT_TRUE(groups.set());

    struct Case {
        uid_t writer;
        const char *folder;
        mode_t mode;
        gid_t group;
        bool others; // whether others may write it
    };
    const uid_t daemon = testsupport::Daemon;
    const Case cases[] = {
        {0, "sticky", 01777, 0, true},
        {0, "open", 0777, 0, true},
        {0, "users", 0775, Users, true},
        {0, "nogroup", 0775, testsupport::Nobody, true},
        {0, "own group", 0775, 0, false},
        {0, "own", 0755, 0, false},
        {daemon, "sticky", 01777, daemon, true},
        {daemon, "open", 0777, daemon, true},
        {daemon, "users", 0775, Users, true},
        {daemon, "root", 0775, 0, true},
        {daemon, "own group", 0775, daemon, false},
        {daemon, "own", 0755, daemon, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "writer " << c.writer << ", " << c.folder);
        const QString at = base.path() + QStringLiteral("/%1").arg(++n);
        const QString folder = at + QStringLiteral("/folder");
        const QString target = at + QStringLiteral("/target");
        for (const QString &made : {at, folder, target}) {
            ASSERT_TRUE(QDir().mkdir(made));
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), c.writer, c.writer), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.writer, c.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const QByteArray file = QFile::encodeName(target + QStringLiteral("/file.txt"));
        {
            QFile own(target + QStringLiteral("/file.txt"));
            ASSERT_TRUE(own.open(QIODevice::WriteOnly) && own.write("mine") == 4);
        }
        ASSERT_EQ(::chown(file.constData(), c.writer, c.writer), 0);
        for (const uid_t owner : {testsupport::Nobody, c.writer}) {
            const bool his = owner == testsupport::Nobody;
            ASSERT_TRUE(testsupport::plantLink(target, folder + QStringLiteral("/out-%1").arg(owner), owner));
            ASSERT_TRUE(testsupport::plantLink(target + QStringLiteral("/file.txt"),
                                               folder + QStringLiteral("/file-%1.txt").arg(owner), owner));
            const bool refused = his && c.others;
            for (const QString &name : {QStringLiteral("out-%1/list-%1.txt").arg(owner),
                                        QStringLiteral("file-%1.txt").arg(owner)}) {
                SCOPED_TRACE(testing::Message()
                             << name.toStdString() << (his ? ", another user's link" : ""));
                const QString link = folder + u'/' + name.section(u'/', 0, 0);
                const auto run = testsupport::asUser(c.writer, [&] {
                    try {
                        platform::app::WriteTextFile(folder + u'/' + name, QStringLiteral("written"));
                    } catch (const platform::Error &e) {
                        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
                        return refused && e.number() == 70 &&
                               e.description() == link + QStringLiteral(" is a link");
                    }
                    return !refused;
                });
                EXPECT_EQ(run, testsupport::UserRun::Done);
            }
            QFile written(target + QStringLiteral("/file.txt"));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), refused ? QByteArray("mine") : QByteArray("written"));
            EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("/list-%1.txt").arg(owner)), !refused);
        }
    }
}

} // namespace
