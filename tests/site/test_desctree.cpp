/*
 * Builds small families in a scratch folder, runs the descendant tree over them and compares what
 * comes out with expected text. A test normally adds persons, families and children, adjusts the
 * options in ctx and then calls build(), which loads the family and collects one text grid for
 * each page owner in pages. After that call the results can be read from three sides: the grids,
 * the HTML through page() and the stored Indi2Page rows through placements(). A grid has two
 * columns for each generation on the page, boxes in the even ones and line pieces or an arrow in
 * the odd ones.
 */
#include "platform/app/error.h"
#include "site/trees/desctree.h"
#include "site/trees/page_blocks.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QMap>

#include <gtest/gtest.h>

using namespace site;
using sitetest::item;

// gtest finds PrintTo by argument-dependent lookup, and the Qt string types live in the global
// namespace, so these overloads have to stand out here and not in the unnamed namespace below.
// Without them a failed comparison would print a QString as a container of single characters.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// The leading line break puts the first entry on a line of its own, so that the rows of two grids
// in a failure message stand exactly below each other.
void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << "\n  " << texts.join(QStringLiteral("\n  ")).toStdString();
}

namespace {

const QString Indi = QStringLiteral("Indi");

// A grid as text, one line a row: "." empty, "P7" person 7, "H10"/"W10"
// family 10 whose partner is the husband/wife, "D7" duplicate of 7, ">"
// arrow, line pieces by their number.
QStringList picture(const DescTreeGrid &grid, int lastRow)
{
    QStringList rows;
    // lastRow is inclusive: a last row of 4 gives five strings, which is why the expected grids
    // also list the blank rows at the end.
    for (int r = 0; r <= lastRow; ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const DescTreeCell &cell = grid.at(c, r);
            // The box codes count in even columns alone. In an odd column a code equal to one of
            // them would still be printed as a plain number.
            const bool box = c % 2 == 0;
            // A line that runs through a box column matches none of the box codes and reaches the
            // last branch. That is how "10" comes to stand below "P1" in column 0.
            if (cell.Code == desc::Empty)
                cells << QStringLiteral(".");
            else if (box && cell.Code == desc::Person)
                cells << QStringLiteral("P%1").arg(cell.Value);
            else if (box && cell.Code == desc::FamilyOfHusband)
                cells << QStringLiteral("H%1").arg(cell.Value);
            else if (box && cell.Code == desc::FamilyOfWife)
                cells << QStringLiteral("W%1").arg(cell.Value);
            else if (box && cell.Code == desc::Duplicate)
                cells << QStringLiteral("D%1").arg(cell.Value);
            else if (cell.Code == desc::Arrow)
                cells << QStringLiteral(">");
            else
                cells << QString::number(cell.Code);
        }
        rows << cells.join(u' ');
    }
    return rows;
}

