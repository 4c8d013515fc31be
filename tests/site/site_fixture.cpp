#include "tests/site/site_fixture.h"
#include "tests/support/session.h"

#include "platform/app/program.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QDir>
#include <QStringList>

#include <cctype>

namespace sitetest {

site::ItemRecord item(const QString &code, const QString &kind, const QString &table, const QString &before,
                      const QString &beforePlace, const QString &after, const QString &privateMark)
{
    site::ItemRecord record;
    record.ItemLabel = code;
    record.ItemCode = code;
    record.ItemKind = kind;
    record.ShowInTree = QStringLiteral("Yes");
    record.TextBeforeItem = before;
    record.TextBeforePlace = beforePlace;
    record.TextAfterItem = after;
    record.PrivateMark = privateMark;
    record.ItemTable = table;
    return record;
}

void SiteTest::SetUp()
{
    const QString program = scratch.file(QStringLiteral("program"));
    QDir().mkpath(program);
    platform::app::setProgramFolder(program);
    familyFile = scratch.file(QStringLiteral("family.kvx"));
    store::session().strFamilyFilePath = familyFile;
    ASSERT_TRUE(store::CreateFamilyFile(familyFile)) << ui->messages().join(u'|').toStdString();
    ctx.intCurrentYear = 2026;
}

void SiteTest::TearDown()
{
    testsupport::ResetFamilyFileSession();
    platform::app::setProgramFolder(QString());
}

void SiteTest::insert(const QString &table, const QVariantMap &columns)
{
    QStringList names;
    QStringList marks;
    QList<QVariant> values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    store::session().cnnFamilyFile->execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
        values);
}

void SiteTest::addPerson(qint32 id, const QVariantMap &columns)
{
    QVariantMap all = columns;
    all.insert(QStringLiteral("Id"), id);
    insert(QStringLiteral("Indi"), all);
}

void SiteTest::addFamily(qint32 id, const QVariant &husband, const QVariant &wife, const QVariantMap &columns)
{
    QVariantMap all = columns;
    all.insert(QStringLiteral("Id"), id);
    all.insert(QStringLiteral("HusbandId"), husband);
    all.insert(QStringLiteral("WifeId"), wife);
    insert(QStringLiteral("Fam"), all);
    for (const QVariant &spouse : {husband, wife})
        if (!spouse.isNull())
            insert(QStringLiteral("Spouse2Fam"),
                   {{QStringLiteral("SpouseId"), spouse}, {QStringLiteral("FamId"), id}});
}

void SiteTest::addChild(qint32 famId, qint32 childId, const QVariantMap &columns)
{
    QVariantMap all = columns;
    all.insert(QStringLiteral("FamId"), famId);
    all.insert(QStringLiteral("ChildId"), childId);
    insert(QStringLiteral("Fam2Child"), all);
}

void SiteTest::addCousinWithASecondFamily()
{
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(13, 3, 20);
    addChild(13, 5);
    addFamily(14, 4, 21);
    addChild(14, 6);
    addFamily(30, 6, 5);
    addChild(30, 7);
    addFamily(31, 6, 8);
    addChild(31, 9);
}

void SiteTest::addUncleMarriedToNiece()
{
    addFamily(1, 1, 2);
    addChild(1, 3);
    addChild(1, 7);
    addFamily(2, 3, 4);
    addChild(2, 10);
    addFamily(3, 7, 10);
    addChild(3, 13);
    addFamily(4, 13, 16);
    addChild(4, 19);
}

void SiteTest::addChildOfTwoFamilies()
{
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 30);
    addChild(11, 5);
    addFamily(12, 5, 50);
    addChild(12, 6);
    addFamily(13, 4, 40);
    addChild(13, 6);
    addFamily(14, 6, 60);
    addChild(14, 7);
}

