// Picture pages, picture files and the list of pictures of a small album:
// names beside or above the picture, rectangles and the arrow, names that
// are not on the site, and which pictures a site takes.

#include "site/build/picpages.h"
#include "tests/site/test_picpages_fixture.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace site;

namespace {

// One row of Pic2Person. Null coordinates mean that the person is not pointed out in the picture.
struct Name {
    // A positive number is a person's id, -1 goes with a name that was typed in, and 0 with a name
    // that matches no person.
    qint32 persId;
    // For a person on the site this text is not used: the page shows the name from the site index
    // instead.
    QString name;
    // The arrow needs x and y alone; a rectangle takes all four values.
    QString x, y, w, h;
};

// Each test stores its pictures with addPicture, calls write(), which loads the family and opens
// the index again, and then reads the files from the site folder. Changes made to the tables
// between two calls of write() are therefore seen by the second.
class PicturePagesTest : public sitetest::PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Anna")}});
        addPerson(2, {{QStringLiteral("GivenName"), QStringLiteral("Bo")}});
        // Cid gets no place() row, so a picture that shows him alone does not belong to this site.
        addPerson(3, {{QStringLiteral("GivenName"), QStringLiteral("Cid")}});
        addTree(2, 1, QStringLiteral("Anna"), 1);
        // The quotes and brackets test two kinds of escaping: in running text the quotes stay, in
        // a TITLE attribute they must become entities.
        place(1, 2, 1, QStringLiteral("Anna \"A\" <1>"), QStringLiteral("1"));
        place(2, 2, 1, QStringLiteral("Bo"), QStringLiteral("2|1"));
        // With this set, names of persons on the site link to their personal pages; one test
        // clears it.
        ctx.blnPersPages = true;
    }

    // Stores a picture and its names, in the order given, which sets the position that keys some
    // of them. The date is a code of eight digits, whose first four become the date shown:
    // 19600101 gives 1960. With bytes false the picture column is null, and such a picture is left
    // out of the site.
    void addPicture(qint32 id, const QString &date, bool namesLeft, bool rectangle, const QVariant &title,
                    const std::vector<Name> &names, bool bytes = true)
    {
        // Place, description and time of change are the same for every picture. The description
        // has two lines and brackets, to check line breaks and escaping together.
        insert(QStringLiteral("AlbumTOC"),
               {{QStringLiteral("PicId"), id},
                {QStringLiteral("EncodPicDate"), date},
                {QStringLiteral("PictureDate"), date.left(4)},
                {QStringLiteral("Place"), QStringLiteral("Lund & Malmö")},
                {QStringLiteral("Title"), title},
                {QStringLiteral("PicDescr"), QStringLiteral("First line\r\n<second>")},
                {QStringLiteral("ModificationDate"), QDateTime(QDate(2024, 5, 6), QTime(18, 5, 42))},
                {QStringLiteral("NamesLeft"), namesLeft},
                {QStringLiteral("Rectangle"), rectangle},
                {QStringLiteral("PicType"), QStringLiteral("jpg")},
                {QStringLiteral("Picture"),
                 bytes ? QVariant(QByteArray("JPEG-") + QByteArray::number(id)) : QVariant()}});
        for (const Name &n : names)
            insert(QStringLiteral("Pic2Person"), {{QStringLiteral("PicId"), id},
                                                  {QStringLiteral("PersId"), n.persId},
                                                  {QStringLiteral("Name"), n.name},
                                                  {QStringLiteral("X"), n.x},
                                                  {QStringLiteral("Y"), n.y},
                                                  {QStringLiteral("Width"), n.w},
                                                  {QStringLiteral("Height"), n.h}});
    }

    // The result is false when no picture qualifies. With thisTreeOnly set, a picture needs a
    // person who is on the site.
    bool write(bool thisTreeOnly = true)
    {
        loadFamily();
        openSiteIndex();
        return WritePicturePages(ctx, platform::app::Folder::open(site), index, thisTreeOnly);
    }

    // The page between the head template and the tail template.
    QString names(qint32 id)
    {
        const QString text = page(QStringLiteral("PicPage%1.html").arg(id));
        // The 18 is the length of the search text itself, 16 characters and the two of the line
        // end, so the block starts on the next line.
        const qsizetype from = text.indexOf(QStringLiteral("CELLSPACING=\"0\">\r\n")) + 18;
        const qsizetype to = text.indexOf(QStringLiteral("<IMG ID=\"picture\""));
        // The search goes backwards from the picture tag to the end of the line before it. Adding
        // 2 keeps that line end and leaves out the tag's own indentation.
        return text.mid(from, text.lastIndexOf(QStringLiteral("\r\n"), to) + 2 - from);
    }
};

} // namespace

