// Built sites in the browser engine of the program's own viewer: the
// sample's site loads with its frames and scripts without an error, and
// names that carry markup run nothing.

#include "import/gedcom_import.h"
#include "store/familyfile.h"
#include "tests/site/browser_support.h"
#include "tests/site/folder_server.h"
#include "tests/site/test_build_site_fixture.h"

#include <QFile>
#include <QUrl>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

namespace sitetest {
namespace {

using site::BuildEnd;

class BuiltSiteInBrowser : public BuildSiteTest {
protected:
    // Loads the page, lets its scripts and frames run, and gives its errors.
    QStringList load(const QString &file)
    {
        browserPage = std::make_unique<ConsolePage>();
        EXPECT_TRUE(loadInto(view, *browserPage, QUrl::fromLocalFile(site + u'/' + file)))
            << file.toStdString();
        pause(300);
        return browserPage->errors;
    }
    QString run(const QString &script) { return evaluate(*browserPage, script).toString(); }
    // A busy machine may run the title frame's script late: the script's
    // answer once it has one, or "" at the end of the wait.
    QString runOnceReady(const QString &script)
    {
        QString answer;
        for (int i = 0; i < 100 && answer.isEmpty(); ++i) {
            answer = run(script);
            if (answer.isEmpty())
                pause(100);
        }
        return answer;
    }

    // The site's frame set holding the page in its centre frame, as a tree
    // link opens it there, loaded from the folder's address; its errors once
    // every frame has run its scripts. The title frame may come from another
    // site, as Chromium sees it when the site is opened from disk.
    QStringList loadInFrames(const QString &file, const QUrl &folder, const QUrl &titleFrom = {})
    {
        QString frames = page(QStringLiteral("index.html"));
        frames.replace(QStringLiteral("SRC=\"main.html\""), QStringLiteral("SRC=\"%1\"").arg(file));
        if (!titleFrom.isEmpty())
            frames.replace(QStringLiteral("SRC=\"topleft.html\""),
                           QStringLiteral("SRC=\"%1\"")
                               .arg(titleFrom.resolved(QUrl(QStringLiteral("topleft.html"))).toString()));
        const QString name = QStringLiteral("frames_%1.html").arg(++m_frameSets);
        platform::app::WriteTextFile(site + u'/' + name, frames);
        browserPage = std::make_unique<ConsolePage>();
        if (watchingTitleFrame)
            watchTitleFrame(*browserPage);
        if (hearingCentre)
            hearCentre(*browserPage);
        EXPECT_TRUE(loadInto(view, *browserPage, folder.resolved(QUrl(name)))) << file.toStdString();
        pause(300);
        return browserPage->errors;
    }
    QUrl onDisk() const { return QUrl::fromLocalFile(site + u'/'); }

    // A script of the test's own, in a world the site's scripts don't see.
    static void addTestScript(QWebEnginePage &page, QWebEngineScript::InjectionPoint point, bool subFrames,
                              const QString &source)
    {
        QWebEngineScript script;
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setInjectionPoint(point);
        script.setRunsOnSubFrames(subFrames);
        script.setSourceCode(source);
        page.scripts().insert(script);
    }

