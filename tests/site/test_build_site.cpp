// Whole site builds: the folder questions, the trees and what their
// generators return, the index of names, and what a build that meets a
// failure still writes and tells.

#include "import/gedcom_import.h"
#include "platform/app/settings.h"
#include "site/build/site_build.h"
#include "store/progress.h"
#include "store/familyfile.h"
#include "tests/site/test_build_site_fixture.h"

#include <QFile>

namespace sitetest {
namespace {

using platform::Answer;
using site::BuildEnd;
using site::BuildSite;

const QString Fanvine = QStringLiteral("Fanvine");

// Tom and Mia with two children, one of whom has a daughter with Sam.
class SmallFamily : public BuildSiteTest {
protected:
    void SetUp() override
    {
        BuildSiteTest::SetUp();
        person(1, QStringLiteral("Tom"), QStringLiteral("Berg"));
        person(2, QStringLiteral("Mia"), QStringLiteral("Vale"));
        addFamily(1, 1, 2);
        child(1, 3, QStringLiteral("Ann"), QStringLiteral("Berg"));
        child(1, 4, QStringLiteral("Bo"), QStringLiteral("Berg"));
        person(5, QStringLiteral("Sam"), QStringLiteral("Kay"));
        addFamily(2, 5, 3);
        child(2, 6, QStringLiteral("Eve"), QStringLiteral("Kay"));
        // A cat without a family.
        person(9, QStringLiteral("Solo"), QStringLiteral("Lone"));
    }
    QString text(const QString &name) const { return page(name); }
};

TEST_F(SmallFamily, BuildsEveryPageOfTheSiteWithNoBrokenLink)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(confirmed, QStringList({site}));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 2u);
    EXPECT_EQ(outcome.atBuiltTrees[1].TreeHeadName, QStringLiteral("Ann Berg"));
    for (const char *name :
         {"index.html", "main.html", "left.html", "topleft.html", "topright.html", "bottom.html",
          "NameIndex.html", "TreeList.html", "CTree_1_1.html", "CTree_2_3.html", "PersPage_1.html",
          "PersPage_2.html", "PersPage_3.html", "PersPage_4.html", "PersPage_5.html", "PersPage_6.html",
          "sniffer.js", "picpage.js"})
        EXPECT_TRUE(exists(QLatin1String(name))) << name;
    EXPECT_FALSE(exists(QStringLiteral("PersPage_9.html"))) << "on no tree";
    EXPECT_TRUE(exists(QStringLiteral("graphics/sitestyle.css"))) << "the style's graphics";
    EXPECT_TRUE(exists(QStringLiteral("graphics/expand.gif"))) << "the program's graphics";
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");

    // Ann stands in both trees and is listed once, with both trees' links.
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_EQ(index.count(QStringLiteral("PersPage_3.html\"")), 1);
    const qsizetype ann = index.indexOf(QStringLiteral("PersPage_3.html"));
    const QString annLine = index.mid(ann, index.indexOf(u'\n', ann) - ann);
    EXPECT_TRUE(annLine.contains(QStringLiteral("CTree_1_1.html#3"))) << annLine.toStdString();
    EXPECT_TRUE(annLine.contains(QStringLiteral("CTree_2_3.html#3"))) << annLine.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("<BR><BR><H2><A NAME=\"index_b\">B</A></H2>\r\n")));
    EXPECT_EQ(index.count(QStringLiteral("<H2>")), 3) << "Berg, Kay, Vale";
    EXPECT_TRUE(index.endsWith(QStringLiteral("</FONT>\r\n</NOBR>\r\n</BODY>\r\n</HTML>\r\n")));
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
}

TEST_F(SmallFamily, AnIndexWithoutPersonalPagesNamesEachPersonInPlainText)
{
    useSetup(QStringLiteral("Default"), false);
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_FALSE(index.contains(QStringLiteral("PersPage_")));
    EXPECT_FALSE(exists(QStringLiteral("PersPage_1.html")));
    EXPECT_TRUE(index.contains(QStringLiteral("\r\n<BR>Berg, Tom  <A HREF=\"CTree_1_1.html#1\"")))
        << index.toStdString();
}

