/*
 * Keeps database rows in memory behind a movable, editable cursor. Opening reads every row into a
 * store, which clones share, while each cursor has its own order, position and edit. Long binary
 * columns are held as lengths, and columns stored behind them may be left blank, until a value is
 * asked for. Assignments go through Field into the shared row and reach the file with update(), or
 * with updateBatch() under the batch lock. A move first saves the pending edit and then tells the
 * listeners. Rows change state but are not erased from the store, so bookmarks and row pointers
 * hold as long as it lives.
 */
#include "platform/ado/ado.h"
#include "platform/ado/ado_p.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

namespace platform::ado {

using detail::fail;
using detail::quoteIdent;

namespace detail {

// Modified and New rows still have something to write, and under the batch lock they wait for
// updateBatch() or cancelBatch(). Deleted occurs under that lock alone and means the file still
// has the row. Gone is final: no cursor shows the row, but it keeps its slot so that later
// bookmarks still match theirs.
enum class RowState { Unchanged, Modified, New, Deleted, Gone };

struct Row {
    Bookmark bookmark = 0;
    qint64 rowid = 0; // 0 until a new row is stored
    RowState state = RowState::Unchanged;
    bool pending = false; // the deferred fields are not read yet
    QList<Value> values;
    std::optional<QList<Value>> original; // the stored values while changes are pending
    std::vector<char> dirty;              // fields assigned since the row was last stored

    // A row that is not visible is absent from the order of every cursor, yet a cursor may still
    // stand on it, so the current row has to be tested before it is read.
    bool visible() const
    {
        return state == RowState::Unchanged || state == RowState::Modified || state == RowState::New;
    }
};

struct FieldInfo {
    QString name;
    DataType type = DataType::VarWChar;
    // False for a query column without a declared type. The type then starts as VarWChar and is
    // replaced by that of the first non-null value, so it need not fit every row, and the field
    // gets no index.
    bool typed = true;
    QString baseColumn; // empty for a computed column
    bool autoIncrement = false;
    // Rows hold the length of the long binary value in place of its bytes, and Store::valueOf()
    // fetches the bytes. A newly assigned value stands in full until stored() puts its length
    // back.
    bool lazy = false;
    // Stored after a long binary column: reading it at open would walk the
    // whole picture, so it is read with the rest of its row when needed.
    bool deferred = false;
    // False when the default cannot be worked out from the schema text, as with an expression. A
    // new row that leaves such a field unassigned is read back after its insert.
    bool defaultKnown = true;
    Value defaultValue;
};

// Number keys in an open-addressing table (a key may occur more than once):
// building it for every row of a large recordset costs little.
class NumberIndex {
public:
    void reserve(size_t rows) { rehash(capacityFor(rows)); }

    void add(qint64 key, Row *row)
    {
        // Keeps at least half of the slots empty, which is what ends every probe loop of this
        // class. With 16 slots and 8 used, the ninth add finds 18 > 16 and grows the table to 32
        // first.
        if ((m_used + 1) * 2 > m_slots.size())
            rehash(std::max<size_t>(16, m_slots.size() * 2));
        size_t i = home(key);
        while (m_slots[i].row && m_slots[i].row != tomb())
            i = (i + 1) & m_mask;
        // A removed slot may be filled again without raising m_used, because it was counted when
        // it was first taken.
        if (!m_slots[i].row)
            ++m_used;
        m_slots[i] = {key, row};
    }

    void remove(qint64 key, Row *row)
    {
        if (m_slots.empty())
            return;
        // The row is compared as well as the key, since several rows may share a key. The slot is
        // marked and not emptied: an empty one would cut the probe chain and hide entries pushed
        // past it.
        for (size_t i = home(key); m_slots[i].row; i = (i + 1) & m_mask) {
            if (m_slots[i].row == row && m_slots[i].key == key) {
                m_slots[i].row = tomb();
                return;
            }
        }
    }

    void collect(qint64 key, QVarLengthArray<Row *, 4> &out) const
    {
        if (m_slots.empty())
            return;
        // Rows with the same key lie on one probe chain but not always side by side, so the walk
        // goes on to the first empty slot. They come out in no useful order.
        for (size_t i = home(key); m_slots[i].row; i = (i + 1) & m_mask) {
            if (m_slots[i].row != tomb() && m_slots[i].key == key)
                out.append(m_slots[i].row);
        }
    }

private:
    struct Slot {
        qint64 key = 0;
        Row *row = nullptr;
    };

    // The mark of a removed slot: not null, which would end a probe, and not the address of a row.
    // It must be tested for before a slot's row is used and must not be dereferenced.
    static Row *tomb() { return reinterpret_cast<Row *>(std::uintptr_t(1)); }

    // The smallest power of two from 16 up that holds the rows at half load: 7 rows fit in 16
    // slots, 100 rows need 202 and get 256. It must be a power of two because home() and the
    // probes wrap with m_mask.
    static size_t capacityFor(size_t rows)
    {
        size_t capacity = 16;
        while (capacity < rows * 2 + 2)
            capacity *= 2;
        return capacity;
    }

    // Mixes the bits of the key before masking, since keys that differ only in their high bits
    // would otherwise all start at one slot. The unsigned type gives negative keys and overflow a
    // defined result.
    size_t home(qint64 key) const
    {
        quint64 x = quint64(key) + 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return size_t(x ^ (x >> 31)) & m_mask;
    }

