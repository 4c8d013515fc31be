/*
 * Checks how a setup's item list travels between tab-separated text, the SelectedItems table and
 * memory. One record is parsed and joined, whole lists are loaded and stored through a Recordset,
 * and a build picks its list from an open window or from the table. The fixture reads and writes
 * the table directly, so stored text is compared without help from the load and store functions.
 * Expectations of five rows for "Default" rest on rows that are there before a test begins.
 */
#include "site/trees/item_list.h"
#include "store/defaults.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

class ItemListTest : public sitetest::SiteTest {
protected:
    // Opens a recordset of its own, so it sees what has reached the file and not the pending rows
    // of another recordset. The query has no ORDER BY, so values come in the order the database
    // returns them.
    std::vector<QString> storedValues(const QString &setup)
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT ItemValue FROM SelectedItems WHERE SetupName = ?"),
                 store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                 {setup});
        std::vector<QString> values;
        for (int pos = 0; pos < rst.recordCount(); ++pos)
            values.push_back(rst.valueAt(pos, 0).toString());
        return values;
    }
    // Adds one record per value, in list order, without going through StoreSelectedItems. Rows the
    // setup already has stay.
    void store(const QString &setup, const QStringList &values)
    {
        for (const QString &value : values)
            insert(QStringLiteral("SelectedItems"),
                   {{QStringLiteral("SetupName"), setup}, {QStringLiteral("ItemValue"), value}});
    }
    static ItemList list(std::vector<ItemRecord> rows) { return ItemList::fromRecords(std::move(rows)); }
};

} // namespace

TEST(ItemRecord, ParseAndJoinKeepTheNineFields)
{
    // Eight tabs part nine fields counted from 0: Birth is 0, Born 4, in 5, P 7 and Indi 8.
    const QString value = QStringLiteral("Birth\tBIRT\tdp\tYes\tBorn\tin\t.\tP\tIndi");
    const ItemRecord item = ItemRecord::parse(value);
    EXPECT_EQ(item.ItemLabel, QStringLiteral("Birth"));
    EXPECT_EQ(item.TextBeforePlace, QStringLiteral("in"));
    EXPECT_EQ(item.ItemTable, QStringLiteral("Indi"));
    EXPECT_EQ(item.field(7), QStringLiteral("P"));
    EXPECT_EQ(item.join(), value);

    // Missing fields read as empty, but join() writes all nine: two tabs go in and eight come out.
    const ItemRecord shortOne = ItemRecord::parse(QStringLiteral("Title\tTitle\tn"));
    EXPECT_EQ(shortOne.ItemKind, QStringLiteral("n"));
    EXPECT_EQ(shortOne.join(), QStringLiteral("Title\tTitle\tn\t\t\t\t\t\t"));
    // A tenth field is dropped, so the record still equals the one parsed from nine.
    EXPECT_EQ(ItemRecord::parse(value + QStringLiteral("\textra")), item);

    // The grid's columns are the fields.
    ItemRecord edited = shortOne;
    edited.setField(4, QStringLiteral("Dr."));
    // Index 9 is one past the last field: setting it changes nothing and reading it gives an empty
    // string.
    edited.setField(9, QStringLiteral("ignored"));
    EXPECT_EQ(edited.TextBeforeItem, QStringLiteral("Dr."));
    EXPECT_EQ(edited.field(9), QString());
    EXPECT_EQ(edited.join(), QStringLiteral("Title\tTitle\tn\t\tDr.\t\t\t\t"));

    // Eight tabs are the text of an empty record in both directions; the tests below look for this
    // text in the table.
    EXPECT_TRUE(ItemRecord::parse(QString(8, u'\t')).isEmpty());
    EXPECT_EQ(ItemRecord{}.join(), QString(8, u'\t'));
}

