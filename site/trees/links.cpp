/*
 * Builds the HTML of the small icons behind a person's name: photo, mail and web, in that order.
 * PlacementLinks takes the text of an earlier placement if the work data has one, and otherwise
 * calls PersonLinks, which keeps a finished text per person in ctx.linkIcons. Making the text can
 * also write files: a person with two or more pictures gets a list page and thumbnail pages on the
 * way. The calls therefore do more than return a string, and the kept text stops that work from
 * being repeated.
 */
#include "site/trees/links.h"

#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/gallery.h"
#include "site/trees/page_writer.h"
#include "site/trees/template_fill.h"
#include "store/session.h"

#include <QDir>

#include <vector>

namespace site {

namespace {

using platform::ado::Recordset;

const QString TAB = QStringLiteral("\t");
// Begins with the quote that closes the ALT attribute, so the text put before it must end inside
// an open ALT value.
const QString IconTail = QStringLiteral("\" ALIGN=\"Absmiddle\" VSPACE=\"0\" BORDER=\"0\"></A>");

// Holds the gallery's part as a unit, so it can be passed to AddThumbToGallery unchanged, beside
// the two columns that just the list page shows.
struct ListedPicture {
    GalleryPicture gallery;
    QString PictureDate;
    QString Place;
};

// The person's pictures with stored bytes, by date code.
std::vector<ListedPicture> picturesOf(qint32 id)
{
    Recordset rst;
    // PicId as second sort key gives pictures with the same date code a fixed order. The list page
    // and the thumbnails both follow this order.
    rst.open(QStringLiteral("SELECT AlbumTOC.PicId, AlbumTOC.PictureDate, AlbumTOC.Place, AlbumTOC.Title "
                            "FROM Pic2Person, AlbumTOC WHERE Pic2Person.PersId = ? AND Pic2Person.PicId = "
                            "AlbumTOC.PicId AND AlbumTOC.Picture IS NOT NULL "
                            "ORDER BY AlbumTOC.EncodPicDate COLLATE KVTEXT, AlbumTOC.PicId"),
             store::session().cnnFamilyFile, platform::ado::CursorType::Static,
             platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {id});
    std::vector<ListedPicture> pictures;
    pictures.reserve(size_t(rst.recordCount()));
    for (; !rst.eof(); rst.moveNext()) {
        const platform::ado::Value date = rst.value(QStringLiteral("PictureDate"));
        const platform::ado::Value place = rst.value(QStringLiteral("Place"));
        pictures.push_back({{rst.value(QStringLiteral("PicId")).toInt(), rst.value(QStringLiteral("Title"))},
                            date.isNull() ? QString() : date.toString(),
                            place.isNull() ? QString() : place.toString()});
    }
    return pictures;
}

// An empty table cell gets a non-breaking space; other text is escaped here, so callers pass it
// plain.
QString cell(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : htmlText(text);
}

// One walk over the pictures feeds two outputs, a table row on the list page and a thumbnail in
// the person's gallery. The name is plain text: it is escaped for this page here and for the
// gallery caption in AddThumbToGallery.
void writeListPage(qint32 id, const QString &name, const platform::app::Folder &folder,
                   const std::vector<ListedPicture> &pictures)
{
    const QString text =
        ReadTemplate(QDir(platform::app::programFolder()).filePath(QStringLiteral("html/piclist.html")));
    PageWriter page(folder, QStringLiteral("PicList%1.html").arg(id));
    page.write(FillTemplate(
        text, {{QStringLiteral("$Name"), htmlText(name)}, {QStringLiteral("$IndiId"), QString::number(id)}}));
    // Must live outside the loop, since it carries the open gallery page from picture to picture.
    // With 30 pictures, page 1 is committed at i = 23 and page 2 at i = 29.
    GalleryStream gallery;
    const int count = int(pictures.size());
    for (int i = 0; i < count; ++i) {
        const ListedPicture &picture = pictures[size_t(i)];
        const QString picId = QString::number(picture.gallery.PicId);
        const QString title = picture.gallery.Title.isNull() ? QString() : picture.gallery.Title.toString();
        const QStringList row = {
            QStringLiteral("<TR>"),
            TAB + QStringLiteral("<TD WIDTH=\"10%\">"),
            TAB + TAB + picId,
            TAB + QStringLiteral("</TD>"),
            TAB + QStringLiteral("<TD WIDTH=\"20%\">"),
            TAB + TAB + cell(picture.PictureDate),
            TAB + QStringLiteral("</TD>"),
            TAB + QStringLiteral("<TD WIDTH=\"23%\">"),
            TAB + TAB + cell(picture.Place),
            TAB + QStringLiteral("</TD>"),
            TAB + QStringLiteral("<TD WIDTH=\"42%\">"),
            TAB + TAB + cell(title),
            TAB + QStringLiteral("</TD>"),
            TAB + QStringLiteral("<TD WIDTH=\"5%\">"),
            TAB + TAB + QStringLiteral("<A HREF=\"PicPage%1.html\">View</A>").arg(picId),
            TAB + QStringLiteral("</TD>"),
            QStringLiteral("</TR>"),
        };
        page.write(row.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // The gallery counts from 1, hence i + 1; passing 0 first would shift the page and row
        // breaks.
        AddThumbToGallery(folder, gallery, picture.gallery, i + 1, count, id, name);
    }
    page.write(QStringLiteral("</TABLE>\r\n</FONT>\r\n</BODY>\r\n</HTML>"));
    // By now the last picture has closed the final gallery page, so the list page is committed
    // after the pages that belong to it.
    page.commit();
}

// A mail address as a link target: what would end the attribute or add
// headers to the message is percent-encoded.
QString mailTarget(const QString &address)
{
    // The at sign and plus stay readable; a question mark becomes %3F, so it cannot begin a header
    // part, and a double quote becomes %22. Letters outside ASCII are encoded byte by byte from
    // UTF-8.
    return htmlAttr(QStringLiteral("mailto:") +
                    QString::fromLatin1(address.toUtf8().toPercentEncoding("@+")));
}

// A stored web address behind the fixed "http://": it stays a web link
// whatever it holds, and nothing in it ends the attribute.
QString webTarget(const QString &address)
{
    // The characters that structure an address are kept. The percent sign is among them, so an
    // address already encoded is not encoded twice: %20 stays %20, while a plain space becomes
    // %20.
    return htmlAttr(QStringLiteral("http://") +
                    QString::fromLatin1(address.toUtf8().toPercentEncoding(":/?#[]@!$&()*+,;=%")));
}

// The alt text is inserted unescaped, so it must hold no double quote or markup; the callers pass
// fixed sentences.
QString mailLink(const QString &address, const QString &alt)
{
    return QStringLiteral("<A HREF=\"") + mailTarget(address) +
           QStringLiteral("\"><IMG SRC=\"graphics/email.gif\" ALT=\"") + alt + IconTail;
}

} // namespace

void AddPictureLinks(const BuildContext &ctx, QString &strLinks, qint32 lngIndiId, const QString &strName,
                     const platform::app::Folder &strFolder)
{
    // Most persons are in no picture; they cost no query.
    if (ctx.family.picturesOf(lngIndiId).isEmpty())
        return;
    // The query also asks for stored picture bytes, so the form of the link is chosen from its
    // result and not from the test above.
    const std::vector<ListedPicture> pictures = picturesOf(lngIndiId);
    if (pictures.empty())
        return;
    // A single picture is linked directly, and no list or gallery page is written for it.
    if (pictures.size() == 1) {
        strLinks += QStringLiteral("<A HREF=\"PicPage%1.html\"><IMG SRC=\"graphics/photo.gif\" "
                                   "ALT=\"Picture with This Person")
                        .arg(pictures.front().gallery.PicId) +
                    IconTail;
        return;
    }
    // Without an open folder the link below is still added, but its target is not written by this
    // call.
    if (strFolder.isOpen())
        writeListPage(lngIndiId, strName, strFolder, pictures);
    strLinks += QStringLiteral("<A HREF=\"PicList%1.html\"><IMG SRC=\"graphics/photo.gif\" "
                               "ALT=\"List of Pictures with This Person")
                    .arg(lngIndiId) +
                IconTail;
}

void AddContactLinks(const BuildContext &ctx, QString &strLinks, qint32 lngIndiId)
{
    // A negative row means the person has no entry in WebAddr, and the text stays unchanged.
    const int row = ctx.family.webAddrRow(lngIndiId);
    if (row < 0)
        return;
    const FamilyTable &web = ctx.family.WebAddr;
    const QString email1 = web.text(row, QStringLiteral("Email1"));
    const QString email2 = web.text(row, QStringLiteral("Email2"));
    // Two addresses are told apart in their ALT texts as 1st and 2nd. When one field alone is
    // filled, whichever it is, the general wording is used.
    if (!email1.isEmpty() && !email2.isEmpty()) {
        strLinks += mailLink(email1, QStringLiteral("Send Email to This Person's 1st Address"));
        strLinks += mailLink(email2, QStringLiteral("Send Email to This Person's 2nd Address"));
    } else if (!email1.isEmpty() || !email2.isEmpty()) {
        strLinks += mailLink(email1.isEmpty() ? email2 : email1, QStringLiteral("Send Email to This Person"));
    }
    const QString page = web.text(row, QStringLiteral("WebPage"));
    if (!page.isEmpty())
        strLinks += QStringLiteral("<A HREF=\"") + webTarget(page) +
                    QStringLiteral("\" TARGET=\"_blank\"><IMG SRC=\"graphics/www.gif\" "
                                   "ALT=\"Go to This Person's Web Page") +
                    IconTail;
}

QString PersonLinks(const BuildContext &ctx, qint32 lngIndiId, const QString &strName,
                    const platform::app::Folder &strFolder)
{
    // A person stands in many cells and on many pages: the pictures are
    // looked up, and the list page written, once.
    const auto made = ctx.linkIcons.find(lngIndiId);
    // Name and folder are part of the test because the list page shows the name and lies in the
    // folder; text made for another pair would lack its page.
    if (made != ctx.linkIcons.end() && made->second.name == strName && made->second.folder == strFolder)
        return made->second.links;
    QString links;
    AddPictureLinks(ctx, links, lngIndiId, strName, strFolder);
    AddContactLinks(ctx, links, lngIndiId);
    // Stored after both steps have succeeded, so an exception leaves no new entry and the next
    // call tries again. Empty text is kept too, which spares persons without links a second look.
    // There is one entry per person: a call with another name or folder replaces it.
    ctx.linkIcons.insert_or_assign(lngIndiId, LinkIcons{strName, strFolder, links});
    return links;
}

QString PlacementLinks(const BuildContext &ctx, qint32 lngIndiId, const QString &strName,
                       const platform::app::Folder &strFolder)
{
    // Earlier text is returned whatever name and folder are passed, and nothing is written on this
    // path. A null pointer means no earlier placement supplied it.
    if (const QString *earlier = ctx.work.firstLinks2Info(lngIndiId))
        return *earlier;
    return PersonLinks(ctx, lngIndiId, strName, strFolder);
}

} // namespace site
