#pragma once

// The nine-character date code: year (4 digits), month (2), day (2) and a
// qualifier digit ("0" before, "1" exact, "2" about, "9" after). Codes
// compare as text in date order; "999999999" is no date and sorts last.

#include <QString>

namespace store {

inline const QString NoDateCode = QStringLiteral("999999999");

// qualifier: "Aft.", "Bef." or "Abt." (any case); anything else is exact.
// A part of 0 or below is not given.
QString EncodeDate(const QString &qualifier, int year, int month, int day);

// The qualifier comes back as 0 exact, 1 "Abt.", 2 "Bef.", 3 "Aft."; a month
// or day of 99 in an "after" code as 0. A bad last character is reported
// and leaves the qualifier as the caller had it; parts that are not digits
// raise a type mismatch. Callers test for NoDateCode first.
void DecodeDate(const QString &code, int &qualifier, int &year, int &month, int &day);

// "Abt. 5 Mar 1905", " 1905" (an exact date starts with a blank), or "" for
// NoDateCode.
QString FormatEncodedDate(const QString &code);

} // namespace store
