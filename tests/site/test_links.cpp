// Link icons, the person's list of pictures, the galleries, the tree links
// and the tree list.

#include "site/trees/gallery.h"
#include "site/trees/links.h"
#include "site/trees/treelist.h"
#include "store/session.h"
#include "tests/site/outline_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace site;

namespace {

using Links = sitetest::OutlineTest;

// Builds the expected picture icon link. The alt text goes in as given, so a caller has to pass it
// already escaped.
QString photoLink(const QString &target, const QString &alt)
{
    return QStringLiteral(
               "<A HREF=\"%1\"><IMG SRC=\"graphics/photo.gif\" ALT=\"%2\" ALIGN=\"Absmiddle\" VSPACE=\"0\" "
               "BORDER=\"0\"></A>")
        .arg(target, alt);
}

// The counterpart for the mail icon, with the address placed after mailto: unchanged.
QString mailLink(const QString &address, const QString &alt)
{
    return QStringLiteral(
               "<A HREF=\"mailto:%1\"><IMG SRC=\"graphics/email.gif\" ALT=\"%2\" ALIGN=\"Absmiddle\" "
               "VSPACE=\"0\" BORDER=\"0\"></A>")
        .arg(address, alt);
}

// Covers the three outcomes: no picture gives no link, one gives a link to its page, and several
// give a link to a list page that is written on the way, together with the person's gallery.
TEST_F(Links, PhotoIconsByTheNumberOfStoredPictures)
{
    for (qint32 id : {1, 2, 3})
        addPerson(id, {{QStringLiteral("GivenName"), QStringLiteral("P%1").arg(id)}});
    // 2: one stored picture and two records without bytes.
    const qint32 single = addPicture(QStringLiteral("190001011"), QStringLiteral("One"));
    // Of this person's three records just this one counts, so the link goes straight to its page.
    showIn(single, 2);
    showIn(addPicture(QStringLiteral("190101011"), QStringLiteral("Empty"), false), 2);
    showIn(addPicture(QStringLiteral("190201011"), QStringLiteral("Empty2"), false), 2);
    // 3: two pictures, the later one stored first.
    const qint32 late = addPicture(QStringLiteral("195001011"), QStringLiteral("Late & <b>"), true, true,
                                   QStringLiteral("Boston"));
    // Has its bytes but neither a description nor a thumbnail, which the list and the gallery must
    // each find a substitute for.
    const qint32 early = addPicture(QStringLiteral("192001011"), QString(), true, false);
    showIn(late, 3);
    showIn(early, 3);
    // Comes after the inserts, so that the loaded family includes them.
    loadFamily();

    EXPECT_EQ(PersonLinks(ctx, 1, QStringLiteral(" P1"), ctx.outputFolder), QString());
    EXPECT_EQ(
        PersonLinks(ctx, 2, QStringLiteral(" P2"), ctx.outputFolder),
        photoLink(QStringLiteral("PicPage%1.html").arg(single), QStringLiteral("Picture with This Person")));
    // With a single picture there is nothing to list, so neither the list page nor the gallery is
    // written.
    EXPECT_FALSE(exists(QStringLiteral("PicList2.html")));
    EXPECT_FALSE(exists(QStringLiteral("Thumbs_2_1.html")));

    // Without a folder nothing is written, the link is the same.
    const QString listLink =
        photoLink(QStringLiteral("PicList3.html"), QStringLiteral("List of Pictures with This Person"));
    EXPECT_EQ(PersonLinks(ctx, 3, QStringLiteral(" P3"), {}), listLink);
    EXPECT_FALSE(exists(QStringLiteral("PicList3.html")));

    // The same person again, now with a folder. The name has quotes and a tag to show the
    // escaping: the angle brackets are escaped and the quotes stay as they are. The double space
    // in the titles comes from the name's own leading blank.
    EXPECT_EQ(PersonLinks(ctx, 3, QStringLiteral(" \"Tom\" <i>"), ctx.outputFolder), listLink);
    const QString list = page(QStringLiteral("PicList3.html"));
    EXPECT_TRUE(list.contains(QStringLiteral("<TITLE>Pictures with  \"Tom\" &lt;i&gt;</TITLE>")));
    EXPECT_TRUE(list.contains(QStringLiteral("<A HREF=\"Thumbs_3_1.html\">")));
    // The row expected for the picture without details: 192001011 shows as the year 1920, the
    // empty place and description become &nbsp;, and both %1 take the picture's number.
    const QString earlyRow =
        QStringLiteral("<TR>\r\n\t<TD WIDTH=\"10%\">\r\n\t\t%1\r\n\t</TD>\r\n\t<TD WIDTH=\"20%\">\r\n"
                       "\t\t1920\r\n\t</TD>\r\n\t<TD WIDTH=\"23%\">\r\n\t\t&nbsp;\r\n\t</TD>\r\n"
                       "\t<TD WIDTH=\"42%\">\r\n\t\t&nbsp;\r\n\t</TD>\r\n\t<TD WIDTH=\"5%\">\r\n"
                       "\t\t<A HREF=\"PicPage%1.html\">View</A>\r\n\t</TD>\r\n</TR>\r\n")
            .arg(early);
    const qsizetype at = list.indexOf(earlyRow);
    ASSERT_GE(at, 0);
    // Boston belongs to the picture of 1950. Finding it after the row of 1920 shows that the list
    // is ordered by date and not by the order of storing.
    EXPECT_GT(list.indexOf(QStringLiteral("\t\tBoston\r\n")), at);
    EXPECT_TRUE(list.contains(QStringLiteral("\t\tLate &amp; &lt;b&gt;\r\n")));
    EXPECT_TRUE(list.endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n</FONT>\r\n</BODY>\r\n</HTML>")));

    // The person's gallery, with a thumbnail for the picture that has one.
    const QString gallery = page(QStringLiteral("Thumbs_3_1.html"));
    EXPECT_TRUE(gallery.contains(QStringLiteral("<H1>Thumbnails of Pictures with  \"Tom\" &lt;i&gt;</H1>")));
    EXPECT_TRUE(gallery.contains(QStringLiteral("<A HREF=\"PicList3.html\">")));
    // The thumbnail's file is named after the picture's number. A picture without one shows that
    // number as text in its cell, and no file is written for it.
    EXPECT_TRUE(gallery.contains(QStringLiteral("<IMG SRC=\"Thumb_%1.bmp\"").arg(late)));
    EXPECT_FALSE(gallery.contains(QStringLiteral("<IMG SRC=\"Thumb_%1.bmp\"").arg(early)));
    EXPECT_TRUE(gallery.contains(QStringLiteral("<DIV VALIGN= \"BOTTOM\">%1 </DIV>").arg(early)));
    EXPECT_TRUE(exists(QStringLiteral("Thumb_%1.bmp").arg(late)));
    EXPECT_FALSE(exists(QStringLiteral("Thumb_%1.bmp").arg(early)));
}

TEST_F(Links, MailAndWebIcons)
{
    struct Case {
        QVariant email1, email2, web;
        QString expected;
    } cases[] = {
        {QVariant(), QVariant(), QVariant(), QString()},
        {QString(), QStringLiteral("b@x.org"), QVariant(),
         mailLink(QStringLiteral("b@x.org"), QStringLiteral("Send Email to This Person"))},
        {QStringLiteral("a@x.org"), QString(), QVariant(),
         mailLink(QStringLiteral("a@x.org"), QStringLiteral("Send Email to This Person"))},
        {QStringLiteral("a@x.org"), QStringLiteral("b@x.org"), QStringLiteral("x.org/~me?a=1&b=2"),
         mailLink(QStringLiteral("a@x.org"), QStringLiteral("Send Email to This Person's 1st Address")) +
             mailLink(QStringLiteral("b@x.org"), QStringLiteral("Send Email to This Person's 2nd Address")) +
             QStringLiteral(
                 "<A HREF=\"http://x.org/~me?a=1&amp;b=2\" TARGET=\"_blank\"><IMG SRC=\"graphics/www.gif\" "
                 "ALT=\"Go to This Person's Web Page\" ALIGN=\"Absmiddle\" VSPACE=\"0\" BORDER=\"0\"></A>")},
    };
    // Ids follow the order of the cases, so the second loop can count up in the same way to find
    // each person.
    qint32 id = 1;
    for (const Case &c : cases) {
        addPerson(id, {});
        insert(QStringLiteral("WebAddr"), {{QStringLiteral("Id"), id},
                                           {QStringLiteral("Email1"), c.email1},
                                           {QStringLiteral("Email2"), c.email2},
                                           {QStringLiteral("WebPage"), c.web}});
        ++id;
    }
    // A second row of the same person is ignored.
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 1}, {QStringLiteral("Email1"), QStringLiteral("z@x.org")}});
    loadFamily();
    id = 1;
    for (const Case &c : cases) {
        // Text already in the string must survive, which shows that the links are appended to it.
        QString links = QStringLiteral("<old>");
        AddContactLinks(ctx, links, id);
        EXPECT_EQ(links, QStringLiteral("<old>") + c.expected) << id;
        ++id;
    }
}

