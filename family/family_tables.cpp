/*
 * Copies database tables into memory, column by column, and builds for each key column an index
 * from a number to the rows that hold it. FamilyTable::load has to run before any lookup, as it
 * fills the column names, then the cells, then the indexes made from those cells. Lookups give row
 * numbers, which value and text turn into data. A RowList points into an index, so loading the
 * same table again leaves older lists dangling.
 */
#include "family/family_tables.h"

#include "platform/app/error.h"

#include <algorithm>

namespace family {

namespace {

QString quoted(const QString &name)
{
    // Inside a quoted SQL name a quote is written twice: a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The table's columns in their own order; only those named when any are.
QStringList columnsToRead(const QString &table, const std::shared_ptr<platform::ado::Connection> &connection,
                          const QStringList &only)
{
    const QStringList all =
        platform::ado::ColumnNames(connection, QStringLiteral("SELECT * FROM ") + quoted(table));
    QStringList named;
    // Walking the table's own list, not the wanted one, keeps the table's order and spelling.
    for (const QString &name : all) {
        if (only.contains(name, Qt::CaseInsensitive))
            named << name;
    }
    // Nothing is left when no names were given, but also when none of them exists; both read the
    // whole table.
    return named.isEmpty() ? all : named;
}

qint64 countRows(const QString &table, const std::shared_ptr<platform::ado::Connection> &connection)
{
    qint64 rows = 0;
    platform::ado::ReadEachRow(connection, QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table), {},
                               [&](const QList<Value> &row) { rows = row.at(0).toLongLong(); });
    return rows;
}

// A key as the import stores it, a whole number, without a conversion.
bool keyOf(const Value &value, qint64 &key)
{
    // Other types are converted, and ok tells whether that worked. A row whose key does not
    // convert stays out of the index.
    switch (value.typeId()) {
    case QMetaType::Int:
        key = value.toInt();
        return true;
    case QMetaType::LongLong:
        key = value.toLongLong();
        return true;
    default: {
        bool ok = false;
        key = value.toLongLong(&ok);
        return ok;
    }
    }
}

} // namespace

void FamilyTable::load(const QString &table, const std::shared_ptr<platform::ado::Connection> &connection,
                       const QStringList &keys, const QStringList &only)
{
    m_columns = columnsToRead(table, connection, only);
    const int width = int(m_columns.size());
    m_byName.clear();
    QStringList items;
    for (int c = 0; c < width; ++c) {
        m_byName.insert(m_columns.at(c), c);
        m_byName.insert(m_columns.at(c).toLower(), c);
        items << quoted(m_columns.at(c));
    }
    // Counted beforehand so that a column gets its full size once, when its first value turns up.
    m_rows = int(countRows(table, connection));
    m_cells.assign(size_t(width), {});
    // One pass, row by row: the table is never held twice.
    const QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid");
    // Rows come by rowid, and this number is what the indexes and callers use for a row.
    int row = 0;
    platform::ado::ReadEachRow(connection, sql, {}, [&](const QList<Value> &values) {
        // The cells have room for the counted rows only, so a row beyond them is dropped.
        if (row >= m_rows)
            return;
        for (int c = 0; c < width; ++c) {
            const Value &v = values.at(c);
            if (v.isNull())
                continue;
            std::vector<Value> &cells = m_cells[size_t(c)];
            if (cells.empty())
                cells.resize(size_t(m_rows));
            cells[size_t(row)] = v;
        }
        ++row;
    });
    // If fewer rows came than were counted, the columns are cut to match: a column holds either no
    // cells or exactly m_rows.
    m_rows = row;
    for (std::vector<Value> &cells : m_cells)
        if (!cells.empty())
            cells.resize(size_t(m_rows));

    m_keys.clear();
    m_keyIndexes.clear();
    m_keyIndexes.reserve(size_t(keys.size()));
    for (const QString &key : keys) {
        // Throws when the key is not among the columns read, even if the table has it and only
        // left it out.
        const int c = requireColumn(key);
        KeyIndex &index = m_keyIndexes.emplace_back();
        // The keys are converted once and kept for the second pass; hasId tells a row without a
        // key from one whose key is 0.
        std::vector<qint64> ids(static_cast<size_t>(m_rows));
        std::vector<char> hasId(static_cast<size_t>(m_rows), 0);
        index.groups.reserve(m_rows);
        // First the size of each group, then each group's place, then the rows.
        for (int r = 0; r < m_rows; ++r) {
            if (!keyOf(value(r, c), ids[size_t(r)]))
                continue;
            hasId[size_t(r)] = 1;
            ++index.groups[ids[size_t(r)]].second;
        }
        // Keys 7, 5, 7 in rows 0 to 2 give sizes 2 and 1. If the hash yields 7 first, its group
        // starts at 0 and that of 5 at 2, and rows becomes 0, 2, 1. The size goes back to 0
        // because the next loop counts it up again as it fills the group.
        int start = 0;
        for (auto it = index.groups.begin(); it != index.groups.end(); ++it) {
            it->first = start;
            start += it->second;
            it->second = 0;
        }
        index.rows.resize(size_t(start));
        for (int r = 0; r < m_rows; ++r) {
            if (!hasId[size_t(r)])
                continue;
            std::pair<int, int> &group = index.groups[ids[size_t(r)]];
            index.rows[size_t(group.first + group.second++)] = r;
        }
        const int number = int(m_keyIndexes.size()) - 1;
        m_keys.insert(m_columns.at(c), number);
        m_keys.insert(key.toLower(), number);
    }
}

int FamilyTable::column(const QString &name) const
{
    // Callers nearly always spell a name as the table does: that costs no
    // lower-cased copy.
    if (const auto it = m_byName.constFind(name); it != m_byName.cend())
        return *it;
    return m_byName.value(name.toLower(), -1);
}

int FamilyTable::requireColumn(const QString &name) const
{
    const int c = column(name);
    if (c < 0)
        throw platform::Error(platform::err::ItemNotFound,
                              QStringLiteral("Item cannot be found in the collection corresponding to the "
                                             "requested name or ordinal."));
    return c;
}

// The column is not checked, so it must be one that requireColumn returned or lie below the number
// of columns.
const Value &FamilyTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows)
        throw platform::Error(
            platform::err::NoCurrentRecord,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    // Static, so that the returned reference stays valid for a column without cells.
    static const Value null;
    const std::vector<Value> &cells = m_cells[size_t(column)];
    return cells.empty() ? null : cells[size_t(row)];
}