    void rehash(size_t capacity)
    {
        // Live entries are added again to a fresh table, which drops the removed marks and counts
        // m_used anew. The capacity must hold them at half load, or add() would call back into
        // this method in the middle of the loop.
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
        m_used = 0;
        for (const Slot &slot : old) {
            if (slot.row && slot.row != tomb())
                add(slot.key, slot.row);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0; // live and removed slots
};

// Only one of the two is filled, as numericKey() decides for the field: numbers for whole numbers
// and yes/no, texts under their case-folded form.
struct FieldIndex {
    NumberIndex numbers;
    QMultiHash<QString, Row *> texts;
};

// The rows of a recordset and its clones.
struct Store {
    std::shared_ptr<Connection> connection;
    QString table; // the base table; empty when rows cannot be written back
    std::vector<FieldInfo> fields;
    QHash<QString, int> byName;   // as spelled
    QHash<QString, int> byFolded; // case folded
    std::deque<Row> rows;         // bookmark n is rows[n - 1]; stable addresses
    // The pointers are not owned. Each cursor enters itself in attach() and has to leave through
    // detachStore() before it is destroyed.
    std::vector<Recordset::Impl *> users;
    // By field, each built at the first search that can use it. An entry must have a built index
    // behind it, because setValue() updates whatever it finds under the field.
    std::unordered_map<int, std::unique_ptr<FieldIndex>> indexes;
    QHash<QByteArray, QString> insertSql;
    QString deferredSql; // the deferred fields of one row, by rowid

    // The last picture read, so that reading one value repeatedly, as getChunk() does, goes to the
    // file once. A field of -1 matches no field and marks the cache as empty.
    qint64 cacheRowid = 0;
    int cacheField = -1;
    Value cacheValue;

    Connection::Impl &db() const
    {
        // Whatever goes back to the file passes here: pictures, deferred fields and writes. Plain
        // values already in memory are read without this check.
        if (!connection || !connection->isOpen())
            fail(err::ObjectClosed, QStringLiteral("The connection of the recordset is closed."));
        return *connection->impl();
    }

    int fieldIndex(const QString &name) const
    {
        // The exact spelling is tried first, so two columns that differ only in case can both be
        // reached. The folded lookup serves any other spelling, and -1 means there is no such
        // field.
        const auto exact = byName.constFind(name);
        if (exact != byName.constEnd())
            return *exact;
        return byFolded.value(foldKey(name), -1);
    }

    bool indexable(int field) const
    {
        // An index needs a type whose equality a whole number or a case-folded text can express.
        // Other types, and untyped fields whose rows may mix kinds of values, are searched row by
        // row.
        const FieldInfo &info = fields.at(size_t(field));
        if (!info.typed)
            return false;
        switch (info.type) {
        case DataType::Integer:
        case DataType::BigInt:
        case DataType::Boolean:
        case DataType::VarWChar:
        case DataType::LongVarWChar:
            return true;
        default:
            return false;
        }
    }

    bool numericKey(int field) const { return !isText(fields.at(size_t(field)).type); }

    // Gives the index key of a value, or false when it has none: Null, a picture's placeholder, or
    // something that does not convert to a number. Such rows stay out of the index, so a search
    // for Null has to scan. True becomes 1 and False 0, and folding gives Rome and ROME one key.
    static bool keyOf(const Value &value, bool numeric, qint64 &number, QString &text)
    {
        if (numeric && value.typeId() == QMetaType::Int) {
            number = *static_cast<const int *>(value.constData());
            return true;
        }
        if (value.isNull() || isLazy(value))
            return false;
        if (numeric) {
            if (value.typeId() == QMetaType::Bool) {
                number = value.toBool() ? 1 : 0;
                return true;
            }
            bool ok = false;
            number = value.toLongLong(&ok);
            return ok;
        }
        text = foldKey(value.toString());
        return true;
    }

    void indexAdd(FieldIndex &index, int field, Row *row)
    {
        qint64 number = 0;
        QString text;
        const bool numeric = numericKey(field);
        if (!keyOf(row->values.at(field), numeric, number, text))
            return;
        if (numeric)
            index.numbers.add(number, row);
        else
            index.texts.insert(text, row);
    }

    // The old value has to be passed as it was when indexed, since its key is what locates the
    // entry.
    void indexRemove(FieldIndex &index, int field, Row *row, const Value &old)
    {
        qint64 number = 0;
        QString text;
        const bool numeric = numericKey(field);
        if (!keyOf(old, numeric, number, text))
            return;
        if (numeric)
            index.numbers.remove(number, row);
        else
            index.texts.remove(text, row);
    }

    FieldIndex &indexFor(int field)
    {
        // Deferred values are read before the map gets an entry for the field. complete() writes
        // through setValue(), which would otherwise find an entry with no index behind it.
        if (fields.at(size_t(field)).deferred && !indexes.count(field)) {
            for (Row &row : rows) {
                if (row.visible())
                    complete(&row);
            }
        }
        auto &slot = indexes[field];
        if (!slot) {
            slot = std::make_unique<FieldIndex>();
            if (numericKey(field))
                slot->numbers.reserve(qsizetype(rows.size()));
            else
                slot->texts.reserve(qsizetype(rows.size()));
            // Only visible rows are entered. A row deleted later keeps its entry, and search()
            // passes over it because it has no position.
            for (Row &row : rows) {
                if (row.visible())
                    indexAdd(*slot, field, &row);
            }
        }
        return *slot;
    }

    // Every change of a value in the rows goes through here, so the
    // indexes stay right.
    void setValue(Row *row, int field, const Value &value)
    {
        // The entry under the old value goes first, while the row still holds that value;
        // afterwards its key could no longer be worked out.
        const auto it = indexes.find(field);
        if (it != indexes.end()) {
            indexRemove(*it->second, field, row, row->values.at(field));
            row->values[field] = value;
            indexAdd(*it->second, field, row);
            return;
        }
        row->values[field] = value;
    }

    void setValues(Row *row, const QList<Value> &values)
    {
        // Touches only the fields that differ, which spares the indexes. The type is compared too,
        // so a value that compares equal but has another type is still put back exactly.
        for (int f = 0; f < int(fields.size()); ++f) {
            if (!(row->values.at(f) == values.at(f)) || row->values.at(f).typeId() != values.at(f).typeId())
                setValue(row, f, values.at(f));
        }
    }

    void forgetBlob(qint64 rowid)
    {
        // Has to follow every write or deletion of the row, or storedBlob() would go on returning
        // the picture from before it.
        if (cacheRowid == rowid) {
            cacheField = -1;
            cacheValue = Value();
        }
    }

    Value storedBlob(qint64 rowid, int field)
    {
        // Only one picture is kept, so reading another field or row replaces it. A row that is no
        // longer in the file gives Null, and that answer is cached as well.
        if (cacheRowid == rowid && cacheField == field)
            return cacheValue;
        auto stmt = db().prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                     .arg(quoteIdent(fields.at(size_t(field)).baseColumn), quoteIdent(table)),
                                 true);
        stmt.bind(1, rowid);
        Value value;
        if (stmt.step())
            value = readColumn(stmt.get(), 0, DataType::LongVarBinary, true);
        cacheRowid = rowid;
        cacheField = field;
        cacheValue = value;
        return value;
    }

    // Reads the deferred fields of a row; everything that looks at more of
    // a row than its early fields comes through here first.
    void complete(Row *row)
    {
        if (!row->pending)
            return;
        // Without a rowid there is nothing in the file to fetch, and the values in memory are all
        // there are.
        if (row->rowid == 0) {
            row->pending = false;
            return;
        }
        auto stmt = db().prepare(deferredSql, true);
        stmt.bind(1, row->rowid);
        const bool found = stmt.step();
        int column = 0;
        // The result columns follow the order in which deferLateFields() wrote the deferred
        // fields, so the column counter advances on those alone. With fields id, picture, title
        // and note, title is column 0 and note is column 1.
        for (int f = 0; f < int(fields.size()); ++f) {
            const FieldInfo &info = fields.at(size_t(f));
            if (!info.deferred)
                continue;
            // A row deleted meanwhile keeps Null, as its pictures would.
            setValue(row, f, found ? readColumn(stmt.get(), column, info.type, info.typed) : Value());
            ++column;
        }
        row->pending = false;
    }

    const QList<Value> &valuesOf(Row *row)
    {
        complete(row);
        return row->values;
    }

    Value valueOf(Row *row, int field)
    {
        // Fetches no more than this field needs: the deferred fields when it is one of them, the
        // bytes when only a length is held. complete() replaces values, so the reference below is
        // taken after it.
        if (fields.at(size_t(field)).deferred)
            complete(row);
        const Value &value = row->values.at(field);
        if (isLazy(value))
            return storedBlob(row->rowid, field);
        return value;
    }
};

namespace {

// Works out a default from its schema text, so that a new row need not be read back. The quoted
// 'it''s' becomes it's, a bare 5 on a number column becomes 5, and no default at all is a known
// Null. An expression, a bare word, or text that does not convert sets known to false.
Value knownDefault(const ColumnMeta &column, bool &known)
{
    known = true;
    if (!column.hasDefault)
        return Value();
    QString text = column.defaultText.trimmed();
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') && text.back() == QLatin1Char('\'')) {
        text = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        try {
            return coerce(Value(text), column.def.type);
        } catch (const Error &) {
            known = false;
            return Value();
        }
    }
    bool ok = false;
    text.toDouble(&ok);
    if (!ok || isText(column.def.type)) {
        known = false;
        return Value();
    }
    try {
        return coerce(Value(text), column.def.type);
    } catch (const Error &) {
        known = false;
        return Value();
    }
}

void describeFromTable(FieldInfo &field, const TableMeta &meta)
{
    for (const ColumnMeta &column : meta.columns) {
        if (compareText(column.def.name, field.baseColumn) != 0)
            continue;
        field.autoIncrement = column.def.autoIncrement;
        field.defaultValue = knownDefault(column, field.defaultKnown);
        // The number comes from the insert itself and stored() fills it in, so no default text
        // matters here.
        if (field.autoIncrement)
            field.defaultKnown = true;
        return;
    }
    // The table's description has no such column, so nothing can be said of a default and stored()
    // will read the row back.
    field.defaultKnown = false;
}

// The first word outside quotes and parentheses for which `found` holds,
// as its position, or -1.
qsizetype findTopWord(const QString &sql, const std::function<bool(const QString &)> &found)
{
    // Gathers letters, digits and underscores into a word and tests it at the character that ends
    // it, before that character changes the depth or opens a quote. In SELECT (SELECT a FROM b) AS
    // x FROM c the first FROM is at depth 1 and is passed over, the second is found. A doubled
    // quote inside a literal closes and reopens it, which comes to the same.
    int depth = 0;
    QChar quote;
    QString word;
    const auto check = [&]() {
        const QString w = word.toUpper();
        word.clear();
        return depth == 0 && found(w);
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            word += c;
            continue;
        }
        const qsizetype start = i - word.size();
        if (!word.isEmpty() && check())
            return start;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
    }
    // A word that runs to the end of the text has no character behind it to trigger the test in
    // the loop.
    const qsizetype start = sql.size() - word.size();
    return !word.isEmpty() && check() ? start : -1;
}

// Keywords that make a result something other than rows of one table.
bool groupsRows(const QString &sql)
{
    // With one of these words a result row may stand for several table rows, so one rowid could
    // not name its source. Whole words are compared, so a column called GROUPS does not count, and
    // neither does a DISTINCT inside parentheses.
    return findTopWord(sql, [](const QString &w) {
               return w == QLatin1String("GROUP") || w == QLatin1String("DISTINCT") ||
                      w == QLatin1String("DISTINCTROW") || w == QLatin1String("UNION") ||
                      w == QLatin1String("INTERSECT") || w == QLatin1String("EXCEPT") ||
                      w == QLatin1String("HAVING") || w == QLatin1String("WITH");
           }) >= 0;
}

// The statement with the base table's rowid as its first column.
QString withRowid(const QString &sql, const QString &table)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    // Takes only a SELECT followed by white space; for anything else the empty result tells the
    // caller to go on without a rowid. For example, select name FROM T becomes select T.rowid AS
    // __kvx_rowid, name FROM T, with the table name quoted.
    if (sql.mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 || i + 6 >= sql.size() ||
        !sql.at(i + 6).isSpace())
        return {};
    return sql.left(i + 6) + QStringLiteral(" %1.rowid AS __kvx_rowid,").arg(quoteIdent(table)) +
           sql.mid(i + 6);
}

QString columnString(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

DataType typeOfValue(const Value &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return DataType::BigInt;
    case QMetaType::Double:
        return DataType::Double;
    case QMetaType::QByteArray:
        return DataType::LongVarBinary;
    default:
        return DataType::VarWChar;
    }
}

void indexFields(Store &store)
{
    // The first field of a name wins in both maps. When a query returns two columns called id, the
    // name gives the first and the second can be reached by index only.
    for (int i = 0; i < int(store.fields.size()); ++i) {
        const QString &name = store.fields.at(size_t(i)).name;
        if (!store.byName.contains(name))
            store.byName.insert(name, i);
        const QString folded = foldKey(name);
        if (!store.byFolded.contains(folded))
            store.byFolded.insert(folded, i);
    }
}

// A field's value as stored; an untyped field takes the type of its first
// value.
Value readField(FieldInfo &field, Stmt &stmt, int column, char &untypedSeen)
{
    Value value = readColumn(stmt.get(), column, field.type, field.typed);
    // Only the first non-null value settles the type; later values of another kind are kept as
    // they are and do not change it.
    if (!field.typed && !untypedSeen && !value.isNull()) {
        field.type = typeOfValue(value);
        untypedSeen = 1;
    }
    return value;
}

void readRows(Store &store, Stmt &stmt, bool hasRowid)
{
    const int offset = hasRowid ? 1 : 0;
    const int count = int(store.fields.size());
    std::vector<char> untypedSeen(size_t(count), 0);
    while (stmt.step()) {
        Row &row = store.rows.emplace_back();
        // The size after the append gives 1 for the first row, so 0 is not the bookmark of any
        // row.
        row.bookmark = Bookmark(store.rows.size());
        if (hasRowid)
            row.rowid = sqlite3_column_int64(stmt.get(), 0);
        row.values.reserve(count);
        for (int f = 0; f < count; ++f) {
            FieldInfo &field = store.fields[size_t(f)];
            const int column = f + offset;
            // The opening statement returns NULL in this place. The Null stored here is only a
            // blank, and pending tells readers to call complete() before they trust it.
            if (field.deferred) {
                row.values.append(Value());
                row.pending = true;
                continue;
            }
            // An integer is the length that the narrowed statement asked for. When narrowQuery()
            // kept the wider statement the picture itself arrives, and its byte count serves
            // instead. Either way the row holds just a size.
            if (field.lazy) {
                if (sqlite3_column_type(stmt.get(), column) == SQLITE_NULL)
                    row.values.append(Value());
                else if (sqlite3_column_type(stmt.get(), column) == SQLITE_INTEGER)
                    row.values.append(Value::fromValue(LazyBlob{sqlite3_column_int64(stmt.get(), column)}));
                else
                    row.values.append(Value::fromValue(LazyBlob{sqlite3_column_bytes(stmt.get(), column)}));
                continue;
            }
            row.values.append(readField(field, stmt, column, untypedSeen[size_t(f)]));
        }
    }
}