TEST_F(Links, GalleryPagesAndTheirNavigation)
{
    // Writes a whole gallery one picture at a time, as a caller would. Each call passes the
    // position and the total, since the total decides how many pages the navigation shows.
    const auto gallery = [&](int pictures) {
        GalleryStream stream;
        for (int i = 1; i <= pictures; ++i)
            AddThumbToGallery(ctx.outputFolder, stream, {i, QStringLiteral("T%1").arg(i)}, i, pictures,
                              AllPicturesOwner, {});
        // The call for the last picture closes the page by itself, so no separate finishing call
        // is needed.
        EXPECT_FALSE(stream.page);
    };
    gallery(1);
    QString first = page(QStringLiteral("Thumbs_All_1.html"));
    EXPECT_TRUE(first.contains(QStringLiteral("<TITLE>Thumbnail Gallery</TITLE>")));
    EXPECT_TRUE(first.contains(QStringLiteral("<P CLASS=\"pages\"> &nbsp; <A HREF=\"ListOfPics.html\">")));
    // One picture makes one row, and a single page has no navigation paragraph.
    EXPECT_EQ(first.count(QStringLiteral("<TR>")), 1);
    EXPECT_FALSE(first.contains(QStringLiteral("<P ALIGN=\"CENTER\">")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("\t</TD>\r\n</TR>\r\n</TABLE>\r\n")));

    // Exactly one full page: 24 pictures in 3 rows make 8 to a row. At this boundary the last row
    // must be closed just once and no empty second page may follow.
    gallery(24);
    first = page(QStringLiteral("Thumbs_All_1.html"));
    EXPECT_EQ(first.count(QStringLiteral("<TR>")), 3);
    EXPECT_EQ(first.count(QStringLiteral("</TR>")), 3);
    EXPECT_FALSE(first.contains(QStringLiteral("<P ALIGN=\"CENTER\">")));
    // Has to be checked before the next gallery, which does write a second page.
    EXPECT_FALSE(exists(QStringLiteral("Thumbs_All_2.html")));

    // One picture more than a page holds, so it stands alone on page 2.
    gallery(25);
    first = page(QStringLiteral("Thumbs_All_1.html"));
    const QString second = page(QStringLiteral("Thumbs_All_2.html"));
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 2")));
    // On the first page Previous and the page's own number are plain text, while the other number
    // and Next are links.
    EXPECT_TRUE(first.endsWith(QStringLiteral("</TABLE>\r\n<P ALIGN=\"CENTER\">\r\n\tPrevious \r\n\t1 \r\n"
                                              "\t<A HREF=\"Thumbs_All_2.html\">2</A> \r\n"
                                              "\t<A HREF=\"Thumbs_All_2.html\">Next</A> \r\n</P>\r\n")));
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of 2")));
    EXPECT_EQ(second.count(QStringLiteral("<TD ")), 1);
    EXPECT_TRUE(second.contains(
        QStringLiteral("<A HREF=\"PicPage25.html\" TITLE=\"Click to view the picture page\">")));
    // The mirror image on the last page: Previous and page 1 are links, 2 and Next are plain text.
    EXPECT_TRUE(second.endsWith(
        QStringLiteral("<P ALIGN=\"CENTER\">\r\n\t<A HREF=\"Thumbs_All_1.html\">Previous</A> \r\n"
                       "\t<A HREF=\"Thumbs_All_1.html\">1</A> \r\n\t2 \r\n\tNext\r\n</P>\r\n")));
}

