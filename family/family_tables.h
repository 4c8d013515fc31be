#pragma once

// The family's tables read once per build into memory, with the lookups
// the page writers make for every person: by id, by family, by spouse.

#include "platform/ado/ado.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace family {

using platform::ado::Value;

// Rows of a table, in table order: a view into the table's key index, valid
// as long as the table is loaded.
class RowList {
public:
    RowList() = default;
    RowList(const int *begin, const int *end) : m_begin(begin), m_end(end) {}

    const int *begin() const { return m_begin; }
    const int *end() const { return m_end; }
    qsizetype size() const { return m_end - m_begin; }
    bool isEmpty() const { return m_begin == m_end; }
    int first() const { return *m_begin; }
    int at(qsizetype i) const { return m_begin[i]; }
    int operator[](qsizetype i) const { return m_begin[i]; }
    QList<int> toList() const { return QList<int>(m_begin, m_end); }
    operator QList<int>() const { return toList(); }
    friend bool operator==(const RowList &a, const RowList &b) { return a.toList() == b.toList(); }

private:
    const int *m_begin = nullptr;
    const int *m_end = nullptr;
};

// All rows of one table, in the order the table gives them.
class FamilyTable {
public:
    // Reads every row; `keys` are the columns rows can be looked up by.
    // Only the columns named, when any are, so that a walk or a site need
    // not read a whole table; a name the table does not have is passed over
    // (reading it later gives 3265, as from a whole table).
    void load(const QString &table, const std::shared_ptr<platform::ado::Connection> &connection,
              const QStringList &keys = {}, const QStringList &only = {});

    int rowCount() const { return m_rows; }
    const QStringList &columns() const { return m_columns; }
    // The column's number, letter case ignored; -1 when the table has none.
    int column(const QString &name) const;
    // The same, but 3265 (item not found) when the table has none.
    int requireColumn(const QString &name) const;

    const Value &value(int row, int column) const;
    Value value(int row, const QString &name) const { return value(row, requireColumn(name)); }
    // "" for Null.
    QString text(int row, const QString &name) const;
    bool isNull(int row, const QString &name) const { return value(row, name).isNull(); }
    // Changes the copy in memory only (for a column the build also writes).
    void setValue(int row, const QString &name, const Value &value);

    // The rows whose key column holds the number, in table order.
    RowList rowsWith(const QString &keyColumn, qint64 key) const;
    // The first of them, or -1.
    int firstRowWith(const QString &keyColumn, qint64 key) const;

private:
    QStringList m_columns;
    QHash<QString, int> m_byName;
    // By column, then row; a column without any value holds no cells (most
    // of Indi's fact columns), so a large family costs little memory.
    std::vector<std::vector<Value>> m_cells;
    int m_rows = 0;
    // A key column's rows grouped by key, each group in table order, with
    // where each key's group begins and how long it is: no list per key.
    struct KeyIndex {
        std::vector<int> rows;
        QHash<qint64, std::pair<int, int>> groups;
    };
    std::vector<KeyIndex> m_keyIndexes;
    // Under the table's spelling and lower-cased.
    QHash<QString, int> m_keys;
};

// The columns to read of each table; an empty list reads all of them.
struct FamilyColumns {
    QStringList Indi;
    QStringList Fam;
    QStringList Fam2Child;
    QStringList Spouse2Fam;
    QStringList WebAddr;
    QStringList Pic2Person;
};

// Indi, Fam, Fam2Child, Spouse2Fam, WebAddr and Pic2Person of the open
// family file.
struct FamilyTables {
    FamilyTable Indi;       // by Id, FAMC
    FamilyTable Fam;        // by Id
    FamilyTable Fam2Child;  // by FamId, ChildId
    FamilyTable Spouse2Fam; // by SpouseId
    FamilyTable WebAddr;    // by Id
    FamilyTable Pic2Person; // by PersId, PicId

    void load(const std::shared_ptr<platform::ado::Connection> &connection, const FamilyColumns &only = {});

    // -1 when there is none.
    int indiRow(qint64 id) const { return Indi.firstRowWith(QStringLiteral("Id"), id); }
    int famRow(qint64 id) const { return Fam.firstRowWith(QStringLiteral("Id"), id); }
    int webAddrRow(qint64 id) const { return WebAddr.firstRowWith(QStringLiteral("Id"), id); }
    // Fam2Child rows of a family, in table order.
    RowList childRowsOf(qint64 famId) const { return Fam2Child.rowsWith(QStringLiteral("FamId"), famId); }
    // Fam2Child rows naming the person as a child.
    RowList parentRowsOf(qint64 childId) const
    {
        return Fam2Child.rowsWith(QStringLiteral("ChildId"), childId);
    }
    // Spouse2Fam rows of a spouse, in table order.
    RowList familyRowsOf(qint64 spouseId) const
    {
        return Spouse2Fam.rowsWith(QStringLiteral("SpouseId"), spouseId);
    }
    // Indi rows whose FAMC is the family.
    RowList childrenByFamc(qint64 famId) const { return Indi.rowsWith(QStringLiteral("FAMC"), famId); }
    RowList picturesOf(qint64 persId) const { return Pic2Person.rowsWith(QStringLiteral("PersId"), persId); }
    RowList personsOn(qint64 picId) const { return Pic2Person.rowsWith(QStringLiteral("PicId"), picId); }
};

} // namespace family

// The site's generators name the tables in their own namespace.
namespace site {
using family::FamilyColumns;
using family::FamilyTable;
using family::FamilyTables;
using platform::ado::Value;
} // namespace site