// SQLite keeps a row's columns in their declared order, so a column stored
// after a picture can only be reached through every page of the picture.
// Marks such fields deferred; true when any field is read other than as it
// is stored.
bool deferLateFields(Store &store, const TableMeta &meta)
{
    // With columns id, picture, title and note the first picture is at 1, so title and note are
    // deferred and id is not. Without a long binary column this stays -1 and nothing is deferred.
    qsizetype firstBlob = -1;
    for (qsizetype i = 0; i < meta.columns.size() && firstBlob < 0; ++i) {
        if (meta.columns.at(i).def.type == DataType::LongVarBinary)
            firstBlob = i;
    }
    QStringList columns;
    bool narrowed = false;
    for (FieldInfo &field : store.fields) {
        // A picture field alone already calls for a narrowed statement, though it adds nothing to
        // the deferred columns.
        narrowed = narrowed || field.lazy;
        if (field.lazy || !field.typed || field.baseColumn.isEmpty() || firstBlob < 0)
            continue;
        for (qsizetype i = firstBlob + 1; i < meta.columns.size(); ++i) {
            if (compareText(meta.columns.at(i).def.name, field.baseColumn) == 0) {
                field.deferred = true;
                columns << quoteIdent(meta.columns.at(i).def.name);
                break;
            }
        }
    }
    if (!columns.isEmpty()) {
        store.deferredSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(columns.join(QLatin1Char(',')), quoteIdent(meta.name));
        narrowed = true;
    }
    return narrowed;
}

// What the opening statement reads for a field: a picture's length (answered
// from the row's header) and nothing for a deferred field.
QString openingItem(const FieldInfo &field, const QString &column)
{
    if (field.lazy)
        return QStringLiteral("length(%1)").arg(column);
    // A NULL keeps the column's place in the result, so readRows() can go on matching fields to
    // columns by position.
    if (field.deferred)
        return QStringLiteral("NULL");
    return column;
}

std::shared_ptr<Store> loadTable(const std::shared_ptr<Connection> &connection, const QString &name)
{
    Connection::Impl &db = *connection->impl();
    if (!db.storedTableName(name))
        fail(err::TableNotFound, QStringLiteral("The input table or query '%1' cannot be found.").arg(name));
    const TableMeta meta = db.tableMeta(name);
    auto store = std::make_shared<Store>();
    store->connection = connection;
    store->table = meta.name;
    for (const ColumnMeta &column : meta.columns) {
        FieldInfo field;
        field.name = column.def.name;
        field.type = column.def.type;
        field.baseColumn = column.def.name;
        field.lazy = field.type == DataType::LongVarBinary;
        describeFromTable(field, meta);
        store->fields.push_back(field);
    }
    // Has to come before the select list is written, because openingItem() goes by the flags set
    // here.
    deferLateFields(*store, meta);
    QStringList select{QStringLiteral("rowid")};
    for (const FieldInfo &field : store->fields)
        select << openingItem(field, quoteIdent(field.baseColumn));
    indexFields(*store);
    auto stmt = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(select.join(QLatin1Char(',')), quoteIdent(meta.name)),
                           true);
    readRows(*store, stmt, true);
    return store;
}

// The one table every column of the statement comes from, if there is one.
QString baseTableOf(sqlite3_stmt *stmt)
{
    // SQLite names no table for a computed column. One expression in the select list, columns of
    // two tables, or a table outside the main database therefore gives an empty name, and the
    // recordset cannot be updated.
    const int count = sqlite3_column_count(stmt);
    QString table;
    for (int i = 0; i < count; ++i) {
        const QString columnTable = columnString(sqlite3_column_table_name(stmt, i));
        const QString database = columnString(sqlite3_column_database_name(stmt, i));
        if (columnTable.isEmpty() || database != QLatin1String("main"))
            return {};
        if (table.isEmpty())
            table = columnTable;
        else if (compareText(table, columnTable) != 0)
            return {};
    }
    return table;
}

// Needed when the select list could not be rewritten: the statement then returns these columns in
// full, and readRows() would throw their values away if they were still marked. Picture fields
// stay lazy, as their size can be taken from the bytes.
void undefer(Store &store)
{
    for (FieldInfo &field : store.fields)
        field.deferred = false;
    store.deferredSql.clear();
}

// The statement with its select list written again: a picture's length in
// place of the picture, nothing for a deferred field. False (the statement
// kept) when that could change what the rest of the statement means.
bool narrowQuery(Connection::Impl &db, Stmt &stmt, const QString &sql, const Store &store)
{
    // Everything before the top-level FROM is replaced and the rest kept as written. SELECT id,
    // picture FROM album ORDER BY id becomes SELECT album.rowid AS __kvx_rowid, album.id AS id,
    // length(album.picture) FROM album ORDER BY id, with the names quoted.
    const qsizetype from = findTopWord(sql, [](const QString &w) { return w == QLatin1String("FROM"); });
    if (from < 0)
        return false;
    const QString table = quoteIdent(store.table);
    QStringList items{QStringLiteral("%1.rowid AS __kvx_rowid").arg(table)};
    for (const FieldInfo &field : store.fields) {
        const QString column = table + QLatin1Char('.') + quoteIdent(field.baseColumn);
        if (!field.lazy && !field.deferred) {
            items << column + QStringLiteral(" AS ") + quoteIdent(field.name);
            continue;
        }
        // Left without a name of their own, so that an ORDER BY or WHERE on
        // the name still means the stored column, not the stand-in.
        if (compareText(field.name, field.baseColumn) != 0)
            return false;
        items << openingItem(field, column);
    }
    try {
        Stmt narrow =
            db.prepare(QStringLiteral("SELECT %1 %2").arg(items.join(QLatin1Char(',')), sql.mid(from)));
        // Fields are matched to columns by position and the caller's parameters belong to the
        // original text, so both counts must agree. The old statement is untouched until then and
        // stays usable if this one fails.
        if (sqlite3_column_count(narrow.get()) != sqlite3_column_count(stmt.get()) ||
            sqlite3_bind_parameter_count(narrow.get()) != sqlite3_bind_parameter_count(stmt.get()))
            return false;
        stmt = std::move(narrow);
        return true;
    } catch (const Error &) {
        return false;
    }
}

// The statement and its fields. A statement read in one pass reads every
// column as it is, a picture among them.
Stmt prepareQuery(const std::shared_ptr<Connection> &connection, const QString &sql, Store &storeFields,
                  bool &hasRowidOut, bool onePass)
{
    // Starts from the statement as given and swaps in another only when that one prepares: first
    // with a rowid, then with a narrowed select list. If the first step fails the rows are
    // read-only; if the second fails, opening merely reads more.
    Connection::Impl &db = *connection->impl();
    Stmt stmt = db.prepare(sql);
    Store *store = &storeFields;
    bool hasRowid = false;
    // Rows read in one pass are never written back: they need no rowid.
    QString table = sqlite3_column_count(stmt.get()) > 0 && !onePass ? baseTableOf(stmt.get()) : QString();
    if (!table.isEmpty() && !groupsRows(sql)) {
        const QString rewritten = withRowid(sql, table);
        if (!rewritten.isEmpty()) {
            try {
                Stmt candidate = db.prepare(rewritten);
                if (sqlite3_column_count(candidate.get()) == sqlite3_column_count(stmt.get()) + 1) {
                    stmt = std::move(candidate);
                    hasRowid = true;
                }
            } catch (const Error &) {
                // An alias or a second use of the table: read-only rows then.
            }
        }
    }
    TableMeta meta;
    if (hasRowid) {
        meta = db.tableMeta(table);
        // A table name is what makes the rows writable: Impl::updatable() refuses a store without
        // one.
        store->table = meta.name;
    }
    const int offset = hasRowid ? 1 : 0;
    const int count = sqlite3_column_count(stmt.get()) - offset;
    for (int i = 0; i < count; ++i) {
        FieldInfo field;
        field.name = columnString(sqlite3_column_name(stmt.get(), i + offset));
        const QString declared = columnString(sqlite3_column_decltype(stmt.get(), i + offset));
        // An expression such as count(*) has no declared type; readField() then settles the type
        // from the values.
        field.typed = !declared.isEmpty();
        field.type = field.typed ? typeFromDeclared(declared) : DataType::VarWChar;
        if (hasRowid) {
            field.baseColumn = columnString(sqlite3_column_origin_name(stmt.get(), i + offset));
            field.lazy = field.typed && field.type == DataType::LongVarBinary;
            describeFromTable(field, meta);
        }
        store->fields.push_back(field);
    }
    if (hasRowid && deferLateFields(*store, meta) && !narrowQuery(db, stmt, sql, *store))
        undefer(*store);
    hasRowidOut = hasRowid;
    return stmt;
}

std::shared_ptr<Store> loadQuery(const std::shared_ptr<Connection> &connection, const QString &sql,
                                 const QList<Value> &params)
{
    auto store = std::make_shared<Store>();
    store->connection = connection;
    bool hasRowid = false;
    Stmt stmt = prepareQuery(connection, sql, *store, hasRowid, false);
    indexFields(*store);
    // Values are bound only now because prepareQuery() may have put another statement in place of
    // the first, and anything bound to that one would be lost.
    stmt.bindAll(params);
    readRows(*store, stmt, hasRowid);
    return store;
}

