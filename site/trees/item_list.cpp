/*
 * Moves a setup's data items between tab-joined database strings and records in memory, and
 * decides which copy a build sees. Loading parses each stored row into an ItemRecord and wraps the
 * rows in an ItemList; storing joins them again and replaces the old rows. ItemListForBuild asks
 * the registered window function first and falls back to the database. That function is held in
 * one process-wide slot, so a new registration displaces the one before.
 */
#include "site/trees/item_list.h"

#include "store/session.h"
#include "store/helpers.h"

#include <QStringList>

#include <array>

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

// The fields in record order.
constexpr std::array<QString ItemRecord::*, ItemRecord::FieldCount> Fields = {
    &ItemRecord::ItemLabel,     &ItemRecord::ItemCode,       &ItemRecord::ItemKind,
    &ItemRecord::ShowInTree,    &ItemRecord::TextBeforeItem, &ItemRecord::TextBeforePlace,
    &ItemRecord::TextAfterItem, &ItemRecord::PrivateMark,    &ItemRecord::ItemTable,
};

// Guards the member table against a bad index: field then gives an empty string and setField does
// nothing.
bool isField(int index)
{
    return index >= 0 && index < ItemRecord::FieldCount;
}

OpenItemsWindow &openWindow()
{
    // Built at the first call, so a registration made during static initialisation already finds
    // it constructed.
    static OpenItemsWindow window;
    return window;
}

QString text(const platform::ado::Value &value)
{
    return value.isNull() ? QString() : value.toString();
}

void appendSchemaRows(std::vector<AvailableItem> &items, const QString &table, bool individuals)
{
    Recordset rst;
    rst.open(table, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Table);
    for (int pos = 0; pos < rst.recordCount(); ++pos) {
        const QString fact = text(rst.valueAt(pos, rst.field(QStringLiteral("Fact")).index()));
        const QString label = text(rst.valueAt(pos, rst.field(QStringLiteral("Label")).index()));
        if (individuals) {
            // These two facts describe the tie between child and parents, so they are listed under
            // Fam2Child with kind "r"; other individual facts become "dp" under Indi.
            const bool relation = fact == QLatin1String("_FREL") || fact == QLatin1String("_MREL");
            items.push_back({label, fact, relation ? QStringLiteral("r") : QStringLiteral("dp"),
                             relation ? QStringLiteral("Fam2Child") : QStringLiteral("Indi")});
        } else {
            // For families the prefix alone decides the kind, and the test is case-sensitive. The
            // table stays Fam either way.
            const bool plain = fact.startsWith(QLatin1String("_M"));
            items.push_back(
                {label, fact, plain ? QStringLiteral("r") : QStringLiteral("dp"), QStringLiteral("Fam")});
        }
    }
    rst.close();
}

} // namespace

// Both limits in the loop matter: a string with four fields fills the first four members and
// leaves five empty, while a tenth field is never reached. An empty string splits into one empty
// field and gives the empty record.
ItemRecord ItemRecord::parse(const QString &itemValue)
{
    ItemRecord item;
    const QStringList fields = itemValue.split(u'\t');
    for (int i = 0; i < FieldCount && i < fields.size(); ++i)
        item.*Fields[size_t(i)] = fields.at(i);
    return item;
}

// Writes nine fields even when they are empty, so the empty record becomes eight tabs and parses
// back to itself. The order of the Fields table is the storage format; changing it would misread
// rows already stored. Tabs are not escaped, so a field must not contain one.
QString ItemRecord::join() const
{
    QStringList fields;
    for (int i = 0; i < FieldCount; ++i)
        fields << field(i);
    return fields.join(u'\t');
}

const QString &ItemRecord::field(int index) const
{
    // The function returns a reference, so the fallback needs a string that outlives the call.
    static const QString none;
    return isField(index) ? this->*Fields[size_t(index)] : none;
}

void ItemRecord::setField(int index, const QString &value)
{
    if (isField(index))
        this->*Fields[size_t(index)] = value;
}

bool ItemRecord::isEmpty() const
{
    // QString treats null and empty as equal, so a record parsed from blank fields matches a
    // default one.
    return *this == ItemRecord{};
}

namespace {

// Letter case ignored; the stored spelling, the usual one, costs no folding.
bool sameWord(const QString &stored, const QString &word)
{
    // Comparing lengths first turns most mismatches away without looking at the letters.
    return stored.size() == word.size() && (stored == word || stored.compare(word, Qt::CaseInsensitive) == 0);
}

} // namespace

