/*
 * Checks, character for character, the HTML that the tree page blocks build from a shared context:
 * indent dots, ordinals, person and spouse lines, page head and page tail. A fixture sets up three
 * persons, two families, page settings and an item list, and tests adjust ctx before they call a
 * builder. The line builders return their text, while head and tail write to a TextWriter, so a
 * writer that throws can show how failures are reported. The last test sends values full of markup
 * down the same path, from the person's texts to the lines and the head.
 */
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "site/trees/page_blocks.h"
#include "site/trees/person_texts.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;
using sitetest::item;

namespace {

// Items with this table name read the person's columns, those with Fam read the family's.
const QString Indi = QStringLiteral("Indi");
// Opening of an expected line. In the spouse headers below, the second line goes without the NOBR
// in the cases from the fifth marriage on.
const QString Start = QStringLiteral("<BR><NOBR><FONT SIZE=\"-1\">");

class PageBlocksTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Anna")},
                      {QStringLiteral("Surname"), QStringLiteral("Berg")},
                      {QStringLiteral("DEAT_Date"), QStringLiteral("1970")}});
        // PageOwnerId matters to the duplicate line, whose link goes to Outline_5_7.html. Carl has
        // no death date; the privacy test sets his living state in ctx and leaves this record
        // alone.
        addPerson(2, {{QStringLiteral("GivenName"), QStringLiteral("Carl")},
                      {QStringLiteral("Surname"), QStringLiteral("Lund")},
                      {QStringLiteral("BIRT_Date"), QStringLiteral("2 FEB 1901")},
                      {QStringLiteral("PageOwnerId"), QStringLiteral("7")}});
        // Tags sit in the given name, an ampersand and quotes in the surname and a closing script
        // tag in the birth place, so both the name text and the item text carry characters that
        // HTML or a script string would take as its own.
        addPerson(3, {{QStringLiteral("GivenName"), QStringLiteral("<script>alert('x')</script>")},
                      {QStringLiteral("Surname"), QStringLiteral("Smith & \"Sons\"")},
                      {QStringLiteral("BIRT_Place"), QStringLiteral("</script>")}});
        addFamily(10, 2, 1,
                  {{QStringLiteral("Marriage_Place"), QStringLiteral("Oslo")},
                   {QStringLiteral("_MSTAT"), QStringLiteral("divorced")}});
        addFamily(11, 3, 1);
        // Comes after the persons and families are added, since the tests then reach them through
        // row() and ctx.family.famRow().
        loadFamily();
        // Tree number 5 shows up in file names such as Outline_5_12.html, and 4 generations to a
        // page is what gives generation 8 its 33 dots.
        ctx.intTreeNumber = 5;
        ctx.intMaxGenOnPage = 4;
        // The file names count from 00, so icon 10 is icons_tree_09.gif in the page head.
        ctx.strTreeIconFile = TreeIconFile(10);
        // The texts follow the order of this list, and tests address it by position: rows 0 and 1
        // are the name parts, rows 1 and 2 the surname and the birth. Kind n gives a name part, dp
        // joins the _Date and _Place columns of its code, and r takes the column named by the code
        // itself. The comma is the surname item's closing text, so it stands inside the bold name
        // and goes when that item goes.
        ctx.items.rows = {
            item(QStringLiteral("GivenName"), QStringLiteral("n"), Indi),
            item(QStringLiteral("Surname"), QStringLiteral("n"), Indi, {}, {}, QStringLiteral(",")),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), Indi, QStringLiteral("Born"),
                 QStringLiteral("in")),
            item(QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam"),
                 QStringLiteral("Married"), QStringLiteral("in")),
            item(QStringLiteral("_MSTAT"), QStringLiteral("r"), QStringLiteral("Fam"),
                 QStringLiteral("Status:")),
        };
    }

    // Carl's line as Anna's husband in family 10, in generation 2, which gives 1 * 8 + 1 = 9 dots.
    // Items and switches are read from ctx during the call, so a test that changes ctx has to call
    // this again to see the effect.
    SpouseLine carl(int marriage, bool duplicate = false)
    {
        return BuildSpouseLine(ctx, 2, marriage, QStringLiteral("Husband"), QStringLiteral(" Anna Berg"),
                               false, duplicate, row(2), ctx.family.famRow(10));
    }
};

