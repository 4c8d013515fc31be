/*
 * Turns values into the text shown for them: displayText picks the form by the column's type and
 * sends dates through dateText to shortDateText, which follows the default locale.
 */
#include "platform/ado/display.h"

#include <QDateTime>
#include <QLocale>

namespace platform::ado {

namespace {

// The locale's short date, but never with a two-digit year.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy"; without the check the year of "dd/MM/yyyy" would be doubled to
    // eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString dateText(const Value &value)
{
    const QDateTime when = value.toDateTime();
    if (!when.isValid())
        return value.toString();
    const QString day = shortDateText(value);
    // Midnight counts as a date without a time.
    if (when.time() == QTime(0, 0))
        return day;
    return day + QLatin1Char(' ') + QLocale().toString(when.time(), QStringLiteral("HH:mm:ss"));
}

} // namespace

QString shortDateText(const Value &value)
{
    if (value.isNull())
        return {};
    const QDateTime when = value.toDateTime();
    if (!when.isValid())
        return value.toString();
    return QLocale().toString(when.date(), shortDateFormat());
}

QString displayText(const Value &value, DataType type)
{
    if (value.isNull() || type == DataType::LongVarBinary)
        return {};
    switch (type) {
    case DataType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case DataType::Date:
        return dateText(value);
    case DataType::Double:
        // Fifteen digits hide the binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace platform::ado
