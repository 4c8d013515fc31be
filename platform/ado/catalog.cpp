#include "platform/ado/ado.h"
#include "platform/ado/ado_p.h"

#include <QFileInfo>
#include <QHash>

namespace platform::ado {

using detail::fail;
using detail::quoteIdent;
using detail::quoteText;

namespace detail {
// Both are defined in connection.cpp and open the handle with creation allowed. Unlike
// Connection::open they install no key triggers, which a database without tables does not need;
// appendTable adds them table by table.
void openNew(Connection &connection, const QString &path);
void openNewInMemory(Connection &connection);
} // namespace detail

namespace {

// Names with these prefixes are neither listed, found nor accepted for new tables. The first
// prefix is reserved by SQLite itself, the second covers the scratch table that rebuild creates.
bool hiddenName(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("kvx_"), Qt::CaseInsensitive);
}

// Uses the same case-blind comparison as the KVTEXT collation falls back on, so 'Name' and 'NAME'
// are one item.
bool sameName(const QString &a, const QString &b)
{
    return detail::compareText(a, b) == 0;
}

// The name is also the record of the rule: tableMeta looks for the 'i' trigger to learn whether
// empty text is refused, and setAllowZeroLength drops both by name. A change of the format would
// leave the triggers in existing files unrecognized.
QString triggerName(const QString &table, const QString &column, char when)
{
    return QStringLiteral("kvx_aze:%1:%2:%3").arg(table, column, QString(QLatin1Char(when)));
}

// Index names share one namespace across the whole database, so the table name goes in front:
// index 'Name' of 'Person' is stored as 'Person__Name', and 'Firm' can have a 'Name' too.
// tableMeta strips the prefix again.
QString indexSqlName(const QString &table, const QString &index)
{
    return table + QStringLiteral("__") + index;
}

// Refuses '' on insert and on update of this column. NULL passes, because NULL = '' is not true,
// and so does an update of other columns in a row that already holds ''. The text after KVX3315:
// is what failSqlite cuts out of the engine's message to name the field, so marker and format must
// match there.
QStringList emptyTextTriggers(const QString &table, const QString &column)
{
    const QString when =
        QStringLiteral("WHEN NEW.%1 = '' BEGIN SELECT RAISE(ABORT, %2); END")
            .arg(quoteIdent(column), quoteText(QStringLiteral("KVX3315:%1.%2").arg(table, column)));
    return {
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 %3")
            .arg(quoteIdent(triggerName(table, column, 'i')), quoteIdent(table), when),
        QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 %4")
            .arg(quoteIdent(triggerName(table, column, 'u')), quoteIdent(column), quoteIdent(table), when)};
}

// Builds the column part shared by CREATE TABLE and ALTER TABLE ADD COLUMN. The order of the cases
// matters: an automatic column returns first, since SQLite accepts AUTOINCREMENT only directly
// behind the column's own PRIMARY KEY.
QString columnSql(const ColumnDef &column, bool primaryKey)
{
    QString sql = quoteIdent(column.name) + QLatin1Char(' ') + detail::declaredType(column, primaryKey);
    if (column.autoIncrement)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    // ADD COLUMN accepts NOT NULL only together with a default that is not NULL; the 0 also fills
    // the rows that already exist.
    if (column.type == DataType::Boolean)
        return sql + QStringLiteral(" NOT NULL DEFAULT 0");
    // SQLite lets NULL into a primary key that is not an INTEGER rowid unless the column forbids
    // it.
    if (primaryKey)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

// keepCaseBlindKeys finds these triggers by their first eight characters, 'kvx_key:', so the
// prefix there must change together with this one.
QString keyTriggerName(const QString &table, const QString &column, char when)
{
    return QStringLiteral("kvx_key:%1:%2:%3").arg(table, column, QString(QLatin1Char(when)));
}

// The file declares no collation of ours, so that any SQLite tool reads it;
// a unique text key still refuses a value that differs in case only, on
// our connections. Temporary triggers live with the connection, not in the file.
QStringList caseBlindKeyTriggers(const QString &table, const QString &column)
{
    const QString on = QStringLiteral(" ON main.") + quoteIdent(table) + QLatin1Char(' ');
    // Looks for another row whose key equals the new one under KVTEXT: with 'Anna' stored,
    // inserting 'ANNA' aborts with the KVX3022: marker that failSqlite turns into a duplicate key
    // error. A NULL key equals nothing and passes, as it does in a unique index.
    const auto clash = [&](const QString &otherRows) {
        return QStringLiteral("WHEN EXISTS (SELECT 1 FROM main.%1 WHERE %2 = NEW.%2 COLLATE KVTEXT")
                   .arg(quoteIdent(table), quoteIdent(column)) +
               otherRows + QStringLiteral(") BEGIN SELECT RAISE(ABORT, ") +
               quoteText(QStringLiteral("KVX3022:%1.%2").arg(table, column)) + QStringLiteral("); END");
    };
    // The update trigger leaves out the row being changed, so that 'anna' can become 'Anna' in
    // place; an insert has no such row to leave out.
    return {QStringLiteral("CREATE TEMP TRIGGER ") + quoteIdent(keyTriggerName(table, column, 'i')) +
                QStringLiteral(" BEFORE INSERT") + on + clash(QString()),
            QStringLiteral("CREATE TEMP TRIGGER ") + quoteIdent(keyTriggerName(table, column, 'u')) +
                QStringLiteral(" BEFORE UPDATE OF ") + quoteIdent(column) + on +
                clash(QStringLiteral(" AND rowid <> OLD.rowid"))};
}

// Kept apart because rebuild takes the two halves from different names: the table from the scratch
// name, the rest from the final one.
struct TableSql {
    QString create;
    QStringList after; // indexes and triggers
};

// Returns the first match regardless of case, or -1. tableSql relies on it being the first to
// detect duplicates.
int columnIndex(const QList<ColumnDef> &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (sameName(columns.at(i).name, name))
            return i;
    }
    return -1;
}

// Checks a whole table definition and turns it into SQL without touching the database, so a bad
// definition fails before anything has changed. The checks throw; what is returned has unique
// column and index names, at most one automatic column and at most one primary key.
TableSql tableSql(const QString &name, const QList<ColumnDef> &columns, const QList<IndexDef> &indexes)
{
    if (columns.isEmpty())
        fail(detail::GeneralError, QStringLiteral("The table '%1' needs at least one field.").arg(name));
    for (int i = 0; i < columns.size(); ++i) {
        // A column that is found at an earlier place than its own is a repetition: in Id, Name, id
        // the third one is found at 0 instead of 2.
        if (columnIndex(columns, columns.at(i).name) != i)
            fail(err::FieldDefinedTwice,
                 QStringLiteral("Field '%1' is defined more than once.").arg(columns.at(i).name));
    }
    int autoColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).autoIncrement) {
            // Fails on the second automatic column as well as on one of another type, since only
            // an integer key can be SQLite's rowid.
            if (autoColumn >= 0 || columns.at(i).type != DataType::Integer)
                fail(err::NotSupported,
                     QStringLiteral("Only one long integer field can be numbered automatically."));
            autoColumn = i;
        }
    }
    int keyColumn = -1;
    QStringList names;
    for (const IndexDef &index : indexes) {
        const int column = columnIndex(columns, index.column);
        if (column < 0)
            fail(err::ItemNotFound,
                 QStringLiteral("Item '%1' not found in this collection.").arg(index.column));
        for (const QString &seen : names) {
            if (sameName(seen, index.name))
                fail(detail::IndexExists, QStringLiteral("The index '%1' already exists.").arg(index.name));
        }
        names << index.name;
        if (index.primaryKey) {
            if (keyColumn >= 0)
                fail(detail::IndexExists,
                     QStringLiteral("The table '%1' already has a primary key.").arg(name));
            keyColumn = column;
        }
    }

    TableSql sql;
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << columnSql(columns.at(i), i == keyColumn);
    // A table has room for one PRIMARY KEY. With an automatic column that place is already taken
    // inside the column's own definition, so a key on another column is made a unique index
    // further down.
    if (keyColumn >= 0 && keyColumn != autoColumn && autoColumn < 0)
        parts << QStringLiteral("PRIMARY KEY(%1)").arg(quoteIdent(columns.at(keyColumn).name));
    sql.create =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(name), parts.join(QStringLiteral(", ")));

    for (const IndexDef &index : indexes) {
        const int column = columnIndex(columns, index.column);
        // Skips what the CREATE TABLE already provides: the automatic column is the rowid and
        // needs no index, and a PRIMARY KEY clause brings its own. With automatic Id and a primary
        // key on Code, only Code reaches the statement below, as UNIQUE.
        if (column == autoColumn || (index.primaryKey && autoColumn < 0))
            continue;
        const bool unique = index.unique || index.primaryKey;
        sql.after << QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                         .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                              quoteIdent(indexSqlName(name, index.name)), quoteIdent(name),
                              quoteIdent(columns.at(column).name));
    }
    for (const ColumnDef &column : columns) {
        if (detail::isText(column.type) && !column.allowZeroLength)
            sql.after << emptyTextTriggers(name, column.name);
    }
    return sql;
}

