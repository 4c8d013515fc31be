/*
 * Checks the helpers that put values into generated pages. A table pairs each sample value with
 * its expected form as HTML text, attribute, script string and URL path, and one loop runs every
 * row through the functions that return a string and, except for scripts, those that append to
 * one. Further tests cover numbers, control characters in scripts, the filling of $ placeholders,
 * and the reading of templates with their line breaks made uniform. The template reading works on
 * a file in a scratch folder.
 */
#include "platform/app/error.h"
#include "site/trees/escape.h"
#include "site/trees/template_fill.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <limits>

using namespace site;

namespace {

// The table below fills this by position, so the order of the fields must match the order of its
// columns.
struct EscapeCase {
    const char16_t *value;
    const char16_t *text;
    const char16_t *attr;
    const char16_t *js;
    const char16_t *url;
};

const EscapeCase escapeCases[] = {
    {u"<script>alert(1)</script>", u"&lt;script&gt;alert(1)&lt;/script&gt;",
     u"&lt;script&gt;alert(1)&lt;/script&gt;", u"\\u003cscript\\u003ealert(1)\\u003c/script\\u003e",
     u"%3Cscript%3Ealert%281%29%3C/script%3E"},
    {u"</script>", u"&lt;/script&gt;", u"&lt;/script&gt;", u"\\u003c/script\\u003e", u"%3C/script%3E"},
    {u"Smith & Sons", u"Smith &amp; Sons", u"Smith &amp; Sons", u"Smith \\u0026 Sons", u"Smith%20%26%20Sons"},
    {u"Anna \"Annie\"", u"Anna \"Annie\"", u"Anna &quot;Annie&quot;", u"Anna \\\"Annie\\\"",
     u"Anna%20%22Annie%22"},
    {u"O'Neil", u"O'Neil", u"O&#39;Neil", u"O\\'Neil", u"O%27Neil"},
    {u"Σοφία Ζωγράφου", u"Σοφία Ζωγράφου", u"Σοφία Ζωγράφου", u"Σοφία Ζωγράφου",
     u"%CE%A3%CE%BF%CF%86%CE%AF%CE%B1%20%CE%96%CF%89%CE%B3%CF%81%CE%AC%CF%86%CE%BF%CF%85"},
    {u"a\\b\r\nc", u"a\\b\r\nc", u"a\\b\r\nc", u"a\\\\b\\r\\nc", u"a%5Cb%0D%0Ac"},
    {u"pics/Outline_1_2.html", u"pics/Outline_1_2.html", u"pics/Outline_1_2.html", u"pics/Outline_1_2.html",
     u"pics/Outline_1_2.html"},
    {u"a~b-c._d#e%f?g+h=i", u"a~b-c._d#e%f?g+h=i", u"a~b-c._d#e%f?g+h=i", u"a~b-c._d#e%f?g+h=i",
     u"a~b-c._d%23e%25f%3Fg%2Bh%3Di"},
    {u"", u"", u"", u"", u""},
};

} // namespace

TEST(Escape, EachPlaceHasItsOwnForm)
{
    for (const EscapeCase &c : escapeCases) {
        const QString value = QString::fromUtf16(c.value);
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(htmlText(value), QString::fromUtf16(c.text));
        EXPECT_EQ(htmlAttr(value), QString::fromUtf16(c.attr));
        EXPECT_EQ(jsString(value), QString::fromUtf16(c.js));
        EXPECT_EQ(urlPath(value), QString::fromUtf16(c.url));
        // A link target goes into an attribute or a script string as it is.
        EXPECT_EQ(htmlAttr(urlPath(value)), urlPath(value));
        // urlPath has already turned quotes, ampersands, angle brackets and backslashes into
        // percent codes, so neither escape finds anything to change.
        EXPECT_EQ(jsString(urlPath(value)), urlPath(value));
        // Appended onto a page's text, the text before stays.
        const QString before = QStringLiteral("<A>");
        // The prefix holds < and >, which would become entities if the append escaped the whole
        // string and not just the new value.
        QString text = before;
        appendHtmlText(text, value);
        EXPECT_EQ(text, before + QString::fromUtf16(c.text));
        QString attr = before;
        appendHtmlAttr(attr, value);
        EXPECT_EQ(attr, before + QString::fromUtf16(c.attr));
        QString url = before;
        appendUrlPath(url, value);
        EXPECT_EQ(url, before + QString::fromUtf16(c.url));
    }
}

