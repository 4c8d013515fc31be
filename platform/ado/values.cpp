/*
 * Converts field values between Value and SQLite columns in both directions, and orders them for
 * comparison. coerce is the strict way in: it hands a non-null value to the converter for its
 * DataType, which returns a converted value or ends in fail. readColumn is the lenient way out: a
 * stored value that does not fit the declared type comes back in another form rather than as an
 * error. declaredType and typeFromDeclared translate between DataType and SQL type names, and
 * parseDate reads the layout dateText writes, so each pair must change together. Nothing is
 * remembered between calls.
 */
#include "platform/ado/ado_p.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace platform::ado::detail {

namespace {

[[noreturn]] void conversionError(const Value &value, const char *what)
{
    fail(err::ConversionError, QStringLiteral("Data type conversion error: '%1' cannot be stored as %2.")
                                   .arg(value.toString(), QString::fromLatin1(what)));
}

// Shares the error code of conversionError, so the two cases differ in message text alone.
[[noreturn]] void overflow(const Value &value)
{
    fail(err::ConversionError,
         QStringLiteral("Overflow: '%1' does not fit the field.").arg(value.toString()));
}

// Bool is left out on purpose: the converters test it separately, and compareValues does not treat
// it as a number.
bool isNumber(const Value &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const Value &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Rounds to the nearest whole number with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
// On false, out is left untouched.
bool doubleToWhole(double number, qint64 &out)
{
    // The bound sits a little below 2^63 (about 9.223e18), so llround never gets a number outside
    // its result range. NaN and infinities are stopped here too.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return false;
    out = std::llround(number);
    return true;
}

// A whole number from a number, a yes/no or numeric text; false when it is
// none of these, and `tooBig` when it does not fit 64 bits.
bool wholeNumber(const Value &value, qint64 &out, bool &tooBig)
{
    tooBig = false;
    if (value.typeId() == QMetaType::Bool) {
        out = value.toBool() ? 1 : 0;
        return true;
    }
    // Must come before the general number branch, where toLongLong would turn a value above the
    // signed maximum into a negative number.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max())) {
            tooBig = true;
            return false;
        }
        out = qint64(u);
        return true;
    }
    if (isFloating(value)) {
        if (!doubleToWhole(value.toDouble(), out)) {
            // An infinity or NaN is reported as not a number, while a finite value such as 1e19 is
            // reported as an overflow.
            tooBig = std::isfinite(value.toDouble());
            return false;
        }
        return true;
    }
    if (isNumber(value)) {
        out = value.toLongLong();
        return true;
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The exact integer parse goes first because a double cannot hold every whole number above
        // 2^53. Text it rejects gets a second try as a double: "1e3" becomes 1000 and "2.5"
        // becomes 3, while empty text fails both.
        out = text.toLongLong(&ok);
        if (ok)
            return true;
        const double number = text.toDouble(&ok);
        if (!ok)
            return false;
        if (!doubleToWhole(number, out)) {
            tooBig = std::isfinite(number);
            return false;
        }
        return true;
    }
    return false;
}

// The result type follows the flag: int for 32 bits, qint64 otherwise. With the flag set,
// 3000000000 passes wholeNumber but is then refused as an overflow instead of being cut down.
Value toWhole(const Value &value, bool thirtyTwoBits)
{
    qint64 number = 0;
    bool tooBig = false;
    if (!wholeNumber(value, number, tooBig)) {
        if (tooBig)
            overflow(value);
        conversionError(value, "a number");
    }
    if (!thirtyTwoBits)
        return Value(number);
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        overflow(value);
    return Value(int(number));
}

Value toDouble(const Value &value)
{
    if (value.typeId() == QMetaType::Bool)
        return Value(value.toBool() ? 1.0 : 0.0);
    if (isNumber(value))
        return Value(value.toDouble());
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return Value(number);
    }
    conversionError(value, "a number");
}

// Any non-zero number counts as true, also when written as text, so "0.5" is true and "0" is
// false. The words are matched without regard to case, and other text, including empty text, is an
// error.
Value toBoolean(const Value &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value;
    if (isNumber(value))
        return Value(value.toDouble() != 0.0);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return Value(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return Value(false);
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return Value(number != 0.0);
    }
    conversionError(value, "yes/no");
}

// Accepts date-times, dates and text that parseDate can read; a plain date becomes the start of
// that day. Numbers are refused, as are date values that are themselves invalid.
Value toDate(const Value &value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        if (value.toDateTime().isValid())
            return value;
    } else if (value.typeId() == QMetaType::QDate) {
        if (value.toDate().isValid())
            return Value(value.toDate().startOfDay());
    } else if (value.typeId() == QMetaType::QString) {
        const QDateTime parsed = parseDate(value.toString().trimmed());
        if (parsed.isValid())
            return Value(parsed);
    }
    conversionError(value, "a date");
}

