/*
 * Builds the text of a delimited export: the separator choices, the header line and the line for
 * the current row. Moving from row to row is left to the caller, which passes the same count and
 * delimiter for header and rows so that names and values stay in step.
 */
#include "queries/export_table.h"

#include "platform/forms/recordset_model.h"

namespace queries {

QStringList DelimiterEntries()
{
    return {QStringLiteral("<tab>"), QStringLiteral(","), QStringLiteral(":"), QStringLiteral(";"),
            QStringLiteral("*"),     QStringLiteral("#"), QStringLiteral("|")};
}

QString DelimiterOf(const QString &entry)
{
    // An entry other than "<tab>" is its own delimiter: ";" gives ";".
    return entry == QLatin1String("<tab>") ? QStringLiteral("\t") : entry;
}

QString ExportHeader(platform::ado::Recordset &rst, int count, const QString &delimiter)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << rst.fieldName(i);
    return names.join(delimiter);
}

QString ExportLine(platform::ado::Recordset &rst, int count, const QString &delimiter)
{
    QStringList values;
    for (int i = 0; i < count; ++i) {
        const platform::ado::Field field = rst.field(i);
        values << platform::forms::displayText(field.value(), field.type());
    }
    return values.join(delimiter);
}

} // namespace queries