// Stops at the first statement that throws. The ones before it stay in force unless a Savepoint of
// the caller takes them back.
void execAll(Connection::Impl &connection, const QStringList &statements)
{
    for (const QString &statement : statements)
        connection.exec(statement);
}

// Every public operation fetches its connection here, so a missing or closed one is reported as
// ObjectClosed before any SQL is built.
Connection::Impl &connectionOf(const std::shared_ptr<Connection> &connection)
{
    if (!connection)
        fail(err::ObjectClosed, QStringLiteral("The catalog has no active connection."));
    Connection::Impl &impl = *connection->impl();
    impl.requireOpen();
    return impl;
}

// Returns the highest number given out so far, or 0 when none is recorded. The name is compared
// exactly, so it must be the stored spelling.
qint64 sequenceOf(Connection::Impl &connection, const QString &table)
{
    // SQLite creates sqlite_sequence only with the first AUTOINCREMENT table; selecting from it
    // earlier would be an error, not an empty result.
    auto exists = connection.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
    if (!exists.step())
        return 0;
    auto stmt = connection.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
    stmt.bind(1, table);
    return stmt.step() ? sqlite3_column_int64(stmt.get(), 0) : 0;
}

// Create new, copy, drop, rename, recreate indexes and triggers: one unit.
// `sources` names the old column each new one is copied from.
void rebuild(Connection::Impl &connection, const detail::TableMeta &meta, const QList<ColumnDef> &columns,
             const QStringList &sources, const QList<IndexDef> &indexes)
{
    // The kvx_ prefix keeps the scratch table out of tableNames and storedTableName, and keeps
    // users from taking its name.
    const QString temporary = QStringLiteral("kvx_rebuild_") + meta.name;
    const TableSql final = tableSql(meta.name, columns, indexes);
    // Only the create statement of this one runs, and only the indexes and triggers of the other,
    // so that those carry the final table name from the start.
    const TableSql scratch = tableSql(temporary, columns, indexes);
    bool keepsAuto = false;
    for (const ColumnDef &column : columns)
        keepsAuto = keepsAuto || column.autoIncrement;

    detail::Savepoint savepoint(connection);
    // Has to be read before the DROP, which deletes the table's row from sqlite_sequence.
    const qint64 sequence = meta.autoIncrement ? sequenceOf(connection, meta.name) : 0;
    connection.exec(scratch.create);
    QStringList into, from;
    // Without an automatic column the rowid is copied by hand, so each row keeps its number;
    // otherwise the automatic column is the rowid and travels with the other columns.
    if (!keepsAuto) {
        into << QStringLiteral("rowid");
        from << QStringLiteral("rowid");
    }
    for (int i = 0; i < columns.size(); ++i) {
        // The two lists run in parallel. An empty source leaves the column out of the copy, so it
        // gets its default or NULL.
        if (sources.at(i).isEmpty())
            continue;
        into << quoteIdent(columns.at(i).name);
        from << quoteIdent(sources.at(i));
    }
    // The empty-text and key triggers do not exist on the scratch table yet, so old rows that
    // break those rules are carried over. NOT NULL and the PRIMARY KEY do apply, and a violation
    // undoes the whole rebuild.
    connection.exec(QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4")
                        .arg(quoteIdent(temporary), into.join(QLatin1Char(',')), from.join(QLatin1Char(',')),
                             quoteIdent(meta.name)));
    connection.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(meta.name)));
    connection.exec(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(temporary), quoteIdent(meta.name)));
    // Can run only after the old table is gone, since its indexes held the same names until then.
    // A unique index fails here when the copied rows hold duplicates.
    execAll(connection, final.after);
    // Dropping the old table took its temporary triggers along, so they are made anew for the
    // renamed one.
    connection.keepCaseBlindKeys(meta.name);
    // The copy knows only the rows that are left. If numbers up to 9 were given out and rows 6 to
    // 9 deleted, the copy records 5, max(5, 9) restores 9, and the next row gets 10.
    if (keepsAuto && sequence > 0) {
        // Numbers given out before stay used, also after the copy.
        auto update =
            connection.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
        update.bind(1, sequence);
        update.bind(2, meta.name);
        update.step();
        // With no row to update, the number is inserted instead, or numbering would start again
        // from what the table holds.
        if (sqlite3_changes(connection.db) == 0) {
            auto insert =
                connection.prepare(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(?, ?)"));
            insert.bind(1, meta.name);
            insert.bind(2, sequence);
            insert.step();
        }
    }
    savepoint.release();
}