TEST_F(Links, AThumbnailFileIsWrittenOnceAndOnlyWhenStored)
{
    const qint32 withThumb = addPicture(QStringLiteral("190001011"), QStringLiteral("A"));
    // The last argument leaves out the thumbnail; the picture itself is stored.
    const qint32 without = addPicture(QStringLiteral("190001011"), QStringLiteral("B"), true, false);
    const QString thumb = QDir(outFolder).filePath(QStringLiteral("Thumb_%1.bmp").arg(withThumb));
    GalleryStream stream;
    // Pictures 1 and 2 of 2 for owner 7, so the second call completes the page Thumbs_7_1.html.
    // The stream has to be the same one for both.
    AddThumbToGallery(ctx.outputFolder, stream, {withThumb, {}}, 1, 2, 7, QStringLiteral("X"));
    AddThumbToGallery(ctx.outputFolder, stream, {without, {}}, 2, 2, 7, QStringLiteral("X"));
    QFile file(thumb);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("BM-thumb-A"));
    file.close();
    // Left by an earlier gallery: used as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Different contents on purpose: if the next call wrote the file again, the stored bytes would
    // be back.
    file.write("kept");
    file.close();
    // Another owner's gallery with the same picture. The stream can be used again because its
    // earlier page was finished.
    AddThumbToGallery(ctx.outputFolder, stream, {withThumb, {}}, 1, 1, AllPicturesOwner, {});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_FALSE(exists(QStringLiteral("Thumb_%1.bmp").arg(without)));
    EXPECT_TRUE(page(QStringLiteral("Thumbs_7_1.html"))
                    .contains(QStringLiteral("<DIV VALIGN= \"BOTTOM\">%1 </DIV>").arg(without)));
}

