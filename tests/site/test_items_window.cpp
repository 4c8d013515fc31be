/*
 * Checks that an OpenItemsRegistration lends a window's unsaved rows to builds of its setup while
 * it lives, read at the time of the build.
 */
#include "site/wizard/items_window.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;

namespace {
using ItemsWindowTest = sitetest::SiteTest;
} // namespace

TEST_F(ItemsWindowTest, ABuildUsesTheOpenWindowsUnsavedRowsOfItsSetup)
{
    ItemList rows = ItemList::fromRecords(
        {sitetest::item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi"))});
    {
        // The callback refers to rows, which must therefore outlive the registration; leaving this
        // block ends it.
        const wizard::OpenItemsRegistration open(QStringLiteral("Default"), [&] { return rows; });
        EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")), rows);
        // Edits made after the window opened count too.
        rows.rows.push_back(
            sitetest::item(QStringLiteral("Title"), QStringLiteral("n"), QStringLiteral("Indi")));
        EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")).rows.size(), 2u);
        EXPECT_EQ(ItemListForBuild(QStringLiteral("Other")), ItemList{});
    }
    EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")).rows.size(), 5u);
}
