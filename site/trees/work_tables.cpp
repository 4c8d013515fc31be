#include "site/trees/work_tables.h"

#include "family/family_tables.h"
#include "store/session.h"
#include "store/schema.h"

#include <algorithm>
#include <vector>

namespace site {

namespace {

void insertIndi2Page(platform::ado::Connection &connection, const Indi2PageRow &row)
{
    connection.execute(
        QStringLiteral(
            "INSERT INTO Indi2Page (IndiId, AncestorId, TreeNumber, PageOwnerId, GenDisplayType, Name, "
            "Name4Index, AfterName, Links2Info, AncestorChain) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.IndiId, row.AncestorId, row.TreeNumber, row.PageOwnerId, row.GenDisplayType, row.Name,
         row.Name4Index, row.AfterName, row.Links2Info, row.AncestorChain});
}

} // namespace

// Held for one transaction of one connection, and written by its commit.
struct WorkTables::Held {
    platform::ado::Connection *connection = nullptr;
    // Alive while the commit is still to come.
    std::weak_ptr<void> queued;
    // UniqueIds of the tree being built, in the order they were placed.
    std::vector<qint32> uniqueIds;
    QHash<qint32, bool> duplicatesFound;
    // Indi.PageOwnerId as the file holds it and as it is now.
    struct Owner {
        Value stored;
        QString now;
    };
    std::vector<qint32> ownerIds;
    QHash<qint32, Owner> owners;
    // Indi2Page of the build: a failed write to the family file then meets
    // the build between trees or at its end, never half-way through a tree
    // whose pages are partly on the disk.
    std::vector<Indi2PageRow> indi2Page;

    void writeIndi2Page() const
    {
        for (const Indi2PageRow &row : indi2Page)
            insertIndi2Page(*connection, row);
    }

    void write() const
    {
        writeIndi2Page();
        for (const qint32 id : uniqueIds)
            connection->execute(
                QStringLiteral("INSERT INTO UniqueIds (Id, DuplicatesAlreadyFound) VALUES (?, ?)"),
                {id, duplicatesFound.value(id)});
        for (const qint32 id : ownerIds) {
            const Owner &owner = owners[id];
            if (owner.stored.typeId() != QMetaType::QString || owner.stored.toString() != owner.now)
                connection->execute(QStringLiteral("UPDATE Indi SET PageOwnerId = ? WHERE Id = ?"),
                                    {owner.now, id});
        }
    }
};

namespace {

// Outside a transaction (a generator or a test on its own) the writes go to
// the file at once.
bool holding()
{
    return store::session().cnnFamilyFile->inTransaction();
}

} // namespace

WorkTables::Held &WorkTables::held()
{
    const std::shared_ptr<platform::ado::Connection> &connection = store::session().cnnFamilyFile;
    if (!m_held || m_held->queued.expired() || m_held->connection != connection.get()) {
        // What was held for a transaction that rolled back went with it.
        m_held = std::make_shared<Held>();
        m_held->connection = connection.get();
        auto queued = std::make_shared<bool>();
        m_held->queued = queued;
        connection->beforeCommit([held = m_held, queued] { held->write(); });
    }
    return *m_held;
}

void WorkTables::startTree()
{
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM UniqueIds"));
    if (m_held) {
        m_held->uniqueIds.clear();
        m_held->duplicatesFound.clear();
    }
    m_uniqueIds.clear();
}

void WorkTables::addUnique(qint32 id)
{
    if (holding()) {
        Held &h = held();
        h.uniqueIds.push_back(id);
        h.duplicatesFound.insert(id, false);
    } else {
        store::session().cnnFamilyFile->execute(
            QStringLiteral("INSERT INTO UniqueIds (Id, DuplicatesAlreadyFound) VALUES (?, ?)"), {id, false});
    }
    m_uniqueIds.insert(id, false);
}

void WorkTables::setDuplicatesAlreadyFound(qint32 id)
{
    if (m_uniqueIds.value(id, false))
        return;
    m_uniqueIds.insert(id, true);
    if (holding()) {
        Held &h = held();
        if (const auto it = h.duplicatesFound.find(id); it != h.duplicatesFound.end()) {
            *it = true;
            return;
        }
    }
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE UniqueIds SET DuplicatesAlreadyFound = ? WHERE Id = ?"), {true, id});
}

bool WorkTables::placeAgain(qint32 id)
{
    if (!isUnique(id)) {
        addUnique(id);
        return false;
    }
    setDuplicatesAlreadyFound(id);
    return true;
}

void WorkTables::addIndi2Page(const Indi2PageRow &row)
{
    if (holding())
        held().indi2Page.push_back(row);
    else
        insertIndi2Page(*store::session().cnnFamilyFile, row);
    if (!m_firstLinks.contains(row.IndiId))
        m_firstLinks.insert(row.IndiId, row.Links2Info);
    ++m_indi2PageRows;
}

void WorkTables::dropTree(const QString &treeNumber)
{
    if (holding()) {
        std::erase_if(held().indi2Page,
                      [&](const Indi2PageRow &row) { return row.TreeNumber == treeNumber; });
        return;
    }
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Indi2Page WHERE TreeNumber = ?"),
                                            {treeNumber});
}

