#include "site/trees/treelist.h"

#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"
#include "site/trees/template_fill.h"

#include <QDir>
#include <QSet>

namespace site {

namespace {

struct Display {
    const char *pagePrefix; // Indi2Page.GenDisplayType
    const char *word;       // in a link's title, and TreeHeads.GenDisplayType
    const char *listPrefix; // of the tree's pages in the tree list
};

constexpr Display Displays[] = {
    {"Outline", "Outline", "Outline"},
    {"DescTree", "Descendant Tree", "DescTree"},
    {"CTree", "Fanvine", "CTree"},
    {"Ancestor Tree", "Ancestor Tree", "AncTree"},
};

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
    return TreeIconFile(iconNo.isNull() || iconNo.toString().isEmpty() ? NoIconNo : iconNo.toInt());
}

QString text(const platform::ado::Recordset &rst, const QString &column)
{
    const platform::ado::Value v = rst.value(column);
    return v.isNull() ? QString() : v.toString();
}

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

} // namespace

QString GetTreeLinks(qint32 lngIndiId, platform::ado::Recordset &rstSiteIndex)
{
    const auto mark = rstSiteIndex.bookmark();
    QString links;
    QString word;
    const QString id = QString::number(lngIndiId);
    // Two placements on one page (a spouse of two descendants) lead to the
    // same anchor: one link serves both.
    QSet<QString> pages;
    while (!rstSiteIndex.eof()) {
        if (text(rstSiteIndex, QStringLiteral("IndiId")) != id)
            break;
        const QString prefix = text(rstSiteIndex, QStringLiteral("GenDisplayType"));
        if (const Display *display = byPagePrefix(prefix))
            word = QLatin1String(display->word);
        const QString page = prefix + QLatin1Char('_') + text(rstSiteIndex, QStringLiteral("TreeNumber")) +
                             QLatin1Char('_') + text(rstSiteIndex, QStringLiteral("PageOwnerId")) +
                             QStringLiteral(".html");
        if (pages.contains(page)) {
            rstSiteIndex.moveNext();
            continue;
        }
        pages.insert(page);
        const QString title = QStringLiteral("This person's entry in ") + word + QStringLiteral(" of '") +
                              text(rstSiteIndex, QStringLiteral("TreeHeadName")) + QLatin1Char('\'');
        links += QStringLiteral("<A HREF=\"") + htmlAttr(urlPath(page)) + QLatin1Char('#') + id +
                 QStringLiteral("\" TARGET=\"frmCenter\" TITLE=\"") + htmlAttr(title) +
                 QStringLiteral("\"><IMG SRC=\"") +
                 htmlAttr(urlPath(iconFile(rstSiteIndex.value(QStringLiteral("IconNo"))))) +
                 QStringLiteral("\" ALIGN=\"ABSMIDDLE\" VSPACE=\"0\" BORDER=\"0\"></A>");
        rstSiteIndex.moveNext();
    }
    rstSiteIndex.setBookmark(mark);
    return links;
}

void CreateTreeListPage(const QString &strFolder, const std::vector<BuiltTree> &atBuiltTrees)
{
    const QString top =
        ReadTemplate(QDir(platform::app::programFolder()).filePath(QStringLiteral("html/treelisttop.html")));
    PageWriter page(strFolder, QStringLiteral("TreeList.html"));
    page.write(top);
    QString prefix;
    for (const BuiltTree &tree : atBuiltTrees) {
        if (const Display *display = byWord(tree.GenDisplayType))
            prefix = QLatin1String(display->listPrefix);
        const QString head = QString::number(tree.TreeHeadId);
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
    page.writeLine(QStringLiteral("</TABLE>") + CRLF + QStringLiteral("</FONT>") + CRLF +
                   QStringLiteral("</BODY>") + CRLF + QStringLiteral("</HTML>"));
    page.commit();
}

} // namespace site
