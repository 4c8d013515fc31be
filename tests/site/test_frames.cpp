// The frame set and start pages of a site: the style's files copied and
// filled with the setup's texts, the tour text and the entry into the trees.

#include "platform/app/clock.h"
#include "site/build/frames.h"
#include "tests/site/test_picpages_fixture.h"

#include <gtest/gtest.h>

using namespace site;

namespace {

// Each test that writes pages adjusts setup or a style template first and then calls write(),
// since the pages take their content from both at that moment.
class FramePagesTest : public sitetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        setup.Standalone = false;
        setup.HomePageName = QStringLiteral("../index.html");
        // The story has characters that HTML must escape and comes out as "Our &lt;family&gt;
        // &amp; friends", while the quotes of the site title below reach the heading unchanged.
        setup.TitleStory = QStringLiteral("Our <family> & friends");
        setup.SiteTitle = QStringLiteral("The Bergs' \"site\"");
    }

    void write(const std::vector<BuiltTree> &trees, bool pictures)
    {
        // The clock isn't handed to the call, so it has to stay alive in this scope while the
        // pages are written; the year in bottom.html comes from it.
        const platform::app::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
        WriteSiteFrameFiles(platform::app::Folder::open(site), trees, pictures, setup);
    }

    // Replaces a template of the OldBook style in the program folder.
    void styleTemplate(const QString &name, const QByteArray &text)
    {
        // Truncating drops the old template in full. The file closes when this function returns,
        // so the text is there before a following write() reads it.
        QFile file(platform::app::programFolder() + QStringLiteral("/BgStyles/OldBook/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    FrameSetup setup;
    // The page name joins a prefix for the display, the fourth value and the first: 25, "Outline"
    // and 3 lead to Outline_3_25.html.
    const std::vector<BuiltTree> oneTree{{25, QStringLiteral("Olof"), QStringLiteral("Outline"), 3, 1}};
    const std::vector<BuiltTree> twoTrees{
        {25, QStringLiteral("Olof"), QStringLiteral("Outline"), 3, 1},
        {102, QStringLiteral("Anna"), QStringLiteral("Descendant Tree"), 7, 2}};
};

} // namespace

TEST_F(FramePagesTest, OneTreeWithPicturesGivesTheTourOfTheExampleAndFillsEveryFramePage)
{
    write(oneTree, true);
    for (const QString &file :
         {QStringLiteral("picpage.js"), QStringLiteral("sniffer.js"), QStringLiteral("topleft.html"),
          QStringLiteral("left.html"), QStringLiteral("index.html"), QStringLiteral("bottom.html"),
          QStringLiteral("topright.html"), QStringLiteral("main.html")})
        EXPECT_TRUE(exists(file)) << file.toStdString();
    EXPECT_TRUE(
        page(QStringLiteral("index.html")).contains(QStringLiteral("NAME=\"frmCenter\" SRC=\"main.html\"")));

    const QString main = page(QStringLiteral("main.html"));
    EXPECT_TRUE(main.contains(
        QStringLiteral("Start your tour at the <A HREF=\"NameIndex.html\">index</A> of names, from the <A "
                       "HREF=\"Outline_3_25.html\">family tree</A> or at the <A "
                       "HREF=\"ListOfPics.html\">list of pictures.</A>")))
        << main.toStdString();
    EXPECT_TRUE(main.contains(QStringLiteral("<H1>The Bergs' \"site\"</H1>")));
    EXPECT_TRUE(main.contains(QStringLiteral("Our &lt;family&gt; &amp; friends")));
    // No emblem file is set in this test, so the script variable is an empty string.
    EXPECT_TRUE(main.contains(QStringLiteral("var emblem = \"\";")));

    const QString top = page(QStringLiteral("topright.html"));
    EXPECT_TRUE(
        top.contains(QStringLiteral("<A HREF=\"Outline_3_25.html\" TITLE=\"Common ancestor's page\">")));
    EXPECT_TRUE(top.contains(
        QStringLiteral("<A HREF=\"ListOfPics.html\"><IMG SRC=\"graphics/btn_pic.gif\" VSPACE=\"0\" "
                       "BORDER=\"0\" ALT=\"List of Pictures\"></A>")));

    const QString bottom = page(QStringLiteral("bottom.html"));
    EXPECT_TRUE(bottom.contains(
        QStringLiteral("<A HREF=\"../index.html\"><IMG SRC=\"graphics/btn_home.gif\" ALT=\"Home\" "
                       "BORDER=0 ALIGN=LEFT></A>")));
    // The version is asked from the program at run time, so a new version number doesn't break the
    // comparison.
    EXPECT_TRUE(bottom.contains(QStringLiteral("Kelvoran %1.%2 &middot; &copy; 2026")
                                    .arg(platform::app::versionMajor())
                                    .arg(platform::app::versionMinor())));
}

TEST_F(FramePagesTest, TwoTreesWithoutPicturesLeadToTheTreeList)
{
    // Standalone takes the home link off bottom.html even though SetUp has given HomePageName a
    // value.
    setup.Standalone = true;
    write(twoTrees, false);
    EXPECT_TRUE(page(QStringLiteral("main.html"))
                    .contains(QStringLiteral(
                        "Start your tour at the <A HREF=\"NameIndex.html\">index</A> of names or at "
                        "the <A HREF=\"TreeList.html\">list</A> of family trees.")));
    const QString top = page(QStringLiteral("topright.html"));
    EXPECT_TRUE(top.contains(QStringLiteral("<A HREF=\"TreeList.html\" TITLE=\"List of family trees\">")));
    EXPECT_FALSE(top.contains(QStringLiteral("ListOfPics")));
    EXPECT_FALSE(page(QStringLiteral("bottom.html")).contains(QStringLiteral("btn_home")));
}

TEST_F(FramePagesTest, TheTreeEntryFollowsTheDisplayAndABuildWithoutTreesStartsAtTheIndex)
{
    // The display name is matched without regard to case: twoTrees has "Descendant Tree", and the
    // lower-case form here still gives the prefix DescTree, so 7 and 102 make DescTree_7_102.html.
    EXPECT_EQ(
        StartYourTour({{102, {}, QStringLiteral("descendant tree"), 7, 1}}, false),
        QStringLiteral("Start your tour at the <A HREF=\"NameIndex.html\">index</A> of names or from the "
                       "<A HREF=\"DescTree_7_102.html\">family tree</A>."));
    // Display name and file prefix can differ: a Fanvine page starts with CTree.
    EXPECT_TRUE(StartYourTour({{5, {}, QStringLiteral("Fanvine"), 2, 1}}, true)
                    .contains(QStringLiteral("CTree_2_5.html")));
    EXPECT_EQ(StartYourTour({}, true),
              QStringLiteral("Start your tour at the <A HREF=\"NameIndex.html\">index</A> of "
                             "names or at the <A HREF=\"ListOfPics.html\">list of pictures.</A>"));
    // With neither trees nor pictures the index is the one place left, so the sentence ends right
    // after it and the tree button falls back to the index too.
    write({}, false);
    EXPECT_TRUE(page(QStringLiteral("topright.html"))
                    .contains(QStringLiteral("<A HREF=\"NameIndex.html\" TITLE=\"Index of names\">")));
    EXPECT_TRUE(page(QStringLiteral("main.html")).contains(QStringLiteral("index</A> of names.")));
}

TEST_F(FramePagesTest, PlaceholdersInAnyCaseOneAfterTheOtherAndALastLineWithoutLineBreak)
{
    // The names are matched in lower, upper and mixed case. The text has no final line break: the
    // page gets \r\n for the inner \n and another at its end.
    styleTemplate(QStringLiteral("main.html"),
                  "<P>$titlestory</P>\n<H1>$SITETITLE</H1><IMG SRC=\"graphics/$EmblemFileName\">");
    styleTemplate(QStringLiteral("bottom.html"), "[$homelink][$YEAR]");
    // A placeholder inside a filled-in value is filled as well: the story becomes "Welcome to
    // Bergs!", so the title has to be put in after the story.
    setup.TitleStory = QStringLiteral("Welcome to $SiteTitle!");
    setup.SiteTitle = QStringLiteral("Bergs");
    // An unset value counts as not standalone, so the home link appears.
    setup.Standalone = QVariant();
    // Just the file name goes into the page, without the folders and with its space encoded:
    // tree%20emblem.gif.
    setup.strEmblemFile = QStringLiteral("/home/anna/pictures/tree emblem.gif");
    write(oneTree, false);
    EXPECT_EQ(page(QStringLiteral("main.html")),
              QStringLiteral(
                  "<P>Welcome to Bergs!</P>\r\n<H1>Bergs</H1><IMG SRC=\"graphics/tree%20emblem.gif\">\r\n"));
    EXPECT_EQ(
        page(QStringLiteral("bottom.html")),
        QStringLiteral("[<A HREF=\"../index.html\"><IMG SRC=\"graphics/btn_home.gif\" ALT=\"Home\" BORDER=0 "
                       "ALIGN=LEFT></A>][2026]\r\n"));
}

TEST_F(FramePagesTest, TheStyleChoosesTheFolder)
{
    setup.PageStyle = 1;
    write(oneTree, false);
    QFile memories(platform::app::programFolder() + QStringLiteral("/BgStyles/Memories/tree.html"));
    ASSERT_TRUE(memories.open(QIODevice::ReadOnly));
    // The style keeps its frame set as tree.html, yet the site gets it under the name index.html,
    // with the text unchanged.
    EXPECT_EQ(page(QStringLiteral("index.html")), QString::fromUtf8(memories.readAll()));
    setup.PageStyle = 2;
    // A style number of 2 makes the write throw instead of falling back to another style.
    EXPECT_THROW(write(oneTree, false), platform::Error);
}

TEST_F(FramePagesTest, EveryPictureThePagesNameIsThere)
{
    const QString program = platform::app::programFolder();
    for (const QString &name : {QStringLiteral("arrow.gif"), QStringLiteral("arrow_icon.gif"),
                                QStringLiteral("noarrow_icon.gif"), QStringLiteral("spacer.gif")})
        EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/graphics/") + name)) << name.toStdString();
    // The pages name their buttons as graphics/btn_home.gif and the like, without the style, so
    // both styles need the same file names. The message joins style and name, such as
    // Memories/btn_home.gif, to tell which one is absent.
    for (const QString &style : {QStringLiteral("OldBook"), QStringLiteral("Memories")})
        for (const QString &name : {QStringLiteral("btn_home.gif"), QStringLiteral("btn_pic.gif"),
                                    QStringLiteral("btn_tree.gif"), QStringLiteral("btn_index.gif"),
                                    QStringLiteral("btn_start.gif"), QStringLiteral("sitestyle.css")})
            EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/BgStyles/") + style +
                                          QStringLiteral("/graphics/") + name))
                << (style + u'/' + name).toStdString();
}
