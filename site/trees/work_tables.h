#pragma once

// The build's work tables as the tree generators fill them: the rows go to
// the family file (other windows and later builds read them), and a copy
// stays in memory so that every lookup during the build is a hash probe.
// Inside a transaction, UniqueIds and Indi.PageOwnerId are written as they
// stand when it commits, and Indi2Page when its holder asks (writeHeld) or
// then: nothing reads them from the file before.

#include <QHash>
#include <QString>

#include <memory>

namespace family {
struct FamilyTables;
}

namespace site {

using family::FamilyTables;

// One placement of a person on a tree page.
struct Indi2PageRow {
    qint32 IndiId = 0;
    QString AncestorId;
    QString TreeNumber;
    QString PageOwnerId;
    QString GenDisplayType; // "Outline", "DescTree" or "CTree"
    QString Name;
    QString Name4Index;
    QString AfterName;
    QString Links2Info;
    QString AncestorChain;
};

class WorkTables {
public:
    // UniqueIds of the tree being built: forgets the persons of the last
    // tree, in the file too.
    void startTree();
    bool noneUnique() const { return m_uniqueIds.isEmpty(); }
    bool isUnique(qint32 id) const { return m_uniqueIds.contains(id); }
    void addUnique(qint32 id);
    bool duplicatesAlreadyFound(qint32 id) const { return m_uniqueIds.value(id, false); }
    void setDuplicatesAlreadyFound(qint32 id);
    // Whether the person was placed in this tree before (and is now marked
    // a duplicate); else adds the person.
    bool placeAgain(qint32 id);

    // Indi2Page of the build.
    void addIndi2Page(const Indi2PageRow &row);
    // Links2Info of the person's first row of this build, or nullptr.
    const QString *firstLinks2Info(qint32 id) const;
    int indi2PageRows() const { return m_indi2PageRows; }
    // Takes the tree's Indi2Page rows out again.
    void dropTree(const QString &treeNumber);

    // Writes the Indi2Page rows held for the open transaction now, ahead of
    // the rest of its commit (the indexes of Indi2Page cost less over rows
    // that are all in). UniqueIds, which the next tree starts anew, and
    // Indi.PageOwnerId, which a later tree may set again, wait for the
    // commit.
    void writeHeld();

    // Indi.PageOwnerId, in the file and in the family read into memory.
    void setPageOwnerId(FamilyTables &family, int indiRow, qint32 id, const QString &ownerId);

    // The writes held for the commit of the open transaction.
    struct Held;

private:
    Held &held();

    QHash<qint32, bool> m_uniqueIds;
    QHash<qint32, QString> m_firstLinks;
    int m_indi2PageRows = 0;
    std::shared_ptr<Held> m_held;
};

// Runs a tree's writes to the work tables in one transaction, unless the
// build holds one already; rolled back unless committed.
class WorkTransaction {
public:
    WorkTransaction();
    ~WorkTransaction();
    WorkTransaction(const WorkTransaction &) = delete;
    WorkTransaction &operator=(const WorkTransaction &) = delete;
    void commit();

private:
    bool m_open = false;
};

// Drop the work table when it exists and append it anew, empty.
void RecreateIndi2PageTable();
void RecreateUniqueIdsTable();

} // namespace site
