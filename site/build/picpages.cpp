/*
 * Builds the picture part of the site: for each picture with stored bytes an image file, a page
 * naming the people on it, a row in ListOfPics.html and a gallery thumbnail. WritePicturePages
 * drives it, numbering the people on a picture and handing them to a layout with names at the left
 * or in a table. Layouts and marks both look a name up through GetPicPersonInfo, whose key ties
 * the name on the page to its rectangle over the image. Markup is written straight in page order,
 * so top template, names, marks and bottom template have to follow one another as they do.
 */
#include "site/build/picpages.h"

#include "platform/app/program.h"
#include "platform/ado/display.h"
#include "site/trees/escape.h"
#include "site/trees/gallery.h"
#include "site/trees/page_writer.h"
#include "site/trees/treelist.h"
#include "site/trees/template_fill.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/progress.h"

#include <QDir>

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

// This is markup already and must not go through htmlText, which would turn the entity into
// visible text.
const QString Blank = QStringLiteral("&nbsp;");

QString tabs(int n)
{
    return QString(n, u'\t');
}

// A name carries only its row number; its texts are read from the context's Pic2Person table each
// time they are asked for.
QString nameText(const PicNameSources &src, const PicName &name, const QString &column)
{
    return src.ctx.family.Pic2Person.text(name.row, column);
}

// Any text in column X counts, even "0". This test decides whether a name gets an arrow or a
// rectangle; the stricter one below is used just for the hint under the names table.
bool pointedOut(const PicNameSources &src, const PicName &name)
{
    return !nameText(src, name, QStringLiteral("X")).isEmpty();
}

// Placed: the arrow has somewhere to point.
bool placed(const PicNameSources &src, const PicName &name)
{
    // An X of "120" passes, while "0", a negative number or text that is no number does not.
    bool ok = false;
    return nameText(src, name, QStringLiteral("X")).toDouble(&ok) > 0 && ok;
}

// A value inside a quoted script string of a javascript: link, itself in
// an attribute: the link is percent-decoded before it runs.
QString scriptLinkArg(const QString &value)
{
    // The layers go on in the reverse of the order in which a browser takes them off: it reads the
    // attribute, decodes the percent signs, then runs the script. Without the middle step a "%41"
    // in the value would reach the script as "A".
    return htmlAttr(jsString(value).replace(u'%', QStringLiteral("%25")));
}

// The result is finished markup in both cases, so callers put it into a page without escaping it
// again.
QString orBlank(const QString &text)
{
    return text.isEmpty() ? Blank : htmlText(text);
}

