// Pages written by the tree page blocks, loaded in the browser engine of the
// program's own viewer.

#include "site/trees/page_blocks.h"
#include "site/trees/page_writer.h"
#include "site/trees/person_texts.h"
#include "tests/site/browser_support.h"
#include "tests/site/site_fixture.h"

#include <QEventLoop>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

using namespace site;
using sitetest::item;

namespace {

using sitetest::ConsolePage;
using sitetest::evaluate;
using sitetest::waitFor;

// Writes a small family out as a real frame set on disk, so that what the page's script does
// across frames can be read from the loaded result. The page text alone would not show whether the
// browser accepts it.
class PageBrowserTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        // The quotes in the surname would end a script string, and the place would turn bold, if
        // either were written without escaping.
        addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Σοφία")},
                      {QStringLiteral("Surname"), QStringLiteral("Ζωγράφου \"Sofi\"")},
                      {QStringLiteral("BIRT_Date"), QStringLiteral("12 MAR 1890")},
                      {QStringLiteral("BIRT_Place"), QStringLiteral("Αθήνα & <b>Πειραιάς</b>")},
                      {QStringLiteral("DEAT_Date"), QStringLiteral("1960")}});
        // Written unescaped, this surname would add a script element to the page. The test
        // therefore looks for it as visible text and counts the scripts.
        addPerson(2,
                  {{QStringLiteral("GivenName"), QStringLiteral("Иван")},
                   {QStringLiteral("Surname"), QStringLiteral("Петров</script><script>alert(1)</script>")}});
        addPerson(3, {{QStringLiteral("GivenName"), QStringLiteral("Ольга")},
                      {QStringLiteral("Surname"), QStringLiteral("O'Петрова")}});
        addFamily(10, 2, 1, {{QStringLiteral("Marriage_Place"), QStringLiteral("Москва")}});
        addChild(10, 3);
        loadFamily();
        // Tree 1 and page owner 1 together make Outline_1_1.html. writeSite uses that name for the
        // page and for the frame that shows it, so the three have to change together.
        ctx.intTreeNumber = 1;
        ctx.strTreeIconFile = TreeIconFile(1);
        ctx.blnPersPages = true;
        ctx.items.rows = {
            item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi"), QStringLiteral("Born"),
                 QStringLiteral("in")),
            item(QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam"),
                 QStringLiteral("Married"), QStringLiteral("in")),
        };
    }

    // A frame set like the site's: the breadcrumb frame and the tree page.
    void writeSite(const QString &folder)
    {
        // init does its work only if one of these flags is true. Without this file the names would
        // be undefined and init would end in a script error.
        platform::app::WriteTextFile(folder + QStringLiteral("/sniffer.js"),
                                     QStringLiteral("var is_ie5up = false;\r\nvar is_gecko = true;\r\n"));
        // The three ids are those init looks up. If one were missing, the assignment would throw,
        // the page's catch would swallow it, and the elements after it would stay empty.
        platform::app::WriteTextFile(
            folder + QStringLiteral("/TopLeft.html"),
            QStringLiteral("<HTML><HEAD><META charset=\"utf-8\"></HEAD><BODY><DIV ID=\"Icon\"></DIV>"
                           "<DIV ID=\"DocRoots\"></DIV><DIV ID=\"DocOwner\"></DIV></BODY></HTML>\r\n"));
        // The frame names are part of the contract: the page's script looks for frmTopLeft in its
        // parent, and the test reads the tree page through frmMain.
        platform::app::WriteTextFile(
            folder + QStringLiteral("/index.html"),
            QStringLiteral("<HTML><HEAD><META charset=\"utf-8\"></HEAD><FRAMESET COLS=\"30%,70%\">"
                           "<FRAME NAME=\"frmTopLeft\" SRC=\"TopLeft.html\">"
                           "<FRAME NAME=\"frmMain\" SRC=\"Outline_1_1.html\"></FRAMESET></HTML>\r\n"));

        // Sofia owns the page, so her raw name text serves as the title, the breadcrumb and the
        // name in her own line. The owner lists must be filled before the head is written, because
        // the breadcrumb is part of it.
        const PersonTexts sofia = GetIndiTreeTexts(ctx, row(1));
        ctx.colPageOwnerIds = {QStringLiteral("1")};
        ctx.colPageOwnerNames = {sofia.strNameText};
        PageWriter page(platform::app::Folder::open(folder), QStringLiteral("Outline_1_1.html"));
        // ASSERT_EQ needs a function that returns void, and on failure it leaves this function
        // only.
        ASSERT_EQ(WriteTreePageHead(ctx, page, sofia.strNameText, QStringLiteral("Outline")), 0);
        page.writeLine(BuildPersonLine(ctx, 1, sofia.strNameText, sofia.strItemText, 1, true, false,
                                       QStringLiteral("1"), QString(), QStringLiteral("NoLink")));
        // Code 1 asks for the husband's side of the family. Just the row is used here, since
        // BuildSpouseLine puts together the texts itself.
        const SpouseTexts ivan = GetSpouseTreeTexts(ctx, 1, ctx.family.famRow(10));
        page.writeLine(BuildSpouseLine(ctx, 1, 1, QStringLiteral("Husband"), sofia.strNameText, true, false,
                                       ivan.spouseRow, ctx.family.famRow(10))
                           .strLine);
        const PersonTexts olga = GetIndiTreeTexts(ctx, row(3));
        // Olga is written twice, first as the main entry and then as a duplicate. The first line
        // alone gets the anchor 3, which is why one anchor is expected later.
        page.writeLine(BuildPersonLine(ctx, 2, olga.strNameText, olga.strItemText, 3, false, false,
                                       QStringLiteral("1"), QString(), QStringLiteral("NoLink")));
        page.writeLine(BuildPersonLine(ctx, 2, olga.strNameText, olga.strItemText, 3, false, true,
                                       QStringLiteral("1"), QString(), QStringLiteral("NoLink")));
        WriteTreePageTail(page);
        page.commit();
    }
};

} // namespace