// Hands over each row as it is stepped and keeps none, so memory use does not grow with the number
// of rows. The list given to each() is cleared and refilled for the next row, so a caller that
// wants to keep it has to copy it. An exception from each() ends the reading.
void readEachRow(const std::shared_ptr<Connection> &connection, const QString &sql,
                 const QList<Value> &params, const std::function<void(const QList<Value> &row)> &each)
{
    if (!connection || !connection->isOpen())
        fail(err::ObjectClosed, QStringLiteral("The connection of the recordset is closed."));
    Store store;
    bool hasRowid = false;
    Stmt stmt = prepareQuery(connection, sql, store, hasRowid, true);
    stmt.bindAll(params);
    const int count = int(store.fields.size());
    std::vector<char> untypedSeen(size_t(count), 0);
    QList<Value> row;
    row.reserve(count);
    while (stmt.step()) {
        row.clear();
        for (int f = 0; f < count; ++f)
            row.append(readField(store.fields[size_t(f)], stmt, f, untypedSeen[size_t(f)]));
        each(row);
    }
}

std::shared_ptr<Store> loadStore(const std::shared_ptr<Connection> &connection, const QString &source,
                                 Source kind, const QList<Value> &params)
{
    if (kind == Source::Table)
        return loadTable(connection, source);
    return loadQuery(connection, source, params);
}

} // namespace

struct SortKey {
    int field;
    bool descending;
};

} // namespace detail

using detail::Row;
using detail::RowState;
using detail::Store;

struct Recordset::Impl {
    // OnRow also covers a current row that was deleted: cur still points at it, it is no longer
    // visible, and deletedAt tells where it stood. At Bof and Eof cur is null.
    enum class Where { Bof, OnRow, Eof };

    // What cancelUpdate() needs to undo the edit in progress. Under the batch lock it brings back
    // the row as the previous edit left it, not as the file has it. The two before members serve
    // addNew() alone.
    struct Snapshot {
        Row *row = nullptr;
        QList<Value> values;
        std::optional<QList<Value>> original;
        RowState state = RowState::Unchanged;
        std::vector<char> dirty;
        Row *before = nullptr;
        Where beforeWhere = Where::Bof;
    };

    Recordset *q = nullptr;
    std::vector<RecordsetListener *> listeners;

    bool open = false;
    std::shared_ptr<Connection> connection;
    QString source;
    Source kind = Source::Text;
    CursorType cursor = CursorType::Static;
    LockType lock = LockType::ReadOnly;
    QList<Value> params;

    std::shared_ptr<Store> store;
    std::vector<Row *> order;        // the visible rows in this cursor's order
    mutable std::vector<int> posMap; // position by bookmark - 1, -1 when not in the order
    mutable bool posMapValid = false;
    QString sortText;
    std::vector<detail::SortKey> sortKeys;

    Where where = Where::Bof;
    Row *cur = nullptr;
    // Position of cur in the order, or -1 when not known. posOf() checks it against the order
    // before using it, so a stale hint only costs a lookup.
    mutable int curHint = -1;
    int deletedAt = 0; // where the deleted current row stood

    EditMode editMode = EditMode::None;
    Snapshot edit;

    // Counts changes of position. When it differs from chunkSerial, syncChunks() drops the read
    // offsets and append marks, which belong to the row left behind. The start value of
    // chunkSerial makes the very first comparison differ.
    quint64 moveSerial = 0;
    quint64 chunkSerial = ~quint64(0);
    QHash<int, qint64> readOffsets;
    QSet<int> appendStarted;

    // --- state checks ---

    void requireOpen() const
    {
        if (!open)
            fail(err::ObjectClosed,
                 QStringLiteral("The operation is not allowed when the recordset is closed."));
    }

    int count() const { return int(order.size()); }

    bool currentDeleted() const { return where == Where::OnRow && !cur->visible(); }