    // What the title frame shows, seen from inside it, where no page of the
    // site may look from disk: a watcher in the frame reports each change of
    // its owner, line of owners and icon to the frame set's page.
    static void watchTitleFrame(QWebEnginePage &page)
    {
        addTestScript(page, QWebEngineScript::DocumentReady, true, QStringLiteral(R"(
            if (window === top) {
                window.kvSeen = "";
                window.addEventListener("message", function (event) {
                    if (event.data && typeof event.data.kvSeen === "string") {
                        window.kvSeen = event.data.kvSeen;
                        window.kvAck = event.data.kvAck;
                    }
                });
            } else if (location.pathname.split("/").pop() === "topleft.html") {
                var part = function (id) { return document.getElementById(id).innerHTML; };
                var report = function (ack) {
                    parent.postMessage({kvSeen: [part("DocOwner"), part("DocRoots"), part("Icon")].join(" | "),
                                        kvAck: ack}, "*");
                };
                new MutationObserver(function () { report(); }).observe(document.body,
                                                     {subtree: true, childList: true, characterData: true});
                report();
                // A ping is answered once what came before it has been
                // handled; it may bring a message for the frame to send
                // itself first.
                window.addEventListener("message", function (event) {
                    var data = (typeof event.data === "object" && event.data) || {};
                    if ("kvPing" in data) {
                        if ("own" in data)
                            window.postMessage(data.own, "*");
                        window.postMessage({kvPong: data.kvPing}, "*");
                    } else if ("kvPong" in data && event.source === window) {
                        report(data.kvPong);
                    }
                });
            })"));
    }
    // The owners the centre page tells the frame set, in the order told.
    static void hearCentre(QWebEnginePage &page)
    {
        addTestScript(page, QWebEngineScript::DocumentCreation, false, QStringLiteral(R"(
            window.kvHeard = [];
            window.addEventListener("message", function (event) {
                if (event.source === frames["frmCenter"] && event.data && event.data.kvWhere)
                    window.kvHeard.push(event.data.kvWhere.owner);
            });)"));
    }
    QString heardFromCentre()
    {
        return evaluate(*browserPage, QStringLiteral("window.kvHeard.join(' | ')"),
                        QWebEngineScript::ApplicationWorld)
            .toString();
    }
    // The title frame once it shows what is expected, or at the end of the
    // wait.
    QString titleFrameShows(const QString &expected)
    {
        QString seen;
        for (int i = 0; i < 100; ++i) {
            seen = evaluate(*browserPage, QStringLiteral("window.kvSeen"), QWebEngineScript::ApplicationWorld)
                       .toString();
            if (seen == expected)
                break;
            pause(50);
        }
        return seen;
    }
    // What the title frame shows once it has handled the message (a script
    // value), sent by the frame set or by the title frame itself.
    QString titleFrameAfter(const QString &message, bool fromItself = false)
    {
        const int ping = ++m_pings;
        run(fromItself ? QStringLiteral("frames['frmTopLeft'].postMessage({kvPing: %1, own: %2}, '*')")
                             .arg(ping)
                             .arg(message)
                       : QStringLiteral("frames['frmTopLeft'].postMessage(%2, '*');"
                                        " frames['frmTopLeft'].postMessage({kvPing: %1}, '*')")
                             .arg(ping)
                             .arg(message));
        for (int i = 0; i < 100; ++i) {
            const QVariant seen =
                evaluate(*browserPage, QStringLiteral("window.kvAck === %1 ? window.kvSeen : null").arg(ping),
                         QWebEngineScript::ApplicationWorld);
            if (!seen.isNull())
                return seen.toString();
            pause(50);
        }
        return QStringLiteral("no answer");
    }
    bool watchingTitleFrame = false;
    bool hearingCentre = false;

    // A line of descendants, each with a wife and one child: the tree head
    // 1 and its descendants 2 to generations, in trees of two generations a
    // page.
    void deepLine(int generations)
    {
        QByteArray gedcom = "0 HEAD\n1 CHAR UTF-8\n";
        for (int i = 1; i <= generations; ++i) {
            const QByteArray n = QByteArray::number(i);
            gedcom += "0 @I" + n + "@ INDI\n1 NAME Bartholomew" + n + " /Longfellow-Whitaker/\n1 SEX M\n";
            if (i > 1)
                gedcom += "1 FAMC @F" + QByteArray::number(i - 1) + "@\n";
            if (i == generations)
                continue;
            gedcom += "1 FAMS @F" + n + "@\n";
            gedcom +=
                "0 @I" + QByteArray::number(1000 + i) + "@ INDI\n1 NAME Wife" + n + " /Smith/\n1 SEX F\n";
            gedcom += "1 FAMS @F" + n + "@\n";
            gedcom += "0 @F" + n + "@ FAM\n1 HUSB @I" + n + "@\n1 WIFE @I" + QByteArray::number(1000 + i) +
                      "@\n1 CHIL @I" + QByteArray::number(i + 1) + "@\n";
        }
        gedcom += "0 TRLR\n";
        ASSERT_TRUE(import::ImportGedcom(scratch.write(QStringLiteral("line.ged"), gedcom)))
            << ui->messages().join(u'|').toStdString();
        ui->clear();
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 2, MaxTotalGens = 99 WHERE SetupName = ?"),
            {QStringLiteral("Default")});
        addTree(1, 1, QStringLiteral("Bartholomew1"), 1, QStringLiteral("Outline"));
        addTree(2, 1, QStringLiteral("Bartholomew1"), 2, QStringLiteral("Descendant Tree"));
        addTree(3, 1, QStringLiteral("Bartholomew1"), 3, QStringLiteral("Fanvine"));
    }

    // The tree's page whose owner stands deepest in the line.
    QString deepestPage(const QString &prefix) const
    {
        QString deepest;
        int owner = 0;
        for (const QString &name :
             files().filter(QRegularExpression(u'^' + prefix + QStringLiteral("_\\d+_\\d+\\.html$")))) {
            const int id = name.section(u'_', 2).section(u'.', 0, 0).toInt();
            if (id > owner) {
                owner = id;
                deepest = name;
            }
        }
        return deepest;
    }

    QWebEngineView view;
    std::unique_ptr<ConsolePage> browserPage;

private:
    int m_frameSets = 0;
    int m_pings = 0;
};

TEST_F(BuiltSiteInBrowser, TheSamplesSiteLoadsWithoutAScriptError)
{
    openSample();
    ASSERT_EQ(site::BuildSite(QStringLiteral("Cats")).end, BuildEnd::Built);

    for (const QString &name : files().filter(QStringLiteral(".html")))
        EXPECT_EQ(load(name).join(u'\n').toStdString(), "") << name.toStdString();
    // The frame set with every frame in it.
    load(QStringLiteral("index.html"));
    EXPECT_GE(run(QStringLiteral("String(window.frames.length)")).toInt(), 3);

    // The index's row of letters leads to the headings there are.
    load(QStringLiteral("NameIndex.html"));
    const QString letters = run(QStringLiteral(
        "Array.from(document.querySelectorAll('#kvLetters A')).map(a => a.getAttribute('href')).join(' ')"));
    EXPECT_TRUE(letters.contains(QStringLiteral("#index_d"))) << letters.toStdString();
    for (const QString &href : letters.split(u' ', Qt::SkipEmptyParts))
        EXPECT_EQ(run(QStringLiteral("String(!!document.getElementsByName('%1')[0])").arg(href.mid(1))),
                  QStringLiteral("true"))
            << href.toStdString();
}

TEST_F(BuiltSiteInBrowser, NamesWithMarkupRunNoScript)
{
    const QByteArray gedcom =
        "0 HEAD\n1 CHAR UTF-8\n"
        "0 @I1@ INDI\n1 NAME <script>window.kvEvil=1</script> /O'Hara \"&\" <\\/script>/\n"
        "1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n2 PLAC <b onmouseover=\"window.kvEvil=2\">Town\n"
        "1 FAMS @F1@\n"
        "0 @I2@ INDI\n1 NAME <img src=x onerror=\"window.kvEvil=3\"> /Żółw/\n1 SEX F\n"
        "1 FAMS @F1@\n"
        "0 @I3@ INDI\n1 NAME '-alert(1)-' /</script><script>window.kvEvil=4</script>/\n"
        "1 FAMC @F1@\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n0 TRLR\n";
    ASSERT_TRUE(import::ImportGedcom(scratch.write(QStringLiteral("markup.ged"), gedcom)))
        << ui->messages().join(u'|').toStdString();
    ui->clear();
    addTree(1, 1, QStringLiteral("<script>window.kvEvil=5</script>"), 1, QStringLiteral("Fanvine"));
    const site::BuildOutcome outcome = site::BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();

    const QStringList pages = files().filter(QStringLiteral(".html"));
    ASSERT_TRUE(pages.contains(QStringLiteral("PersPage_3.html")));
    for (const QString &name : pages) {
        const QString text = page(name);
        EXPECT_FALSE(text.contains(QStringLiteral("<script>window"), Qt::CaseInsensitive))
            << name.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("<img src=x"), Qt::CaseInsensitive)) << name.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("<b onmouseover"), Qt::CaseInsensitive))
            << name.toStdString();
        load(name);
        EXPECT_EQ(run(QStringLiteral("typeof window.kvEvil")), QStringLiteral("undefined"))
            << name.toStdString();
    }
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// Opened from disk, Chromium holds every file for a site of its own, and a
// tree page that reached into the title frame threw. The program's viewer
// holds them for one site, as a web server does: there the tree pages fill
// the title frame.
TEST_F(BuiltSiteInBrowser, EveryKindOfPageInTheFrameSetRunsWithoutAScriptErrorFromDiskAndFromAServer)
{
    deepLine(12);
    ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    FolderServer server(site);
    ASSERT_TRUE(server.listening());
    const QUrl fromServer = server.url();
    // The same server under another name is another site.
    QUrl elsewhere = fromServer;
    elsewhere.setHost(QStringLiteral("localhost"));

    const QString pages[] = {
        QStringLiteral("Outline_1_1.html"),  deepestPage(QStringLiteral("Outline")),
        QStringLiteral("DescTree_2_1.html"), deepestPage(QStringLiteral("DescTree")),
        QStringLiteral("CTree_3_1.html#12"), QStringLiteral("NameIndex.html"),
        QStringLiteral("PersPage_12.html"),  QStringLiteral("TreeList.html"),
        QStringLiteral("main.html"),
    };
    for (const QString &file : pages) {
        ASSERT_TRUE(QFileInfo::exists(site + u'/' + file.section(u'#', 0, 0))) << file.toStdString();
        EXPECT_EQ(loadInFrames(file, fromServer, elsewhere).join(u'\n').toStdString(), "")
            << file.toStdString() << " with the title frame from another site";
        // The title frame is out of the page's reach indeed; it is told by
        // message.
        EXPECT_EQ(run(QStringLiteral(
                      "try { frames['frmTopLeft'].document; 'in reach' } catch (e) { 'out of reach' }")),
                  QStringLiteral("out of reach"));
        EXPECT_EQ(loadInFrames(file, onDisk()).join(u'\n').toStdString(), "")
            << file.toStdString() << " from disk, as the program's viewer opens it";
        EXPECT_EQ(loadInFrames(file, fromServer).join(u'\n').toStdString(), "")
            << file.toStdString() << " from the server";
        const QString owner = run(QStringLiteral(
            "frames['frmTopLeft'].document.getElementById('DocOwner').textContent.replace(/\\s+/g, ' ')"));
        const bool treeHeadsPage = file.startsWith(QStringLiteral("Outline_1_1.")) ||
                                   file.startsWith(QStringLiteral("DescTree_2_1.")) ||
                                   file.startsWith(QStringLiteral("CTree"));
        if (treeHeadsPage) {
            EXPECT_EQ(owner.toStdString(), "Descendants of Bartholomew1 Longfellow-Whitaker")
                << file.toStdString();
        }
    }
}

