// Outline trees written from family files made here and from imports.

#include "import/gedcom_import.h"
#include "site/trees/outline.h"
#include "store/session.h"
#include "tests/site/outline_fixture.h"
#include "tests/support/scratch.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace site;
using platform::Answer;
using sitetest::item;

namespace {

// Each person gets the surname Berg, so a test tells persons apart by the given name alone. The
// keys are item names as the store holds them. The default birth year 1800 is what the expected
// "born  1800" texts rely on.
QVariantMap person(const QString &given, const QString &birth = QStringLiteral("1800"))
{
    return {{QStringLiteral("GivenName"), given},
            {QStringLiteral("Surname"), QStringLiteral("Berg")},
            {QStringLiteral("BIRT_Date"), birth}};
}

// The lines of a page that carry a person's anchor or a link to it.
int count(const QString &text, const QString &what)
{
    // Counts occurrences in the text, so two hits on one line count twice. The cast turns Qt's
    // qsizetype into the int that the expected literals have.
    return int(text.count(what));
}

class Outline : public sitetest::OutlineTest {
protected:
    // A line of descent 1 > 2 > ... > n, each with a spouse 100 + i in
    // family 10 + i.
    void lineOfDescent(int n)
    {
        // Persons get the ids 1 to n and 101 to 100 + n, which stay apart as long as n is at most
        // 100.
        for (int i = 1; i <= n; ++i) {
            addPerson(i, person(QStringLiteral("P%1").arg(i)));
            addPerson(100 + i, person(QStringLiteral("S%1").arg(i)));
        }
        // Stops at n - 1, because a family is made only where there is a next generation to be its
        // child. With n = 6 the families are 11 to 15; person 106 exists but belongs to no family,
        // and so has no row in the expected placements below.
        for (int i = 1; i < n; ++i) {
            addFamily(10 + i, i, 100 + i);
            addChild(10 + i, i + 1);
        }
    }
};

// Six generations at four a page give two pages. A page file is named after the person at its
// head, so the line continues in Outline_5_4.html, where person 4 is written a second time as the
// head.
TEST_F(Outline, SplitsThePageEveryMGenerations)
{
    lineOfDescent(6);
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(buildTree(1), 0);

    const QString first = page(QStringLiteral("Outline_5_1.html"));
    const QString second = page(QStringLiteral("Outline_5_4.html"));
    // Stops the test here if the page is missing or empty: the check below that it has no
    // "Duplicate" would otherwise pass on empty text.
    ASSERT_FALSE(second.isEmpty());
    // Generation 4 on the first page: 25 dots, the descendants icon to its page, its spouse; no generation 5.
    EXPECT_TRUE(
        first.contains(QString(25, u'.') + QStringLiteral("<B>4</B>&nbsp;&nbsp; <B> P4 Berg</B>  born  1800"
                                                          "<A NAME=\"4\"></A><A HREF=\"Outline_5_4.html\">"
                                                          "<IMG SRC=\"graphics/desc.gif\"")));
    // The spouse of the last generation on a page is written there as well, although the children
    // move to the next page. Spouses have given name and surname in separate bold tags, while
    // descendants have both in one, so a search for "P5 Berg" finds the descendant form only.
    EXPECT_TRUE(first.contains(QStringLiteral("<B>+ </B>  <B>S4</B> <B>Berg</B>")));
    EXPECT_FALSE(first.contains(QStringLiteral("P5 Berg")));
    // The continuation page: the head with one dot and its own number, its
    // spouse again (not as a duplicate), generation 5 with 9 dots.
    EXPECT_TRUE(second.contains(QStringLiteral("<TITLE>Descendants of  P4 Berg</TITLE>")));
    EXPECT_TRUE(second.contains(QStringLiteral("<FONT SIZE=\"-1\">.<B>4</B>&nbsp;&nbsp; <B> P4 Berg</B>")));
    EXPECT_TRUE(second.contains(QStringLiteral(
        ">.&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>  <B>S4</B> <B>Berg</B>  born  1800<A NAME=\"104\">")));
    // Indentation starts afresh on each page but the generation number runs on. Dots are 8 for
    // each generation below the page's head plus 1: generation 5 is one below the head here, hence
    // 9, while generation 4 on the first page is three below, hence 25.
    EXPECT_TRUE(second.contains(QString(9, u'.') + QStringLiteral("<B>5</B>")));
    EXPECT_TRUE(second.contains(QStringLiteral("P6 Berg")));
    EXPECT_FALSE(second.contains(QStringLiteral("Duplicate")));
    EXPECT_TRUE(second.endsWith(QStringLiteral("</FONT>\r\n</BODY>\r\n</HTML>\r\n")));
    // The breadcrumb of the continuation page leads back to the first page.
    EXPECT_TRUE(second.contains(QStringLiteral("<A HREF='Outline_5_1.html'> P1 Berg</A>->")));

    // One row per placement; the continuation page adds none.
    EXPECT_EQ(indi2Page(), (QStringList{
                               QStringLiteral("1 1 1"),
                               QStringLiteral("101 1"),
                               QStringLiteral("2 1 2|1"),
                               QStringLiteral("102 1"),
                               QStringLiteral("3 1 3|2|1"),
                               QStringLiteral("103 1"),
                               QStringLiteral("4 1 4|3|2|1"),
                               QStringLiteral("104 1"),
                               QStringLiteral("5 4 5|4|3|2|1"),
                               QStringLiteral("105 4"),
                               QStringLiteral("6 4 6|5|4|3|2|1"),
                           }));
    // The owner is the head of the page a person's links should lead to. Person 4 owns a page, so
    // he counts as being there although his placement row names page 1. His spouse 104 stays with
    // page 1, where she was first placed.
    EXPECT_EQ(pageOwnerId(4), QStringLiteral("4"));
    EXPECT_EQ(pageOwnerId(104), QStringLiteral("1"));
    EXPECT_EQ(pageOwnerId(5), QStringLiteral("4"));
    EXPECT_EQ(pageOwnerId(105), QStringLiteral("4"));
    // The list of page owners is state in ctx shared between builds, so it has to be empty once
    // the continuation pages are written.
    EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
}

// The total limit of 3 is below the page limit of 4. The descent therefore ends before a page
// break is due: generation 3 still gets its spouse, but there is no generation 4, no descendants
// icon and no second page.
TEST_F(Outline, MaxTotalGensStopsTheChildren)
{
    lineOfDescent(6);
    ctx.intMaxGenOnPage = 4;
    ctx.intMaxTotalGens = 3;
    ASSERT_EQ(buildTree(1), 0);
    const QString first = page(QStringLiteral("Outline_5_1.html"));
    EXPECT_TRUE(first.contains(QStringLiteral("P3 Berg")));
    EXPECT_TRUE(first.contains(QStringLiteral("<B>S3</B>")));
    EXPECT_FALSE(first.contains(QStringLiteral("P4 Berg")));
    EXPECT_FALSE(first.contains(QStringLiteral("desc.gif")));
    EXPECT_FALSE(exists(QStringLiteral("Outline_5_4.html")));
}

// The tree is written depth first: 1, 2, 3, 8, 5, then 6 as the wife of 5, and their child 7. Only
// then come 4, her husband 9 and 6 again, this time as a child of 4. The first place met is the
// main entry, the later one a duplicate.
TEST_F(Outline, CousinsWhoMarriedGiveOneEntryAndOneDuplicate)
{
    addPerson(1, person(QStringLiteral("Head")));
    addPerson(2, person(QStringLiteral("Wife")));
    addPerson(3, person(QStringLiteral("Son")));
    addPerson(4, person(QStringLiteral("Daughter")));
    addPerson(8, person(QStringLiteral("InLawA")));
    addPerson(9, person(QStringLiteral("InLawB")));
    addPerson(5, person(QStringLiteral("CousinA")));
    addPerson(6, person(QStringLiteral("CousinB")));
    addPerson(7, person(QStringLiteral("Child")));
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 8);
    addChild(11, 5);
    // The husband comes before the wife in the arguments, so here the descendant is the second
    // partner. This covers a descent that passes through a daughter.
    addFamily(12, 9, 4);
    addChild(12, 6);
    addFamily(13, 5, 6);
    addChild(13, 7);
    ASSERT_EQ(buildTree(1), 0);

