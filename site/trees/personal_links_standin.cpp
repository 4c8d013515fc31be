// Stands in for the tree links until the tree list lands beside them;
// drop this file then.

#include "site/trees/build_context.h"
#include "site/trees/escape.h"
#include "site/trees/personal_links.h"

namespace site {

// Walks forward from the current row while the rows still belong to the person, adding one linked
// icon per row, so a person's rows have to follow one another.
QString GetTreeLinks(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex)
{
    QString out;
    if (rstSiteIndex.eof() || rstSiteIndex.bof())
        return out;
    // Kept because the loop moves the caller's recordset; the way out puts it back on this row,
    // even when the loop ran to the end.
    const platform::ado::Bookmark start = rstSiteIndex.bookmark();
    while (!rstSiteIndex.eof()) {
        // Another person's id on the very first row leaves the result empty.
        if (rstSiteIndex.value(QStringLiteral("IndiId")).toString() != QString::number(lngIndiId))
            break;
        // Display type CTree, tree 3 and owner 12 give CTree_3_12.html; the person's id is then
        // the anchor within that page.
        const QString page = QStringLiteral("%1_%2_%3.html")
                                 .arg(rstSiteIndex.value(QStringLiteral("GenDisplayType")).toString(),
                                      rstSiteIndex.value(QStringLiteral("TreeNumber")).toString(),
                                      rstSiteIndex.value(QStringLiteral("PageOwnerId")).toString());
        out += QStringLiteral("<A HREF=\"") + htmlAttr(urlPath(page)) + QLatin1Char('#') +
               QString::number(lngIndiId) + QStringLiteral("\" TARGET=\"frmCenter\" TITLE=\"") +
               htmlAttr(QStringLiteral("This person's entry in the tree of '") +
                        rstSiteIndex.value(QStringLiteral("TreeHeadName")).toString() + QStringLiteral("'")) +
               QStringLiteral("\"><IMG SRC=\"") +
               htmlAttr(TreeIconFile(rstSiteIndex.value(QStringLiteral("IconNo")).toInt())) +
               QStringLiteral("\" ALIGN=\"ABSMIDDLE\" VSPACE=\"0\" BORDER=\"0\"></A>");
        rstSiteIndex.moveNext();
    }
    rstSiteIndex.setBookmark(start);
    return out;
}

} // namespace site