// The file type as a file name may carry it: letters and digits only, so a
// stored type can never reach another folder.
QString safeType(const QString &type)
{
    // Dots and slashes drop out, so "../gif" leaves "gif". A type without a letter or digit leaves
    // nothing, and the file name then ends in its dot.
    QString out;
    for (const QChar c : type)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

// Each entry becomes a line of the page. Tags opened in one entry are closed in a later one, so
// entries cannot be moved or dropped singly.
const QString ArrowHint[] = {
    QStringLiteral("<BR>"),
    QStringLiteral("<HR ALIGN=\"LEFT\" WIDTH=\"90%\">"),
    QStringLiteral("<FONT FACE=\"Times New Roman\" SIZE=\"-1\">"),
    QStringLiteral(" <I>If there is an arrow to the left of a person's name, click it to see that person's "
                   "location in the picture. </I>"),
    QStringLiteral("</FONT>"),
    QStringLiteral("<BR><BR>"),
    QStringLiteral("<A HREF=\"javascript:hideArrow();\">"),
    QStringLiteral("<IMG ALIGN=\"TOP\" TITLE=\"Hide Arrow\" BORDER=\"0\" WIDTH=\"15\" HEIGHT=\"15\" "
                   "SRC=\"graphics/noarrow_icon.gif\">"),
    QStringLiteral("</A>"),
    QStringLiteral("<A HREF=\"javascript:hideArrow();\"><FONT SIZE=\"1\"><B>Hide Arrow</B></FONT></A>"),
};

void writeArrowHint(platform::app::TextWriter &page)
{
    for (const QString &line : ArrowHint)
        page.writeLine(tabs(4) + line);
}

// Leaves the row, the cell and the image layer open. The marks and then the bottom template are
// written inside them, so nothing may close them in between.
void writeImageCellStart(platform::app::TextWriter &page)
{
    page.writeLine(QStringLiteral("<TR>"));
    page.writeLine(tabs(1) + QStringLiteral("<TD ID=\"imageCell\" COLSPAN=\"2\" VALIGN=\"TOP\">"));
    page.writeLine(tabs(2) + QStringLiteral("<DIV ID=\"imageLayer\">"));
}

// The names take a cell a third of the width, and the image cell is opened in the same row, which
// sets the two side by side. As in writeImageCellStart, the image layer is still open at the end.
void writeNamesColumn(const PicNameSources &src, const std::vector<PicName> &names, bool rectangle,
                      platform::app::TextWriter &page)
{
    page.writeLine(QStringLiteral("<TR>"));
    page.writeLine(tabs(1) + QStringLiteral("<TD VALIGN=\"TOP\" WIDTH=\"33%\">"));
    page.writeLine(tabs(2) + QStringLiteral("<BR><B>Individuals in This Picture:</B><BR>"));
    bool hint = false;
    for (const PicName &name : names) {
        page.writeLine(PicPersonParagraph(src, name, rectangle));
        hint = hint || pointedOut(src, name);
    }
    // One name with an X is enough to bring the hint. Rectangle pictures go without it, because
    // their arrow icon locks a rectangle and does not show an arrow.
    if (!rectangle && hint)
        writeArrowHint(page);
    page.writeLine(tabs(1) + QStringLiteral("</TD>"));
    page.writeLine(tabs(1) + QStringLiteral("<TD ID=\"imageCell\" COLSPAN=\"2\" VALIGN=\"TOP\">"));
    page.writeLine(tabs(2) + QStringLiteral("<DIV ID=\"imageLayer\">"));
}

void writeNamesTable(const PicNameSources &src, const std::vector<PicName> &names, bool rectangle,
                     platform::app::TextWriter &page)
{
    page.writeLine(QStringLiteral("<TR>"));
    page.writeLine(tabs(1) + QStringLiteral("<TD COLSPAN=\"2\">"));
    page.writeLine(tabs(2) + QStringLiteral("<TABLE WIDTH=\"100%\" CELLPADDING=\"3\">"));
    page.writeLine(tabs(3) + QStringLiteral("<TR>"));
    page.writeLine(tabs(4) + QStringLiteral("<TD>"));
    page.writeLine(tabs(5) + QStringLiteral("<B>Individuals in This Picture:</B>"));
    page.writeLine(tabs(4) + QStringLiteral("</TD>"));
    page.writeLine(tabs(3) + QStringLiteral("</TR>"));
    const int count = int(names.size());
    // The names run down the columns, not across. Seven names give 7 / 3 + 1 = 3 rows: the first
    // holds names 0, 3 and 6, the second 1 and 4, the third 2 and 5. The added 1 makes three
    // columns hold more than count, so no name is left over. Three names make two rows, 0 and 2
    // above, 1 below.
    const int rows = count / 3 + 1;
    for (int i = 0; i < rows; ++i) {
        page.writeLine(tabs(3) + QStringLiteral("<TR>"));
        for (int at = i; at < count && at <= i + 2 * rows; at += rows)
            page.writeLine(PicPersonCell(src, names[size_t(at)], rectangle));
        page.writeLine(tabs(3) + QStringLiteral("</TR>"));
    }
    bool hint = false;
    for (const PicName &name : names)
        hint = hint || placed(src, name);
    if (!rectangle && hint) {
        page.writeLine(tabs(3) + QStringLiteral("<TR>"));
        page.writeLine(tabs(3) + QStringLiteral("<TD COLSPAN=\"3\">"));
        writeArrowHint(page);
        page.writeLine(tabs(3) + QStringLiteral("</TD>"));
        page.writeLine(tabs(3) + QStringLiteral("</TR>"));
    }
    page.writeLine(tabs(2) + QStringLiteral("</TABLE>"));
    page.writeLine(tabs(1) + QStringLiteral("</TD>"));
    page.writeLine(QStringLiteral("</TR>"));
    // The names filled a row of their own, closed above, so the image starts a new row beneath
    // them.
    writeImageCellStart(page);
}

// Adds to the open image layer what the names point with. An arrow picture gets one arrow that its
// names share, moved by the showArrow links; a rectangle picture gets a hidden box for each name
// that has an X.
void writeMarks(const PicNameSources &src, const std::vector<PicName> &names, bool rectangle,
                platform::app::TextWriter &page)
{
    if (!rectangle) {
        page.writeLine(tabs(3) + QStringLiteral("<DIV ID=\"arrowLayer\">"));
        page.writeLine(tabs(4) + QStringLiteral("<IMG SRC=\"graphics/arrow.gif\">"));
        page.writeLine(tabs(3) + QStringLiteral("</DIV>"));
        return;
    }
    for (const PicName &name : names) {
        if (!pointedOut(src, name))
            continue;
        const PicPersonInfo info = GetPicPersonInfo(src, name);
        // A box links to a personal page only when the person has tree links and the build makes
        // personal pages, the same two conditions under which PicPersonLink links the name.
        const bool link = !info.strTreeLinks.isEmpty() && src.ctx.blnPersPages;
        // The values go to arg in one call, which fills the places in a single pass. A title that
        // holds "%2" stays as it is, where chained calls would fill it with the next value. The
        // DIV comes back open, and the caller closes it.
        const auto box = [&](const QString &title) {
            return QStringLiteral(
                       "<DIV ID=\"R%1\" STYLE=\"position: absolute; z-index: 2; visibility: hidden;"
                       "left: %2px; top: %3px; width: %4px; height: %5px; border-width: 2px; "
                       "border-style: solid; border-color: blue;background-image: "
                       "url(graphics/spacer.gif); background-repeat: repeat\" TITLE=\"%6\">")
                .arg(htmlAttr(info.strKey), htmlAttr(nameText(src, name, QStringLiteral("X"))),
                     htmlAttr(nameText(src, name, QStringLiteral("Y"))),
                     htmlAttr(nameText(src, name, QStringLiteral("Width"))),
                     htmlAttr(nameText(src, name, QStringLiteral("Height"))), htmlAttr(title));
        };
        if (link) {
            page.writeLine(tabs(3) + QStringLiteral("<A HREF=\"PersPage_%1.html\" TARGET=\"frmCenter\">")
                                         .arg(htmlAttr(info.strKey)));
            page.writeLine(tabs(3) +
                           box(QStringLiteral("Click here for personal page of '") + info.strName + u'\''));
            page.writeLine(tabs(3) + QStringLiteral("</DIV>"));
            page.writeLine(tabs(3) + QStringLiteral("</A>"));
        } else {
            page.writeLine(tabs(3) + box(info.strName));
            page.writeLine(tabs(3) + QStringLiteral("</DIV>"));
        }
    }
}

// Date, place and title are written as they come, so they must be markup already;
// WritePicturePages passes them through orBlank first.
void writeListRow(platform::app::TextWriter &list, qint32 picId, const QString &date, const QString &place,
                  const QString &title)
{
    const auto cell = [&](const QString &width, const QString &content) {
        list.writeLine(tabs(1) + QStringLiteral("<TD WIDTH=%1>").arg(width));
        list.writeLine(tabs(2) + content);
        list.writeLine(tabs(1) + QStringLiteral("</TD>"));
    };
    list.writeLine(QStringLiteral("<TR>"));
    cell(QStringLiteral("8%"), QString::number(picId));
    cell(QStringLiteral("20%"), date);
    cell(QStringLiteral("23%"), place);
    cell(QStringLiteral("42%"), title);
    cell(QStringLiteral("5%"), QStringLiteral("<A HREF=\"PicPage%1.html\">View</A>").arg(picId));
    list.writeLine(QStringLiteral("</TR>"));
}

} // namespace

