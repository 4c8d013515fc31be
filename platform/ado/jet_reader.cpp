/*
 * Reads a table of a Jet database through libmdb into memory, lets it be walked row by row, and
 * turns it into bytes and back. JetConnection holds the libmdb handle and must be open before
 * JetRecordset::open, which cracks each row, converts its fields with fieldValue and keeps the
 * values, so that moving and reading need no connection afterwards. packTable does all this in one
 * call and returns either the packed table or the packed error; openPacked fills a recordset from
 * such bytes or throws the error they carry. Packer and Unpacker must agree on the layout byte by
 * byte.
 */
#include "platform/ado/jet_reader.h"

#include "platform/app/error.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <glib.h>
// glib first: mdbtools.h uses its types without including it.
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform::ado {

namespace {

// Keeps the low 13 bits of a row's start, 0 to 8191; the bits above are flags and no part of the
// offset.
constexpr int RowOffsetMask = 0x1fff;
constexpr guint32 MemoLengthMask = 0x3fffffff;

[[noreturn]] void fail(int number, const QString &description)
{
    throw Error(number, description);
}

// Jet keeps a date as days since 1899-12-30; before that day the whole part
// counts back while the fraction is still the time of day. Jet itself stores
// nothing outside the years 100 to 9999, so a value beyond is damage.
constexpr double FirstJetDay = -657434.0; // 100-01-01
constexpr double LastJetDay = 2958466.0;  // 10000-01-01

bool isJetDay(double days)
{
    // The upper bound is left out: 2958465.5 is noon of 9999-12-31 and passes, 2958466 does not.
    // NaN and infinity are turned away too, since jetDate could not convert them to a whole number
    // of days.
    return std::isfinite(days) && days >= FirstJetDay && days < LastJetDay;
}

// Expects a value that passed isJetDay. 1.75 gives day 1 and 64800 seconds, 1899-12-31 18:00;
// -1.25 gives day -1 and, by the absolute fraction, 21600 seconds, 1899-12-29 06:00.
QDateTime jetDate(double days)
{
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    // Rounding can fill up the day: 1.999999 gives 86399.91 seconds, rounded to 86400, and so
    // becomes 1900-01-01 00:00. Without the carry addSecs would wrap to midnight of the day
    // before.
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

// libmdb converts text into a buffer of the bind size and cuts what does
// not fit: make room for the longest UTF-8 this memo can become.
QString memoText(MdbHandle *mdb, int start, int size)
{
    // Too short even for the memo's header: this is an empty text, not Null.
    if (size < MDB_MEMO_OVERHEAD)
        return QStringLiteral("");
    // The memo's first four bytes hold its stored length in the low 30 bits; the two bits above
    // are masked off.
    const size_t stored = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, start)) & MemoLengthMask;
    const size_t previous = mdb->bind_size;
    // A stored length of 1000 asks for 3016 bytes. The size is not made smaller than it was.
    mdb_set_bind_size(mdb, std::max(previous, stored * 3 + 16));
    gchar *text = mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_MEMO, size);
    // The bind size belongs to the handle, not to this call: left raised, it would enlarge the
    // buffers of later conversions as well.
    mdb_set_bind_size(mdb, previous);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// The text libmdb returns is the caller's to free, with glib's own call, once QString has copied
// it.
QString plainText(MdbHandle *mdb, int start, int size, int type)
{
    gchar *text = mdb_col_to_string(mdb, mdb->pg_buf, start, type, size);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// Must name the same kinds that fieldValue converts. A column of another kind is kept by name, but
// JetRecordset::value refuses to read it.
bool isReadable(int type)
{
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_TEXT:
    case MDB_MEMO:
        return true;
    default:
        return false;
    }
}

// The bytes a number of the kind takes; 0 for a kind of any length.
int fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
        return 4;
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_MONEY:
        return 8;
    default:
        return 0;
    }
}

// A damaged row can give a field any start and size: both must lie on the
// page, and a number needs all of its bytes.
bool fieldFits(const MdbHandle *mdb, const MdbColumn &column, const MdbField &field)
{
    // Counted in 64 bits so that start + size cannot overflow. On a page of 4096 bytes a field at
    // 4090 with 8 bytes would end at 4098 and is turned down.
    const qint64 pageSize = mdb->fmt->pg_size;
    const qint64 start = field.start;
    const qint64 size = field.siz;
    if (start < 0 || size < 0 || start + size > pageSize)
        return false;
    // A long integer with 2 bytes fails here, as it needs 4; text and memo pass with any length,
    // even 0.
    return size >= fixedSize(column.col_type);
}