// gtest makes a new fixture object for each test, so ctx, pages and the scratch folder never carry
// over from one test to the next. Within one test they do carry over between two calls of build().
class DescTreeTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use what it provides, starting
        // with scratch.
        SiteTest::SetUp();
        folder = scratch.file(QStringLiteral("site"));
        QDir().mkpath(folder);
        ctx.strOutputFolder = folder;
        ctx.outputFolder = platform::app::Folder::open(folder);
        // page() repeats this number when it asks for DescTreePageName(1, owner), so the two have
        // to change together. Tree 1 and owner 6 give DescTree_1_6.html.
        ctx.intTreeNumber = 1;
        // Three generations give six columns, 0 to 5: boxes in 0, 2 and 4, and the arrow to a
        // continuation page in 5. Tests that need another width overwrite this before they call
        // build().
        ctx.intMaxGenOnPage = 3;
        // The page colour is written to the HTML as it stands, with its own "#", while the cell
        // colours are given without one and appear in the page as "#C0C0C0" and "#000000".
        ctx.strPageBgColor = QStringLiteral("#FFF8E0");
        ctx.strCellBgHex = QStringLiteral("C0C0C0");
        ctx.strCellFgHex = QStringLiteral("000000");
        ctx.strTreeIconFile = TreeIconFile(1);
        // Birth and marriage end in "P" and death does not; the test with living persons expects
        // just those two to vanish from their boxes. The "in" is the word put before a place, as
        // in "Married in Lund".
        ctx.items.rows = {
            item(QStringLiteral("GivenName"), QStringLiteral("n"), Indi),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), Indi, QStringLiteral("Born"),
                 QStringLiteral("in"), {}, QStringLiteral("P")),
            item(QStringLiteral("DEAT"), QStringLiteral("dp"), Indi, QStringLiteral("Died")),
            item(QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam"),
                 QStringLiteral("Married"), QStringLiteral("in"), {}, QStringLiteral("P")),
        };
    }

    // A dead person (not living), named by the id.
    void person(qint32 id, const QVariantMap &extra = {})
    {
        // The death date is what makes the person count as dead. Tests about living persons rely
        // on it, because with intHideLiving set a person without it would disappear.
        QVariantMap columns = {{QStringLiteral("GivenName"), QStringLiteral("N%1").arg(id)},
                               {QStringLiteral("DEAT_Date"), QStringLiteral("1950")}};
        // insert() replaces the value of a key that is already there, so a caller can override the
        // defaults too: person 8 of the cousins test gets a name full of markup in place of "N8".
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            columns.insert(it.key(), it.value());
        addPerson(id, columns);
    }
    // Having a recent birth date and no death date makes this person living. The year 2001 is used
    // nowhere else in the data, so a test can search the HTML for it to see whether the birth date
    // leaked.
    void living(qint32 id)
    {
        addPerson(id, {{QStringLiteral("GivenName"), QStringLiteral("N%1").arg(id)},
                       {QStringLiteral("BIRT_Date"), QStringLiteral("3 MAR 2001")}});
    }

    // Returns the result code of BuildDescTree, 0 for a finished tree. It can be called again in
    // the same test, with changed options or another prepared answer.
    int build(qint32 head)
    {
        // Loading comes after the test has added its records and before the tree is built, since
        // the tree reads the loaded family in ctx.
        loadFamily();
        ctx.strSelIndiName = QStringLiteral("N%1").arg(head);
        // The grid is turned into text inside the callback, so no reference to it is kept after
        // the call. A later grid for the same owner replaces the earlier one, but owners that a
        // second build does not reach keep their old entry.
        return BuildDescTree(ctx, head, [this](const QString &owner, const DescTreeGrid &grid, int lastRow) {
            pages.insert(owner, picture(grid, lastRow));
        });
    }

    QString page(const QString &owner) const
    {
        // The file is opened without the Text flag, so the "\r\n" line ends arrive unchanged and
        // the expected strings can spell them out. A page that cannot be opened gives an empty
        // string instead of a failure.
        QFile file(QDir(folder).filePath(DescTreePageName(1, owner)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    // "person@owner" for every Indi2Page row, in order.
    QStringList placements() const
    {
        // "8@6" reads as person 8 placed on the page of owner 6. The rows stay in the order in
        // which they are read, so the tests check the order of writing as well.
        QStringList out;
        for (const Indi2PageRow &row : indi2PageRows())
            out << QStringLiteral("%1@%2").arg(row.IndiId).arg(row.PageOwnerId);
        return out;
    }

    QString folder;
    // Grids by page owner, the id as text. QMap sorts its keys, so the order of keys() does not
    // tell which page was written first.
    QMap<QString, QStringList> pages;
};

// The smallest complete tree, used to pin down the HTML cell by cell as well as the grid. The
// couple takes two boxes in column 0, the person in row 0 and the family with the partner in row
// 2, with the children beside them in column 2.
TEST_F(DescTreeTest, TheWorkedLayoutWithThreeGenerationsAPage)
{
    person(1);
    person(2);
    person(3);
    person(4);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    ASSERT_EQ(build(1), 0);

    ASSERT_EQ(pages.keys(), QStringList{QStringLiteral("1")});
    // Boxes stand two rows apart, leaving row 1 for the lines between them. The last box is in row
    // 2 and two blank rows follow, so the last row is 4.
    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral("P1 17 P3 . . ."),
                                                    QStringLiteral("10 10 . . . ."),
                                                    QStringLiteral("W10 15 P4 . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    const QString html = page(QStringLiteral("1"));
    // Row 0 of the grid in HTML: "P1" becomes the box with the anchor that links jump to, and the
    // 17 next to it becomes the cell with dtGamma.png. The comment in the TR holds the row number,
    // which other tests use to find a row.
    EXPECT_TRUE(html.contains(
        QStringLiteral("<TABLE CELLPADDING=\"1\" CELLSPACING=\"0\" BORDER=\"0\" WIDTH=\"573\">\r\n"
                       "\t<TR><!--0-->\r\n"
                       "\t\t<TD WIDTH=\"140\" STYLE=\"background: #C0C0C0; border: 1pt black groove\">\r\n"
                       "\t\t\t<A NAME=\"1\"></A>\r\n"
                       "\t\t\t<FONT COLOR=\"#000000\" >\r\n"
                       "\t\t\t<DIV ALIGN=\"CENTER\"><B> N1</B></DIV>\r\n"
                       "\t\t\t<DIV ALIGN=\"CENTER\">Died  1950</DIV>\r\n"
                       "\t\t\t</FONT>\r\n"
                       "\t\t</TD>\r\n"
                       "\t\t<TD WIDTH=\"51\"  VALIGN=\"BOTTOM\" ALIGN=\"LEFT\" STYLE=\"background: #FFF8E0; "
                       "margin: 0pt; padding: 0pt\"><IMG SRC=\"graphics/dtGamma.png\">\r\n"
                       "\t\t</TD>\r\n")))
        << html.toStdString();
    // Row 1 holds a 10 in both columns, yet the HTML differs: in the box column the line is
    // centred below the box, in the line column it runs along the left edge.
    EXPECT_TRUE(
        html.contains(QStringLiteral("\t<TR><!--1-->\r\n"
                                     "\t\t<TD STYLE=\"background:  #FFF8E0 url(graphics/dtVertLineNarr.png) "
                                     "repeat-y center\">\r\n\t\t\t&nbsp;\r\n\t\t</TD>\r\n"
                                     "\t\t<TD STYLE=\"background: #FFF8E0 url(graphics/dtVertLineNarr.png) "
                                     "repeat-y left top;\">&nbsp;\r\n\t\t</TD>\r\n")));
    // The partner has no box of her own in the grid. Her anchor and name stand inside the family
    // box W10, so that links to person 2 still find a target.
    EXPECT_TRUE(html.contains(QStringLiteral("<A NAME=\"2\"></A> N2</B></DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<IMG SRC=\"graphics/dtTeeUp.png\">")));
    // Rows 0 to 4, the last one empty, then the page's end.
    EXPECT_TRUE(html.contains(QStringLiteral("<!--4-->")));
    EXPECT_FALSE(html.contains(QStringLiteral("<!--5-->")));
    EXPECT_TRUE(
        html.endsWith(QStringLiteral("\t</TR>\r\n</TABLE>\r\n</BASEFONT>\r\n</BODY>\r\n</HTML>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    // The rows follow the grid from left to right and from top to bottom: 1 and 3 in row 0, then
    // partner 2 in W10 and child 4 in row 2.
    EXPECT_EQ(placements(), QStringList({QStringLiteral("1@1"), QStringLiteral("3@1"), QStringLiteral("2@1"),
                                         QStringLiteral("4@1")}));
    // Both lists in ctx track the pages and ancestors being worked on. They have to be empty again
    // after the run, or the next tree would start with leftovers.
    EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
    EXPECT_TRUE(ctx.colAncestorChain.isEmpty());
}

// Person 6 is in generation 3, the last box column of the page. Page 1 still shows the family box
// W12 below 6 but no children; the arrow in column 5 leads to page 6, which starts again with 6 in
// column 0 and shows 8 and 9.
TEST_F(DescTreeTest, APersonInTheLastColumnIsContinuedOnAPageOfItsOwn)
{
    // 1 + 2 -> 3; 3 + 5 -> 6 (in the last column); 6 + 7 -> 8, 9.
    for (qint32 id : {1, 2, 3, 5, 6, 7, 8, 9})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addFamily(11, 3, 5);
    addChild(11, 6);
    addFamily(12, 6, 7);
    addChild(12, 8);
    addChild(12, 9);
    ASSERT_EQ(build(1), 0);

    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral("P1 17 P3 17 P6 >"),
                                                    QStringLiteral("10 10 10 10 10 ."),
                                                    QStringLiteral("W10 19 W11 19 W12 ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    EXPECT_EQ(pages.value(QStringLiteral("6")), QStringList({
                                                    QStringLiteral("P6 17 P8 . . ."),
                                                    QStringLiteral("10 10 . . . ."),
                                                    QStringLiteral("W12 15 P9 . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    const QString first = page(QStringLiteral("1"));
    // The arrow cell of the first page links to the file of the continuation page, named after its
    // owner 6.
    EXPECT_TRUE(
        first.contains(QStringLiteral("\t\t<TD WIDTH=\"51\" >\r\n\t\t\t<A HREF=\"DescTree_1_6.html\">"
                                      "<IMG SRC=\"graphics/dtArrow.png\" ALT=\"Person's Descendants\" "
                                      "ALIGN=\"LEFT\" VSPACE=\"0\" BORDER=\"0\"></A>\r\n")))
        << first.toStdString();
    const QString second = page(QStringLiteral("6"));
    EXPECT_TRUE(second.contains(QStringLiteral("<TITLE>Descendants of  N6</TITLE>")));
    // The continuation page leads back as well: its trail starts with a link to the page of the
    // tree's head.
    EXPECT_TRUE(second.contains(QStringLiteral("<A HREF='DescTree_1_1.html'> N1</A>->")));
    // 6 and its wife 7 have their rows from page 1; the continuation page
    // adds the children only. The continuation page is written first.
    EXPECT_EQ(placements(), QStringList({QStringLiteral("8@6"), QStringLiteral("9@6"), QStringLiteral("1@1"),
                                         QStringLiteral("3@1"), QStringLiteral("6@1"), QStringLiteral("2@1"),
                                         QStringLiteral("5@1"), QStringLiteral("7@1")}));
    const std::vector<Indi2PageRow> stored = indi2PageRows();
    // An ASSERT, because the lines below read entries 0 and 7 and at() would throw on a shorter
    // vector.
    ASSERT_GE(stored.size(), 8u);
    // The chain runs from the person up to the head of the tree and crosses the page break: 8 is
    // on page 6, but the chain goes on through 6 and 3 to 1. AncestorId likewise names the head,
    // not the page owner.
    EXPECT_EQ(stored.at(0).AncestorChain, QStringLiteral("8|6|3|1"));
    EXPECT_EQ(stored.at(0).AncestorId, QStringLiteral("1"));
    EXPECT_EQ(stored.at(0).GenDisplayType, QStringLiteral("DescTree"));
    // Entry 7 is person 7, who came in by marriage and has no line of descent from the head, so
    // the chain is empty.
    EXPECT_EQ(stored.at(7).AncestorChain, QString());
    // The page owner is kept twice, in the loaded family and in the Indi table, and both have to
    // agree. Here the loaded rows are checked.
    EXPECT_EQ(ctx.family.Indi.text(row(8), QStringLiteral("PageOwnerId")), QStringLiteral("6"));
    EXPECT_EQ(ctx.family.Indi.text(row(7), QStringLiteral("PageOwnerId")), QStringLiteral("1"));
    platform::ado::Recordset owners;
    // Reads the same two owners back from the database. ORDER BY makes 7 come first with page 1,
    // then 8 with page 6.
    owners.open(QStringLiteral("SELECT Id, PageOwnerId FROM Indi WHERE Id IN (7, 8) ORDER BY Id"),
                store::session().cnnFamilyFile);
    ASSERT_FALSE(owners.eof());
    EXPECT_EQ(owners.value(QStringLiteral("PageOwnerId")).toString(), QStringLiteral("1"));
    owners.moveNext();
    ASSERT_FALSE(owners.eof());
    EXPECT_EQ(owners.value(QStringLiteral("PageOwnerId")).toString(), QStringLiteral("6"));
}

// With two generations a page there are four columns, and column 2 is already the last box column.
// Child 3 therefore gets an arrow and a page of its own, while 4 on that page gets none because no
// family follows.
TEST_F(DescTreeTest, EveryGenerationAfterTheFirstEndsAPageWithTwoGenerationsAPage)
{
    for (qint32 id : {1, 3, 4})
        person(id);
    // A null QVariant stands for a missing partner. Family 10 lacks the wife and family 11 the
    // husband, so both sides are covered.
    addFamily(10, 1, QVariant());
    addChild(10, 3);
    addFamily(11, QVariant(), 3);
    addChild(11, 4);
    ctx.intMaxGenOnPage = 2;
    ASSERT_EQ(build(1), 0);

    // Partnerless families: the person box alone, centred on the children.
    EXPECT_EQ(
        pages.value(QStringLiteral("1")),
        QStringList({QStringLiteral("P1 11 P3 >"), QStringLiteral(". . . ."), QStringLiteral(". . . .")}));
    EXPECT_EQ(
        pages.value(QStringLiteral("3")),
        QStringList({QStringLiteral("P3 11 P4 ."), QStringLiteral(". . . ."), QStringLiteral(". . . .")}));
}

// The families of one person hang below each other on a single line in column 0. Family 10 is
// centred on its three children in rows 0, 2 and 4, so W10 is in row 2; family 11 has no children
// and takes row 6, family 12 row 8.
TEST_F(DescTreeTest, SeveralFamiliesAFamilyWithoutChildrenAndThePartnerlessFamily)
{
    // 1 + 2 -> 3, 4, 5; 1 + 6 without children; 1 alone -> 7.
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addChild(10, 5);
    addFamily(11, 1, 6);
    addFamily(12, 1, QVariant(), {{QStringLiteral("Marriage_Place"), QStringLiteral("Lund")}});
    addChild(12, 7);
    ASSERT_EQ(build(1), 0);

    // A partnerless family gets a box here because other families stand above it; as a person's
    // sole family it would be merged into the person's own box. It is shown as W12 because the
    // missing partner is the wife.
    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral("P1 17 P3 . . ."),
                                                    QStringLiteral("10 10 . . . ."),
                                                    QStringLiteral("W10 12 P4 . . ."),
                                                    QStringLiteral("10 10 . . . ."),
                                                    QStringLiteral("10 18 P5 . . ."),
                                                    QStringLiteral("10 . . . . ."),
                                                    QStringLiteral("W11 . . . . ."),
                                                    QStringLiteral("10 . . . . ."),
                                                    QStringLiteral("W12 11 P7 . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    // The partnerless family's box names nobody.
    const QString html = page(QStringLiteral("1"));
    const qsizetype row = html.indexOf(QStringLiteral("<TR><!--8-->"));
    // indexOf() gives -1 when the row is missing, and the cut below would then start at the wrong
    // place, so the test stops here.
    ASSERT_GE(row, 0);
    // Cuts out the first cell of row 8, from its TR up to the first closing TD, so that the whole
    // box can be compared and not just searched.
    const QString box = html.mid(row, html.indexOf(QStringLiteral("</TD>"), row) - row);
    EXPECT_EQ(box, QStringLiteral("<TR><!--8-->\r\n\t\t<TD STYLE=\"background: #C0C0C0; border: 1pt black "
                                  "groove\">\r\n\t\t\t<FONT COLOR=\"#000000\" >\r\n\t\t\t<DIV "
                                  "ALIGN=\"CENTER\">Married in Lund</DIV>\r\n\t\t\t</FONT>\r\n\t\t"));
    // A missing partner read as a number is 0. An anchor or a link with 0 would mean that the box
    // had been treated as if it named a person.
    EXPECT_FALSE(html.contains(QStringLiteral("<A NAME=\"0\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("PersPage_0")));
}

TEST_F(DescTreeTest, TheLastChildAboveTheFamilyRowStillHangsOnTheLine)
{
    // 1 + 2 -> 3, 4; 4 has three families, so the family row of 1 falls
    // below 4's box.
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 4, 5);
    addFamily(12, 4, 6);
    addFamily(13, 4, 7);
    ASSERT_EQ(build(1), 0);

    // Without the stub at row 2 the line would break beside 4's box.
    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral(". 17 P3 . . ."),
                                                    QStringLiteral(". 10 . . . ."),
                                                    QStringLiteral("P1 14 P4 . . ."),
                                                    QStringLiteral("10 10 10 . . ."),
                                                    QStringLiteral("W10 19 W11 . . ."),
                                                    QStringLiteral(". . 10 . . ."),
                                                    QStringLiteral(". . W12 . . ."),
                                                    QStringLiteral(". . 10 . . ."),
                                                    QStringLiteral(". . W13 . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
}

// Family 10 goes as a whole because partner 2 is living, and with it child 3, although 3 is dead.
// In family 11 just the living child 5 is dropped and 4 stays.
TEST_F(DescTreeTest, HiddenLivingPersonsLeaveTheirFamiliesAndBranchesOut)
{
    person(1);
    living(2);
    person(3);
    person(4);
    living(5);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addFamily(11, 1, QVariant());
    addChild(11, 5);
    addChild(11, 4);
    ctx.intHideLiving = 1;
    ASSERT_EQ(build(1), 0);

    // With family 10 gone, the partnerless family 11 is the only one left, so it needs no box and
    // P1 is joined straight to P4.
    EXPECT_EQ(pages.value(QStringLiteral("1")),
              QStringList({QStringLiteral("P1 11 P4 . . ."), QStringLiteral(". . . . . ."),
                           QStringLiteral(". . . . . .")}));
    EXPECT_EQ(placements(), QStringList({QStringLiteral("1@1"), QStringLiteral("4@1")}));
    EXPECT_FALSE(ctx.work.isUnique(2));
    EXPECT_FALSE(ctx.work.isUnique(3));
}

// Living persons are shown here, since intHideLiving is not set, but without their private dates.
// A marriage counts as private as soon as one partner is living: 2020 with 2 is left out, 1930
// between the dead 1 and 4 is printed.
TEST_F(DescTreeTest, PrivateItemsOfLivingPersonsAndTheirFamiliesAreLeftOut)
{
    person(1, {{QStringLiteral("BIRT_Date"), QStringLiteral("1 JAN 1900")}});
    living(2);
    living(3);
    person(4);
    addFamily(10, 1, 2, {{QStringLiteral("Marriage_Date"), QStringLiteral("2020")}});
    addChild(10, 3);
    addFamily(11, 1, 4, {{QStringLiteral("Marriage_Date"), QStringLiteral("1930")}});
    ASSERT_EQ(build(1), 0);

    const QString html = page(QStringLiteral("1"));
    // The stored "1 JAN 1900" is printed as "1 Jan 1900", so the expected text differs from the
    // input in its letter case.
    EXPECT_TRUE(html.contains(QStringLiteral("<DIV ALIGN=\"CENTER\">Born  1 Jan 1900</DIV>")));
    EXPECT_FALSE(html.contains(QStringLiteral("2001")));
    EXPECT_TRUE(html.contains(QStringLiteral("<DIV ALIGN=\"CENTER\">Married  1930</DIV>")));
    EXPECT_FALSE(html.contains(QStringLiteral("2020")));
    // The names of the living stay visible, which shows that the boxes were written and that the
    // missing years were left out on purpose.
    EXPECT_TRUE(html.contains(QStringLiteral("<A NAME=\"2\"></A> N2</B>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<B> N3</B>")));
}

// A head without families gives no tree, and the answer to the question decides between two result
// codes. Both answers run through the same loop on the same data.
TEST_F(DescTreeTest, ATreeHeadWithoutFamiliesAsksWhetherToGoOn)
{
    person(1);
    const std::pair<platform::Answer, int> cases[] = {{platform::Answer::OK, result::FamilylessGoOn},
                                                      {platform::Answer::Cancel, result::FamilylessStop}};
    for (const auto &[answer, expected] : cases) {
        // Clearing comes before the answer is prepared, so that each round counts exactly one
        // prompt of its own.
        ui->clear();
        ui->answer(answer);
        EXPECT_EQ(build(1), expected);
        ASSERT_EQ(ui->prompts().size(), 1u);
        const testsupport::Prompt &prompt = ui->last();
        EXPECT_EQ(prompt.title, QStringLiteral("Family-less Ancestor"));
        EXPECT_EQ(prompt.buttons(), platform::mb::OKCancel);
        EXPECT_EQ(prompt.icon(), platform::mb::Question);
        EXPECT_EQ(prompt.text,
                  QStringLiteral("Can't build the tree because the selected ancestor, \r\n\r\nN1\r\n\r\n"
                                 "has no families. \r\n\r\nClick OK to continue building web pages, "
                                 "Cancel to abort the operation"));
        // Both answers have to leave ctx as clean as a finished tree does. pages stays empty
        // because the run ends before a grid is handed to the callback.
        EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
        EXPECT_TRUE(ctx.colPageOwnerNames.isEmpty());
        EXPECT_TRUE(ctx.colAncestorChain.isEmpty());
        EXPECT_TRUE(pages.isEmpty());
        // The page keeps its head.
        EXPECT_TRUE(
            page(QStringLiteral("1")).endsWith(QStringLiteral("<BASEFONT FACE=\"Times New Roman\">\r\n")));
    }
}

// Person 3 is linked to family 98, which has no record. The fault lies one generation below the
// head, so the result code has to travel up through the branch of 1 before build() returns it.
TEST_F(DescTreeTest, AMissingFamilyRecordStopsTheTreeWithAMessage)
{
    person(1);
    person(2);
    person(3);
    addFamily(10, 1, 2);
    addChild(10, 3);
    insert(QStringLiteral("Spouse2Fam"), {{QStringLiteral("SpouseId"), 3}, {QStringLiteral("FamId"), 98}});
    ui->answer(platform::Answer::OK);
    EXPECT_EQ(build(1), result::MissingFamily);

    const testsupport::Prompt &prompt = ui->last();
    EXPECT_EQ(prompt.title, QStringLiteral("Missing family record"));
    EXPECT_EQ(prompt.icon(), platform::mb::Critical);
    // Only the start of the message is compared. The record number appears twice, once as plain
    // text and once in the GEDCOM line to look for.
    EXPECT_TRUE(prompt.text.startsWith(
        QStringLiteral("Error: Could not find family record # 98.\r\n\r\n"
                       "Please check your GEDCOM file for line\r\n\r\n0 @F98@ FAM\r\n")))
        << prompt.text.toStdString();
    // Nothing may be left of the stopped tree: no grid, no placement row, not even for persons 1
    // and 2, and no entry in the working lists.
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(indi2PageRows().empty());
    EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
    EXPECT_TRUE(ctx.colAncestorChain.isEmpty());
}

// Person 3 alone has an address, so the test can tell that the icons go to the right box.
TEST_F(DescTreeTest, ABoxCarriesThePersonsMailAndWebIcons)
{
    for (qint32 id : {1, 2, 3})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    insert(QStringLiteral("WebAddr"), {{QStringLiteral("Id"), 3},
                                       {QStringLiteral("Email1"), QStringLiteral("n3@x.org")},
                                       {QStringLiteral("WebPage"), QStringLiteral("x.org/n3")}});
    ASSERT_EQ(build(1), 0);
    const QString html = page(QStringLiteral("1"));
    EXPECT_TRUE(html.contains(QStringLiteral("\t\t\t<DIV ALIGN=\"CENTER\"><A HREF=\"mailto:n3@x.org\"><IMG "
                                             "SRC=\"graphics/email.gif\"")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<A HREF=\"http://x.org/n3\" TARGET=\"_blank\">")));
    // Comparing the two truth values checks both directions at once: the row of 3 must contain the
    // address and the rows of 1 and 2 must not.
    for (const Indi2PageRow &row : indi2PageRows())
        EXPECT_EQ(row.Links2Info.contains(QStringLiteral("mailto:n3@x.org")), row.IndiId == 3) << row.IndiId;
}

// Both kinds of repetition end in a duplicate box with no descendants below it: child 3 listed
// twice in one family gives D3 in row 4, and head 1 as a child of 3 gives D1. Without that stop
// the descent 1, 3, 1 would never end.
TEST_F(DescTreeTest, APersonMetAgainIsADuplicateAndEveryLoopEnds)
{
    // 1 + 2 -> 3 twice; 3 + 4 -> 1, the head as its own descendant.
    for (qint32 id : {1, 2, 3, 4})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 3);
    addFamily(11, 3, 4);
    addChild(11, 1);
    // Four generations a page keep D1 in column 4 away from the last box column, so the test is
    // about duplicates and not about continuation pages.
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(build(1), 0);

    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral("P1 17 P3 17 D1 . . ."),
                                                    QStringLiteral("10 10 10 10 . . . ."),
                                                    QStringLiteral("W10 13 W11 19 . . . ."),
                                                    QStringLiteral(". 10 . . . . . ."),
                                                    QStringLiteral(". 18 D3 . . . . ."),
                                                    QStringLiteral(". . . . . . . ."),
                                                    QStringLiteral(". . . . . . . ."),
                                                }));
    EXPECT_TRUE(ctx.work.duplicatesAlreadyFound(1));
    EXPECT_TRUE(ctx.work.duplicatesAlreadyFound(3));
    const QString html = page(QStringLiteral("1"));
    // A duplicate box carries the name and a link to the main entry, file name and anchor
    // together, even when that entry is on the same page.
    EXPECT_TRUE(
        html.contains(QStringLiteral("\t\t\t<B><DIV ALIGN=\"CENTER\"> N1</DIV ></B>\r\n"
                                     "\t\t\t<DIV ALIGN=\"CENTER\"><A HREF=\"DescTree_1_1.html#1\">Click here "
                                     "for main entry of this person.</A></DIV >\r\n")));
}

// The two ways of reaching 8 meet on one page. The box W12 beside 6 is her main entry and has the
// anchor; the box D8 below 4 just links to it, and child 9 is not drawn a second time.
TEST_F(DescTreeTest, APartnerPlacedBeforeIsADuplicateBoxLinkingToItsPlace)
{
    // Cousins 6 and 8 marry: 8 stands first as 6's wife, then as 4's child.
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7, 9})
        person(id);
    person(8, {{QStringLiteral("GivenName"), QStringLiteral("<script>alert('x')</script> & \"Ørsted\"")}});
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 5);
    addChild(11, 6);
    addFamily(12, 6, 8);
    addChild(12, 9);
    addFamily(13, 4, 7);
    addChild(13, 8);
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(build(1), 0);

    const QString grid = pages.value(QStringLiteral("1")).join(u'\n');
    EXPECT_TRUE(grid.contains(QStringLiteral("D8"))) << grid.toStdString();
    EXPECT_TRUE(grid.contains(QStringLiteral("W12")));
    EXPECT_EQ(grid.count(QStringLiteral("P9")), 1);
    EXPECT_TRUE(ctx.work.duplicatesAlreadyFound(8));
    const QString html = page(QStringLiteral("1"));
    // In the text of a box "<", ">" and "&" are escaped, while quotes stay as they are. The Ø also
    // shows that the page is written and read as UTF-8.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"Ørsted\"")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<A HREF=\"DescTree_1_1.html#8\">")));
    // Her row as 6's wife, and the row of her descent from 4, which leads to
    // the same main entry.
    QStringList rowsOf8;
    for (const Indi2PageRow &row : indi2PageRows())
        if (row.IndiId == 8)
            rowsOf8 << row.PageOwnerId + u' ' + row.AncestorChain;
    // Sorted because the order of the two rows depends on where the boxes land in the grid. The
    // row as a wife has an empty chain, "1 ", and comes before the row by descent, "1 8|4|1".
    rowsOf8.sort();
    EXPECT_EQ(rowsOf8, QStringList({QStringLiteral("1 "), QStringLiteral("1 8|4|1")}));
}

// Wife 9 marries son 3 and then son 4: their son 6 stands below the second
// family, whose box is her duplicate box.
TEST_F(DescTreeTest, ThePartnerOfTwoDescendantsListsTheChildrenOfBothFamilies)
{
    for (qint32 id : {1, 2, 3, 4, 5, 6, 9})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 9);
    addChild(11, 5);
    addFamily(12, 4, 9);
    addChild(12, 6);
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(build(1), 0);

    // Being a duplicate ends a repeated person, not the family: D9 in row 6 still has its line to
    // P6, because 6 was not placed with family 11. The children of 10 cover rows 0 to 6, which
    // puts W10 in row 3 and P1 in row 1.
    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral(". 17 P3 17 P5 . . ."),
                                                    QStringLiteral("P1 10 10 10 . . . ."),
                                                    QStringLiteral("10 10 W11 19 . . . ."),
                                                    QStringLiteral("W10 13 . . . . . ."),
                                                    QStringLiteral(". 18 P4 17 P6 . . ."),
                                                    QStringLiteral(". . 10 10 . . . ."),
                                                    QStringLiteral(". . D9 19 . . . ."),
                                                    QStringLiteral(". . . . . . . ."),
                                                    QStringLiteral(". . . . . . . ."),
                                                }));
    // The duplicate box still leads to her main entry; 6 is placed once.
    EXPECT_TRUE(page(QStringLiteral("1")).contains(QStringLiteral("<A HREF=\"DescTree_1_1.html#9\">")));
    // The expression is anchored so that it picks rows of person 6 and no row of another person
    // whose page or id merely contains a 6.
    EXPECT_EQ(placements().filter(QRegularExpression(QStringLiteral("^6@"))),
              QStringList{QStringLiteral("6@1")});
}

