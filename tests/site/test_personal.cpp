// Personal pages of a small family: ancestry, personal data, parents,
// partnerships with their facts and children, contact information, and
// the privacy of living persons.

#include "site/trees/personal.h"
#include "tests/site/test_picpages_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace site;
using sitetest::item;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The rows set up here are read at two different times: loadFamily copies the family tables into
// ctx.family, while write() opens the site index anew on each call. A test that changes Indi or
// Spouse2Fam must therefore call loadFamily again, but a change to Indi2Page shows on the next
// write() by itself.
class PersonalPageTest : public sitetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // Olof and Maria; their daughter Anna with two partners, Carl and
        // Dan; Anna's son Erik is on the site, her daughter Frida is not.
        addPerson(10, {{QStringLiteral("GivenName"), QStringLiteral("Olof")},
                       {QStringLiteral("Surname"), QStringLiteral("Berg")},
                       {QStringLiteral("Sex"), QStringLiteral("M")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1950")}});
        // Maria gets no place() row further down, so she is in the family but not on the site.
        // Anna's page must then show her mother as unknown, although a given name is stored.
        addPerson(11, {{QStringLiteral("GivenName"), QStringLiteral("Maria")},
                       {QStringLiteral("Sex"), QStringLiteral("F")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1960")}});
        // The surname holds angle brackets, an ampersand and quotes. In running text the first
        // three must come out as entities, while the quotes stay as they are. FAMC 100 is the link
        // to her parents' family.
        addPerson(20, {{QStringLiteral("GivenName"), QStringLiteral("Anna")},
                       {QStringLiteral("Surname"), QStringLiteral("<Berg> & \"Co\"")},
                       {QStringLiteral("Sex"), QStringLiteral("F")},
                       {QStringLiteral("FAMC"), 100},
                       {QStringLiteral("BIRT_Date"), QStringLiteral("12 MAR 1900")},
                       {QStringLiteral("BIRT_Place"), QStringLiteral("Uppsala\r\n<Sweden>")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1980")}});
        // Like the other six persons, Carl has a death date, so nobody counts as living until a
        // test clears that column.
        addPerson(21, {{QStringLiteral("GivenName"), QStringLiteral("Carl")},
                       {QStringLiteral("Sex"), QStringLiteral("M")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1970")}});
        // Dan has no place() row, so his name on Anna's page is plain text without a link. The
        // script tag in his surname must arrive there escaped.
        addPerson(22, {{QStringLiteral("GivenName"), QStringLiteral("Dan")},
                       {QStringLiteral("Surname"), QStringLiteral("<script>x</script>")},
                       {QStringLiteral("Sex"), QStringLiteral("M")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1990")}});
        // The sex is a lower-case m on purpose: Erik must still be listed as a son.
        addPerson(30, {{QStringLiteral("GivenName"), QStringLiteral("Erik")},
                       {QStringLiteral("Sex"), QStringLiteral("m")},
                       {QStringLiteral("FAMC"), 200},
                       {QStringLiteral("BIRT_Date"), QStringLiteral("1925")},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1999")}});
        // Frida has a FAMC link but neither a birth date nor a place on the site, so her row among
        // the children has no link and an empty last cell.
        addPerson(31, {{QStringLiteral("GivenName"), QStringLiteral("Frida")},
                       {QStringLiteral("Sex"), QStringLiteral("F")},
                       {QStringLiteral("FAMC"), 200},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("2001")}});
        // The first person after the family's id is the one shown as father, the second the one
        // shown as mother: here Olof (10) and Maria (11).
        addFamily(100, 10, 11);
        // Just the relationship to the father is stored. Without a _MREL value the mother's cell
        // has to be a non-breaking space.
        addChild(100, 20, {{QStringLiteral("_FREL"), QStringLiteral("Natural")}});
        // Anna stands second here and first in family 201, so her page has to find the partner
        // from either side: 21 in this family, 22 in the other.
        addFamily(200, 21, 20,
                  {{QStringLiteral("Marriage_Date"), QStringLiteral("1 JUN 1924")},
                   {QStringLiteral("Marriage_Place"), QStringLiteral("Lund")},
                   {QStringLiteral("_MSTAT"), QStringLiteral("Married")}});
        addChild(200, 30);
        addChild(200, 31);
        // A place without a date and without a status: the marriage row must keep its empty date
        // cell.
        addFamily(201, 20, 22, {{QStringLiteral("Marriage_Place"), QStringLiteral("Malmö")}});
        insert(QStringLiteral("WebAddr"),
               {{QStringLiteral("Id"), 20},
                {QStringLiteral("Email1"), QStringLiteral("anna@example.org")},
                {QStringLiteral("Email2"), QString()},
                {QStringLiteral("WebPage"), QStringLiteral("example.org/a?b=1&c=2")}});

        addTree(2, 10, QStringLiteral("Olof Berg"), 1);
        place(10, 2, 10, QStringLiteral("Olof Berg"), QStringLiteral("10"));
        // The last but one argument is the line of descent, from the person back to the head of
        // the tree: 20|10 is Anna, then Olof. The last one is markup that goes into the heading
        // unescaped, unlike the name.
        place(20, 2, 10, QStringLiteral("Anna <Berg> & \"Co\""), QStringLiteral("20|10"),
              QStringLiteral("<IMG SRC=\"graphics/photo.gif\">"));
        // A null line of descent marks someone who is on the site merely as a spouse, so Carl's
        // page has no ancestry.
        place(21, 2, 10, QStringLiteral("Carl"), QString());
        place(30, 2, 10, QStringLiteral("Erik"), QStringLiteral("30|20|10"));
        // This has to follow the inserts above, since rows added later are not in ctx.family until
        // the next load.
        loadFamily();
        // A dp item covers two columns, so BIRT stands for BIRT_Date and BIRT_Place, while an r
        // item such as _MSTAT is read from the column of its own name. The n items give no rows
        // under Personal Data.
        ctx.items.rows = {
            item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi")),
            item(QStringLiteral("DEAT"), QStringLiteral("dp"), QStringLiteral("Indi")),
            item(QStringLiteral("_FREL"), QStringLiteral("r"), QStringLiteral("Fam2Child")),
            item(QStringLiteral("_MREL"), QStringLiteral("r"), QStringLiteral("Fam2Child")),
            item(QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam")),
            item(QStringLiteral("_MSTAT"), QStringLiteral("r"), QStringLiteral("Fam")),
        };
    }

    // Writes the page of one person and returns the file's text. It does not reload the family, so
    // a caller decides which reading of the family tables the page is made from.
    QString write(qint32 id, const QString &treeLinks = {})
    {
        openSiteIndex();
        CreatePersonalPage(ctx, id, platform::app::Folder::open(site), treeLinks, index);
        return page(QStringLiteral("PersPage_%1.html").arg(id));
    }

    // The page after the template.
    QString body(const QString &text) const { return text.mid(text.indexOf(QStringLiteral("<H3>"))); }
};

} // namespace

TEST_F(PersonalPageTest, ADescendantWithTwoPartnershipsShowsAncestryDataParentsFamiliesAndContact)
{
    // The links are ready markup and must reach the heading unchanged, right after the escaped
    // name.
    const QString text = write(20, QStringLiteral("<A HREF=\"x\">tree</A>"));
    ASSERT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>\r\n"))) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("charset=utf-8")));
    // Without a heading indexOf gives -1 and mid(-1) returns the whole text, so the check of the
    // page's beginning below would fail rather than pass by chance.
    const QString b = body(text);

    const QStringList expected = {
        QStringLiteral("<H3>Anna &lt;Berg&gt; &amp; \"Co\"&nbsp;<A HREF=\"x\">tree</A>"
                       "<IMG SRC=\"graphics/photo.gif\"></H3>"),
        QStringLiteral("<B>Descendant of:</B>"),
        QStringLiteral("<HR COLOR=\"BLACK\">"),
    };
    EXPECT_TRUE(b.startsWith(expected.join(CRLF) + CRLF +
                             QStringLiteral("<DIV>1 <A HREF=\"PersPage_10.html\">Olof "
                                            "Berg</A>&nbsp;")))
        << b.left(400).toStdString();
    EXPECT_TRUE(b.contains(QStringLiteral("</DIV>\r\n<BR>\r\n<BR><BR><B>Personal Data:</B>\r\n")));

    // Dated facts: a place of two lines, escaped; a death without place.
    EXPECT_TRUE(b.contains(QStringLiteral("<TR>\r\n\t<TD>BIRT</TD>\r\n\t<TD> 12 Mar 1900</TD>\r\n"
                                          "\t<TD>Uppsala<BR>&lt;Sweden&gt;</TD>\r\n</TR>\r\n")));
    // The year passes through with just a blank before it, whereas the stored 12 MAR 1900 above is
    // shown as 12 Mar 1900.
    EXPECT_TRUE(b.contains(
        QStringLiteral("<TR>\r\n\t<TD>DEAT</TD>\r\n\t<TD> 1980</TD>\r\n\t<TD>&nbsp;</TD>\r\n</TR>\r\n")));

    // Parents: the father on the site with his relationship, the mother not
    // on the site, and no record for her relationship.
    EXPECT_TRUE(b.contains(
        QStringLiteral("\t<TH>Name</TH>\r\n\t<TH>Relationship</TH>\r\n</TR>\r\n"
                       "<TR>\r\n\t<TD>Father</TD>\r\n<TD> <A HREF=\"PersPage_10.html\">Olof Berg</A>")))
        << b.toStdString();
    EXPECT_TRUE(b.contains(
        QStringLiteral("\t<TD>Natural</TD>\r\n</TR>\r\n<TR>\r\n\t<TD>Mother</TD>\r\n"
                       "\t<TD>&lt;Unknown&gt;</TD>\r\n\t<TD>&nbsp;</TD>\r\n</TR>\r\n</TABLE>\r\n")));

    // First partnership: Carl on the site, the family's facts, two children.
    EXPECT_TRUE(b.contains(QStringLiteral("<BR><B>Partnerships:</B>\r\n<HR COLOR=\"BLACK\">\r\n"
                                          "<BR><I>1.  <A HREF=\"PersPage_21.html\">Carl</A>&nbsp;")));
    // The two kinds of items fill the same three columns differently: Marriage has its date in the
    // second and its place in the third, _MSTAT leaves the second empty and puts its value in the
    // third.
    EXPECT_TRUE(b.contains(QStringLiteral(
        "\t<TH WIDTH=\"20%\">Event/Description</TH>\r\n\t<TH WIDTH=\"20%\">Date</TH>\r\n"
        "\t<TH>Place/Status</TH>\r\n</TR>\r\n<TR>\r\n\t<TD>Marriage</TD>\r\n"
        "\t<TD> 1 Jun 1924</TD>\r\n\t<TD>Lund</TD>\r\n</TR>\r\n<TR>\r\n"
        "\t<TD>_MSTAT</TD>\r\n\t<TD>&nbsp;</TD>\r\n\t<TD>Married</TD>\r\n</TR>\r\n</TABLE>\r\n")));
    EXPECT_TRUE(
        b.contains(QStringLiteral("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"0\">\r\n<TR>\r\n"
                                  "\t<TD WIDTH=\"10%\"></TD>\r\n\t<TD WIDTH=\"10%\">Son:</TD>\r\n"
                                  "\t<TD WIDTH=\"35%\"> <A HREF=\"PersPage_30.html\">Erik</A>&nbsp;")));
    // Two blanks follow the colon, as dates in the fact tables also have a blank before them.
    EXPECT_TRUE(b.contains(QStringLiteral("\t<TD>Born:  1925</TD>\r\n</TR>\r\n")));
    // A child who is not on the site is named without a link.
    EXPECT_TRUE(
        b.contains(QStringLiteral("\t<TD WIDTH=\"10%\">Daughter:</TD>\r\n\t<TD WIDTH=\"35%\"> Frida</TD>\r\n"
                                  "\t<TD>&nbsp;</TD>\r\n</TR>\r\n</TABLE>\r\n")));
    // A link to her would lead nowhere, because no page can be written for a person without a
    // place.
    EXPECT_FALSE(b.contains(QStringLiteral("PersPage_31.html")));

    // Second partnership: Dan is not on the site; his name is escaped text.
    EXPECT_TRUE(b.contains(QStringLiteral("<BR><I>2.  Dan &lt;script&gt;x&lt;/script&gt;</I>\r\n")));
    EXPECT_FALSE(b.contains(QStringLiteral("PersPage_22.html")));
    EXPECT_TRUE(
        b.contains(QStringLiteral("\t<TD>Marriage</TD>\r\n\t<TD>&nbsp;</TD>\r\n\t<TD>Malmö</TD>\r\n")));

    // Contact information: the page ends with it.
    EXPECT_TRUE(b.endsWith(
        QStringLiteral("<BR><B>Contact Info:</B>\r\n<HR COLOR=\"BLACK\">\r\n<TABLE WIDTH=\"80%\" "
                       "CELLPADDING=\"2\" CELLSPACING=\"0\">\r\n"
                       "<TR>\r\n\t<TD>\r\n\t\tEmail address:\r\n\t</TD>\r\n\t<TD>\r\n"
                       "<A HREF=\"mailto:anna@example.org\">anna@example.org</A>\r\n\t</TD>\r\n</TR>\r\n"
                       "<TR>\r\n\t<TD>\r\n\t\tWeb address:\r\n\t</TD>\r\n\t<TD>\r\n"
                       "<A HREF=\"http://example.org/a?b=1&amp;c=2\" "
                       "TARGET=\"_blank\">http://example.org/a?b=1&amp;c=2</A>\r\n"
                       "\t</TD>\r\n</TR>\r\n</TABLE>\r\n")))
        << b.right(600).toStdString();
}

TEST_F(PersonalPageTest, ATreeHeadHasNoAncestryNorParentsAndASpouseOnlyPersonKeepsTheFamilyWithADescendant)
{
    // No tree links are passed, so the heading closes straight after the space that would separate
    // them from the name.
    const QString head = body(write(10));
    EXPECT_TRUE(head.startsWith(QStringLiteral("<H3>Olof Berg&nbsp;</H3>\r\n<BR>\r\n")))
        << head.left(200).toStdString();
    // Olof's line of descent is 10, himself alone, which leaves no ancestor to list.
    EXPECT_FALSE(head.contains(QStringLiteral("Descendant of:")));
    EXPECT_FALSE(head.contains(QStringLiteral("Parents:")));
    // His wife Maria is not on the site: the family is left out.
    EXPECT_TRUE(head.endsWith(QStringLiteral("<BR><B>Partnerships:</B>\r\n<HR COLOR=\"BLACK\">\r\n")));

    // Carl is only a spouse: no ancestry, no parents, his family with Anna listed.
    const QString carl = body(write(21));
    EXPECT_FALSE(carl.contains(QStringLiteral("Descendant of:")));
    EXPECT_FALSE(carl.contains(QStringLiteral("Parents:")));
    // The name has no number before it, since this is Carl's one partnership; Anna's page numbers
    // her two.
    EXPECT_TRUE(carl.contains(QStringLiteral("<BR><I> <A HREF=\"PersPage_20.html\">Anna &lt;Berg&gt;")));
}

TEST_F(PersonalPageTest, ALivingPersonLosesPrivateItemsAndHiddenLivingRelativesLoseTheirNames)
{
    // Anna, her son Erik and her partner Dan become living by losing their death dates. Carl and
    // Frida keep theirs, so both kinds of relatives stand on the same page. The updates go to the
    // database alone and need the loadFamily call below.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE Indi SET BIRT_Date = '1990', DEAT_Date = NULL WHERE Id = 20"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE Indi SET BIRT_Date = '2010', DEAT_Date = NULL WHERE Id = 30"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE Indi SET BIRT_Date = '1991', DEAT_Date = NULL WHERE Id = 22"));
    loadFamily();
    // Given as an item's last argument, P makes it private, which hides it for the living.
    const QString P = QStringLiteral("P");
    ctx.items.rows = {
        item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi")),
        item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi"), {}, {}, {}, P),
        item(QStringLiteral("DEAT"), QStringLiteral("dp"), QStringLiteral("Indi")),
        item(QStringLiteral("_FREL"), QStringLiteral("r"), QStringLiteral("Fam2Child"), {}, {}, {}, P),
        item(QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam"), {}, {}, {}, P),
        item(QStringLiteral("_MSTAT"), QStringLiteral("r"), QStringLiteral("Fam")),
    };

    const QString shown = body(write(20));
    // Anna lives: no birth row, so no Personal Data at all; no relationship column.
    EXPECT_FALSE(shown.contains(QStringLiteral("Personal Data:")));
    // _FREL is private and _MREL is not among the items, so no relationship is left to show and
    // the whole column goes.
    EXPECT_FALSE(shown.contains(QStringLiteral("Relationship")));
    // The private marriage is hidden in both families, the public status stays.
    EXPECT_FALSE(shown.contains(QStringLiteral("Lund")));
    // One living partner is enough to hide a marriage: Carl died in 1970, yet the place Lund of
    // his marriage to Anna is gone as well.
    EXPECT_FALSE(shown.contains(QStringLiteral("Malmö")));
    // With _MSTAT as the one item left, the first column is headed Item, where the first test has
    // Event/Description.
    EXPECT_TRUE(
        shown.contains(QStringLiteral("\t<TH>Item</TH>\r\n\t<TH>Date</TH>\r\n\t<TH>Place/Status</TH>\r\n")));
    // The living son is listed without his birth date (BIRT is private).
    EXPECT_TRUE(shown.contains(QRegularExpression(
        QStringLiteral("PersPage_30.html\">Erik</A>&nbsp;[^\r]*</TD>\r\n\t<TD>&nbsp;</TD>"))))
        << shown.toStdString();

    // The rows and items stay the same for the second page, so any difference comes from this
    // flag. Anna is living too, but her own page is still written.
    ctx.intHideLiving = 1;
    const QString hidden = body(write(20));
    // The living partner Dan: the number alone; the living son gets no row.
    EXPECT_TRUE(hidden.contains(QStringLiteral("\r\n<BR>2.\r\n")));
    // The names are looked for on the whole page, not just in their own rows, so they may not turn
    // up in another section either.
    EXPECT_FALSE(hidden.contains(QStringLiteral("Dan")));
    EXPECT_FALSE(hidden.contains(QStringLiteral("Erik")));
    // Frida died in 2001 and is not affected, although her brother's row is gone.
    EXPECT_TRUE(hidden.contains(QStringLiteral("Frida")));
}

// Anna names her parents' family by FAMS too: it is no partnership of
// hers, and her page lists her two partnerships only.
TEST_F(PersonalPageTest, AFamilyOfTwoOthersThatThePersonNamesIsNoPartnershipOfHers)
{
    // Family 100 has Olof and Maria as its partners and Anna as its child. This extra row makes
    // her look like a spouse in it.
    insert(QStringLiteral("Spouse2Fam"), {{QStringLiteral("SpouseId"), 20}, {QStringLiteral("FamId"), 100}});
    loadFamily();
    const QString b = body(write(20));
    const qsizetype at = b.indexOf(QStringLiteral("<B>Partnerships:</B>"));
    // The text below is cut out from this position, which would be -1 if the section were missing.
    ASSERT_GE(at, 0);
    // Cutting at the next section keeps out the heading, where Anna's name rightly stands, so the
    // search for it below tells something about the partnerships alone.
    const QString partnerships = b.mid(at, b.indexOf(QStringLiteral("<B>Contact Info:</B>")) - at);
    // Dan keeps the number 2, so the parents' family has taken no number ahead of him.
    EXPECT_TRUE(partnerships.contains(QStringLiteral("<BR><I>2.  Dan")));
    EXPECT_FALSE(partnerships.contains(QStringLiteral("<BR>3.")));
    // Nor is she listed as her own daughter.
    EXPECT_FALSE(partnerships.contains(QStringLiteral("Anna"))) << partnerships.toStdString();
}

TEST_F(PersonalPageTest, APersonWithoutAPlaceOnTheSiteWritesNoPage)
{
    // The index is opened here and not through write(), so that CreatePersonalPage is the only
    // call inside the check for the exception.
    openSiteIndex();
    EXPECT_THROW(CreatePersonalPage(ctx, 31, platform::app::Folder::open(site), QString(), index),
                 platform::Error);
    // The error has to come before the file is created, or an empty or partial page would stay in
    // the folder.
    EXPECT_FALSE(exists(QStringLiteral("PersPage_31.html")));
}

TEST_F(PersonalPageTest, APageWrittenFromANewReadingOfTheSiteIndexShowsWhatItHolds)
{
    EXPECT_TRUE(write(30).contains(QStringLiteral(">Olof Berg</A>")));
    // Indi is not touched and the family is not reloaded: the linked name is taken from the site
    // index, which the next write() reads again.
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE Indi2Page SET Name = ? WHERE IndiId = 10"),
                                            {QStringLiteral("Olof <the Elder>")});
    const QString again = write(30);
    EXPECT_TRUE(again.contains(QStringLiteral(">Olof &lt;the Elder&gt;</A>"))) << body(again).toStdString();
    EXPECT_FALSE(again.contains(QStringLiteral(">Olof Berg</A>")));
}

// The build reads only the columns its items and pages need: the pages come
// out as from the whole tables.
TEST_F(PersonalPageTest, TheColumnsTheSiteReadsWriteThePagesOfTheWholeTables)
{
    // This person makes sure that the table has an Alias value which none of the items asks for.
    addPerson(40, {{QStringLiteral("GivenName"), QStringLiteral("Unread")},
                   {QStringLiteral("Alias"), QStringLiteral("never shown")}});
    loadFamily();
    const int allColumns = int(ctx.family.Indi.columns().size());
    QStringList whole;
    for (const qint32 id : {10, 20, 21, 30})
        whole << write(id);
    // write() never loads the family itself, so all pages up to here came from the full tables and
    // those below come from the narrow ones.
    ctx.family.load(store::session().cnnFamilyFile, SiteFamilyColumns(ctx.items));
    // The division drops the remainder: of 103 columns a quarter counts as 25, so at most 24 may
    // be read.
    EXPECT_LT(ctx.family.Indi.columns().size(), allColumns / 4);
    EXPECT_FALSE(ctx.family.Indi.columns().contains(QStringLiteral("Alias")));
    QStringList narrow;
    for (const qint32 id : {10, 20, 21, 30})
        narrow << write(id);
    // The lists hold the pages of the four persons with a place on the site, in the same order,
    // and are compared in full.
    EXPECT_EQ(narrow, whole);
}