// Throws for a field the row cannot hold.
Value fieldValue(MdbHandle *mdb, const MdbColumn &column, const MdbField &field)
{
    // A yes/no lives in the null bit itself and is never Null.
    if (column.col_type == MDB_BOOL)
        return Value(!field.is_null);
    // Null is settled before the bounds are checked: no bytes are read for it, so its place on the
    // page does not matter.
    if (field.is_null)
        return Value();
    if (!fieldFits(mdb, column, field))
        throw std::out_of_range("field outside its page");
    const int start = field.start;
    switch (column.col_type) {
    case MDB_BYTE:
        return Value(int(mdb_get_byte(mdb->pg_buf, start)));
    case MDB_INT:
        // The cast to 16 bits brings back the sign: 0xFFFF is -1, not 65535.
        return Value(int(static_cast<qint16>(mdb_get_int16(mdb->pg_buf, start))));
    case MDB_LONGINT:
        return Value(int(static_cast<qint32>(mdb_get_int32(mdb->pg_buf, start))));
    case MDB_FLOAT:
        return Value(double(mdb_get_single(mdb->pg_buf, start)));
    case MDB_DOUBLE:
        return Value(mdb_get_double(mdb->pg_buf, start));
    case MDB_MONEY:
        // libmdb writes the amount out as decimal text, which is then read as a double.
        return Value(plainText(mdb, start, field.siz, MDB_MONEY).toDouble());
    case MDB_DATETIME: {
        const double days = mdb_get_double(mdb->pg_buf, start);
        if (!isJetDay(days))
            throw std::out_of_range("date out of range");
        return Value(jetDate(days));
    }
    case MDB_TEXT:
        return Value(plainText(mdb, start, field.siz, MDB_TEXT));
    case MDB_MEMO:
        return Value(memoText(mdb, start, field.siz));
    default:
        // A kind that isReadable does not name ends up as Null in the row; the column's readable
        // flag tells it from a real Null.
        return Value();
    }
}

// The row mdb_fetch_row has just read is still in the page buffer; crack it
// again ourselves, since the bound values cannot tell Null from "".
bool crackCurrentRow(MdbTableDef *table, QList<MdbField> &fields)
{
    MdbHandle *mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    // libmdb has already moved cur_row past the row it fetched, hence the minus one: with cur_row
    // at 1 the row looked up is 0. At 0 there is no fetched row to go back to.
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return false;
    // mdb_crack_row writes into the array it is given, so there must be room for all columns
    // beforehand.
    fields.resize(int(table->num_cols));
    const int cracked = mdb_crack_row(table, start & RowOffsetMask, size, fields.data());
    if (cracked < 0)
        return false;
    // Leaves only the entries that were filled in, so the caller does not take blank ones for
    // fields.
    fields.resize(std::min(cracked, int(table->num_cols)));
    return true;
}

QString unreadable(const QString &table, const QString &path)
{
    return QStringLiteral("A row of the table '%1' in '%2' cannot be read.").arg(table, path);
}

