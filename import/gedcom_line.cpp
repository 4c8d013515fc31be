/*
 * Splits decoded GEDCOM text into parsed lines, one for each call of ReadGedcomLine. A read goes
 * through fetch, which takes a physical line, drops its NULs and has parseLine split it. Whether a
 * CONC follows shows only one line ahead, so two slots take turns as current and next line. A
 * fault met while looking ahead is kept in its slot and thrown when that line's turn comes. The
 * views in a slot point into the file's text or the slot's own copy, so neither may change while
 * they are in use.
 */
#include "import/gedcom_line.h"

#include "platform/app/error.h"

#include <cmath>
#include <cstdlib>

namespace import {

namespace {

constexpr int kTypeMismatch = 13;
constexpr int kOverflow = 6;

bool isLevelDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlankLine(QStringView line)
{
    for (QChar c : line) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

// A number as the C locale writes one: an optional "+", digits with an
// optional decimal point, an optional exponent.
bool readsAsNumber(const QByteArray &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == '+')
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && text[i] == '+')
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

QString excerpt(QStringView line)
{
    constexpr qsizetype kMax = 60;
    if (line.size() <= kMax)
        return line.toString();
    return line.first(kMax).toString() + QStringLiteral("...");
}

QString lineError(int lineNumber, const QString &what)
{
    return QStringLiteral("Line %1 of the GEDCOM file: %2").arg(lineNumber).arg(what);
}

qint32 xrefOnLine(QStringView word, int lineNumber)
{
    try {
        return GedcomXrefToId(word);
    } catch (const platform::Error &e) {
        // Keeps the error number but replaces the text with one that names the line, which
        // GedcomXrefToId does not know.
        throw platform::Error(e.number(), GedcomXrefTooLarge(word, lineNumber));
    }
}

// The views of a line that held NUL characters point into the copy without them.
int dropNuls(QStringView &line, QString &withoutNuls)
{
    const auto nuls = static_cast<int>(line.count(QChar(0)));
    if (nuls == 0)
        return 0;
    withoutNuls = line.toString();
    withoutNuls.remove(QChar(0));
    // From here the caller's view points into withoutNuls, so that string must live as long as the
    // view and stay unchanged.
    line = withoutNuls;
    return nuls;
}

// Tags are nearly always written in capitals already; those share the tag's text.
QString capitals(const QString &tag)
{
    for (QChar c : tag) {
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return tag.toUpper();
    }
    return tag;
}

qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && text[from] == u' ')
        ++from;
    return from;
}

} // namespace

// The letters I, F, U and S and the at signs are dropped wherever they stand, and "-" or "_"
// becomes a zero, so "@I1-2@" gives 102. Another letter stays and makes the number test fail,
// except an "e" that forms an exponent: "@I1e3@" gives 1000. Since no minus sign survives, -1 can
// only mean "no number".
qint32 GedcomXrefToId(QStringView xref)
{
    QByteArray digits;
    digits.reserve(xref.size());
    for (QChar c : xref) {
        switch (c.unicode()) {
        case u'@':
        case u'I':
        case u'i':
        case u'F':
        case u'f':
        case u'U':
        case u'u':
        case u'S':
        case u's':
            break;
        case u'-':
        case u'_':
            digits.append('0');
            break;
        default:
            if (c.unicode() >= 0x80)
                return -1;
            digits.append(static_cast<char>(c.unicode()));
        }
    }
    digits = digits.trimmed();
    if (!readsAsNumber(digits))
        return -1;
    // A fraction is rounded, halves to the even number in the default rounding mode: "@I2.5@"
    // gives 2.
    const double number = std::nearbyint(std::strtod(digits.constData(), nullptr));
    // A huge exponent makes strtod return infinity, which has to be refused here because casting
    // it to an integer is undefined.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        throw platform::Error(kOverflow,
                              QStringLiteral("the cross-reference \"%1\" holds a number beyond the "
                                             "range of ids (largest 2147483647)")
                                  .arg(excerpt(xref)));
    return static_cast<qint32>(number);
}