    const QString text = page(QStringLiteral("Outline_5_1.html"));
    EXPECT_EQ(count(text, QStringLiteral("<A NAME=\"6\"></A>")), 1);
    // Once as the wife of CousinA and once on the duplicate line. The child below is counted once,
    // since the family already written at the main entry is not repeated under the duplicate.
    EXPECT_EQ(count(text, QStringLiteral("CousinB")), 2);
    EXPECT_EQ(count(text, QStringLiteral("Child Berg")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("<B> CousinB Berg</B> born  1800 <A HREF=\"Outline_5_1.html#6\">"
                                             "(Duplicate: Go to the main entry of this person)</A></FONT>")))
        << text.toStdString();
    // Placed first as CousinA's wife: her descent has a row of its own that
    // leads to that main entry, for her personal page.
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^6 "))),
              QStringList({QStringLiteral("6 1"), QStringLiteral("6 1 6|4|1")}));
}

// Covers three things in one tree: wife 9 shared by the brothers 3 and 4, a second family of the
// head with wife 8, and link icons that 8 brings from an earlier placement.
TEST_F(Outline, SecondFamiliesAndASpouseOfTwoDescendants)
{
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        addPerson(id, person(QStringLiteral("N%1").arg(id)));
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 9);
    addChild(11, 5);
    addFamily(12, 4, 9); // the same wife for the second son
    addChild(12, 6);
    addFamily(13, 1, 8);
    addChild(13, 7);
    // Placed in an earlier tree of this build: its link icons are kept.
    ctx.work.addIndi2Page({8,
                           QStringLiteral("99"),
                           QStringLiteral("4"),
                           QStringLiteral("99"),
                           QStringLiteral("Outline"),
                           {},
                           {},
                           {},
                           QStringLiteral("<I>earlier</I>"),
                           {}});
    ASSERT_EQ(buildTree(1), 0);

    const QString text = page(QStringLiteral("Outline_5_1.html"));
    // A spouse's duplicate says "go to" in lower case, a descendant's says "Go to". The tests use
    // the difference to tell which kind of line they found.
    EXPECT_TRUE(text.contains(QStringLiteral("<B>+ </B> <B>N9</B> <B>Berg</B> <A HREF=\"Outline_5_1.html#9\">"
                                             "(Duplicate: go to the main entry of this person)</A></FONT>")));
    // The second family of the wife lists its child, once, below her duplicate line.
    EXPECT_EQ(count(text, QStringLiteral("N6 Berg")), 1);
    EXPECT_EQ(count(text, QStringLiteral("<A NAME=\"6\">")), 1);
    // The duplicate line stands for the wife only. Family 12 has not been written before, so its
    // child has to follow that line and not be dropped with it.
    EXPECT_GT(text.indexOf(QStringLiteral("N6 Berg")), text.indexOf(QStringLiteral("(Duplicate: go to")));
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^6 "))),
              QStringList({QStringLiteral("6 1 6|4|1")}));
    const qsizetype second = text.indexOf(QStringLiteral("<B>2nd Wife of  N1 Berg</B></FONT>\r\n"));
    // The head's second family comes after the whole descent of the first. The assertion also
    // proves that the heading was found, because indexOf gives -1 for a missing text, and the next
    // check needs a real position.
    ASSERT_GT(second, text.indexOf(QStringLiteral("N5 Berg")));
    EXPECT_GT(text.indexOf(QStringLiteral("N7 Berg")), second);
    // The icons of the earlier row are copied behind the anchor on the new page.
    EXPECT_TRUE(text.contains(QStringLiteral("<A NAME=\"8\"></A></FONT><I>earlier</I>\r\n")));
    // One row for each marriage: a spouse's second placement is recorded too, even though the page
    // shows it as a duplicate.
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^9 "))).size(), 2);
}