// 5 (a granddaughter) marries her cousin 6, who is placed first as her
// husband; his other family, with 8, has its son 9 below his duplicate box,
// and on a continuation page when he stands in the page's last column.
// 3 names by FAMS the family of 6 and 7 too: it is no marriage of his, and
// no box of it stands below him.
TEST_F(DescTreeTest, AFamilyOfTwoOthersThatADescendantNamesIsNotHis)
{
    for (qint32 id = 1; id <= 8; ++id)
        person(id);
    addFamilyOfTwoOthersNamedByADescendant();
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(build(1), 0);

    const QStringList expected = {
        QStringLiteral("P1 17 P3 17 P5 . . ."), QStringLiteral("10 10 10 10 . . . ."),
        QStringLiteral("W1 19 W2 19 . . . ."),  QStringLiteral(". . . . . . . ."),
        QStringLiteral(". . . . . . . ."),
    };
    EXPECT_EQ(pages.value(QStringLiteral("1")), expected);
    const QString text = page(QStringLiteral("1"));
    // The "<" after the name keeps N6 from matching a longer name such as N60. None of the three
    // may appear, neither as a box nor as a partner.
    for (const qint32 id : {6, 7, 8})
        EXPECT_FALSE(text.contains(QStringLiteral("N%1<").arg(id))) << id;
    EXPECT_EQ(placedPersons(), treeOfTwoOthersNamedByADescendant());
}