void WorkTables::writeHeld()
{
    if (!holding() || !m_held || m_held->queued.expired() ||
        m_held->connection != store::session().cnnFamilyFile.get())
        return;
    m_held->writeIndi2Page();
    m_held->indi2Page.clear();
}

const QString *WorkTables::firstLinks2Info(qint32 id) const
{
    const auto it = m_firstLinks.constFind(id);
    return it == m_firstLinks.cend() ? nullptr : &*it;
}

void WorkTables::setPageOwnerId(FamilyTables &family, int indiRow, qint32 id, const QString &ownerId)
{
    const bool inFamily = indiRow >= 0 && indiRow < family.Indi.rowCount();
    const Value now = inFamily ? family.Indi.value(indiRow, QStringLiteral("PageOwnerId")) : Value();
    if (holding()) {
        Held &h = held();
        const auto it = h.owners.find(id);
        if (it != h.owners.end()) {
            it->now = ownerId;
        } else {
            h.ownerIds.push_back(id);
            h.owners.insert(id, {inFamily ? now : Value(), ownerId});
        }
    } else if (!inFamily || now.typeId() != QMetaType::QString || now.toString() != ownerId) {
        // A rebuild mostly places each person on the page it did before, and
        // rewriting a person's whole row for the same value costs much.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE Indi SET PageOwnerId = ? WHERE Id = ?"), {ownerId, id});
    }
    family.Indi.setValue(indiRow, QStringLiteral("PageOwnerId"), ownerId);
}

WorkTransaction::WorkTransaction()
{
    if (!store::session().cnnFamilyFile->inTransaction()) {
        store::session().cnnFamilyFile->beginTrans();
        m_open = true;
    }
}

WorkTransaction::~WorkTransaction()
{
    if (m_open) {
        try {
            store::session().cnnFamilyFile->rollbackTrans();
        } catch (...) {
            // Nothing more can be done on the way out.
        }
    }
}

void WorkTransaction::commit()
{
    // A commit that fails leaves the transaction to the destructor's rollback.
    if (m_open) {
        store::session().cnnFamilyFile->commitTrans();
        m_open = false;
    }
}

namespace {

void recreate(const QString &table, void (*create)(platform::ado::Catalog &))
{
    store::session().catFamilyFile.setActiveConnection(store::session().cnnFamilyFile);
    try {
        store::session().catFamilyFile.deleteTable(table);
    } catch (const platform::Error &e) {
        if (e.number() != platform::err::ItemNotFound)
            throw;
    }
    create(store::session().catFamilyFile);
}

} // namespace

void RecreateIndi2PageTable()
{
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    if (!connection.inTransaction()) {
        recreate(QStringLiteral("Indi2Page"),
                 [](platform::ado::Catalog &c) { store::CreateIndi2PageTable(c); });
        return;
    }
    // Indexing the build's rows once they are all in costs less than
    // keeping two indexes up to date row by row; nothing looks the rows up
    // before the build commits.
    recreate(QStringLiteral("Indi2Page"),
             [](platform::ado::Catalog &c) { store::CreateIndi2PageTable(c, false); });
    connection.beforeCommit([] {
        platform::ado::Catalog &catalog = store::session().catFamilyFile;
        catalog.setActiveConnection(store::session().cnnFamilyFile);
        if (!catalog.hasTable(QStringLiteral("Indi2Page")))
            return;
        platform::ado::TableRef table = catalog.table(QStringLiteral("Indi2Page"));
        const QList<platform::ado::IndexDef> present = table.indexes();
        for (const platform::ado::IndexDef &index : store::Indi2PageIndexes()) {
            const bool there =
                std::any_of(present.begin(), present.end(),
                            [&](const platform::ado::IndexDef &p) { return p.name == index.name; });
            if (!there)
                table.appendIndex(index);
        }
    });
}

void RecreateUniqueIdsTable()
{
    recreate(QStringLiteral("UniqueIds"), store::CreateUniqueIdsTable);
}

} // namespace site
