#pragma once

// Internals shared by the data-access sources; nothing outside platform/ado
// includes this.

#include "platform/ado/ado.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace platform::ado::detail {

// Numbers of the engine that error.h does not name.
constexpr int GeneralError = 3000;
constexpr int FileInUse = 3045;
constexpr int NoTransaction = 3034;
constexpr int NullInRequiredField = 3314;
constexpr int FieldNotUpdatable = 3164;
constexpr int RecordDeleted = 3167;
constexpr int RecordLocked = 3218;
constexpr int ReadOnlyDatabase = 3027;
constexpr int IndexExists = 3375;
constexpr int CancelledByListener = 3426;
constexpr int ParameterCount = 3061;

[[noreturn]] void fail(int number, const QString &description);
[[noreturn]] void failSqlite(sqlite3 *db, int rc, const QString &context = {});

// Copies the database whole into the file open at the descriptor, which
// the engine reaches by nothing but that descriptor: no journal, no other
// file. Returns SQLite's result, with its message set on a failure;
// SQLITE_FULL when the disk had no room.
int copyDatabaseInto(sqlite3 *from, int fd, QString &message);

// A VFS of ours named so: the calls that touch no file go to the system's.
sqlite3_vfs VfsOverSystem(const char *name, int fileSize);

// The VFS that every family file is opened with, registered at the first
// call: the system's files, but the journals, logs and shared memory
// beside the family file are taken only where UsableBeside() says, on the
// descriptor opened, and a journal is made new, never taken over.
const char *FamilyFileVfs();
// Whether what stands under a name of the engine's beside a family file
// may be used: a plain file with no other name, of the user's or of the
// family file owner's.
bool UsableBeside(const struct stat &entry, uid_t familyOwner);
// What the engine opened as the family file of db, looked at on its
// descriptor; false when that is not known.
bool OpenedFamilyFile(sqlite3 *db, struct stat &opened);
// The error's text when the engine's last failure on db was a file beside
// it that was refused, "" otherwise; said once.
QString TakeRefusal(sqlite3 *db);

void registerTextRules(sqlite3 *db);
QString quoteIdent(const QString &name);
QString quoteText(const QString &text);

// One prepared statement; a cached one goes back to its connection's cache
// (reset) instead of being finalized.
class Stmt {
public:
    Stmt() = default;
    Stmt(sqlite3 *db, sqlite3_stmt *stmt, bool *inUse) : m_db(db), m_stmt(stmt), m_inUse(inUse) {}
    Stmt(Stmt &&other) noexcept;
    Stmt &operator=(Stmt &&other) noexcept;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt();

    sqlite3_stmt *get() const { return m_stmt; }
    sqlite3 *db() const { return m_db; }
    void bind(int index, const Value &value); // 1-based
    void bindAll(const QList<Value> &values);
    bool step(); // true for a row, false when done; throws on error
    void reset();

private:
    void release();
    const QByteArray &keep(QByteArray bytes);
    int bindText(int index, QByteArray text);
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool *m_inUse = nullptr; // set for cached statements
    // Bound values the engine reads in place, until the bindings are cleared.
    std::vector<QByteArray> m_bound;
};

struct CachedStatement {
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;
};

// The column types as our CREATE TABLE writes them, and back.
QString declaredType(const ColumnDef &column, bool primaryKey);
DataType typeFromDeclared(const QString &declared);
bool isText(DataType type);

// A value made fit for a column, as the engine converts it on writing
// (3421 when it cannot be converted).
Value coerce(const Value &value, DataType type);
// A column value as the layer presents it.
Value readColumn(sqlite3_stmt *stmt, int column, DataType type, bool typed);
QString dateText(const QDateTime &value);
QDateTime parseDate(const QString &text);

// Case folding shared by the collation, like(), Find and Sort.
int compareText(const QString &a, const QString &b);
QString foldKey(const QString &text);

// Null first, text ignoring case, numbers and dates by value, false before true.
int compareValues(const Value &a, const Value &b, DataType type, bool typed);

struct ColumnMeta {
    ColumnDef def;
    QString declared;
    bool notNull = false;
    bool primaryKey = false;
    bool hasDefault = false;
    QString defaultText;
};

struct TableMeta {
    QString name; // as stored
    QList<ColumnMeta> columns;
    QList<IndexDef> indexes;
    bool autoIncrement = false;
};

// Stands in a row for a long binary value that stays in the file until it
// is asked for (by rowid).
struct LazyBlob {
    qint64 size = 0;
};
bool isLazy(const Value &value);

} // namespace platform::ado::detail

Q_DECLARE_METATYPE(platform::ado::detail::LazyBlob)

namespace platform::ado {

struct Connection::Impl {
    sqlite3 *db = nullptr;
    QString path;
    std::vector<Recordset *> recordsets; // open on this connection
    QHash<QString, detail::CachedStatement> cache;
    int savepointSerial = 0;
    std::vector<std::function<void()>> beforeCommit; // of the open transaction

    ~Impl();
    void requireOpen() const;
    detail::Stmt prepare(const QString &sql, bool cached = false);
    // Takes a statement prepared from the whole of sql into the cache.
    detail::Stmt keep(const QString &sql, sqlite3_stmt *stmt);
    void exec(const QString &sql);
    void closeHandle();

    // Catalog reads, kvx_/sqlite_ objects hidden.
    std::optional<QString> storedTableName(const QString &name);
    detail::TableMeta tableMeta(const QString &name); // 3265 when missing
    // Sets up the case-blind check of the unique text keys of one table, or
    // of every table; called whenever a table's keys may have changed.
    void keepCaseBlindKeys(const std::optional<QString> &table = std::nullopt);
};

namespace detail {

// Runs a block as one unit that can nest inside a caller's transaction.
class Savepoint {
public:
    explicit Savepoint(Connection::Impl &connection);
    ~Savepoint();
    void release();

private:
    Connection::Impl &m_connection;
    QString m_name;
    bool m_done = false;
};

} // namespace detail

} // namespace platform::ado