Value toText(const Value &value)
{
    if (value.typeId() == QMetaType::QString)
        return value;
    if (value.typeId() == QMetaType::QByteArray)
        return Value(QString::fromUtf8(value.toByteArray()));
    // Dates go through dateText rather than the generic toString so that parseDate can read the
    // text back. Fractions of a second are lost on the way.
    if (value.typeId() == QMetaType::QDateTime)
        return Value(dateText(value.toDateTime()));
    if (value.typeId() == QMetaType::QDate)
        return Value(dateText(value.toDate().startOfDay()));
    if (!value.canConvert<QString>())
        conversionError(value, "text");
    return Value(value.toString());
}

// Text is stored as its UTF-8 bytes, the reverse of what toText does with a byte array. Other
// types are refused, LazyBlob included, so a lazy value must be resolved before it is coerced to
// binary.
Value toBytes(const Value &value)
{
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toUtf8();
    else
        conversionError(value, "binary data");
    // An emptied picture is no picture: stored as Null.
    if (bytes.isEmpty())
        return Value();
    return Value(bytes);
}

} // namespace

bool isLazy(const Value &value)
{
    return value.typeId() == qMetaTypeId<LazyBlob>();
}

QString declaredType(const ColumnDef &column, bool primaryKey)
{
    Q_UNUSED(primaryKey);
    // SQLite ties a column to the row id, and so numbers it by itself, only when the primary key
    // is declared exactly INTEGER; INT would not do. The column's own type is therefore ignored
    // here.
    if (column.autoIncrement)
        return QStringLiteral("INTEGER");
    switch (column.type) {
    case DataType::Integer:
        return QStringLiteral("INT");
    case DataType::Double:
        return QStringLiteral("DOUBLE");
    case DataType::Date:
        return QStringLiteral("DATETIME");
    case DataType::Boolean:
        return QStringLiteral("BOOLEAN");
    case DataType::BigInt:
        return QStringLiteral("BIGINT");
    case DataType::VarWChar:
        return QStringLiteral("VARCHAR");
    case DataType::LongVarWChar:
        return QStringLiteral("LONGTEXT");
    case DataType::LongVarBinary:
        return QStringLiteral("LONGBLOB");
    }
    return QStringLiteral("VARCHAR");
}

// Works by substring, so lengths and prefixes do not matter: "nvarchar(50)" contains CHAR and
// gives VarWChar. The order of the tests is part of the result, because the first match wins.
DataType typeFromDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    const auto has = [&](const char *word) { return t.contains(QLatin1String(word)); };
    if (has("BOOL") || t == QLatin1String("BIT") || t == QLatin1String("YESNO"))
        return DataType::Boolean;
    if (has("DATE") || has("TIME"))
        return DataType::Date;
    // Has to precede the INT test, since BIGINT contains INT.
    if (has("BIGINT"))
        return DataType::BigInt;
    // LONG is compared as a whole word; as a substring it would also claim LONGTEXT and LONGBLOB.
    if (has("INT") || t == QLatin1String("LONG") || t == QLatin1String("COUNTER"))
        return DataType::Integer;
    // The long text names are tested before CHAR and TEXT, which LONGCHAR, LONGTEXT and NTEXT
    // contain.
    if (has("LONGTEXT") || has("MEMO") || has("CLOB") || has("LONGCHAR") || has("NTEXT"))
        return DataType::LongVarWChar;
    if (has("CHAR") || has("TEXT") || has("STRING"))
        return DataType::VarWChar;
    if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLE"))
        return DataType::LongVarBinary;
    if (has("REAL") || has("DOUB") || has("FLOA") || has("NUM") || has("DEC") || has("CURRENCY"))
        return DataType::Double;
    // An empty or unknown declaration is treated as short text.
    return DataType::VarWChar;
}

bool isText(DataType type)
{
    return type == DataType::VarWChar || type == DataType::LongVarWChar;
}

Value coerce(const Value &value, DataType type)
{
    // Null is accepted for every type and needs no conversion; whether a column may hold it is not
    // decided here.
    if (value.isNull() || !value.isValid())
        return Value();
    switch (type) {
    case DataType::Integer:
        return toWhole(value, true);
    case DataType::BigInt:
        return toWhole(value, false);
    case DataType::Double:
        return toDouble(value);
    case DataType::Boolean:
        return toBoolean(value);
    case DataType::Date:
        return toDate(value);
    case DataType::VarWChar:
    case DataType::LongVarWChar:
        return toText(value);
    case DataType::LongVarBinary:
        return toBytes(value);
    }
    return value;
}