// Opened from disk in Chromium every file is a site of its own: the tree
// page cannot reach the title frame, and tells it by message. The title
// frame shows the same page owner and line of owners as over a web server,
// and every page in the centre sets it: one without an owner, reached by
// Back, brings the welcome back.
TEST_F(BuiltSiteInBrowser, TheTitleFrameShowsThePageOwnerFromDiskAsOverAServerAndWelcomesAPageWithoutOne)
{
    deepLine(6);
    ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    // Three servers of the folder are three sites: the frame set, the title
    // frame and the centre each on its own, as Chromium holds files.
    FolderServer frameSite(site), titleSite(site), centreSite(site);
    ASSERT_TRUE(frameSite.listening() && titleSite.listening() && centreSite.listening());
    watchingTitleFrame = true;

    const QString welcome = QStringLiteral("Welcome |  | ");
    const auto owners = [](const QString &tree, std::initializer_list<int> ids) {
        QString line;
        for (const int id : ids)
            line += QStringLiteral("<a href=\"%1_%2.html\"> Bartholomew%2  Longfellow-Whitaker</a>-&gt;")
                        .arg(tree)
                        .arg(id);
        return line;
    };
    const struct {
        QString file, shows;
    } pages[] = {
        {deepestPage(QStringLiteral("Outline")),
         QStringLiteral("Descendants of  Bartholomew4  Longfellow-Whitaker | ") +
             owners(QStringLiteral("Outline_1"), {1, 2}) +
             QStringLiteral(" | <img src=\"graphics/icons_tree_00.gif\">")},
        {deepestPage(QStringLiteral("DescTree")),
         QStringLiteral("Descendants of  Bartholomew5  Longfellow-Whitaker | ") +
             owners(QStringLiteral("DescTree_2"), {1, 2, 3, 4}) +
             QStringLiteral(" | <img src=\"graphics/icons_tree_01.gif\">")},
        {QStringLiteral("CTree_3_1.html"),
         QStringLiteral("Descendants of Bartholomew1  Longfellow-Whitaker |  | "
                        "<img src=\"graphics/icons_tree_02.gif\">")},
    };
    const struct {
        const char *how;
        QUrl frames, title, centre;
        bool titleInReach;
    } ways[] = {
        {"every frame a site of its own, as Chromium opens files", frameSite.url(), titleSite.url(),
         centreSite.url(), false},
        {"from disk, in the program's viewer", onDisk(), onDisk(), onDisk(), true},
        {"over a web server", frameSite.url(), frameSite.url(), frameSite.url(), true},
    };
    for (const auto &way : ways) {
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(way.how) + ", " + page.file.toStdString());
            const QString start = way.centre.resolved(QUrl(QStringLiteral("main.html"))).toString();
            EXPECT_EQ(loadInFrames(start, way.frames, way.title).join(u'\n').toStdString(), "");
            EXPECT_EQ(run(QStringLiteral(
                          "try { frames['frmCenter'].frames.length;"
                          " frames['frmCenter'].eval(\"parent.frames['frmTopLeft'].document\");"
                          " 'in reach' } catch (e) { 'out of reach' }")) == QStringLiteral("in reach"),
                      way.titleInReach);
            EXPECT_EQ(titleFrameShows(welcome).toStdString(), welcome.toStdString());
            run(QStringLiteral("frames['frmCenter'].location.href = '%1'")
                    .arg(way.centre.resolved(QUrl(page.file)).toString()));
            EXPECT_EQ(titleFrameShows(page.shows).toStdString(), page.shows.toStdString());
            // A step a script takes alone is one the engine's Back skips: the
            // page's own history goes back.
            run(QStringLiteral("history.back()"));
            EXPECT_EQ(titleFrameShows(welcome).toStdString(), welcome.toStdString());
            run(QStringLiteral("history.forward()"));
            EXPECT_EQ(titleFrameShows(page.shows).toStdString(), page.shows.toStdString());
            EXPECT_EQ(browserPage->errors.join(u'\n').toStdString(), "");
        }
    }

    // An owner in the line opens that owner's page in the centre, not in
    // the title frame.
    EXPECT_EQ(
        loadInFrames(deepestPage(QStringLiteral("DescTree")), frameSite.url()).join(u'\n').toStdString(), "");
    ASSERT_EQ(titleFrameShows(pages[1].shows).toStdString(), pages[1].shows.toStdString());
    run(QStringLiteral("frames['frmTopLeft'].document.querySelector('#DocRoots A').click()"));
    const QString head = QStringLiteral("Descendants of  Bartholomew1  Longfellow-Whitaker |  | "
                                        "<img src=\"graphics/icons_tree_01.gif\">");
    EXPECT_EQ(titleFrameShows(head).toStdString(), head.toStdString());
    EXPECT_EQ(run(QStringLiteral("frames['frmCenter'].location.pathname")),
              QStringLiteral("/DescTree_2_1.html"));
}