// 3 names by FAMS the family of 6 and 7 too: it is no marriage of his, and
// its partners and child stay off his tree.
TEST_F(Outline, AFamilyOfTwoOthersThatADescendantNamesIsNotHis)
{
    for (qint32 id = 1; id <= 8; ++id)
        addPerson(id, person(QStringLiteral("N%1").arg(id)));
    addFamilyOfTwoOthersNamedByADescendant();
    ASSERT_EQ(buildTree(1), 0);

    const QString text = page(QStringLiteral("Outline_5_1.html"));
    for (const qint32 id : {6, 7, 8})
        EXPECT_FALSE(text.contains(QStringLiteral("N%1 Berg").arg(id))) << id << "\n" << text.toStdString();
    // An ordinal heading would mean that the foreign family had been counted among the marriages
    // of 3.
    EXPECT_FALSE(text.contains(QStringLiteral("2nd")));
    EXPECT_EQ(placedPersons(), treeOfTwoOthersNamedByADescendant());
}

// 6 descends from 4 but is placed first as the husband of his cousin 5;
// his family with 8 and their son 9 follow his duplicate line, and go on to
// a page of his own where his generation ends the page.
TEST_F(Outline, ADescendantFirstPlacedAsASpouseGetsHisOtherFamiliesAfterHisDuplicate)
{
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21})
        addPerson(id, person(QStringLiteral("N%1").arg(id)));
    addCousinWithASecondFamily();
    ASSERT_EQ(buildTree(1), 0);

    const QString text = page(QStringLiteral("Outline_5_1.html"));
    // Generation 3 gives 2 * 8 + 1 = 17 dots. A duplicate line has no space between the second
    // &nbsp; and the bold tag, where a main entry has one, so the exact text also shows which kind
    // was written.
    const QString duplicate =
        QString(17, u'.') +
        QStringLiteral("<B>3</B>&nbsp;&nbsp;<B> N6 Berg</B> born  1800 <A HREF=\"Outline_5_1.html#6\">"
                       "(Duplicate: Go to the main entry of this person)</A></FONT>\r\n");
    EXPECT_TRUE(text.contains(duplicate)) << text.toStdString();
    // The family not written at his main entry, with its ordinal among his families.
    const qsizetype second = text.indexOf(QStringLiteral("<B>2nd Wife of  N6 Berg</B>"));
    // The ordinal is his family's place among his marriages and not among those listed here, so
    // the only family shown below the duplicate is still called the 2nd.
    EXPECT_GT(second, text.indexOf(duplicate));
    EXPECT_GT(text.indexOf(QStringLiteral("<A NAME=\"8\">")), second);
    EXPECT_GT(text.indexOf(QString(25, u'.') + QStringLiteral("<B>4</B>&nbsp;&nbsp; <B> N9 Berg</B>")),
              second);
    // The child and the cousin stand at his main entry alone; a second hit would mean that his
    // first family had been written again under the duplicate.
    EXPECT_EQ(count(text, QStringLiteral("N7 Berg")), 1);
    EXPECT_EQ(count(text, QStringLiteral("N5 Berg")), 1);
    // A row without a chain records the placement as a spouse. The row with the chain 6|4|1
    // records his own descent and is added although his line is only a duplicate. The chain of his
    // son 9 runs through that descent.
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^6 "))),
              QStringList({QStringLiteral("6 1"), QStringLiteral("6 1 6|4|1")}));
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^9 "))),
              QStringList({QStringLiteral("9 1 9|6|4|1")}));

    // Three generations a page: the duplicate line leads to his own page,
    // which holds the family with 8 only, and his main entry stays where it was.
    ctx.intMaxGenOnPage = 3;
    // He is in generation 3, which now ends the first page, so the family that followed his
    // duplicate line has to move to Outline_5_6.html.
    ASSERT_EQ(buildTree(1), 0);
    const QString first = page(QStringLiteral("Outline_5_1.html"));
    EXPECT_TRUE(first.contains(
        QStringLiteral("<A HREF=\"Outline_5_1.html#6\">(Duplicate: Go to the main entry of this "
                       "person)</A><A HREF=\"Outline_5_6.html\"><IMG SRC=\"graphics/desc.gif\"")))
        << first.toStdString();
    const QString own = page(QStringLiteral("Outline_5_6.html"));
    EXPECT_TRUE(own.contains(QStringLiteral("N9 Berg")));
    EXPECT_TRUE(own.contains(QStringLiteral("<A NAME=\"8\">")));
    EXPECT_FALSE(own.contains(QStringLiteral("N7 Berg")));
    EXPECT_FALSE(own.contains(QStringLiteral("N5 Berg")));
    // He heads a page, yet his owner stays 1, because his main entry is the one as a spouse on the
    // first page. Compare person 4 in the first test, who was placed as a descendant and does own
    // his page. Son 9 is met first on the new page and belongs to it.
    EXPECT_EQ(pageOwnerId(6), QStringLiteral("1"));
    EXPECT_EQ(pageOwnerId(9), QStringLiteral("6"));
}

