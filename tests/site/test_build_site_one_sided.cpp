// GEDCOM files that write a link between a person and a family on one side
// only, imported and built with one tree of each display: every descendant
// of the head within the generation limit stands on the pages, at the
// generation of his shortest line, and every spouse of one.

#include "tests/site/test_build_site_fixture.h"

#include <QMap>

namespace sitetest {
namespace {

using platform::Answer;

// I1 and I2 name F1 by FAMS, F1 names them and its child I3; F2 names I3,
// I4 and its child I5, but I3 and I4 do not name F2, and I6 names F2 his
// parents' family while F2 does not name him.
const char *const OneSidedFamily = "0 HEAD\n1 CHAR UTF-8\n"
                                   "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
                                   "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
                                   "0 @I3@ INDI\n1 NAME Son /Berg/\n1 FAMC @F1@\n"
                                   "0 @I4@ INDI\n1 NAME Wife /Lund/\n"
                                   "0 @I5@ INDI\n1 NAME Grandson /Berg/\n1 FAMC @F2@\n"
                                   "0 @I6@ INDI\n1 NAME Granddaughter /Berg/\n1 FAMC @F2@\n"
                                   "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                   "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I5@\n"
                                   "0 TRLR\n";

// I7 names F1, the family of I1 and I2, besides his own with I8.
const char *const FamsToAFamilyOfTwoOthers = "0 HEAD\n1 CHAR UTF-8\n"
                                             "0 @I1@ INDI\n1 NAME Head /Berg/\n1 FAMS @F1@\n"
                                             "0 @I2@ INDI\n1 NAME Wife /Berg/\n1 FAMS @F1@\n"
                                             "0 @I3@ INDI\n1 NAME Son /Berg/\n1 FAMC @F1@\n"
                                             "0 @I7@ INDI\n1 NAME Other /Lund/\n1 FAMS @F1@\n1 FAMS @F4@\n"
                                             "0 @I8@ INDI\n1 NAME Wife /Lund/\n1 FAMS @F4@\n"
                                             "0 @I9@ INDI\n1 NAME Son /Lund/\n1 FAMC @F4@\n"
                                             "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                             "0 @F4@ FAM\n1 HUSB @I7@\n1 WIFE @I8@\n1 CHIL @I9@\n"
                                             "0 TRLR\n";

class OneSidedLinks : public BuildSiteTest {
protected:
    // The persons a tree places, by id: each with "@" and the generation of
    // each of his lines of ancestors (none for a spouse's place).
    static std::string placed(int tree)
    {
        QMap<qint32, QList<int>> persons;
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT IndiId, AncestorChain FROM Indi2Page WHERE TreeNumber = ?"),
                 store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                 platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {QString::number(tree)});
        for (; !rst.eof(); rst.moveNext()) {
            const QString chain = rst.value(QStringLiteral("AncestorChain")).toString();
            QList<int> &lines = persons[rst.value(QStringLiteral("IndiId")).toInt()];
            if (!chain.isEmpty())
                lines << GenerationOf(chain);
        }
        QStringList shown;
        for (auto it = persons.cbegin(); it != persons.cend(); ++it) {
            QString person = QString::number(it.key());
            for (const int generation : it.value())
                person += u'@' + QString::number(generation);
            shown << person;
        }
        return shown.join(QStringLiteral(", ")).toStdString();
    }
};

TEST_F(OneSidedLinks, EveryDescendantAndSpouseStandsInEveryDisplay)
{
    struct Case {
        const char *file; // a test data file, or one of the families above by its name
        const char *text;
        qint32 head;
        int generations;
        // Each person placed, a descendant with the generation of his one
        // line of ancestors.
        const char *persons;
    };
    const Case cases[] = {
        {"one-sided.ged", OneSidedFamily, 1, 99, "1@1, 2, 3@2, 4, 5@3, 6@3"},
        {"one-sided.ged", OneSidedFamily, 1, 2, "1@1, 2, 3@2, 4"},
        {"fams-to-others.ged", FamsToAFamilyOfTwoOthers, 7, 99, "7@1, 8, 9@2"},
        {"fams-to-others.ged", FamsToAFamilyOfTwoOthers, 1, 99, "1@1, 2, 3@2"},
        // No FAMS line at all; @123@ is the family of I1 and I3.
        {"small/structural-edge-cases.ged", nullptr, 1, 99, "1@1, 2, 3, 4, 6@2, 7@2"},
        // F1 names I10, I11 and two of its three children.
        {"small/legacycustomtags.ged", nullptr, 10, 99, "2@2, 6, 10@1, 11, 12@2, 13@2"},
    };
    const QString displays[] = {QStringLiteral("Outline"), QStringLiteral("Descendant Tree"),
                                QStringLiteral("Fanvine")};
    bool first = true;
    for (const Case &c : cases) {
        const std::string what = std::string(c.file) + ", " + std::to_string(c.generations) + " generations";
        ui->answer(Answer::OK); // the import's warning
        const QString path =
            c.text ? scratch.write(QLatin1String(c.file), c.text)
                   : testsupport::testDataPath(QStringLiteral("gedcom/") + QLatin1String(c.file));
        ASSERT_TRUE(import::ImportGedcom(path)) << what;
        ui->clear();
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM TreeHeads"));
        for (int tree = 1; tree <= 3; ++tree)
            addTree(tree, c.head, QStringLiteral("Head"), tree, displays[tree - 1]);
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE WebSiteInfo SET MaxGenOnPage = 2, MaxTotalGens = ?, HideLiving = 0, "
                           "PersPages = 0 WHERE SetupName = 'Default'"),
            {c.generations});
        if (!first)
            ui->answer(Answer::OK); // the pages of the build before go
        first = false;
        const site::BuildOutcome outcome = site::BuildSite(QStringLiteral("Default"));
        ASSERT_EQ(outcome.end, site::BuildEnd::Built) << what << outcome.failures.join(u'\n').toStdString();
        for (int tree = 1; tree <= 3; ++tree)
            EXPECT_EQ(placed(tree), c.persons) << what << ", " << displays[tree - 1].toStdString();
        EXPECT_EQ(BrokenLinks(site).join(u'\n').toStdString(), "") << what;
    }
}

} // namespace
} // namespace sitetest
