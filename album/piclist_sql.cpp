#include "album/piclist_sql.h"

#include "platform/forms/ui.h"
#include "store/session.h"
#include "store/schema.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace album {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;

namespace {

const QString crlf = QStringLiteral("\r\n");

// The eight columns a query can show or filter, in their fixed order.
struct ColumnEntry {
    const char *showFlag;
    const char *column;
};
constexpr ColumnEntry columnMap[] = {
    {"IdShow", "PicId"},
    {"PicDateShow", "PictureDate"},
    {"PlaceShow", "Place"},
    {"TitleShow", "Title"},
    {"FilenameShow", "PicFilename"},
    {"ModifDateShow", "ModificationDate"},
    {"NamesLeftShow", "NamesLeft"},
    {"RectangleShow", "Rectangle"},
};

const QString fixedColumns = QStringLiteral(", AlbumTOC.EncodPicDate, AlbumTOC.PicType, AlbumTOC.PicDescr, "
                                            "AlbumTOC.Picture, AlbumTOC.Thumb, AlbumTOC.PicWidth, "
                                            "AlbumTOC.PicHeight");

// A Null flag counts as False.
bool flag(const Recordset &query, const char *name)
{
    const QVariant v = query.value(QLatin1String(name));
    return !v.isNull() && v.toBool();
}

QVariant value(const Recordset &query, const char *name)
{
    return query.value(QLatin1String(name));
}

// The user's text matched literally inside a LIKE pattern whose escape
// character is the backslash.
QString likeContains(const QString &text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

QDate dayOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    return v.toDate();
}

QString selectList(const Recordset &query, int &shown)
{
    QStringList first;
    QStringList rest;
    for (const ColumnEntry &c : columnMap) {
        const QString column = QStringLiteral("AlbumTOC.") + QLatin1String(c.column);
        if (flag(query, c.showFlag))
            first << column;
        else
            rest << column;
    }
    shown = int(first.size());
    return (first + rest).join(QStringLiteral(", ")) + fixedColumns;
}

struct Where {
    QStringList terms;
    QList<QVariant> params;

