/*
 * Gathers the rows of one table in memory and writes them in INSERT statements of many rows each.
 * The table reads its column names from the database once, when it is constructed, and a row asks
 * it to turn a field name into an index. A full batch is flushed by add itself; rows short of that
 * wait in m_pending for a later flush.
 */
#include "import/gedcom_tables.h"

#include <QStringBuilder>

namespace import {

namespace {

// SQLite takes up to 32766 parameters in one statement; the rows of one
// statement stay well below that.
constexpr int kMaxParameters = 24000;
constexpr int kMaxRows = 400;

QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// The row keeps only a pointer to its table, so the table must outlive it and stay where it is.
GedcomRow::GedcomRow(const GedcomTable &table)
    : m_table(&table), m_values(static_cast<size_t>(table.columnCount()))
{
}

int GedcomRow::column(const QString &name) const
{
    return m_table->column(name);
}

GedcomTable::GedcomTable(std::shared_ptr<platform::ado::Connection> connection, const QString &name)
    : m_connection(std::move(connection)), m_name(name)
{
    const platform::ado::Catalog catalog(m_connection);
    const QList<platform::ado::ColumnDef> columns = catalog.table(name).columns();
    m_cache.fill(-1);
    for (const platform::ado::ColumnDef &column : columns) {
        m_byName.insert(column.name, static_cast<int>(m_columns.size()));
        // The second key, in capitals, lets column find a name whatever its case. Both keys take
        // the index the name gets when it is appended below.
        m_byName.insert(column.name.toUpper(), static_cast<int>(m_columns.size()));
        m_columns << column.name;
    }
}

int GedcomTable::column(const QString &name) const
{
    // Every field of every record comes through here: a small cache in front
    // of the hash, and names mostly come as the table spells them.
    const qsizetype size = name.size();
    if (size == 0)
        return -1;
    // Length, first, last and middle character pick the slot, so the empty name has to be turned
    // away before this.
    const unsigned slot = (unsigned(size) * 31u + name.front().unicode() * 7u + name.back().unicode() +
                           name.at(size / 2).unicode() * 3u) %
                          kCacheSlots;
    const int cached = m_cache[slot];
    if (cached >= 0 && m_columns.at(cached) == name)
        return cached;
    auto found = m_byName.constFind(name);
    if (found == m_byName.constEnd())
        found = m_byName.constFind(name.toUpper());
    if (found == m_byName.constEnd())
        return -1;
    // A cache hit needs the table's exact spelling, so storing any other would only push out a
    // useful entry.
    if (m_columns.at(*found) == name)
        m_cache[slot] = *found;
    return *found;
}

void GedcomTable::add(GedcomRow row)
{
    m_pending.push_back(std::move(row));
    const int perRow = std::max(1, columnCount());
    // Up to 60 columns the limit is 400 rows; a table of 100 columns is flushed at 240.
    if (static_cast<int>(m_pending.size()) >= std::min(kMaxRows, kMaxParameters / perRow))
        flush();
}

void GedcomTable::flush()
{
    if (m_pending.empty())
        return;
    // Only the columns some row sets; the others stay Null anyway.
    std::vector<int> used;
    for (int c = 0; c < columnCount(); ++c) {
        for (const GedcomRow &row : m_pending) {
            if (!row.at(c).isNull()) {
                used.push_back(c);
                break;
            }
        }
    }
    // The column list may not be empty, so rows without any value are stored through the first
    // column as Null.
    if (used.empty())
        used.push_back(0);

    QString sql = QStringLiteral("INSERT INTO ") % quoteName(m_name) % QStringLiteral(" (");
    QString placeholders = QStringLiteral("(");
    for (size_t i = 0; i < used.size(); ++i) {
        if (i > 0) {
            sql += QLatin1Char(',');
            placeholders += QLatin1Char(',');
        }
        sql += quoteName(m_columns.at(used[i]));
        placeholders += QLatin1Char('?');
    }
    placeholders += QLatin1Char(')');
    sql += QStringLiteral(") VALUES ");

    QList<QVariant> params;
    params.reserve(static_cast<qsizetype>(used.size() * m_pending.size()));
    for (size_t r = 0; r < m_pending.size(); ++r) {
        if (r > 0)
            sql += QLatin1Char(',');
        sql += placeholders;
        for (int c : used)
            params << m_pending[r].at(c);
    }
    // Cleared before the statement runs: params holds the values already, and a batch that failed
    // is not sent again by a later flush.
    m_pending.clear();
    try {
        m_connection->execute(sql, params);
    } catch (const platform::Error &e) {
        throw platform::Error(e.number(),
                              QStringLiteral("The records could not be stored in the table %1: %2")
                                  .arg(m_name, e.description()),
                              e.hresult(), e.sqliteCode());
    }
}

} // namespace import
