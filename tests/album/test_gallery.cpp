#include "album/gallery.h"
#include "album/picture_list.h"
#include "album/thumb_gallery.h"
#include "tests/album/album_fixture.h"
#include "album/record_panel.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "platform/forms/picturebox.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QImage>

#include <functional>

namespace albumtest {
namespace {

using namespace album::gallery;

TEST(GalleryKeys, MoveTheSelectionAsTheTableSays)
{
    // 3 to a row, 2 rows to a page, 8 thumbnails.
    struct Case {
        int key;
        int from;
        int to; // 0: nothing happens
    };
    const Case cases[] = {
        {Qt::Key_Left, 1, 0},     {Qt::Key_Left, 2, 1},   {Qt::Key_Right, 7, 8},  {Qt::Key_Right, 8, 0},
        {Qt::Key_Up, 3, 0},       {Qt::Key_Up, 4, 1},     {Qt::Key_Down, 5, 8},   {Qt::Key_Down, 6, 0},
        {Qt::Key_Home, 6, 4},     {Qt::Key_Home, 1, 1},   {Qt::Key_End, 4, 6},    {Qt::Key_End, 7, 8},
        {Qt::Key_PageUp, 6, 3},   {Qt::Key_PageUp, 8, 2}, {Qt::Key_PageUp, 4, 1}, {Qt::Key_PageDown, 1, 7},
        {Qt::Key_PageDown, 3, 8}, {Qt::Key_A, 3, 0},      {Qt::Key_Return, 3, 0},
    };
    for (const Case &c : cases) {
        const std::optional<int> to = ThumbForKey(c.key, c.from, 3, 8, 8, 2);
        EXPECT_EQ(to.value_or(0), c.to) << "key " << c.key << " from " << c.from;
    }
    EXPECT_EQ(PageRows(180), 2);
    EXPECT_EQ(PageRows(225), 2); // 2.5 rounds to the even 2
    EXPECT_EQ(PageRows(315), 4); // 3.5 to 4
}

TEST(GalleryHitTest, FindsTheThumbnailUnderThePoint)
{
    struct Case {
        QPoint at;
        int thumb;
    };
    const Case cases[] = {
        {{0, 0}, 1},   {{89, 89}, 1},   {{90, 0}, 2},
        {{269, 0}, 3}, {{270, 0}, 0},                   // right of the last column
        {{0, 90}, 4},  {{100, 100}, 5}, {{180, 90}, 0}, // below the last thumbnail
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbAt(c.at, 3, 5, 5), c.thumb) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(ThumbAt({0, 0}, 3, 5, 0), 0); // an empty list
}

TEST(GalleryStrip, GivesUpWhenTheStripWouldBeTooTall)
{
    EXPECT_TRUE(PlanStrip(910, 5, 2, 182).ok);
    EXPECT_EQ(PlanStrip(910, 5, 2, 182).height, 16380);
    EXPECT_FALSE(PlanStrip(911, 5, 2, 182).ok);
    EXPECT_FALSE(PlanStrip(2000, 5, 2, 182).ok);
    EXPECT_FALSE(PlanStrip(0, 5, 2, 182).ok);
    EXPECT_FALSE(PlanStrip(3, 0, 2, 182).ok);

    const StripPlan fits = PlanStrip(5, 3, 2, 182);
    EXPECT_TRUE(fits.ok);
    EXPECT_FALSE(fits.scrolls);
    EXPECT_EQ(fits.height, 182);
    const StripPlan scrolls = PlanStrip(6, 3, 2, 182);
    EXPECT_TRUE(scrolls.scrolls);
    EXPECT_EQ(scrolls.height, 180);
}

TEST(GalleryStrip, CellsAndOffsets)
{
    EXPECT_EQ(CellCorner(1, 3), QPoint(0, 0));
    EXPECT_EQ(CellCorner(5, 3), QPoint(90, 90));
    EXPECT_EQ(ThumbOffset(82), 4);
    EXPECT_EQ(ThumbOffset(61), 14); // 14.5 to the even 14
    EXPECT_EQ(ThumbOffset(100), 0);
}

TEST(GalleryStrip, ScrollsTheSelectedRowIntoView)
{
    // A view of 180 pixels (2 rows), 3 to a row, a strip of 5 rows.
    const int maximum = 450 - 180 + 1;
    EXPECT_EQ(ScrollValueFor(1, 3, 0, 180, maximum), 0);
    EXPECT_EQ(ScrollValueFor(7, 3, 0, 180, maximum), 90); // row 3 meets the bottom
    EXPECT_EQ(ScrollValueFor(13, 3, 0, 180, maximum), 270);
    EXPECT_EQ(ScrollValueFor(13, 3, 0, 180, 200), 200);      // held at the maximum
    EXPECT_EQ(ScrollValueFor(2, 3, 200, 180, maximum), 0);   // row 1 goes to the top
    EXPECT_EQ(ScrollValueFor(8, 3, 180, 180, maximum), 180); // already in view
}

// The window's gallery over a list of pictures with thumbnails, 3 to a row
// and 2 rows in view.
class Gallery : public AlbumTest {
protected:
    void SetUp() override
    {
        AlbumTest::SetUp();
        m_path = newFamilyFile();
        QImage red(60, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray bmp = platform::forms::PictureBox::toBmp(red);
        for (int i = 1; i <= 8; ++i) {
            const QVariant thumb = i == 2 ? QVariant() : QVariant(i == 3 ? QByteArray("not a picture") : bmp);
            execute(m_path,
                    QStringLiteral(
                        "INSERT INTO AlbumTOC (Title, NamesLeft, Rectangle, Thumb) VALUES (?, 1, 0, ?)"),
                    {QStringLiteral("Picture %1").arg(i), thumb});
        }
        ASSERT_TRUE(store::OpenFamilyFile(m_path));
        store::session().blnFamilyFileOpen = true;
        place();
    }

    // Sizes the grid and the gallery as the layout would.
    static void place()
    {
        Ui::frmAlbum &f = *window().form();
        f.dtgTOC->resize(300, 180);
        f.picTGallery->setGeometry(10, 10, 300, 182);
        f.picSlice->setGeometry(1, 1, 280, 180);
        f.vsbSlice->setGeometry(281, 1, 17, 180);
    }

    album::frmAlbum &run()
    {
        album::frmAlbum &w = window();
        w.pictureList().setQuery2Run(QStringLiteral("Initial"));
        w.RunPicListQuery();
        return w;
    }

    static QRgb pixel(int x, int y) { return window().form()->picSlice->image().pixel(x, y); }
    static int currentId() { return album::rstAlbumTOC->value(QStringLiteral("PicId")).toInt(); }

    QString m_path;
};

TEST_F(Gallery, FillsOneCellPerRecordAndFramesTheCurrentOne)
{
    album::frmAlbum &w = run();
    Ui::frmAlbum &f = *w.form();
    ASSERT_TRUE(w.gallery().thumbsLoaded());
    EXPECT_EQ(w.gallery().thumbsPerRow(), 3);
    EXPECT_EQ(w.gallery().thumbBookmarks().size(), 8);
    EXPECT_EQ(w.gallery().thumbOf(album::rstAlbumTOC->bookmark()), 1);
    EXPECT_EQ(f.picSlice->height(), 270); // 3 rows: more than the two in view
    EXPECT_FALSE(f.vsbSlice->isHidden());
    EXPECT_EQ(f.vsbSlice->maximum(), 270 - 180 + 1);
    EXPECT_TRUE(f.mnuPicListThumbView->isEnabled());

    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(pixel(0, 0), green);                                 // the frame of thumbnail 1
    EXPECT_EQ(pixel(90 + 45, 45), f.picSlice->backColor().rgb());  // no thumbnail: an empty cell
    EXPECT_EQ(pixel(180 + 45, 45), f.picSlice->backColor().rgb()); // one that does not decode, too
    EXPECT_EQ(pixel(45, 90 + 45), qRgb(255, 0, 0));                // thumbnail 4, centred
    EXPECT_EQ(pixel(89, 89), f.picSlice->foreColor().rgb());       // the outline between cells

    album::rstAlbumTOC->moveLast();
    EXPECT_EQ(w.gallery().selectedThumb(), 8);
    EXPECT_NE(pixel(0, 0), green);
    EXPECT_EQ(pixel(90, 180), green);
    EXPECT_EQ(f.vsbSlice->value(), 90); // the last row meets the bottom of the view
    EXPECT_EQ(f.picSlice->y(), 1 - 90);
}

TEST_F(Gallery, ListThatFitsShowsNoScrollBar)
{
    execute(m_path, QStringLiteral("DELETE FROM AlbumTOC WHERE PicId > 5"));
    album::frmAlbum &w = run();
    EXPECT_TRUE(w.gallery().thumbsLoaded());
    EXPECT_TRUE(w.form()->vsbSlice->isHidden());
    EXPECT_EQ(w.form()->picSlice->height(), 182);
}

// The strip, taller than the view or as tall as the whole box, never covers
// the box's edge, scrolled or not.
TEST_F(Gallery, StripStaysInsideTheFrame)
{
    for (const int kept : {8, 5}) {
        SCOPED_TRACE(kept);
        execute(m_path, QStringLiteral("DELETE FROM AlbumTOC WHERE PicId > ?"), {kept});
        album::frmAlbum &w = run();
        w.ShowGallery();
        Ui::frmAlbum &f = *w.form();
        ASSERT_TRUE(w.gallery().thumbsLoaded());
        for (const int scrolled : {0, f.vsbSlice->maximum()}) {
            f.vsbSlice->setValue(scrolled);
            const QImage shown = f.picTGallery->grab().toImage();
            const QRgb edge = f.picTGallery->palette().color(QPalette::Shadow).rgb();
            for (int x = 0; x < shown.width(); x += 7) {
                EXPECT_EQ(shown.pixel(x, 0), edge) << "top, x " << x << ", scrolled " << scrolled;
                EXPECT_EQ(shown.pixel(x, shown.height() - 1), edge)
                    << "bottom, x " << x << ", scrolled " << scrolled;
            }
        }
    }
}

TEST_F(Gallery, ClickAndKeysMoveTheList)
{
    album::frmAlbum &w = run();
    w.picSlice_MouseDown({100, 100}); // thumbnail 5
    EXPECT_EQ(currentId(), 5);
    EXPECT_TRUE(w.gallery().thumbHit());
    EXPECT_FALSE(w.gallery().thumbClicked());

    w.picSlice_KeyDown(Qt::Key_Down);
    EXPECT_EQ(currentId(), 8);
    w.picSlice_KeyDown(Qt::Key_Down); // nothing below
    EXPECT_EQ(currentId(), 8);
    w.picSlice_KeyDown(Qt::Key_Home);
    EXPECT_EQ(currentId(), 7);
    w.picSlice_KeyDown(Qt::Key_PageUp);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(w.gallery().selectedThumb(), 1);

    // Right of the last column and below the last thumbnail: nothing, and a
    // double click then starts no edit.
    for (const QPoint at : {QPoint(275, 10), QPoint(200, 200)}) {
        w.picSlice_MouseDown(at);
        EXPECT_FALSE(w.gallery().thumbHit());
        w.picSlice_DblClick();
        EXPECT_FALSE(w.recordPanel().editMode());
        EXPECT_EQ(currentId(), 1);
    }
}

TEST_F(Gallery, RunKeepsTheGalleryOnlyWhenItCouldBeFilled)
{
    album::frmAlbum &w = run();
    w.ShowGallery();
    w.RunPicListQuery();
    EXPECT_TRUE(w.form()->mnuPicListThumbView->isChecked());
    EXPECT_FALSE(w.form()->picTGallery->isHidden());

    w.form()->picSlice->resize(80, 180); // no thumbnail fits in a row
    w.RunPicListQuery();
    EXPECT_FALSE(w.gallery().thumbsLoaded());
    EXPECT_FALSE(w.form()->mnuPicListThumbView->isChecked());
    EXPECT_TRUE(w.form()->picTGallery->isHidden());
    EXPECT_FALSE(w.form()->dtgTOC->isHidden());
    EXPECT_FALSE(w.form()->mnuPicListThumbView->isEnabled());
}

// A window too narrow for one cell, or a list that lost its last record,
// leaves nothing the gallery could show: the grid comes back with the menu
// check and the button, rather than a disabled gallery the user cannot leave.
TEST_F(Gallery, AFillThatGivesUpWhileInViewBringsTheGridBack)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> cause;
    };
    const Case cases[] = {
        {"too narrow", [](const QString &) { window().form()->picSlice->resize(80, 180); }},
        {"no record left",
         [](const QString &path) {
             execute(path, QStringLiteral("DELETE FROM AlbumTOC"));
             album::rstAlbumTOC->requery();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        album::frmAlbum &w = run();
        w.ShowGallery();
        ASSERT_TRUE(w.gallery().thumbsLoaded());
        c.cause(m_path);
        w.FillThumbGallery();
        EXPECT_FALSE(w.gallery().thumbsLoaded());
        EXPECT_TRUE(w.form()->picTGallery->isHidden());
        EXPECT_FALSE(w.form()->dtgTOC->isHidden());
        EXPECT_FALSE(w.form()->mnuPicListThumbView->isChecked());
        EXPECT_FALSE(w.ToolbarButton(QStringLiteral("togglethumbs"))->isChecked());
        place();
    }
}

} // namespace
} // namespace albumtest
