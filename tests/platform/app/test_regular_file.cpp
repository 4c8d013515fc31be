// Only a regular file is opened for reading where the user chooses a file.

#include "platform/app/regular_file.h"
#include "platform/app/runtime_errors.h"
#include "tests/support/not_files.h"
#include "tests/support/scratch.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using platform::app::CheckRegularFile;
using platform::app::OpenRegularFile;

TEST(RegularFile, AFileOrALinkToOneIsOpenedForReadingAsIs)
{
    testsupport::ScratchDir scratch;
    const QString file = scratch.write(QStringLiteral("a.ged"), "0 HEAD\n");
    const QString link = scratch.file(QStringLiteral("link.ged"));
    ASSERT_TRUE(QFile::link(file, link));
    for (const QString &path : {file, link}) {
        const int fd = OpenRegularFile(path, QStringLiteral("GEDCOM file"));
        ASSERT_GE(fd, 0);
        // O_RDONLY is 0 on Linux, so this also demands that O_NONBLOCK is off: a caller gets a
        // descriptor with ordinary blocking reads.
        EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
        // Zeroed, so the 7 bytes read are followed by a terminator and can be compared as a
        // string.
        char bytes[16] = {};
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 7);
        EXPECT_STREQ(bytes, "0 HEAD\n");
        ::close(fd);
        EXPECT_NO_THROW(CheckRegularFile(path, QStringLiteral("GEDCOM file")));
    }
}

// Nothing there is left to the caller, which says so in its own words.
TEST(RegularFile, NothingThereIsNoRefusal)
{
    testsupport::ScratchDir scratch;
    const QString gone = scratch.file(QStringLiteral("gone.ged"));
    // Cleared first, so that the ENOENT below can only come from this call.
    errno = 0;
    EXPECT_EQ(OpenRegularFile(gone, QStringLiteral("GEDCOM file")), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NO_THROW(CheckRegularFile(gone, QStringLiteral("GEDCOM file")));
}

TEST(RegularFile, WhatIsNoFileIsRefusedWithItsNameAndKind)
{
    testsupport::ScratchDir scratch;
    const testsupport::NotFiles notFiles(scratch, QStringLiteral(".ged"));
    ASSERT_TRUE(notFiles.made());
    // A link to a pipe is a pipe.
    const QString link = scratch.file(QStringLiteral("pipe-link.ged"));
    // Relies on the pipe being the first of the entries; the description given to the link below
    // has to match it.
    ASSERT_TRUE(QFile::link(notFiles.entries().front().path, link));
    std::vector<testsupport::NotFiles::Entry> entries = notFiles.entries();
    entries.push_back({"link to a pipe", link, QStringLiteral("a named pipe (FIFO)")});
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.what);
        // Both functions must refuse an entry with the same number and text, whether they only
        // check it or would open it.
        for (const bool check : {false, true}) {
            try {
                if (check)
                    CheckRegularFile(entry.path, QStringLiteral("family file"));
                else
                    ::close(OpenRegularFile(entry.path, QStringLiteral("family file")));
                // Reached only when nothing was thrown. It does not end the test, so the remaining
                // entries are still tried.
                ADD_FAILURE() << "not refused";
            } catch (const platform::Error &e) {
                EXPECT_EQ(e.number(), platform::rterr::PathFileAccessError);
                EXPECT_EQ(e.description(),
                          testsupport::NotFiles::refusal(QStringLiteral("family file"), entry));
            }
        }
    }
    // Asked after the loop, once the pipe has been tried directly and through its link by both
    // functions: opening a pipe for reading normally blocks until a writer comes, which would
    // freeze the program on a file the user chose.
    EXPECT_FALSE(notFiles.pipeWaitedOn());
}

} // namespace