// Frees the table definition on every way out of JetRecordset::open, also when fail throws.
struct TableDefDeleter {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

// The packing: a tag, then the table's columns (name, readable) and its rows
// (one tagged value per column), or the error (number, description). Every
// count and length comes first and is checked against what is left.
const QByteArray PackTag = QByteArrayLiteral("KVJET1");
enum : quint8 { PackTable = 'T', PackError = 'E' };
// The order gives the bytes 0 to 5 that packValue writes and unpackValue reads: a new kind belongs
// at the end, or the tags of the others shift.
enum : quint8 { TagNull, TagBool, TagInt, TagDouble, TagText, TagDateTime };
constexpr quint32 MaxColumns = 255; // as many as Jet allows

class Packer {
public:
    void u8(quint8 v) { m_out.append(char(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void i32(qint32 v) { raw(qToLittleEndian(v)); }
    void i64(qint64 v) { raw(qToLittleEndian(v)); }
    void f64(double v) { raw(v); }
    // The length counts UTF-8 bytes, not characters: "é" is written as 2, in four bytes, followed
    // by its two bytes.
    void text(const QString &v)
    {
        const QByteArray utf8 = v.toUtf8();
        u32(quint32(utf8.size()));
        m_out.append(utf8);
    }
    void bytes(const QByteArray &v) { m_out.append(v); }
    QByteArray result() const { return m_out; }

private:
    template<typename T> void raw(T v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    QByteArray m_out;
};

// Reads what a Packer wrote; any overrun leaves it failed for good.
class Unpacker {
public:
    explicit Unpacker(const QByteArray &in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_in.size(); }
    qsizetype left() const { return m_in.size() - m_pos; }

    quint8 u8() { return raw<quint8>(); }
    quint32 u32() { return qFromLittleEndian(raw<quint32>()); }
    qint32 i32() { return qFromLittleEndian(raw<qint32>()); }
    qint64 i64() { return qFromLittleEndian(raw<qint64>()); }
    double f64() { return raw<double>(); }
    QString text()
    {
        // take has already moved past the text when it is read, so it starts size bytes back. A
        // length beyond the input fails before anything is allocated.
        const quint32 size = u32();
        if (!take(size))
            return {};
        return QString::fromUtf8(m_in.constData() + m_pos - size, qsizetype(size));
    }
    bool expect(const QByteArray &bytes)
    {
        if (!take(bytes.size()))
            return false;
        m_ok = m_in.mid(m_pos - bytes.size(), bytes.size()) == bytes;
        return m_ok;
    }
    void failed() { m_ok = false; }

private:
    // The one place where the bounds are checked and the position moves. With 3 bytes left a u32
    // fails, the position stays, and each later read fails too, even one that would fit.
    bool take(qint64 size)
    {
        if (!m_ok || size < 0 || size > left())
            return m_ok = false;
        m_pos += size;
        return true;
    }
    template<typename T> T raw()
    {
        // A failed read gives zero, so callers can read several values in a row and ask ok() once
        // before they use them.
        T v{};
        if (take(sizeof v))
            std::memcpy(&v, m_in.constData() + m_pos - qsizetype(sizeof v), sizeof v);
        return v;
    }

    // A reference, not a copy: the bytes must outlive the Unpacker.
    const QByteArray &m_in;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// Expects the types fieldValue produces; what is not Null, bool, int, double or date goes out as
// text.
void packValue(Packer &out, const Value &value)
{
    if (value.isNull()) {
        out.u8(TagNull);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.u8(TagBool);
        out.u8(value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
        out.u8(TagInt);
        out.i32(value.toInt());
        return;
    case QMetaType::Double:
        out.u8(TagDouble);
        out.f64(value.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        out.u8(TagDateTime);
        // Day and time of day are written apart, so no time zone enters the bytes: noon of
        // 2000-01-01 is 2451545 and 43200000.
        out.i64(at.date().toJulianDay());
        out.i32(at.time().msecsSinceStartOfDay());
        return;
    }
    default:
        out.u8(TagText);
        out.text(value.toString());
        return;
    }
}

Value unpackValue(Unpacker &in)
{
    // At the end of the input u8 gives 0, which is TagNull: the Null returned then means nothing
    // until ok() has been asked.
    switch (in.u8()) {
    case TagNull:
        return Value();
    case TagBool: {
        // Only 0 and 1 are what packValue writes; another byte marks the input as damaged instead
        // of passing for True.
        const quint8 v = in.u8();
        if (v > 1)
            in.failed();
        return Value(v == 1);
    }
    case TagInt:
        return Value(int(in.i32()));
    case TagDouble:
        return Value(in.f64());
    case TagText:
        return Value(in.text());
    case TagDateTime: {
        const QDate date = QDate::fromJulianDay(in.i64());
        const qint32 msecs = in.i32();
        // A day has 86400000 milliseconds, so 86399999 is the last one allowed.
        if (!date.isValid() || msecs < 0 || msecs >= 86400000)
            in.failed();
        return Value(QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs)));
    }
    default:
        in.failed();
        return Value();
    }
}

} // namespace

// A null mdb means the connection is closed; open, close and isOpen all go by it.
struct JetConnection::Impl {
    MdbHandle *mdb = nullptr;
    QString path;
};

JetConnection::JetConnection() : d(std::make_unique<Impl>()) {}

JetConnection::~JetConnection()
{
    close();
}

void JetConnection::open(const QString &path)
{
    if (d->mdb)
        fail(err::ObjectOpen, QStringLiteral("The connection is already open."));
    const QFileInfo info(path);
    if (!info.exists())
        fail(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    const QString notJet = QStringLiteral("The file '%1' is not a Jet (Access) database.").arg(path);
    if (!info.isFile())
        fail(err::NotADatabase, notJet);

    // The handle stays in a local until the catalog is read, so a failed open leaves the
    // connection closed and free to be tried again.
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        fail(err::NotADatabase, notJet);
    // A file can pass the header check and still hold no readable catalog.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        // Nothing owns the handle yet, so it has to be closed before fail throws.
        mdb_close(mdb);
        fail(err::NotADatabase, notJet);
    }
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    d->mdb = mdb;
    d->path = path;
}

// Does nothing when already closed, so the destructor can call it in either state.
void JetConnection::close()
{
    if (!d->mdb)
        return;
    mdb_close(d->mdb);
    d->mdb = nullptr;
    d->path.clear();
}

bool JetConnection::isOpen() const
{
    return d->mdb != nullptr;
}

QString JetConnection::path() const
{
    return d->path;
}

JetRecordset::JetRecordset() = default;
JetRecordset::~JetRecordset() = default;

// Reads the whole table at once. The members are set only after the last row has been read, so a
// failure leaves the recordset closed and without half a table.
void JetRecordset::open(const QString &table, JetConnection &connection)
{
    if (m_open)
        fail(err::ObjectOpen, QStringLiteral("The recordset is already open."));
    MdbHandle *mdb = connection.impl()->mdb;
    if (!mdb)
        fail(err::ObjectClosed, QStringLiteral("The connection is closed."));

    QByteArray name = table.toUtf8();
    std::unique_ptr<MdbTableDef, TableDefDeleter> def(mdb_read_table_by_name(mdb, name.data(), MDB_TABLE));
    if (!def)
        fail(err::TableNotFound, QStringLiteral("Cannot find the input table or query '%1'.").arg(table));
    // A damaged table definition leaves no column list.
    if (!mdb_read_columns(def.get()) || !def->columns || def->columns->len < def->num_cols)
        fail(err::NotADatabase,
             QStringLiteral("The table '%1' in '%2' cannot be read.").arg(table, connection.path()));

    QList<Column> columns;
    // Columns keep the order of the definition, because a field's colnum is used as the index into
    // this list and into each row.
    for (guint i = 0; i < def->num_cols; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, i));
        columns.append({QString::fromUtf8(column->name), isReadable(column->col_type)});
    }

    QList<QList<Value>> rows;
    QList<MdbField> fields;
    mdb_rewind_table(def.get());
    while (mdb_fetch_row(def.get())) {
        if (!crackCurrentRow(def.get(), fields))
            fail(err::NotADatabase, unreadable(table, connection.path()));
        // Starts with a Null for every column: one that the cracked row does not mention stays
        // Null, and each row is as long as the column list.
        QList<Value> row(columns.size());
        for (const MdbField &field : std::as_const(fields)) {
            // A field whose number matches no column is passed over; it would otherwise index
            // outside the row.
            if (field.colnum < 0 || field.colnum >= columns.size())
                continue;
            const auto *column =
                static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, field.colnum));
            // fieldValue reports damage without knowing the table or the file; here it becomes an
            // Error that names both.
            try {
                row[field.colnum] = fieldValue(mdb, *column, field);
            } catch (const std::out_of_range &) {
                fail(err::NotADatabase, unreadable(table, connection.path()));
            }
        }
        rows.append(std::move(row));
    }

    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_pos = 0;
    m_open = true;
}