TEST_F(SmallFamily, HeadingsOnlyForTheLettersAToZ)
{
    person(20, QStringLiteral("x"), QStringLiteral("anders"));
    person(21, QStringLiteral("x"), QStringLiteral("Ärm"));
    person(22, QStringLiteral("x"), QStringLiteral("3rd"));
    addFamily(3, 1, 20);
    addFamily(4, 1, 21);
    addFamily(5, 1, 22);
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QString index = text(QStringLiteral("NameIndex.html"));
    EXPECT_TRUE(index.contains(QStringLiteral("<A NAME=\"index_a\">A</A>")));
    EXPECT_EQ(index.count(QStringLiteral("<H2>")), 4) << "anders, Berg, Kay, Vale";
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// What the folder holds before and after the question, by the answer.
TEST_F(SmallFamily, TheQuestionOfAFolderWithFilesDeletesOnlyItsTopLevelFilesOnOK)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    for (const Answer answer : {Answer::Cancel, Answer::OK}) {
        SCOPED_TRACE(int(answer));
        scratch.write(QStringLiteral("site/old.html"), "old");
        scratch.write(QStringLiteral("site/locked.txt"), "locked");
        QFile::setPermissions(site + QStringLiteral("/locked.txt"), QFile::ReadOwner);
        scratch.write(QStringLiteral("site/.hidden"), "kept");
        scratch.write(QStringLiteral("site/sub/kept.txt"), "kept");
        ui->answer(answer);
        const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, QStringLiteral("There are already some files in the output folder ") +
                                       site +
                                       QStringLiteral(".\r\n\r\nClick OK to delete all those files, Cancel "
                                                      "otherwise."));
        EXPECT_EQ(ui->last().style, platform::mb::OKCancel + platform::mb::Question);
        const bool ok = answer == Answer::OK;
        EXPECT_EQ(outcome.end, ok ? BuildEnd::Built : BuildEnd::Refused);
        EXPECT_EQ(exists(QStringLiteral("old.html")), !ok);
        EXPECT_EQ(exists(QStringLiteral("locked.txt")), !ok);
        EXPECT_TRUE(exists(QStringLiteral(".hidden")));
        EXPECT_TRUE(exists(QStringLiteral("sub/kept.txt")));
        EXPECT_EQ(exists(QStringLiteral("index.html")), ok);
        ui->clear();
    }
}

TEST_F(SmallFamily, AFolderWithOnlySubfoldersAndHiddenFilesRaisesNoQuestion)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    scratch.write(QStringLiteral("site/.hidden"), "kept");
    scratch.write(QStringLiteral("site/graphics/mine.gif"), "kept");
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_TRUE(exists(QStringLiteral(".hidden")));
    EXPECT_TRUE(exists(QStringLiteral("graphics/mine.gif")));
}

TEST_F(SmallFamily, AMissingFolderIsCreatedLevelByLevelOnlyOnOK)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const QString deep = scratch.file(QStringLiteral("a/b/c"));
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                            {deep});
    ui->answer(Answer::Cancel);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("The output folder ") + deep +
                  QStringLiteral(" does not exist.\r\n\r\nClick OK to create the folder, Cancel "
                                 "otherwise."));
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("a"))));
    EXPECT_TRUE(confirmed.isEmpty());

    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/NameIndex.html")));
    EXPECT_EQ(confirmed, QStringList({deep}));
}

TEST_F(SmallFamily, AFolderThatCannotBeMadeStopsTheBuildWithItsMessage)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const QString blocked = scratch.write(QStringLiteral("file"), "a file") + QStringLiteral("/site");
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ?"),
                                            {blocked});
    ui->answer(Answer::OK).answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Refused);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Cannot create folder ") + blocked +
                  QStringLiteral(".\r\n\r\nClick OK, then click < Back and provide a different "
                                 "path."));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(SmallFamily, AFolderNameThatClimbsOutWithDotDotIsRefused)
{
    // A setup's folder is made from its name; "../away" would leave the
    // folder of the sites, and the build would offer to empty what it finds.
    insert(QStringLiteral("WebSiteInfo"),
           {{QStringLiteral("SetupName"), QStringLiteral("../away")},
            {QStringLiteral("Standalone"), true},
            {QStringLiteral("Pictures4ThisTreeOnly"), true},
            {QStringLiteral("WebPageFolder"), site + QStringLiteral("/../away")}});
    scratch.write(QStringLiteral("away/precious.txt"), "mine");
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("../away")).end, BuildEnd::Refused);
    EXPECT_TRUE(ui->last().text.startsWith(QStringLiteral("The output folder ") + site +
                                           QStringLiteral("/../away cannot be used")));
    EXPECT_TRUE(QFileInfo::exists(scratch.file(QStringLiteral("away/precious.txt"))));
    EXPECT_EQ(QDir(scratch.file(QStringLiteral("away"))).entryList(QDir::Files),
              QStringList({QStringLiteral("precious.txt")}));
}