// Wife 9 marries son 3 and then grandson 7, who stands on his father's
// continuation page: her rows lead to the page of her main entry.
TEST_F(Outline, ASpouseOfTwoDescendantsOnTwoPagesLeadsToHerMainEntry)
{
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7, 8, 9})
        addPerson(id, person(QStringLiteral("N%1").arg(id)));
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 9);
    addChild(11, 5);
    addFamily(12, 4, 8);
    addChild(12, 7);
    addFamily(13, 7, 9);
    addChild(13, 6);
    // With two generations a page, 3 and 4 end the first page and 9 is placed there beside 3.
    // Grandson 7 comes on the page of 4, so her second marriage is written on a different page
    // from the first.
    ctx.intMaxGenOnPage = 2;
    ASSERT_EQ(buildTree(1), 0);

    const QString fourth = page(QStringLiteral("Outline_5_4.html"));
    EXPECT_TRUE(fourth.contains(QStringLiteral("<A HREF=\"Outline_5_1.html#9\">(Duplicate: go to")));
    EXPECT_FALSE(fourth.contains(QStringLiteral("<A NAME=\"9\">")));
    EXPECT_TRUE(page(QStringLiteral("Outline_5_1.html")).contains(QStringLiteral("<A NAME=\"9\">")));
    // Both rows name page 1. The second marriage stands on page 4, but a row with 4 would send
    // links to a page that has no anchor for her.
    EXPECT_EQ(indi2Page().filter(QRegularExpression(QStringLiteral("^9 "))),
              QStringList({QStringLiteral("9 1"), QStringLiteral("9 1")}));
}

