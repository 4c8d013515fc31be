/*
 * Reads one row of PicListQueries and turns its flags and values into a parameterised SELECT over
 * AlbumTOC. The row is located first, by name or by falling back to the first query, and the later
 * steps read from that one row. Each filter value joins the parameter list as its placeholder
 * joins the text, so the two stay in step. A person filter also fills the UniqueIds table while
 * the statement is built, because the statement tests the names of a picture against it.
 */
#include "album/piclist_sql.h"

#include "family/walks.h"
#include "platform/forms/ui.h"
#include "store/session.h"
#include "store/schema.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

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

// Fetched for every list whether shown or not: the grid sorts dates by EncodPicDate and the window
// reads it for the current record. The leading comma fits because selectList puts all eight mapped
// columns before this text, so it never follows an empty list.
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
    // Wildcards in the text are escaped, the added outer ones are not: 50%_a becomes %50\%\_a%.
    // Empty text gives %%, which matches any title or file name that is not Null.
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

// Hidden columns are still selected, only after the shown ones, because the record panel binds to
// fields such as Title whatever the query shows. With only TitleShow and PlaceShow set, the list
// starts Place, Title, then PicId and the rest, and shown is 2.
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
    // A range of 1 to 5 March becomes from the start of 1 March up to, but not including, the
    // start of 6 March. A value stored at 23:59 on the 5th is therefore still inside.
    if (from.isValid())
        where.add(QStringLiteral("AlbumTOC.ModificationDate >= ?"), from.startOfDay());
    if (to.isValid())
        where.add(QStringLiteral("AlbumTOC.ModificationDate < ?"), to.addDays(1).startOfDay());
}

// The constant goes into the text, so no parameter is added and the count of placeholders is
// unchanged. A Null choice filters for False.
void addYesNo(Where &where, const QString &column, const QVariant &v)
{
    const bool yes = !v.isNull() && v.toBool();
    where.terms << column + (yes ? QStringLiteral(" = True") : QStringLiteral(" = False"));
}

// A term needs its filter flag set. A place or text filter with a Null value, or a range with no
// bounds, then adds nothing, so switching on an empty filter does not empty the list.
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
    // When the caller already has a transaction open, this work joins it and leaves both commit
    // and rollback to the caller. Otherwise it opens its own, so that an error halfway brings the
    // former UniqueIds back.
    const bool ownTransaction = !cnn->inTransaction();
    if (ownTransaction)
        cnn->beginTrans();
    try {
        store::session().catFamilyFile.deleteTable(QStringLiteral("UniqueIds"));
        store::CreateUniqueIdsTable(store::session().catFamilyFile);
        Recordset rstIds;
        rstIds.open(QStringLiteral("SELECT Id FROM UniqueIds"), cnn, CursorType::Static,
                    LockType::Optimistic);
        // The person is stored first, so their own pictures match too. With neither relative flag
        // set the table holds this one id, and the filter selects just that person's pictures.
        rstIds.addNew();
        rstIds.setValue(QStringLiteral("Id"), indiId);
        rstIds.update();
        if (withAncs)
            family::GetAncIds(rstIds, indiId);
        if (withDescs)
            family::GetDescIds(rstIds, indiId);
        rstIds.close();
        if (ownTransaction)
            cnn->commitTrans();
    } catch (...) {
        if (ownTransaction && cnn->inTransaction())
            cnn->rollbackTrans();
        throw;
    }
}

} // namespace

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
        // The ids go into the table rather than into parameters, so the term adds no placeholder
        // and a large family does not lengthen the statement.
        fillUniqueIds(value(query, "IndiId").toInt(), flag(query, "WithAncs"), flag(query, "WithDescs"));
        where.terms << personTerm;
    }
    query.close();

    result.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM AlbumTOC");
    // Terms are joined with AND, so a picture must pass every filter; with no terms the whole
    // album is listed.
    if (!where.terms.isEmpty())
        result.sql += QStringLiteral(" WHERE ") + where.terms.join(QStringLiteral(" AND "));
    result.sql += QStringLiteral(" ORDER BY AlbumTOC.PicId");
    result.params = where.params;
    return result;
}

} // namespace album
