#pragma once

// Values from the family file or the setup on their way into a page: each
// goes through the one function that fits the place it lands in. The
// page's own markup is written as it is. The append forms write the
// escaped value onto the end of a page's text, with no string of its own.

#include <QString>
#include <QStringView>

namespace site {

// Element text: & < > as entities.
QString htmlText(const QString &value);
void appendHtmlText(QString &out, QStringView value);
// An attribute value between double or single quotes: & < > " ' as entities.
QString htmlAttr(const QString &value);
void appendHtmlAttr(QString &out, QStringView value);
// The inside of a script string between double or single quotes: quotes,
// backslashes, line breaks and < > & as escapes, so neither the string nor
// the script element can be ended from inside.
QString jsString(const QString &value);
// A relative link target: every byte of the UTF-8 text but letters, digits,
// "-._~" and "/" percent-encoded. A fragment is encoded on its own.
QString urlPath(const QString &value);
void appendUrlPath(QString &out, QStringView value);

// A whole number in decimal, as QString::number writes it.
void appendNumber(QString &out, qint64 n);

} // namespace site
