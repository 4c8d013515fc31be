/*
 * Escapes text on its way into HTML, script strings and link targets, and writes whole numbers in
 * decimal. The HTML forms share one scan and one replacement loop, and a flag decides whether
 * quotes are replaced too. Text that needs no change takes a short path in the HTML and link
 * forms, so the slower loops run only when a character calls for them. No state is kept between
 * calls, and the append forms only add to the end of the caller's string.
 */
#include "site/trees/escape.h"

namespace site {

namespace {

bool isEntity(char16_t c, bool quotes)
{
    return c == '&' || c == '<' || c == '>' || (quotes && (c == '"' || c == '\''));
}

qsizetype firstEntity(QStringView value, bool quotes)
{
    for (qsizetype i = 0; i < value.size(); ++i)
        if (isEntity(value[i].unicode(), quotes))
            return i;
    return -1;
}

// The value must not be a view into out, since growing out can move the text it points at.
void appendEntities(QString &out, QStringView value, bool quotes)
{
    qsizetype plain = firstEntity(value, quotes);
    if (plain < 0) {
        out += value;
        return;
    }
    out.reserve(out.size() + value.size() + 16);
    // Everything before the first hit is copied in one piece: for "Tom & Ann" that is the four
    // characters "Tom ", and the loop starts at the ampersand.
    out += value.first(plain);
    for (qsizetype i = plain; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += quotes ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\'':
            // The numeric form is used because HTML 4 does not define a named entity for the
            // apostrophe.
            out += quotes ? QLatin1String("&#39;") : QLatin1String("'");
            break;
        default:
            out += c;
        }
    }
}

QString entities(const QString &value, bool quotes)
{
    // Most names need nothing: they share the value's text.
    if (firstEntity(value, quotes) < 0)
        return value;
    QString out;
    appendEntities(out, value, quotes);
    return out;
}

bool unreserved(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

// Digits are filled in from the buffer's end, so -305 takes its last four places. The longest
// qint64 needs 20 characters with its sign.
void appendNumber(QString &out, qint64 n)
{
    char digits[24];
    int at = int(sizeof digits);
    const bool negative = n < 0;
    // Negating as unsigned keeps the lowest qint64 correct, whose positive value does not fit the
    // signed type.
    quint64 u = negative ? 0 - quint64(n) : quint64(n);
    // The body runs at least once, so zero comes out as "0".
    do {
        digits[--at] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        digits[--at] = '-';
    out += QLatin1StringView(digits + at, qsizetype(sizeof digits) - at);
}

QString htmlText(const QString &value)
{
    return entities(value, false);
}

void appendHtmlText(QString &out, QStringView value)
{
    appendEntities(out, value, false);
}

QString htmlAttr(const QString &value)
{
    return entities(value, true);
}

void appendHtmlAttr(QString &out, QStringView value)
{
    appendEntities(out, value, true);
}

QString jsString(const QString &value)
{
    QString out;
    out.reserve(value.size() + value.size() / 8);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '<':
        case '>':
        case '&':
        // Older script engines end a line at these two separators, which would break the string
        // literal.
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString urlPath(const QString &value)
{
    QString out;
    appendUrlPath(out, value);
    return out;
}

// A percent sign is encoded as well, so a value that is already encoded would be encoded twice.
void appendUrlPath(QString &out, QStringView value)
{
    bool ascii = true;
    bool plain = true;
    for (const QChar c : value) {
        ascii = ascii && c.unicode() < 0x80;
        plain = plain && unreserved(c.unicode());
    }
    if (plain) {
        out += value;
        return;
    }
    if (!ascii) {
        // The UTF-8 encoder decides what a broken surrogate becomes.
        out += QString::fromLatin1(value.toUtf8().toPercentEncoding("/"));
        return;
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    out.reserve(out.size() + value.size() * 3);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (unreserved(u)) {
            out += c;
        } else {
            out += QLatin1Char('%');
            // Only ASCII gets here, so each character is one byte and the high digit is at most 7:
            // a space, 0x20, gives %20.
            out += QLatin1Char(Hex[u >> 4]);
            out += QLatin1Char(Hex[u & 0xF]);
        }
    }
}

} // namespace site
