/*
 * Turns a run of pictures into gallery pages, one call of AddThumbToGallery per picture, with the
 * half-written page kept in the caller's GalleryStream between calls. Page number, opening, table
 * rows and closing are all worked out from the position and the count. The positions must
 * therefore come in order from 1 without gaps, and recordCount must stay the same for the whole
 * run. File names come from GalleryPageName, which the navigation line uses too, so links and
 * files agree.
 */
#include "site/trees/gallery.h"

#include "platform/app/textfile.h"

#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"
#include "site/trees/template_fill.h"
#include "store/blob.h"
#include "store/session.h"

#include <QDir>
#include <QFile>

namespace site {

namespace {

const QString TAB = QStringLiteral("\t");

// Owner -1 yields "_All_" and owner 17 yields "_17_". With the owner in the name, galleries of
// different persons can share a folder without overwriting one another.
QString fileTag(qint32 ownerId)
{
    return ownerId == AllPicturesOwner ? QStringLiteral("_All_") : QStringLiteral("_%1_").arg(ownerId);
}

QString pageLink(qint32 ownerId, int page, const QString &text)
{
    // Both values go in with one arg call, so a percent sign in the first is not taken as a place
    // for the second. The text is written unescaped; the callers here pass fixed words and page
    // numbers.
    return QStringLiteral("<A HREF=\"%1\">%2</A> ").arg(GalleryPageName(ownerId, page), text);
}

// The thumbnail file is written once per build, whichever gallery comes first.
bool ensureThumbnail(const platform::app::Folder &folder, qint32 picId)
{
    const QString name = QStringLiteral("Thumb_%1.bmp").arg(picId);
    // An old file of the name may still be on its way out, or this build's
    // on its way in. Only a plain file is this build's own: what a link
    // leads to or a pipe is replaced.
    platform::app::SettleBackgroundWork(folder.filePath(name));
    if (folder.holdsFile(name))
        return true;
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT Thumb FROM AlbumTOC WHERE PicId = ?"), store::session().cnnFamilyFile,
             platform::ado::CursorType::Static, platform::ado::LockType::ReadOnly,
             platform::ado::Source::Text, {picId});
    // A missing record or a null Thumb is not an error: the caller leaves the image out and still
    // writes the link with number and title.
    if (rst.eof() || rst.field(QStringLiteral("Thumb")).isNull())
        return false;
    platform::ado::Field thumb = rst.field(QStringLiteral("Thumb"));
    folder.commitFile(name, store::BlobBytes(thumb, qint32(thumb.actualSize())));
    return true;
}

// Pages count from 1. On page 2 of 3 the line reads Previous, 1, 2, 3, Next, with 2 as plain text
// and Previous leading to page 1. Later pages are linked before they are written, which works
// because their names follow from owner and number.
void writeNavigation(platform::app::TextWriter &page, qint32 ownerId, int p, int n)
{
    page.writeLine(QStringLiteral("<P ALIGN=\"CENTER\">"));
    page.writeLine(
        TAB + (p == 1 ? QStringLiteral("Previous ") : pageLink(ownerId, p - 1, QStringLiteral("Previous"))));
    for (int i = 1; i < p; ++i)
        page.writeLine(TAB + pageLink(ownerId, i, QString::number(i)));
    page.writeLine(TAB + QString::number(p) + QLatin1Char(' '));
    for (int i = p + 1; i <= n; ++i)
        page.writeLine(TAB + pageLink(ownerId, i, QString::number(i)));
    page.writeLine(TAB +
                   (p == n ? QStringLiteral("Next") : pageLink(ownerId, p + 1, QStringLiteral("Next"))));
    page.writeLine(QStringLiteral("</P>"));
}

} // namespace

QString GalleryPageName(qint32 ownerId, int page)
{
    return QStringLiteral("Thumbs") + fileTag(ownerId) + QString::number(page) + QStringLiteral(".html");
}