// A person found in the site index gets the name and tree links kept there and the person's number
// as key. Otherwise the name stored with the picture is used, and the tree links stay empty, which
// later means no link at all.
PicPersonInfo GetPicPersonInfo(const PicNameSources &src, const PicName &name)
{
    const FamilyTable &names = src.ctx.family.Pic2Person;
    PicPersonInfo info;
    const platform::ado::Value persId = names.value(name.row, QStringLiteral("PersId"));
    // A null PersId is not looked up. A negative position stands for a person who is not in the
    // index, and is treated like a missing PersId.
    const int pos = persId.isNull() ? -1 : src.rows.first(persId.toInt());
    if (persId.toInt() == -1 || pos < 0) {
        info.strName = names.text(name.row, QStringLiteral("Name"));
        // The T keeps these keys apart from the numbers of indexed people: the third name on a
        // picture gets "T3", which cannot clash with the "3" of person 3. The position is counted
        // per picture, so the key is good for one page only.
        info.strKey = QStringLiteral("T%1").arg(name.position);
        return info;
    }
    const qint32 id = src.rows.idAt(pos);
    const platform::ado::Value stored = src.rstSiteIndex.valueAt(pos, src.rows.nameField);
    info.strName = stored.isNull() ? QString() : stored.toString();
    info.strKey = QString::number(id);
    info.strTreeLinks = SiteEntryOf(src.ctx, src.rstSiteIndex, src.rows, id)->treeLinks;
    return info;
}