TEST_F(PicturePagesTest, NamesBesideAPictureWithRectanglesKeyTypedAndUnmatchedNamesByPosition)
{
    // Three kinds of names in one picture: a person on the site with a rectangle, a typed name
    // without one, and a name without a person that has a rectangle.
    addPicture(7, QStringLiteral("19600101"), true, true, QStringLiteral("Say \"cheese\" <now>"),
               {{1, QStringLiteral("ignored"), QStringLiteral("10"), QStringLiteral("20"),
                 QStringLiteral("30"), QStringLiteral("40")},
                {-1, QStringLiteral("Typed <Name>"), {}, {}, {}, {}},
                {0, QStringLiteral("Old 'album'"), QStringLiteral("5"), QStringLiteral("6"),
                 QStringLiteral("7"), QStringLiteral("8")}});
    ASSERT_TRUE(write());
    // The stored bytes are JPEG-7, five characters and one digit, so the file must have exactly 6.
    EXPECT_EQ(QFile(site + QStringLiteral("/Pic7.jpg")).size(), 6);

    // The title is escaped twice: a less-than sign first becomes an HTML entity, and the ampersand
    // of that entity is then written as a Unicode escape for the script.
    const QString text = page(QStringLiteral("PicPage7.html"));
    // The title goes into the head's script string, escaped for it.
    EXPECT_TRUE(
        text.contains(QStringLiteral("setPictureTitle(\"Say \\\"cheese\\\" \\u0026lt;now\\u0026gt;\");")));
    const QString block = names(7);
    // The key 1 ties the parts of one name together: paragraph N1, link L1 and, further down,
    // rectangle R1, which the mouse handlers find by it. The first name also carries the heading
    // of the list.
    const QString anna = QStringLiteral(
        "<TR>\r\n\t<TD VALIGN=\"TOP\" WIDTH=\"33%\">\r\n\t\t<BR><B>Individuals in This Picture:</B><BR>\r\n"
        "\r\n\t\t<P STYLE=\"border-width: 1px;  border-style: solid; border-color: #FFFFCC\" ID=\"N1\" "
        "onmouseover=\"overName(this, '1')\" onmouseout=\"outofName(this, '1')\">\r\n"
        "\t\t\t<IMG SRC=\"graphics/arrow_icon.gif\" ALIGN=\"TEXTTOP\" BORDER=\"0\"  TITLE=\"Locks/Unlocks "
        "the Rectangle\" "
        "\r\n\t\t\t\t\tonclick=\"lockPointer('1')\">\r\n\t\t\t\t<A ID=\"L1\" HREF=\"PersPage_1.html\" "
        "TARGET=\"frmCenter\">Anna \"A\" &lt;1&gt;</A><A HREF=");
    EXPECT_TRUE(block.startsWith(anna)) << block.toStdString();
    // Without a rectangle there is nothing to show or lock, so the paragraph has no id and no
    // handlers.
    EXPECT_TRUE(block.contains(QStringLiteral("\r\n\t\t<P>\r\n\t\t\t\tTyped &lt;Name&gt;\r\n\t\t</P>\r\n")));
    // This is the third name in the list, hence T3. The letter keeps a key made from a position
    // apart from a plain number such as Anna's.
    EXPECT_TRUE(block.contains(QStringLiteral("ID=\"NT3\" onmouseover=\"overName(this, 'T3')\"")));
    // The apostrophes stay in running text, while the rectangle's TITLE below has them as
    // entities.
    EXPECT_TRUE(block.contains(QStringLiteral("\t\t\t\tOld 'album'\r\n\t\t</P>\r\n")));
    // No arrow hint with rectangles; then the picture cell and the marks.
    EXPECT_FALSE(block.contains(QStringLiteral("Hide Arrow")));
    // The stored values 10, 20, 30 and 40 become left, top, width and height. Anna is on the site,
    // so her rectangle lies inside a link to her page.
    EXPECT_TRUE(block.contains(QStringLiteral(
        "\t</TD>\r\n\t<TD ID=\"imageCell\" COLSPAN=\"2\" VALIGN=\"TOP\">\r\n\t\t<DIV ID=\"imageLayer\">\r\n"
        "\t\t\t<A HREF=\"PersPage_1.html\" TARGET=\"frmCenter\">\r\n"
        "\t\t\t<DIV ID=\"R1\" STYLE=\"position: absolute; z-index: 2; visibility: hidden;left: 10px; top: "
        "20px; "
        "width: 30px; height: 40px; border-width: 2px; border-style: solid; border-color: "
        "blue;background-image: "
        "url(graphics/spacer.gif); background-repeat: repeat\" TITLE=\"Click here for personal page of "
        "&#39;Anna &quot;A&quot; &lt;1&gt;&#39;\">\r\n\t\t\t</DIV>\r\n\t\t\t</A>\r\n")));
    // A name that is not on the site: its rectangle without a link, titled with the name.
    EXPECT_TRUE(
        block.endsWith(QStringLiteral("\t\t\t<DIV ID=\"RT3\" STYLE=\"position: absolute; z-index: 2; "
                                      "visibility: hidden;left: 5px; top: 6px; width: 7px; height: 8px; "
                                      "border-width: 2px; border-style: solid; border-color: blue;"
                                      "background-image: url(graphics/spacer.gif); background-repeat: "
                                      "repeat\" TITLE=\"Old &#39;album&#39;\">\r\n\t\t\t</DIV>\r\n")))
        << block.toStdString();

    // The tail: the picture and its texts.
    EXPECT_TRUE(text.contains(QStringLiteral("SRC=\"Pic7.jpg\" ALT=\"Picture 7\"")));
    // The stored line end turns into a break tag, while the brackets of the text itself are
    // escaped.
    EXPECT_TRUE(text.contains(QStringLiteral("First line<BR>&lt;second&gt;")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lund &amp; Malmö")));
    // The day it was changed, without the time.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("last changed [^<:]*\\b2024</P>"))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</HTML>\r\n")));
}

TEST_F(PicturePagesTest, NamesAboveThePictureFillTheTableColumnByColumn)
{
    // Three names take two rows; the arrow points at the first.
    addPicture(8, QStringLiteral("19700101"), false, false, QStringLiteral("Three"),
               {{1, {}, QStringLiteral("50"), QStringLiteral("60"), {}, {}},
                {2, {}, {}, {}, {}, {}},
                {3, QStringLiteral("Cid"), QStringLiteral("0"), QStringLiteral("0"), {}, {}}});
    std::vector<Name> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back({-1, QStringLiteral("N%1").arg(i), {}, {}, {}, {}});
    // Rectangles are switched on here although no name has coordinates, so none may be drawn.
    addPicture(9, QStringLiteral("19800101"), false, true, QStringLiteral("Six"), six);
    // Without personal pages, names of persons on the site must be plain text.
    ctx.blnPersPages = false;
    // Picture 9 has typed names only and so no person of the site, which is why all pictures are
    // asked for.
    ASSERT_TRUE(write(false));

    const QString three = names(8);
    // Splitting four rows gives five parts, because part 0 is what stands before the first row.
    // The names begin at part 2.
    const QStringList rows = three.split(QStringLiteral("\t\t\t<TR>\r\n"));
    // The heading row, two name rows and the arrow hint's row.
    ASSERT_EQ(rows.size(), 5) << three.toStdString();
    // Names run down the first column before the second starts: Anna and Bo fill the first, so Cid
    // comes to stand beside Anna.
    EXPECT_EQ(rows[2].count(QStringLiteral("<TD WIDTH=\"33.3%\">")), 2);
    EXPECT_LT(rows[2].indexOf(QStringLiteral("\t\t\t\tAnna")),
              rows[2].indexOf(QStringLiteral("\t\t\t\tCid")));
    // The third name has used up the list, and the second row ends without an empty cell in its
    // place.
    EXPECT_EQ(rows[3].count(QStringLiteral("<TD WIDTH=\"33.3%\">")), 1);
    // Bo has no coordinates, so his name follows the indentation directly, with no arrow link
    // before it.
    EXPECT_TRUE(rows[3].contains(QStringLiteral("\r\n\t\t\t\tBo<A HREF=")));
    // Anna's arrow link, without a personal page; Cid at "0" gets an arrow
    // link too but is no reason for the hint, which Anna is.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(
        "\r\n\t\t\t\t<TD WIDTH=\"33.3%\">\r\n\t\t\t\t<A HREF=\"javascript:showArrow('50', '60')\">\r\n"
        "\t\t\t<IMG SRC=\"graphics/arrow_icon.gif\" ALIGN=\"TEXTTOP\" BORDER=\"0\" ALT=\"Click to point out "
        "this "
        "person in the picture.\"></A>\r\n\t\t\t\tAnna \"A\" &lt;1&gt;<A HREF=")))
        << rows[2].toStdString();
    EXPECT_FALSE(three.contains(QStringLiteral("PersPage_")));
    EXPECT_TRUE(rows[4].startsWith(QStringLiteral("\t\t\t<TD COLSPAN=\"3\">\r\n\t\t\t\t<BR>\r\n")));
    // The arrow's layer lies inside the picture's, and no rectangles follow it.
    EXPECT_TRUE(
        three.endsWith(QStringLiteral("\t\t<DIV ID=\"imageLayer\">\r\n\t\t\t<DIV ID=\"arrowLayer\">\r\n"
                                      "\t\t\t\t<IMG SRC=\"graphics/arrow.gif\">\r\n\t\t\t</DIV>\r\n")));

    const QStringList sixRows = names(9).split(QStringLiteral("\t\t\t<TR>\r\n"));
    // Again five parts, but made up differently: the text before, the heading and three rows of
    // names. No name is pointed out, so the row with the hint is missing.
    ASSERT_EQ(sixRows.size(), 5);
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(sixRows[r].count(QStringLiteral("<TD WIDTH=\"33.3%\">")), 2) << r;
    // Six names make three rows, so N4 opens the second column beside N1, and the last row holds
    // N3 and N6.
    EXPECT_LT(sixRows[2].indexOf(QStringLiteral("N1")), sixRows[2].indexOf(QStringLiteral("N4")));
    EXPECT_TRUE(sixRows[4].contains(QStringLiteral("N3")) && sixRows[4].contains(QStringLiteral("N6")));
    // Typed names keyed by position, none pointed out: no rectangle at all.
    EXPECT_FALSE(names(9).contains(QStringLiteral("<DIV ID=\"R")));
}

