#include "site/trees/escape.h"

namespace site {

namespace {

QString entities(const QString &value, bool quotes)
{
    QString out;
    out.reserve(value.size() + value.size() / 8);
    for (const QChar c : value) {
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
            out += quotes ? QLatin1String("&#39;") : QLatin1String("'");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString htmlText(const QString &value)
{
    return entities(value, false);
}

QString htmlAttr(const QString &value)
{
    return entities(value, true);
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
    return QString::fromLatin1(value.toUtf8().toPercentEncoding("/"));
}

} // namespace site
