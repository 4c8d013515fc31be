/*
 * Walks up or down the family tree from one person and hands each relative it reaches to a
 * callback, whose answer decides whether the walk goes on beyond that relative. Both directions
 * share one depth-first loop and differ in the function that supplies parents or children. Those
 * come from loaded FamilyTables or from hash maps filled by queries on the session's connection.
 * When ids are collected into a recordset, an id already there stops that branch, which also ends
 * circles in the data.
 */
#include "family/walks.h"

#include "store/session.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace family {

using platform::ado::Recordset;

namespace {

const QString Id = QStringLiteral("Id");

// Null and -1 name no person.
void addPerson(QList<qint32> &ids, const Value &v)
{
    if (v.isNull() || v.toInt() == -1)
        return;
    ids << v.toInt();
}

// Father first, then mother, of the first family that holds the person as
// a child through FAMC.
QList<qint32> parentsOf(const FamilyTables &t, qint32 id)
{
    QList<qint32> parents;
    for (const int row : t.Indi.rowsWith(Id, id)) {
        const Value famc = t.Indi.value(row, QStringLiteral("FAMC"));
        if (famc.isNull())
            continue;
        // A FAMC that points to no family row does not end the search; the next row with this Id
        // is tried.
        const int fam = t.famRow(famc.toLongLong());
        if (fam < 0)
            continue;
        addPerson(parents, t.Fam.value(fam, QStringLiteral("HusbandId")));
        addPerson(parents, t.Fam.value(fam, QStringLiteral("WifeId")));
        // The first family found settles it, even when it names neither parent.
        break;
    }
    return parents;
}

// The children of every family in which the person is a spouse.
QList<qint32> childrenOf(const FamilyTables &t, qint32 id)
{
    QList<int> fams = t.Fam.rowsWith(QStringLiteral("HusbandId"), id);
    // A family that names the person as both husband and wife must count once.
    for (const int row : t.Fam.rowsWith(QStringLiteral("WifeId"), id))
        if (!fams.contains(row))
            fams << row;
    // Back to table order: rows 4 and 9 as husband and 6 as wife become 4, 6, 9.
    std::sort(fams.begin(), fams.end());
    QList<qint32> children;
    for (const int fam : std::as_const(fams)) {
        const Value famId = t.Fam.value(fam, Id);
        if (famId.isNull())
            continue;
        for (const int link : t.childRowsOf(famId.toLongLong()))
            addPerson(children, t.Fam2Child.value(link, QStringLiteral("ChildId")));
    }
    return children;
}

using Relatives = std::function<QList<qint32>(qint32)>;

// On a stack of our own so that long lines of descent cannot exhaust the
// call stack.
void walk(qint32 start, const Relatives &relativesOf, const TakePerson &take)
{
    // One person's relatives and the position of the next one to visit.
    struct Frame {
        QList<qint32> next;
        qsizetype pos = 0;
    };
    std::vector<Frame> stack;
    // The start person is not handed to take, unless the data leads back to them.
    stack.push_back({relativesOf(start)});
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.pos >= top.next.size()) {
            stack.pop_back();
            continue;
        }
        // The id is copied and the position moved on before the push below, which may move the
        // frames and leave top dangling.
        const qint32 id = top.next[top.pos++];
        // If 1 has parents 2 and 3, and 2 has father 4, the order is 2, 4, 3. Nothing here
        // remembers visited persons, so take must refuse repeats or a circle never ends.
        if (take(id))
            stack.push_back({relativesOf(id)});
    }
}

// The work table with a keyed copy of its ids, so that no search walks it.
class IdCollector {
public:
    // Ids already in the recordset count as visited: they are not added again, and the walk does
    // not go past them.
    explicit IdCollector(Recordset &ids) : m_ids(ids)
    {
        const int field = ids.field(Id).index();
        for (int pos = 0; pos < ids.recordCount(); ++pos) {
            const Value v = ids.valueAt(pos, field);
            if (!v.isNull())
                m_have.insert(v.toInt());
        }
    }

    // True for a new id only, which is just the answer walk needs to go on.
    bool add(qint32 id)
    {
        if (m_have.contains(id))
            return false;
        m_ids.addNew();
        m_ids.setValue(Id, id);
        m_ids.update();
        m_have.insert(id);
        return true;
    }

private:
    Recordset &m_ids;
    QSet<qint32> m_have;
};

// The picture list reads only the links it walks, straight into keyed
// lists: a query per person costs far more than one pass, and the whole
// tables would cost more memory than the walk needs.
class Ancestry {
public:
    explicit Ancestry(const std::shared_ptr<platform::ado::Connection> &connection)
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT Indi.Id, Fam.HusbandId, Fam.WifeId FROM Fam, Indi "
                                "WHERE Indi.FAMC = Fam.Id"),
                 connection);
        for (int pos = 0; pos < rst.recordCount(); ++pos) {
            const Value child = rst.valueAt(pos, 0);
            // The first row for a child wins, as in parentsOf above.
            if (child.isNull() || m_parentsOf.contains(child.toInt()))
                continue;
            // This makes the entry even when both parents turn out Null, so a later row for the
            // same child is still passed over.
            QList<qint32> &parents = m_parentsOf[child.toInt()];
            addPerson(parents, rst.valueAt(pos, 1));
            addPerson(parents, rst.valueAt(pos, 2));
        }
    }

    // Someone without an entry gets an empty list, which ends that branch.
    QList<qint32> parentsOf(qint32 id) const { return m_parentsOf.value(id); }