// Told by the frame set what to show after it reset the title frame for a
// new centre page, the title frame ends on the page's place, however late the
// engine hands it that reset: a page that can reach the title frame and
// writes it tells the frame set too.
TEST_F(BuiltSiteInBrowser, ATreePageInReachOfTheTitleFrameTellsTheFrameSetItsPlaceToo)
{
    deepLine(6);
    ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    hearingCentre = true;
    const std::pair<QString, QString> pages[] = {
        {deepestPage(QStringLiteral("Outline")),
         QStringLiteral("Descendants of  Bartholomew4  Longfellow-Whitaker")},
        {deepestPage(QStringLiteral("DescTree")),
         QStringLiteral("Descendants of  Bartholomew5  Longfellow-Whitaker")},
        {QStringLiteral("CTree_3_1.html"),
         QStringLiteral("Descendants of Bartholomew1  Longfellow-Whitaker")},
    };
    for (const auto &[file, owner] : pages) {
        EXPECT_EQ(loadInFrames(file, onDisk()).join(u'\n').toStdString(), "") << file.toStdString();
        ASSERT_EQ(
            run(QStringLiteral("frames['frmTopLeft'].document.getElementById('DocOwner') ? 'in reach' : ''")),
            QStringLiteral("in reach"));
        QString heard;
        for (int i = 0; i < 50 && heard.isEmpty(); ++i) {
            heard = heardFromCentre();
            if (heard.isEmpty())
                pause(100);
        }
        // Asked again once it has loaded, it tells again.
        EXPECT_TRUE(heard == owner || heard == owner + QStringLiteral(" | ") + owner)
            << file.toStdString() << ": " << heard.toStdString();
    }
}