// Gives the name as plain text, with tree links, or with a personal page link and tree links. The
// person found is handed back through out when it is not null, which spares the cell and paragraph
// builders a second lookup.
QString PicPersonLink(const PicNameSources &src, const PicName &name, PicPersonInfo *out)
{
    const PicPersonInfo info = GetPicPersonInfo(src, name);
    if (out)
        *out = info;
    QString entry = QStringLiteral("\r\n") + tabs(4);
    if (info.strTreeLinks.isEmpty())
        return entry + htmlText(info.strName);
    // Tree links are filled in only for people from the index, so the key here is a plain number
    // and can stand in the attributes unescaped. The tree links are markup themselves and follow
    // the name unchanged.
    if (src.ctx.blnPersPages)
        return entry +
               QStringLiteral("<A ID=\"L%1\" HREF=\"PersPage_%1.html\" TARGET=\"frmCenter\">")
                   .arg(info.strKey) +
               htmlText(info.strName) + QStringLiteral("</A>") + info.strTreeLinks;
    return entry + htmlText(info.strName) + info.strTreeLinks;
}

// Builds a table cell in one of three forms: the bare entry for a name without an X, a hover and
// lock cell for a rectangle picture, or an arrow link that carries the coordinates. PicPersonLink
// has to run first, because it fills the info that the key is taken from.
QString PicPersonCell(const PicNameSources &src, const PicName &name, bool blnRectangle)
{
    PicPersonInfo info;
    const QString entry = PicPersonLink(src, name, &info);
    // The key goes into script strings inside event attributes: jsString is applied here, htmlAttr
    // where it is put in. The percent step of scriptLinkArg is not needed, since an event
    // attribute is no link and is not percent-decoded.
    const QString key = jsString(info.strKey);
    const QString end = QStringLiteral("\r\n") + tabs(4) + QStringLiteral("</TD>");
    QString out = QStringLiteral("\r\n") + tabs(4);
    if (!pointedOut(src, name))
        return out + QStringLiteral("<TD WIDTH=\"33.3%\">") + entry + end;
    // The id is N with the key, and writeMarks gives the box of the same name R with the same key.
    // Change the key in one place and the name no longer goes with its rectangle.
    if (blnRectangle)
        return out +
               QStringLiteral("<TD WIDTH=\"33.3%\" STYLE=\"border-width: 1px;  border-style: solid; "
                              "border-color: #FFFFCC; vertical-align: top\"  ID=\"N%1\" ")
                   .arg(htmlAttr(info.strKey)) +
               QStringLiteral("\r\n") + tabs(6) +
               QStringLiteral("onmouseover=\"overName(this, '%1')\" onmouseout=\"outofName(this, '%1')\">")
                   .arg(htmlAttr(key)) +
               QStringLiteral("\r\n") + tabs(5) +
               QStringLiteral("<IMG SRC=\"graphics/arrow_icon.gif\" ALIGN=\"texttop\" BORDER=\"0\"  "
                              "TITLE=\"Locks/Unlocks the Rectangle\" ") +
               QStringLiteral("\r\n") + tabs(5) +
               QStringLiteral("onclick=\"lockPointer('%1')\">").arg(htmlAttr(key)) + entry + end;
    // The link hands X and Y to showArrow, so the page needs no separate element for each person's
    // spot.
    return out + QStringLiteral("<TD WIDTH=\"33.3%\">") + QStringLiteral("\r\n") + tabs(4) +
           QStringLiteral("<A HREF=\"javascript:showArrow('%1', '%2')\">")
               .arg(scriptLinkArg(nameText(src, name, QStringLiteral("X"))),
                    scriptLinkArg(nameText(src, name, QStringLiteral("Y")))) +
           QStringLiteral("\r\n") + tabs(3) +
           QStringLiteral("<IMG SRC=\"graphics/arrow_icon.gif\" ALIGN=\"TEXTTOP\" BORDER=\"0\" "
                          "ALT=\"Click to point out this person in the picture.\"></A>") +
           entry + end;
}