// Throws on the first write with the number it was given, so a test can see how WriteTreePageHead
// sorts errors by number without needing a real disk to fail.
class RefusingWriter : public platform::app::TextWriter {
public:
    explicit RefusingWriter(int number) : m_number(number) {}
    void write(const QString &) override { throw platform::Error(m_number, QStringLiteral("Disk full")); }

private:
    int m_number;
};

} // namespace

TEST(TreePageIndent, DotsFollowTheGenerationOnItsPage)
{
    struct Case {
        int gen;
        bool root;
        int count;
    };
    // On the first page generations 1 to 4 stand 0 to 3 steps in. Later pages start at one step
    // instead: generations 5 to 8 give 1 to 4, and 9 is back at 1. A root stands at the margin
    // whatever its generation, as 8 with root set shows.
    const Case cases[] = {{1, false, 0}, {2, false, 1}, {4, false, 3}, {5, false, 1},
                          {7, false, 3}, {8, false, 4}, {8, true, 0},  {9, false, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(IndentCount(c.gen, 4, c.root), c.count) << c.gen;
        // A step is eight dots, and one more dot is there from the start, so a count of 0 still
        // gives a single dot and not an empty text.
        EXPECT_EQ(IndentDots(c.gen, 4, c.root), QString(c.count * 8 + 1, u'.')) << c.gen;
    }
    // The same rule as plain numbers, 3 * 8 + 1 and 4 * 8 + 1, independent of the formula in the
    // loop.
    EXPECT_EQ(IndentDots(7, 4, false).size(), 25);
    EXPECT_EQ(IndentDots(8, 4, false).size(), 33);
}

TEST(TreePageOrdinal, EndsAsEnglishCountsThem)
{
    // The last digit picks the ending, except that 11, 12 and 13 take th. 111 shows that the
    // exception goes by the last two digits, and 101 that it ends there.
    const std::pair<int, const char *> cases[] = {{2, "2nd"},   {3, "3rd"},   {4, "4th"},     {5, "5th"},
                                                  {11, "11th"}, {12, "12th"}, {13, "13th"},   {21, "21st"},
                                                  {22, "22nd"}, {23, "23rd"}, {111, "111th"}, {101, "101st"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(Ordinal(n), QString::fromLatin1(text));
}

TEST_F(PageBlocksTest, ADescendantsLineWithAndWithoutPersonalPages)
{
    const QString links = QStringLiteral("<A HREF=\"PicList1.html\"><IMG SRC=\"graphics/photo.gif\"></A>");
    // Generation 1 gives one dot. Without personal pages a plain blank stands where the link would
    // open. The two blanks before Born are one from the line and one that leads the item text. The
    // anchor carries the person's id, which is what a duplicate elsewhere links to, and the link
    // icons follow it unchanged.
    EXPECT_EQ(
        BuildPersonLine(ctx, 1, QStringLiteral(" Anna Berg,"), QStringLiteral(" Born in Boston"), 1, false,
                        false, QStringLiteral("1"), links, QStringLiteral("NoLink")),
        Start + QStringLiteral(".<B>1</B>&nbsp;&nbsp; <B> Anna Berg,</B>  Born in Boston<A NAME=\"1\"></A>") +
            links + QStringLiteral("</FONT>"));

    ctx.blnPersPages = true;
    // The link to the personal page wraps the bold name and takes the blank's place, and an empty
    // item text adds no blank of its own. A page name other than NoLink puts the descendants' icon
    // after the anchor.
    EXPECT_EQ(
        BuildPersonLine(ctx, 8, QStringLiteral(" Anna"), QString(), 1, false, false, QStringLiteral("1"),
                        QString(), QStringLiteral("Outline_5_1.html")),
        Start + QString(33, u'.') +
            QStringLiteral("<B>8</B>&nbsp;&nbsp;<A HREF = \"PersPage_1.html\" TITLE=\"This Individual's "
                           "Personal Page\"><B> Anna</B></A><A NAME=\"1\"></A>"
                           "<A HREF=\"Outline_5_1.html\"><IMG SRC=\"graphics/desc.gif\" ALT=\"This Person's "
                           "Descendants\" ALIGN=\"Absmiddle\" VSPACE=\"0\" BORDER=\"0\"></A></FONT>"));
    // "NoLink" in any letter case means no descendants' page.
    EXPECT_TRUE(BuildPersonLine(ctx, 8, {}, {}, 1, true, false, {}, {}, QStringLiteral("nOlInK"))
                    .endsWith(QStringLiteral("<A NAME=\"1\"></A></FONT>")));
}

TEST_F(PageBlocksTest, ADuplicateLinksToTheMainEntry)
{
    // A duplicate gets no anchor, so the person's id keeps naming the main entry. The link joins
    // the page that holds this entry, 12, with the person's id, 1. The link icons passed in are
    // left out.
    EXPECT_EQ(BuildPersonLine(ctx, 2, QStringLiteral(" Anna"), QStringLiteral(" Born"), 1, false, true,
                              QStringLiteral("12"), QStringLiteral("<IMG>"), QStringLiteral("NoLink")),
              Start + QString(9, u'.') +
                  QStringLiteral("<B>2</B>&nbsp;&nbsp;<B> Anna</B> Born <A HREF=\"Outline_5_12.html#1\">"
                                 "(Duplicate: Go to the main entry of this person)</A></FONT>"));
    // Families written after the duplicate that go on to a page of their
    // own: the icon leads there, still without the person's link icons.
    EXPECT_EQ(BuildPersonLine(ctx, 2, QStringLiteral(" Anna"), QStringLiteral(" Born"), 1, false, true,
                              QStringLiteral("12"), QStringLiteral("<IMG>"),
                              QStringLiteral("Outline_5_1.html")),
              Start + QString(9, u'.') +
                  QStringLiteral("<B>2</B>&nbsp;&nbsp;<B> Anna</B> Born <A HREF=\"Outline_5_12.html#1\">"
                                 "(Duplicate: Go to the main entry of this person)</A>"
                                 "<A HREF=\"Outline_5_1.html\"><IMG SRC=\"graphics/desc.gif\" ALT=\"This "
                                 "Person's Descendants\" ALIGN=\"Absmiddle\" VSPACE=\"0\" BORDER=\"0\"></A>"
                                 "</FONT>"));

    // BuildSpouseLine has no argument for the page of the main entry, unlike BuildPersonLine, so
    // the 7 in the link comes from Carl's own PageOwnerId.
    const SpouseLine dup = carl(1, true);
    EXPECT_EQ(dup.strLine,
              Start + QString(9, u'.') +
                  QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B> <B>Carl</B> <B>Lund,</B> "
                                 "<A HREF=\"Outline_5_7.html#2\">(Duplicate: go to the main entry of "
                                 "this person)</A></FONT>"));
    // The texts are still handed back.
    EXPECT_EQ(dup.strNameText, QStringLiteral(" Carl Lund,"));
    // Two blanks follow Born because a date text brings a leading blank of its own. A place does
    // not, and the marriage has no date, so Married in Oslo has single ones.
    EXPECT_EQ(dup.strItemText, QStringLiteral(" Born  2 Feb 1901 Married in Oslo Status: divorced"));
    EXPECT_EQ(dup.strIndexName, QStringLiteral("Lund, Carl"));
}

TEST_F(PageBlocksTest, ASpousesLine)
{
    const SpouseLine line = carl(1);
    // Each name part of a spouse is bold by itself, whereas a descendant's name is bold as a
    // whole.
    EXPECT_EQ(line.strLine,
              Start + QString(9, u'.') +
                  QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>  <B>Carl</B> <B>Lund,</B>  Born  2 "
                                 "Feb 1901 Married in Oslo Status: divorced<A NAME=\"2\"></A></FONT>"));

    ctx.blnPersPages = true;
    // The link opens before the blank that leads the name, and it has no TITLE, unlike a
    // descendant's.
    EXPECT_EQ(carl(1).strLine,
              Start + QString(9, u'.') +
                  QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B><A HREF=\"PersPage_2.html\"> "
                                 "<B>Carl</B> <B>Lund,</B></A>  Born  2 Feb 1901 Married in Oslo "
                                 "Status: divorced<A NAME=\"2\"></A></FONT>"));

    // Without a name part the link is empty.
    ctx.items.rows.erase(ctx.items.rows.begin(), ctx.items.rows.begin() + 2);
    EXPECT_TRUE(carl(1).strLine.contains(QStringLiteral("<A HREF=\"PersPage_2.html\"></A> ")));
}