TEST_F(SmallFamily, ASkippedTreeIsNeitherCountedNorLinked)
{
    // Solo has no family: going on skips the tree.
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, Fanvine);
    addTree(3, 3, QStringLiteral("Ann Berg"), 3, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Built);
    EXPECT_EQ(ui->prompts().front().title, QStringLiteral("Family-less Ancestor"));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 2u);
    EXPECT_EQ(outcome.atBuiltTrees[0].TreeNumber, 2);
    EXPECT_TRUE(exists(QStringLiteral("TreeList.html")));
    EXPECT_FALSE(siteIndexRows(QStringLiteral("TreeNumber")).contains(QStringLiteral("1")));
    EXPECT_FALSE(page(QStringLiteral("NameIndex.html")).contains(QStringLiteral("CTree_1_9")));
    EXPECT_FALSE(page(QStringLiteral("TreeList.html")).contains(QStringLiteral("CTree_1_9")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

// Sam marries Ann and later her nephew Cy, whose line stands on another
// page: with two generations a page every tree runs over several pages.
TEST_F(SmallFamily, ASpouseOfTwoDescendantsOnTwoPagesGetsTreeLinksThatLandInEveryDisplay)
{
    person(8, QStringLiteral("Ida"), QStringLiteral("Moss"));
    addFamily(3, 4, 8);
    child(3, 7, QStringLiteral("Cy"), QStringLiteral("Berg"));
    addFamily(4, 5, 7);
    child(4, 10, QStringLiteral("Dan"), QStringLiteral("Kay"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 2 WHERE SetupName = 'Default'"));
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Outline"));
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, 1, QStringLiteral("Tom Berg"), 3, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    ASSERT_TRUE(exists(QStringLiteral("Outline_1_4.html")));
    EXPECT_TRUE(page(QStringLiteral("Outline_1_4.html")).contains(QStringLiteral("(Duplicate: go to")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    EXPECT_EQ(RepeatedTreeLinks(site).join(u'\n').toStdString(), "");
    // Sam's entries: one link into each tree.
    const QString index = page(QStringLiteral("NameIndex.html"));
    const qsizetype sam = index.indexOf(QStringLiteral("Kay, Sam"));
    ASSERT_GE(sam, 0);
    const QString line = index.mid(sam, index.indexOf(u'\n', sam) - sam);
    EXPECT_EQ(line.count(QStringLiteral("TARGET=\"frmCenter\"")), 3) << line.toStdString();
}

TEST_F(SmallFamily, ATreeWithoutAnIconNumberHasTheIconWithoutDigitsEverywhere)
{
    insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("Default")},
                                         {QStringLiteral("TreeNumber"), 1},
                                         {QStringLiteral("TreeHeadId"), 1},
                                         {QStringLiteral("TreeHeadName"), QStringLiteral("Tom Berg")},
                                         {QStringLiteral("GenDisplayType"), QStringLiteral("Outline")},
                                         {QStringLiteral("IconNo"), QVariant()}});
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    const QString icon = QStringLiteral("graphics/icons_tree_.gif");
    EXPECT_TRUE(page(QStringLiteral("Outline_1_1.html"))
                    .contains(QStringLiteral("innerHTML = \"<IMG SRC='") + icon + QStringLiteral("'>\";")));
    EXPECT_TRUE(page(QStringLiteral("TreeList.html"))
                    .contains(QStringLiteral("<A HREF=\"Outline_1_1.html\"><IMG SRC=\"") + icon + u'"'));
    EXPECT_TRUE(page(QStringLiteral("NameIndex.html"))
                    .contains(QStringLiteral("of &#39;Tom Berg&#39;\"><IMG SRC=\"") + icon + u'"'));
    EXPECT_TRUE(
        page(QStringLiteral("TreeList.html"))
            .contains(QStringLiteral("<A HREF=\"CTree_2_3.html\"><IMG SRC=\"graphics/icons_tree_01.gif\"")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, ATreeHeadTheFamilyFileDoesNotHoldIsNamedAlikeInEveryDisplay)
{
    addTree(1, 77, QStringLiteral("Gone"), 1, QStringLiteral("Outline"));
    addTree(2, 77, QStringLiteral("Gone"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, 77, QStringLiteral("Gone"), 3, Fanvine);
    addTree(4, 1, QStringLiteral("Tom Berg"), 4, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    const QString why = QStringLiteral(
        "The tree of Gone: The tree head, the individual with the id 77, is not in the family file");
    EXPECT_EQ(outcome.failures, QStringList({why, why, why}));
    ASSERT_EQ(outcome.atBuiltTrees.size(), 1u);
    EXPECT_EQ(files().filter(QStringLiteral("_77.html")), QStringList());
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, TwoTreesOfWhichOneIsSkippedWriteNoTreeList)
{
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    addTree(2, 1, QStringLiteral("Tom Berg"), 2, Fanvine);
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).atBuiltTrees.size(), 1u);
    EXPECT_FALSE(exists(QStringLiteral("TreeList.html")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, AGeneratorThatStopsEndsTheBuildWithThePagesSoFar)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    addTree(2, 9, QStringLiteral("Solo Lone"), 2, Fanvine);
    addTree(3, 3, QStringLiteral("Ann Berg"), 3, Fanvine);
    ui->answer(Answer::Cancel);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Stopped);
    EXPECT_EQ(ui->prompts().size(), 1u) << "no message of the build's own";
    EXPECT_TRUE(exists(QStringLiteral("CTree_1_1.html")));
    EXPECT_FALSE(exists(QStringLiteral("CTree_3_3.html")));
    EXPECT_FALSE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_FALSE(exists(QStringLiteral("index.html")));
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
}

TEST_F(SmallFamily, ABuildWithoutATreeStillWritesALinkedSiteAndSaysSo)
{
    addTree(1, 9, QStringLiteral("Solo Lone"), 1, Fanvine);
    ui->answer(Answer::OK).answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("No family tree of the setup was built")));
    EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
    EXPECT_TRUE(exists(QStringLiteral("index.html")));
    EXPECT_TRUE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
    EXPECT_TRUE(confirmed.isEmpty()) << "the warning stands in for the confirmation";
}

TEST_F(SmallFamily, DisplaysTheProgramCannotBuildAreNamedAndLinkedFromNowhere)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, QStringLiteral("Ancestor Tree"));
    addTree(2, 3, QStringLiteral("Ann Berg"), 2, QStringLiteral("fanvine"));
    addTree(3, 1, QStringLiteral("Tom Berg"), 3, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_TRUE(outcome.failures[0].contains(QStringLiteral("\"Ancestor Tree\"")));
    EXPECT_TRUE(outcome.failures[1].contains(QStringLiteral("\"fanvine\"")));
    EXPECT_TRUE(ui->last().text.contains(outcome.failures[0]));
    EXPECT_EQ(outcome.atBuiltTrees.size(), 1u);
    for (const QString &name : files())
        EXPECT_FALSE(page(name).contains(QStringLiteral("AncTree"))) << name.toStdString();
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

TEST_F(SmallFamily, AMissingTemplateIsListedAndTheRestIsBuilt)
{
    QFile::remove(platform::app::programFolder() + QStringLiteral("/html/nameindextop.html"));
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ui->answer(Answer::OK);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    EXPECT_EQ(outcome.end, BuildEnd::Warned);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("The index of names was not written")));
    EXPECT_TRUE(ui->last().text.contains(outcome.failures[0]));
    EXPECT_FALSE(exists(QStringLiteral("NameIndex.html")));
    EXPECT_TRUE(exists(QStringLiteral("PersPage_6.html")));
    EXPECT_TRUE(exists(QStringLiteral("index.html")));
}

TEST_F(SmallFamily, TheConfirmScreenSwitchLeavesTheConfirmationOut)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const QString app = QStringLiteral("Wizards"), section = QStringLiteral("ExportWizard"),
                  key = QStringLiteral("ConfirmScreen");
    platform::app::SaveSetting(app, section, key, QStringLiteral("1"));
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    platform::app::SaveSetting(app, section, key, QString());
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(SmallFamily, WithoutAConfirmationWindowAMessageTellsWhereThePagesAre)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    const site::ConfirmWindow mine = site::registerConfirmWindow({});
    ui->answer(Answer::OK);
    EXPECT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    site::registerConfirmWindow(mine);
    EXPECT_EQ(ui->last().title, QStringLiteral("Web Pages Created"));
    EXPECT_TRUE(ui->last().text.contains(site));
}