QList<ColumnDef> definitions(const detail::TableMeta &meta)
{
    QList<ColumnDef> columns;
    for (const detail::ColumnMeta &column : meta.columns)
        columns << column.def;
    return columns;
}

// Maps each column to the old one of the same name, for rebuilds that add or rename nothing.
QStringList sameSources(const QList<ColumnDef> &columns)
{
    QStringList sources;
    for (const ColumnDef &column : columns)
        sources << column.name;
    return sources;
}

int indexOfIndex(const QList<IndexDef> &indexes, const QString &name)
{
    for (int i = 0; i < indexes.size(); ++i) {
        if (sameName(indexes.at(i).name, name))
            return i;
    }
    return -1;
}

[[noreturn]] void missingItem(const QString &name)
{
    fail(err::ItemNotFound, QStringLiteral("Item '%1' not found in this collection.").arg(name));
}

} // namespace

// --- catalog reads on the connection ---

std::optional<QString> Connection::Impl::storedTableName(const QString &name)
{
    // Hidden tables count as absent, which keeps them out of reach of every lookup by name,
    // deleteTable included.
    if (hiddenName(name))
        return std::nullopt;
    // NOCASE folds only A to Z, as SQLite does for its own table names. The result is the stored
    // spelling, which callers use from then on for trigger and index names.
    auto stmt = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? "
                                       "COLLATE NOCASE"),
                        true);
    stmt.bind(1, name);
    if (!stmt.step())
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
}