// Writes the whole table, wherever the current record is. A table with one column "A" and no rows
// takes 21 bytes: 6 for the tag, 1 for the kind, 4 for the column count, 5 for the name, 1 for
// readable and 4 for the row count.
QByteArray JetRecordset::pack() const
{
    requireOpen();
    Packer out;
    out.bytes(PackTag);
    out.u8(PackTable);
    out.u32(quint32(m_columns.size()));
    for (const Column &column : m_columns) {
        out.text(column.name);
        out.u8(column.readable ? 1 : 0);
    }
    out.u32(quint32(m_rows.size()));
    for (const QList<Value> &row : m_rows) {
        for (const Value &value : row)
            packValue(out, value);
    }
    return out.result();
}

QByteArray JetRecordset::packError(const Error &error)
{
    Packer out;
    out.bytes(PackTag);
    out.u8(PackError);
    out.i32(error.number());
    out.text(error.description());
    return out.result();
}

// Has three outcomes: true with the recordset open, false for bytes that are not a complete
// packing, or the packed error thrown as if the table had been opened here.
bool JetRecordset::openPacked(const QByteArray &bytes)
{
    if (m_open)
        fail(err::ObjectOpen, QStringLiteral("The recordset is already open."));
    Unpacker in(bytes);
    if (!in.expect(PackTag))
        return false;
    const quint8 kind = in.u8();
    if (kind == PackError) {
        const qint32 number = in.i32();
        const QString description = in.text();
        // The error is thrown only when the bytes are whole and nothing follows them; cut short,
        // it is a bad packing and no error of the table.
        if (!in.ok() || !in.atEnd())
            return false;
        fail(number, description);
    }
    if (kind != PackTable)
        return false;

    const quint32 columnCount = in.u32();
    if (columnCount > MaxColumns)
        return false;
    QList<Column> columns;
    for (quint32 i = 0; i < columnCount && in.ok(); ++i) {
        Column column;
        column.name = in.text();
        const quint8 readable = in.u8();
        if (readable > 1)
            in.failed();
        column.readable = readable == 1;
        columns.append(column);
    }
    // Comes from the bytes, so it is checked before it sizes anything: with 3 columns and 10 bytes
    // left, at most 3 rows can follow. Dividing avoids the overflow a product could have, and no
    // columns means no rows, which also avoids dividing by zero.
    const quint32 rowCount = in.u32();
    // Every value takes one byte at least, so the count cannot outgrow the bytes.
    if (!in.ok() || (columnCount == 0 ? rowCount > 0 : rowCount > quint64(in.left()) / columnCount))
        return false;
    QList<QList<Value>> rows;
    rows.reserve(rowCount);
    for (quint32 r = 0; r < rowCount && in.ok(); ++r) {
        QList<Value> row;
        row.reserve(columnCount);
        for (quint32 c = 0; c < columnCount; ++c)
            row.append(unpackValue(in));
        rows.append(std::move(row));
    }
    // Bytes left over are refused like missing ones. Up to here only locals were filled, so a
    // refusal leaves the recordset as it was.
    if (!in.ok() || !in.atEnd())
        return false;

    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_pos = 0;
    m_open = true;
    return true;
}