    // Reads and writes of the current row get their pointer here: BOF, EOF and a deleted row all
    // throw, so callers can use the result without a test.
    Row *currentRow() const
    {
        requireOpen();
        if (where != Where::OnRow)
            fail(err::NoCurrentRecord,
                 QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                "deleted. The operation requires a current record."));
        if (!cur->visible())
            fail(detail::RecordDeleted, QStringLiteral("The current record has been deleted."));
        return cur;
    }

    int fieldIndex(const QString &name) const
    {
        requireOpen();
        const int index = store->fieldIndex(name);
        if (index < 0)
            fail(err::ItemNotFound, QStringLiteral("Item '%1' not found in this collection.").arg(name));
        return index;
    }

    void checkField(int index) const
    {
        requireOpen();
        if (index < 0 || index >= int(store->fields.size()))
            fail(err::ItemNotFound, QStringLiteral("Item %1 not found in this collection.").arg(index));
    }

    bool updatable() const { return open && lock != LockType::ReadOnly && !store->table.isEmpty(); }

    void requireUpdatable() const
    {
        requireOpen();
        if (!updatable())
            fail(err::NotSupported, QStringLiteral("The recordset cannot be updated."));
    }

    // --- positions ---

    int posOf(const Row *row) const
    {
        // The hint answers for the current row, so stepping through the rows needs no map.
        // Otherwise an outdated map is rebuilt in one pass over the order. The result is -1 for a
        // row that this cursor does not show.
        if (row == cur && curHint >= 0 && curHint < count() && order[size_t(curHint)] == row)
            return curHint;
        if (!posMapValid) {
            posMap.assign(store->rows.size(), -1);
            for (int i = 0; i < count(); ++i)
                posMap[size_t(order[size_t(i)]->bookmark - 1)] = i;
            posMapValid = true;
        }
        const size_t slot = size_t(row->bookmark - 1);
        const int pos = slot < posMap.size() ? posMap[slot] : -1;
        if (row == cur)
            curHint = pos;
        return pos;
    }

    void setCurrent(Row *row, int pos)
    {
        cur = row;
        where = Where::OnRow;
        curHint = pos;
        ++moveSerial;
    }

    void setOff(Where at)
    {
        cur = nullptr;
        where = at;
        curHint = -1;
        ++moveSerial;
    }

    // Positions outside the rows are legal and mean the ends: below 0 is BOF, and with 3 rows
    // position 3 or more is EOF. Callers decide beforehand whether stepping off is an error.
    void moveTo(int pos)
    {
        if (pos < 0)
            setOff(Where::Bof);
        else if (pos >= count())
            setOff(Where::Eof);
        else
            setCurrent(order[size_t(pos)], pos);
    }

    void toFirstOrEnd()
    {
        if (count() > 0)
            setCurrent(order.front(), 0);
        else
            setOff(Where::Eof);
    }

    Row *rowFor(Bookmark bookmark) const
    {
        requireOpen();
        if (bookmark < 1 || bookmark > Bookmark(store->rows.size()))
            fail(err::BadBookmark, QStringLiteral("The bookmark is not valid."));
        // The slot is there even for a deleted row, so a bookmark in range is not enough and the
        // state has to be looked at too.
        Row *row = &store->rows[size_t(bookmark - 1)];
        if (!row->visible())
            fail(err::BadBookmark, QStringLiteral("The bookmark is not valid: its record was deleted."));
        return row;
    }

    // --- notifications ---

    template<typename F> void notify(F &&call)
    {
        // A listener may remove itself or another one (a window unloading
        // from its move handler): only those still registered are called.
        const std::vector<RecordsetListener *> targets = listeners;
        for (RecordsetListener *listener : targets) {
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
                call(*listener);
        }
    }

    void fireMove(MoveReason reason, bool ok)
    {
        notify([&](RecordsetListener &l) { l.moveComplete(*q, reason, ok); });
    }

    void fireReset()
    {
        notify([&](RecordsetListener &l) { l.reset(*q); });
    }

    template<typename F> void moving(MoveReason reason, F &&body)
    {
        // The frame of every move: the pending edit is saved, the body sets the new position, and
        // the listeners hear the outcome. If saving fails the body does not run and the cursor
        // stays on its row; the error goes on to the caller once the listeners are told. A closed
        // recordset throws before any of this and notifies nobody.
        requireOpen();
        try {
            leaveRow();
            body();
        } catch (...) {
            fireMove(reason, false);
            throw;
        }
        fireMove(reason, true);
    }

    // --- order ---

    void rebuildOrder()
    {
        order.clear();
        for (Row &row : store->rows) {
            if (row.visible())
                order.push_back(&row);
        }
        if (!sortKeys.empty()) {
            // The comparison below reads the values directly, so deferred ones have to be fetched
            // first or they would all compare as Null. One such key is enough, because complete()
            // reads all the deferred fields of a row together.
            for (const detail::SortKey &key : sortKeys) {
                if (store->fields.at(size_t(key.field)).deferred) {
                    for (Row *row : order)
                        store->complete(row);
                    break;
                }
            }
            // Rows with equal keys keep the order of the store, which is that of their bookmarks.
            std::stable_sort(order.begin(), order.end(), [this](const Row *a, const Row *b) {
                for (const detail::SortKey &key : sortKeys) {
                    const detail::FieldInfo &field = store->fields.at(size_t(key.field));
                    const int c = detail::compareValues(a->values.at(key.field), b->values.at(key.field),
                                                        field.type, field.typed);
                    if (c != 0)
                        return key.descending ? c > 0 : c < 0;
                }
                return false;
            });
        }
        posMapValid = false;
        curHint = -1;
    }

    void appendRow(Row *row)
    {
        // A new row goes to the end whatever the sort, and stays there until the order is rebuilt.
        // No other position changes, so a valid map is extended in place.
        order.push_back(row);
        const int pos = count() - 1;
        if (posMapValid) {
            posMap.resize(store->rows.size(), -1);
            posMap[size_t(row->bookmark - 1)] = pos;
        }
        notify([&](RecordsetListener &l) { l.rowInserted(*q, pos); });
    }

    void removeRow(Row *row)
    {
        const int pos = posOf(row);
        if (pos < 0)
            return;
        const bool current = cur == row;
        const int hint = curHint;
        order.erase(order.begin() + pos);
        // Taking out the last row shifts nothing and only its own entry is cleared. Any other
        // removal moves all later rows down by one, so the map has to be rebuilt.
        if (posMapValid && pos == count())
            posMap[size_t(row->bookmark - 1)] = -1;
        else
            posMapValid = false;
        // The cursor stays on the removed row and remembers its place. When B goes from A, B, C,
        // deletedAt is 1: moveNext() then lands on position 1, now C, and movePrevious() on 0,
        // which is A. A hint beyond the removed row just shifts down by one.
        if (current) {
            deletedAt = pos;
            curHint = -1;
        } else if (cur && hint > pos) {
            curHint = hint - 1;
        }
        notify([&](RecordsetListener &l) { l.rowRemoved(*q, pos); });
    }

    void rowChanged(Row *row)
    {
        const int pos = posOf(row);
        if (pos >= 0)
            notify([&](RecordsetListener &l) { l.rowChanged(*q, pos); });
    }

    // After the whole row set changed under every cursor of the store.
    void restoreAfterReset()
    {
        // The store is the same, so cur still points at its row and the cursor stays there at its
        // new position, unless that row is no longer visible.
        rebuildOrder();
        if (where == Where::OnRow && cur->visible())
            curHint = posOf(cur);
        else if (where == Where::OnRow)
            toFirstOrEnd();
        fireReset();
    }

    void forEachUser(const std::function<void(Impl &)> &call)
    {
        const std::vector<Impl *> users = store->users;
        for (Impl *user : users)
            call(*user);
    }

    // --- attach and detach ---

    void attach(std::shared_ptr<Store> rows)
    {
        store = std::move(rows);
        store->users.push_back(this);
    }

    void detachStore()
    {
        // The rows are freed with their last cursor, so order, cur and the edit snapshot must be
        // cleared or filled anew after this.
        if (!store)
            return;
        auto &users = store->users;
        users.erase(std::remove(users.begin(), users.end(), this), users.end());
        store.reset();
    }

    // A second close does nothing. An edit in progress is dropped and not written, so a caller who
    // wants it saved has to call update() first. Clones keep the rows, and the listeners stay
    // registered for a later open().
    void close(bool tell)
    {
        if (!open)
            return;
        if (connection) {
            auto &list = connection->impl()->recordsets;
            list.erase(std::remove(list.begin(), list.end(), q), list.end());
        }
        detachStore();
        order.clear();
        posMap.clear();
        posMapValid = false;
        sortKeys.clear();
        sortText.clear();
        cur = nullptr;
        where = Where::Bof;
        editMode = EditMode::None;
        edit = Snapshot();
        open = false;
        connection.reset();
        if (tell)
            fireReset();
    }

    // --- editing ---

    void beginEdit(Row *row)
    {
        edit = Snapshot();
        edit.row = row;
        // valuesOf() also reads the deferred fields, so the snapshot holds real values and
        // cancelling cannot put blanks in their place.
        edit.values = store->valuesOf(row);
        edit.original = row->original;
        edit.state = row->state;
        edit.dirty = row->dirty;
        editMode = EditMode::InProgress;
        appendStarted.clear();
    }

    void endEdit()
    {
        editMode = EditMode::None;
        edit = Snapshot();
        appendStarted.clear();
    }

    void leaveRow()
    {
        if (editMode != EditMode::None)
            update();
    }

    // The path of every assignment. What can refuse it comes before the first change to the row: a
    // read-only recordset, no current row, a computed or automatically numbered column, a value
    // that does not convert, a listener. Then the edit is opened if needed, the value and its
    // dirty mark are set, and all cursors on the store are told.
    void setValue(int field, const Value &value)
    {
        requireUpdatable();
        Row *row = currentRow();
        const detail::FieldInfo &info = store->fields.at(size_t(field));
        if (info.baseColumn.isEmpty() || info.autoIncrement)
            fail(detail::FieldNotUpdatable, QStringLiteral("Field '%1' cannot be updated.").arg(info.name));
        const Value converted = detail::coerce(value, info.type);

        const QStringList names{info.name};
        bool cancel = false;
        notify([&](RecordsetListener &l) { l.willChangeField(*q, names, cancel); });
        if (cancel) {
            notify([&](RecordsetListener &l) { l.fieldChangeComplete(*q, names, false); });
            fail(detail::CancelledByListener,
                 QStringLiteral("The change of field '%1' was cancelled.").arg(info.name));
        }
        store->complete(row);
        if (editMode == EditMode::None)
            beginEdit(row);
        // Keeps the stored values at the first change since the row was last stored. Later edits
        // under the batch lock must not overwrite them, as originalValue() and cancelBatch() go by
        // them. A new row has none.
        if (row->state != RowState::New && !row->original)
            row->original = row->values;
        if (row->dirty.empty())
            row->dirty.assign(store->fields.size(), 0);
        store->setValue(row, field, converted);
        row->dirty[size_t(field)] = 1;
        if (row->state == RowState::Unchanged)
            row->state = RowState::Modified;
        forEachUser([&](Impl &user) { user.rowChanged(row); });
        notify([&](RecordsetListener &l) { l.fieldChangeComplete(*q, names, true); });
    }

    QList<int> dirtyFields(const Row *row) const
    {
        QList<int> fields;
        for (size_t f = 0; f < row->dirty.size(); ++f) {
            if (row->dirty[f])
                fields << int(f);
        }
        return fields;
    }

    qint64 insertRow(Row *row)
    {
        Connection::Impl &db = store->db();
        const QList<int> fields = dirtyFields(row);
        // The raw bytes of the field numbers form the key, so rows that assign the same fields
        // share one text: fields 0 and 2 give INSERT INTO t (a,c) VALUES (?,?). Unassigned columns
        // are left out, not sent as Null, which lets SQLite apply their defaults.
        QByteArray key;
        for (int f : fields)
            key.append(reinterpret_cast<const char *>(&f), sizeof f);
        auto it = store->insertSql.find(key);
        if (it == store->insertSql.end()) {
            QString sql;
            // A row stored without any assignment needs this form, because SQLite does not accept
            // an empty column list.
            if (fields.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(store->table));
            } else {
                QStringList names, marks;
                for (int f : fields) {
                    names << quoteIdent(store->fields.at(size_t(f)).baseColumn);
                    marks << QStringLiteral("?");
                }
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdent(store->table), names.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(',')));
            }
            it = store->insertSql.insert(key, sql);
        }
        auto stmt = db.prepare(*it, true);
        for (int i = 0; i < fields.size(); ++i)
            stmt.bind(i + 1, row->values.at(fields.at(i)));
        stmt.step();
        return sqlite3_last_insert_rowid(db.db);
    }

    void updateRow(Row *row)
    {
        const QList<int> fields = dirtyFields(row);
        if (fields.isEmpty())
            return;
        Connection::Impl &db = store->db();
        QStringList sets;
        for (int f : fields)
            sets << quoteIdent(store->fields.at(size_t(f)).baseColumn) + QStringLiteral(" = ?");
        auto stmt = db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                   .arg(quoteIdent(store->table), sets.join(QLatin1Char(','))),
                               true);
        // Parameters are numbered from 1 in the order of the assignments and the rowid follows
        // them: two fields take 1 and 2, the rowid 3.
        int i = 1;
        for (int f : fields)
            stmt.bind(i++, row->values.at(f));
        stmt.bind(i, row->rowid);
        stmt.step();
        // The rowid names a single row, so no change means that it is no longer in the file.
        if (sqlite3_changes(db.db) != 1)
            fail(detail::RecordDeleted, QStringLiteral("The record was deleted by another user."));
    }

    void deleteRow(Row *row)
    {
        Connection::Impl &db = store->db();
        auto stmt =
            db.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdent(store->table)), true);
        stmt.bind(1, row->rowid);
        stmt.step();
        if (sqlite3_changes(db.db) != 1)
            fail(detail::RecordDeleted, QStringLiteral("The record was deleted by another user."));
    }

    void rereadRow(Row *row)
    {
        // Reads the whole row, deferred fields included, which is why it is no longer pending at
        // the end. Pictures are asked for by length only. When the row is not found its values are
        // left alone.
        QStringList select;
        for (const detail::FieldInfo &field : store->fields) {
            select << (field.lazy ? QStringLiteral("length(%1)").arg(quoteIdent(field.baseColumn))
                                  : quoteIdent(field.baseColumn));
        }
        auto stmt = store->db().prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                            .arg(select.join(QLatin1Char(',')), quoteIdent(store->table)),
                                        true);
        stmt.bind(1, row->rowid);
        if (!stmt.step())
            return;
        for (int f = 0; f < int(store->fields.size()); ++f) {
            const detail::FieldInfo &field = store->fields.at(size_t(f));
            Value value;
            if (field.lazy) {
                if (sqlite3_column_type(stmt.get(), f) != SQLITE_NULL)
                    value = Value::fromValue(detail::LazyBlob{sqlite3_column_int64(stmt.get(), f)});
            } else {
                value = detail::readColumn(stmt.get(), f, field.type, field.typed);
            }
            store->setValue(row, f, value);
        }
        row->pending = false;
    }

    // The row now holds what the file holds.
    void stored(Row *row, qint64 newRowid)
    {
        // Brings memory in line with the write without reading where possible. An unassigned field
        // of a new row gets the new rowid if it is numbered automatically, or its default if that
        // is known; a single other one makes the whole row be read back at the end.
        const bool wasNew = row->state == RowState::New;
        bool reread = false;
        if (wasNew)
            row->rowid = newRowid;
        for (int f = 0; f < int(store->fields.size()); ++f) {
            const detail::FieldInfo &field = store->fields.at(size_t(f));
            const bool assigned = !row->dirty.empty() && row->dirty[size_t(f)];
            if (wasNew && !assigned) {
                if (field.autoIncrement)
                    store->setValue(row, f, Value(int(newRowid)));
                else if (field.defaultKnown)
                    store->setValue(row, f, field.defaultValue);
                else
                    reread = true;
            }
            const Value &value = row->values.at(f);
            // Lets go of the bytes of an assigned picture and keeps its size; storedBlob() fetches
            // them from now on. Going past setValue() is allowed here because a long binary field
            // has no index.
            if (field.lazy && !value.isNull() && !detail::isLazy(value))
                row->values[f] = Value::fromValue(detail::LazyBlob{value.toByteArray().size()});
        }
        row->state = RowState::Unchanged;
        row->original.reset();
        row->dirty.clear();
        // The cache may still hold the picture from before the write.
        store->forgetBlob(row->rowid);
        if (reread)
            rereadRow(row);
    }

    void update()
    {
        requireOpen();
        if (editMode == EditMode::None)
            return;
        Row *row = edit.row;
        // Under the batch lock nothing is written here, and the row keeps its state and dirty
        // marks until updateBatch(). Otherwise it is written at once. If that throws, endEdit() is
        // not reached, so the edit stays open and can be corrected or cancelled.
        if (lock != LockType::BatchOptimistic) {
            if (row->state == RowState::New)
                stored(row, insertRow(row));
            else if (row->state == RowState::Modified) {
                updateRow(row);
                stored(row, row->rowid);
            }
        }
        endEdit();
        forEachUser([&](Impl &user) { user.rowChanged(row); });
    }

    void cancelUpdate()
    {
        requireOpen();
        if (editMode == EditMode::None)
            return;
        Row *row = edit.row;
        // Undoes addNew(): the row leaves every cursor and this one returns to where it was. That
        // place is copied out first because endEdit() clears the snapshot. If the former row is no
        // longer visible, the first row is taken, or EOF when there is none.
        if (editMode == EditMode::Add) {
            Row *before = edit.before;
            const Where beforeWhere = edit.beforeWhere;
            endEdit();
            row->state = RowState::Gone;
            forEachUser([&](Impl &user) { user.removeRow(row); });
            if (before && before->visible())
                setCurrent(before, posOf(before));
            else if (beforeWhere == Where::Bof)
                setOff(Where::Bof);
            else if (beforeWhere == Where::Eof)
                setOff(Where::Eof);
            else
                toFirstOrEnd();
            fireMove(MoveReason::CancelUpdate, true);
            return;
        }
        // Undoes the edit in progress only. Under the batch lock a row changed by an earlier edit
        // gets back that change with its dirty marks and still waits for updateBatch().
        store->setValues(row, edit.values);
        row->original = edit.original;
        row->state = edit.state;
        row->dirty = edit.dirty;
        endEdit();
        forEachUser([&](Impl &user) { user.rowChanged(row); });
    }

    void addNew()
    {
        requireUpdatable();
        Row *before = nullptr;
        Where beforeWhere = where;
        moving(MoveReason::AddNew, [&] {
            before = where == Where::OnRow && cur->visible() ? cur : nullptr;
            beforeWhere = where;
            // The row starts with all fields Null; defaults appear once it is stored. Each cursor
            // appends it at its end, so count() - 1 is its position here. The snapshot is made by
            // hand, without beginEdit(), because cancelling has to remove the row and not restore
            // values.
            Row &row = store->rows.emplace_back();
            row.bookmark = Bookmark(store->rows.size());
            row.state = RowState::New;
            row.values = QList<Value>(qsizetype(store->fields.size()));
            row.dirty.assign(store->fields.size(), 0);
            forEachUser([&](Impl &user) { user.appendRow(&row); });
            setCurrent(&row, count() - 1);
            editMode = EditMode::Add;
            edit = Snapshot();
            edit.row = &row;
            edit.state = RowState::New;
            edit.before = before;
            edit.beforeWhere = beforeWhere;
            appendStarted.clear();
        });
    }

    void deleteCurrent()
    {
        requireUpdatable();
        Row *row = currentRow();
        // A row still being added has nothing in the file to delete, so it is just dropped.
        if (editMode == EditMode::Add) {
            endEdit();
            row->state = RowState::Gone;
            forEachUser([&](Impl &user) { user.removeRow(row); });
            return;
        }
        // Undoing the edit gives the row back the state it had before, and the choice below
        // depends on that state.
        if (editMode == EditMode::InProgress)
            cancelUpdate();
        if (lock == LockType::BatchOptimistic) {
            // A new row has not reached the file and can go at once; a stored one waits as
            // Deleted, so that updateBatch() deletes it or cancelBatch() brings it back.
            row->state = row->state == RowState::New ? RowState::Gone : RowState::Deleted;
        } else {
            deleteRow(row);
            row->state = RowState::Gone;
            store->forgetBlob(row->rowid);
        }
        forEachUser([&](Impl &user) { user.removeRow(row); });
    }

    void updateBatch()
    {
        requireOpen();
        if (editMode != EditMode::None)
            update();
        if (lock != LockType::BatchOptimistic)
            return;
        std::vector<Row *> pending;
        for (Row &row : store->rows) {
            if (row.state == RowState::Modified || row.state == RowState::New ||
                row.state == RowState::Deleted)
                pending.push_back(&row);
        }
        if (pending.empty())
            return;
        std::vector<qint64> rowids(pending.size(), 0);
        {
            // All writes run inside one savepoint, and the row states change only after its
            // release. An exception from any of them leaves every row pending as before, so the
            // batch can be tried again or cancelled. The rowids of inserted rows are set aside
            // until then.
            detail::Savepoint savepoint(store->db());
            for (size_t i = 0; i < pending.size(); ++i) {
                Row *row = pending[i];
                if (row->state == RowState::Deleted)
                    deleteRow(row);
                else if (row->state == RowState::Modified)
                    updateRow(row);
                else
                    rowids[i] = insertRow(row);
            }
            savepoint.release();
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            Row *row = pending[i];
            if (row->state == RowState::Deleted) {
                row->state = RowState::Gone;
                row->original.reset();
                store->forgetBlob(row->rowid);
                continue;
            }
            stored(row, row->state == RowState::New ? rowids[i] : row->rowid);
            forEachUser([&](Impl &user) { user.rowChanged(row); });
        }
    }

    void cancelBatch()
    {
        requireOpen();
        if (editMode != EditMode::None)
            cancelUpdate();
        if (lock != LockType::BatchOptimistic)
            return;
        bool changed = false;
        for (Row &row : store->rows) {
            switch (row.state) {
            case RowState::New:
                row.state = RowState::Gone;
                changed = true;
                break;
            case RowState::Modified:
            case RowState::Deleted:
                // A row deleted without an earlier change has no original, and its values are
                // still the stored ones. A title changed from A to B and then deleted comes back
                // as A.
                if (row.original)
                    row.values = *row.original;
                row.original.reset();
                row.dirty.clear();
                row.state = RowState::Unchanged;
                changed = true;
                break;
            default:
                break;
            }
        }
        if (!changed)
            return;
        // The values above were set past setValue(), so the indexes no longer fit them; each is
        // built again when a search needs it.
        store->indexes.clear();
        forEachUser([](Impl &user) { user.restoreAfterReset(); });
    }

    // --- find ---

    struct Matcher {
        int field = 0;
        Criterion::Op op = Criterion::Eq;
        Value value;
        QString text;
        bool anyBefore = false;
        bool anyAfter = false;
        DataType type = DataType::VarWChar;
        bool typed = true;
    };

    Matcher matcherFor(const Criterion &criterion) const
    {
        Matcher m;
        m.field = fieldIndex(criterion.field);
        const detail::FieldInfo &info = store->fields.at(size_t(m.field));
        m.op = criterion.op;
        m.type = info.type;
        m.typed = info.typed;
        // Equality converts the wanted value once, to the type of the field, and a value that does
        // not convert throws. Wildcards have no meaning here.
        if (m.op == Criterion::Eq) {
            m.value = info.typed ? detail::coerce(criterion.value, info.type) : criterion.value;
            return m;
        }
        m.text = criterion.value.toString();
        m.anyBefore = criterion.anyBefore;
        m.anyAfter = criterion.anyAfter;
        // A wildcard counts only at the two ends. Rom* becomes Rom with anyAfter, *om* becomes om
        // with both flags, and a lone * leaves an empty text with anyBefore, which fits any value
        // except Null and an unloaded picture. A literal criterion keeps these characters and goes
        // by the flags it came with.
        if (!criterion.literal) {
            const auto wild = [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('%'); };
            if (!m.text.isEmpty() && wild(m.text.front())) {
                m.anyBefore = true;
                m.text.remove(0, 1);
            }
            if (!m.text.isEmpty() && wild(m.text.back())) {
                m.anyAfter = true;
                m.text.chop(1);
            }
        }
        return m;
    }

    bool matches(const Matcher &m, Row *row) const
    {
        if (store->fields.at(size_t(m.field)).deferred)
            store->complete(row);
        const Value &value = row->values.at(m.field);
        if (m.op == Criterion::Eq) {
            // Null is found only by a search for Null. In every other test a Null, or a picture
            // held as a length, does not match.
            if (m.value.isNull())
                return value.isNull();
            if (value.isNull() || detail::isLazy(value))
                return false;
            return detail::compareValues(value, m.value, m.type, m.typed) == 0;
        }
        if (value.isNull() || detail::isLazy(value))
            return false;
        const QString text = value.toString();
        if (m.anyBefore && m.anyAfter)
            return text.contains(m.text, Qt::CaseInsensitive);
        if (m.anyBefore)
            return text.endsWith(m.text, Qt::CaseInsensitive);
        if (m.anyAfter)
            return text.startsWith(m.text, Qt::CaseInsensitive);
        return detail::compareText(text, m.text) == 0;
    }

    // The first row at or past `start` in the direction, or -1.
    int search(const std::vector<Matcher> &matchers, int start, bool forward)
    {
        // The index serves a single equality test on a field that can have one, once the store has
        // 64 rows or more. Patterns, Null, several alternatives and small stores are scanned.
        const Matcher &first = matchers.front();
        if (matchers.size() == 1 && first.op == Criterion::Eq && !first.value.isNull() &&
            store->indexable(first.field) && store->rows.size() >= 64) {
            detail::FieldIndex &index = store->indexFor(first.field);
            qint64 number = 0;
            QString text;
            const bool numeric = store->numericKey(first.field);
            if (!Store::keyOf(first.value, numeric, number, text))
                return -1;
            QVarLengthArray<Row *, 4> candidates;
            if (numeric) {
                index.numbers.collect(number, candidates);
            } else {
                for (auto it = index.texts.constFind(text); it != index.texts.constEnd() && it.key() == text;
                     ++it)
                    candidates.append(*it);
            }
            int best = -1;
            // The candidates are unordered and may include deleted rows, which have no position.
            // Of positions 3, 7 and 12, a forward search from 5 takes 7 and a backward one takes
            // 3.
            for (Row *row : candidates) {
                const int pos = posOf(row);
                if (pos < 0)
                    continue;
                if (forward && pos >= start && (best < 0 || pos < best))
                    best = pos;
                if (!forward && pos <= start && pos > best)
                    best = pos;
            }
            return best;
        }
        // The criterion and its alternatives are joined by OR, so one match is enough.
        const auto hit = [&](Row *row) {
            for (const Matcher &m : matchers) {
                if (matches(m, row))
                    return true;
            }
            return false;
        };
        if (forward) {
            for (int pos = std::max(start, 0); pos < count(); ++pos) {
                if (hit(order[size_t(pos)]))
                    return pos;
            }
        } else {
            for (int pos = std::min(start, count() - 1); pos >= 0; --pos) {
                if (hit(order[size_t(pos)]))
                    return pos;
            }
        }
        return -1;
    }

    bool find(const Criterion &criterion, int skip, Direction direction, std::optional<Bookmark> start)
    {
        requireOpen();
        // Built before the move begins, so an unknown field or a value that does not convert
        // throws without saving the edit or notifying anyone.
        std::vector<Matcher> matchers{matcherFor(criterion)};
        for (const Criterion &alternative : criterion.alternatives)
            matchers.push_back(matcherFor(alternative));
        const bool forward = direction == Direction::Forward;
        bool found = false;
        moving(MoveReason::Find, [&] {
            // The first position to test. From a current row a skip of 0 includes it and 1 starts
            // beside it. BOF, EOF and a deleted row have nothing to include, so 0 and 1 mean the
            // same there: forward from BOF both start at 0, and backward from EOF with 10 rows
            // both start at 9.
            int from = 0;
            if (start) {
                Row *row = rowFor(*start);
                from = posOf(row) + (forward ? skip : -skip);
            } else if (where == Where::Bof) {
                from = forward ? std::max(skip - 1, 0) : -1;
            } else if (where == Where::Eof) {
                from = forward ? count() : count() - std::max(skip, 1);
            } else if (!cur->visible()) {
                from = forward ? deletedAt + std::max(skip - 1, 0) : deletedAt - std::max(skip, 1);
            } else {
                from = posOf(cur) + (forward ? skip : -skip);
            }
            const int pos =
                (forward && from >= count()) || (!forward && from < 0) ? -1 : search(matchers, from, forward);
            if (pos >= 0) {
                setCurrent(order[size_t(pos)], pos);
                found = true;
            } else {
                // A miss is not an error: the cursor ends at EOF, or at BOF when searching
                // backward, and the listeners are told that the move succeeded.
                setOff(forward ? Where::Eof : Where::Bof);
            }
        });
        return found;
    }

    // --- sort ---

    std::vector<detail::SortKey> parseSort(const QString &text) const
    {
        // Keys rank from left to right: [Title] DESC, Year sorts by Title downward and then by
        // Year upward. An empty text gives no keys, and rebuildOrder() then restores the order of
        // the store. An unknown name throws.
        std::vector<detail::SortKey> keys;
        const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            QString item = part.trimmed();
            bool descending = false;
            if (item.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
                descending = true;
                item.chop(5);
            } else if (item.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
                item.chop(4);
            }
            item = item.trimmed();
            if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
                item = item.mid(1, item.size() - 2);
            keys.push_back({fieldIndex(item), descending});
        }
        return keys;
    }

    void setSort(const QString &text)
    {
        requireOpen();
        std::vector<detail::SortKey> keys = parseSort(text);
        moving(MoveReason::Sort, [&] {
            sortKeys = std::move(keys);
            sortText = text;
            // The cursor stays on its row and only the position changes. It is looked up again
            // because rebuildOrder() clears the hint.
            const bool onVisible = where == Where::OnRow && cur->visible();
            rebuildOrder();
            if (onVisible)
                curHint = posOf(cur);
            else if (where == Where::OnRow)
                toFirstOrEnd();
            fireReset();
        });
    }

    // --- open ---

    void fill(std::shared_ptr<Store> rows)
    {
        // Takes over freshly loaded rows, for open() and for requery(). Any sort is dropped and
        // the cursor goes to the first row. An empty recordset is placed at BOF, though bof() and
        // eof() are both true for it.
        attach(std::move(rows));
        sortKeys.clear();
        sortText.clear();
        endEdit();
        rebuildOrder();
        toFirstOrEnd();
        if (count() == 0)
            setOff(Where::Bof);
    }

    // --- fields ---

    void syncChunks()
    {
        if (chunkSerial == moveSerial)
            return;
        chunkSerial = moveSerial;
        readOffsets.clear();
        appendStarted.clear();
    }

    Value value(int field)
    {
        checkField(field);
        return store->valueOf(currentRow(), field);
    }
};