detail::TableMeta Connection::Impl::tableMeta(const QString &name)
{
    const std::optional<QString> stored = storedTableName(name);
    if (!stored)
        missingItem(name);
    detail::TableMeta meta;
    meta.name = *stored;

    QString createSql;
    QHash<QString, bool> triggers; // folded trigger names
    QStringList indexOrder;
    {
        auto stmt = prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? "
                                           "COLLATE NOCASE ORDER BY rowid"));
        stmt.bind(1, meta.name);
        while (stmt.step()) {
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
            const QString objectName =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1)));
            if (type == QLatin1String("table"))
                createSql =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 2)));
            else if (type == QLatin1String("trigger"))
                triggers.insert(detail::foldKey(objectName), true);
            else if (type == QLatin1String("index"))
                indexOrder << objectName;
        }
    }
    const bool autoIncrement = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);

    auto info = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(meta.name)));
    QString rowidAlias;
    int keyCount = 0;
    while (info.step()) {
        detail::ColumnMeta column;
        column.def.name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
        column.declared =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 2)));
        column.def.type = detail::typeFromDeclared(column.declared);
        column.notNull = sqlite3_column_int(info.get(), 3) != 0;
        column.hasDefault = sqlite3_column_type(info.get(), 4) != SQLITE_NULL;
        if (column.hasDefault)
            column.defaultText =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 4)));
        column.primaryKey = sqlite3_column_int(info.get(), 5) != 0;
        if (column.primaryKey) {
            ++keyCount;
            // Only a key declared exactly INTEGER becomes another name for the rowid; INT, for
            // instance, does not.
            if (column.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                rowidAlias = column.def.name;
        }
        // The flag is not stored anywhere else: text may be empty unless the insert trigger
        // exists. The name is folded on both sides to find it whatever its case.
        if (detail::isText(column.def.type)) {
            column.def.allowZeroLength =
                !triggers.contains(detail::foldKey(triggerName(meta.name, column.def.name, 'i')));
        }
        meta.columns << column;
    }
    // In a key of several columns none of them is the rowid, even if one is declared INTEGER.
    if (keyCount != 1)
        rowidAlias.clear();
    for (detail::ColumnMeta &column : meta.columns) {
        if (!rowidAlias.isEmpty() && column.def.name == rowidAlias) {
            column.def.autoIncrement = autoIncrement;
            meta.autoIncrement = autoIncrement;
            meta.indexes << IndexDef{column.def.name, column.def.name, true, true};
        }
    }

    QHash<QString, std::pair<bool, QString>> listed; // name -> unique, origin
    {
        auto list = prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdent(meta.name)));
        while (list.step()) {
            const QString indexName =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 1)));
            const bool unique = sqlite3_column_int(list.get(), 2) != 0;
            const QString origin =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 3)));
            listed.insert(indexName, {unique, origin});
        }
    }
    const QString prefix = meta.name + QStringLiteral("__");
    QList<IndexDef> others;
    for (const QString &sqlName : indexOrder) {
        if (!listed.contains(sqlName))
            continue;
        auto columns = prepare(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdent(sqlName)));
        if (!columns.step())
            continue;
        const QString column =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns.get(), 2)));
        const auto [unique, origin] = listed.value(sqlName);
        IndexDef index;
        index.column = column;
        index.unique = unique;
        index.primaryKey = origin == QLatin1String("pk");
        // Indexes that come from a PRIMARY KEY or UNIQUE clause have only a generated name, so the
        // column's name is shown instead. For others the prefix is cut: with table 'Person' the
        // first 8 characters go, and 'Person__Name' becomes 'Name'. An index made by another tool
        // keeps its full name.
        if (index.primaryKey || origin == QLatin1String("u"))
            index.name = column;
        else if (sqlName.startsWith(prefix, Qt::CaseInsensitive))
            index.name = sqlName.mid(prefix.size());
        else
            index.name = sqlName;
        // The primary key is put first; the others follow in order of creation.
        if (index.primaryKey)
            meta.indexes.prepend(index);
        else
            others << index;
    }
    meta.indexes << others;
    return meta;
}

