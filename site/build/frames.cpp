/*
 * Puts together the start pages of a built site from the program's html folder and the chosen page
 * style. One helper copies a source under a given name, another fills a template's placeholders in
 * turn, and both end with the writer's commit. Which tree page a visitor is sent to is worked out
 * in one function from the list of built trees; the top right frame and the tour sentence of the
 * main page both ask it, so they agree. The caller says what was built and whether pictures were
 * written, and nothing here checks that those pages exist.
 */
#include "site/build/frames.h"

#include "platform/app/clock.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"
#include "site/trees/template_fill.h"

#include <QFile>
#include <QFileInfo>

namespace site {

namespace {

// Where the site's link to its trees leads. The page is a bare file name, still to be escaped,
// while the link text is finished markup that goes in as it is. An empty link text marks a build
// without trees.
struct TreeEntry {
    QString page;
    QString linkText;
    QString iconTitle;
};

// The whole display type must match, though not its case: "fanvine" gives "CTree". A type outside
// the table gives an empty prefix.
QString pagePrefix(const QString &display)
{
    static const std::pair<const char *, const char *> prefixes[] = {{"Outline", "Outline"},
                                                                     {"Descendant Tree", "DescTree"},
                                                                     {"Fanvine", "CTree"},
                                                                     {"Ancestor Tree", "AncTree"}};
    for (const auto &[type, prefix] : prefixes)
        if (display.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
            return QLatin1String(prefix);
    return {};
}

// A build that built no tree still has the index of names to start from,
// so nothing points at a tree page that is not there.
TreeEntry treeEntry(const std::vector<BuiltTree> &trees)
{
    if (trees.empty())
        return {QStringLiteral("NameIndex.html"), QString(), QStringLiteral("Index of names")};
    // A single tree is linked directly: an "Ancestor Tree" with number 2 and head 15 gives
    // AncTree_2_15.html. The name is put together here from the tree's fields, so it has to match
    // the file that the tree's page is in.
    if (trees.size() == 1) {
        const BuiltTree &tree = trees.front();
        const QString page = QStringLiteral("%1_%2_%3.html")
                                 .arg(pagePrefix(tree.GenDisplayType))
                                 .arg(tree.TreeNumber)
                                 .arg(tree.TreeHeadId);
        return {page,
                QStringLiteral("from the <A HREF=\"") + htmlAttr(urlPath(page)) +
                    QStringLiteral("\">family tree</A>"),
                QStringLiteral("Common ancestor's page")};
    }
    return {QStringLiteral("TreeList.html"),
            QStringLiteral("at the <A HREF=\"TreeList.html\">list</A> of family trees"),
            QStringLiteral("List of family trees")};
}

QString readSource(const QString &path)
{
    return ReadTemplate(path);
}

// The source is opened before the writer is made, so a source that cannot be opened ends in error
// 53 with nothing started under the target name.
void copyFile(const QString &from, const platform::app::Folder &folder, const QString &name)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(53, QStringLiteral("File not found"));
    PageWriter out(folder, name);
    // Copied as they are: a script or page keeps its own bytes.
    out.write(QString::fromUtf8(source.readAll()));
    out.commit();
}

// The placeholders one after the other, each on the text the earlier ones
// made, so a story may use "$SiteTitle".
void fillInto(const QString &templatePath, const platform::app::Folder &folder, const QString &name,
              const Replacements &replacements)
{
    QString text = readSource(templatePath);
    // FillTemplate gets a single pair on each pass. For main.html the story goes in before the
    // site title, so a "$TitleStory" typed into the site title stays as it is, its pass being
    // over.
    for (const auto &replacement : replacements)
        text = FillTemplate(text, {replacement});
    PageWriter out(folder, name);
    out.write(text);
    out.commit();
}

} // namespace

// A new style needs a branch here and a folder with left.html, tree.html, bottom.html,
// topright.html and main.html, which WriteSiteFrameFiles reads from it.
QString StyleFolder(int pageStyle)
{
    const QString program = platform::app::programFolder();
    if (pageStyle == 0)
        return program + QStringLiteral("/BgStyles/OldBook");
    if (pageStyle == 1)
        return program + QStringLiteral("/BgStyles/Memories");
    throw platform::Error(380, QStringLiteral("Invalid property value"));
}

// The sentence ends in one of four ways. One tree with pictures gives "of names, from the family
// tree or at the list of pictures."; without pictures it is "of names or from the family tree."
// The result is markup and goes into the main page unescaped.
QString StartYourTour(const std::vector<BuiltTree> &atBuiltTrees, bool blnPicturesWritten)
{
    const TreeEntry entry = treeEntry(atBuiltTrees);
    QString text = QStringLiteral("Start your tour at the <A HREF=\"NameIndex.html\">index</A> ");
    if (entry.linkText.isEmpty())
        return text +
               (blnPicturesWritten
                    ? QStringLiteral("of names or at the <A HREF=\"ListOfPics.html\">list of pictures.</A>")
                    : QStringLiteral("of names."));
    if (blnPicturesWritten)
        return text + QStringLiteral("of names, ") + entry.linkText +
               QStringLiteral(" or at the <A HREF=\"ListOfPics.html\">") +
               QStringLiteral("list of pictures.") + QStringLiteral("</A>");
    return text + QStringLiteral("of names or ") + entry.linkText + QLatin1Char('.');
}

void WriteSiteFrameFiles(const platform::app::Folder &strFolder, const std::vector<BuiltTree> &atBuiltTrees,
                         bool blnPicturesWritten, const FrameSetup &setup)
{
    const QString html = platform::app::programFolder() + QStringLiteral("/html/");
    // An unknown style throws here, before the first copy, so this function has not yet written
    // anything.
    const QString style = StyleFolder(setup.PageStyle) + QLatin1Char('/');
    copyFile(html + QStringLiteral("picpage.js"), strFolder, QStringLiteral("picpage.js"));
    copyFile(html + QStringLiteral("sniffer.js"), strFolder, QStringLiteral("sniffer.js"));
    copyFile(html + QStringLiteral("topleft.html"), strFolder, QStringLiteral("topleft.html"));
    copyFile(style + QStringLiteral("left.html"), strFolder, QStringLiteral("left.html"));
    copyFile(style + QStringLiteral("tree.html"), strFolder, QStringLiteral("index.html"));

    // Null and empty text are sorted out before toBool is asked. Either one leaves the Home button
    // in the bottom frame.
    const bool standalone =
        !setup.Standalone.isNull() && setup.Standalone.toString() != QString() && setup.Standalone.toBool();
    const QString home = standalone ? QString()
                                    : QStringLiteral("<A HREF=\"") + htmlAttr(setup.HomePageName) +
                                          QStringLiteral("\"><IMG SRC=\"graphics/btn_home.gif\" ALT=\"Home\" "
                                                         "BORDER=0 ALIGN=LEFT></A>");
    fillInto(style + QStringLiteral("bottom.html"), strFolder, QStringLiteral("bottom.html"),
             {{QStringLiteral("$HomeLink"), home},
              {QStringLiteral("$Version"),
               QStringLiteral("%1.%2").arg(platform::app::versionMajor()).arg(platform::app::versionMinor())},
              {QStringLiteral("$Year"), QString::number(platform::app::currentDate().year())}});

    const TreeEntry entry = treeEntry(atBuiltTrees);
    fillInto(
        style + QStringLiteral("topright.html"), strFolder, QStringLiteral("topright.html"),
        {{QStringLiteral("$CommonAncestor"), htmlAttr(urlPath(entry.page))},
         {QStringLiteral("$ListOfPicsLink"),
          blnPicturesWritten ? QStringLiteral("<A HREF=\"ListOfPics.html\"><IMG SRC=\"graphics/btn_pic.gif\" "
                                              "VSPACE=\"0\" BORDER=\"0\" ALT=\"List of Pictures\"></A>")
                             : QString()},
         {QStringLiteral("$Title4TreesIcon"), entry.iconTitle}});

    // Only the last part of the path is used: /pictures/crest.jpg gives crest.jpg, so the page
    // does not depend on where the picture was picked.
    const QString emblem =
        setup.strEmblemFile.isEmpty() ? QString() : QFileInfo(setup.strEmblemFile).fileName();
    fillInto(style + QStringLiteral("main.html"), strFolder, QStringLiteral("main.html"),
             {{QStringLiteral("$TitleStory"), htmlText(setup.TitleStory)},
              {QStringLiteral("$SiteTitle"), htmlText(setup.SiteTitle)},
              {QStringLiteral("$EmblemFilename"), htmlAttr(urlPath(emblem))},
              {QStringLiteral("$StartYourTour"), StartYourTour(atBuiltTrees, blnPicturesWritten)}});
}

} // namespace site