// --- Recordset ---

Recordset::Recordset() : d(std::make_unique<Impl>())
{
    d->q = this;
}

Recordset::~Recordset()
{
    // Listeners are not told, as the object is already being destroyed, but the store and the
    // connection must give up their plain pointers to it.
    d->close(false);
}

void Recordset::open(const QString &source, std::shared_ptr<Connection> connection, CursorType cursor,
                     LockType lock, Source kind, const QList<Value> &params)
{
    if (d->open)
        fail(err::ObjectOpen, QStringLiteral("The operation is not allowed when the recordset is open."));
    if (!connection || !connection->isOpen())
        fail(err::ObjectClosed, QStringLiteral("The connection of the recordset is closed."));
    // Rows are loaded before any member is set, so a failure leaves the recordset closed.
    // Listeners come last, when rows and position can be read.
    auto rows = detail::loadStore(connection, source, kind, params);
    d->connection = connection;
    d->source = source;
    d->kind = kind;
    d->cursor = cursor;
    d->lock = lock;
    d->params = params;
    d->open = true;
    d->fill(std::move(rows));
    connection->impl()->recordsets.push_back(this);
    d->fireReset();
}

void Recordset::close()
{
    d->close(true);
}

bool Recordset::isOpen() const
{
    return d->open;
}