// Drops the key triggers and creates them again from the present schema, for one table or, without
// an argument, for the whole database as Connection::open needs it. Starting over covers added,
// removed and changed keys alike. Rows already stored are not checked.
void Connection::Impl::keepCaseBlindKeys(const std::optional<QString> &table)
{
    const auto oneTable = [&](const char *column) {
        return table ? QStringLiteral(" AND %1 = ? COLLATE NOCASE").arg(QLatin1String(column)) : QString();
    };
    // Names are collected first and the statement closed before anything is dropped, since SQLite
    // refuses to drop schema objects while a read of the schema is still running.
    QStringList stale;
    {
        auto stmt = prepare(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' "
                                           "AND substr(name, 1, 8) = 'kvx_key:'") +
                            oneTable("tbl_name"));
        if (table)
            stmt.bind(1, *table);
        while (stmt.step())
            stale << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    }
    for (const QString &name : stale)
        exec(QStringLiteral("DROP TRIGGER temp.") + quoteIdent(name));

    QList<std::pair<QString, QString>> keys;
    {
        // Lists the columns that alone make up a unique index, including the one behind a PRIMARY
        // KEY clause. Indexes over several columns are left out because the trigger compares a
        // single value.
        auto stmt = prepare(QStringLiteral("SELECT m.name, c.name, c.type FROM sqlite_master AS m "
                                           "JOIN pragma_index_list(m.name) AS i "
                                           "JOIN pragma_index_info(i.name) AS k "
                                           "JOIN pragma_table_info(m.name) AS c ON c.cid = k.cid "
                                           "WHERE m.type = 'table' AND i.\"unique\" "
                                           "AND (SELECT count(*) FROM pragma_index_info(i.name)) = 1") +
                            oneTable("m.name"));
        if (table)
            stmt.bind(1, *table);
        while (stmt.step()) {
            const auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), column)));
            };
            // Other types have no case to ignore; the unique index is enough for them.
            if (!hiddenName(text(0)) && detail::isText(detail::typeFromDeclared(text(2))))
                keys.append({text(0), text(1)});
        }
    }
    for (const auto &[keyTable, column] : keys)
        execAll(*this, caseBlindKeyTriggers(keyTable, column));
}

// --- Catalog ---

namespace {

// Marks the file as ours and, on a disk, makes it a database file at once.
void markAsOurs(Connection &connection)
{
    connection.impl()->exec(QStringLiteral("PRAGMA application_id = 1263946834"));
}

} // namespace

