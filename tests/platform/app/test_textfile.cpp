#include "platform/app/clock.h"
#include "tests/support/errors.h"
#include "platform/app/error.h"
#include "platform/app/textfile.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace platform::app;

namespace {

using testsupport::errorOf;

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

    TextBuffer buffer;
    buffer.writeLine(QStringLiteral("a"));
    buffer.write(QStringLiteral("b"));
    EXPECT_EQ(buffer.text(), QStringLiteral("a\r\nb"));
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