TEST_F(PicturePagesTest, TheListTakesPicturesByDateCodeAndOnlyThoseOfThisSiteWhenAsked)
{
    // The pictures are stored in the order 4, 5, 6, 3, while their dates give 3, 5, 6, 4. Neither
    // the order of storing nor the numbers can thus pass for the order by date.
    addPicture(4, QStringLiteral("19900101"), true, true, QStringLiteral("Cid alone"),
               {{3, QStringLiteral("Cid"), {}, {}, {}, {}}});
    addPicture(5, QStringLiteral("19500101"), true, true, QVariant(), {});
    // Two persons of the site are in this picture, which must still be listed just once.
    addPicture(6, QStringLiteral("19600101"), true, false, QStringLiteral("Anna twice <b>"),
               {{1, {}, {}, {}, {}, {}}, {2, {}, {}, {}, {}, {}}});
    // Anna is in it and its date is the earliest, so the missing bytes are the one reason to leave
    // it out.
    addPicture(3, QStringLiteral("19400101"), true, true, QStringLiteral("No bytes"),
               {{1, {}, {}, {}, {}, {}}}, false);

    ASSERT_TRUE(write(true));
    QString list = page(QStringLiteral("ListOfPics.html"));
    EXPECT_EQ(list.count(QStringLiteral("<A HREF=\"PicPage")), 1);
    EXPECT_TRUE(list.contains(
        QStringLiteral("<TR>\r\n\t<TD WIDTH=8%>\r\n\t\t6\r\n\t</TD>\r\n\t<TD WIDTH=20%>\r\n\t\t1960\r\n"
                       "\t</TD>\r\n\t<TD WIDTH=23%>\r\n\t\tLund &amp; Malmö\r\n\t</TD>\r\n"
                       "\t<TD WIDTH=42%>\r\n\t\tAnna twice &lt;b&gt;\r\n\t</TD>\r\n"
                       "\t<TD WIDTH=5%>\r\n\t\t<A HREF=\"PicPage6.html\">View</A>\r\n\t</TD>\r\n</TR>\r\n")));
    EXPECT_TRUE(list.endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n</FONT>\r\n</BODY>\r\n</HTML>\r\n")));
    // A picture that is left off the list must not leave a page behind either.
    EXPECT_FALSE(exists(QStringLiteral("PicPage4.html")));
    EXPECT_FALSE(exists(QStringLiteral("PicPage3.html")));
    // The gallery of all pictures holds the same pictures as the list.
    const QString gallery = page(QStringLiteral("Thumbs_All_1.html"));
    EXPECT_EQ(gallery.count(QStringLiteral("HREF=\"PicPage")), 1) << gallery.toStdString();
    EXPECT_TRUE(gallery.contains(QStringLiteral("HREF=\"PicPage6.html\"")));
    EXPECT_TRUE(gallery.contains(QStringLiteral("Thumbnail Gallery")));

    // The second run writes into the same folder and replaces the list and the gallery of the
    // first.
    ASSERT_TRUE(write(false));
    // Pictures 5, 6, 4 by date code, 3 left out, on the list and in the gallery.
    for (const QString &name : {QStringLiteral("ListOfPics.html"), QStringLiteral("Thumbs_All_1.html")}) {
        const QString text = page(name);
        const qsizetype p5 = text.indexOf(QStringLiteral("PicPage5.html"));
        const qsizetype p6 = text.indexOf(QStringLiteral("PicPage6.html"));
        const qsizetype p4 = text.indexOf(QStringLiteral("PicPage4.html"));
        // A missing link would give -1. As the first position must be above 0 and each next one
        // larger, this also proves that all three are there.
        EXPECT_TRUE(p5 > 0 && p5 < p6 && p6 < p4) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("PicPage3.html")));
    }
    // The variable still holds the text of the first run, so the file has to be read again.
    list = page(QStringLiteral("ListOfPics.html"));
    // A picture without title or names.
    EXPECT_TRUE(list.contains(QStringLiteral("<TD WIDTH=42%>\r\n\t\t&nbsp;\r\n")));
    const QString untitled = page(QStringLiteral("PicPage5.html"));
    EXPECT_TRUE(untitled.contains(QStringLiteral("setPictureTitle(\"\\u0026nbsp;\");")));
    // Names beside the picture are asked for, but with none to show the row begins with the
    // picture's cell, without an empty column or any rectangles.
    EXPECT_EQ(names(5), QStringLiteral("<TR>\r\n\t<TD ID=\"imageCell\" COLSPAN=\"2\" "
                                       "VALIGN=\"TOP\">\r\n\t\t<DIV ID=\"imageLayer\">\r\n"));
}