bool ItemRecord::showsInTree() const
{
    static const QString yes = QStringLiteral("Yes");
    return sameWord(ShowInTree, yes);
}

bool ItemRecord::isPrivate() const
{
    // Any text in the mark counts, not just "P".
    return !PrivateMark.isEmpty();
}

bool ItemRecord::qualifies(bool living) const
{
    // A private item is held back for a living person and shown for others; an item not marked for
    // the tree is refused in both cases.
    return showsInTree() && !(living && isPrivate());
}

bool ItemRecord::is(const QString &kind, const QString &table) const
{
    return sameWord(ItemKind, kind) && sameWord(ItemTable, table);
}

ItemList ItemList::fromRecords(std::vector<ItemRecord> records)
{
    ItemList list;
    // Without records the default row stays, which keeps the rule that a list has at least one
    // row.
    if (!records.empty())
        list.rows = std::move(records);
    return list;
}

std::vector<AvailableItem> LoadAvailableItems()
{
    const QString indi = QStringLiteral("Indi");
    std::vector<AvailableItem> items = {
        {QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("n"), indi},
        {QStringLiteral("Given name"), QStringLiteral("GivenName"), QStringLiteral("n"), indi},
        {QStringLiteral("Surname"), QStringLiteral("Surname"), QStringLiteral("n"), indi},
        {QStringLiteral("Suffix"), QStringLiteral("Suffix"), QStringLiteral("n"), indi},
        {QStringLiteral("Alias"), QStringLiteral("Alias"), QStringLiteral("n"), indi},
        {QStringLiteral("Birth"), QStringLiteral("BIRT"), QStringLiteral("dp"), indi},
        {QStringLiteral("Marriage"), QStringLiteral("Marriage"), QStringLiteral("dp"), QStringLiteral("Fam")},
        {QStringLiteral("Death"), QStringLiteral("DEAT"), QStringLiteral("dp"), indi},
    };
    appendSchemaRows(items, QStringLiteral("SchemaIndi"), true);
    appendSchemaRows(items, QStringLiteral("SchemaFam"), false);
    return items;
}

ItemList LoadSelectedItems(Recordset &rstSelectedItems, const QString &setupName)
{
    // An open recordset is not queried again, so setupName has no effect then; the caller must
    // have opened it for the same setup.
    if (!rstSelectedItems.isOpen())
        rstSelectedItems.open(QStringLiteral("SELECT * FROM SelectedItems WHERE SetupName = ?"),
                              store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                              Source::Text, {setupName});
    const int value = rstSelectedItems.field(QStringLiteral("ItemValue")).index();
    std::vector<ItemRecord> records;
    const int count = rstSelectedItems.recordCount();
    records.reserve(size_t(count));
    for (int pos = 0; pos < count; ++pos)
        records.push_back(ItemRecord::parse(text(rstSelectedItems.valueAt(pos, value))));
    return ItemList::fromRecords(std::move(records));
}

void StoreSelectedItems(Recordset &rstSelectedItems, const QString &setupName, const ItemList &items)
{
    // The old rows go first, so the recordset must be open and limited to this setup, or other
    // setups would lose their items. The new rows are added in list order, and no position is
    // stored with them.
    store::DeleteAllRecords(rstSelectedItems);
    for (const ItemRecord &item : items.rows) {
        rstSelectedItems.addNew();
        rstSelectedItems.setValue(QStringLiteral("ItemValue"), item.join());
        rstSelectedItems.setValue(QStringLiteral("SetupName"), setupName);
        rstSelectedItems.update();
    }
}

ItemList LoadStoredItems(const QString &setupName)
{
    Recordset rst;
    return LoadSelectedItems(rst, setupName);
}

OpenItemsWindow registerOpenItemsWindow(OpenItemsWindow window)
{
    // The old function is handed back, so a caller can register it again later.
    OpenItemsWindow previous = std::move(openWindow());
    openWindow() = std::move(window);
    return previous;
}

ItemList ItemListForBuild(const QString &setupName)
{
    if (openWindow()) {
        // A registered function may still return nullopt for this setup; the stored rows are used
        // then as well.
        if (std::optional<ItemList> rows = openWindow()(setupName))
            return *std::move(rows);
    }
    return LoadStoredItems(setupName);
}

} // namespace site
