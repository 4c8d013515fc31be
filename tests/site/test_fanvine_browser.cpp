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
    }

    // Writes the page with the graphics and the script it needs and opens
    // it, at the person's place when a fragment is given.
    void open(const QString &fragment = {})
    {
        if (!written)
            write();
        // Another fragment of the page open would only move within it.
        if (!page.url().isEmpty()) {
            ASSERT_TRUE(sitetest::loadInto(view, page, QUrl(QStringLiteral("about:blank"))));
        }
        QUrl url = QUrl::fromLocalFile(pagePath());
        url.setFragment(fragment);
        ASSERT_TRUE(sitetest::loadInto(view, page, url));
    }
    void write()
    {
        written = true;
        ASSERT_EQ(build(), 0);
        const QString out = ctx.strOutputFolder;
        QDir().mkpath(out + QStringLiteral("/graphics"));
        for (const QString &file :
             {QStringLiteral("graphics/expand.gif"), QStringLiteral("graphics/collapse.gif")})
            QFile::copy(QStringLiteral(KELVORAN_SOURCE_DIR "/") + file, out + QLatin1Char('/') + file);
        QFile::copy(QStringLiteral(KELVORAN_SOURCE_DIR "/html/sniffer.js"),
                    out + QStringLiteral("/sniffer.js"));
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
    // "shown" when the person's anchor is within the window's view.
    static QString inViewScript(int id)
    {
        return QStringLiteral("(function () {"
                              "  var r = document.getElementsByName('%1')[0].getBoundingClientRect();"
                              "  return r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight"
                              "    && r.left >= 0 && r.right <= window.innerWidth ? 'shown' : '';"
                              "})()")
            .arg(id);
    }
    bool inView(int id) { return sitetest::evaluate(page, inViewScript(id)).toString() == u"shown"; }
    QString expanderPicture(int id)
    {
        return sitetest::evaluate(page, QStringLiteral("document.getElementById('OUT%1').src").arg(id))
            .toString()
            .section(u'/', -1);
    }
    // Enoch and Edna's children after Irad, so that the lowest of them lies
    // far below the first screen once the blocks are open.
    void manyChildren()
    {
        for (qint32 id = 100; id < 160; ++id) {
            person(id, QStringLiteral("Child%1").arg(id), QStringLiteral("First"));
            addChild(13, id);
        }
    }

    QWebEngineView view;
    sitetest::ConsolePage page{&view};
    bool written = false;
};

} // namespace

TEST_F(FanvineBrowserTest, ThePageFirstShowsTheHeadAlone)
{
    open();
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
    open();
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
    open();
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

// A tree link leads to the person's place on the page: the blocks that hold
// it open, the person's own block stays closed, and the page scrolls there.
TEST_F(FanvineBrowserTest, OpenedAtAPersonsPlaceThePageShowsThatPerson)
{
    manyChildren();
    const struct {
        QString fragment;
        qint32 person;
        std::vector<int> opened;
        std::vector<int> closed;
        bool belowFirstScreen;
    } cases[] = {
        {QStringLiteral("159"), 159, {1, 3, 7}, {}, true}, {QStringLiteral("9"), 9, {1, 3, 7}, {}, false},
        {QStringLiteral("8"), 8, {1, 3, 7}, {}, false},    {QStringLiteral("3"), 3, {1}, {3, 7}, false},
        {QStringLiteral("1"), 1, {}, {1, 3, 7}, false},
    };
    for (const auto &c : cases) {
        page.errors.clear();
        open(c.fragment);
        EXPECT_TRUE(shown(c.person)) << c.person;
        EXPECT_TRUE(inView(c.person)) << c.person;
        if (c.belowFirstScreen) {
            EXPECT_GT(sitetest::evaluate(page, QStringLiteral("window.scrollY")).toInt(), 0) << c.person;
        }
        for (const int id : c.opened) {
            EXPECT_EQ(display(id), QStringLiteral("block")) << c.person << " in " << id;
            EXPECT_EQ(expanderPicture(id), QStringLiteral("collapse.gif")) << c.person << " in " << id;
        }
        for (const int id : c.closed) {
            EXPECT_EQ(display(id), QStringLiteral("none")) << c.person << " beside " << id;
            EXPECT_EQ(expanderPicture(id), QStringLiteral("expand.gif")) << c.person << " beside " << id;
        }
        EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
    }
}

// A second tree link to the same page only changes the address's fragment:
// the open page follows it, also into a block closed meanwhile.
TEST_F(FanvineBrowserTest, TheOpenPageFollowsASecondTreeLink)
{
    manyChildren();
    open(QStringLiteral("159"));
    ASSERT_TRUE(inView(159));
    click(1);
    ASSERT_FALSE(shown(9));
    const auto follow = [&](int id) {
        sitetest::evaluate(page, QStringLiteral("location.hash = '#%1'; true").arg(id));
        return sitetest::waitFor(page, inViewScript(id));
    };
    EXPECT_EQ(follow(9), QStringLiteral("shown"));
    EXPECT_EQ(display(1), QStringLiteral("block"));
    EXPECT_EQ(follow(159), QStringLiteral("shown"));
    EXPECT_FALSE(inView(9));
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
}

// Awan, Cain's wife, marries Abel too: her repeated row below Abel leads to
// her first row, opening Cain's block, and again once that block is closed.
TEST_F(FanvineBrowserTest, ARepeatedRowLeadsToTheFirstRowOfItsPerson)
{
    addFamily(14, 4, 6);
    open();
    click(1);
    click(4);
    ASSERT_FALSE(shown(6));
    const auto follow = [&] {
        sitetest::evaluate(page, QStringLiteral("document.querySelector('a[href=\"#6\"]').click(); true"));
        return sitetest::waitFor(page, inViewScript(6));
    };
    EXPECT_EQ(follow(), QStringLiteral("shown"));
    EXPECT_EQ(display(3), QStringLiteral("block"));
    click(3);
    ASSERT_FALSE(shown(6));
    EXPECT_EQ(follow(), QStringLiteral("shown")) << "the address names her row already";
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
}