TEST(ItemRecord, TheDefaultItemsReadAsTheirFields)
{
    const QStringList values = store::DefaultItemValues();
    ASSERT_EQ(values.size(), 5);
    const ItemRecord alias = ItemRecord::parse(values.at(4));
    EXPECT_EQ(alias.ItemCode, QStringLiteral("Alias"));
    EXPECT_EQ(alias.TextBeforeItem, QStringLiteral("\""));
    EXPECT_EQ(alias.TextAfterItem, QStringLiteral("\""));
    EXPECT_TRUE(alias.showsInTree());
    EXPECT_FALSE(alias.isPrivate());
    // Asked in another case than the n and Indi which the items in these tests are written with.
    EXPECT_TRUE(alias.is(QStringLiteral("N"), QStringLiteral("indi")));
}

TEST_F(ItemListTest, AvailableItemsAreTheFixedOnesThenTheCustomFacts)
{
    // Fills Fact and Tag with the same code, so a test row can't show which of the two is read.
    const auto fact = [&](const QString &table, const QString &code, const QString &label) {
        insert(table, {{QStringLiteral("Fact"), code},
                       {QStringLiteral("Tag"), code},
                       {QStringLiteral("Label"), label}});
    };
    fact(QStringLiteral("SchemaIndi"), QStringLiteral("_FA1"), QStringLiteral("Baptism"));
    fact(QStringLiteral("SchemaIndi"), QStringLiteral("_FREL"), QStringLiteral("Relation to father"));
    fact(QStringLiteral("SchemaFam"), QStringLiteral("_MSTAT"), QStringLiteral("Status"));
    fact(QStringLiteral("SchemaFam"), QStringLiteral("_mend"), QStringLiteral("Lower"));

    // Eight fixed items take indexes 0 to 7 and the four custom facts 8 to 11, those of SchemaIndi
    // before those of SchemaFam. The code affects the result: _FREL gets kind r and table
    // Fam2Child, _MSTAT gets kind r, and the other two get dp.
    const std::vector<AvailableItem> items = LoadAvailableItems();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], (AvailableItem{QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("n"),
                                       QStringLiteral("Indi")}));
    EXPECT_EQ(items[6], (AvailableItem{QStringLiteral("Marriage"), QStringLiteral("Marriage"),
                                       QStringLiteral("dp"), QStringLiteral("Fam")}));
    EXPECT_EQ(items[7].code, QStringLiteral("DEAT"));
    EXPECT_EQ(items[8], (AvailableItem{QStringLiteral("Baptism"), QStringLiteral("_FA1"),
                                       QStringLiteral("dp"), QStringLiteral("Indi")}));
    EXPECT_EQ(items[9], (AvailableItem{QStringLiteral("Relation to father"), QStringLiteral("_FREL"),
                                       QStringLiteral("r"), QStringLiteral("Fam2Child")}));
    EXPECT_EQ(items[10], (AvailableItem{QStringLiteral("Status"), QStringLiteral("_MSTAT"),
                                        QStringLiteral("r"), QStringLiteral("Fam")}));
    EXPECT_EQ(items[11], (AvailableItem{QStringLiteral("Lower"), QStringLiteral("_mend"),
                                        QStringLiteral("dp"), QStringLiteral("Fam")}));
}

TEST_F(ItemListTest, ASetupReadsItsOwnRowsInOrder)
{
    // The apostrophe would end a quoted SQL string early, so the load has to cope with it in the
    // setup's name.
    store(QStringLiteral("Anna's site"), {QStringLiteral("Surname\tSurname\tn\tYes\t\t\t\t\tIndi"),
                                          QStringLiteral("Title\tTitle\tn\tYes\t\t\t\t\tIndi")});
    Recordset rst;
    const ItemList list = LoadSelectedItems(rst, QStringLiteral("Anna's site"));
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].ItemCode, QStringLiteral("Surname"));
    EXPECT_EQ(list.rows[1].ItemCode, QStringLiteral("Title"));
    // The load leaves the recordset open, so the same one can go to StoreSelectedItems afterwards.
    EXPECT_TRUE(rst.isOpen());

    EXPECT_EQ(LoadStoredItems(QStringLiteral("Default")).rows.size(), 5u);
}