TEST_F(SmallFamily, ANewBuildStartsItsWorkTablesAfresh)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    const QStringList first = siteIndexRows(QStringLiteral("IndiId"));
    ui->answer(Answer::OK);
    ASSERT_EQ(BuildSite(QStringLiteral("Default")).end, BuildEnd::Built);
    EXPECT_EQ(siteIndexRows(QStringLiteral("IndiId")), first);
    EXPECT_EQ(first.size(), 6);
}

TEST_F(SmallFamily, TheWizardsRequestStoresTheSetupFirstAndBuildsItsTrees)
{
    addTree(1, 1, QStringLiteral("Tom Berg"), 1, Fanvine);
    platform::ado::Recordset setups;
    setups.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = 'Default'"),
                store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                platform::ado::LockType::Optimistic);
    platform::ado::Recordset trees;
    trees.open(QStringLiteral("SELECT * FROM TreeHeads WHERE SetupName = 'Default'"),
               store::session().cnnFamilyFile, platform::ado::CursorType::Static,
               platform::ado::LockType::Optimistic);
    bool stored = false;
    site::SiteBuildRequest request;
    request.rstWebSiteInfo = &setups;
    request.rstTreeHeads = &trees;
    request.strOutputFolder = scratch.file(QStringLiteral("other"));
    request.storeSetup = [&] { stored = true; };
    ui->answer(Answer::OK);
    EXPECT_TRUE(site::RunSiteBuild(request));
    EXPECT_TRUE(stored);
    EXPECT_TRUE(QFileInfo::exists(request.strOutputFolder + QStringLiteral("/CTree_1_1.html")));
    EXPECT_EQ(confirmed, QStringList({request.strOutputFolder}));
}

