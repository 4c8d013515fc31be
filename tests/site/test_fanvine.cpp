// The Fanvine page: its rows, blocks and work-table rows, on small families
// made here.

#include "site/trees/escape.h"
#include "site/trees/page_blocks.h"
#include "tests/site/test_fanvine_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace site;
using platform::Answer;

using namespace fanvinetest;

// Calls the two row writers directly, without a tree or a database. Only the flag for personal
// pages is set in the context, so the test pins down the indents, the expander and the escaping
// apart from the walk through the families.
TEST(FanvineRows, IndentsAndExpandersByGeneration)
{
    BuildContext ctx;
    // The head's row is indented by 1. From generation 2 on the indent is (gen - 2) * 12 + 7,
    // which gives 7, 19 and 31 for generations 2, 3 and 4. A person without an expander gets five
    // spaces in its place, so the names of one generation line up.
    EXPECT_EQ(CTreePersonRow(ctx, 1, 1, true, QStringLiteral(" A"), QString()),
              nb(1) + expander(1) + QStringLiteral("<B>1&nbsp; A</B> <A NAME=\"1\"></A>"));
    EXPECT_EQ(CTreePersonRow(ctx, 5, 2, false, QStringLiteral(" B"), QStringLiteral(" b. 1900")),
              nb(7) + nb(5) + QStringLiteral("<B>2&nbsp; B</B>  b. 1900<A NAME=\"5\"></A>"));
    EXPECT_TRUE(CTreePersonRow(ctx, 5, 3, false, QString(), QString()).startsWith(nb(19) + nb(5) + "<B>3"));
    EXPECT_TRUE(CTreePersonRow(ctx, 5, 4, false, QString(), QString()).startsWith(nb(31) + nb(5) + "<B>4"));
    // A spouse's row is indented by (gen - 1) * 12 + 5, with the generation of the partner: 5, 17
    // and 29. It carries a plus sign and no number.
    for (const auto &[gen, indent] : {std::pair{1, 5}, {2, 17}, {3, 29}})
        EXPECT_EQ(CTreeSpouseRow(ctx, 8, gen, QStringLiteral(" S"), QString()),
                  nb(indent) + QStringLiteral("<B>+  S</B> <A NAME=\"8\"></A>"))
            << gen;

    // With personal pages on, the name becomes a link. Name and details are escaped as text, so
    // the quotes around x stay while the ampersand and angle brackets become entities.
    ctx.blnPersPages = true;
    EXPECT_EQ(
        CTreeSpouseRow(ctx, 8, 1, QStringLiteral(" S<&>"), QStringLiteral(" \"x\" & <y>")),
        nb(5) + QStringLiteral("<B>+ <A HREF = \"PersPage_8.html\" TITLE=\"This Individual's Personal Page\">"
                               " S&lt;&amp;&gt;</A></B>  \"x\" &amp; &lt;y&gt;<A NAME=\"8\"></A>"));
    EXPECT_EQ(CTreePersonRow(ctx, 3, 2, true, QStringLiteral(" <b>C</b>"), QString()),
              nb(7) + expander(3) +
                  QStringLiteral("<B>2&nbsp;<A HREF = \"PersPage_3.html\" TITLE=\"This Individual's Personal "
                                 "Page\"> &lt;b&gt;C&lt;/b&gt;</A></B> <A NAME=\"3\"></A>"));
}

