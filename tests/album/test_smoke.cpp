// A smoke run of the whole program: the start-up on the sample family file
// as the build makes it, the main window shown with its pictures, and the
// window closed again, with no message on the way.

#include "tests/album/album_fixture.h"

#include "album/frmAlbum.h"
#include "album/shared.h"
#include "album/startup.h"
#include "store/session.h"

#include <QCoreApplication>
#include <QFile>

namespace albumtest {
namespace {

TEST_F(AlbumTest, SmokeRunStartsOnTheSampleFileAndCloses)
{
    const QString sample = scratch.file(QStringLiteral("dododiro.kvx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SAMPLE_FILE), sample));
    album::setCommandLine(sample);
    album::Main();
    QCoreApplication::processEvents();

    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(store::session().blnFamilyFileOpen);
    EXPECT_EQ(store::session().strOpenFamilyFilePath, sample);
    ASSERT_TRUE(album::rstAlbumTOC->isOpen());
    EXPECT_GT(album::rstAlbumTOC->recordCount(), 0);

    EXPECT_TRUE(window().close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(u'|').toStdString();
}

} // namespace
} // namespace albumtest