// Never opens an existing file. An empty path skips the check here and is refused as invalid by
// openHandle.
std::shared_ptr<Connection> Catalog::createDatabase(const QString &path)
{
    // A link counts as there even when what it points to is not.
    if (!path.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        fail(err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path));
    auto connection = Connection::create();
    detail::openNew(*connection, path);
    markAsOurs(*connection);
    return connection;
}

std::shared_ptr<Connection> Catalog::createInMemory()
{
    auto connection = Connection::create();
    detail::openNewInMemory(*connection);
    markAsOurs(*connection);
    return connection;
}

// Lists tables in order of creation. A table that went through rebuild counts as newly created and
// moves to the end.
QStringList Catalog::tableNames() const
{
    Connection::Impl &connection = connectionOf(m_connection);
    auto stmt = connection.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    QStringList names;
    while (stmt.step()) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
        if (!hiddenName(name))
            names << name;
    }
    return names;
}

bool Catalog::hasTable(const QString &name) const
{
    return connectionOf(m_connection).storedTableName(name).has_value();
}

// The name is checked first, then the definition, and only then is anything written. A table thus
// appears with all its indexes and triggers or not at all.
void Catalog::appendTable(const TableDef &table)
{
    Connection::Impl &connection = connectionOf(m_connection);
    if (hiddenName(table.name) || table.name.isEmpty())
        fail(err::NotSupported, QStringLiteral("'%1' cannot be the name of a table.").arg(table.name));
    if (connection.storedTableName(table.name))
        fail(err::TableExists, QStringLiteral("Table '%1' already exists.").arg(table.name));
    const TableSql sql = tableSql(table.name, table.columns, table.indexes);
    detail::Savepoint savepoint(connection);
    connection.exec(sql.create);
    execAll(connection, sql.after);
    connection.keepCaseBlindKeys(table.name);
    savepoint.release();
}

// One statement is enough: SQLite removes a table's indexes and triggers with it, the temporary
// ones included.
void Catalog::deleteTable(const QString &name)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const std::optional<QString> stored = connection.storedTableName(name);
    if (!stored)
        missingItem(name);
    connection.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(*stored)));
}

// The reference holds the stored spelling and the connection, no description; each call on it
// reads the schema again and fails with ItemNotFound once the table is gone.
TableRef Catalog::table(const QString &name) const
{
    Connection::Impl &connection = connectionOf(m_connection);
    const std::optional<QString> stored = connection.storedTableName(name);
    if (!stored)
        missingItem(name);
    return TableRef(m_connection, *stored);
}

// --- TableRef ---

QList<ColumnDef> TableRef::columns() const
{
    return definitions(connectionOf(m_connection).tableMeta(m_name));
}

QList<IndexDef> TableRef::indexes() const
{
    return connectionOf(m_connection).tableMeta(m_name).indexes;
}

// Needs no rebuild and no new key triggers, as the column has no index yet. Existing rows show
// NULL in it, or 0 for Boolean.
void TableRef::appendColumn(const ColumnDef &column)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    if (columnIndex(definitions(meta), column.name) >= 0)
        fail(err::FieldDefinedTwice,
             QStringLiteral("Field '%1' is defined more than once.").arg(column.name));
    // ADD COLUMN cannot add a primary key, and an automatic column has to be one.
    if (column.autoIncrement)
        fail(err::NotSupported,
             QStringLiteral("An automatically numbered field cannot be added to a table."));
    detail::Savepoint savepoint(connection);
    connection.exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(meta.name), columnSql(column, false)));
    if (detail::isText(column.type) && !column.allowZeroLength)
        execAll(connection, emptyTextTriggers(meta.name, column.name));
    savepoint.release();
}

void TableRef::deleteColumn(const QString &name)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    QList<ColumnDef> columns = definitions(meta);
    const int at = columnIndex(columns, name);
    if (at < 0)
        missingItem(name);
    if (columns.size() == 1)
        fail(err::NotSupported,
             QStringLiteral("The last field of table '%1' cannot be deleted.").arg(meta.name));
    const QString removed = columns.at(at).name;
    columns.removeAt(at);
    QList<IndexDef> indexes;
    // Indexes on the removed column go with it; tableSql would otherwise refuse them for naming an
    // unknown column.
    for (const IndexDef &index : meta.indexes) {
        if (!sameName(index.column, removed))
            indexes << index;
    }
    rebuild(connection, meta, columns, sameSources(columns), indexes);
}

