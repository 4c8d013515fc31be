// Picture pages in the browser engine of the program's own viewer: a
// name's rectangle shows at its stored place while the pointer is on the
// name, and a name's arrow link puts the arrow's tip on the stored point.

#include "site/build/frames.h"
#include "site/build/picpages.h"
#include "tests/site/browser_support.h"
#include "tests/site/test_picpages_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

using namespace site;

namespace {

// Builds a site with two picture pages and opens them in a live view. load brings a page up, run
// evaluates a script in it, and offset and visibility are both built on run, so the measurements
// come from the page as the engine lays it out.
class PicturePageBrowserTest : public sitetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Anna")}});
        addPerson(2, {{QStringLiteral("GivenName"), QStringLiteral("Bo")}});
        addTree(2, 1, QStringLiteral("Anna"), 1);
        // The quotes, the apostrophe and the closing script tag would end a string or a script
        // block early if they went into a page as they are; the tests look for such failures in
        // browser.errors at their end.
        place(1, 2, 1, QStringLiteral("Anna \"A\" </script>"), QStringLiteral("1"));
        place(2, 2, 1, QStringLiteral("Bo's"), QStringLiteral("2|1"));
        ctx.blnPersPages = true;

        // Both rectangles have to fit the picture: the second reaches 150 + 50 = 200 across and
        // 120 + 70 = 190 down, inside 320 by 240.
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        // Both pictures get the same two people at the same places, so the tests can expect 40,30
        // for the first person and 150,120 for the second on either page; apart from the id, just
        // the two flags differ.
        const auto picture = [&](qint32 id, bool namesLeft, bool rectangle) {
            insert(QStringLiteral("AlbumTOC"),
                   {{QStringLiteral("PicId"), id},
                    {QStringLiteral("EncodPicDate"), QString::number(id)},
                    {QStringLiteral("Title"), QStringLiteral("It's \"us\" </script>")},
                    {QStringLiteral("NamesLeft"), namesLeft},
                    {QStringLiteral("Rectangle"), rectangle},
                    {QStringLiteral("PicType"), QStringLiteral("png")},
                    {QStringLiteral("Picture"), png.data()}});
            insert(QStringLiteral("Pic2Person"), {{QStringLiteral("PicId"), id},
                                                  {QStringLiteral("PersId"), 1},
                                                  {QStringLiteral("X"), QStringLiteral("40")},
                                                  {QStringLiteral("Y"), QStringLiteral("30")},
                                                  {QStringLiteral("Width"), QStringLiteral("60")},
                                                  {QStringLiteral("Height"), QStringLiteral("80")}});
            insert(QStringLiteral("Pic2Person"), {{QStringLiteral("PicId"), id},
                                                  {QStringLiteral("PersId"), 2},
                                                  {QStringLiteral("X"), QStringLiteral("150")},
                                                  {QStringLiteral("Y"), QStringLiteral("120")},
                                                  {QStringLiteral("Width"), QStringLiteral("50")},
                                                  {QStringLiteral("Height"), QStringLiteral("70")}});
        };
        picture(1, true, true);
        picture(2, false, false);
        loadFamily();
        openSiteIndex();
        // A failed assertion in SetUp makes the framework skip the test body, so no test runs
        // against pages that were not written.
        ASSERT_TRUE(WritePicturePages(ctx, platform::app::Folder::open(site), index, true));
        WriteSiteFrameFiles(platform::app::Folder::open(site),
                            {{1, QStringLiteral("Anna"), QStringLiteral("Outline"), 2, 1}}, true,
                            FrameSetup{});
        const QString program = platform::app::programFolder();
        copyTree(program + QStringLiteral("/BgStyles/OldBook/graphics"), site + QStringLiteral("/graphics"));
        copyTree(program + QStringLiteral("/graphics"), site + QStringLiteral("/graphics"));
    }

    // The loop asks every 50 ms and gives up after 100 rounds, about five seconds. Without the
    // wait the picture could still lack its size while offsets are measured against it.
    void load(const QString &file)
    {
        ASSERT_TRUE(sitetest::loadInto(view, browser, QUrl::fromLocalFile(site + u'/' + file)));
        // The picture has its size once it is decoded.
        for (int i = 0; i < 100 && run(QStringLiteral("document.getElementById('picture').complete")) != true;
             ++i) {
            sitetest::pause(50);
        }
    }

    QVariant run(const QString &script) { return sitetest::evaluate(browser, script); }

    // Where an element stands from the picture's top left corner, "x,y".
    QString offset(const QString &element)
    {
        // Both boxes are measured from the viewport, so scrolling cancels out in the difference: a
        // picture at 200 and an element at 240 give 40. The argument is a script expression, not
        // an id, which lets a caller reach an image inside a layer.
        return run(QStringLiteral(
                       "(function(){var p=document.getElementById('picture').getBoundingClientRect();"
                       "var e=%1.getBoundingClientRect();"
                       "return Math.round(e.left-p.left)+','+Math.round(e.top-p.top);})()")
                       .arg(element))
            .toString();
    }

    QString visibility(const QString &id)
    {
        return run(QStringLiteral("getComputedStyle(document.getElementById('%1')).visibility").arg(id))
            .toString();
    }

    QWebEngineView view;
    // Declared after the view because it is built on its address; members are destroyed in reverse
    // order, so the page goes before the view.
    sitetest::ConsolePage browser{&view};
};

} // namespace

