#pragma once

// The data items a setup shows for a person, in display order: the stored
// SelectedItems rows, the items a setup can choose from, and the working
// copy the items window edits and every page writer reads.

#include "platform/ado/ado.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace site {

// One item as stored in SelectedItems.ItemValue: nine fields joined by TAB.
struct ItemRecord {
    static constexpr int FieldCount = 9;

    QString ItemLabel;
    QString ItemCode;
    QString ItemKind;   // "n", "dp" or "r"
    QString ShowInTree; // "Yes" or ""
    QString TextBeforeItem;
    QString TextBeforePlace;
    QString TextAfterItem;
    QString PrivateMark; // "P" or ""
    QString ItemTable;   // "Indi", "Fam" or "Fam2Child"

    // Missing fields read as "", fields past the ninth are dropped.
    static ItemRecord parse(const QString &itemValue);
    QString join() const;

    // By the number of the field (the column of the items grid), 0 to 8.
    const QString &field(int index) const;
    void setField(int index, const QString &value);

    bool isEmpty() const;
    bool showsInTree() const;
    bool isPrivate() const;
    // Used in the tree pages for a person: shown in trees and, for a person
    // treated as living, not private.
    bool qualifies(bool living) const;
    // Kind and table compared without regard to letter case.
    bool is(const QString &kind, const QString &table) const;

    friend bool operator==(const ItemRecord &, const ItemRecord &) = default;
};

// The working copy: the items in order. It always holds one row at least;
// a setup without items holds the empty row (nine empty fields).
struct ItemList {
    std::vector<ItemRecord> rows{ItemRecord{}};

    static ItemList fromRecords(std::vector<ItemRecord> records);
    friend bool operator==(const ItemList &, const ItemList &) = default;
};

// An item a setup can choose (the rows of hfgFullList).
struct AvailableItem {
    QString label;
    QString code;
    QString kind;
    QString table;

    friend bool operator==(const AvailableItem &, const AvailableItem &) = default;
};

// The fixed items, then one per SchemaIndi and SchemaFam row in the order
// the tables give them; read through cnnFamilyFile.
std::vector<AvailableItem> LoadAvailableItems();

// The setup's working copy. A closed rstSelectedItems is opened first on
// the setup's rows (static, optimistic); an open one is read as it stands,
// pending changes included.
ItemList LoadSelectedItems(platform::ado::Recordset &rstSelectedItems, const QString &setupName);
// Replaces every row of rstSelectedItems (which holds the setup's rows
// only) by the rows of the list, in order; the empty row is stored too.
void StoreSelectedItems(platform::ado::Recordset &rstSelectedItems, const QString &setupName,
                        const ItemList &items);
// The setup's stored rows, read through a recordset of its own.
ItemList LoadStoredItems(const QString &setupName);

// The open items window's rows for the setup, unsaved edits included, or
// nullopt when the window is not open. The window registers itself while
// it is loaded; registering an empty function takes it away again.
using OpenItemsWindow = std::function<std::optional<ItemList>(const QString &setupName)>;
OpenItemsWindow registerOpenItemsWindow(OpenItemsWindow window);

// The item list a build of the setup uses: the open window's rows when
// the window is open, else the stored rows.
ItemList ItemListForBuild(const QString &setupName);

} // namespace site