QString GedcomXrefTooLarge(QStringView xref, int lineNumber, const QString &referringRecord)
{
    const QString where = referringRecord.isEmpty()
                              ? QStringLiteral("the number of the record %1 (line %2) is too large")
                                    .arg(excerpt(xref))
                                    .arg(lineNumber)
                              : QStringLiteral("the record %1 refers to %2 (line %3), a number too large")
                                    .arg(referringRecord, excerpt(xref))
                                    .arg(lineNumber);
    return QStringLiteral("The GEDCOM file cannot be imported: %1 for this program, which numbers its "
                          "individuals and families up to 2147483647. Some online services number "
                          "every record this way. The family file has not been changed.")
        .arg(where);
}

QString ApplyGedcomCommaRules(QString value)
{
    if (!value.contains(u','))
        return value;
    // Just one comma goes, before the runs shrink: "a,," becomes "a," and keeps that comma.
    if (value.endsWith(u','))
        value.chop(1);
    // Each pass halves a run, rounding up, so three passes bring up to eight commas down to one;
    // nine go to five, three and then two.
    for (int pass = 0; pass < 3; ++pass)
        value.replace(QStringLiteral(",,"), QStringLiteral(","));
    return value;
}

namespace {

// The line grammar, with the raw pieces the CONC joining needs: the value
// with its trailing blanks and, for a CONC line, its text after one blank.
bool parseLine(QStringView raw, int lineNumber, GedcomLine &out, QStringView *rawValue,
               QStringView *concPiece)
{
    const qsizetype begin = skipBlanks(raw, 0);
    qsizetype end = raw.size();
    while (end > begin && raw[end - 1] == u' ')
        --end;
    const QStringView leading = raw.sliced(begin); // trailing blanks kept
    const QStringView line = raw.sliced(begin, end - begin);
    if (isBlankLine(line))
        return false;
    if (!isLevelDigit(line[0]))
        throw platform::Error(kTypeMismatch,
                              lineError(lineNumber, QStringLiteral("the line does not begin with a level "
                                                                   "number: \"%1\"")
                                                        .arg(excerpt(line))));
    // One digit is the whole level, and no blank need follow it: "1NAME" gives level 1 and the tag
    // NAME.
    out.level = line[0].unicode() - u'0';
    out.lineNumber = lineNumber;
    out.value.clear();
    out.xref.clear();
    *rawValue = {};
    *concPiece = {};

    const qsizetype restStart = skipBlanks(line, 1);
    const QStringView rest = line.sliced(restStart);
    const qsizetype blank = rest.indexOf(u' ');
    if (blank < 0) {
        out.tag = rest.toString();
        out.key = capitals(out.tag);
        out.xrefId = 0;
        return true;
    }
    const QStringView word = rest.first(blank);
    const qsizetype afterStart = skipBlanks(line, restStart + blank);
    // Loses every blank after the first word, while the piece for CONC loses just one, because
    // further blanks belong to the continued text.
    const QStringView after = line.sliced(afterStart);
    *concPiece = leading.sliced(restStart + blank + 1);

    if (word.size() >= 1 && word.startsWith(u'@') && word.endsWith(u'@')) {
        out.xrefId = xrefOnLine(word, lineNumber);
        // A word such as "@P7@" holds no usable number and becomes the tag: "0 @P7@ INDI" gives
        // the tag "@P7@" and the value INDI.
        if (out.xrefId == -1)
            out.tag = word.toString();
        else
            out.xref = word.toString();
    } else {
        out.xrefId = -1;
        out.tag = word.toString();
    }

    if (out.xrefId == -1) {
        out.key = capitals(out.tag);
        out.value = ApplyGedcomCommaRules(after.toString());
        *rawValue = leading.sliced(afterStart);
        return true;
    }

    // With a number the tag is the second word: "0 @I12@ INDI" gives xrefId 12 and the tag INDI.
    // The comma rules run before the split, so they reach the tag as well.
    const QString processed = ApplyGedcomCommaRules(after.toString());
    const qsizetype split = processed.indexOf(u' ');
    if (split < 0) {
        out.tag = processed;
    } else {
        out.tag = processed.left(split);
        out.value = processed.mid(skipBlanks(processed, split));
        const qsizetype rawSplit = after.indexOf(u' ');
        if (rawSplit >= 0)
            *rawValue = leading.sliced(skipBlanks(line, afterStart + rawSplit));
    }
    out.key = capitals(out.tag);
    return true;
}

} // namespace