void AddThumbToGallery(const platform::app::Folder &strFolder, GalleryStream &gallery,
                       const GalleryPicture &picture, int position, int recordCount, qint32 ownerId,
                       const QString &ownerName)
{
    // Rounds up, so a partly filled page counts: 50 pictures give (50 + 23) / 24 = 3 pages.
    // Position 48 gives page 47 / 24 + 1 = 2 and slot 0, the last place; position 49 gives page 3
    // and slot 1, the first.
    const int pageCount = (recordCount + ThumbsPerPage - 1) / ThumbsPerPage;
    const int pageNo = (position - 1) / ThumbsPerPage + 1;
    const int slot = position % ThumbsPerPage;

    // The second test opens a page for an empty stream even when the position is not the first of
    // its page.
    if (slot == 1 || !gallery.page) {
        const bool all = ownerId == AllPicturesOwner;
        const QString caption = all ? QStringLiteral("Thumbnail Gallery")
                                    : QStringLiteral("Thumbnails of Pictures with ") + ownerName;
        // Must match the name under which writeListPage in links.cpp stores a person's list.
        const QString listPage =
            all ? QStringLiteral("ListOfPics.html") : QStringLiteral("PicList%1.html").arg(ownerId);
        const QString text = ReadTemplate(
            QDir(platform::app::programFolder()).filePath(QStringLiteral("html/thumbgalltop.html")));
        gallery.page = std::make_unique<PageWriter>(strFolder, GalleryPageName(ownerId, pageNo));
        gallery.page->write(FillTemplate(
            text, {{QStringLiteral("$PageOwner"), htmlText(caption)},
                   {QStringLiteral("$PageOfPages"),
                    pageCount < 2 ? QString() : QStringLiteral("Page %1 of %2").arg(pageNo).arg(pageCount)},
                   {QStringLiteral("$ListPage"), htmlAttr(urlPath(listPage))}}));
    }
    platform::app::TextWriter &page = *gallery.page;
    try {
        // With 10 pictures, rows open at 1 and 9 and close at 8 and 10. As 24 is a multiple of 8,
        // a full page ends together with its row.
        if (position % ThumbsPerRow == 1)
            page.writeLine(QStringLiteral("<TR>"));
        const bool image = ensureThumbnail(strFolder, picture.PicId);
        const QString id = QString::number(picture.PicId);
        page.writeLine(TAB +
                       QStringLiteral("<TD ALIGN=\"CENTER\" VALIGN=\"TOP\" STYLE=\"border-width: 0px\">"));
        page.writeLine(
            TAB + TAB +
            QStringLiteral("<A HREF=\"PicPage%1.html\" TITLE=\"Click to view the picture page\">").arg(id));
        if (image)
            page.writeLine(TAB + TAB + TAB +
                           QStringLiteral("<IMG SRC=\"Thumb_%1.bmp\" STYLE=\"border-width: 0px\">").arg(id));
        page.writeLine(TAB + TAB + TAB + QStringLiteral("<BR>"));
        const QString title = picture.Title.isNull() ? QString() : picture.Title.toString();
        page.writeLine(TAB + TAB + TAB + QStringLiteral("<DIV VALIGN= \"BOTTOM\">") + id + QLatin1Char(' ') +
                       htmlText(title) + QStringLiteral("</DIV>"));
        page.writeLine(TAB + TAB + QStringLiteral("</A>"));
        page.writeLine(TAB + QStringLiteral("</TD>"));
        if (position == recordCount || position % ThumbsPerRow == 0)
            page.writeLine(QStringLiteral("</TR>"));
        if (position == recordCount || slot == 0) {
            page.writeLine(QStringLiteral("</TABLE>"));
            if (pageCount > 1)
                writeNavigation(page, ownerId, pageNo, pageCount);
            // The commit comes before the reset, which leaves the stream empty for the next page.
            gallery.page->commit();
            gallery.page.reset();
        }
    } catch (...) {
        // An emptied stream makes a later call start a fresh page instead of adding to the broken
        // one.
        gallery.page.reset();
        throw;
    }
}

} // namespace site
