// What a path really names: links along it resolved, also where its end is
// not there yet, and two names of one file told apart from two files.

#include "platform/app/paths.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

} // namespace
