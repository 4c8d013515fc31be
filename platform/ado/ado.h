#pragma once

// The program's data access: connections, catalogs and client-cursor
// recordsets over SQLite family files, with the semantics of the Jet engine
// the program was designed on (case-blind text, Null apart from "",
// "allow empty", auto-increment numbers that are never reused).
//
// The file itself declares no collation of ours, so that any SQLite tool
// reads it: a statement that compares, groups or orders text says
// COLLATE KVTEXT (registered on every connection; LIKE folds case anyway).
// Find and Sort fold case themselves, and unique text keys refuse a value
// that differs from another in case only.

#include "platform/app/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ado {

using Value = QVariant; // the database Null is a null QVariant, and only that

// Numbered as the engine reports field types (1.106 chooses by 205/201/203).
enum class DataType {
    Integer = 3,
    Double = 5,
    Date = 7,
    Boolean = 11,
    BigInt = 20,
    VarWChar = 202,
    LongVarWChar = 203,
    LongVarBinary = 205,
};

enum class CursorType { Static, Keyset }; // both are client cursors
enum class LockType { ReadOnly, Optimistic, BatchOptimistic };
enum class Source { Table, Text };
enum class EditMode { None, InProgress, Add };
enum class Direction { Forward, Backward };
enum class MoveReason {
    First,
    Last,
    Next,
    Previous,
    Move,
    Find,
    Bookmark,
    AddNew,
    CancelUpdate,
    Sort,
    Requery
};

using Bookmark = qint64; // >= 1, never 0; shared by a recordset and its clones
constexpr qint64 PosUnknown = -1;
constexpr qint64 PosBof = -2;
constexpr qint64 PosEof = -3;

class Recordset;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static std::shared_ptr<Connection> create();

    // An existing file only: 3024 when missing, 3044 when its folder is,
    // 3343 when it is not a database. The file is where
    // platform::app::Place::of() says the path leads (another user's link
    // below a shared folder refused, 70); 3045 when the engine's journal or
    // log beside it is another user's or no plain file. For as long as it is
    // open the engine takes nothing else under those names, and a change
    // whose journal's name is taken fails with 3045, nothing changed.
    void open(const QString &path);
    // Closes every recordset still open on this connection.
    void close();
    bool isOpen() const;
    QString path() const;

    // A statement that returns no rows; user text goes in as parameters.
    // Returns the number of rows affected.
    int execute(const QString &sql, const QList<Value> &params = {});

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;
    // Work run in the open transaction just before it commits, in the order
    // given; forgotten when it rolls back. When the work throws, nothing is
    // committed and the transaction stays open for the caller to roll back.
    void beforeCommit(std::function<void()> work);

    // A consistent copy of the open file, made through SQLite's backup API
    // into a file that only takes the path's name once whole, replacing
    // what was there. The path leads where platform::app::Place::of() says.
    // The target may not be the open file itself.
    void backupTo(const QString &path);
    // The same for a path where nothing may be yet: 58 when a file is there,
    // which stays as it was.
    void copyToNew(const QString &path);

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// Reads a statement's rows one at a time, each as the values a recordset
// would hold, and keeps none: one pass over many rows costs no copy of them.
// Throws as Recordset::open does.
void ReadEachRow(const std::shared_ptr<Connection> &connection, const QString &sql,
                 const QList<Value> &params, const std::function<void(const QList<Value> &row)> &each);

// The names of the columns the statement gives, as a recordset would name its
// fields; the statement is not run.
QStringList ColumnNames(const std::shared_ptr<Connection> &connection, const QString &sql);

struct ColumnDef {
    QString name;
    DataType type = DataType::VarWChar;
    bool allowZeroLength = false;
    bool autoIncrement = false;
};

struct IndexDef {
    QString name;
    QString column;
    bool unique = false;
    bool primaryKey = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
};

class TableRef;

class Catalog {
public:
    // Makes a new, empty database and returns its open connection.
    // 3204 when the file exists; nothing is written then.
    static std::shared_ptr<Connection> createDatabase(const QString &path);
    // The same in memory, to be written out whole with copyToNew().
    static std::shared_ptr<Connection> createInMemory();

    Catalog() = default;
    explicit Catalog(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

    void setActiveConnection(std::shared_ptr<Connection> connection) { m_connection = std::move(connection); }
    std::shared_ptr<Connection> activeConnection() const { return m_connection; }

    QStringList tableNames() const;
    bool hasTable(const QString &name) const;
    // Writes the table with its columns in order and its indexes in one step;
    // 3010 when it exists (the old table and its rows stay).
    void appendTable(const TableDef &table);
    void deleteTable(const QString &name);     // 3265 when missing
    TableRef table(const QString &name) const; // 3265 when missing

private:
    std::shared_ptr<Connection> m_connection;
};

class TableRef {
public:
    TableRef(std::shared_ptr<Connection> connection, QString name)
        : m_connection(std::move(connection)), m_name(std::move(name))
    {
    }