// Replaces only the triggers, so empty text already stored stays. Fields that are not text are
// left alone without an error.
void TableRef::setAllowZeroLength(const QString &column, bool allow)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    const QList<ColumnDef> columns = definitions(meta);
    const int at = columnIndex(columns, column);
    if (at < 0)
        missingItem(column);
    if (!detail::isText(columns.at(at).type))
        return;
    const QString name = columns.at(at).name;
    detail::Savepoint savepoint(connection);
    // Both are dropped in either case, so that calling it twice with the same value does not
    // collide with triggers that exist.
    connection.exec(
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteIdent(triggerName(meta.name, name, 'i'))));
    connection.exec(
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteIdent(triggerName(meta.name, name, 'u'))));
    if (!allow)
        execAll(connection, emptyTextTriggers(meta.name, name));
    savepoint.release();
}

// The copy converts values only as far as SQLite's type affinity does. A change to Boolean fails
// as a whole if the column holds a NULL: the copy passes it on explicitly, so the default 0 does
// not step in.
void TableRef::changeColumnType(const QString &column, DataType type)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    QList<ColumnDef> columns = definitions(meta);
    const int at = columnIndex(columns, column);
    if (at < 0)
        missingItem(column);
    if (columns.at(at).type == type)
        return;
    if (columns.at(at).autoIncrement)
        fail(err::NotSupported, QStringLiteral("An automatically numbered field keeps its type."));
    columns[at].type = type;
    rebuild(connection, meta, columns, sameSources(columns), meta.indexes);
}

void TableRef::appendIndex(const IndexDef &index)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    const QList<ColumnDef> columns = definitions(meta);
    const int at = columnIndex(columns, index.column);
    if (at < 0)
        missingItem(index.column);
    if (indexOfIndex(meta.indexes, index.name) >= 0)
        fail(detail::IndexExists, QStringLiteral("The index '%1' already exists.").arg(index.name));
    // SQLite cannot add a primary key to an existing table. If there is one already, tableSql
    // refuses the second before the rebuild starts.
    if (index.primaryKey) {
        QList<IndexDef> indexes = meta.indexes;
        indexes << index;
        rebuild(connection, meta, columns, sameSources(columns), indexes);
        return;
    }
    detail::Savepoint savepoint(connection);
    connection.exec(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                             quoteIdent(indexSqlName(meta.name, index.name)), quoteIdent(meta.name),
                             quoteIdent(columns.at(at).name)));
    // A unique index on a text column calls for key triggers; for any other index this changes
    // nothing.
    connection.keepCaseBlindKeys(meta.name);
    savepoint.release();
}

void TableRef::deleteIndex(const QString &name)
{
    Connection::Impl &connection = connectionOf(m_connection);
    const detail::TableMeta meta = connection.tableMeta(m_name);
    const int at = indexOfIndex(meta.indexes, name);
    if (at < 0)
        missingItem(name);
    const IndexDef index = meta.indexes.at(at);
    const QList<ColumnDef> columns = definitions(meta);
    const int column = columnIndex(columns, index.column);
    // This index is the column's own PRIMARY KEY AUTOINCREMENT, which cannot exist without the
    // key.
    if (column >= 0 && columns.at(column).autoIncrement)
        fail(err::NotSupported, QStringLiteral("The key of an automatically numbered field stays."));
    if (index.primaryKey) {
        QList<IndexDef> indexes = meta.indexes;
        indexes.removeAt(at);
        rebuild(connection, meta, columns, sameSources(columns), indexes);
        return;
    }
    // Only indexes named by indexSqlName can be dropped directly. One that another tool named
    // differently is not found here either, and the rebuild leaves it out while giving the
    // remaining ones prefixed names.
    auto exists = connection.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"));
    exists.bind(1, indexSqlName(meta.name, index.name));
    if (!exists.step()) {
        // Not one of ours (a unique constraint): only a rebuild removes it.
        QList<IndexDef> indexes = meta.indexes;
        indexes.removeAt(at);
        rebuild(connection, meta, columns, sameSources(columns), indexes);
        return;
    }
    const QString sqlName =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(exists.get(), 0)));
    // The statement still stands on its row; as an open read it would make the DROP INDEX fail, so
    // it is released first.
    exists = detail::Stmt();
    detail::Savepoint savepoint(connection);
    connection.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(sqlName)));
    // Without this the triggers of a dropped unique index would go on refusing values that differ
    // in case only.
    connection.keepCaseBlindKeys(meta.name);
    savepoint.release();
}

} // namespace platform::ado