TEST_F(PageBrowserTest, ATreePageLoadsWithoutScriptErrorsAndShowsTheNamesAsWritten)
{
    const QString folder = scratch.file(QStringLiteral("site"));
    QDir().mkpath(folder);
    writeSite(folder);

    QWebEngineView view;
    ConsolePage page(&view);
    ASSERT_TRUE(sitetest::loadInto(view, page, QUrl::fromLocalFile(folder + QStringLiteral("/index.html"))));

    // init fills the title frame while the page loads, so the owner is waited for and not just
    // read once. This has to come first: init sets the three elements in one run, so once the
    // owner is there the plain reads that follow find the others filled too.
    const QString owner =
        waitFor(page, QStringLiteral("frames['frmTopLeft'].document.getElementById('DocOwner').innerText"));
    const QString crumbs =
        evaluate(page, QStringLiteral("frames['frmTopLeft'].document.getElementById('DocRoots').innerHTML"))
            .toString();
    const QString icon =
        evaluate(page, QStringLiteral("frames['frmTopLeft'].document.getElementById('Icon').innerHTML"))
            .toString();
    const QString body =
        evaluate(page, QStringLiteral("frames['frmMain'].document.body.innerText")).toString();
    const QString title = evaluate(page, QStringLiteral("frames['frmMain'].document.title")).toString();
    const int scripts = evaluate(page, QStringLiteral("frames['frmMain'].document.scripts.length")).toInt();
    const int anchors =
        evaluate(page, QStringLiteral("frames['frmMain'].document.getElementsByName('3').length")).toInt();

    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();
    EXPECT_EQ(owner, QStringLiteral("Descendants of Σοφία Ζωγράφου \"Sofi\""));
    // innerHTML comes back as the browser writes it: small tag names, double quotes round the
    // address and the arrow's bracket as an entity. The blank that leads the name survives here.
    EXPECT_EQ(crumbs, QStringLiteral("<a href=\"Outline_1_1.html\"> Σοφία Ζωγράφου \"Sofi\"</a>-&gt;"));
    EXPECT_EQ(icon, QStringLiteral("<img src=\"graphics/icons_tree_00.gif\">"));
    // A title's blanks collapse.
    EXPECT_EQ(title, QStringLiteral("Descendants of Σοφία Ζωγράφου \"Sofi\""));
    EXPECT_EQ(scripts, 2);
    EXPECT_EQ(anchors, 1);
    // The file has two blanks before Born and two before the date; innerText shows them as one.
    EXPECT_TRUE(
        body.contains(QStringLiteral("Σοφία Ζωγράφου \"Sofi\" Born 12 Mar 1890 in Αθήνα & <b>Πειραιάς</b>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Иван Петров</script><script>alert(1)</script>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Married in Москва")));
    EXPECT_TRUE(body.contains(QStringLiteral("Ольга O'Петрова")));
    EXPECT_TRUE(body.contains(QStringLiteral("(Duplicate: Go to the main entry of this person)")));
}