// The same three forms as PicPersonCell, as paragraphs for the names column. The ids and script
// calls are repeated here, so a change to them has to be made in both.
QString PicPersonParagraph(const PicNameSources &src, const PicName &name, bool blnRectangle)
{
    PicPersonInfo info;
    const QString entry = PicPersonLink(src, name, &info);
    const QString key = jsString(info.strKey);
    const QString end = QStringLiteral("\r\n") + tabs(2) + QStringLiteral("</P>");
    QString out = QStringLiteral("\r\n") + tabs(2);
    if (!pointedOut(src, name))
        return out + QStringLiteral("<P>") + entry + end;
    if (blnRectangle)
        return out +
               QStringLiteral("<P STYLE=\"border-width: 1px;  border-style: solid; border-color: #FFFFCC\" "
                              "ID=\"N%1\" onmouseover=\"overName(this, '%2')\" onmouseout=\"outofName(this, "
                              "'%2')\">")
                   .arg(htmlAttr(info.strKey), htmlAttr(key)) +
               QStringLiteral("\r\n") + tabs(3) +
               QStringLiteral("<IMG SRC=\"graphics/arrow_icon.gif\" ALIGN=\"TEXTTOP\" BORDER=\"0\"  "
                              "TITLE=\"Locks/Unlocks the Rectangle\" ") +
               QStringLiteral("\r\n") + tabs(5) +
               QStringLiteral("onclick=\"lockPointer('%1')\">").arg(htmlAttr(key)) + entry + end;
    return out + QStringLiteral("<P>") + QStringLiteral("\r\n") + tabs(3) +
           QStringLiteral("<A HREF=\"javascript:showArrow('%1', '%2')\"><IMG SRC=\"graphics/arrow_icon.gif\" "
                          "ALIGN=\"TEXTTOP\" BORDER=\"0\" ALT=\"Click to point out this person in the "
                          "picture.\"></A>")
               .arg(scriptLinkArg(nameText(src, name, QStringLiteral("X"))),
                    scriptLinkArg(nameText(src, name, QStringLiteral("Y")))) +
           entry + end;
}