// Every text the build gives the progress window, in order.
class ProgressLog : public store::Progress {
public:
    explicit ProgressLog(QStringList &log) : m_log(log) {}
    void setWhatsOn(const QString &text) override { m_log << QStringLiteral("whatsOn:") + text; }
    void setNewsFlash(const QString &text) override
    {
        if (!text.contains(u','))
            m_log << QStringLiteral("news:") + text;
    }
    void setBarVisible(bool visible) override { m_log << QStringLiteral("bar:%1").arg(visible); }
    void setNewsFlashVisible(bool visible) override
    {
        m_log << QStringLiteral("newsVisible:%1").arg(visible);
    }
    void unload() override { m_log << QStringLiteral("unload"); }

private:
    QStringList &m_log;
};

TEST_F(SmallFamily, TheProgressWindowFollowsTheBuild)
{
    addTree(1, 1, QStringLiteral("Tom Berg "), 1, Fanvine);
    QStringList log;
    store::installProgress(std::make_unique<ProgressLog>(log));
    platform::ado::Recordset setups;
    setups.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = 'Default'"),
                store::session().cnnFamilyFile);
    site::SiteBuildRequest request;
    request.rstWebSiteInfo = &setups;
    request.blnPersPages = true;
    request.strOutputFolder = site;
    request.storeSetup = [&] { log << QStringLiteral("stored"); };
    EXPECT_TRUE(site::RunSiteBuild(request));
    store::installProgress(nullptr);
    const QStringList expected = {
        QStringLiteral("news:Saving the setup..."),
        QStringLiteral("bar:0"),
        QStringLiteral("newsVisible:1"),
        QStringLiteral("stored"),
        QStringLiteral("whatsOn:Initializing..."),
        QStringLiteral("news:Preparing the output folder..."),
        QStringLiteral("bar:0"),
        QStringLiteral("newsVisible:1"),
        QStringLiteral("news:Loading the pictures into memory..."),
        QStringLiteral("news:Copying standard files to output folder..."),
        QStringLiteral("news:Loading the list of individuals..."),
        QStringLiteral("whatsOn:Fanvine for: Tom Berg. Entry of:"),
    };
    ASSERT_GE(log.size(), expected.size());
    log.removeIf([](const QString &line) {
        return line.startsWith(QStringLiteral("whatsOn:Fanvine for: ")) &&
               line != QStringLiteral("whatsOn:Fanvine for: Tom Berg. Entry of:");
    });
    EXPECT_EQ(log.mid(0, expected.size()).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    EXPECT_TRUE(log.contains(QStringLiteral("whatsOn:Building index of names and personal pages:")));
    EXPECT_TRUE(log.contains(QStringLiteral("whatsOn:Processing picture:")));
    EXPECT_EQ(log.mid(log.size() - 3), QStringList({QStringLiteral("bar:1"), QStringLiteral("newsVisible:0"),
                                                    QStringLiteral("unload")}));
}