namespace {

QString columnText(sqlite3_stmt *stmt, int column)
{
    // The text call comes before the byte count because it may convert the column to UTF-8, and
    // the count must describe the converted form. The pointer belongs to the statement, so the
    // characters are copied into the QString at once.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (!text || bytes == 0)
        return QString(QLatin1String(""));
    return QString::fromUtf8(text, bytes);
}

QByteArray columnBytes(sqlite3_stmt *stmt, int column)
{
    // SQLite returns a null pointer for a zero-length blob, so null here does not mean a NULL
    // column; readColumn has already handled that case.
    const void *blob = sqlite3_column_blob(stmt, column);
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (!blob || bytes == 0)
        return QByteArray("", 0);
    return QByteArray(static_cast<const char *>(blob), bytes);
}

// Follows the storage class of this one cell and ignores the declared type. Text takes the default
// branch, and callers must have dealt with SQLITE_NULL before.
Value byStorage(sqlite3_stmt *stmt, int column, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB:
        return Value(columnBytes(stmt, column));
    default:
        return Value(columnText(stmt, column));
    }
}

} // namespace

Value readColumn(sqlite3_stmt *stmt, int column, DataType type, bool typed)
{
    // Must be asked before any value is fetched: SQLite leaves the reported type undefined once a
    // fetch has converted the column. A cell's storage class can differ from the declared type,
    // hence the checks below.
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return Value();
    if (!typed)
        return byStorage(stmt, column, storage);
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (type) {
    case DataType::Integer:
        if (storage == SQLITE_INTEGER) {
            const qint64 n = sqlite3_column_int64(stmt, column);
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
                return Value(int(n));
            // A stored number beyond 32 bits is returned whole as qint64, so 3000000000 in an
            // Integer column survives reading although coerce would refuse it for that type.
            return Value(n);
        }
        return byStorage(stmt, column, storage);
    case DataType::BigInt:
        if (storage == SQLITE_INTEGER)
            return Value(qint64(sqlite3_column_int64(stmt, column)));
        return byStorage(stmt, column, storage);
    case DataType::Double:
        if (numeric)
            return Value(sqlite3_column_double(stmt, column));
        return byStorage(stmt, column, storage);
    case DataType::Boolean:
        if (numeric)
            return Value(sqlite3_column_double(stmt, column) != 0.0);
        return byStorage(stmt, column, storage);
    case DataType::Date:
        if (storage == SQLITE_TEXT) {
            const QString text = columnText(stmt, column);
            const QDateTime parsed = parseDate(text);
            // Text that is no readable date is handed back unchanged, so callers may get a string
            // from a Date column.
            return parsed.isValid() ? Value(parsed) : Value(text);
        }
        return byStorage(stmt, column, storage);
    case DataType::VarWChar:
    case DataType::LongVarWChar:
        // Numbers stored in a text column are turned into text by SQLite, while a blob stays a
        // byte array.
        return storage == SQLITE_BLOB ? byStorage(stmt, column, storage) : Value(columnText(stmt, column));
    case DataType::LongVarBinary:
        return Value(columnBytes(stmt, column));
    }
    return byStorage(stmt, column, storage);
}

// The text is always built to the second and carries no time zone, for example "2024-03-05
// 14:07:09".
QString dateText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Returns an invalid QDateTime for anything unreadable, so callers must test isValid. Surrounding
// spaces are not removed here, and they would upset the length checks; toDate trims first.
QDateTime parseDate(const QString &text)
{
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        return day.isValid() ? day.startOfDay() : QDateTime();
    }
    // The shortest date with a time, such as "2024-03-05 14:07", has 16 characters. This check
    // also guarantees that position 10 exists below.
    if (text.size() < 16)
        return {};
    QString iso = text;
    if (iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    return QDateTime::fromString(iso, Qt::ISODate);
}

// Null sorts before every other value and two nulls are equal. With typed set, the column type
// picks the comparison first; whatever that leaves undecided is compared by the kinds of the two
// values, with text as the last resort.
int compareValues(const Value &a, const Value &b, DataType type, bool typed)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // Lazy values are not loaded just to be compared, so one counts as equal to any non-null
    // value. A result of 0 therefore does not prove equal content.
    if (isLazy(a) || isLazy(b))
        return 0;
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (typed) {
        switch (type) {
        case DataType::VarWChar:
        case DataType::LongVarWChar:
            return compareText(a.toString(), b.toString());
        case DataType::Boolean:
            return sign(int(a.toBool()), int(b.toBool()));
        case DataType::Date:
            if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
                return sign(a.toDateTime(), b.toDateTime());
            // A Date column can also hold text or numbers, as readColumn passes these through, so
            // a mixed pair goes on to the general rules below.
            break;
        case DataType::LongVarBinary:
            return sign(a.toByteArray(), b.toByteArray());
        default:
            break;
        }
    }
    if (isNumber(a) && isNumber(b)) {
        // Two whole numbers are compared as 64-bit integers because doubles would blur large ones:
        // 9007199254740993 and 9007199254740992 become the same double. A mixed pair such as 2 and
        // 2.5 needs the double comparison to keep the fraction.
        if (!isFloating(a) && !isFloating(b))
            return sign(a.toLongLong(), b.toLongLong());
        return sign(a.toDouble(), b.toDouble());
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return sign(int(a.toBool()), int(b.toBool()));
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return sign(a.toDateTime(), b.toDateTime());
    return compareText(a.toString(), b.toString());
}

} // namespace platform::ado::detail
