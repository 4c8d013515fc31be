#include "platform/ado/jet_reader.h"

#include "platform/app/error.h"

#include <QDateTime>
#include <QFileInfo>

#include <glib.h>
// glib first: mdbtools.h uses its types without including it.
#include <mdbtools.h>

#include <algorithm>
#include <cmath>

namespace platform::ado {

namespace {

constexpr int RowOffsetMask = 0x1fff;
constexpr guint32 MemoLengthMask = 0x3fffffff;

[[noreturn]] void fail(int number, const QString &description)
{
    throw Error(number, description);
}

// Jet keeps a date as days since 1899-12-30; before that day the whole part
// counts back while the fraction is still the time of day.
QDateTime jetDate(double days)
{
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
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
    if (size < MDB_MEMO_OVERHEAD)
        return QStringLiteral("");
    const size_t stored = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, start)) & MemoLengthMask;
    const size_t previous = mdb->bind_size;
    mdb_set_bind_size(mdb, std::max(previous, stored * 3 + 16));
    gchar *text = mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_MEMO, size);
    mdb_set_bind_size(mdb, previous);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QString plainText(MdbHandle *mdb, int start, int size, int type)
{
    gchar *text = mdb_col_to_string(mdb, mdb->pg_buf, start, type, size);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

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

Value fieldValue(MdbHandle *mdb, const MdbColumn &column, const MdbField &field)
{
    // A yes/no lives in the null bit itself and is never Null.
    if (column.col_type == MDB_BOOL)
        return Value(!field.is_null);
    if (field.is_null)
        return Value();
    const int start = field.start;
    switch (column.col_type) {
    case MDB_BYTE:
        return Value(int(mdb_get_byte(mdb->pg_buf, start)));
    case MDB_INT:
        return Value(int(static_cast<qint16>(mdb_get_int16(mdb->pg_buf, start))));
    case MDB_LONGINT:
        return Value(int(static_cast<qint32>(mdb_get_int32(mdb->pg_buf, start))));
    case MDB_FLOAT:
        return Value(double(mdb_get_single(mdb->pg_buf, start)));
    case MDB_DOUBLE:
        return Value(mdb_get_double(mdb->pg_buf, start));
    case MDB_MONEY:
        return Value(plainText(mdb, start, field.siz, MDB_MONEY).toDouble());
    case MDB_DATETIME:
        return Value(jetDate(mdb_get_double(mdb->pg_buf, start)));
    case MDB_TEXT:
        return Value(plainText(mdb, start, field.siz, MDB_TEXT));
    case MDB_MEMO:
        return Value(memoText(mdb, start, field.siz));
    default:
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
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return false;
    fields.resize(int(table->num_cols));
    const int cracked = mdb_crack_row(table, start & RowOffsetMask, size, fields.data());
    if (cracked < 0)
        return false;
    fields.resize(std::min(cracked, int(table->num_cols)));
    return true;
}

struct TableDefDeleter {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

} // namespace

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

    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        fail(err::NotADatabase, notJet);
    // A file can pass the header check and still hold no readable catalog.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        fail(err::NotADatabase, notJet);
    }
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    d->mdb = mdb;
    d->path = path;
}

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
    mdb_read_columns(def.get());

    QList<Column> columns;
    for (guint i = 0; i < def->num_cols; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, i));
        columns.append({QString::fromUtf8(column->name), isReadable(column->col_type)});
    }

    QList<QList<Value>> rows;
    QList<MdbField> fields;
    mdb_rewind_table(def.get());
    while (mdb_fetch_row(def.get())) {
        if (!crackCurrentRow(def.get(), fields))
            fail(err::NotADatabase, QStringLiteral("A row of the table '%1' in '%2' cannot be read.")
                                        .arg(table, connection.path()));
        QList<Value> row(columns.size());
        for (const MdbField &field : std::as_const(fields)) {
            if (field.colnum < 0 || field.colnum >= columns.size())
                continue;
            const auto *column =
                static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, field.colnum));
            row[field.colnum] = fieldValue(mdb, *column, field);
        }
        rows.append(std::move(row));
    }

    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_pos = 0;
    m_open = true;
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

void JetRecordset::moveNext()
{
    if (eof())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    ++m_pos;
}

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
    const QString name = fieldName(index);
    if (bof() || eof())
        fail(err::NoCurrentRecord, QStringLiteral("There is no current record."));
    if (!m_columns[index].readable)
        fail(err::NotSupported, QStringLiteral("The field '%1' is of a kind that cannot be read.").arg(name));
    return m_rows[m_pos][index];
}

} // namespace platform::ado