void SiteTest::addGranddaughterMarriedToTheHead()
{
    addFamily(1, 1, 2);
    addChild(1, 3);
    addFamily(2, 3, 4);
    addChild(2, 5);
    addFamily(3, 1, 5);
    addChild(3, 6);
    addFamily(4, 6, 8);
    addChild(4, 9);
}

void SiteTest::addWifeOfFatherAndSon()
{
    addFamily(1, 1, 2);
    addChild(1, 7);
    addFamily(2, 7, 10);
    addChild(2, 13);
    addFamily(3, 13, 14);
    addFamily(4, 7, 14);
    addChild(4, 22);
}

void SiteTest::addFamilyOfTwoOthersNamedByADescendant()
{
    addFamily(1, 1, 2);
    addChild(1, 3);
    addFamily(2, 3, 4);
    addChild(2, 5);
    addFamily(3, 6, 7);
    addChild(3, 8);
    insert(QStringLiteral("Spouse2Fam"), {{QStringLiteral("SpouseId"), 3}, {QStringLiteral("FamId"), 3}});
}

std::vector<qint32> SiteTest::placedPersons() const
{
    std::vector<qint32> ids;
    for (const site::Indi2PageRow &row : indi2PageRows())
        ids.push_back(row.IndiId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const std::vector<DeepFirstShape> &DeepFirstShapes()
{
    static const std::vector<DeepFirstShape> shapes = {
        // The family is written below the uncle, his generation plus one.
        {"an uncle married to his niece",
         &SiteTest::addUncleMarriedToNiece,
         {1, 2, 3, 4, 7, 10, 13, 16, 19},
         4,
         {{7, QStringLiteral("7|1")},
          {10, QStringLiteral("10|3|1")},
          {13, QStringLiteral("13|7|1")},
          {19, QStringLiteral("19|13|7|1")}},
         {7}},
        // Met first below 5, a generation deeper, 6 stands with his son
        // below 4, by his shortest line; below 5 he is a duplicate.
        {"a child of two families",
         &SiteTest::addChildOfTwoFamilies,
         {1, 2, 3, 4, 5, 6, 7, 30, 40, 50, 60},
         4,
         {{6, QStringLiteral("6|4|1")}, {7, QStringLiteral("7|6|4|1")}},
         {}},
        // Met first below 5, whose line runs through the head's first
        // family, the head's second family is written at the head's place.
        {"a granddaughter married to the head",
         &SiteTest::addGranddaughterMarriedToTheHead,
         {1, 2, 3, 4, 5, 6, 8, 9},
         3,
         {{5, QStringLiteral("5|3|1")}, {6, QStringLiteral("6|1")}, {9, QStringLiteral("9|6|1")}},
         {}},
    };
    return shapes;
}

std::string ShapeName(const ::testing::TestParamInfo<DeepFirstShape> &info)
{
    std::string name;
    for (const char *c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

QStringList SiteTest::chainsOf(qint32 id) const
{
    QStringList chains;
    for (const site::Indi2PageRow &row : indi2PageRows())
        if (row.IndiId == id && !row.AncestorChain.isEmpty())
            chains << row.AncestorChain;
    return chains;
}

std::vector<site::Indi2PageRow> SiteTest::indi2PageRows() const
{
    std::vector<site::Indi2PageRow> rows;
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT * FROM Indi2Page ORDER BY rowid"), store::session().cnnFamilyFile);
    auto text = [&rst](const char *column) { return rst.value(QString::fromLatin1(column)).toString(); };
    for (; !rst.eof(); rst.moveNext())
        rows.push_back({rst.value(QStringLiteral("IndiId")).toInt(), text("AncestorId"), text("TreeNumber"),
                        text("PageOwnerId"), text("GenDisplayType"), text("Name"), text("Name4Index"),
                        text("AfterName"), text("Links2Info"), text("AncestorChain")});
    return rows;
}

void SiteTest::loadFamily()
{
    ctx.family.load(store::session().cnnFamilyFile);
}

} // namespace sitetest