    QString name() const { return m_name; }
    QList<ColumnDef> columns() const; // always read fresh
    QList<IndexDef> indexes() const;
    void appendColumn(const ColumnDef &column); // 3191 when defined twice
    void deleteColumn(const QString &column);   // 3265 when missing
    void setAllowZeroLength(const QString &column, bool allow);
    // Text to memo and the like, keeping the contents.
    void changeColumnType(const QString &column, DataType type);
    void appendIndex(const IndexDef &index);
    void deleteIndex(const QString &name); // 3265 when missing

private:
    std::shared_ptr<Connection> m_connection;
    QString m_name;
};

// One comparison of a Find: "Id = 12", "PersId = '5'", "FullName Like 'Be*'",
// "FullName Like '*ann*'". A Like pattern knows '*' and '%' as wildcards at
// its ends only; every other character matches itself, ignoring case.
struct Criterion {
    enum Op { Eq, Like };
    QString field;
    Op op = Eq;
    Value value;
    // Set by startsWith/contains: value is plain text, the wildcards are
    // these two flags.
    bool literal = false;
    bool anyBefore = false;
    bool anyAfter = false;
    // "Tag = 'x' or Label = 'x'": a row matches this comparison or any of these.
    std::vector<Criterion> alternatives;

    static Criterion parse(const QString &text); // 3001 when it cannot be read
    static Criterion equals(const QString &field, const Value &value)
    {
        Criterion c;
        c.field = field;
        c.value = value;
        return c;
    }
    // A pattern built from user text: the text is matched literally.
    static Criterion startsWith(const QString &field, const QString &text);
    static Criterion contains(const QString &field, const QString &text);
};

// Every listener is called synchronously, in the order they were added.
class RecordsetListener {
public:
    virtual ~RecordsetListener() = default;
    virtual void moveComplete(Recordset &, MoveReason, bool /*ok*/) {}
    virtual void willChangeField(Recordset &, const QStringList & /*fields*/, bool & /*cancel*/) {}
    virtual void fieldChangeComplete(Recordset &, const QStringList & /*fields*/, bool /*ok*/) {}
    // For models: the whole row set changed (open, close, requery, sort).
    virtual void reset(Recordset &) {}
    virtual void rowInserted(Recordset &, int /*pos*/) {}
    virtual void rowRemoved(Recordset &, int /*pos*/) {}
    virtual void rowChanged(Recordset &, int /*pos*/) {}
};

class Field {
public:
    QString name() const;
    DataType type() const;
    Value value() const; // 3021 at BOF/EOF
    // Starts an edit of the current row when none is in progress.
    void setValue(const Value &value);
    bool isNull() const;
    // The value as last read from the store; Null for a row never stored.
    Value originalValue() const;
    // Bytes of a binary field, characters of a text field; 0 for Null.
    qint64 actualSize() const;
    // Reads on from the last read; nullopt once the value is exhausted.
    std::optional<QByteArray> getChunk(qint64 bytes);
    // The first chunk after the row became current or entered an edit
    // replaces the value; later ones append.
    void appendChunk(const QByteArray &bytes);

    Field(Recordset *owner, int index) : m_owner(owner), m_index(index) {}
    int index() const { return m_index; }

private:
    Recordset *m_owner;
    int m_index;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // 3705 when already open; 3078 for a missing table.
    void open(const QString &source, std::shared_ptr<Connection> connection,
              CursorType cursor = CursorType::Static, LockType lock = LockType::ReadOnly,
              Source kind = Source::Text, const QList<Value> &params = {});
    void close();
    bool isOpen() const;
    std::shared_ptr<Connection> activeConnection() const;
    QString source() const;

    bool bof() const;
    bool eof() const;
    int recordCount() const;
    qint64 absolutePosition() const; // 1-based, or PosBof / PosEof

    void moveFirst(); // 3021 on an empty recordset
    void moveLast();
    void moveNext();     // 3021 at EOF
    void movePrevious(); // 3021 at BOF
    void move(int rows); // from the current row

    Bookmark bookmark() const;           // 3021 at BOF/EOF
    void setBookmark(Bookmark bookmark); // 3001 when invalid

    // Returns whether a row was found; leaves EOF (forward) or BOF (backward) when not.
    bool find(const Criterion &criterion, int skip = 0, Direction direction = Direction::Forward,
              std::optional<Bookmark> start = {});
    bool find(const QString &criterion, int skip = 0, Direction direction = Direction::Forward)
    {
        return find(Criterion::parse(criterion), skip, direction);
    }

    QString sort() const;
    void setSort(const QString &sort); // "Field ASC|DESC[, ...]"; stable; "" for the query order

    // Shares the rows, pending changes and bookmarks; has its own position.
    std::shared_ptr<Recordset> clone(LockType lock = LockType::ReadOnly);
    void requery();

    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();
    void updateBatch(); // all or nothing
    void cancelBatch();
    EditMode editMode() const;
    // The current row was deleted and no move has been made since.
    bool isCurrentDeleted() const;
    LockType lockType() const;
    bool isUpdatable() const;

    int fieldCount() const;
    Field field(int index);           // 3265 when out of range
    Field field(const QString &name); // case-blind; 3265 when missing
    bool hasField(const QString &name) const;
    Value value(const QString &name) const;
    void setValue(const QString &name, const Value &value) { field(name).setValue(value); }
    Value operator[](const QString &name) const { return value(name); }

    // For models and grids: rows by 0-based position in the current order,
    // deleted rows left out, the current row untouched.
    Bookmark bookmarkAt(int pos) const;
    int positionOf(Bookmark bookmark) const; // -1 when not visible
    Value valueAt(int pos, int fieldIndex) const;
    QString fieldName(int index) const;
    DataType fieldType(int index) const;

    void addListener(RecordsetListener *listener);
    void removeListener(RecordsetListener *listener);

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    friend class Field;
    std::unique_ptr<Impl> d;
};

} // namespace platform::ado
