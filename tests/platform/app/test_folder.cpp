#include "platform/app/error.h"
#include "platform/app/fd.h"
#include "platform/app/textfile.h"
#include "tests/support/errors.h"
#include "tests/support/open_files.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace platform::app;

namespace {

using testsupport::errorOf;

// Whether anything opened the folder, or an entry of it, since the watch
// began.
class OpenWatch {
public:
    explicit OpenWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool watching() const { return m_fd >= 0; }
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

} // namespace

// The flush at the end goes through what was written, one folder at a
// time: a site written beside a folder of the user's with many folders in
// it is flushed under a low limit of open files, and the user's folders
// and files are not even opened.
TEST(Folder, ASyncOpensOnlyTheFoldersWrittenAndOneAtATime)
{
    testsupport::ScratchDir dir;
    const testsupport::OpenFileLimit limit(40);
    if (!limit.lowered())
        GTEST_SKIP() << "the limit of open files cannot be lowered here";
    // More than could be open at once, as 1,100 are under a limit of 1,024.
    for (int i = 0; i < limit.ceiling() + 100; ++i)
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("site/old photos/%1").arg(i))));
    dir.write(QStringLiteral("site/old photos/0/photo.jpg"), "mine");
    dir.write(QStringLiteral("site/old.html"), "old");
    const Folder site = Folder::open(dir.file(QStringLiteral("site")));
    const Folder sub = site.ownFolder(QStringLiteral("graphics")).ownFolder(QStringLiteral("sub"));
    site.writeFile(QStringLiteral("index.html"), "index", Durability::Deferred);
    sub.writeFile(QStringLiteral("btn.gif"), "GIF89a", Durability::Deferred);
    site.remove(QStringLiteral("old.html"));

    const OpenWatch photos(dir.file(QStringLiteral("site/old photos")));
    const OpenWatch photo(dir.file(QStringLiteral("site/old photos/0")));
    EXPECT_EQ(errorOf([&] { site.sync(); }), 0);
    if (photos.watching() && photo.watching()) {
        EXPECT_FALSE(photos.opened()) << "the user's folder was opened";
        EXPECT_FALSE(photo.opened()) << "a folder below it was opened";
    }
    EXPECT_EQ(dir.read(QStringLiteral("site/index.html")), QByteArray("index"));
    EXPECT_EQ(dir.read(QStringLiteral("site/graphics/sub/btn.gif")), QByteArray("GIF89a"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("site/old.html"))));
}

// A folder refused because a link stands under its name, or under the name
// of a folder on the way to it, is named as a link; a folder that is not
// there is still not found.
TEST(Folder, AFolderRefusedForALinkSaysThatTheLinkIsOne)
{
    testsupport::ScratchDir dir;
    QDir().mkpath(dir.file(QStringLiteral("elsewhere/site")));
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    const QString link = real + QStringLiteral("/nest");
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/elsewhere"), link));
    struct Case {
        const char *what;
        std::function<void()> open;
        QString description;
    };
    const Case cases[] = {
        {"a link opened", [&] { Folder::open(link); }, link + QStringLiteral(" is a link")},
        {"a link on the real path", [&] { Folder::openReal(link + QStringLiteral("/site")); },
         link + QStringLiteral(" is a link")},
        {"a link above a folder to make", [&] { Folder::openReal(link + QStringLiteral("/new"), true); },
         link + QStringLiteral(" is a link")},
        {"nothing there", [&] { Folder::open(real + QStringLiteral("/none")); },
         QStringLiteral("Path not found")},
        {"nothing on the real path", [&] { Folder::openReal(real + QStringLiteral("/none/site")); },
         QStringLiteral("Path not found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 76);
            EXPECT_EQ(e.description().toStdString(), c.description.toStdString());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("/elsewhere/new")));
}

// One holder closes a descriptor, once: a move hands it on, a release
// hands it out, and a reset closes the old one.
TEST(Fd, ClosesWhatItHoldsOnceAndHandsItOn)
{
    const auto isOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
    int raw = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        Fd first(raw);
        Fd second(std::move(first));
        EXPECT_FALSE(first.isOpen());
        EXPECT_EQ(second.fd(), raw);
        Fd third;
        third = std::move(second);
        EXPECT_EQ(third.fd(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    raw = ::open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        Fd held(raw);
        EXPECT_EQ(held.release(), raw);
    }
    EXPECT_TRUE(isOpen(raw));
    {
        Fd held(raw);
        const int other = ::open("/", O_RDONLY | O_CLOEXEC);
        held.reset(other);
        EXPECT_FALSE(isOpen(raw));
        EXPECT_EQ(held.fd(), other);
    }
}