TEST_F(PicturePagesTest, ASiteWithoutPicturesWritesNothing)
{
    addPicture(4, QStringLiteral("19900101"), true, true, QStringLiteral("Cid alone"),
               {{3, QStringLiteral("Cid"), {}, {}, {}, {}}});
    // The one picture shows nobody on the site, so nothing qualifies and the result is false.
    EXPECT_FALSE(write(true));
    // Not even an empty list or gallery may be written.
    EXPECT_TRUE(QDir(site).entryList(QDir::Files).isEmpty());
}

TEST_F(PicturePagesTest, AStoredFileTypeCannotLeadOutOfTheFolder)
{
    addPicture(6, QStringLiteral("19600101"), true, true, QStringLiteral("x"), {{1, {}, {}, {}, {}, {}}});
    // addPicture stores jpg for every picture, so the type is changed afterwards. write() loads
    // the tables after this and sees the new value.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE AlbumTOC SET PicType = '/../../evil' WHERE PicId = 6"));
    ASSERT_TRUE(write());
    // The slashes and dots of the stored type are dropped and evil is left as the extension, so
    // the file stays in the site folder.
    EXPECT_TRUE(exists(QStringLiteral("Pic6.evil")));
    // The page has to name the picture by the same shortened type, or it would point to a file
    // that does not exist.
    EXPECT_TRUE(page(QStringLiteral("PicPage6.html")).contains(QStringLiteral("SRC=\"Pic6.evil\"")));
}