    void add(const QString &term, const QVariant &param)
    {
        terms << term;
        params << param;
    }
};

void addRange(Where &where, const QString &column, const QVariant &from, const QVariant &to)
{
    if (!from.isNull())
        where.add(column + QStringLiteral(" >= ?"), from);
    if (!to.isNull())
        where.add(column + QStringLiteral(" <= ?"), to);
}

// Modification dates are days; the range holds its first and its last day
// whatever time of day a stored value carries.
void addModificationRange(Where &where, const Recordset &query)
{
    const QDate from = dayOf(value(query, "ModifDateFrom"));
    const QDate to = dayOf(value(query, "ModifDateTo"));
    if (from.isValid())
        where.add(QStringLiteral("AlbumTOC.ModificationDate >= ?"), from.startOfDay());
    if (to.isValid())
        where.add(QStringLiteral("AlbumTOC.ModificationDate < ?"), to.addDays(1).startOfDay());
}

void addYesNo(Where &where, const QString &column, const QVariant &v)
{
    const bool yes = !v.isNull() && v.toBool();
    where.terms << column + (yes ? QStringLiteral(" = True") : QStringLiteral(" = False"));
}

Where whereTerms(const Recordset &query)
{
    Where where;
    if (flag(query, "IdFilter"))
        addRange(where, QStringLiteral("AlbumTOC.PicId"), value(query, "IdFrom"), value(query, "IdTo"));
    if (flag(query, "PicDateFilter"))
        addRange(where, QStringLiteral("AlbumTOC.EncodPicDate"), value(query, "PicDateFrom"),
                 value(query, "PicDateTo"));
    if (flag(query, "PlaceFilter") && !value(query, "Place").isNull())
        where.add(QStringLiteral("AlbumTOC.Place = ? COLLATE KVTEXT"), value(query, "Place"));
    if (flag(query, "TitleFilter") && !value(query, "TitleContains").isNull())
        where.add(QStringLiteral("AlbumTOC.Title LIKE ? ESCAPE '\\'"),
                  likeContains(value(query, "TitleContains").toString()));
    if (flag(query, "FilenameFilter") && !value(query, "FilenameContains").isNull())
        where.add(QStringLiteral("AlbumTOC.PicFilename LIKE ? ESCAPE '\\'"),
                  likeContains(value(query, "FilenameContains").toString()));
    if (flag(query, "ModifDateFilter"))
        addModificationRange(where, query);
    if (flag(query, "NamesLeftFilter"))
        addYesNo(where, QStringLiteral("AlbumTOC.NamesLeft"), value(query, "NamesLeft"));
    if (flag(query, "RectangleFilter"))
        addYesNo(where, QStringLiteral("AlbumTOC.Rectangle"), value(query, "Rectangle"));
    return where;
}

bool usesPersonFilter(const Recordset &query)
{
    return flag(query, "IndiFilter") && !value(query, "IndiId").isNull();
}

// One row per picture however many of its names match, and no DISTINCT over
// the picture bytes.
const QString personTerm = QStringLiteral("EXISTS (SELECT 1 FROM Pic2Person JOIN UniqueIds "
                                          "ON UniqueIds.Id = Pic2Person.PersId "
                                          "WHERE Pic2Person.PicId = AlbumTOC.PicId)");

// The work table is replaced whole or not at all.
void fillUniqueIds(qint32 indiId, bool withAncs, bool withDescs)
{
    const auto &cnn = store::session().cnnFamilyFile;
    store::session().catFamilyFile.setActiveConnection(cnn);
    const bool ownTransaction = !cnn->inTransaction();
    if (ownTransaction)
        cnn->beginTrans();
    try {
        store::session().catFamilyFile.deleteTable(QStringLiteral("UniqueIds"));
        store::CreateUniqueIdsTable(store::session().catFamilyFile);
        Recordset rstIds;
        rstIds.open(QStringLiteral("SELECT Id FROM UniqueIds"), cnn, CursorType::Static,
                    LockType::Optimistic);
        rstIds.addNew();
        rstIds.setValue(QStringLiteral("Id"), indiId);
        rstIds.update();
        if (withAncs)
            GetAncIds(rstIds, indiId);
        if (withDescs)
            GetDescIds(rstIds, indiId);
        rstIds.close();
        if (ownTransaction)
            cnn->commitTrans();
    } catch (...) {
        if (ownTransaction && cnn->inTransaction())
            cnn->rollbackTrans();
        throw;
    }
}

// The ids of a recordset's rows, read without moving it.
QList<qint32> column(const Recordset &rs, int fieldIndex)
{
    QList<qint32> ids;
    for (int pos = 0; pos < rs.recordCount(); ++pos) {
        const QVariant v = rs.valueAt(pos, fieldIndex);
        if (!v.isNull())
            ids << v.toInt();
    }
    return ids;
}

// The work table with a keyed copy of its ids, so that no search walks it.
class IdCollector {
public:
    explicit IdCollector(Recordset &ids) : m_ids(ids)
    {
        const QList<qint32> present = column(ids, ids.field(QStringLiteral("Id")).index());
        m_have = QSet<qint32>(present.begin(), present.end());
    }

    // False when the id is there already.
    bool add(qint32 id)
    {
        if (m_have.contains(id))
            return false;
        m_ids.addNew();
        m_ids.setValue(QStringLiteral("Id"), id);
        m_ids.update();
        m_have.insert(id);
        return true;
    }

private:
    Recordset &m_ids;
    QSet<qint32> m_have;
};

using Relatives = std::function<QList<qint32>(qint32)>;

// Depth first, in the order a recursive walk would take, on a stack of our
// own so that long lines of descent cannot exhaust the call stack. A person
// already collected is not walked again.
void collect(Recordset &rstIds, qint32 start, const Relatives &relativesOf)
{
    IdCollector ids(rstIds);
    struct Frame {
        QList<qint32> next;
        qsizetype pos = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({relativesOf(start)});
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.pos >= top.next.size()) {
            stack.pop_back();
            continue;
        }
        const qint32 id = top.next[top.pos++];
        if (ids.add(id))
            stack.push_back({relativesOf(id)});
    }
}

// Null and -1 name no person.
void addPerson(QList<qint32> &ids, const QVariant &v)
{
    if (v.isNull() || v.toInt() == -1)
        return;
    ids << v.toInt();
}

