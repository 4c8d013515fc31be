// Built sites in the browser engine of the program's own viewer: the
// sample's site loads with its frames and scripts without an error, and
// names that carry markup run nothing.

#include "import/gedcom_import.h"
#include "store/familyfile.h"
#include "tests/site/browser_support.h"
#include "tests/site/test_build_site_fixture.h"

#include <QFile>
#include <QUrl>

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

    QWebEngineView view;
    std::unique_ptr<ConsolePage> browserPage;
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

} // namespace
} // namespace sitetest