// GetTreeLinks reads from the recordset's current row, so this test also covers where that row is
// before and after a call.
TEST_F(Links, TreeLinksOfAPersonInTwoTrees)
{
    // Adds the head of a tree, which supplies the name and the icon number for the link.
    const auto tree = [&](int number, const QString &display, int icon, const QString &head) {
        insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("S")},
                                             {QStringLiteral("TreeNumber"), number},
                                             {QStringLiteral("TreeHeadName"), head},
                                             {QStringLiteral("GenDisplayType"), display},
                                             {QStringLiteral("IconNo"), icon}});
    };
    tree(101, QStringLiteral("Outline"), 1, QStringLiteral("O'Neil & Co"));
    // The display type here is Fanvine, while the rows of Indi2Page for this tree say CTree. The
    // link's file name has CTree and its title has Fanvine.
    tree(102, QStringLiteral("Fanvine"), 10, QStringLiteral("Berg"));
    // Places a person on a page. The prefix, the tree number and the owner make up the file name
    // and the person's id the anchor, as in Outline_101_3.html#7.
    const auto row = [&](qint32 id, int number, const QString &prefix, const QString &owner,
                         const QString &name) {
        insert(QStringLiteral("Indi2Page"), {{QStringLiteral("IndiId"), id},
                                             {QStringLiteral("TreeNumber"), QString::number(number)},
                                             {QStringLiteral("GenDisplayType"), prefix},
                                             {QStringLiteral("PageOwnerId"), owner},
                                             {QStringLiteral("Name4Index"), name}});
    };
    row(7, 101, QStringLiteral("Outline"), QStringLiteral("3"), QStringLiteral("A"));
    // A second placement on the same page leads to the same anchor.
    row(7, 101, QStringLiteral("Outline"), QStringLiteral("3"), QStringLiteral("A"));
    row(7, 102, QStringLiteral("CTree"), QStringLiteral("9"), QStringLiteral("A"));
    row(8, 101, QStringLiteral("Outline"), QStringLiteral("3"), QStringLiteral("B"));

    platform::ado::Recordset index;
    // The sort keeps each person's rows together, with person 7 first: two rows for tree 101, one
    // for 102, then the single row of person 8. Reading on from the current row depends on this
    // grouping.
    index.open(QStringLiteral(
                   "SELECT Indi2Page.*, TreeHeads.IconNo, TreeHeads.TreeHeadName FROM Indi2Page, TreeHeads "
                   "WHERE Indi2Page.TreeNumber = TreeHeads.TreeNumber ORDER BY Name4Index COLLATE KVTEXT, "
                   "IndiId, Indi2Page.TreeNumber"),
               store::session().cnnFamilyFile);
    // The current row belongs to person 7, so asking for 8 gives nothing: the function does not
    // search ahead.
    EXPECT_EQ(GetTreeLinks(8, index), QString());
    // Three rows give two links, because the repeated placement would lead to the same anchor.
    const QString links = GetTreeLinks(7, index);
    EXPECT_EQ(
        links,
        QStringLiteral(
            "<A HREF=\"Outline_101_3.html#7\" TARGET=\"frmCenter\" TITLE=\"This person&#39;s entry in "
            "Outline of "
            "&#39;O&#39;Neil &amp; Co&#39;\"><IMG SRC=\"graphics/icons_tree_00.gif\" ALIGN=\"ABSMIDDLE\" "
            "VSPACE=\"0\" BORDER=\"0\"></A>"
            "<A HREF=\"CTree_102_9.html#7\" TARGET=\"frmCenter\" TITLE=\"This person&#39;s entry in Fanvine "
            "of "
            "&#39;Berg&#39;\"><IMG SRC=\"graphics/icons_tree_09.gif\" ALIGN=\"ABSMIDDLE\" VSPACE=\"0\" "
            "BORDER=\"0\"></A>"));
    // The call moved through the rows but puts the recordset back on the row where it started.
    EXPECT_EQ(index.value(QStringLiteral("TreeNumber")).toString(), QStringLiteral("101"));
    // Three steps lead from the first row past the other two of person 7 to the row of person 8.
    index.moveNext();
    index.moveNext();
    // The last person's rows run to the end of the recordset.
    index.moveNext();
    EXPECT_EQ(GetTreeLinks(8, index).count(QStringLiteral("<A HREF")), 1);
    // Reading ran up to the end here, and even then the position is restored.
    EXPECT_FALSE(index.eof());
}