bool ParseGedcomLine(QStringView line, int lineNumber, GedcomLine &out)
{
    QStringView rawValue;
    QStringView concPiece;
    return parseLine(line, lineNumber, out, &rawValue, &concPiece);
}

GedcomFile::GedcomFile(QString text) : m_text(std::move(text)), m_hasNuls(m_text.contains(QChar(0))) {}

bool GedcomFile::nextPhysicalLine(QStringView &line, int &number)
{
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return false;
    const QChar *data = m_text.constData();
    qsizetype end = m_pos;
    while (end < size && data[end] != u'\r' && data[end] != u'\n')
        ++end;
    line = QStringView(data + m_pos, end - m_pos);
    number = ++m_lineNumber;
    if (end < size) {
        const QChar first = data[end++];
        // Two different characters make one line end, two equal ones make two: CR CR LF ends a
        // line and then an empty one, which still counts in the line numbers.
        const QChar partner = first == u'\r' ? u'\n' : u'\r';
        if (end < size && data[end] == partner)
            ++end;
    }
    m_pos = end;
    return true;
}

bool GedcomFile::fetch(Pending &pending)
{
    QStringView raw;
    int number = 0;
    while (nextPhysicalLine(raw, number)) {
        pending.error.reset();
        pending.droppedNuls = m_hasNuls ? dropNuls(raw, pending.withoutNuls) : 0;
        try {
            if (parseLine(raw, number, pending.line, &pending.rawValue, &pending.concPiece))
                return true;
        } catch (const platform::Error &e) {
            pending.error = e.description();
            pending.errorNumber = e.number();
            pending.line.lineNumber = number;
            return true;
        }
    }
    return false;
}

bool GedcomFile::ReadGedcomLine(GedcomLine &line)
{
    // Two slots, the current line and the one after it, reused for every line.
    if (!m_hasNext && !fetch(m_slots[m_next]))
        return false;
    m_hasNext = false;
    Pending &current = m_slots[m_next];
    // From here m_next names the other slot. A faulty slot is given up before the throw below, so
    // a further read goes on with the line after it.
    m_next = 1 - m_next;
    if (current.error)
        throw platform::Error(current.errorNumber, *current.error);

    // A CONC line continues the line before it: a CONT or CONC at its own
    // level, any other line one level up.
    const bool continuation = current.line.key == QLatin1String("CONT");
    const int joinLevel = continuation ? current.line.level : current.line.level + 1;
    QString joined;
    bool isJoined = false;
    int droppedNuls = current.droppedNuls;
    Pending &next = m_slots[m_next];
    // Each CONC is fetched over the one before it, until the slot holds a line of another kind,
    // which is left for the next read. At the end of the text m_hasNext stays false, which is what
    // atEnd reports.
    while (fetch(next)) {
        // xrefId is 0 for a bare CONC and -1 for one with text; a CONC behind a cross-reference
        // number above 0 is not joined.
        const bool conc = !next.error && next.line.level == joinLevel && next.line.xrefId <= 0 &&
                          next.line.key == QLatin1String("CONC");
        if (!conc) {
            m_hasNext = true;
            break;
        }
        if (!isJoined) {
            // Starts from the raw value because the parsed one has lost its trailing blanks and
            // perhaps a comma, which now stand inside the text: "the " and "end" must give "the
            // end".
            joined = current.rawValue.toString();
            isJoined = true;
        }
        joined += next.concPiece;
        droppedNuls += next.droppedNuls;
    }
    if (isJoined) {
        qsizetype end = joined.size();
        while (end > 0 && joined[end - 1] == u' ')
            --end;
        joined.truncate(end);
        // The comma rules see only the whole text, so "a," joined with "b" keeps its comma.
        current.line.value = ApplyGedcomCommaRules(std::move(joined));
    }
    current.line.droppedNuls = droppedNuls;
    // Hands over the strings without copying them; the slot gets the caller's old line, which the
    // next parseLine into it overwrites.
    std::swap(line, current.line);
    return true;
}

} // namespace import
