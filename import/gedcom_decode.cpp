/*
 * Picks a character set for a block of bytes and turns them into a QString. DecodeGedcom tries a
 * byte-order mark first, then a zero byte beside an ASCII one at the start, then the CHAR line
 * found by DeclaredGedcomCharset, and settles on UTF-8 when none of these decides. The two-byte
 * tests must come before the header scan, which compares single bytes and would find no CHAR in
 * UTF-16 text. No decoder here refuses its input: bytes that fit no rule become a Windows-1252
 * character, U+FFFD or nothing. No state is kept between calls.
 */
#include "import/gedcom_decode.h"

#include <QStringView>

#include <array>

namespace import {

namespace {

// 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The bytes that Windows-1252 leaves open, such as 0x81, stand in the table as the control code of
// the same value, so no byte is lost. 0x80 takes entry 0, U+20AC; 0xE9 is past the table and comes
// back as U+00E9.
char16_t windows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kWindows1252High[byte - 0x80];
    return byte;
}

// 0 where ANSEL defines nothing, 1 for the non-sort marks we drop.
constexpr char16_t kAnselUndefined = 0;
constexpr char16_t kAnselDropped = 1;

// Built at compile time and indexed by byte minus 0x80. The array starts as zeros, so a byte
// without a set() line reads as kAnselUndefined.
struct AnselTable {
    std::array<char16_t, 128> code{};
    constexpr AnselTable()
    {
        auto set = [this](unsigned char byte, char16_t c) { code[byte - 0x80] = c; };
        set(0x88, kAnselDropped);
        set(0x89, kAnselDropped);
        set(0x8D, 0x200D);
        set(0x8E, 0x200C);
        set(0xA1, 0x0141);
        set(0xA2, 0x00D8);
        set(0xA3, 0x0110);
        set(0xA4, 0x00DE);
        set(0xA5, 0x00C6);
        set(0xA6, 0x0152);
        set(0xA7, 0x02B9);
        set(0xA8, 0x00B7);
        set(0xA9, 0x266D);
        set(0xAA, 0x00AE);
        set(0xAB, 0x00B1);
        set(0xAC, 0x01A0);
        set(0xAD, 0x01AF);
        set(0xAE, 0x02BC);
        set(0xB0, 0x02BB);
        set(0xB1, 0x0142);
        set(0xB2, 0x00F8);
        set(0xB3, 0x0111);
        set(0xB4, 0x00FE);
        set(0xB5, 0x00E6);
        set(0xB6, 0x0153);
        set(0xB7, 0x02BA);
        set(0xB8, 0x0131);
        set(0xB9, 0x00A3);
        set(0xBA, 0x00F0);
        set(0xBC, 0x01A1);
        set(0xBD, 0x01B0);
        set(0xBE, 0x25A1);
        set(0xBF, 0x25A0);
        set(0xC0, 0x00B0);
        set(0xC1, 0x2113);
        set(0xC2, 0x2117);
        set(0xC3, 0x00A9);
        set(0xC4, 0x266F);
        set(0xC5, 0x00BF);
        set(0xC6, 0x00A1);
        set(0xC7, 0x00DF);
        set(0xC8, 0x20AC);
        set(0xCD, 0x1D49);
        set(0xCE, 0x1D52);
        set(0xCF, 0x00DF);
        // The diacritics, which precede their letter.
        set(0xE0, 0x0309);
        set(0xE1, 0x0300);
        set(0xE2, 0x0301);
        set(0xE3, 0x0302);
        set(0xE4, 0x0303);
        set(0xE5, 0x0304);
        set(0xE6, 0x0306);
        set(0xE7, 0x0307);
        set(0xE8, 0x0308);
        set(0xE9, 0x030C);
        set(0xEA, 0x030A);
        set(0xEB, 0xFE20);
        set(0xEC, 0xFE21);
        set(0xED, 0x0315);
        set(0xEE, 0x030B);
        set(0xEF, 0x0310);
        set(0xF0, 0x0327);
        set(0xF1, 0x0328);
        set(0xF2, 0x0323);
        set(0xF3, 0x0324);
        set(0xF4, 0x0325);
        set(0xF5, 0x0333);
        set(0xF6, 0x0332);
        set(0xF7, 0x0326);
        set(0xF8, 0x031C);
        set(0xF9, 0x032E);
        set(0xFA, 0xFE22);
        set(0xFB, 0xFE23);
        set(0xFC, 0x0338);
        set(0xFE, 0x0313);
    }
};

constexpr AnselTable kAnsel;

// 0xFD lies inside the range but has no entry, so it is no diacritic: DecodeAnsel turns it into
// U+FFFD instead of holding it for the next letter.
bool isAnselDiacritic(unsigned char byte)
{
    return byte >= 0xE0 && byte <= 0xFE && kAnsel.code[byte - 0x80] != kAnselUndefined;
}

// The length of a well-formed UTF-8 sequence at p (1 to 4), or 0.
int utf8SequenceAt(const unsigned char *p, const unsigned char *end, char32_t &out)
{
    const unsigned char b0 = p[0];
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could begin nothing but overlong forms of ASCII, and 0xF5 and above would pass
    // U+10FFFF, so none of them is a lead byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop reads p[1] and further, as a sequence may be cut off by the end of
    // the input.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // E0 80 AF has the right bit patterns but gives 0x2F, below the minimum 0x800 for three bytes,
    // and is refused as overlong. Surrogate values are refused too, since they are no characters
    // of their own.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return length;
}

// Code points from 0x10000 take two UTF-16 units. For U+1F600, v is 0xF600: the upper ten bits
// give 0xD83D and the lower ten 0xDE00.
void appendCodePoint(QString &text, char32_t cp)
{
    if (cp < 0x10000) {
        text.append(QChar(static_cast<char16_t>(cp)));
        return;
    }
    const char32_t v = cp - 0x10000;
    text.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
    text.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
}

// The units are put together byte by byte, so the result does not depend on the byte order of the
// machine. An odd last byte is dropped by the division; surrogates are copied without a check.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = in[2 * i];
        const unsigned char b = in[2 * i + 1];
        out[i] = bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    }
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

