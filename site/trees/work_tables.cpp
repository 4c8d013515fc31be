#include "site/trees/work_tables.h"

#include "family/family_tables.h"
#include "site/trees/build_context.h"
#include "site/trees/person_texts.h"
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
    m_handedOn = {};
    m_listedAt.clear();
    m_reached.clear();
    m_descendants.clear();
    m_shortest.clear();
}

FamilyPlace WorkTables::takeHandedOn()
{
    FamilyPlace place = m_handedOn.id != 0 ? m_handedOn : newPlace();
    m_handedOn = {};
    return place;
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

namespace {

// The family's other partner beside the person, as the displays take him:
// none when the family names only one; row -1 for an id naming nobody.
struct OtherParent {
    qint64 id = 0;
    int row = -1;
};

OtherParent otherParent(const FamilyTables &family, int famRow, qint64 person)
{
    const Value husband = family.Fam.value(famRow, QStringLiteral("HusbandId"));
    const Value wife = family.Fam.value(famRow, QStringLiteral("WifeId"));
    if (husband.isNull() || wife.isNull())
        return {};
    const qint64 id = husband.toLongLong() == person ? wife.toLongLong() : husband.toLongLong();
    return {id, family.indiRow(id)};
}

bool shown(const BuildContext &ctx, int indiRow)
{
    return indiRow >= 0 && !(ctx.intHideLiving == 1 && IsLiving(ctx, indiRow));
}

// A living partner who is left out takes the family's children with him in
// the Outline and the Descendant Tree, which show a family only beside its
// partner; the Fanvine lists them below the person, as for a family
// without a partner.
bool hidesChildren(const BuildContext &ctx, const OtherParent &partner)
{
    return ctx.work.display() != TreeDisplay::Fanvine && partner.row >= 0 && !shown(ctx, partner.row);
}

bool hasShownChild(const BuildContext &ctx, qint64 famId)
{
    const FamilyTables &family = ctx.family;
    const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
    for (const int childRow : family.childRowsOf(famId))
        if (shown(ctx, family.indiRow(family.Fam2Child.value(childRow, childColumn).toLongLong())))
            return true;
    return false;
}

// The generation of every descendant by his shortest line from the head:
// the head's families and then each generation's, through the children
// the display lists, down to the generation limit.
QHash<qint32, int> shortestLines(const BuildContext &ctx, qint32 head)
{
    const FamilyTables &family = ctx.family;
    const int famIdColumn = family.Spouse2Fam.requireColumn(QStringLiteral("FamId"));
    const int childColumn = family.Fam2Child.requireColumn(QStringLiteral("ChildId"));
    QHash<qint32, int> generations{{head, 1}};
    std::vector<qint32> next{head};
    for (size_t i = 0; i < next.size(); ++i) {
        const qint32 person = next[i];
        const int generation = generations.value(person);
        if (generation >= ctx.intMaxTotalGens)
            continue;
        for (const int spouseToFamily : family.familyRowsOf(person)) {
            const qint64 famId = family.Spouse2Fam.value(spouseToFamily, famIdColumn).toLongLong();
            const int famRow = family.famRow(famId);
            if (famRow < 0 || hidesChildren(ctx, otherParent(family, famRow, person)))
                continue;
            for (const int childRow : family.childRowsOf(famId)) {
                const qint64 child = family.Fam2Child.value(childRow, childColumn).toLongLong();
                if (generations.contains(qint32(child)) || !shown(ctx, family.indiRow(child)))
                    continue;
                generations.insert(qint32(child), generation + 1);
                next.push_back(qint32(child));
            }
        }
    }
    return generations;
}

// Whether the family's children, not listed yet, are due at this place of
// the person.
bool childrenDue(const BuildContext &ctx, int famRow, qint32 person, int intGen)
{
    const WorkTables &work = ctx.work;
    const OtherParent partner = otherParent(ctx.family, famRow, person);
    if (hidesChildren(ctx, partner))
        return false;
    int nearest = work.shortestGeneration(person, intGen);
    if (partner.row >= 0 && work.descends(qint32(partner.id))) {
        const int other = work.shortestGeneration(qint32(partner.id), nearest);
        // Met first below the deeper parent (an uncle married to his
        // niece, or a descendant to his own ancestor): the children wait
        // for the nearer one's place, to come or still open above.
        if (other < nearest && (!work.placedAsDescendant(qint32(partner.id)) ||
                                ctx.colAncestorChain.contains(qint32(partner.id))))
            return false;
        // Where the nearer parent's place has gone by, the limit is still
        // counted from him.
        nearest = std::min(nearest, other);
    }
    return nearest < ctx.intMaxTotalGens;
}

QList<qint64> familiesStillToWrite(const BuildContext &ctx, qint32 person, int intGen)
{
    const FamilyTables &family = ctx.family;
    QList<qint64> families;
    for (const int spouseToFamily : family.familyRowsOf(person)) {
        const qint64 famId = family.Spouse2Fam.value(spouseToFamily, QStringLiteral("FamId")).toLongLong();
        if (ctx.work.listed(famId))
            continue;
        const int famRow = family.famRow(famId);
        if (famRow < 0) {
            families << famId; // for the writer to report
            continue;
        }
        const bool partnerShown = shown(ctx, otherParent(family, famRow, person).row);
        if ((childrenDue(ctx, famRow, person, intGen) && hasShownChild(ctx, famId)) ||
            (partnerShown && !ctx.work.reached(famId)))
            families << famId;
    }
    return families;
}

} // namespace

void StartTree(BuildContext &ctx, qint32 lngTreeHeadId, TreeDisplay display)
{
    ctx.work.startTree();
    ctx.work.measureTree(display, shortestLines(ctx, lngTreeHeadId));
}

bool ListsChildrenHere(const BuildContext &ctx, qint64 famId, int famRow, qint32 lngPersonId, int intGen,
                       const FamilyPlace &place)
{
    return !ctx.work.listedElsewhere(famId, place.id) && childrenDue(ctx, famRow, lngPersonId, intGen);
}

bool PlaceAgainAsDescendant(BuildContext &ctx, qint32 lngPersonId, int intGen, bool blnOnChain,
                            FamilyPlace &place)
{
    if (blnOnChain || ctx.work.placedAsDescendant(lngPersonId))
        return false;
    ctx.work.placeAsDescendant(lngPersonId);
    place.again = true;
    place.families = familiesStillToWrite(ctx, lngPersonId, intGen);
    return true;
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