// The sample family file with its ready setup.
class SampleSite : public BuildSiteTest {
protected:
    void SetUp() override
    {
        BuildSiteTest::SetUp();
        openSample();
    }
};

TEST_F(SampleSite, TheReadySetupBuildsOneTreeOfEachDisplay)
{
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Cats"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    ASSERT_EQ(outcome.atBuiltTrees.size(), 3u);
    QStringList displays;
    for (const site::BuiltTree &tree : outcome.atBuiltTrees) {
        displays << tree.GenDisplayType;
        EXPECT_TRUE(exists(site::TreePageName(tree.GenDisplayType, tree.TreeNumber, tree.TreeHeadId)));
    }
    EXPECT_EQ(displays, QStringList({QStringLiteral("Outline"), QStringLiteral("Descendant Tree"), Fanvine}));
    EXPECT_EQ(outcome.atBuiltTrees[0].TreeHeadName, QStringLiteral("Tom Dodiro")) << "the eldest";
    for (const char *name : {"index.html", "NameIndex.html", "TreeList.html", "ListOfPics.html", "main.html",
                             "graphics/tree.gif"})
        EXPECT_TRUE(exists(QLatin1String(name))) << name;
    EXPECT_FALSE(files().filter(QRegularExpression(QStringLiteral("^PicPage\\d+\\.html$"))).isEmpty());
    for (const QString &id : siteIndexRows(QStringLiteral("IndiId")))
        EXPECT_TRUE(exists(QStringLiteral("PersPage_%1.html").arg(id))) << id.toStdString();
    QStringList broken = BrokenLinks(site);
    // The gallery of all pictures comes with the galleries.
    if (!exists(QStringLiteral("Thumbs_All_1.html")))
        broken.removeAll(QStringLiteral("ListOfPics.html -> Thumbs_All_1.html"));
    EXPECT_EQ(broken.join(u'\n').toStdString(), "");
}

// Families of the test data, each imported into a new file and built with
// one tree of each display over the ancestor with the most descendants,
// three generations a page so that the trees run over many pages.
class FamousSite : public BuildSiteTest, public ::testing::WithParamInterface<const char *> {
protected:
    static qint32 largestLine()
    {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("WITH RECURSIVE Below(Root, Id) AS ("
                                "SELECT Id, Id FROM Indi WHERE FAMC IS NULL "
                                "UNION SELECT Below.Root, Fam2Child.ChildId FROM Below "
                                "JOIN Spouse2Fam ON Spouse2Fam.SpouseId = Below.Id "
                                "JOIN Fam2Child ON Fam2Child.FamId = Spouse2Fam.FamId) "
                                "SELECT Root, COUNT(*) AS Persons FROM Below GROUP BY Root "
                                "ORDER BY Persons DESC, Root LIMIT 1"),
                 store::session().cnnFamilyFile);
        return rst.value(QStringLiteral("Root")).toInt();
    }
};

TEST_P(FamousSite, BuildsWithNoBrokenLinkOrAnchor)
{
    ui->answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
    ASSERT_TRUE(import::ImportGedcom(
        testsupport::testDataPath(QStringLiteral("gedcom/") + QLatin1String(GetParam()))));
    ui->clear();
    const qint32 head = largestLine();
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 3 WHERE SetupName = 'Default'"));
    addTree(1, head, QStringLiteral("First"), 1, QStringLiteral("Outline"));
    addTree(2, head, QStringLiteral("First"), 2, QStringLiteral("Descendant Tree"));
    addTree(3, head, QStringLiteral("First"), 3, Fanvine);
    const site::BuildOutcome outcome = BuildSite(QStringLiteral("Default"));
    ASSERT_EQ(outcome.end, BuildEnd::Built) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(outcome.atBuiltTrees.size(), 3u);
    EXPECT_GT(files().filter(QStringLiteral("PersPage_")).size(), 10);
    EXPECT_GT(files().filter(QStringLiteral("Outline_1_")).size(), 1);
    EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Famous, FamousSite,
                         ::testing::Values("famous/bourbon.ged", "famous/EnglishTudorRoyalFamily.ged",
                                           "large/5.5.1-sample-3.ged", "synthetic/synthetic-3k.ged"));

} // namespace
} // namespace sitetest