TEST_F(DescTreeTest, ADescendantFirstPlacedAsAPartnerGetsHisOtherFamiliesAfterHisDuplicate)
{
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21})
        person(id);
    addCousinWithASecondFamily();
    ctx.intMaxGenOnPage = 4;
    ASSERT_EQ(build(1), 0);

    const QStringList grid = pages.value(QStringLiteral("1"));
    // H30 is a family whose partner is the husband: 6 stands in it beside 5, with their child 7.
    // When 6 is reached again as a child of 4 he becomes D6, and just W31 with child 9 follows
    // below him, since family 30 is already drawn.
    EXPECT_EQ(grid, QStringList({
                        QStringLiteral(". 17 P3 17 P5 17 P7 ."),
                        QStringLiteral("P1 10 10 10 10 10 . ."),
                        QStringLiteral("10 10 W13 19 H30 19 . ."),
                        QStringLiteral("W10 13 . . . . . ."),
                        QStringLiteral(". 18 P4 17 D6 17 P9 ."),
                        QStringLiteral(". . 10 10 10 10 . ."),
                        QStringLiteral(". . W14 19 W31 19 . ."),
                        QStringLiteral(". . . . . . . ."),
                        QStringLiteral(". . . . . . . ."),
                    }));
    EXPECT_EQ(grid.join(u' ').count(QStringLiteral("P9")), 1);
    EXPECT_EQ(grid.join(u' ').count(QStringLiteral("P7")), 1);
    QStringList rowsOf6;
    for (const Indi2PageRow &row : indi2PageRows())
        if (row.IndiId == 6)
            rowsOf6 << row.PageOwnerId + u' ' + row.AncestorChain;
    rowsOf6.sort();
    // Two rows for 6, both on page 1: one as the husband in H30 without a chain, one by his
    // descent through 4.
    EXPECT_EQ(rowsOf6, QStringList({QStringLiteral("1 "), QStringLiteral("1 6|4|1")}));

    // Three generations a page: 6 is in the last column and goes on on his
    // own page, with the family that was not written yet only.
    pages.clear();
    ctx.intMaxGenOnPage = 3;
    ASSERT_EQ(build(1), 0);
    // Now both 5 and 6 stand in the last box column and each gets an arrow. The family boxes stay
    // on page 1, the children 7 and 9 move to continuation pages.
    EXPECT_EQ(pages.value(QStringLiteral("1")), QStringList({
                                                    QStringLiteral(". 17 P3 17 P5 >"),
                                                    QStringLiteral("P1 10 10 10 10 ."),
                                                    QStringLiteral("10 10 W13 19 H30 ."),
                                                    QStringLiteral("W10 13 . . . ."),
                                                    QStringLiteral(". 18 P4 17 D6 >"),
                                                    QStringLiteral(". . 10 10 10 ."),
                                                    QStringLiteral(". . W14 19 W31 ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    // On his own page 6 is drawn as P6, not as a duplicate, and the page holds family 31 alone.
    EXPECT_EQ(pages.value(QStringLiteral("6")), QStringList({
                                                    QStringLiteral("P6 17 P9 . . ."),
                                                    QStringLiteral("10 10 . . . ."),
                                                    QStringLiteral("W31 19 . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                    QStringLiteral(". . . . . ."),
                                                }));
    EXPECT_TRUE(page(QStringLiteral("1")).contains(QStringLiteral("<A HREF=\"DescTree_1_6.html\">")));
    // Having a page of his own does not move him: his main entry stays where he was placed first,
    // on page 1.
    EXPECT_EQ(ctx.family.Indi.text(row(6), QStringLiteral("PageOwnerId")), QStringLiteral("1"));
}

// Every descendant within the limit by his shortest line has his box, in
// the column of the generation where his family stands.
class DescTreeDeepFirst : public DescTreeTest,
                          public ::testing::WithParamInterface<sitetest::DeepFirstShape> {};

TEST_P(DescTreeDeepFirst, PlacesEveryDescendantWithinTheLimitWhereHisFamilyStands)
{
    const sitetest::DeepFirstShape &shape = GetParam();
    addShape(shape, [&](qint32 id) { person(id); });
    // Nine generations a page are meant to leave the limit to intMaxTotalGens, because the checks
    // below read the grid of page 1 alone.
    ctx.intMaxGenOnPage = 9;
    ctx.intMaxTotalGens = shape.intMaxTotalGens;
    ASSERT_EQ(build(1), 0);
    const QStringList grid = pages.value(QStringLiteral("1"));
    for (const auto &[id, chain] : shape.chains) {
        EXPECT_EQ(chainsOf(id), QStringList({chain})) << id;
        QList<qsizetype> columns;
        // Splitting the row first makes indexOf() compare whole cells, so P1 does not match P10.
        // Persons placed first as a partner are looked for as D, the others as P.
        for (const QString &row : grid)
            if (const qsizetype at = row.split(u' ').indexOf(
                    (shape.placedFirstAsSpouse(id) ? QStringLiteral("D%1") : QStringLiteral("P%1")).arg(id));
                at >= 0)
                columns << at;
        // Comparing with a list of one entry checks the number of boxes and their place together.
        // Generation 1 belongs in column 0 and generation 3 in column 4; a box missing or present
        // in two rows fails.
        EXPECT_EQ(columns, QList<qsizetype>({2 * (sitetest::GenerationOf(chain) - 1)})) << id;
    }
    const QString html = page(QStringLiteral("1"));
    // However often a person is met, the page may hold one anchor for that person, or links to the
    // main entry would be ambiguous.
    for (const qint32 id : shape.persons)
        EXPECT_EQ(html.count(QStringLiteral("<A NAME=\"%1\">").arg(id)), 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DescTreeDeepFirst, ::testing::ValuesIn(sitetest::DeepFirstShapes()),
                         sitetest::ShapeName);

// Continuation pages are finished before the page that leads to them, so what page 3 places first
// is already taken when page 1 is written.
TEST_F(DescTreeTest, APartnerFirstMetOnAContinuationPageHasItsRowThere)
{
    // 3 continues on a page of his own; his second wife 6 is met there
    // first and then again as the wife of their son 7, so the page before
    // shows her as a duplicate box that leads to 3's page.
    for (qint32 id : {1, 2, 3, 4, 5, 6, 7})
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addFamily(11, 3, 4);
    addChild(11, 5);
    addFamily(12, 3, 6);
    addChild(12, 7);
    addFamily(13, 7, 6);
    ctx.intMaxGenOnPage = 2;
    ASSERT_EQ(build(1), 0);

    // The link names the page of 3 and not page 1. A duplicate link built from the current page
    // would point to an anchor that is not there.
    EXPECT_TRUE(page(QStringLiteral("1")).contains(QStringLiteral("DescTree_1_3.html#6\">Click here")));
    EXPECT_TRUE(page(QStringLiteral("3")).contains(QStringLiteral("<A NAME=\"6\"></A>")));
    EXPECT_EQ(placements().filter(QRegularExpression(QStringLiteral("^6@"))),
              QStringList({QStringLiteral("6@3")}));
    // The first wife stands beside 3 on both pages and has her row from the first.
    EXPECT_EQ(placements().filter(QRegularExpression(QStringLiteral("^4@"))),
              QStringList({QStringLiteral("4@1")}));
}

TEST_F(DescTreeTest, APartnerMetFirstOnAContinuationPageIsADuplicateThereTheSecondTime)
{
    // 7 continues on a page of his own, where 14 is met first as the wife
    // of his son 13 and then as his own second wife.
    for (const qint32 id : {1, 2, 7, 10, 13, 14, 22})
        person(id);
    addWifeOfFatherAndSon();
    ctx.intMaxGenOnPage = 2;
    ASSERT_EQ(build(1), 0);

    // Exactly one anchor on each page: the second box of 14 on page 7 must be a duplicate without
    // an anchor, and page 1 must have its own single one.
    EXPECT_EQ(page(QStringLiteral("7")).count(QStringLiteral("<A NAME=\"14\">")), 1);
    EXPECT_EQ(page(QStringLiteral("1")).count(QStringLiteral("<A NAME=\"14\">")), 1);
}

// Calls BuildDescTreeBranch directly, since build() gives no way to pass in a writer of one's own.
// The first write already throws, before any row of the tree is reached.
TEST_F(DescTreeTest, APageHeadThatCannotBeWrittenEndsTheTreeAtOnce)
{
    person(1);
    person(2);
    addFamily(10, 1, 2);
    // build() would do this; here the family has to be loaded by hand before the branch is built.
    loadFamily();
    class Refusing : public platform::app::TextWriter {
    public:
        // Throws on whatever is written, so the error arises in the page head. The branch has to
        // catch it, show a message and turn it into a result code rather than let it escape.
        void write(const QString &) override { throw platform::Error(5, QStringLiteral("No such letters")); }
    } refusing;
    TreePage writer(refusing);
    ui->answer(platform::Answer::OK);
    DescTreeGrid cells;
    int next = 0;
    int top = 0;
    int bottom = 0;
    QList<qint32> chain;
    EXPECT_EQ(BuildDescTreeBranch(ctx, 1, 1, writer, true, ctx.outputFolder, cells, next, top, bottom,
                                  QStringLiteral("N1"), chain),
              result::CannotWriteName);
    EXPECT_EQ(ui->last().title, QStringLiteral("Cannot write name"));
    // The owner and the ancestor chain have to be taken back on this way out too, although the
    // branch ended early.
    EXPECT_TRUE(ctx.colPageOwnerIds.isEmpty());
    EXPECT_TRUE(chain.isEmpty());
}

// The families are chosen so that the two pages, of 1 and of 9, together need each picture in the
// list below, the arrow included.
TEST_F(DescTreeTest, EveryLinePieceAndTheArrowArePicturesOfTheGraphicsFolder)
{
    // 1 + 2 -> 3, 4; 1 + 5 -> 6, 7; 3 + 8 -> 9 (last column); 9 + 10 -> 11, 12.
    for (qint32 id = 1; id <= 12; ++id)
        person(id);
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 1, 5);
    addChild(11, 6);
    addChild(11, 7);
    addFamily(12, 3, 8);
    addChild(12, 9);
    addFamily(13, 9, 10);
    addChild(13, 11);
    addChild(13, 12);
    ASSERT_EQ(build(1), 0);

    QSet<QString> used;
    for (const QString &owner : pages.keys()) {
        const QString html = page(owner);
        // Matches just the pictures whose names begin with "dt", so other pictures in the same
        // folder, such as the mail icon, do not enter the set.
        static const QRegularExpression named(QStringLiteral("graphics/(dt[A-Za-z]+\\.(?:png|gif))"));
        for (auto it = named.globalMatch(html); it.hasNext();)
            used << it.next().captured(1);
    }
    const QStringList all = {QStringLiteral("dtVertLineNarr.png"), QStringLiteral("dtBlackPixel.gif"),
                             QStringLiteral("dtTeeUp.png"),        QStringLiteral("dtTeeDown.png"),
                             QStringLiteral("dtGamma.png"),        QStringLiteral("dtEll.png"),
                             QStringLiteral("dtNun.png"),          QStringLiteral("dtArrow.png")};
    // Comparing sets works in both directions: a listed picture that no page uses fails, and so
    // does a used one that is not in the list.
    EXPECT_EQ(used, QSet<QString>(all.cbegin(), all.cend()));
    const QDir graphics(QStringLiteral(KELVORAN_SOURCE_DIR "/graphics"));
    for (const QString &name : all) {
        // Loads each picture from the source folder. QImage is null when the file is missing or
        // cannot be decoded, so a wrong name or a damaged file shows here.
        QImage picture(graphics.filePath(name));
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
    }
}

// The unknown partner is treated like a missing one and the unknown child is skipped, so family 10
// shrinks to a partnerless family with child 3 and needs no box of its own.
TEST_F(DescTreeTest, IdsThatNameNobodyLeaveNoBoxAndNoBrokenOne)
{
    // Family 10 names partner 50 and child 51, neither in the file.
    person(1);
    person(3);
    addFamily(10, 1, 50);
    addChild(10, 51);
    addChild(10, 3);
    ASSERT_EQ(build(1), 0);

    EXPECT_EQ(pages.value(QStringLiteral("1")),
              QStringList({QStringLiteral("P1 11 P3 . . ."), QStringLiteral(". . . . . ."),
                           QStringLiteral(". . . . . .")}));
    EXPECT_EQ(placements(), QStringList({QStringLiteral("1@1"), QStringLiteral("3@1")}));
    // The search includes the quotes, as an anchor would have them. Child 51 cannot be looked for
    // in this way, because line cells carry WIDTH="51".
    EXPECT_FALSE(page(QStringLiteral("1")).contains(QStringLiteral("\"50\"")));
}

} // namespace

// The colour is text from the setup and must not be read as a pattern. If the HTML were put
// together by repeated arg() calls, a later value would land in the "%1" or "%2" of the colour.
TEST_F(DescTreeTest, ThePageColourStandsAsItIsBehindEveryLinePiece)
{
    // 1 + 2 -> 3, 4, 5: corners, a tee and lines behind the children.
    for (qint32 id = 1; id <= 5; ++id)
        person(id);
    addFamily(10, 1, 2);
    for (qint32 child = 3; child <= 5; ++child)
        addChild(10, child);
    // Setup text that looks like the placeholders of a formatted string.
    ctx.strPageBgColor = QStringLiteral("%1%2");
    ASSERT_EQ(build(1), 0);

    const QString html = page(QStringLiteral("1"));
    // Allows for one or more spaces after the colon, since the cells with a background picture
    // have two. The value ends at a space, a semicolon or a quote.
    static const QRegularExpression colour(QStringLiteral("background: +([^ ;\"]*)"));
    // The boxes have the cells' colour, every other cell the page's.
    int pieces = 0;
    for (auto it = colour.globalMatch(html); it.hasNext();) {
        const QString found = it.next().captured(1);
        if (found == QLatin1String("#C0C0C0"))
            continue;
        EXPECT_EQ(found, QStringLiteral("%1%2"));
        ++pieces;
    }
    // Makes sure that the loop has really compared something; with no matching cell it would pass
    // without a single check.
    EXPECT_GE(pieces, 3);
    EXPECT_TRUE(
        html.contains(QStringLiteral("background: %1%2; margin: 0pt; padding: 0pt\"><IMG SRC=\"graphics/")));
}
