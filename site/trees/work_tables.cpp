#include "site/trees/work_tables.h"

#include "family/family_tables.h"
#include "store/session.h"
#include "store/schema.h"

namespace site {

void WorkTables::startTree()
{
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM UniqueIds"));
    m_uniqueIds.clear();
}

void WorkTables::addUnique(qint32 id)
{
    store::session().cnnFamilyFile->execute(
        QStringLiteral("INSERT INTO UniqueIds (Id, DuplicatesAlreadyFound) VALUES (?, ?)"), {id, false});
    m_uniqueIds.insert(id, false);
}

void WorkTables::setDuplicatesAlreadyFound(qint32 id)
{
    if (m_uniqueIds.value(id, false))
        return;
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE UniqueIds SET DuplicatesAlreadyFound = ? WHERE Id = ?"), {true, id});
    m_uniqueIds.insert(id, true);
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
    store::session().cnnFamilyFile->execute(
        QStringLiteral(
            "INSERT INTO Indi2Page (IndiId, AncestorId, TreeNumber, PageOwnerId, GenDisplayType, Name, "
            "Name4Index, AfterName, Links2Info, AncestorChain) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.IndiId, row.AncestorId, row.TreeNumber, row.PageOwnerId, row.GenDisplayType, row.Name,
         row.Name4Index, row.AfterName, row.Links2Info, row.AncestorChain});
    if (!m_firstLinks.contains(row.IndiId))
        m_firstLinks.insert(row.IndiId, row.Links2Info);
    ++m_indi2PageRows;
}

const QString *WorkTables::firstLinks2Info(qint32 id) const
{
    const auto it = m_firstLinks.constFind(id);
    return it == m_firstLinks.cend() ? nullptr : &*it;
}

void WorkTables::setPageOwnerId(FamilyTables &family, int indiRow, qint32 id, const QString &ownerId)
{
    // A rebuild mostly places each person on the page it did before, and
    // rewriting a person's whole row for the same value costs much.
    if (indiRow >= 0 && indiRow < family.Indi.rowCount()) {
        const Value &now = family.Indi.value(indiRow, QStringLiteral("PageOwnerId"));
        if (now.typeId() == QMetaType::QString && now.toString() == ownerId)
            return;
    }
    store::session().cnnFamilyFile->execute(QStringLiteral("UPDATE Indi SET PageOwnerId = ? WHERE Id = ?"),
                                            {ownerId, id});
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
    if (m_open) {
        m_open = false;
        store::session().cnnFamilyFile->commitTrans();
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
    recreate(QStringLiteral("Indi2Page"), store::CreateIndi2PageTable);
}

void RecreateUniqueIdsTable()
{
    recreate(QStringLiteral("UniqueIds"), store::CreateUniqueIdsTable);
}

} // namespace site
