/*
 * Builds the HTML links that lead to a site's tree pages, both as icons beside a person and as
 * rows of TreeList.html. GetTreeLinksAt reads a person's run of rows in the site index by
 * position, and GetTreeLinks turns the current row into such a position for it. Both outputs draw
 * on the Displays table, searched by page prefix for a person's links and by word for the list.
 * CreateTreeListPage reads a template, adds the rows and closing tags, and commits the page last.
 */
#include "site/trees/treelist.h"

#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"
#include "site/trees/template_fill.h"

#include <QDir>
#include <algorithm>

namespace site {

namespace {

struct Display {
    const char *pagePrefix; // Indi2Page.GenDisplayType
    const char *word;       // in a link's title, and TreeHeads.GenDisplayType
    const char *listPrefix; // of the tree's pages in the tree list
};

// The two prefixes are not interchangeable: ancestor trees have "Ancestor Tree" in the site index
// but "AncTree" in the tree list.
constexpr Display Displays[] = {
    {"Outline", "Outline", "Outline"},
    {"DescTree", "Descendant Tree", "DescTree"},
    {"CTree", "Fanvine", "CTree"},
    {"Ancestor Tree", "Ancestor Tree", "AncTree"},
};

// Letter case is ignored. The result points into the constant table, so it stays valid; nullptr
// means the prefix is not listed.
const Display *byPagePrefix(const QString &prefix)
{
    for (const Display &d : Displays)
        if (prefix.compare(QLatin1String(d.pagePrefix), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const Display *byWord(const QString &word)
{
    for (const Display &d : Displays)
        if (word.compare(QLatin1String(d.word), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString iconFile(const platform::ado::Value &iconNo)
{
    // A null or empty icon number is caught before toInt and becomes NoIconNo.
    return TreeIconFile(iconNo.isNull() || iconNo.toString().isEmpty() ? NoIconNo : iconNo.toInt());
}

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

} // namespace

QString GetTreeLinksAt(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex, int pos)
{
    // The columns are found once, not by name on every row.
    const int idField = rstSiteIndex.field(QStringLiteral("IndiId")).index();
    const int displayField = rstSiteIndex.field(QStringLiteral("GenDisplayType")).index();
    const int treeField = rstSiteIndex.field(QStringLiteral("TreeNumber")).index();
    const int ownerField = rstSiteIndex.field(QStringLiteral("PageOwnerId")).index();
    const int headNameField = rstSiteIndex.field(QStringLiteral("TreeHeadName")).index();
    const int iconField = rstSiteIndex.field(QStringLiteral("IconNo")).index();
    const auto textAt = [&](int row, int field) {
        const platform::ado::Value v = rstSiteIndex.valueAt(row, field);
        return v.isNull() ? QString() : v.toString();
    };
    QString links;
    // Declared outside the loop, so a row whose display type is not in the table keeps the word of
    // the row before it.
    QLatin1StringView word;
    const QString id = QString::number(lngIndiId);
    // Two placements on one page (a spouse of two descendants) lead to the
    // same anchor: one link serves both. A person stands on a few pages.
    std::vector<QString> pages;
    pages.reserve(4);
    // Ends at the first row of another person, so rows of this person further on would not be
    // seen.
    for (const int count = rstSiteIndex.recordCount(); pos < count; ++pos) {
        if (textAt(pos, idField) != id)
            break;
        const QString prefix = textAt(pos, displayField);
        if (const Display *display = byPagePrefix(prefix))
            word = QLatin1StringView(display->word);
        const QString tree = textAt(pos, treeField);
        const QString owner = textAt(pos, ownerField);
        QString page;
        // The 7 covers two underscores and ".html": CTree, 3 and 12 need 5 + 1 + 2 + 7 = 15
        // characters.
        page.reserve(prefix.size() + tree.size() + owner.size() + 7);
        page += prefix;
        page += QLatin1Char('_');
        page += tree;
        page += QLatin1Char('_');
        page += owner;
        page += QLatin1String(".html");
        if (std::find(pages.begin(), pages.end(), page) != pages.end())
            continue;
        pages.push_back(std::move(page));
        if (links.isEmpty())
            links.reserve(512);
        // A link target is percent-encoded: nothing in it needs an entity.
        links += QLatin1String("<A HREF=\"");
        // The name was moved into the list just above, so it has to be read back from there.
        appendUrlPath(links, pages.back());
        links += QLatin1Char('#');
        links += id;
        links += QLatin1String("\" TARGET=\"frmCenter\" TITLE=\"This person&#39;s entry in ");
        links += word;
        links += QLatin1String(" of &#39;");
        appendHtmlAttr(links, textAt(pos, headNameField));
        links += QLatin1String("&#39;\"><IMG SRC=\"");
        appendUrlPath(links, iconFile(rstSiteIndex.valueAt(pos, iconField)));
        links += QLatin1String("\" ALIGN=\"ABSMIDDLE\" VSPACE=\"0\" BORDER=\"0\"></A>");
    }
    return links;
}

QString GetTreeLinks(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex)
{
    // Reading by position leaves the recordset where it stands, so there is no row to restore
    // afterwards.
    return GetTreeLinksAt(lngIndiId, rstSiteIndex, rstSiteIndex.positionOf(rstSiteIndex.bookmark()));
}

void CreateTreeListPage(const platform::app::Folder &strFolder, const std::vector<BuiltTree> &atBuiltTrees)
{
    // Read before the PageWriter is made, so a template that cannot be read throws error 53 with
    // no page started.
    const QString top =
        ReadTemplate(QDir(platform::app::programFolder()).filePath(QStringLiteral("html/treelisttop.html")));
    PageWriter page(strFolder, QStringLiteral("TreeList.html"));
    page.write(top);
    QString prefix;
    for (const BuiltTree &tree : atBuiltTrees) {
        if (const Display *display = byWord(tree.GenDisplayType))
            prefix = QLatin1String(display->listPrefix);
        const QString head = QString::number(tree.TreeHeadId);
        // Tree 3 headed by person 12, with list prefix AncTree, links to AncTree_3_12.html.
        const QString target = prefix + QLatin1Char('_') + QString::number(tree.TreeNumber) +
                               QLatin1Char('_') + head + QStringLiteral(".html");
        page.writeLine(
            QStringLiteral("<TR>") + CRLF + TAB + QStringLiteral("<TD>") + CRLF + TAB + TAB + head + CRLF +
            TAB + QStringLiteral("</TD>") + CRLF + TAB + QStringLiteral("<TD>") + CRLF + TAB + TAB +
            htmlText(tree.TreeHeadName) + CRLF + TAB + QStringLiteral("</TD>") + CRLF + TAB +
            QStringLiteral("<TD>") + CRLF + TAB + TAB + htmlText(tree.GenDisplayType) + CRLF + TAB +
            QStringLiteral("</TD>") + CRLF + TAB + QStringLiteral("<TD WIDTH=5%>") + CRLF + TAB + TAB +
            QStringLiteral("<A HREF=\"") + htmlAttr(urlPath(target)) + QStringLiteral("\">") +
            QStringLiteral("<IMG SRC=\"") + htmlAttr(urlPath(TreeIconFile(tree.IconNo))) +
            QStringLiteral("\" ALIGN=\"ABSMIDDLE\" ") + QStringLiteral("VSPACE=\"0\" BORDER=\"0\"></A>") +
            CRLF + TAB + QStringLiteral("</TD>") + CRLF + QStringLiteral("</TR>"));
    }
    // The template has to leave its table, font and body open, since these tags close them; with
    // no trees they follow the template directly.
    page.writeLine(QStringLiteral("</TABLE>") + CRLF + QStringLiteral("</FONT>") + CRLF +
                   QStringLiteral("</BODY>") + CRLF + QStringLiteral("</HTML>"));
    // An exception before this point leaves the page uncommitted.
    page.commit();
}

} // namespace site