std::shared_ptr<Connection> Recordset::activeConnection() const
{
    return d->connection;
}

QString Recordset::source() const
{
    return d->source;
}

bool Recordset::bof() const
{
    d->requireOpen();
    return d->where == Impl::Where::Bof || d->order.empty();
}

bool Recordset::eof() const
{
    d->requireOpen();
    return d->where == Impl::Where::Eof || d->order.empty();
}

int Recordset::recordCount() const
{
    d->requireOpen();
    return d->count();
}

qint64 Recordset::absolutePosition() const
{
    d->requireOpen();
    if (d->order.empty())
        return PosUnknown;
    if (d->where == Impl::Where::Bof)
        return PosBof;
    if (d->where == Impl::Where::Eof)
        return PosEof;
    if (!d->cur->visible())
        return PosUnknown;
    // Counts from 1, while posOf() counts from 0.
    return d->posOf(d->cur) + 1;
}

namespace {

[[noreturn]] void noCurrent()
{
    fail(err::NoCurrentRecord,
         QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                        "The operation requires a current record."));
}

} // namespace

void Recordset::moveFirst()
{
    d->moving(MoveReason::First, [&] {
        if (d->count() == 0)
            noCurrent();
        d->setCurrent(d->order.front(), 0);
    });
}

void Recordset::moveLast()
{
    d->moving(MoveReason::Last, [&] {
        if (d->count() == 0)
            noCurrent();
        d->setCurrent(d->order.back(), d->count() - 1);
    });
}

void Recordset::moveNext()
{
    d->moving(MoveReason::Next, [&] {
        // Stepping past the last row gives EOF without an error; only a further step from there
        // throws.
        if (d->where == Impl::Where::Eof || d->count() == 0)
            noCurrent();
        // From BOF the next row is the first. From a deleted row it is the one that moved up into
        // its place, so nothing is added to deletedAt.
        if (d->where == Impl::Where::Bof)
            d->moveTo(0);
        else if (!d->cur->visible())
            d->moveTo(d->deletedAt);
        else
            d->moveTo(d->posOf(d->cur) + 1);
    });
}

void Recordset::movePrevious()
{
    d->moving(MoveReason::Previous, [&] {
        if (d->where == Impl::Where::Bof || d->count() == 0)
            noCurrent();
        if (d->where == Impl::Where::Eof)
            d->moveTo(d->count() - 1);
        else if (!d->cur->visible())
            d->moveTo(d->deletedAt - 1);
        else
            d->moveTo(d->posOf(d->cur) - 1);
    });
}

void Recordset::move(int rows)
{
    d->moving(MoveReason::Move, [&] {
        if (d->count() == 0)
            noCurrent();
        if ((d->where == Impl::Where::Eof && rows >= 0) || (d->where == Impl::Where::Bof && rows <= 0))
            noCurrent();
        // The base lets one addition work from places that hold no row. A deleted row needs two:
        // with deletedAt 1, move(1) gives 0 + 1 = 1, the row that followed, and move(-1) gives 1 -
        // 1 = 0, the row before it.
        int base = 0;
        if (d->where == Impl::Where::Bof)
            base = -1;
        else if (d->where == Impl::Where::Eof)
            base = d->count();
        else if (!d->cur->visible())
            base = rows > 0 ? d->deletedAt - 1 : d->deletedAt;
        else
            base = d->posOf(d->cur);
        d->moveTo(std::clamp(base + rows, -1, d->count()));
    });
}