// A tree without an icon number has the icon without digits: from disk its
// pages fill the title frame as they do over a web server.
TEST_F(BuiltSiteInBrowser, ATreeWithoutAnIconNumberShowsItsOwnerInTheTitleFrameFromDisk)
{
    deepLine(2);
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE TreeHeads SET IconNo = NULL"));
    ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    FolderServer frameSite(site), titleSite(site), centreSite(site);
    ASSERT_TRUE(frameSite.listening() && titleSite.listening() && centreSite.listening());
    watchingTitleFrame = true;

    const QString icon = QStringLiteral(" | <img src=\"graphics/icons_tree_.gif\">");
    const struct {
        QString file, shows;
    } pages[] = {
        {QStringLiteral("Outline_1_1.html"),
         QStringLiteral("Descendants of  Bartholomew1  Longfellow-Whitaker | ") + icon},
        {QStringLiteral("DescTree_2_1.html"),
         QStringLiteral("Descendants of  Bartholomew1  Longfellow-Whitaker | ") + icon},
        {QStringLiteral("CTree_3_1.html"),
         QStringLiteral("Descendants of Bartholomew1  Longfellow-Whitaker | ") + icon},
    };
    const struct {
        const char *how;
        QUrl frames, title, centre;
    } ways[] = {
        {"every frame a site of its own, as Chromium opens files", frameSite.url(), titleSite.url(),
         centreSite.url()},
        {"over a web server", frameSite.url(), frameSite.url(), frameSite.url()},
    };
    for (const auto &way : ways) {
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(way.how) + ", " + page.file.toStdString());
            const QString start = way.centre.resolved(QUrl(page.file)).toString();
            EXPECT_EQ(loadInFrames(start, way.frames, way.title).join(u'\n').toStdString(), "");
            EXPECT_EQ(titleFrameShows(page.shows).toStdString(), page.shows.toStdString());
        }
    }
}

