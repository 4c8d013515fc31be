#include "family/family_tables.h"

#include "platform/app/error.h"

namespace family {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

const QList<int> &noRows()
{
    static const QList<int> none;
    return none;
}

} // namespace

void FamilyTable::load(const QString &table, const std::shared_ptr<platform::ado::Connection> &connection,
                       const QStringList &keys, const QStringList &only)
{
    Recordset rst;
    if (only.isEmpty())
        rst.open(table, connection, CursorType::Static, LockType::ReadOnly, Source::Table);
    else
        rst.open(QStringLiteral("SELECT ") + only.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                     table + QStringLiteral(" ORDER BY rowid"),
                 connection, CursorType::Static, LockType::ReadOnly);
    const int width = rst.fieldCount();
    m_columns.clear();
    m_byName.clear();
    for (int c = 0; c < width; ++c) {
        m_columns << rst.fieldName(c);
        m_byName.insert(rst.fieldName(c).toLower(), c);
    }
    m_rows = rst.recordCount();
    m_cells.assign(size_t(width), {});
    for (int row = 0; row < m_rows; ++row) {
        for (int c = 0; c < width; ++c) {
            Value v = rst.valueAt(row, c);
            if (v.isNull())
                continue;
            std::vector<Value> &cells = m_cells[size_t(c)];
            if (cells.empty())
                cells.resize(size_t(m_rows));
            cells[size_t(row)] = std::move(v);
        }
    }
    rst.close();

    m_keys.clear();
    for (const QString &key : keys) {
        const int c = requireColumn(key);
        QHash<qint64, QList<int>> &index = m_keys[key.toLower()];
        for (int row = 0; row < m_rows; ++row) {
            bool ok = false;
            const qint64 id = value(row, c).toLongLong(&ok);
            if (ok)
                index[id].append(row);
        }
    }
}

int FamilyTable::column(const QString &name) const
{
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

const Value &FamilyTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows)
        throw platform::Error(
            platform::err::NoCurrentRecord,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    static const Value null;
    const std::vector<Value> &cells = m_cells[size_t(column)];
    return cells.empty() ? null : cells[size_t(row)];
}

QString FamilyTable::text(int row, const QString &name) const
{
    const Value &v = value(row, requireColumn(name));
    return v.isNull() ? QString() : v.toString();
}

void FamilyTable::setValue(int row, const QString &name, const Value &v)
{
    const int c = requireColumn(name);
    (void)value(row, c);
    std::vector<Value> &cells = m_cells[size_t(c)];
    if (cells.empty()) {
        if (v.isNull())
            return;
        cells.resize(size_t(m_rows));
    }
    cells[size_t(row)] = v;
}

const QList<int> &FamilyTable::rowsWith(const QString &keyColumn, qint64 key) const
{
    const auto index = m_keys.constFind(keyColumn.toLower());
    if (index == m_keys.cend())
        return noRows();
    const auto rows = index->constFind(key);
    return rows == index->cend() ? noRows() : *rows;
}

int FamilyTable::firstRowWith(const QString &keyColumn, qint64 key) const
{
    const QList<int> &rows = rowsWith(keyColumn, key);
    return rows.isEmpty() ? -1 : rows.first();
}

void FamilyTables::load(const std::shared_ptr<platform::ado::Connection> &connection)
{
    Indi.load(QStringLiteral("Indi"), connection, {QStringLiteral("Id"), QStringLiteral("FAMC")});
    Fam.load(QStringLiteral("Fam"), connection, {QStringLiteral("Id")});
    Fam2Child.load(QStringLiteral("Fam2Child"), connection,
                   {QStringLiteral("FamId"), QStringLiteral("ChildId")});
    Spouse2Fam.load(QStringLiteral("Spouse2Fam"), connection, {QStringLiteral("SpouseId")});
    WebAddr.load(QStringLiteral("WebAddr"), connection, {QStringLiteral("Id")});
    Pic2Person.load(QStringLiteral("Pic2Person"), connection,
                    {QStringLiteral("PersId"), QStringLiteral("PicId")});
}

} // namespace family
