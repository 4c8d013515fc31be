// The Fanvine page in the browser engine of the program's own viewer: the
// blocks open and close under the expanders' clicks.

#include "tests/site/browser_support.h"
#include "tests/site/test_fanvine_fixture.h"

#include <gtest/gtest.h>

using namespace fanvinetest;

namespace {

class FanvineBrowserTest : public FanvineTest {
protected:
    void SetUp() override
    {
        FanvineTest::SetUp();
        smallTree();
        ASSERT_EQ(build(), 0);
        const QString out = ctx.strOutputFolder;
        QDir().mkpath(out + QStringLiteral("/graphics"));
        for (const QString &file :
             {QStringLiteral("graphics/expand.gif"), QStringLiteral("graphics/collapse.gif")})
            QFile::copy(QStringLiteral(KELVORAN_SOURCE_DIR "/") + file, out + QLatin1Char('/') + file);
        QFile::copy(QStringLiteral(KELVORAN_SOURCE_DIR "/html/sniffer.js"),
                    out + QStringLiteral("/sniffer.js"));
        ASSERT_TRUE(sitetest::loadInto(view, page, QUrl::fromLocalFile(pagePath())));
    }

    QString display(int id)
    {
        return sitetest::evaluate(
                   page,
                   QStringLiteral("getComputedStyle(document.getElementById('OUT%1D')).display").arg(id))
            .toString();
    }
    void click(int id)
    {
        sitetest::evaluate(page, QStringLiteral("document.getElementById('OUT%1').click(); true").arg(id));
    }
    // Whether the person's anchor takes room on the page.
    bool shown(int id)
    {
        return sitetest::evaluate(
                   page,
                   QStringLiteral("document.getElementsByName('%1')[0].getClientRects().length > 0").arg(id))
            .toBool();
    }

    QWebEngineView view;
    sitetest::ConsolePage page{&view};
};

} // namespace

TEST_F(FanvineBrowserTest, ThePageFirstShowsTheHeadAlone)
{
    EXPECT_EQ(sitetest::waitFor(page, QStringLiteral("document.title")),
              QStringLiteral("Descendants of Adam First"));
    EXPECT_TRUE(sitetest::evaluate(page, QStringLiteral("is_gecko && !is_ie5up")).toBool());
    for (const int id : {1, 3, 7})
        EXPECT_EQ(display(id), QStringLiteral("none")) << id;
    EXPECT_TRUE(shown(1));
    for (const int id : {2, 3, 4, 5, 9})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
}

TEST_F(FanvineBrowserTest, TheHeadsExpanderShowsAndHidesItsBlock)
{
    click(1);
    EXPECT_EQ(display(1), QStringLiteral("block"));
    EXPECT_TRUE(shown(2));
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(6)) << "Cain's own block stays closed";
    EXPECT_TRUE(sitetest::evaluate(page, QStringLiteral("document.getElementById('OUT1').src"))
                    .toString()
                    .endsWith(QStringLiteral("graphics/collapse.gif")));
    click(1);
    EXPECT_EQ(display(1), QStringLiteral("none"));
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
}

TEST_F(FanvineBrowserTest, APersonThreeLevelsDownOpensOnceTheLevelsAboveAreOpen)
{
    click(1);
    click(3);
    EXPECT_TRUE(shown(7));
    EXPECT_FALSE(shown(9));
    click(7);
    EXPECT_EQ(display(7), QStringLiteral("block"));
    EXPECT_TRUE(shown(8));
    EXPECT_TRUE(shown(9));
    click(7);
    EXPECT_EQ(display(7), QStringLiteral("none"));
    EXPECT_FALSE(shown(9));
    EXPECT_TRUE(shown(7));
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
}