// Every descendant within the limit by his shortest line is on the page,
// numbered and indented where his family stands.
class OutlineDeepFirst : public Outline, public ::testing::WithParamInterface<sitetest::DeepFirstShape> {};

TEST_P(OutlineDeepFirst, PlacesEveryDescendantWithinTheLimitWhereHisFamilyStands)
{
    const sitetest::DeepFirstShape &shape = GetParam();
    // The shape decides which persons and families exist; the callback only supplies the items of
    // each person it asks for.
    addShape(shape, [&](qint32 id) { addPerson(id, person(QStringLiteral("N%1").arg(id))); });
    // Set high so that the tree can be looked up on the first page and the dots count from the
    // head of the tree.
    ctx.intMaxGenOnPage = 9;
    ctx.intMaxTotalGens = shape.intMaxTotalGens;
    ASSERT_EQ(buildTree(1), 0);
    const QString text = page(QStringLiteral("Outline_5_1.html"));
    for (const auto &[id, chain] : shape.chains) {
        // Exactly one chain for each person: reaching him by a longer line first must leave no
        // second chain behind.
        EXPECT_EQ(chainsOf(id), QStringList({chain})) << id;
        const int gen = sitetest::GenerationOf(chain);
        // Rebuilds the expected line from the chain. Generation 3 gives 17 dots and the number 3.
        // A person first placed as a spouse has a duplicate line here, which lacks the space
        // before the name, so %2 is then empty.
        const QString line = QString((gen - 1) * 8 + 1, u'.') +
                             QStringLiteral("<B>%1</B>&nbsp;&nbsp;%2<B> N%3 Berg</B>")
                                 .arg(gen)
                                 .arg(shape.placedFirstAsSpouse(id) ? QString() : QStringLiteral(" "))
                                 .arg(id);
        EXPECT_EQ(count(text, line), 1) << id << "\n" << text.toStdString();
    }
    // A person may be mentioned several times, but links need a single target, so each one has
    // exactly one anchor.
    for (const qint32 id : shape.persons)
        EXPECT_EQ(count(text, QStringLiteral("<A NAME=\"%1\">").arg(id)), 1) << id;
}

// Runs the test once for each shape, so a failure names the shape concerned.
INSTANTIATE_TEST_SUITE_P(Shapes, OutlineDeepFirst, ::testing::ValuesIn(sitetest::DeepFirstShapes()),
                         sitetest::ShapeName);