// The family links are read once into keyed tables: a query per person
// costs far more than one pass, and Fam has no index on its spouses.
class Ancestry {
public:
    Ancestry()
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT Indi.Id, Fam.HusbandId, Fam.WifeId FROM Fam, Indi "
                                "WHERE Indi.FAMC = Fam.Id"),
                 store::session().cnnFamilyFile);
        for (int pos = 0; pos < rst.recordCount(); ++pos) {
            const QVariant child = rst.valueAt(pos, 0);
            if (child.isNull() || m_parentsOf.contains(child.toInt()))
                continue;
            QList<qint32> &parents = m_parentsOf[child.toInt()];
            addPerson(parents, rst.valueAt(pos, 1));
            addPerson(parents, rst.valueAt(pos, 2));
        }
    }

    // Father first, then mother.
    QList<qint32> parentsOf(qint32 id) const { return m_parentsOf.value(id); }

private:
    QHash<qint32, QList<qint32>> m_parentsOf;
};

class Descent {
public:
    Descent()
    {
        Recordset fams;
        fams.open(QStringLiteral("SELECT Id, HusbandId, WifeId FROM Fam ORDER BY rowid"),
                  store::session().cnnFamilyFile);
        for (int pos = 0; pos < fams.recordCount(); ++pos) {
            const QVariant famId = fams.valueAt(pos, 0);
            if (famId.isNull())
                continue;
            const QVariant husband = fams.valueAt(pos, 1);
            const QVariant wife = fams.valueAt(pos, 2);
            if (!husband.isNull())
                m_familiesOf[husband.toInt()] << famId.toInt();
            if (!wife.isNull() && (husband.isNull() || wife.toInt() != husband.toInt()))
                m_familiesOf[wife.toInt()] << famId.toInt();
        }
        Recordset children;
        children.open(QStringLiteral("SELECT FamId, ChildId FROM Fam2Child ORDER BY rowid"),
                      store::session().cnnFamilyFile);
        for (int pos = 0; pos < children.recordCount(); ++pos) {
            const QVariant famId = children.valueAt(pos, 0);
            if (!famId.isNull())
                addPerson(m_childrenOf[famId.toInt()], children.valueAt(pos, 1));
        }
    }

    // The children of every family in which the person is a spouse.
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

void GetAncIds(Recordset &rstIds, qint32 lngIndiId)
{
    const Ancestry ancestry;
    collect(rstIds, lngIndiId, [&ancestry](qint32 id) { return ancestry.parentsOf(id); });
}

void GetDescIds(Recordset &rstIds, qint32 lngIndiId)
{
    const Descent descent;
    collect(rstIds, lngIndiId, [&descent](qint32 id) { return descent.childrenOf(id); });
}

void FindPicListQuery(Recordset &queries, QString &strQueryName)
{
    if (queries.find(platform::ado::Criterion::equals(QStringLiteral("QueryName"), strQueryName)))
        return;
    queries.moveFirst();
    const QString used = queries.value(QStringLiteral("QueryName")).toString();
    // No name means none was chosen yet, as on the first start: nothing is missing.
    if (strQueryName.isEmpty()) {
        strQueryName = used;
        return;
    }
    platform::MsgBox(QStringLiteral("Cannot find picture list query '") + strQueryName +
                         QStringLiteral("'. ") + QStringLiteral("Using query '") + used +
                         QStringLiteral("'.") + crlf + crlf +
                         QStringLiteral("Use Picture List > Queries to set up and run other queries."),
                     platform::mb::OKOnly + platform::mb::Information);
    strQueryName = used;
}

PicListSql BuildPicListSQL(QString &strQueryName)
{
    Recordset query;
    query.open(QStringLiteral("SELECT * FROM PicListQueries"), store::session().cnnFamilyFile,
               CursorType::Static, LockType::ReadOnly);
    FindPicListQuery(query, strQueryName);

    PicListSql result;
    const QString columns = selectList(query, result.shownColumns);
    Where where = whereTerms(query);
    if (usesPersonFilter(query)) {
        fillUniqueIds(value(query, "IndiId").toInt(), flag(query, "WithAncs"), flag(query, "WithDescs"));
        where.terms << personTerm;
    }
    query.close();

    result.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM AlbumTOC");
    if (!where.terms.isEmpty())
        result.sql += QStringLiteral(" WHERE ") + where.terms.join(QStringLiteral(" AND "));
    result.sql += QStringLiteral(" ORDER BY AlbumTOC.PicId");
    result.params = where.params;
    return result;
}

} // namespace album
