#pragma once

// Rows of the genealogy tables as the GEDCOM import fills them: one value per
// column of the table (Null until set), written many rows to a statement
// inside the import's transaction.

#include "platform/ado/ado.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

namespace import {

class GedcomTable;

class GedcomRow {
public:
    GedcomRow() = default;
    explicit GedcomRow(const GedcomTable &table);

    // -1 when the table has no such column.
    int column(const QString &name) const;
    void set(int column, const QVariant &value) { m_values[column] = value; }
    const QVariant &at(int column) const { return m_values[column]; }
    const std::vector<QVariant> &values() const { return m_values; }

private:
    const GedcomTable *m_table = nullptr;
    std::vector<QVariant> m_values;
};

class GedcomTable {
public:
    // The table's columns as the catalog has them now.
    GedcomTable(std::shared_ptr<platform::ado::Connection> connection, const QString &name);

    const QString &name() const { return m_name; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int column(const QString &name) const; // ignoring case; -1 when missing
    GedcomRow newRow() const { return GedcomRow(*this); }

    // Held until enough rows are gathered for one statement; flush() writes
    // the rest. Errors of the database come from add() or flush().
    void add(GedcomRow row);
    void flush();

private:
    std::shared_ptr<platform::ado::Connection> m_connection;
    QString m_name;
    QStringList m_columns;
    QHash<QString, int> m_byName; // the name as spelt and in capitals, to its position
    static constexpr unsigned kCacheSlots = 509;
    mutable std::array<int, kCacheSlots> m_cache;
    std::vector<GedcomRow> m_pending;
};

} // namespace import