TEST_F(Outline, ASpouseMetFirstOnAContinuationPageIsADuplicateThereTheSecondTime)
{
    // 7 continues on a page of his own, where 14 is met first as the wife
    // of his son 13 and then as his own second wife.
    for (const qint32 id : {1, 2, 7, 10, 13, 14, 22})
        addPerson(id, person(QStringLiteral("N%1").arg(id)));
    addWifeOfFatherAndSon();
    ctx.intMaxGenOnPage = 2;
    ASSERT_EQ(buildTree(1), 0);

    const QString continued = page(QStringLiteral("Outline_5_7.html"));
    // One full entry and one duplicate on this page. The duplicate links to the anchor on the same
    // page, although the first page has one for her as well, which the last check confirms.
    EXPECT_EQ(count(continued, QStringLiteral("<A NAME=\"14\">")), 1) << continued.toStdString();
    EXPECT_EQ(count(continued, QStringLiteral("Outline_5_7.html#14\">(Duplicate: go to")), 1);
    EXPECT_EQ(count(page(QStringLiteral("Outline_5_1.html")), QStringLiteral("<A NAME=\"14\">")), 1);
}

TEST_F(Outline, ALoopOrAChildListedTwiceEndsAsADuplicate)
{
    addPerson(1, person(QStringLiteral("Head")));
    addPerson(2, person(QStringLiteral("Son")));
    addPerson(8, person(QStringLiteral("WifeA")));
    addPerson(9, person(QStringLiteral("WifeB")));
    addFamily(10, 1, 9);
    addChild(10, 2);
    // Lists the same child a second time on purpose.
    addChild(10, 2);
    addFamily(20, 2, 8);
    addChild(20, 1); // the head is his own grandson
    ASSERT_EQ(buildTree(1), 0);

    const QString text = page(QStringLiteral("Outline_5_1.html"));
    // The order is 1, 9, 2, 8, then 1 again as the child of 2, then 2 again from the repeated
    // entry. Both repeats end as duplicates, which is what stops the descent from running round
    // the loop for ever.
    EXPECT_EQ(count(text, QStringLiteral("Duplicate: Go to")), 2);
    EXPECT_EQ(count(text, QStringLiteral("<A NAME=\"1\">")), 1);
    EXPECT_EQ(count(text, QStringLiteral("<A NAME=\"2\">")), 1);
    // Rows for 1, 9, 2 and 8. A repeat of a person already placed as a descendant adds none,
    // unlike a descendant who was first placed as a spouse.
    EXPECT_EQ(indi2Page().size(), 4);
    // The chain grows on the way down and must be empty again at the end, also when a branch stops
    // at a duplicate.
    EXPECT_TRUE(ctx.colAncestorChain.isEmpty());
}