// The title frame takes from its messages only what a tree page sends: text
// stays text, a link leads to a tree page of the site and an icon is a tree
// icon; anything else, or a message from another window than the frame
// set, changes nothing.
TEST_F(BuiltSiteInBrowser, TheTitleFrameTakesOnlyAPlaceFromItsFrameSetAndShowsNamesAsText)
{
    deepLine(2);
    ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    FolderServer frameSite(site), titleSite(site);
    ASSERT_TRUE(frameSite.listening() && titleSite.listening());
    watchingTitleFrame = true;
    EXPECT_EQ(
        loadInFrames(QStringLiteral("main.html"), frameSite.url(), titleSite.url()).join(u'\n').toStdString(),
        "");
    ASSERT_EQ(titleFrameShows(QStringLiteral("Welcome |  | ")).toStdString(), "Welcome |  | ");

    const QString hostile = QStringLiteral(
        "&lt;img src=x onerror=\"parent.kvEvil=1\"&gt; | <a href=\"Outline_1_1.html\">"
        "&lt;b onmouseover=\"kvEvil=2\"&gt;B&lt;/b&gt;</a>-&gt; | <img src=\"graphics/icons_tree_00.gif\">");
    EXPECT_EQ(
        titleFrameAfter(QStringLiteral("{kvWhere: {owner: '<img src=x onerror=\"parent.kvEvil=1\">',"
                                       " roots: [['Outline_1_1.html', '<b onmouseover=\"kvEvil=2\">B</b>']],"
                                       " icon: 'graphics/icons_tree_00.gif'}}"))
            .toStdString(),
        hostile.toStdString());
    const struct {
        const char *what;
        QString message;
        bool fromItself;
    } refused[] = {
        {"a text", QStringLiteral("'kvWhere'"), false},
        {"a script link",
         QStringLiteral("{kvWhere: {owner: 'x', roots: [['javascript:alert(1)', 'x']], icon: ''}}"), false},
        {"a page elsewhere",
         QStringLiteral("{kvWhere: {owner: 'x', roots: [['../other/Outline_1_1.html', 'x']], icon: ''}}"),
         false},
        {"a link without a name",
         QStringLiteral("{kvWhere: {owner: 'x', roots: [['Outline_1_1.html']], icon: ''}}"), false},
        {"roots that are no list",
         QStringLiteral("{kvWhere: {owner: 'x', roots: 'Outline_1_1.html', icon: ''}}"), false},
        {"an owner that is no text", QStringLiteral("{kvWhere: {owner: {}, roots: [], icon: ''}}"), false},
        {"an icon from elsewhere",
         QStringLiteral("{kvWhere: {owner: 'x', roots: [], icon: 'http://127.0.0.1/icons_tree_00.gif'}}"),
         false},
        {"a place the title frame sends itself",
         QStringLiteral("{kvWhere: {owner: 'x', roots: [], icon: ''}}"), true},
        {"a welcome the title frame sends itself", QStringLiteral("{kvWhere: null}"), true},
    };
    for (const auto &c : refused)
        EXPECT_EQ(titleFrameAfter(c.message, c.fromItself).toStdString(), hostile.toStdString()) << c.what;
    EXPECT_EQ(titleFrameAfter(QStringLiteral("{kvWhere: null}")).toStdString(), "Welcome |  | ");
    EXPECT_EQ(run(QStringLiteral("String(window.kvEvil)")), QStringLiteral("undefined"));
    EXPECT_EQ(browserPage->errors.join(u'\n').toStdString(), "");
}

