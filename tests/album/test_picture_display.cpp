/*
 * Follows a picture from a file or a stored record to the photo frame, the thumbnail box and the
 * record panel. Some tests call ShowPictureFile directly with generated images, some press
 * cmdSelectPic with a scripted file dialog, and some load stored records by moving
 * album::rstAlbumTOC. Natural sizes are in twips, 15 to the pixel, while widget geometry is in
 * pixels. Stored records have to be added before start(), which shows the first of them.
 */
#include "tests/album/panel_fixture.h"
#include "tests/album/part_peers.h"

#include "platform/app/program.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>

namespace albumtest {
namespace {

using platform::Answer;

// The expected positions in FitCases hold only for the frame size set here: 2895 / 15 gives 193
// pixels and 2655 / 15 gives 177.
class PictureDisplay : public PanelTest {
protected:
    // The photo frame of the window's design: 2895 x 2655 twips.
    static void designFrame() { form().fraImgContainer->resize(193, 177); }
    static album::frmAlbum &w() { return window(); }
};

struct Fit {
    QSize picture; // pixels
    // The left edge is half of the width left over, without the fraction: (193 - 52) / 2 gives 70.
    // The top is at 4 in each case.
    QRect photo;   // pixels inside the frame
    // This is the shown height over the natural height: a 400 x 100 picture is 1530 twips high
    // with its border and is shown 735 high.
    double scale;
};

// Natural sizes count the measuring box's border: (pixels + 2) x 15 twips.
const Fit FitCases[] = {
    // Within the frame: natural size, centred across it.
    {{50, 40}, {70, 4, 52, 42}, 1.0},
    {{190, 10}, {0, 4, 192, 12}, 1.0},
    // Taller than the frame allows: the frame's height less 120 twips.
    {{100, 400}, {75, 4, 43, 169}, 2534.0 / 6030.0},
    {{300, 300}, {12, 4, 169, 169}, 2535.0 / 4530.0},
    // That would be wider than the frame: the frame's width.
    {{400, 100}, {0, 4, 193, 49}, 735.0 / 1530.0},
};

TEST_F(PictureDisplay, FitsThePictureIntoTheFrameKeepingItsProportions)
{
    start();
    // The fit goes by the frame's size at the time of the call, so the frame is set first.
    designFrame();
    for (const Fit &c : FitCases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QString file = pictureFile(QStringLiteral("fit.jpg"), c.picture);
        // Both values go in and out: zero asks for measuring, and the measured size comes back.
        // For 50 pixels that is (50 + 2) x 15 = 780.
        int width = 0;
        int height = 0;
        ASSERT_TRUE(w().ShowPictureFile(file, width, height, false));
        EXPECT_EQ(width, (c.picture.width() + 2) * 15);
        EXPECT_EQ(height, (c.picture.height() + 2) * 15);
        EXPECT_EQ(form().imgPhoto->geometry(), c.photo);
        EXPECT_FALSE(form().imgPhoto->isHidden());
        EXPECT_NEAR(w().recordPanel().picScale(), c.scale, 1e-6);
    }
}

TEST_F(PictureDisplay, AGivenNaturalSizeIsTakenWithoutMeasuring)
{
    start();
    designFrame();
    // This is the natural size of a 50 x 40 picture, passed for a file of 300 x 300, so the
    // photo's size tells which of the two was used.
    int width = 780;
    int height = 630;
    // A 5 x 5 image marks the box, so a newly made thumbnail could not go unnoticed.
    form().picThumb->setPicture(QImage(5, 5, QImage::Format_RGB32));
    ASSERT_TRUE(
        w().ShowPictureFile(pictureFile(QStringLiteral("any.jpg"), QSize(300, 300)), width, height, true));
    EXPECT_EQ(form().imgPhoto->geometry(), QRect(70, 4, 52, 42));
    EXPECT_EQ(form().picThumb->picture().size(), QSize(5, 5)) << "no thumbnail without measuring";
}

struct ThumbCase {
    QSize picture;
    QSize thumb;
};

// The longer side becomes 80 and the other keeps the ratio, as 1600 x 1200 gives 80 x 60. Smaller
// pictures are not enlarged.
const ThumbCase ThumbCases[] = {
    {{1600, 1200}, {80, 60}},
    {{1200, 1600}, {60, 80}},
    {{500, 500}, {80, 80}},
    {{50, 40}, {50, 40}},
};

TEST_F(PictureDisplay, ThumbnailsFitEightyPixelsWithAOnePixelFrame)
{
    start();
    const QColor frame = QApplication::palette().color(QPalette::Text);
    for (const ThumbCase &c : ThumbCases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        int width = 0;
        int height = 0;
        ASSERT_TRUE(w().ShowPictureFile(pictureFile(QStringLiteral("thumb.jpg"), c.picture, 0, Qt::white),
                                        width, height, true));
        const QImage thumb = form().picThumb->picture();
        ASSERT_EQ(thumb.size(), c.thumb);
        // Two opposite corners and the middles of the top and left edges must have the frame's
        // colour; the white centre checked below must not.
        for (const QPoint corner : {QPoint(0, 0), QPoint(c.thumb.width() - 1, c.thumb.height() - 1),
                                    QPoint(c.thumb.width() / 2, 0), QPoint(0, c.thumb.height() / 2)})
            EXPECT_EQ(thumb.pixelColor(corner), frame) << corner.x() << "," << corner.y();
        EXPECT_NE(thumb.pixelColor(c.thumb.width() / 2, c.thumb.height() / 2), frame);
    }
}

// Sizes in bytes; kilobytes rounded, a half to the even number.
struct SizeCase {
    qint64 bytes;
    int kilobytes;
    enum { Plain, Warned, Refused } prompt;
    bool thumbnail;
};

const SizeCase SizeCases[] = {
    {123392, 120, SizeCase::Plain, true},    // 120.5
    {124416, 122, SizeCase::Warned, false},  // 121.5
    {204800, 200, SizeCase::Warned, false},  // 200
    {205312, 200, SizeCase::Warned, false},  // 200.5
    {206336, 202, SizeCase::Refused, false}, // 201.5
};

TEST_F(PictureDisplay, ChosenFilesAreTakenWarnedOrRefusedBySize)
{
    start();
    w().AddPicRec();
    for (const SizeCase &c : SizeCases) {
        SCOPED_TRACE(c.bytes);
        // One new record serves all the cases, so the choice of the case before has to go;
        // otherwise a refused file would seem to have been taken.
        album::RecordPanelTestPeer::forgetChosenFile(w().recordPanel());
        const QString file = pictureFile(QStringLiteral("size%1.jpg").arg(c.bytes), QSize(60, 40), c.bytes);
        ASSERT_EQ(QFileInfo(file).size(), c.bytes);
        ui->openFile(file);
        // An answer is queued only where a message is due, so the check for nothing pending also
        // catches a message that did not come.
        if (c.prompt != SizeCase::Plain)
            ui->answer(Answer::OK);
        form().cmdSelectPic->click();
        EXPECT_EQ(ui->pending(), 0);
        if (c.prompt == SizeCase::Refused) {
            EXPECT_EQ(ui->last().title, QStringLiteral("Picture Too Large"));
            EXPECT_EQ(ui->last().text,
                      QStringLiteral("Your picture file size is 202 kilobytes (KB).  It exceeds the "
                                     "allowed maximum of 200 KB. Please downsize your picture "
                                     "and retry."));
            EXPECT_EQ(ui->last().icon(), platform::mb::Critical);
            EXPECT_FALSE(w().recordPanel().newPicFile());
            EXPECT_TRUE(w().recordPanel().TempPicPath().isEmpty());
            continue;
        }
        if (c.prompt == SizeCase::Warned) {
            EXPECT_EQ(ui->last().title, QStringLiteral("Picture Too Large"));
            EXPECT_EQ(ui->last().buttons(), platform::mb::OKCancel);
            EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
            EXPECT_TRUE(ui->last().text.startsWith(
                QStringLiteral("Your picture size is %1 kilobytes (KB). ").arg(c.kilobytes)))
                << ui->last().text.toStdString();
        }
        EXPECT_TRUE(w().recordPanel().newPicFile());
        EXPECT_EQ(w().recordPanel().TempPicPath(), file);
        EXPECT_EQ(form().picThumb->hasPicture(), c.thumbnail);
    }
}

TEST_F(PictureDisplay, AWarningAnsweredCancelChangesNothing)
{
    start();
    w().AddPicRec();
    ui->openFile(pictureFile(QStringLiteral("big.jpg"), QSize(60, 40), 204800)).answer(Answer::Cancel);
    form().cmdSelectPic->click();
    EXPECT_FALSE(w().recordPanel().newPicFile());
    EXPECT_TRUE(form().lblPicFilename->text().isEmpty());
}

TEST_F(PictureDisplay, AFileThatIsNoPictureIsReportedAndThePendingChoiceStays)
{
    start();
    w().AddPicRec();
    const QString good = pictureFile(QStringLiteral("good.jpg"), QSize(30, 30));
    ui->openFile(good);
    form().cmdSelectPic->click();
    ASSERT_TRUE(w().recordPanel().newPicFile());
    const int width = w().recordPanel().picWidth();

    // The name says picture but the content is text, so the failure comes on loading, after a good
    // file has been chosen.
    ui->openFile(scratch.write(QStringLiteral("notes.jpg"), QByteArrayLiteral("just some text")));
    ui->answer(Answer::OK);
    form().cmdSelectPic->click();
    EXPECT_EQ(ui->last().kind, testsupport::Prompt::MsgBox);
    EXPECT_EQ(ui->last().buttons(), platform::mb::OKOnly);
    EXPECT_EQ(ui->last().icon(), 0);
    EXPECT_TRUE(form().imgPhoto->isHidden());
    EXPECT_EQ(w().recordPanel().TempPicPath(), good);
    EXPECT_EQ(w().recordPanel().picWidth(), width);
    EXPECT_EQ(form().lblPicFilename->text(), QStringLiteral("good"));
    EXPECT_TRUE(w().recordPanel().newPicFile());
}

TEST_F(PictureDisplay, CancellingTheChoiceOnANewRecordAsksNothing)
{
    start();
    w().AddPicRec();
    ui->openFile(std::nullopt);
    form().cmdSelectPic->click();
    // The file dialog is the last prompt, so no message followed it.
    EXPECT_EQ(ui->prompts().back().kind, testsupport::Prompt::OpenFile);
    EXPECT_FALSE(w().recordPanel().newPicFile());
}

TEST_F(PictureDisplay, StoredPictureWithoutThumbnailIsMeasuredAndGetsOneUpToTheLimit)
{
    // 122880 bytes are exactly 120 KB and still get a thumbnail; 123392 are 120.5 KB and do not. A
    // chosen file of that size does get one, because there the size is rounded first.
    addRecord(QStringLiteral("small"), jpeg(QSize(60, 40), 122880));
    addRecord(QStringLiteral("over"), jpeg(QSize(60, 40), 123392));
    start();
    EXPECT_EQ(w().recordPanel().picWidth(), 62 * 15);
    EXPECT_EQ(w().recordPanel().picHeight(), 42 * 15);
    EXPECT_EQ(form().picThumb->picture().size(), QSize(60, 40));
    EXPECT_FALSE(form().imgPhoto->isHidden());

    album::rstAlbumTOC->moveNext();
    EXPECT_EQ(w().recordPanel().picWidth(), 62 * 15);
    EXPECT_FALSE(form().picThumb->hasPicture()) << "120.5 KB by the exact quotient: no thumbnail";
}

TEST_F(PictureDisplay, RecordsWithoutPictureOrWithThumbnailLeaveTheMeasuresAlone)
{
    addRecord(QStringLiteral("measured"), jpeg(QSize(60, 40)));
    addRecord(QStringLiteral("none"));
    // The stored size is (90 + 2) x 15 = 1380 twips. The panel is expected to keep 930 from the
    // first record, so a stored thumbnail means that the picture is shown but not measured.
    addRecord(QStringLiteral("thumbed"), jpeg(QSize(90, 90)), QByteArrayLiteral("BM-thumb"),
              QSize(1380, 1380));
    start();
    const QImage thumb = form().picThumb->picture();
    ASSERT_FALSE(thumb.isNull());

    album::rstAlbumTOC->moveNext();
    EXPECT_TRUE(form().imgPhoto->isHidden());
    EXPECT_EQ(w().recordPanel().picWidth(), 62 * 15);
    EXPECT_EQ(w().recordPanel().picHeight(), 42 * 15);
    EXPECT_EQ(form().picThumb->picture(), thumb);
    EXPECT_FALSE(w().recordPanel().newPicFile());

    album::rstAlbumTOC->moveNext();
    EXPECT_FALSE(form().imgPhoto->isHidden());
    EXPECT_EQ(w().recordPanel().picWidth(), 62 * 15);
    EXPECT_EQ(form().picThumb->picture(), thumb);
}

// The stored type names only the temporary copy's extension, inside the
// run's own folder.
TEST_F(PictureDisplay, TheTemporaryCopyStaysInTheRunsFolder)
{
    addRecord(QStringLiteral("odd"), jpeg(QSize(20, 20)));
    // Without dots, slashes and the blank, this type leaves 'jpg', the extension expected below.
    // It is set before start(), which loads the record and writes the copy.
    execute(m_path, QStringLiteral("UPDATE AlbumTOC SET PicType = '../../j/p g'"));
    start();
    EXPECT_EQ(w().recordPanel().TempPicPath(), platform::app::tempFolder() + QStringLiteral("/fampic.jpg"));
    EXPECT_TRUE(QFileInfo::exists(w().recordPanel().TempPicPath()));
}

} // namespace
} // namespace albumtest