TEST_F(Outline, LivingPersonsAndPrivateItems)
{
    addPerson(1, person(QStringLiteral("Head"), QStringLiteral("1990"))); // living, but the head
    addPerson(2, person(QStringLiteral("LivingWife"), QStringLiteral("1992")));
    addPerson(3, person(QStringLiteral("LivingChild"), QStringLiteral("2015")));
    addPerson(4, person(QStringLiteral("DeadChild"), QStringLiteral("1700")));
    addPerson(5, person(QStringLiteral("Grandchild"), QStringLiteral("2040")));
    addPerson(6, person(QStringLiteral("OtherWife"), QStringLiteral("1700")));
    addPerson(7, person(QStringLiteral("SecondChild"), QStringLiteral("1720")));
    addPerson(8, person(QStringLiteral("NoSpouseChild"), QStringLiteral("1730")));
    addFamily(10, 1, 6);
    addChild(10, 3);
    addChild(10, 4);
    // A family with one partner only; the empty QVariant stands for the absent spouse.
    addFamily(11, 3, QVariant());
    addChild(11, 5);
    addFamily(12, 1, 2);
    addChild(12, 7);
    addFamily(13, 1, QVariant()); // no spouse: its children still show
    addChild(13, 8);
    // Acts on whatever item row was added last, so adding another item before this line would move
    // the mark.
    ctx.items.rows.back().PrivateMark = QStringLiteral("P"); // the birth is private

    ctx.intHideLiving = 1;
    ASSERT_EQ(buildTree(1), 0);
    QString text = page(QStringLiteral("Outline_5_1.html"));
    // The head is shown although living, but the anchor follows the name directly: his birth is
    // left out.
    EXPECT_TRUE(text.contains(QStringLiteral("<B> Head Berg</B> <A NAME=\"1\">")));
    EXPECT_FALSE(text.contains(QStringLiteral("LivingChild")));
    // Hiding a living person cuts off everything below him, so this grandchild goes with the
    // parent. In the same way SecondChild goes with the hidden wife, although born in 1720.
    EXPECT_FALSE(text.contains(QStringLiteral("Grandchild")));
    EXPECT_FALSE(text.contains(QStringLiteral("LivingWife")));
    EXPECT_FALSE(text.contains(QStringLiteral("SecondChild")));
    EXPECT_TRUE(text.contains(QStringLiteral("DeadChild Berg</B>  born  1700")));
    EXPECT_TRUE(text.contains(QStringLiteral("NoSpouseChild")));

    // The two tables and ctx.work hold the placements of the first build. They are reset so that
    // the second build does not take these persons as already placed.
    site::RecreateIndi2PageTable();
    site::RecreateUniqueIdsTable();
    ctx.work = {};
    ctx.intHideLiving = 0;
    ASSERT_EQ(buildTree(1), 0);
    text = page(QStringLiteral("Outline_5_1.html"));
    // With hiding off, living persons and their families appear by name, but still without a birth
    // date; persons not living keep theirs, as SecondChild shows.
    EXPECT_TRUE(text.contains(QStringLiteral("<B> LivingChild Berg</B> <A NAME=\"3\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<B>LivingWife</B> <B>Berg</B> <A NAME=\"2\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("Grandchild")));
    EXPECT_TRUE(text.contains(QStringLiteral("SecondChild Berg</B>  born  1720")));
    EXPECT_FALSE(text.contains(QStringLiteral("born  1990")));
    EXPECT_FALSE(text.contains(QStringLiteral("born  2015")));
}

TEST_F(Outline, ATreeHeadWithoutFamilies)
{
    addPerson(1, person(QStringLiteral("Alone")));
    // Either answer ends this tree. The result code tells the caller whether to go on with the
    // remaining pages (OK) or to stop (Cancel).
    for (const auto &[answer, code] :
         {std::pair{Answer::OK, result::FamilylessGoOn}, std::pair{Answer::Cancel, result::FamilylessStop}}) {
        // The prompt log is cleared and the answer set before the build, which asks during its
        // run. The table is recreated because the first pass has already entered the head in it.
        ui->clear();
        ui->answer(answer);
        site::RecreateUniqueIdsTable();
        EXPECT_EQ(buildTree(1, QStringLiteral("Alone Berg")), code);
        // Must be an ASSERT, since front() on an empty list is undefined. It also shows that the
        // user is asked only once.
        ASSERT_EQ(ui->prompts().size(), 1u);
        const auto &prompt = ui->prompts().front();
        EXPECT_EQ(prompt.title, QStringLiteral("Family-less Ancestor"));
        EXPECT_EQ(prompt.icon(), platform::mb::Question);
        EXPECT_EQ(prompt.buttons(), platform::mb::OKCancel);
        EXPECT_EQ(prompt.text,
                  QStringLiteral("Can't build the tree because the selected ancestor, \r\n\r\nAlone "
                                 "Berg\r\n\r\nhas no families. \r\n\r\nClick OK to continue building "
                                 "web pages, Cancel to abort the operation"));
        EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
        EXPECT_TRUE(ctx.colPageOwnerNames.isEmpty());
        // The first page holds the head and the tail only.
        EXPECT_TRUE(page(QStringLiteral("Outline_5_1.html"))
                        .endsWith(QStringLiteral(
                            "<BASEFONT FACE=\"Times New Roman\">\r\n</FONT>\r\n</BODY>\r\n</HTML>\r\n")));
    }
}

TEST_F(Outline, AMissingFamilyRecordStopsTheBuild)
{
    lineOfDescent(3);
    // Adds only the link from person 2 to family 77 and no family record, so the build meets the
    // gap in the middle of the descent.
    insert(QStringLiteral("Spouse2Fam"), {{QStringLiteral("SpouseId"), 2}, {QStringLiteral("FamId"), 77}});
    ui->answer(Answer::OK);
    EXPECT_EQ(buildTree(1), result::MissingFamily);
    ASSERT_EQ(ui->prompts().size(), 1u);
    const auto &prompt = ui->prompts().front();
    EXPECT_EQ(prompt.title, QStringLiteral("Missing family record"));
    EXPECT_EQ(prompt.icon(), platform::mb::Critical);
    EXPECT_TRUE(
        prompt.text.startsWith(QStringLiteral("Error: Could not find family record # 77.\r\n\r\n"
                                              "Please check your GEDCOM file for line\r\n\r\n0 @F77@ FAM")));
    EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
    // The build stops while the chain holds persons, so it has to be emptied on the error path
    // too. No half-written page may remain either.
    EXPECT_TRUE(ctx.colAncestorChain.isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("Outline_5_1.html")));
}

TEST_F(Outline, NamesAndContactsAreEscapedAndAWebPageStaysAWebLink)
{
    // The name holds markup characters, both kinds of quotes and letters outside Latin-1, to show
    // that the page keeps the text and changes only what HTML requires.
    addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("<script>alert(1)</script>")},
                  {QStringLiteral("Surname"), QStringLiteral("O'Brien & \"Søn\" Ωμέγα")}});
    addPerson(2, person(QStringLiteral("Wife")));
    addFamily(10, 1, 2);
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 1},
            {QStringLiteral("Email1"), QStringLiteral("a\"onmouseover=\"x@example.org")},
            {QStringLiteral("WebPage"), QStringLiteral("javascript:alert(1)")}});
    ASSERT_EQ(buildTree(1), 0);
    const QString text = page(QStringLiteral("Outline_5_1.html"));
    EXPECT_FALSE(text.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; O'Brien &amp; \"Søn\" Ωμέγα")));
    // In the mail link the quote becomes %22 and the equals sign %3D, so the address cannot end
    // the attribute. The @ stays as it is.
    EXPECT_TRUE(text.contains(QStringLiteral("<A HREF=\"mailto:a%22onmouseover%3D%22x@example.org\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<A HREF=\"http://javascript:alert(1)\" TARGET=\"_blank\">")));
    EXPECT_FALSE(text.contains(QStringLiteral("HREF=\"javascript")));
}