void JetRecordset::close()
{
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_pos = 0;
}

bool JetRecordset::isOpen() const
{
    return m_open;
}

void JetRecordset::requireOpen() const
{
    if (!m_open)
        fail(err::ObjectClosed, QStringLiteral("The recordset is closed."));
}

// m_pos runs from -1, before the first row, to the number of rows, after the last. An empty
// recordset is at both ends at once.
bool JetRecordset::bof() const
{
    requireOpen();
    return m_rows.isEmpty() || m_pos < 0;
}

bool JetRecordset::eof() const
{
    requireOpen();
    return m_pos >= m_rows.size();
}

int JetRecordset::recordCount() const
{
    requireOpen();
    return int(m_rows.size());
}

void JetRecordset::moveFirst()
{
    requireOpen();
    if (m_rows.isEmpty())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    m_pos = 0;
}

void JetRecordset::moveLast()
{
    requireOpen();
    if (m_rows.isEmpty())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    m_pos = int(m_rows.size()) - 1;
}

// Steps from the last row to the end and fails only from there. From before the first row it goes
// to row 0.
void JetRecordset::moveNext()
{
    if (eof())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    ++m_pos;
}

// The mirror of moveNext: from the end it returns to the last row, and from row 0 it goes to -1,
// where bof holds.
void JetRecordset::movePrevious()
{
    if (bof())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    --m_pos;
}

int JetRecordset::fieldCount() const
{
    requireOpen();
    return int(m_columns.size());
}

QString JetRecordset::fieldName(int index) const
{
    requireOpen();
    if (index < 0 || index >= m_columns.size())
        fail(err::ItemNotFound, QStringLiteral("There is no field number %1.").arg(index));
    return m_columns[index].name;
}

// Ignores case and gives the first match when names repeat, or -1. It does not ask whether the
// recordset is open; hasField and value do that first.
int JetRecordset::indexOf(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool JetRecordset::hasField(const QString &name) const
{
    requireOpen();
    return indexOf(name) >= 0;
}

Value JetRecordset::value(const QString &name) const
{
    requireOpen();
    const int index = indexOf(name);
    if (index < 0)
        fail(err::ItemNotFound, QStringLiteral("There is no field named '%1'.").arg(name));
    return value(index);
}

Value JetRecordset::value(int index) const
{
    // Not just for the message: fieldName also checks that the recordset is open and the index in
    // range, which the accesses below rely on.
    const QString name = fieldName(index);
    if (bof() || eof())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    // Refuses the column even though its rows hold a value: that Null stands for data that was not
    // converted.
    if (!m_columns[index].readable)
        fail(err::NotSupported, QStringLiteral("The field '%1' is of a kind that cannot be read.").arg(name));
    return m_rows[m_pos][index];
}

// An Error comes back as bytes too, so the receiver learns of it from openPacked; exceptions of
// other types pass through. The recordset holds its own values, so the result does not depend on
// the connection, which closes on return.
QByteArray packTable(const QString &path, const QString &table)
{
    try {
        JetConnection connection;
        JetRecordset rst;
        connection.open(path);
        rst.open(table, connection);
        return rst.pack();
    } catch (const Error &e) {
        return JetRecordset::packError(e);
    }
}

} // namespace platform::ado