// A file without a mark whose first character is plain ASCII written in two
// bytes ("0" as 30 00 or 00 30) is UTF-16.
int utf16WithoutMark(QByteArrayView bytes)
{
    if (bytes.size() < 2)
        return 0;
    const auto a = static_cast<unsigned char>(bytes[0]);
    const auto b = static_cast<unsigned char>(bytes[1]);
    if (a != 0 && a < 0x80 && b == 0)
        return 1; // little-endian
    if (a == 0 && b != 0 && b < 0x80)
        return 2; // big-endian
    return 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

GedcomCharset charsetForDeclaration(const QString &declared)
{
    const QString name = declared.trimmed().toUpper();
    if (name == QLatin1String("ANSEL"))
        return GedcomCharset::Ansel;
    // The Latin-1 names share this decoder because the two sets differ just in 0x80 to 0x9F, where
    // Latin-1 has control codes.
    if (name == QLatin1String("ANSI") || name == QLatin1String("WINDOWS") ||
        name == QLatin1String("WINDOWS-1252") || name == QLatin1String("CP1252") ||
        name == QLatin1String("IBM WINDOWS") || name == QLatin1String("ISO-8859-1") ||
        name == QLatin1String("LATIN1"))
        return GedcomCharset::Windows1252;
    // UTF-8, ASCII, an 8-bit file that says UNICODE, and everything unknown.
    return GedcomCharset::Utf8;
}

} // namespace