// Every local link of the pages of an imported family names a page or
// picture written here, or one that the build writes later by its fixed
// name pattern; every anchor exists on its page.
TEST_F(Outline, LinksOfAnImportedFamilyResolve)
{
    ui->answer(Answer::OK); // what the import left out
    // Nothing below makes sense without the imported persons, so a failed import ends the test and
    // prints the messages shown to the user.
    ASSERT_TRUE(import::ImportGedcom(
        testsupport::testDataPath(QStringLiteral("gedcom/famous/EnglishTudorRoyalFamily.ged"))))
        << ui->messages().join(u'|').toStdString();
    ui->clear();
    // Three generations a page spread the family over several files, which gives links between
    // pages as well as within one.
    ctx.intMaxGenOnPage = 3;
    ctx.blnPersPages = true;
    const qint32 pic = addPicture(QStringLiteral("150001011"), QStringLiteral("Court"));
    showIn(pic, 1);
    showIn(addPicture(QStringLiteral("150201011"), QStringLiteral("Hunt")), 1);
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 1}, {QStringLiteral("Email1"), QStringLiteral("h@tudor.example")}});
    ASSERT_EQ(buildTree(1), 0);

    const QDir out(outFolder);
    const QStringList pages = out.entryList({QStringLiteral("*.html")}, QDir::Files);
    EXPECT_GT(pages.filter(QStringLiteral("Outline_5_")).size(), 1);
    // Anchored at both ends, so only a full file name of one of these kinds is exempt. A misspelt
    // page name still has to exist.
    const QRegularExpression later(
        QStringLiteral("^(PicPage\\d+\\.html|PersPage_\\d+\\.html|sniffer\\.js|ListOfPics\\.html)$"));
    int links = 0;
    for (const QString &name : pages) {
        const QString text = page(name);
        for (const QString &target : sitetest::localTargets(text)) {
            ++links;
            // Outline_5_1.html#9 gives the file Outline_5_1.html and the anchor 9; a target
            // without # gives an empty anchor. A bare #9 would give an empty file name and fail
            // the existence check, so links within a page must name the page too.
            const QString file = target.section(u'#', 0, 0);
            const QString anchor = target.section(u'#', 1);
            if (later.match(file).hasMatch())
                continue;
            ASSERT_TRUE(out.exists(file)) << name.toStdString() << " -> " << target.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(page(file).contains(QStringLiteral("<A NAME=\"%1\">").arg(anchor)))
                    << name.toStdString() << " -> " << target.toStdString();
            }
        }
    }
    // Guards against a loop that passes because it found hardly any links to check.
    EXPECT_GT(links, 100);
}

} // namespace