// Returns false, with no file written, when the query finds no picture, and true once the list is
// committed. Image files and pages are committed one by one, so an error halfway leaves the
// earlier ones in place while the list is not yet committed.
bool WritePicturePages(BuildContext &ctx, const platform::app::Folder &strFolder, Recordset &rstSiteIndex,
                       bool blnPictures4ThisTreeOnly)
{
    // The small columns only: each picture's bytes are read when its file
    // is written.
    QString sql = QStringLiteral("SELECT PicId, PictureDate, EncodPicDate, Place, Title, PicDescr, "
                                 "ModificationDate, NamesLeft, Rectangle, PicType, Thumb FROM AlbumTOC "
                                 "WHERE Picture IS NOT NULL ");
    // EXISTS only asks whether someone on the picture has a row in Indi2Page. A picture that shows
    // three such people still comes up once, where a join would bring it three times and write its
    // page again each time.
    if (blnPictures4ThisTreeOnly)
        sql += QStringLiteral(
            "AND EXISTS (SELECT 1 FROM Pic2Person, Indi2Page "
            "WHERE Pic2Person.PicId = AlbumTOC.PicId AND Indi2Page.IndiId = Pic2Person.PersId) ");
    sql += QStringLiteral("ORDER BY EncodPicDate COLLATE KVTEXT");
    Recordset pictures;
    pictures.open(sql, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text);
    if (pictures.recordCount() == 0)
        return false;

    // The names link as the index of names does, from the same entries.
    std::shared_ptr<const SiteIndexRows> rows = ctx.siteEntries.keptReading(rstSiteIndex);
    // Without kept rows the index is read here. The names are looked up through these rows during
    // the whole loop, so the pointer has to live as long as src.
    if (!rows)
        rows = std::make_shared<const SiteIndexRows>(rstSiteIndex);
    const PicNameSources src{ctx, rstSiteIndex, *rows};
    // The list stays open over the whole loop and gains its rows in the order of the query, by
    // encoded date.
    PageWriter list(strFolder, QStringLiteral("ListOfPics.html"));
    list.write(PageTemplate(ctx, QStringLiteral("piclisttop.html")));
    GalleryStream gallery;
    // Each thumbnail is passed its position, counted from 1, together with this total, so the two
    // are equal on the last call.
    const int pictureCount = int(pictures.recordCount());
    int galleryPosition = 0;

    for (pictures.moveFirst(); !pictures.eof(); pictures.moveNext()) {
        const qint32 picId = pictures.value(QStringLiteral("PicId")).toInt();
        const QString title = pictures.value(QStringLiteral("Title")).toString();
        store::progress().setNewsFlash(title.isEmpty() ? QStringLiteral("<No title>") : title);
        store::progress().refresh();

        // Picture 12 of type "jpg" becomes Pic12.jpg. The image file and the link in the page both
        // take the name from here.
        const QString fileName = QStringLiteral("Pic%1.%2")
                                     .arg(picId)
                                     .arg(safeType(pictures.value(QStringLiteral("PicType")).toString()));
        {
            // The block ends this recordset before the page is begun, so the recordsets of two
            // pictures are not open at the same time.
            Recordset bytes;
            bytes.open(QStringLiteral("SELECT Picture FROM AlbumTOC WHERE PicId = ?"),
                       store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                       {picId});
            bytes.moveFirst();
            platform::ado::Field picture = bytes.field(QStringLiteral("Picture"));
            strFolder.commitFile(fileName, store::BlobBytes(picture, qint32(picture.actualSize())));
        }

        const QString titleText = orBlank(title);
        const QString dateText = orBlank(pictures.value(QStringLiteral("PictureDate")).toString());
        const QString placeText = orBlank(pictures.value(QStringLiteral("Place")).toString());
        const QString descr = pictures.value(QStringLiteral("PicDescr")).toString();
        // Escaping comes first and the line breaks second; the other way round the <BR> tags would
        // be escaped and show as text.
        const QString descrText =
            descr.isEmpty() ? Blank : htmlText(descr).replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
        const platform::ado::Value modified = pictures.value(QStringLiteral("ModificationDate"));
        const QString modifiedText = htmlText(platform::ado::shortDateText(modified));
        const bool rectangle = pictures.value(QStringLiteral("Rectangle")).toBool();
        const bool namesLeft = pictures.value(QStringLiteral("NamesLeft")).toBool();

        PageWriter page(strFolder, QStringLiteral("PicPage%1.html").arg(picId));
        // The head puts the title into a script string that fills markup.
        page.write(FillTemplate(PageTemplate(ctx, rectangle ? QStringLiteral("picpagetop_rec.html")
                                                            : QStringLiteral("picpagetop_arr.html")),
                                {{QStringLiteral("$Title"), jsString(titleText)}}));

        // Positions start at 1 for each picture. The list is built once and serves both the names
        // and the marks, so a key such as "T2" means the same person in both.
        std::vector<PicName> names;
        int position = 0;
        for (int row : ctx.family.personsOn(picId))
            names.push_back({row, ++position});
        if (names.empty())
            writeImageCellStart(page);
        else if (namesLeft)
            writeNamesColumn(src, names, rectangle, page);
        else
            writeNamesTable(src, names, rectangle, page);
        // Whichever branch ran above, the image layer is open now, and the marks go straight into
        // it.
        if (!names.empty())
            writeMarks(src, names, rectangle, page);

        // Date, place, description and modification date are markup by now. The file name is still
        // bare, so it is escaped for the URL first and for the attribute second.
        page.write(FillTemplate(PageTemplate(ctx, namesLeft ? QStringLiteral("picpagebot_nl.html")
                                                            : QStringLiteral("picpagebot_na.html")),
                                {{QStringLiteral("$PicId"), QString::number(picId)},
                                 {QStringLiteral("$PictureFilename"), htmlAttr(urlPath(fileName))},
                                 {QStringLiteral("$PictureDate"), dateText},
                                 {QStringLiteral("$Place"), placeText},
                                 {QStringLiteral("$PicDescr"), descrText},
                                 {QStringLiteral("$ModificationDate"), modifiedText}}));
        page.commit();

        // The row is added after the page's commit, so the list does not name a page that failed
        // on the way.
        writeListRow(list, picId, dateText, placeText, titleText);
        AddThumbToGallery(strFolder, gallery, {picId, pictures.value(QStringLiteral("Title"))},
                          ++galleryPosition, pictureCount, AllPicturesOwner, QString());
    }
    // These closing tags are written here and not read from a template, so piclisttop.html has to
    // leave its table, font and body open.
    list.write(QStringLiteral("</TABLE>\r\n</FONT>\r\n</BODY>\r\n</HTML>\r\n"));
    list.commit();
    return true;
}

} // namespace site