TEST_F(PicturePageBrowserTest, PointingAtANameShowsItsRectangleAtTheStoredPlaceAndLeavingHidesIt)
{
    load(QStringLiteral("PicPage1.html"));
    EXPECT_EQ(run(QStringLiteral("document.title")).toString(), QStringLiteral("It's \"us\" </script>"));
    EXPECT_EQ(visibility(QStringLiteral("R1")), QStringLiteral("hidden"));

    // An event made this way does not bubble, so a handler on an element around N1 would not get
    // it in that phase.
    run(QStringLiteral("document.getElementById('N1').dispatchEvent(new MouseEvent('mouseover'))"));
    EXPECT_EQ(visibility(QStringLiteral("R1")), QStringLiteral("visible"));
    EXPECT_EQ(visibility(QStringLiteral("R2")), QStringLiteral("hidden"));
    EXPECT_EQ(offset(QStringLiteral("document.getElementById('R1')")), QStringLiteral("40,30"));
    // offsetWidth counts borders and padding too, so a stored width of 60 measures 64.
    EXPECT_EQ(run(QStringLiteral("document.getElementById('R1').offsetWidth")).toInt(), 60 + 4);

    run(QStringLiteral("document.getElementById('N1').dispatchEvent(new MouseEvent('mouseout'))"));
    EXPECT_EQ(visibility(QStringLiteral("R1")), QStringLiteral("hidden"));

    // Locked, the rectangle stays when the pointer leaves.
    run(QStringLiteral("document.querySelector('#N2 img').click();"
                       "document.getElementById('N2').dispatchEvent(new MouseEvent('mouseout'))"));
    // N2 got a click and a mouseout but no mouseover, so the click alone has to show the rectangle
    // as well as lock it.
    EXPECT_EQ(visibility(QStringLiteral("R2")), QStringLiteral("visible"));
    EXPECT_EQ(offset(QStringLiteral("document.getElementById('R2')")), QStringLiteral("150,120"));
    EXPECT_TRUE(browser.errors.isEmpty()) << browser.errors.join(u'\n').toStdString();
}

TEST_F(PicturePageBrowserTest, ClickingANamesArrowPutsTheArrowsTipOnTheStoredPoint)
{
    load(QStringLiteral("PicPage2.html"));
    EXPECT_EQ(visibility(QStringLiteral("arrowLayer")), QStringLiteral("hidden"));
    // Index 1 is the second arrow link in document order, the one expected to lead to 150,120.
    run(QStringLiteral("document.querySelector('#imageCell').scrollIntoView();"
                       "document.querySelectorAll('a[href^=\"javascript:showArrow\"]')[1].click()"));
    // The arrow may come up a little after the click, so this waits for up to 50 rounds of 50 ms.
    for (int i = 0; i < 50 && visibility(QStringLiteral("arrowLayer")) != QStringLiteral("visible"); ++i) {
        sitetest::pause(50);
    }
    EXPECT_EQ(visibility(QStringLiteral("arrowLayer")), QStringLiteral("visible"));
    EXPECT_EQ(offset(QStringLiteral("document.querySelector('#arrowLayer img')")), QStringLiteral("150,120"));

    run(QStringLiteral("hideArrow()"));
    EXPECT_EQ(visibility(QStringLiteral("arrowLayer")), QStringLiteral("hidden"));
    EXPECT_TRUE(browser.errors.isEmpty()) << browser.errors.join(u'\n').toStdString();
}
