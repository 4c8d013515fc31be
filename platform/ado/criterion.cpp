/*
 * Turns filter text such as "[Last Name] = 'Smith' or Age = 30" into a Criterion, and also builds
 * prefix and substring criteria directly from raw text. Parsing cuts the text at each top-level
 * "or", reads every piece as field, operator and value, and converts the value to a typed one. The
 * first piece becomes the result and the later ones go into its alternatives, a flat list. Any
 * piece that cannot be read fails the whole parse.
 */
#include "platform/ado/ado.h"
#include "platform/ado/ado_p.h"

namespace platform::ado {

namespace {

// Callers depend on this not returning: literal() ends with it instead of a return value.
[[noreturn]] void unreadable(const QString &text)
{
    detail::fail(err::BadBookmark, QStringLiteral("The search criterion '%1' cannot be read.").arg(text));
}

// Splits at a top-level " or ", outside quotes and brackets.
QStringList splitOr(const QString &text)
{
    QStringList parts;
    // Holds the character that closes the current quoted stretch, or null outside one. A doubled
    // quote closes and at once reopens it, so 'O''Brien' stays in one piece.
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
            continue;
        }
        if (c.isSpace() && i + 3 < text.size() &&
            text.mid(i + 1, 2).compare(QLatin1String("or"), Qt::CaseInsensitive) == 0 &&
            text.at(i + 3).isSpace()) {
            parts << text.mid(start, i - start);
            // In "A or B" the space is at 1, so the next part starts at 5; i moves to 4 and the
            // loop's increment brings it to 5.
            start = i + 4;
            i += 3;
        }
    }
    // Runs even for empty text, so the list has at least one entry and parse() may call first().
    parts << text.mid(start);
    return parts;
}

// The form of the text picks the type: quotes give a string, # a date, then null, true or false,
// then numbers. whole serves only the error message.
Value literal(const QString &whole, const QString &text)
{
    if (text.size() >= 2 && (text.front() == QLatin1Char('\'') || text.front() == QLatin1Char('"'))) {
        const QChar quote = text.front();
        if (text.back() != quote)
            unreadable(whole);
        QString inner = text.mid(1, text.size() - 2);
        const QString doubled = QString(2, quote);
        // Rejects text that merely begins and ends with a quote, such as 'x' and B = 'y', while
        // 'O''Brien' passes and becomes O'Brien.
        if (inner.contains(quote)) {
            // Every quote inside must come doubled.
            QString check = inner;
            check.remove(doubled);
            if (check.contains(quote))
                unreadable(whole);
        }
        inner.replace(doubled, QString(quote));
        return Value(inner);
    }
    if (text.size() >= 2 && text.front() == QLatin1Char('#') && text.back() == QLatin1Char('#')) {
        const QString inner = text.mid(1, text.size() - 2).trimmed();
        QDateTime parsed = detail::parseDate(inner);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(inner, QStringLiteral("M/d/yyyy H:mm:ss"));
        if (!parsed.isValid()) {
            const QDate day = QDate::fromString(inner, QStringLiteral("M/d/yyyy"));
            if (day.isValid())
                parsed = day.startOfDay();
        }
        if (!parsed.isValid())
            unreadable(whole);
        return Value(parsed);
    }
    if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return Value();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return Value(true);
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Value(false);
    bool ok = false;
    const qint64 whole64 = text.toLongLong(&ok);
    if (ok)
        return Value(whole64);
    const double number = text.toDouble(&ok);
    if (ok)
        return Value(number);
    unreadable(whole);
}

Criterion single(const QString &whole, const QString &part)
{
    const QString text = part.trimmed();
    Criterion criterion;
    qsizetype i = 0;
    // Brackets allow a field name with spaces or '='; a bare name ends at the first of either.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            unreadable(whole);
        criterion.field = text.mid(1, close - 1);
        i = close + 1;
    } else {
        while (i < text.size() && !text.at(i).isSpace() && text.at(i) != QLatin1Char('='))
            ++i;
        criterion.field = text.left(i);
    }
    if (criterion.field.isEmpty())
        unreadable(whole);
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (text.mid(i, 1) == QLatin1String("=")) {
        criterion.op = Criterion::Eq;
        // The character after "like" must not be a letter or digit, so "likely" is refused but
        // like'x' is accepted.
        ++i;
    } else if (text.mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0 &&
               (i + 4 >= text.size() || !text.at(i + 4).isLetterOrNumber())) {
        criterion.op = Criterion::Like;
        i += 4;
    } else {
        unreadable(whole);
    }
    const QString value = text.mid(i).trimmed();
    if (value.isEmpty())
        unreadable(whole);
    criterion.value = literal(whole, value);
    // A pattern must be quoted: like 5 yields a number and is refused.
    if (criterion.op == Criterion::Like && criterion.value.typeId() != QMetaType::QString)
        unreadable(whole);
    return criterion;
}

} // namespace

Criterion Criterion::parse(const QString &text)
{
    const QStringList parts = splitOr(text);
    Criterion first = single(text, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        first.alternatives.push_back(single(text, parts.at(i)));
    return first;
}

// The text skips parse(), so quotes in it need no doubling.
Criterion Criterion::startsWith(const QString &field, const QString &text)
{
    Criterion c;
    c.field = field;
    c.op = Like;
    c.value = text;
    c.literal = true;
    c.anyAfter = true;
    return c;
}

Criterion Criterion::contains(const QString &field, const QString &text)
{
    Criterion c = startsWith(field, text);
    c.anyBefore = true;
    return c;
}

} // namespace platform::ado
