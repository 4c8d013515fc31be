#pragma once

// How a person reads on the tree pages: the name from the chosen name
// parts, the run of event and relation items, the name for the index, and
// whether the person counts as living for the privacy rules.

#include "site/trees/build_context.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace site {

struct PersonTexts {
    QString strNameText;  // begins with a blank when not empty
    QString strItemText;  // begins with a blank when not empty
    QString strIndexName; // "Surname, GivenName Suffix, Title"
    QStringList colItemTexts;
};

struct SpouseTexts : PersonTexts {
    qint32 lngSpouseId = 0; // meaningful only with a spouseRow
    int spouseRow = -1;     // the spouse's row of ctx.family.Indi, or -1
};

// The texts of the person on the given row of ctx.family.Indi; the caller
// has set ctx.blnIsLiving for that person.
PersonTexts GetIndiTreeTexts(const BuildContext &ctx, int indiRow);
// The texts of a family's spouse: the wife for code 3, else the husband.
// A spouse id that names nobody throws 3021 (no current record).
SpouseTexts GetSpouseTreeTexts(const BuildContext &ctx, int intSpouseCode, int famRow);
// No death date or place, a birth date ending in four digits, and the
// current year at most that year plus intMaxPrivacyAge.
bool IsLiving(const BuildContext &ctx, int indiRow);
// " 12 Jan 1905" for "12 JAN 1905": every piece between single blanks
// capitalised and preceded by a blank; "" stays "".
QString ProperCase(const QString &text);
// The ids from the last (the person) to the first (the tree head), joined by "|".
QString BuildAncestorChain(const QList<qint32> &stack);
// The index name of the person on the row.
QString IndexName(const FamilyTable &indi, int row);

// An item's text from a date-and-place pair: "Born  Abt 1905 in Boston";
// "" when the row has neither date nor place.
QString DatePlaceText(const ItemRecord &item, const FamilyTable &table, int row);
// A relation or plain value: before-text, a blank, the value, after-text;
// "" for Null.
QString ValueText(const ItemRecord &item, const Value &value);

} // namespace site