private:
    QHash<qint32, QList<qint32>> m_parentsOf;
};

// Two steps lead to the children: person to family ids, then family id to child ids.
class Descent {
public:
    explicit Descent(const std::shared_ptr<platform::ado::Connection> &connection)
    {
        Recordset fams;
        fams.open(QStringLiteral("SELECT Id, HusbandId, WifeId FROM Fam ORDER BY rowid"), connection);
        for (int pos = 0; pos < fams.recordCount(); ++pos) {
            const Value famId = fams.valueAt(pos, 0);
            if (famId.isNull())
                continue;
            const Value husband = fams.valueAt(pos, 1);
            const Value wife = fams.valueAt(pos, 2);
            if (!husband.isNull())
                m_familiesOf[husband.toInt()] << famId.toInt();
            // The comparison keeps a family from being listed twice for someone who is both
            // husband and wife in it.
            if (!wife.isNull() && (husband.isNull() || wife.toInt() != husband.toInt()))
                m_familiesOf[wife.toInt()] << famId.toInt();
        }
        Recordset children;
        children.open(QStringLiteral("SELECT FamId, ChildId FROM Fam2Child ORDER BY rowid"), connection);
        for (int pos = 0; pos < children.recordCount(); ++pos) {
            const Value famId = children.valueAt(pos, 0);
            if (!famId.isNull())
                addPerson(m_childrenOf[famId.toInt()], children.valueAt(pos, 1));
        }
    }

    QList<qint32> childrenOf(qint32 id) const
    {
        QList<qint32> result;
        for (const qint32 famId : m_familiesOf.value(id))
            result += m_childrenOf.value(famId);
        return result;
    }

private:
    QHash<qint32, QList<qint32>> m_familiesOf;
    QHash<qint32, QList<qint32>> m_childrenOf;
};

} // namespace

void WalkAncestors(const FamilyTables &tables, qint32 lngIndiId, const TakePerson &take)
{
    walk(
        lngIndiId, [&tables](qint32 id) { return parentsOf(tables, id); }, take);
}

void WalkDescendants(const FamilyTables &tables, qint32 lngIndiId, const TakePerson &take)
{
    walk(
        lngIndiId, [&tables](qint32 id) { return childrenOf(tables, id); }, take);
}

// Loads just the columns and keys the two walks use. The other tables stay empty, and lookups by
// other keys, such as childrenByFamc, find nothing.
FamilyTables LoadWalkTables(const std::shared_ptr<platform::ado::Connection> &connection)
{
    FamilyTables tables;
    tables.Indi.load(QStringLiteral("Indi"), connection, {Id}, {Id, QStringLiteral("FAMC")});
    tables.Fam.load(QStringLiteral("Fam"), connection,
                    {Id, QStringLiteral("HusbandId"), QStringLiteral("WifeId")},
                    {Id, QStringLiteral("HusbandId"), QStringLiteral("WifeId")});
    tables.Fam2Child.load(QStringLiteral("Fam2Child"), connection, {QStringLiteral("FamId")},
                          {QStringLiteral("FamId"), QStringLiteral("ChildId")});
    return tables;
}

void GetAncIds(Recordset &rstIds, qint32 lngIndiId, const FamilyTables &tables)
{
    IdCollector ids(rstIds);
    WalkAncestors(tables, lngIndiId, [&ids](qint32 id) { return ids.add(id); });
}

void GetDescIds(Recordset &rstIds, qint32 lngIndiId, const FamilyTables &tables)
{
    IdCollector ids(rstIds);
    WalkDescendants(tables, lngIndiId, [&ids](qint32 id) { return ids.add(id); });
}

void GetAncIds(Recordset &rstIds, qint32 lngIndiId)
{
    // The links of the whole file are read on each call, so for many persons the overload taking
    // loaded tables saves repeated queries.
    const Ancestry ancestry(store::session().cnnFamilyFile);
    IdCollector ids(rstIds);
    walk(
        lngIndiId, [&ancestry](qint32 id) { return ancestry.parentsOf(id); },
        [&ids](qint32 id) { return ids.add(id); });
}

void GetDescIds(Recordset &rstIds, qint32 lngIndiId)
{
    // Both maps are complete before the walk starts, so it runs no queries of its own for the
    // children.
    const Descent descent(store::session().cnnFamilyFile);
    IdCollector ids(rstIds);
    walk(
        lngIndiId, [&descent](qint32 id) { return descent.childrenOf(id); },
        [&ids](qint32 id) { return ids.add(id); });
}

} // namespace family
