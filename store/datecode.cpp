/*
 * Packs a date and its qualifier into text that sorts by date, unpacks it, and words it for
 * display. EncodeDate and DecodeDate must agree on the positions, the qualifier digits and the 99
 * filler, and FormatEncodedDate relies on DecodeDate for the parts.
 */
#include "store/datecode.h"

#include "platform/ui/prompts.h"
#include "store/runtime_errors.h"

namespace store {

namespace {

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// One part of the code, counted from the start; a short code gives what is there.
int partOf(const QString &code, int start, int length)
{
    const QString text = code.mid(start, length);
    bool ok = !text.isEmpty();
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII. A code of six
    // characters has no day part, and that empty text raises the mismatch too.
    for (const QChar c : text)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok)
        throw RuntimeError(rterr::TypeMismatch);
    return text.toInt();
}

QString monthName(int month)
{
    static const char *const names[] = {"Jan",  "Feb", "Mar", "Apr", "May", "June",
                                        "July", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Month 0, meaning not given, ends here as well; FormatEncodedDate leaves out the empty name.
    if (month < 1 || month > 12)
        return {};
    return QLatin1String(names[month - 1]);
}

bool is(const QString &qualifier, const char *text)
{
    return qualifier.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

} // namespace

QString EncodeDate(const QString &qualifier, int year, int month, int day)
{
    year = qMax(year, 0);
    month = qMax(month, 0);
    day = qMax(day, 0);

    QString monthText = digits(month, 2);
    QString dayText = digits(day, 2);
    QString mark;
    if (is(qualifier, "Aft.")) {
        mark = QStringLiteral("9");
        // An "after" date without a month or day sorts after the whole year or month.
        if (month == 0)
            monthText = QStringLiteral("99");
        if (day == 0)
            dayText = QStringLiteral("99");
    } else if (is(qualifier, "Bef.")) {
        mark = QStringLiteral("0");
    } else if (is(qualifier, "Abt.")) {
        mark = QStringLiteral("2");
    } else if (year != 0 || month != 0 || day != 0) {
        // Three zero parts mean no date only without a known qualifier: "Abt." with no parts gives
        // "000000002".
        mark = QStringLiteral("1");
    } else {
        return NoDateCode;
    }
    // "Abt.", 1905, 3, 5 gives "190503052". "Aft.", 1905, 0, 0 gives "190599999", which sorts
    // after "190512311", the exact last day of that year.
    return digits(year, 4) + monthText + dayText + mark;
}

void DecodeDate(const QString &code, int &qualifier, int &year, int &month, int &day)
{
    // The guard only keeps back() off an empty code; partOf then throws for the missing day before
    // the switch is reached.
    const QChar last = code.isEmpty() ? QChar() : code.back();
    day = partOf(code, 6, 2);
    month = partOf(code, 4, 2);
    year = partOf(code, 0, 4);
    switch (last.unicode()) {
    case '9':
        qualifier = 3;
        if (day == 99)
            day = 0;
        if (month == 99)
            month = 0;
        break;
    case '0':
        qualifier = 2;
        break;
    case '2':
        qualifier = 1;
        break;
    case '1':
        qualifier = 0;
        break;
    default:
        platform::MsgBox(QStringLiteral("Internal Error: Bad last character in the date string"),
                         platform::mb::OKOnly);
        break;
    }
}

QString FormatEncodedDate(const QString &code)
{
    if (code == NoDateCode)
        return {};
    // Stays 0 when DecodeDate reports a bad last character, so such a code is worded as an exact
    // date.
    int qualifier = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(code, qualifier, year, month, day);

    static const char *const qualifiers[] = {"", "Abt.", "Bef.", "Aft."};
    QString text = QLatin1String(qualifiers[qBound(0, qualifier, 3)]);
    const QString parts[] = {day == 0 ? QString() : QString::number(day), monthName(month),
                             QString::number(year)};
    // A missing part takes its blank with it: "190500002" becomes "Abt. 1905".
    for (const QString &part : parts) {
        if (!part.isEmpty())
            text += QLatin1Char(' ') + part;
    }
    return text;
}

} // namespace store