Bookmark Recordset::bookmark() const
{
    d->requireOpen();
    // Only the two ends are refused. A deleted current row still gives its bookmark, though
    // setBookmark() no longer accepts it.
    if (d->where != Impl::Where::OnRow)
        noCurrent();
    return d->cur->bookmark;
}

void Recordset::setBookmark(Bookmark bookmark)
{
    d->requireOpen();
    d->moving(MoveReason::Bookmark, [&] {
        Row *row = d->rowFor(bookmark);
        d->setCurrent(row, d->posOf(row));
    });
}

bool Recordset::find(const Criterion &criterion, int skip, Direction direction, std::optional<Bookmark> start)
{
    return d->find(criterion, skip, direction, start);
}

QString Recordset::sort() const
{
    d->requireOpen();
    return d->sortText;
}

void Recordset::setSort(const QString &sort)
{
    d->setSort(sort);
}

// The copy works on the same store, so values, edits and deletions made in one show in the other,
// while position, sort and edit mode are its own. Copying the order keeps the sort without sorting
// again. The lock is chosen anew and may differ.
std::shared_ptr<Recordset> Recordset::clone(LockType lock)
{
    d->requireOpen();
    auto copy = std::make_shared<Recordset>();
    Impl &c = *copy->d;
    c.connection = d->connection;
    c.source = d->source;
    c.kind = d->kind;
    c.cursor = d->cursor;
    c.lock = lock;
    c.params = d->params;
    c.open = true;
    c.attach(d->store);
    c.order = d->order;
    c.sortKeys = d->sortKeys;
    c.sortText = d->sortText;
    c.toFirstOrEnd();
    if (c.count() == 0)
        c.setOff(Impl::Where::Bof);
    d->connection->impl()->recordsets.push_back(copy.get());
    return copy;
}

void Recordset::requery()
{
    d->requireOpen();
    d->moving(MoveReason::Requery, [&] {
        // Loaded before the old rows are let go, so a failed reading leaves them in place.
        // Afterwards this recordset has a store of its own, and its clones stay on the old one.
        // Earlier bookmarks do not carry over, since rows are numbered afresh.
        auto rows = detail::loadStore(d->connection, d->source, d->kind, d->params);
        d->detachStore();
        d->fill(std::move(rows));
        d->fireReset();
    });
}

void Recordset::addNew()
{
    d->addNew();
}

void Recordset::update()
{
    d->update();
}

void Recordset::cancelUpdate()
{
    d->cancelUpdate();
}

void Recordset::deleteCurrent()
{
    d->deleteCurrent();
}

void Recordset::updateBatch()
{
    d->updateBatch();
}

void Recordset::cancelBatch()
{
    d->cancelBatch();
}

EditMode Recordset::editMode() const
{
    // Answers for a closed recordset instead of throwing, as isCurrentDeleted(), isUpdatable(),
    // hasField() and positionOf() do.
    return d->open ? d->editMode : EditMode::None;
}

bool Recordset::isCurrentDeleted() const
{
    return d->open && d->currentDeleted();
}

LockType Recordset::lockType() const
{
    return d->lock;
}

bool Recordset::isUpdatable() const
{
    return d->updatable();
}

int Recordset::fieldCount() const
{
    d->requireOpen();
    return int(d->store->fields.size());
}

Field Recordset::field(int index)
{
    d->checkField(index);
    // A Field holds the recordset and a number, not a value, so it reads whichever row is current
    // when it is used. It must not outlive the recordset.
    return Field(this, index);
}

Field Recordset::field(const QString &name)
{
    return Field(this, d->fieldIndex(name));
}

bool Recordset::hasField(const QString &name) const
{
    return d->open && d->store->fieldIndex(name) >= 0;
}

Value Recordset::value(const QString &name) const
{
    return d->value(d->fieldIndex(name));
}

Bookmark Recordset::bookmarkAt(int pos) const
{
    d->requireOpen();
    if (pos < 0 || pos >= d->count())
        fail(err::BadBookmark, QStringLiteral("There is no row %1.").arg(pos));
    return d->order[size_t(pos)]->bookmark;
}

int Recordset::positionOf(Bookmark bookmark) const
{
    if (!d->open || bookmark < 1 || bookmark > Bookmark(d->store->rows.size()))
        return -1;
    const Row *row = &d->store->rows[size_t(bookmark - 1)];
    return row->visible() ? d->posOf(row) : -1;
}

Value Recordset::valueAt(int pos, int fieldIndex) const
{
    // Reads a row without moving to it, so no edit is saved and no listener is called. The
    // position belongs to the present order and may name another row after an insertion, a
    // deletion or a sort.
    d->checkField(fieldIndex);
    if (pos < 0 || pos >= d->count())
        noCurrent();
    return d->store->valueOf(d->order[size_t(pos)], fieldIndex);
}

QString Recordset::fieldName(int index) const
{
    d->checkField(index);
    return d->store->fields.at(size_t(index)).name;
}

DataType Recordset::fieldType(int index) const
{
    d->checkField(index);
    return d->store->fields.at(size_t(index)).type;
}

void Recordset::addListener(RecordsetListener *listener)
{
    // Registering a listener twice has no effect, so it is called once for each event.
    if (listener && std::find(d->listeners.begin(), d->listeners.end(), listener) == d->listeners.end())
        d->listeners.push_back(listener);
}

void Recordset::removeListener(RecordsetListener *listener)
{
    auto &list = d->listeners;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

// --- Field ---

QString Field::name() const
{
    return m_owner->fieldName(m_index);
}

DataType Field::type() const
{
    return m_owner->fieldType(m_index);
}

Value Field::value() const
{
    return m_owner->d->value(m_index);
}

void Field::setValue(const Value &value)
{
    m_owner->d->checkField(m_index);
    m_owner->d->setValue(m_index, value);
}

bool Field::isNull() const
{
    Recordset::Impl &d = *m_owner->d;
    d.checkField(m_index);
    // Looks at the row's own entry, not at value(): a length is enough to tell a picture from
    // Null, and its bytes need not be read.
    return d.store->valuesOf(d.currentRow()).at(m_index).isNull();
}

Value Field::originalValue() const
{
    Recordset::Impl &d = *m_owner->d;
    d.checkField(m_index);
    Row *row = d.currentRow();
    if (row->state == RowState::New)
        return Value();
    d.store->complete(row);
    // Without unsaved changes the present values are the stored ones. For a replaced picture the
    // saved entry is only a length; its bytes come from the file, which has the old picture until
    // the change is written.
    const Value &value = row->original ? row->original->at(m_index) : row->values.at(m_index);
    if (detail::isLazy(value))
        return d.store->storedBlob(row->rowid, m_index);
    return value;
}

qint64 Field::actualSize() const
{
    Recordset::Impl &d = *m_owner->d;
    d.checkField(m_index);
    const Value &value = d.store->valuesOf(d.currentRow()).at(m_index);
    if (value.isNull())
        return 0;
    // A picture is measured by the length already held. Text further down counts QChar units and
    // not UTF-8 bytes, so getChunk() may hand out more bytes than this number.
    if (detail::isLazy(value))
        return value.value<detail::LazyBlob>().size;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::Int:
        return 4;
    case QMetaType::Bool:
        return 2;
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::QDateTime:
        return 8;
    default:
        return value.toString().size();
    }
}

std::optional<QByteArray> Field::getChunk(qint64 bytes)
{
    Recordset::Impl &d = *m_owner->d;
    d.checkField(m_index);
    const Value value = d.value(m_index);
    d.syncChunks();
    if (bytes <= 0 || value.isNull())
        return std::nullopt;
    // Text is handed out as UTF-8 bytes. Each call goes on where the last one stopped: a value of
    // 10 bytes read by 4 gives 4, 4 and 2 bytes, then nothing. The offset is kept for each field
    // and starts over once the position changes.
    const QByteArray all =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    const qint64 offset = d.readOffsets.value(m_index, 0);
    if (offset >= all.size())
        return std::nullopt;
    const QByteArray chunk = all.mid(offset, bytes);
    d.readOffsets.insert(m_index, offset + chunk.size());
    return chunk;
}

void Field::appendChunk(const QByteArray &bytes)
{
    Recordset::Impl &d = *m_owner->d;
    d.checkField(m_index);
    d.requireUpdatable();
    Row *row = d.currentRow();
    d.syncChunks();
    const bool text = detail::isText(d.store->fields.at(size_t(m_index)).type);
    Value next;
    // The first chunk of an edit replaces the old value and later ones are added to it. Text is
    // decoded chunk by chunk, so a chunk has to end on a whole UTF-8 character.
    if (d.appendStarted.contains(m_index)) {
        const Value current = d.store->valueOf(row, m_index);
        if (text)
            next = Value((current.isNull() ? QString() : current.toString()) + QString::fromUtf8(bytes));
        else
            next = Value((current.isNull() ? QByteArray() : current.toByteArray()) + bytes);
    } else {
        next = text ? Value(QString::fromUtf8(bytes)) : Value(bytes);
    }
    // The mark has to follow the assignment. If this call opens the edit, beginEdit() clears
    // appendStarted, and a mark set earlier would be lost, so that the next chunk would replace
    // this one.
    d.setValue(m_index, next);
    d.appendStarted.insert(m_index);
}

void ReadEachRow(const std::shared_ptr<Connection> &connection, const QString &sql,
                 const QList<Value> &params, const std::function<void(const QList<Value> &row)> &each)
{
    detail::readEachRow(connection, sql, params, each);
}

QStringList ColumnNames(const std::shared_ptr<Connection> &connection, const QString &sql)
{
    if (!connection || !connection->isOpen())
        fail(err::ObjectClosed, QStringLiteral("The connection of the recordset is closed."));
    // Preparing is enough to learn the names. The statement is not stepped, so no row is read and
    // parameters can stay unbound.
    const detail::Stmt stmt = connection->impl()->prepare(sql);
    QStringList names;
    const int count = sqlite3_column_count(stmt.get());
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << detail::columnString(sqlite3_column_name(stmt.get(), i));
    return names;
}

} // namespace platform::ado