QString DeclaredGedcomCharset(QByteArrayView bytes)
{
    int levelZeroLines = 0;
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        QByteArrayView line = bytes.sliced(pos, end - pos);
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        if (!line.isEmpty() && line.front() == '0') {
            // The header is the first record; its end is the next level-0 line.
            if (++levelZeroLines > 1)
                break;
        } else if (line.size() > 7 && line.front() == '1' && isBlank(line[1])) {
            QByteArrayView rest = line.sliced(1);
            while (!rest.isEmpty() && isBlank(rest.front()))
                rest = rest.sliced(1);
            // In "1 CHAR ANSEL" the rest is "CHAR ANSEL": the blank at index 4 shows that the tag
            // ends there, and the value starts at 5. Without that test a longer tag beginning with
            // CHAR would match.
            if (rest.size() > 4 && QByteArrayView(rest.data(), 4).compare("CHAR", Qt::CaseInsensitive) == 0 &&
                isBlank(rest[4]))
                return QString::fromLatin1(rest.sliced(5)).trimmed();
        }
        // Steps over one line-end byte. The LF of a CR LF pair then gives an empty line, which
        // matches neither branch.
        pos = end + 1;
    }
    return {};
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = windows1252(static_cast<unsigned char>(bytes[i]));
    return text;
}

// Text that is valid throughout takes the quick way. Otherwise each sequence is judged by itself,
// so one stray byte does not spoil the rest: C3 A9 still gives U+00E9, and so does a lone E9
// before a "t", by way of Windows-1252.
QString DecodeUtf8WithFallback(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            text.append(QChar(static_cast<char16_t>(*p++)));
            continue;
        }
        char32_t cp = 0;
        const int length = utf8SequenceAt(p, end, cp);
        // Just one byte is used up, so the byte after it gets its own chance to begin a valid
        // sequence.
        if (length == 0) {
            text.append(QChar(windows1252(*p++)));
            continue;
        }
        appendCodePoint(text, cp);
        p += length;
    }
    return text;
}

// Marks wait in pendingMarks until a letter arrives. The bytes E2 65 hold back U+0301, then put()
// writes "e" and the mark after it, and the normalization at the end composes the two into U+00E9.
QString DecodeAnsel(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    QString pendingMarks;
    auto put = [&](char16_t c) {
        text.append(QChar(c));
        if (!pendingMarks.isEmpty()) {
            text.append(pendingMarks);
            pendingMarks.clear();
        }
    };
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            // A mark has no letter to sit on at the end of a line; it stays where it was.
            if ((byte == '\r' || byte == '\n') && !pendingMarks.isEmpty()) {
                text.append(pendingMarks);
                pendingMarks.clear();
            }
            put(byte);
            continue;
        }
        if (isAnselDiacritic(byte)) {
            pendingMarks.append(QChar(kAnsel.code[byte - 0x80]));
            continue;
        }
        const char16_t c = kAnsel.code[byte - 0x80];
        // Leaves pendingMarks alone, so a diacritic before a dropped mark still reaches the letter
        // that follows.
        if (c == kAnselDropped)
            continue;
        put(c == kAnselUndefined ? char16_t(0xFFFD) : c);
    }
    // Marks at the very end of the input have no letter after them and are kept as they are.
    text.append(pendingMarks);
    return text.normalized(QString::NormalizationForm_C);
}

DecodedGedcom DecodeGedcom(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    // The three marks are cut off before decoding, or the text would begin with U+FEFF and the
    // first line would not start with its level number.
    if (startsWith(view, {0xEF, 0xBB, 0xBF}))
        return {DecodeUtf8WithFallback(view.sliced(3)), GedcomCharset::Utf8};
    if (startsWith(view, {0xFF, 0xFE}))
        return {decodeUtf16(view.sliced(2), false), GedcomCharset::Utf16LE};
    if (startsWith(view, {0xFE, 0xFF}))
        return {decodeUtf16(view.sliced(2), true), GedcomCharset::Utf16BE};
    switch (utf16WithoutMark(view)) {
    case 1:
        return {decodeUtf16(view, false), GedcomCharset::Utf16LE};
    case 2:
        return {decodeUtf16(view, true), GedcomCharset::Utf16BE};
    default:
        break;
    }
    switch (charsetForDeclaration(DeclaredGedcomCharset(view))) {
    case GedcomCharset::Ansel:
        return {DecodeAnsel(view), GedcomCharset::Ansel};
    case GedcomCharset::Windows1252:
        return {DecodeWindows1252(view), GedcomCharset::Windows1252};
    default:
        return {DecodeUtf8WithFallback(view), GedcomCharset::Utf8};
    }
}

} // namespace import
