#pragma once

// A new family file of the test's own, rows put in by hand, and a build
// context read from it.

#include "site/trees/build_context.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace sitetest {

// A shown item: label, code, kind, table, then the texts before, before the
// place, after, and the private mark.
site::ItemRecord item(const QString &code, const QString &kind, const QString &table,
                      const QString &before = {}, const QString &beforePlace = {}, const QString &after = {},
                      const QString &privateMark = {});

class SiteTest;

// A family whose walk meets descendants deeper than their shortest line
// from the head 1, and where they must stand with the generation limit.
struct DeepFirstShape {
    const char *what;
    void (SiteTest::*add)();
    std::vector<qint32> persons;
    int intMaxTotalGens;
    // Each descendant's one ancestor chain, and so his generation.
    std::vector<std::pair<qint32, QString>> chains;
    // Placed first as a spouse: a repeated line stands at his descendant place.
    std::vector<qint32> spouseFirst;
    bool placedFirstAsSpouse(qint32 id) const
    {
        return std::find(spouseFirst.begin(), spouseFirst.end(), id) != spouseFirst.end();
    }
};
inline void PrintTo(const DeepFirstShape &shape, std::ostream *os)
{
    *os << shape.what;
}
const std::vector<DeepFirstShape> &DeepFirstShapes();
// The shape's words joined, as the name of its test case.
std::string ShapeName(const ::testing::TestParamInfo<DeepFirstShape> &info);
// The generation an ancestor chain gives its first person.
inline int GenerationOf(const QString &chain)
{
    return int(chain.count(u'|')) + 1;
}

class SiteTest : public ::testing::Test {
    friend const std::vector<DeepFirstShape> &DeepFirstShapes();

protected:
    void SetUp() override;
    void TearDown() override;

    void insert(const QString &table, const QVariantMap &columns);
    void addPerson(qint32 id, const QVariantMap &columns);
    void addFamily(qint32 id, const QVariant &husband, const QVariant &wife, const QVariantMap &columns = {});
    void addChild(qint32 famId, qint32 childId, const QVariantMap &columns = {});
    // The families of persons 1 to 9, 20 and 21: 1 + 2 have 3 and 4; 5, the
    // daughter of 3 and 20, marries her cousin 6, the son of 4 and 21, and
    // has 7 with him; 6 also has 9 with 8.
    void addCousinWithASecondFamily();
    // The families of persons 1, 2, 3, 4, 7, 10, 13, 16 and 19: 1 + 2 have 3
    // and 7; 3 + 4 have 10, who marries her uncle 7; their son 13 has 19
    // with 16. By his shortest line 13 stands in generation 3, 19 in 4.
    void addUncleMarriedToNiece();
    // The families of persons 1 to 6, 30, 40, 50 and 60: 1 + 2 have 3 and
    // 4; 3 + 30 have 5; 6 is named a child of both 5 + 50 and 4 + 40, and
    // has 7 with 60. By his shortest line 6 stands in generation 3.
    void addChildOfTwoFamilies();
    // The families of persons 1 to 6, 8 and 9: 1 + 2 have 3; 3 + 4 have 5,
    // who has 6 with the head 1; 6 has 9 with 8. By his shortest line 6
    // stands in generation 2.
    void addGranddaughterMarriedToTheHead();
    // The families of persons 1, 2, 7, 10, 13, 14 and 22: 1 + 2 have 7;
    // 7 + 10 have 13, who marries 14; 7 and 14 have 22.
    void addWifeOfFatherAndSon();
    // The families of persons 1 to 8: 1 + 2 have 3; 3 + 4 have 5; 3 also
    // names (FAMS) the family of 6 + 7, who have 8: he is no partner of it.
    void addFamilyOfTwoOthersNamedByADescendant();
    // The persons of the tree headed by 1 in that family.
    static std::vector<qint32> treeOfTwoOthersNamedByADescendant() { return {1, 2, 3, 4, 5}; }
    // The persons with a row in Indi2Page, each once, in id order.
    std::vector<qint32> placedPersons() const;
    // The shape's families; its persons made by person(id).
    void addShape(const DeepFirstShape &shape, const std::function<void(qint32)> &person)
    {
        for (const qint32 id : shape.persons)
            person(id);
        (this->*shape.add)();
    }
    // The AncestorChain of the person's descendant rows in Indi2Page.
    QStringList chainsOf(qint32 id) const;
    // Reads the family into ctx.family; call after the rows are in.
    void loadFamily();
    int row(qint32 id) const { return ctx.family.indiRow(id); }
    // The Indi2Page rows the family file holds, in stored order.
    std::vector<site::Indi2PageRow> indi2PageRows() const;

    testsupport::ScratchDir scratch;
    testsupport::ScriptedUiScope ui;
    QString familyFile;
    site::BuildContext ctx;
};

} // namespace sitetest