TEST_F(PageBlocksTest, SpouseLineHeadersCountTheMarriages)
{
    const QString dots = QString(9, u'.');
    // From the second marriage on, a line with the ordinal, the role and the descendant's name
    // comes first, and the spouse follows on a line of its own with the dots repeated. FONT is
    // closed before the line break and opened again after it, so each of the two lines is complete
    // in itself.
    const auto header = [&](const QString &ordinal, bool nobr) {
        return Start + dots + QStringLiteral("<B>") + ordinal +
               QStringLiteral(" Husband of  Anna Berg</B></FONT>\r\n") +
               (nobr ? Start : QStringLiteral("<BR><FONT SIZE=\"-1\">")) + dots +
               QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>");
    };
    // A first marriage goes straight to the plus sign, with no ordinal.
    EXPECT_TRUE(
        carl(1).strLine.startsWith(Start + dots + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<B>+ </B>")));
    const std::pair<int, QString> cases[] = {
        {2, header(QStringLiteral("2nd"), true)},    {3, header(QStringLiteral("3rd"), true)},
        {5, header(QStringLiteral("5th"), false)},   {11, header(QStringLiteral("11th"), false)},
        {21, header(QStringLiteral("21st"), false)}, {22, header(QStringLiteral("22nd"), false)},
        {23, header(QStringLiteral("23rd"), false)},
    };
    for (const auto &[n, start] : cases)
        EXPECT_TRUE(carl(n).strLine.startsWith(start)) << n << "\n" << carl(n).strLine.toStdString();
}

TEST_F(PageBlocksTest, ALivingSpouseLosesPrivateItems)
{
    ctx.items.rows[1].PrivateMark = QStringLiteral("P");
    ctx.items.rows[2].PrivateMark = QStringLiteral("P");
    // The living state is the one found in ctx, set by the caller: the same record gives two
    // different results in this test. The comma disappears along with the surname because it
    // belongs to that item. Marriage and status carry no private mark and stay.
    ctx.blnIsLiving = true;
    const SpouseLine line = carl(1);
    EXPECT_EQ(line.strNameText, QStringLiteral(" Carl"));
    EXPECT_EQ(line.strItemText, QStringLiteral(" Married in Oslo Status: divorced"));
    ctx.blnIsLiving = false;
    EXPECT_EQ(carl(1).strNameText, QStringLiteral(" Carl Lund,"));
}

TEST_F(PageBlocksTest, ThePageHeadWithItsBreadcrumb)
{
    // Two parallel lists: an id and the name at the same position make one link, and the
    // breadcrumb keeps their order. Id 3 in tree 5 becomes Outline_5_3.html.
    ctx.colPageOwnerIds = {QStringLiteral("3"), QStringLiteral("12")};
    ctx.colPageOwnerNames = {QStringLiteral(" Anna \"Annie\" Berg"), QStringLiteral(" Erik Lund")};
    platform::app::TextBuffer page;
    ASSERT_EQ(WriteTreePageHead(ctx, page, QStringLiteral(" Erik \"E\" Lund"), QStringLiteral("Outline")), 0);
    WriteTreePageTail(page);
    const QString frame = QStringLiteral("\t\t\t\t\tparent.frames[\"frmTopLeft\"].document.getElementById(");
    // The page states its place twice. kvWhere holds the plain names as script strings for the
    // message to the frame set, while the innerHTML lines hold finished HTML for the title frame.
    // Writing there directly throws when the browser counts that frame as another origin, so the
    // empty catch is needed for init to go on to postMessage. The message kvTellWhere from the
    // frame set runs init once more.
    const QStringList expected = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>Descendants of  Erik \"E\" Lund</TITLE>"),
        QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"sniffer.js\"></SCRIPT>"),
        QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"),
        QStringLiteral("<!-- ;"),
        QStringLiteral("\tvar kvWhere = {owner: \"Descendants of  Erik \\\"E\\\" Lund\", roots: "
                       "[[\"Outline_5_3.html\", \" Anna \\\"Annie\\\" Berg\"], [\"Outline_5_12.html\", "
                       "\" Erik Lund\"]], icon: \"graphics/icons_tree_09.gif\"};"),
        QStringLiteral("\tfunction init()"),
        QStringLiteral("\t{"),
        QStringLiteral("\t\tif (is_ie5up || is_gecko)"),
        QStringLiteral("\t\t{"),
        QStringLiteral("\t\t\ttry"),
        QStringLiteral("\t\t\t{"),
        QStringLiteral("\t\t\t\tif (parent.frames[\"frmTopLeft\"])"),
        QStringLiteral("\t\t\t\t{"),
        frame + QStringLiteral("\"DocRoots\").innerHTML = \"<A HREF='Outline_5_3.html'> Anna \\\"Annie\\\" "
                               "Berg</A>-><A HREF='Outline_5_12.html'> Erik Lund</A>->\";"),
        frame + QStringLiteral("\"DocOwner\").innerHTML = \"Descendants of  Erik \\\"E\\\" Lund\";"),
        frame + QStringLiteral("\"Icon\").innerHTML = \"<IMG SRC='graphics/icons_tree_09.gif'>\";"),
        QStringLiteral("\t\t\t\t}"),
        QStringLiteral("\t\t\t}"),
        QStringLiteral("\t\t\tcatch (e)"),
        QStringLiteral("\t\t\t{"),
        QStringLiteral("\t\t\t}"),
        QStringLiteral("\t\t\t// From disk the title frame counts as another site and only the frame set"),
        QStringLiteral("\t\t\t// can pass the page's place on; told either way, its last word to the title"),
        QStringLiteral("\t\t\t// frame is this page's place."),
        QStringLiteral("\t\t\tif (parent != window)"),
        QStringLiteral("\t\t\t\tparent.postMessage({kvWhere: kvWhere}, \"*\");"),
        QStringLiteral("\t\t}"),
        QStringLiteral("\t}"),
        QStringLiteral("\t// The frame set asks each page it shows where the reader is."),
        QStringLiteral("\twindow.onmessage = function (event) {"),
        QStringLiteral(
            "\t\tif (parent != window && event.source === parent && event.data === \"kvTellWhere\")"),
        QStringLiteral("\t\t\tinit();"),
        QStringLiteral("\t};"),
        QStringLiteral("// end hide -->"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" onLoad=\"init()\" BACKGROUND=\"graphics/center.gif\">"),
        QStringLiteral("<BASEFONT FACE=\"Times New Roman\">"),
        QStringLiteral("</FONT>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    };
    // Comparing the whole text also pins the order of the lines and the CRLF after the last one.
    // Head and tail must join into a complete page, here with no person lines between them.
    EXPECT_EQ(page.text(), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(PageBlocksTest, AWriterThatRefusesTheHead)
{
    RefusingWriter refusing(platform::app::InvalidProcedureCall);
    ui->answer(platform::Answer::OK);
    // InvalidProcedureCall is taken to mean a name that cannot be written, and gets its own title,
    // text and critical icon and the result 4. The reply is set before the call because the prompt
    // opens inside it.
    EXPECT_EQ(WriteTreePageHead(ctx, refusing, QStringLiteral(" Anna"), QStringLiteral("Outline")), 4);
    EXPECT_EQ(ui->last().title, QStringLiteral("Cannot write name"));
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Kelvoran cannot write a name into file. Probably, the name contains "
                             "characters not installed on this computer."));
    EXPECT_EQ(ui->last().icon(), platform::mb::Critical);

    RefusingWriter full(61);
    ui->answer(platform::Answer::OK);
    // Error 61 is shown with its own text under the program's title and gives 99, so a caller can
    // tell it from the name failure, 4, and from success, 0.
    EXPECT_EQ(WriteTreePageHead(ctx, full, QStringLiteral(" Anna"), QStringLiteral("DescTree")), 99);
    EXPECT_EQ(ui->last().text, QStringLiteral("Disk full"));
    EXPECT_EQ(ui->last().title, platform::app::title());
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
}

TEST_F(PageBlocksTest, ValuesFromTheFileCannotBreakOutOfAnyWriter)
{
    // These texts are still raw. Each writer escapes them for the place it writes to; escaping
    // them here already would make the ampersand come out escaped twice.
    const PersonTexts texts = GetIndiTreeTexts(ctx, row(3));
    const QString person = BuildPersonLine(ctx, 1, texts.strNameText, texts.strItemText, 3, true, false,
                                           QStringLiteral("3"), QString(), QStringLiteral("NoLink"));
    // Quotes and apostrophes stay as they are, since name and items are element text and not
    // attribute values. The ampersand and the angle brackets are what changes.
    EXPECT_EQ(person,
              Start + QStringLiteral(".<B>1</B>&nbsp;&nbsp; <B> &lt;script&gt;alert('x')&lt;/script&gt; "
                                     "Smith &amp; \"Sons\",</B>  Born in &lt;/script&gt;<A NAME=\"3\"></A>"
                                     "</FONT>"));
    // Marriage number 2 is needed here: it brings the header, and with it the descendant's name,
    // into the line.
    const SpouseLine spouse =
        BuildSpouseLine(ctx, 1, 2, QStringLiteral("Husband"), QStringLiteral(" A & <B>"), true, false, row(3),
                        ctx.family.famRow(11));
    EXPECT_FALSE(spouse.strLine.contains(QStringLiteral("<script")));
    EXPECT_FALSE(spouse.strLine.contains(QStringLiteral("</script")));
    EXPECT_TRUE(spouse.strLine.contains(QStringLiteral("Husband of  A &amp; &lt;B&gt;</B>")));
    EXPECT_TRUE(spouse.strLine.contains(QStringLiteral("<B>Smith &amp; \"Sons\",</B>")));

    ctx.colPageOwnerIds = {QStringLiteral("3")};
    ctx.colPageOwnerNames = {texts.strNameText};
    platform::app::TextBuffer page;
    ASSERT_EQ(WriteTreePageHead(ctx, page, texts.strNameText, QStringLiteral("Outline")), 0);
    const QString head = page.text();
    // The two are the sniffer and the page's own script. A browser ends a script at the first
    // closing tag, even inside a string, so a further one would mean that a name had cut the
    // script short.
    EXPECT_EQ(head.count(QStringLiteral("<SCRIPT")), 2);
    EXPECT_EQ(head.count(QStringLiteral("</SCRIPT>")), 2);
    EXPECT_FALSE(head.contains(QStringLiteral("<script"), Qt::CaseSensitive));
    EXPECT_TRUE(head.contains(QStringLiteral("<TITLE>Descendants of  &lt;script&gt;alert('x')&lt;/script&gt; "
                                             "Smith &amp; \"Sons\",</TITLE>")));
    EXPECT_TRUE(
        head.contains(QStringLiteral("innerHTML = \"Descendants of  \\u0026lt;script\\u0026gt;alert(\\'x\\')"
                                     "\\u0026lt;/script\\u0026gt; Smith \\u0026amp; \\\"Sons\\\",\";")));
}
