#pragma once

// A new family file of the test's own, rows put in by hand, and a build
// context read from it.

#include "site/trees/build_context.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QString>
#include <QVariantMap>

#include <vector>

#include <gtest/gtest.h>

namespace sitetest {

// A shown item: label, code, kind, table, then the texts before, before the
// place, after, and the private mark.
site::ItemRecord item(const QString &code, const QString &kind, const QString &table,
                      const QString &before = {}, const QString &beforePlace = {}, const QString &after = {},
                      const QString &privateMark = {});

class SiteTest : public ::testing::Test {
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