QString FamilyTable::text(int row, const QString &name) const
{
    const Value &v = value(row, requireColumn(name));
    return v.isNull() ? QString() : v.toString();
}

// The key indexes are not rebuilt: after a change to a key column, rowsWith still answers by the
// loaded values.
void FamilyTable::setValue(int row, const QString &name, const Value &v)
{
    // Column and row are both checked before anything changes; value is called just for the error
    // it throws on a bad row.
    const int c = requireColumn(name);
    (void)value(row, c);
    std::vector<Value> &cells = m_cells[size_t(c)];
    // A column without cells already reads as Null, so storing Null needs no memory.
    if (cells.empty()) {
        if (v.isNull())
            return;
        cells.resize(size_t(m_rows));
    }
    cells[size_t(row)] = v;
}

// A column that was not given to load as a key yields an empty list, not an error, just like a key
// that no row holds.
RowList FamilyTable::rowsWith(const QString &keyColumn, qint64 key) const
{
    auto number = m_keys.constFind(keyColumn);
    if (number == m_keys.cend())
        number = m_keys.constFind(keyColumn.toLower());
    if (number == m_keys.cend())
        return {};
    const KeyIndex &index = m_keyIndexes[size_t(*number)];
    const auto group = index.groups.constFind(key);
    if (group == index.groups.cend())
        return {};
    const int *first = index.rows.data() + group->first;
    return {first, first + group->second};
}

int FamilyTable::firstRowWith(const QString &keyColumn, qint64 key) const
{
    const RowList rows = rowsWith(keyColumn, key);
    return rows.isEmpty() ? -1 : rows.first();
}

// The keys named here are what the lookups of FamilyTables rely on. A list in only that names some
// columns of a table must include its keys too, or load throws.
void FamilyTables::load(const std::shared_ptr<platform::ado::Connection> &connection,
                        const FamilyColumns &only)
{
    Indi.load(QStringLiteral("Indi"), connection, {QStringLiteral("Id"), QStringLiteral("FAMC")}, only.Indi);
    Fam.load(QStringLiteral("Fam"), connection, {QStringLiteral("Id")}, only.Fam);
    Fam2Child.load(QStringLiteral("Fam2Child"), connection,
                   {QStringLiteral("FamId"), QStringLiteral("ChildId")}, only.Fam2Child);
    Spouse2Fam.load(QStringLiteral("Spouse2Fam"), connection, {QStringLiteral("SpouseId")}, only.Spouse2Fam);
    WebAddr.load(QStringLiteral("WebAddr"), connection, {QStringLiteral("Id")}, only.WebAddr);
    Pic2Person.load(QStringLiteral("Pic2Person"), connection,
                    {QStringLiteral("PersId"), QStringLiteral("PicId")}, only.Pic2Person);
}

} // namespace family
