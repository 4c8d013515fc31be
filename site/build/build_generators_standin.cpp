// Stands in for the Outline and Descendant Tree displays and the tree list
// until they land beside the build; drop this file then. Each writes a page
// of its own name, so that the links to it lead somewhere.

#include "site/build/build_generators.h"
#include "site/build/build_site.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"

namespace site {

namespace {

int placeholderTree(BuildContext &ctx, const QString &display, qint32 head)
{
    PageWriter page(ctx.strOutputFolder, TreePageName(display, ctx.intTreeNumber, head));
    page.writeLine(QStringLiteral("<!DOCTYPE html>"));
    page.writeLine(QStringLiteral("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                  "charset=utf-8\"><TITLE>") +
                   htmlText(ctx.strSelIndiName) + QStringLiteral("</TITLE></HEAD>"));
    page.writeLine(QStringLiteral("<BODY><A NAME=\"%1\"></A><H3>").arg(head) + htmlText(ctx.strSelIndiName) +
                   QStringLiteral("</H3></BODY></HTML>"));
    page.commit();
    return 0;
}

} // namespace

int BuildOutlineTree(BuildContext &ctx, qint32 treeHeadId)
{
    return placeholderTree(ctx, QStringLiteral("Outline"), treeHeadId);
}

int BuildDescTree(BuildContext &ctx, qint32 lngTreeHeadId, const DescTreePageObserver &)
{
    return placeholderTree(ctx, QStringLiteral("Descendant Tree"), lngTreeHeadId);
}

void CreateTreeListPage(const QString &strFolder, const std::vector<BuiltTree> &atBuiltTrees)
{
    PageWriter page(strFolder, QStringLiteral("TreeList.html"));
    page.writeLine(QStringLiteral("<!DOCTYPE html>"));
    page.writeLine(QStringLiteral("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                  "charset=utf-8\"><TITLE>Trees</TITLE></HEAD><BODY>"));
    for (const BuiltTree &tree : atBuiltTrees)
        page.writeLine(
            QStringLiteral("<P><A HREF=\"") +
            htmlAttr(urlPath(TreePageName(tree.GenDisplayType, tree.TreeNumber, tree.TreeHeadId))) +
            QStringLiteral("\" TARGET=\"frmCenter\">") + htmlText(tree.TreeHeadName) +
            QStringLiteral("</A></P>"));
    page.writeLine(QStringLiteral("</BODY></HTML>"));
    page.commit();
}

} // namespace site
