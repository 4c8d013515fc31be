#include "platform/app/clock.h"
#include "site/build/build_start.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;

namespace {
using BuildStartTest = sitetest::SiteTest;
} // namespace

TEST(ColorHex, RedComesFirst)
{
    EXPECT_EQ(ColorHex(12632256), QStringLiteral("C0C0C0"));
    EXPECT_EQ(ColorHex(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorHex(0x123456), QStringLiteral("563412"));
    EXPECT_EQ(ColorHex(0), QStringLiteral("000000"));
}

TEST_F(BuildStartTest, TheContextTakesTheSetupTheClockAndTheFamily)
{
    store::session().cnnFamilyFile->execute(
        QStringLiteral(
            "UPDATE WebSiteInfo SET MaxGenOnPage = 3, MaxPrivacyAge = 100, HideLiving = 1, PersPages = 1, "
            "CellFg = 255 WHERE SetupName = ?"),
        {QStringLiteral("Default")});
    addPerson(1, {{QStringLiteral("GivenName"), QStringLiteral("Anna")}});
    addFamily(10, 1, QVariant());

    const platform::app::FixedClock clock(QDateTime(QDate(1995, 6, 1), QTime(12, 0)));
    BuildContext built;
    StartBuild(built, QStringLiteral("Default"));
    EXPECT_EQ(built.intCurrentYear, 1995);
    EXPECT_EQ(built.strSetupName, QStringLiteral("Default"));
    EXPECT_EQ(built.intMaxGenOnPage, 3);
    EXPECT_EQ(built.intMaxTotalGens, 99);
    EXPECT_EQ(built.intMaxPrivacyAge, 100);
    EXPECT_EQ(built.intHideLiving, 1);
    EXPECT_TRUE(built.blnPersPages);
    EXPECT_EQ(built.strCellFgHex, QStringLiteral("FF0000"));
    EXPECT_EQ(built.strCellBgHex, QStringLiteral("C0C0C0"));
    EXPECT_TRUE(built.strOutputFolder.endsWith(QStringLiteral("/fampages/Default")));
    EXPECT_EQ(built.items.rows.size(), 5u);
    EXPECT_EQ(built.family.indiRow(1), 0);
    EXPECT_EQ(built.family.familyRowsOf(1).size(), 1);
}

TEST_F(BuildStartTest, AnUnknownSetupIsReported)
{
    BuildContext built;
    try {
        StartBuild(built, QStringLiteral("Nobody's"));
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::NoCurrentRecord);
    }
}

TEST_F(BuildStartTest, TheFamilyTablesAnswerByKeyInTableOrder)
{
    addPerson(1, {});
    addPerson(2, {{QStringLiteral("FAMC"), 10}});
    addPerson(3, {{QStringLiteral("FAMC"), 10}});
    addFamily(10, 1, QVariant());
    addFamily(11, 1, QVariant());
    addChild(10, 3);
    addChild(10, 2);
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 2}, {QStringLiteral("Email1"), QStringLiteral("a@x")}});
    insert(QStringLiteral("WebAddr"),
           {{QStringLiteral("Id"), 2}, {QStringLiteral("Email1"), QStringLiteral("b@x")}});
    loadFamily();
    const FamilyTables &f = ctx.family;
    const auto ids = [&](const FamilyTable &table, const QList<int> &rows, const QString &column) {
        QList<int> out;
        for (int r : rows)
            out << table.value(r, column).toInt();
        return out;
    };
    EXPECT_EQ(ids(f.Fam2Child, f.childRowsOf(10), QStringLiteral("ChildId")), (QList<int>{3, 2}));
    EXPECT_EQ(ids(f.Indi, f.childrenByFamc(10), QStringLiteral("Id")), (QList<int>{2, 3}));
    EXPECT_EQ(ids(f.Spouse2Fam, f.familyRowsOf(1), QStringLiteral("FamId")), (QList<int>{10, 11}));
    EXPECT_EQ(f.WebAddr.text(f.webAddrRow(2), QStringLiteral("email1")), QStringLiteral("a@x"));
    EXPECT_EQ(f.indiRow(99), -1);
    EXPECT_TRUE(f.childRowsOf(99).isEmpty());
    EXPECT_EQ(f.Indi.column(QStringLiteral("nothing")), -1);

    ctx.family.Indi.setValue(f.indiRow(2), QStringLiteral("PageOwnerId"), QStringLiteral("1"));
    EXPECT_EQ(f.Indi.text(f.indiRow(2), QStringLiteral("PageOwnerId")), QStringLiteral("1"));
}