TEST_F(Links, TheTreeListOfThreeTrees)
{
    // The page name is made of the display type's prefix, the tree number and the leading id: the
    // first entry gives Outline_1_12.html. Descendant Tree becomes DescTree and Fanvine becomes
    // CTree.
    CreateTreeListPage(ctx.outputFolder,
                       {{12, QStringLiteral("Anna <Berg>"), QStringLiteral("Outline"), 1, 3},
                        {57, QStringLiteral("Karl"), QStringLiteral("Descendant Tree"), 2, 10},
                        {9, QStringLiteral("Eva"), QStringLiteral("Fanvine"), 3, 1}});
    const QString text = page(QStringLiteral("TreeList.html"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<TR>\r\n\t<TD>\r\n\t\t12\r\n\t</TD>\r\n\t<TD>\r\n\t\tAnna &lt;Berg&gt;\r\n\t</TD>\r\n"
        "\t<TD>\r\n\t\tOutline\r\n\t</TD>\r\n\t<TD WIDTH=5%>\r\n\t\t<A HREF=\"Outline_1_12.html\">"
        "<IMG SRC=\"graphics/icons_tree_02.gif\" ALIGN=\"ABSMIDDLE\" VSPACE=\"0\" "
        "BORDER=\"0\"></A>\r\n\t</TD>\r\n</TR>\r\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<A HREF=\"DescTree_2_57.html\"><IMG SRC=\"graphics/icons_tree_09.gif\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tFanvine\r\n")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<A HREF=\"CTree_3_9.html\"><IMG SRC=\"graphics/icons_tree_00.gif\"")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n</FONT>\r\n</BODY>\r\n</HTML>\r\n")));
    for (const QString &target : sitetest::localTargets(text)) {
        // Only the icons are looked for on disk, since the tree pages that the list links to are
        // not created in this test.
        if (target.startsWith(QStringLiteral("graphics/"))) {
            EXPECT_TRUE(exists(target)) << target.toStdString();
        }
    }
}

} // namespace

// Numbers are padded to at least two digits but never cut: 1 gives 00, 10 gives 09 and 101 gives
// 100. NoIconNo leaves the digits out altogether.
TEST(TreeIconFile, TheIconNumberLessOneInTwoDigits)
{
    const std::pair<int, const char *> cases[] = {
        {NoIconNo, "graphics/icons_tree_.gif"}, {1, "graphics/icons_tree_00.gif"},
        {10, "graphics/icons_tree_09.gif"},     {100, "graphics/icons_tree_99.gif"},
        {101, "graphics/icons_tree_100.gif"},
    };
    for (const auto &[iconNo, file] : cases)
        EXPECT_EQ(TreeIconFile(iconNo), QLatin1String(file)) << iconNo;
}