// Follows one small tree through all that a build leaves behind: the rows of the page, the
// expanders and their blocks, the filled template, the placements in the work table, the list of
// unique ids and the page owners.
TEST_F(FanvineTest, TheRowsOfASmallTreeNestEveryFamilyInAHiddenBlock)
{
    smallTree();
    ASSERT_EQ(build(), 0);
    EXPECT_TRUE(ui->prompts().empty());

    // A person with families has his row, then a block with each spouse followed by the children
    // of that marriage, then the closing tag. Cain's block thus holds Awan and Enoch, and Enoch's
    // block lies within it. Abel has no family and so neither expander nor block. The last rows
    // close the tags that the template opened.
    const QStringList expected = {
        nb(1) + expander(1) + QStringLiteral("<B>1&nbsp; Adam First</B>  b.  1800") + named(1),
        block(1),
        nb(5) + QStringLiteral("<B>+  Eve Eden</B> ") + named(2),
        nb(7) + expander(3) + QStringLiteral("<B>2&nbsp; Cain First</B> ") + named(3),
        block(3),
        nb(17) + QStringLiteral("<B>+  Awan East</B> ") + named(6),
        nb(19) + expander(7) + QStringLiteral("<B>3&nbsp; Enoch First</B> ") + named(7),
        block(7),
        nb(29) + QStringLiteral("<B>+  Edna West</B> ") + named(8),
        nb(31) + nb(5) + QStringLiteral("<B>4&nbsp; Irad First</B> ") + named(9),
        QStringLiteral("</DIV>"),
        QStringLiteral("</DIV>"),
        nb(7) + nb(5) + QStringLiteral("<B>2&nbsp; Abel First</B> ") + named(4),
        nb(5) + QStringLiteral("<B>+  Lilith Night</B> ") + named(5),
        QStringLiteral("</DIV>"),
        QStringLiteral("</SPAN>"),
        QStringLiteral("</NOBR>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    };
    // Comparing one joined text instead of two lists lets a failure show the lines that differ.
    EXPECT_EQ(rows().join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    // Every expander has its block, hidden at first.
    const QString text = page();
    // The capture is the expander's id, such as OUT3; the block it opens must carry the same id
    // with a D after it, OUT3D. The page relies on this pairing.
    const QRegularExpression expanders(QStringLiteral("<IMG ID=\"(OUT\\d+)\""));
    int count = 0;
    for (auto it = expanders.globalMatch(text); it.hasNext(); ++count) {
        const QString id = it.next().captured(1);
        EXPECT_TRUE(text.contains(QStringLiteral("<DIV ID=\"%1D\" STYLE=\"display: none\">").arg(id)))
            << id.toStdString();
    }
    // Persons 1, 3 and 7 are the ones with families below them.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(text.count(QStringLiteral("<DIV ")), text.count(QStringLiteral("</DIV>")));
    EXPECT_TRUE(text.contains(QStringLiteral("charset=utf-8")));
    // A placeholder left over from the template would show here, in whatever case it was written.
    EXPECT_FALSE(text.contains(QStringLiteral("$Tree"), Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains(QStringLiteral("var strTreeIconFile = \"graphics/icons_tree_02.gif\";")));
    // A line feed without a carriage return before it would mean that a row or the template had
    // missed the CRLF line ends.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

    const std::vector<Placement> placed = placements();
    std::vector<std::pair<qint32, QString>> got;
    for (const Placement &p : placed)
        got.emplace_back(p.indiId, p.chain);
    // A descendant's chain runs from himself up to the head, so Irad's 9|7|3|1 reads Irad, Enoch,
    // Cain, Adam. A spouse has an empty chain. The placements follow the order of the rows, with
    // Abel, 4, after the whole of Cain's branch.
    const std::vector<std::pair<qint32, QString>> want = {
        {1, "1"}, {2, ""}, {3, "3|1"}, {6, ""}, {7, "7|3|1"}, {8, ""}, {9, "9|7|3|1"}, {4, "4|1"}, {5, ""}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(placed.front().name, QStringLiteral(" Adam First"));

    const QMap<qint32, bool> unique = uniqueIds();
    EXPECT_EQ(unique.keys(), (QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The flag turns true once a person is reached a second time, as the later tests show; here
    // each is reached once.
    EXPECT_FALSE(unique.values().contains(true));
    // Spouses belong to the head's page; descendants are left as they were.
    for (const qint32 spouse : {2, 5, 6, 8})
        EXPECT_EQ(pageOwnerOf(spouse), QStringLiteral("1")) << spouse;
    for (const qint32 descendant : {1, 3, 4, 7, 9})
        EXPECT_EQ(pageOwnerOf(descendant), QStringLiteral("<null>")) << descendant;
}

TEST_F(FanvineTest, MaxTotalGensAndHiddenLivingCutTheBranches)
{
    // The head counts as generation 1 and Cain as 2, so with a limit of 2 Enoch, in generation 3,
    // falls away together with his wife and son. A spouse shares the generation of the partner,
    // which is why Awan stays.
    smallTree();
    ctx.intMaxTotalGens = 2;
    ASSERT_EQ(build(), 0);
    QStringList got = rows();
    // Cain keeps his expander; his block holds his wife only.
    const qsizetype cain = got.indexOf(block(3));
    // indexOf gives -1 when the block is missing, and the lookups that follow would then read the
    // wrong rows, so the test stops here.
    ASSERT_GE(cain, 0);
    EXPECT_EQ(got.at(cain + 1), nb(17) + QStringLiteral("<B>+  Awan East</B> ") + named(6));
    EXPECT_EQ(got.at(cain + 2), QStringLiteral("</DIV>"));
    EXPECT_FALSE(page().contains(QStringLiteral("Enoch")));
}

TEST_F(FanvineTest, LivingSpousesAndChildrenAreLeftOutWhenHidden)
{
    smallTree();
    // A birth in 1990 makes Eve, 2, and Abel, 4, count as living. The change must be in the family
    // file before the build runs.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE Indi SET BIRT_Date = '1990' WHERE Id IN (2, 4)"));
    ctx.intHideLiving = 1;
    ASSERT_EQ(build(), 0);
    const QString text = page();
    EXPECT_FALSE(text.contains(QStringLiteral("Eve")));
    EXPECT_FALSE(text.contains(QStringLiteral("Abel")));
    // Eve's family still lists Cain.
    EXPECT_TRUE(text.contains(QStringLiteral("Cain")));
    // A spouse left out leaves no trace in the tables either: neither an entry among the unique
    // ids nor a page owner.
    EXPECT_FALSE(uniqueIds().contains(2));
    EXPECT_EQ(pageOwnerOf(2), QStringLiteral("<null>"));
}

TEST_F(FanvineTest, NamesAreEscapedForTheScriptAndForTheRows)
{
    // The surname mixes quotes, script tags, an ampersand and a final backslash. Unescaped, that
    // backslash would swallow the closing quote of the script string.
    const QString nasty = QStringLiteral("Zoë \"Q\" </script><script>alert('x')</script> & Søn\\");
    person(1, QStringLiteral("Ἀλέξανδρος"), nasty);
    person(2, QStringLiteral("Мария"), QStringLiteral("<b>bold</b>"));
    addFamily(10, 1, 2);
    ASSERT_EQ(build(), 0);
    const QString text = page();
    // The head's name goes into the page twice in different forms, as a script string here and as
    // HTML text in his row. Neither form would do in the other place.
    EXPECT_TRUE(text.contains(QStringLiteral("var strTreeHeadName = \"") +
                              jsString(QStringLiteral(" Ἀλέξανδρος ") + nasty) + QStringLiteral("\";")));
    // The surname contains two closing script tags, so a single unescaped copy of it would raise
    // the count.
    EXPECT_EQ(text.count(QStringLiteral("</script>"), Qt::CaseInsensitive), 2) << "only the template's own";
    EXPECT_TRUE(text.contains(htmlText(QStringLiteral(" Ἀλέξανδρος ") + nasty) + QStringLiteral("</B>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<B>+  Мария &lt;b&gt;bold&lt;/b&gt;</B>")));
}

TEST_F(FanvineTest, APersonWithContactDetailsCarriesTheMailAndWebIcons)
{
    smallTree();
    insert(QStringLiteral("WebAddr"), {{QStringLiteral("Id"), 3},
                                       {QStringLiteral("Email1"), QStringLiteral("cain@x.org")},
                                       {QStringLiteral("WebPage"), QStringLiteral("x.org/cain")}});
    ASSERT_EQ(build(), 0);
    const QString text = page();
    EXPECT_TRUE(text.contains(QStringLiteral("<A NAME=\"3\"></A><A HREF=\"mailto:cain@x.org\"><IMG "
                                             "SRC=\"graphics/email.gif\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<A HREF=\"http://x.org/cain\" TARGET=\"_blank\">")));
    // Nobody else in the tree has contact details, so a second mail icon would mean that they had
    // spread to another row.
    EXPECT_EQ(text.count(QStringLiteral("graphics/email.gif")), 1);
}

TEST_F(FanvineTest, LinkIconsOfAnEarlierPlacementAreTakenAsStored)
{
    smallTree();
    const QString icon = QStringLiteral("<A HREF=\"PicPage7.html\"><IMG SRC=\"graphics/photo.gif\"></A>");
    // Puts a placement of Eve on another page into the work table before the build. The icon
    // markup stored with it must come out after her anchor unchanged; escaping it would show the
    // tags as text.
    ctx.work.addIndi2Page({2, {}, {}, {}, QStringLiteral("Outline"), {}, {}, {}, icon, {}});
    ASSERT_EQ(build(), 0);
    EXPECT_TRUE(rows().contains(nb(5) + QStringLiteral("<B>+  Eve Eden</B> <A NAME=\"2\"></A>") + icon +
                                QStringLiteral("<BR>")));
}

// Runs the same lone person twice, once for each answer to the question. OK gives result 1 and a
// stored page, Cancel gives 2 and no page.
TEST_F(FanvineTest, AFamilyLessTreeHeadAsksWhetherToGoOn)
{
    struct Case {
        Answer answer;
        int result;
        bool pageStored;
    };
    for (const Case &c : {Case{Answer::OK, 1, true}, Case{Answer::Cancel, 2, false}}) {
        SCOPED_TRACE(int(c.answer));
        // Both cases share one fixture, so the records, the placements, the unique ids, the page
        // and the prompts of the first run must go. Otherwise the Cancel case would find the page
        // already there and count two placements.
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Indi"));
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Indi2Page"));
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM UniqueIds"));
        QFile::remove(pagePath());
        ui->clear();
        person(1, QStringLiteral("Solo"), QStringLiteral("Alone"));
        // The answer is set before the build, because the question comes up while it runs.
        ui->answer(c.answer);
        EXPECT_EQ(build(), c.result);
        // The test stops here unless there is exactly one prompt, as the checks below read the
        // last one.
        ASSERT_EQ(ui->prompts().size(), 1u);
        const testsupport::Prompt &asked = ui->last();
        EXPECT_EQ(asked.title, QStringLiteral("Family-less Ancestor"));
        EXPECT_EQ(asked.buttons(), platform::mb::OKCancel);
        EXPECT_EQ(asked.icon(), platform::mb::Question);
        EXPECT_EQ(asked.text,
                  QStringLiteral("Can't build the tree because the selected ancestor, \r\n\r\nHead of the "
                                 "tree\r\n\r\nhas no families. \r\n\r\nClick OK to continue building "
                                 "web pages, Cancel to abort the operation"));
        EXPECT_EQ(QFile::exists(pagePath()), c.pageStored);
        if (c.pageStored) {
            EXPECT_TRUE(rows().isEmpty()) << "the template lines only";
            // Even when stored, the page ends at the span that the template opened: no rows
            // follow, and no closing tags.
            EXPECT_TRUE(page().endsWith(QStringLiteral("<NOBR><SPAN CLASS=\"ctree\">\r\n")));
        }
        // The head is entered in the work tables whichever answer is given.
        ASSERT_EQ(placements().size(), 1u);
        EXPECT_EQ(uniqueIds().keys(), QList<qint32>{1});
    }
}

TEST_F(FanvineTest, AMissingFamilyRecordStopsTheTree)
{
    smallTree();
    // Cain, 3, is linked to a family 77 that has no record. It comes after the family he has in
    // the small tree, so his first marriage is walked before the error is met.
    insert(QStringLiteral("Spouse2Fam"), {{QStringLiteral("SpouseId"), 3}, {QStringLiteral("FamId"), 77}});
    ui->answer(Answer::OK);
    // The missing record has its own result, 3, apart from the 1 and 2 of a head without families.
    // The OK answers a message with one button and does not let the build go on.
    EXPECT_EQ(build(), 3);
    ASSERT_EQ(ui->prompts().size(), 1u);
    const testsupport::Prompt &told = ui->last();
    EXPECT_EQ(told.title, QStringLiteral("Missing family record"));
    EXPECT_EQ(told.buttons(), platform::mb::OKOnly);
    EXPECT_EQ(told.icon(), platform::mb::Critical);
    EXPECT_EQ(told.text,
              QStringLiteral("Error: Could not find family record # 77.\r\n\r\nPlease check your GEDCOM "
                             "file for line\r\n\r\n0 @F77@ FAM\r\n\r\nIf that line is missing, then your "
                             "GEDCOM file is corrupt and you must re-create it; otherwise please email "
                             "that file to ") +
                  platform::app::supportAddress() + QStringLiteral("."));
    // The page file is not written, although rows had already been made when the error came up.
    // The work table does keep its rows, as the next check shows.
    EXPECT_FALSE(QFile::exists(pagePath())) << "no half page";
    // Adam's first family had begun: Cain's own and his first family's rows are in.
    EXPECT_EQ(placements().back().indiId, 9);
}

TEST_F(FanvineTest, APersonReachedTwiceIsWrittenOnceWithHisFamilies)
{
    // Cousins 5 and 6 married; their son 7 is listed once, below 5.
    person(1, QStringLiteral("Gran"), QStringLiteral("Pa"));
    person(2, QStringLiteral("Gran"), QStringLiteral("Ma"));
    person(3, QStringLiteral("Son"), QStringLiteral("A"));
    person(4, QStringLiteral("Daughter"), QStringLiteral("B"));
    person(30, QStringLiteral("Wife"), QStringLiteral("A"));
    person(40, QStringLiteral("Husband"), QStringLiteral("B"));
    person(5, QStringLiteral("Cousin"), QStringLiteral("Five"));
    person(6, QStringLiteral("Cousin"), QStringLiteral("Six"));
    person(7, QStringLiteral("Child"), QStringLiteral("Seven"));
    // 5 is reached through 3, and 6 is placed beside her partner as a spouse, with their son 7
    // below. Only later does the walk come to 6 again, this time as a child of 4. Family 12 also
    // has the descendant in the wife's place, with 40 as the husband who married in.
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 30);
    addChild(11, 5);
    addFamily(12, 40, 4);
    addChild(12, 6);
    addFamily(13, 5, 6);
    addChild(13, 7);
    ASSERT_EQ(build(), 0);

    const QStringList got = rows();
    EXPECT_EQ(got.filter(QStringLiteral("<A NAME=\"7\">")).size(), 1);
    // At her second place 6 keeps the number and indent of generation 3, but links to her main
    // entry instead of setting a second anchor. Her only family is already listed, so five spaces
    // stand where an expander would.
    EXPECT_TRUE(got.contains(nb(19) + nb(5) + QStringLiteral("<B>3&nbsp; Cousin Six</B> ") + toMainEntry(6)));
    EXPECT_EQ(got.filter(QStringLiteral("<A NAME=\"6\">")).size(), 1);
    EXPECT_FALSE(page().contains(QStringLiteral("ID=\"OUT6")));
    // Being reached twice sets the flag.
    EXPECT_TRUE(uniqueIds().value(6));
    // Her place as a spouse, and her descent from 4 for her personal page.
    QStringList rowsOfSix;
    for (const Placement &p : placements())
        if (p.indiId == 6)
            rowsOfSix << p.chain;
    EXPECT_EQ(rowsOfSix, QStringList({QString(), QStringLiteral("6|4|1")}));
    // Her place as a spouse gives her the head's page as owner, although she is also a descendant.
    EXPECT_EQ(pageOwnerOf(6), QStringLiteral("1"));
}

// 3 names by FAMS the family of 6 and 7 too: it is no marriage of his, and
// no row of it stands in his block.
TEST_F(FanvineTest, AFamilyOfTwoOthersThatADescendantNamesIsNotHis)
{
    for (qint32 id = 1; id <= 8; ++id)
        person(id, QStringLiteral("N%1").arg(id), QStringLiteral("Berg"));
    addFamilyOfTwoOthersNamedByADescendant();
    ASSERT_EQ(build(), 0);

    const QString text = page();
    // The child 8 must be missing as well as the couple 6 and 7, since a family that is not his
    // brings none of its children.
    for (const qint32 id : {6, 7, 8})
        EXPECT_FALSE(text.contains(QStringLiteral("N%1 Berg").arg(id))) << id;
    EXPECT_EQ(placedPersons(), treeOfTwoOthersNamedByADescendant());
}

// Both ways a family was lost: wife 9 of sons 3 and 4, whose son 6 with 4
// is listed below her repeated row; and 6, placed first as the husband of
// his cousin 5, whose family with 8 follows his repeated row in a block of
// its own.
TEST_F(FanvineTest, EveryFamilyReachedListsItsChildrenOnce)
{
    person(1, QStringLiteral("Head"), QStringLiteral("H"));
    person(2, QStringLiteral("Wife"), QStringLiteral("H"));
    person(3, QStringLiteral("Son"), QStringLiteral("A"));
    person(4, QStringLiteral("Son"), QStringLiteral("B"));
    person(9, QStringLiteral("Wife"), QStringLiteral("Both"));
    person(5, QStringLiteral("Cousin"), QStringLiteral("Five"));
    person(6, QStringLiteral("Cousin"), QStringLiteral("Six"));
    person(7, QStringLiteral("Child"), QStringLiteral("Seven"));
    person(8, QStringLiteral("Wife"), QStringLiteral("Eight"));
    person(10, QStringLiteral("Child"), QStringLiteral("Ten"));
    // The walk takes 3 first: his wife 9, their child 5, and beside 5 her husband 6 with child 7
    // from family 30. Then come 4, his wife 9 again, and their son 6 again. Family 30 is done by
    // then, so the block of 6 holds family 31 alone, with wife 8 and child 10.
    addFamily(20, 1, 2);
    addChild(20, 3);
    addChild(20, 4);
    addFamily(11, 3, 9);
    addChild(11, 5);
    addFamily(12, 4, 9);
    addChild(12, 6);
    addFamily(30, 6, 5);
    addChild(30, 7);
    addFamily(31, 6, 8);
    addChild(31, 10);
    ASSERT_EQ(build(), 0);

    // "_" stands for "&nbsp;".
    QStringList expected = {
        QStringLiteral(
            R"x(_<IMG ID="OUT1" SRC="graphics/expand.gif" onclick = "clickExpander(this)">__<B>1_ Head H</B> <A NAME="1"></A><BR>)x"),
        QStringLiteral(R"x(<DIV ID="OUT1D" STYLE="display: none">)x"),
        QStringLiteral(R"x(_____<B>+  Wife H</B> <A NAME="2"></A><BR>)x"),
        QStringLiteral(
            R"x(_______<IMG ID="OUT3" SRC="graphics/expand.gif" onclick = "clickExpander(this)">__<B>2_ Son A</B> <A NAME="3"></A><BR>)x"),
        QStringLiteral(R"x(<DIV ID="OUT3D" STYLE="display: none">)x"),
        QStringLiteral(R"x(_________________<B>+  Wife Both</B> <A NAME="9"></A><BR>)x"),
        QStringLiteral(
            R"x(___________________<IMG ID="OUT5" SRC="graphics/expand.gif" onclick = "clickExpander(this)">__<B>3_ Cousin Five</B> <A NAME="5"></A><BR>)x"),
        QStringLiteral(R"x(<DIV ID="OUT5D" STYLE="display: none">)x"),
        QStringLiteral(R"x(_____________________________<B>+  Cousin Six</B> <A NAME="6"></A><BR>)x"),
        QStringLiteral(R"x(____________________________________<B>4_ Child Seven</B> <A NAME="7"></A><BR>)x"),
        QStringLiteral(R"x(</DIV>)x"),
        QStringLiteral(R"x(</DIV>)x"),
        QStringLiteral(
            R"x(_______<IMG ID="OUT4" SRC="graphics/expand.gif" onclick = "clickExpander(this)">__<B>2_ Son B</B> <A NAME="4"></A><BR>)x"),
        QStringLiteral(R"x(<DIV ID="OUT4D" STYLE="display: none">)x"),
        QStringLiteral(
            R"x(_________________<B>+  Wife Both</B>  <A HREF="#9">(Duplicate: go to the main entry of this person)</A><BR>)x"),
        QStringLiteral(
            R"x(___________________<IMG ID="OUT6" SRC="graphics/expand.gif" onclick = "clickExpander(this)">__<B>3_ Cousin Six</B>  <A HREF="#6">(Duplicate: Go to the main entry of this person)</A><BR>)x"),
        QStringLiteral(R"x(<DIV ID="OUT6D" STYLE="display: none">)x"),
        QStringLiteral(R"x(_____________________________<B>+  Wife Eight</B> <A NAME="8"></A><BR>)x"),
        QStringLiteral(R"x(____________________________________<B>4_ Child Ten</B> <A NAME="10"></A><BR>)x"),
        QStringLiteral(R"x(</DIV>)x"),
        QStringLiteral(R"x(</DIV>)x"),
        QStringLiteral(R"x(</DIV>)x"),
    };
    // The underscores make the indents countable by eye: seven before generation 2 and nineteen
    // before generation 3. The swap touches every underscore, so neither names nor ids in these
    // rows may contain one.
    for (QString &line : expected)
        line.replace(u'_', QStringLiteral("&nbsp;"));
    QStringList got = rows();
    // Drops the rows after the head's block, which close the template's tags; a failure still
    // prints the whole list.
    got = got.mid(0, expected.size());
    EXPECT_EQ(got, expected) << rows().join(u'\n').toStdString();
    // The first placement of 6 is as a husband and has no chain; the second, as the son of 4, adds
    // his line to the head.
    QStringList chainsOf6;
    for (const Placement &p : placements())
        if (p.indiId == 6)
            chainsOf6 << p.chain;
    EXPECT_EQ(chainsOf6, QStringList({QString(), QStringLiteral("6|4|1")}));
}

// Every descendant within the limit by his shortest line has his row,
// numbered and indented where his family stands.
class FanvineDeepFirst : public FanvineTest,
                         public ::testing::WithParamInterface<sitetest::DeepFirstShape> {};

// Takes each shape in turn, builds it with its own limit and looks up every descendant the shape
// lists. He must have one placement with the expected chain and one row, and the number and indent
// of that row must fit the length of the chain.
TEST_P(FanvineDeepFirst, PlacesEveryDescendantWithinTheLimitWhereHisFamilyStands)
{
    const sitetest::DeepFirstShape &shape = GetParam();
    // The shape decides which persons and families exist; the callback only says how a person is
    // entered, with a name that carries his id so that his row can be found.
    addShape(shape, [&](qint32 id) { person(id, QStringLiteral("N%1").arg(id), QStringLiteral("Berg")); });
    ctx.intMaxTotalGens = shape.intMaxTotalGens;
    ASSERT_EQ(build(), 0);
    const QStringList got = rows();
    for (const auto &[id, chain] : shape.chains) {
        EXPECT_EQ(chainsOf(id), QStringList({chain})) << id;
        const int gen = sitetest::GenerationOf(chain);
        // The first arg fills both places marked %1 with the id, the second puts the generation in
        // %2. The expander is optional in the pattern, because some of these persons have no block
        // of their own.
        const QRegularExpression row(
            QStringLiteral("^(&nbsp;)*(<IMG ID=\"OUT%1\"[^>]*>)?(&nbsp;)*<B>%2&nbsp; N%1 Berg</B>")
                .arg(id)
                .arg(gen));
        const QStringList found = got.filter(row);
        ASSERT_EQ(found.size(), 1) << id << "\n" << got.join(u'\n').toStdString();
        // A row has either an expander or the five spaces that stand for one; which of them is
        // right here is read from the row itself.
        const QString mark = found[0].contains(QStringLiteral("<IMG")) ? expander(id) : nb(5);
        // Generation 2 gives an indent of 7 and generation 3 one of 19. The formula does not fit
        // the head, whose row is indented by 1.
        EXPECT_TRUE(found[0].startsWith(nb((gen - 2) * 12 + 7) + mark)) << found[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FanvineDeepFirst, ::testing::ValuesIn(sitetest::DeepFirstShapes()),
                         sitetest::ShapeName);

TEST_F(FanvineTest, AnAncestorLoopEndsTheBranch)
{
    // 3 is named a child of 1 and 1 a child of 3.
    person(1, QStringLiteral("One"), QStringLiteral("Loop"));
    person(2, QStringLiteral("Two"), QStringLiteral("Loop"));
    person(3, QStringLiteral("Three"), QStringLiteral("Loop"));
    person(4, QStringLiteral("Four"), QStringLiteral("Loop"));
    addFamily(10, 1, 2);
    addChild(10, 3);
    // Family 11 lists both its grandfather 1 and its own father 3 as children. A walk that
    // followed either of them again would not end.
    addFamily(11, 3, 4);
    addChild(11, 1);
    addChild(11, 3);
    ASSERT_EQ(build(), 0);
    // Each repeated row leads to the one anchor of its person.
    const QStringList got = rows();
    // One row holds the anchor and one the link to it, so each of the two is met twice and
    // followed once.
    for (const int id : {1, 3}) {
        EXPECT_EQ(got.filter(QStringLiteral("<A NAME=\"%1\">").arg(id)).size(), 1) << id;
        EXPECT_EQ(got.filter(toMainEntry(id)).size(), 1) << id;
    }
    // The closing tag as the last row shows that the page was written to its end.
    EXPECT_EQ(got.last(), QStringLiteral("</HTML>"));
    EXPECT_TRUE(uniqueIds().value(1));
    EXPECT_TRUE(uniqueIds().value(3));
}

TEST_F(FanvineTest, AFatherListedAsHisOwnChildStaysOnTheChainOfTheLaterChildren)
{
    // 3's family names 3 himself as its first child, then 5.
    person(1, QStringLiteral("One"), QStringLiteral("Loop"));
    person(2, QStringLiteral("Two"), QStringLiteral("Loop"));
    person(3, QStringLiteral("Three"), QStringLiteral("Loop"));
    person(4, QStringLiteral("Four"), QStringLiteral("Loop"));
    person(5, QStringLiteral("Five"), QStringLiteral("Loop"));
    addFamily(10, 1, 2);
    addChild(10, 3);
    // 3 comes up as a child while his own family is being walked. If ending that repeated row took
    // 3 off the chain, 5 would be given 5|1 in place of 5|3|1.
    addFamily(11, 3, 4);
    addChild(11, 3);
    addChild(11, 5);
    ASSERT_EQ(build(), 0);
    QString chainOfFive;
    for (const Placement &p : placements())
        if (p.indiId == 5)
            chainOfFive = p.chain;
    EXPECT_EQ(chainOfFive, QStringLiteral("5|3|1"));
    // The anchor belongs to his row as the child of 1; his row as his own child only links back to
    // it.
    EXPECT_EQ(rows().filter(QStringLiteral("<A NAME=\"3\">")).size(), 1);
    EXPECT_EQ(rows().filter(toMainEntry(3)).size(), 1);
}
