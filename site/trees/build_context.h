#pragma once

// The state of one site build, handed by reference to every page writer:
// the setup's parameters, the tree being built, the recursion's page owners
// and ancestors, the item list and the family read into memory.

#include "family/family_tables.h"
#include "site/trees/item_list.h"
#include "site/trees/work_tables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace site {

// One tree the build built, in the order of the setup's trees.
struct BuiltTree {
    qint32 TreeHeadId = 0;
    QString TreeHeadName;
    QString GenDisplayType;
    qint16 TreeNumber = 0;
    qint16 IconNo = 0;
};

struct BuildContext {
    // The setup.
    QString strSetupName;
    int intMaxGenOnPage = 4; // at least 2
    int intMaxTotalGens = 99;
    int intMaxPrivacyAge = 90;
    int intHideLiving = 0; // 1 leaves living persons out
    QString strPageBgColor;
    QString strCellFgHex; // six hex digits, red first
    QString strCellBgHex;
    // Names link to the personal pages.
    bool blnPersPages = false;
    QString strOutputFolder;
    ItemList items;

    // The tree being built.
    int intTreeNumber = 0;
    QString strTreeIconFile; // "graphics/icons_tree_NN.gif", or "_" alone
    QString strSelIndiName;  // the tree head's name

    // The recursion.
    // The living state of the person whose texts are built next.
    bool blnIsLiving = false;
    // The owners of the pages open along the recursion, the tree head first.
    QStringList colPageOwnerIds;
    QStringList colPageOwnerNames;
    // Person ids from the tree head down to the person being written.
    QList<qint32> colAncestorChain;

    std::vector<BuiltTree> atBuiltTrees;

    // Taken from the clock when the build starts.
    int intCurrentYear = 0;

    FamilyTables family;

    // Indi2Page, UniqueIds and Indi.PageOwnerId as the generators write them;
    // it lives for the whole build.
    WorkTables work;
};

// How a tree's empty IconNo reads: no icon number at all.
constexpr int NoIconNo = 0;

// "graphics/icons_tree_" + (IconNo - 1) in two digits + ".gif";
// "graphics/icons_tree_.gif" for an empty IconNo.
QString TreeIconFile(int iconNo);

} // namespace site