TEST_F(ItemListTest, ASetupWithoutItemsShowsAndStoresTheEmptyRow)
{
    Recordset rst;
    const ItemList list = LoadSelectedItems(rst, QStringLiteral("None"));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_TRUE(list.rows[0].isEmpty());

    // Storing the empty row writes a real record of eight tabs, so the setup then has one row in
    // the table instead of none.
    StoreSelectedItems(rst, QStringLiteral("None"), list);
    EXPECT_EQ(storedValues(QStringLiteral("None")), std::vector<QString>{QString(8, u'\t')});
    EXPECT_EQ(LoadStoredItems(QStringLiteral("None")), list);
}

TEST_F(ItemListTest, StoringRewritesOnlyTheSetupsRowsInTheListsOrder)
{
    Recordset rst;
    ItemList list = LoadSelectedItems(rst, QStringLiteral("Default"));
    // Swapping the ends makes the list differ from the stored order, so a store that kept the old
    // order would fail the comparison below.
    std::swap(list.rows[0], list.rows[4]);
    list.rows.push_back(sitetest::item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi"),
                                       QStringLiteral("Born"), QStringLiteral("in")));
    store(QStringLiteral("Other"), {QStringLiteral("x\tx\tn\t\t\t\t\t\tIndi")});

    StoreSelectedItems(rst, QStringLiteral("Default"), list);
    rst.close();
    EXPECT_EQ(LoadStoredItems(QStringLiteral("Default")), list);
    EXPECT_EQ(storedValues(QStringLiteral("Other")).size(), 1u);

    // An unchanged list writes the same rows again.
    const std::vector<QString> before = storedValues(QStringLiteral("Default"));
    Recordset again;
    // The inner load runs first, as an argument, so the store gets a recordset that is already
    // open.
    StoreSelectedItems(again, QStringLiteral("Default"), LoadSelectedItems(again, QStringLiteral("Default")));
    EXPECT_EQ(storedValues(QStringLiteral("Default")), before);
}

TEST_F(ItemListTest, AnOpenRecordsetIsReadWithItsPendingChanges)
{
    Recordset rst;
    // Opened in batch mode beforehand: the store and the load both work on this recordset as it
    // is, and its changes wait for a batch update.
    rst.open(QStringLiteral("SELECT * FROM SelectedItems WHERE SetupName = ?"),
             store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic, Source::Text,
             {QStringLiteral("New")});
    StoreSelectedItems(
        rst, QStringLiteral("New"),
        list({sitetest::item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi"))}));
    // Nothing is in the file until the batch goes, but the window sees the rows.
    EXPECT_TRUE(storedValues(QStringLiteral("New")).empty());
    EXPECT_EQ(LoadSelectedItems(rst, QStringLiteral("New")).rows[0].ItemCode, QStringLiteral("Surname"));
    rst.cancelBatch();
}

TEST_F(ItemListTest, ABuildTakesTheOpenWindowsRowsElseTheStoredOnes)
{
    EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")).rows.size(), 5u);

    const ItemList unsaved =
        list({sitetest::item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi"))});
    // Records each setup the callback is asked for, to show that the window is consulted even when
    // it has to decline.
    QStringList asked;
    // The callback holds references to locals of this test, so it must be replaced before they go
    // out of scope. The previous registration is kept for that.
    const OpenItemsWindow previous =
        registerOpenItemsWindow([&](const QString &setup) -> std::optional<ItemList> {
            asked << setup;
            // An empty optional means the window shows another setup, and the build then falls
            // back to the table.
            if (setup != QLatin1String("Default"))
                return std::nullopt;
            return unsaved;
        });
    EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")), unsaved);
    // The window holds another setup: the stored rows count.
    EXPECT_EQ(ItemListForBuild(QStringLiteral("None")), ItemList{});
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Default"), QStringLiteral("None")}));

    registerOpenItemsWindow(previous);
    EXPECT_EQ(ItemListForBuild(QStringLiteral("Default")).rows.size(), 5u);
}