TEST(Escape, NumbersAreAppendedAsQStringWritesThem)
{
    // The smallest qint64 has no positive counterpart, so an append that negated the number before
    // writing its digits would overflow there.
    for (const qint64 n : {qint64(0), qint64(7), qint64(-42), qint64(1234567890123),
                           std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        QString text = QStringLiteral("#");
        appendNumber(text, n);
        EXPECT_EQ(text, QStringLiteral("#") + QString::number(n));
    }
}

TEST(Escape, LineSeparatorsCannotEndAScriptString)
{
    // Script engines before ES2019 take U+2028 and U+2029 as line ends, which are not allowed
    // inside a quoted string. U+0001 shows that the code is padded to four hex digits.
    EXPECT_EQ(jsString(QString(QChar(0x2028)) + QChar(0x2029) + QChar(0x01)),
              QStringLiteral("\\u2028\\u2029\\u0001"));
}

TEST(FillTemplate, ReplacesEveryOccurrenceIgnoringCaseInOrder)
{
    const QString text = QStringLiteral("<TITLE>$Title</TITLE>$TITLE $title $PicId $Pic");
    // $Pic first: it also takes the front of "$PicId".
    EXPECT_EQ(FillTemplate(text, {{QStringLiteral("$Title"), QStringLiteral("T")},
                                  {QStringLiteral("$pic"), QStringLiteral("P")},
                                  {QStringLiteral("$PicId"), QStringLiteral("7")}}),
              QStringLiteral("<TITLE>T</TITLE>T T PId P"));
    // With the longer name first, $PicId becomes 7 before $Pic is tried. The title placeholders
    // have no pair here and stay as they are.
    EXPECT_EQ(FillTemplate(text, {{QStringLiteral("$PicId"), QStringLiteral("7")},
                                  {QStringLiteral("$Pic"), QStringLiteral("P")}}),
              QStringLiteral("<TITLE>$Title</TITLE>$TITLE $title 7 P"));
}

TEST(FillTemplate, AValueIsNeverTakenForALaterPlaceholder)
{
    // The $Story that came in as the value of $Name stays, although a pair for $Story follows.
    // Plain replacement of one pair after the other would give "told: told".
    EXPECT_EQ(
        FillTemplate(QStringLiteral("$Name: $Story"), {{QStringLiteral("$Name"), QStringLiteral("$Story")},
                                                       {QStringLiteral("$Story"), QStringLiteral("told")}}),
        QStringLiteral("$Story: told"));
}

TEST(FillTemplate, LinesEndInCrLfAndTheLastOneIsEnded)
{
    // A lone LF, a CRLF and a lone CR each count as one line end, so the CRLF is not doubled. A
    // text already ended gets no second end, and an empty text gets none.
    EXPECT_EQ(NormaliseLineBreaks(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    EXPECT_EQ(NormaliseLineBreaks(QStringLiteral("a\r\n")), QStringLiteral("a\r\n"));
    EXPECT_EQ(NormaliseLineBreaks(QString()), QString());

    testsupport::ScratchDir dir;
    const QString path =
        dir.write(QStringLiteral("t.html"), QStringLiteral("<P>$Name</P>\n<P>Ζ</P>").toUtf8());
    // Reading decodes the UTF-8 bytes and makes the line ends uniform, but leaves $Name for a
    // later fill.
    EXPECT_EQ(ReadTemplate(path), QStringLiteral("<P>$Name</P>\r\n<P>Ζ</P>\r\n"));
    try {
        // The call must throw; if it returns, the next line fails the test.
        ReadTemplate(dir.file(QStringLiteral("missing.html")));
        FAIL() << "a missing template was read";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), 53);
    }
}