// On a deep tree the line of page owners is longer than the title frame is
// wide: it is the nearest owners that stay in view.
TEST_F(BuiltSiteInBrowser, TheNearestPageOwnersStayInViewOnADeepTree)
{
    deepLine(70);
    for (const int style : {0, 1}) {
        store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET PageStyle = ?"),
                                                {style});
        // The second build replaces the first.
        if (style > 0)
            ui->answer(platform::Answer::OK);
        ASSERT_EQ(site::BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
        for (const QString &prefix : {QStringLiteral("Outline"), QStringLiteral("DescTree")}) {
            const QString file = deepestPage(prefix);
            EXPECT_EQ(loadInFrames(file, onDisk()).join(u'\n').toStdString(), "") << file.toStdString();
            const QString where = runOnceReady(QStringLiteral(
                "(function () {"
                "  var doc = frames['frmTopLeft'] && frames['frmTopLeft'].document;"
                "  var roots = doc && doc.getElementById('DocRoots');"
                "  var links = roots ? roots.getElementsByTagName('A') : [];"
                "  if (!links.length) return '';"
                "  var box = doc.getElementById('DocRoots').parentNode.getBoundingClientRect();"
                "  var first = links[0].getBoundingClientRect();"
                "  var last = links[links.length - 1].getBoundingClientRect();"
                "  var seen = function (r) { return r.left >= box.left && r.right <= box.right"
                "    && r.bottom <= doc.documentElement.clientHeight; };"
                "  return links[0].getAttribute('href') + ' ' + (seen(first) ? 'seen' : 'cut')"
                "    + ', the nearest ' + (seen(last) ? 'seen' : 'cut');"
                "})()"));
            EXPECT_EQ(where.toStdString(), prefix.toStdString() + "_" +
                                               (prefix == QStringLiteral("Outline") ? "1" : "2") +
                                               "_1.html cut, the nearest seen")
                << file.toStdString() << " in style " << style;
        }
    }
}

} // namespace
} // namespace sitetest
