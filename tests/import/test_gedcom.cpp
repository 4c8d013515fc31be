// The GEDCOM import: the line reader, the decoding, and whole imports of
// small fixtures and of the public test files.

#include "import/gedcom_decode.h"
#include "import/gedcom_import.h"
#include "import/gedcom_line.h"
#include "platform/ado/ado.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/progress.h"
#include "store/runtime_errors.h"
#include "tests/support/not_files.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/sum_list.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failures.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// GoogleTest finds a printer by argument-dependent lookup, so this overload has to stand in the
// global namespace, where the Qt type lives, and not in the unnamed namespace below. Without it a
// failed list comparison would be printed in the library's generic form for containers. The
// separator is not escaped: an item that itself holds "; " looks like two items in a failure
// message.
void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral("; ")).toStdString() << ']';
}

namespace {

using import::GedcomFile;
using import::GedcomLine;
using platform::Answer;
using platform::ado::Recordset;
using testsupport::testDataPath;

// Returns the raw bytes, undecoded, since the encoding is what many callers test. A file that
// cannot be opened marks the test as failed and yields an empty array, so the caller goes on and
// may report further failures that follow from it.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function that
    // returns something cannot compile.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Runs the reader to its end and collects what it hands out, which is after CONC lines have been
// joined and blank lines passed over. The number of elements is therefore not the number of lines
// in the text. An error thrown for a malformed line passes through to the caller, and the lines
// read before it are lost.
std::vector<GedcomLine> readLines(const QString &text)
{
    GedcomFile file(text);
    std::vector<GedcomLine> lines;
    GedcomLine line;
    // One GedcomLine object is reused for all reads. push_back stores a copy, so a later read
    // cannot alter lines already collected.
    while (file.ReadGedcomLine(line))
        lines.push_back(line);
    return lines;
}

// --- the line grammar ---

struct WorkedLine {
    // The raw text of one line as it would stand in a file, without its line end. The other fields
    // are what the parser has to make of it.
    const char *line;
    int level;
    // The expected id has three outcomes: the number of a cross-reference that reads, 0 where
    // nothing follows the tag, and -1 where the word after the level is no readable
    // cross-reference but something follows it. So "1 BIRT" gives 0 and "1 NAME Ann /Lee/" gives
    // -1.
    qint32 xref;
    // With a readable cross-reference the tag is the word after it. Otherwise the tag is the word
    // right after the level, even if it looks like a cross-reference: "0 @N5@ NOTE some text" has
    // the tag "@N5@" and keeps NOTE in its value.
    const char *tag;
    const char *value;
};

TEST(GedcomLineGrammar, WorkedLines)
{
    // The level is a single digit, so "12 CONT x" is level 1 with the tag "2". A tab does not
    // separate words, so "FAMS\t@F1@" is one long tag. Commas at the end and in runs are thinned,
    // within limits: the results fit dropping one comma at the end and then halving runs three
    // times. Nine commas go to 5, 3 and 2, eight go to 4, 2 and 1, and "a,," keeps one.
    const WorkedLine cases[] = {
        {"0 @I12@ INDI", 0, 12, "INDI", ""},
        {"1 NAME Ann /Lee/", 1, -1, "NAME", "Ann /Lee/"},
        {"2 PLAC Boston,,,Suffolk,", 2, -1, "PLAC", "Boston,Suffolk"},
        {"0 @N5@ NOTE some text", 0, -1, "@N5@", "NOTE some text"},
        {"1 BIRT", 1, 0, "BIRT", ""},
        {"0 TRLR", 0, 0, "TRLR", ""},
        {"12 CONT x", 1, -1, "2", "CONT x"},
        {"   2   DATE   1 JAN 1900   ", 2, -1, "DATE", "1 JAN 1900"},
        {"2 PLAC a,,", 2, -1, "PLAC", "a,"},
        {"2 PLAC a,,,,,,,,,b", 2, -1, "PLAC", "a,,b"},
        {"2 PLAC a,,,,,,,,b", 2, -1, "PLAC", "a,b"},
        {"0 @I3@ INDI extra", 0, 3, "INDI", "extra"},
        {"1 FAMS\t@F1@", 1, 0, "FAMS\t@F1@", ""},
    };
    for (const WorkedLine &c : cases) {
        // A fresh object for each case, so that a field the parser leaves unset cannot pass with
        // the value of the case before.
        GedcomLine line;
        // The 7 is an arbitrary line number. The parser sees one line without its file, so the
        // caller has to supply the number, and the last check of the loop shows that it is carried
        // into the result unchanged.
        ASSERT_TRUE(import::ParseGedcomLine(QString::fromUtf8(c.line), 7, line)) << c.line;
        EXPECT_EQ(line.level, c.level) << c.line;
        EXPECT_EQ(line.xrefId, c.xref) << c.line;
        EXPECT_EQ(line.tag, QString::fromUtf8(c.tag)) << c.line;
        EXPECT_EQ(line.value, QString::fromUtf8(c.value)) << c.line;
        EXPECT_EQ(line.lineNumber, 7);
    }
}

// Two outcomes that callers must tell apart: a line of nothing but white space returns false and
// is no error, while a line with text but no leading level throws.
TEST(GedcomLineGrammar, BlankLinesAndFaultyLevels)
{
    GedcomLine line;
    EXPECT_FALSE(import::ParseGedcomLine(u"", 1, line));
    EXPECT_FALSE(import::ParseGedcomLine(u"   ", 1, line));
    EXPECT_FALSE(import::ParseGedcomLine(u" \t ", 1, line));
    // Blanks before the level are accepted (see the indented DATE line of the table above), but a
    // tab or a byte-order mark is not, although a line of blanks and tabs alone counts as blank.
    // This is why the mark has to be removed by the decoding before lines are parsed.
    for (const char16_t *faulty : {u"x NAME Ann", u"\uFEFF0 HEAD", u"\t0 HEAD"}) {
        try {
            import::ParseGedcomLine(faulty, 42, line);
            // Reached when nothing was thrown. ADD_FAILURE records the failure without throwing,
            // so the handler below is not entered by it.
            ADD_FAILURE() << "no error";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 13);
            // The line number given to the parser has to open the message, because the user needs
            // it to find the place in the file.
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Line 42 ")))
                << e.description().toStdString();
        }
    }
}

// The number is read as a floating-point value and then rounded, with halves going to the even
// neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4. An exponent works too, so "@I1e3@" gives
// 1000.
TEST(GedcomLineGrammar, CrossReferenceToNumber)
{
    const std::pair<const char16_t *, qint32> cases[] = {
        {u"@I12@", 12},    {u"@f3@", 3},    {u"@I1-2@", 102},
        {u"@P7@", -1},     {u"@I007@", 7},  {u"@F_1@", 1},
        {u"@I1.5@", 2},    {u"@I2.5@", 2},  {u"@I3.5@", 4},
        {u"@@", -1},       {u"", -1},       {u"@FATHER@", -1},
        {u"@CHILD1@", -1}, {u"@123@", 123}, {u"@I1e3@", 1000},
        {u"@Inan@", -1},   {u"@Iinf@", -1}, {u"@I2147483647@", 2147483647},
    };
    for (const auto &[xref, id] : cases)
        EXPECT_EQ(import::GedcomXrefToId(xref), id) << QString::fromUtf16(xref).toStdString();
    // A number past the largest qint32 has to throw instead of giving -1. The value -1 means that
    // there is no number, and a record with it is merely skipped, while a number too large refuses
    // the whole file. 2147483648 is the first value beyond the range.
    for (const char16_t *huge : {u"@I2147483648@", u"@I12345678901234567890@"})
        EXPECT_THROW(import::GedcomXrefToId(huge), platform::Error);
}

TEST(GedcomLineGrammar, XrefBeyondRangeNamesTheLine)
{
    // The same range error seen through the line parser. The conversion alone knows no line, so
    // the parser has to add it: the description must hold the cross-reference as written together
    // with the number 5 that was passed in.
    GedcomLine line;
    try {
        import::ParseGedcomLine(u"0 @I99999999999@ INDI", 5, line);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        // Another error number than the 13 of a missing level, so that a caller can tell an
        // overflow from a malformed line.
        EXPECT_EQ(e.number(), 6);
        EXPECT_TRUE(e.description().contains(QStringLiteral("@I99999999999@ (line 5)")))
            << e.description().toStdString();
    }
}

// --- the lines of a file ---

TEST(GedcomFileLines, EveryLineEndEndsALine)
{
    const QString text = QStringLiteral("0 HEAD\r1 A\n1 B\r\n1 C\n\r1 D\r\n\r\n\n1 E");
    const auto lines = readLines(text);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].tag, QStringLiteral("HEAD"));
    EXPECT_EQ(lines[4].tag, QStringLiteral("D"));
    EXPECT_EQ(lines[5].tag, QStringLiteral("E"));
    // Blank lines are passed over but counted.
    EXPECT_EQ(lines[5].lineNumber, 8);
}

TEST(GedcomFileLines, ConcJoinsTheValueItContinues)
{
    // CONC continues a line one level above it, or a CONT on its own level, and the pieces are
    // joined without adding anything. The blank at the end of "Some text " has to survive until
    // the join, or the words would run together. In "2 CONC  and" the first blank separates and
    // the second belongs to the text. The CONC on level 3 below a level 1 NAME is one level too
    // deep, so it stays a line of its own.
    const QString text = QStringLiteral("1 NOTE Some text \n"
                                        "2 CONC that goes on\n"
                                        "2 CONT a new line\n"
                                        "2 CONC  and its tail,\n"
                                        "2 CONC ,,\n"
                                        "1 NAME Ann\n"
                                        "3 CONC not joined\n"
                                        "1 TITL\n"
                                        "2 CONC Only continued\n");
    const auto lines = readLines(text);
    // Nine lines come out as five: NOTE, CONT, NAME, the CONC that was not joined, and TITL.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].value, QStringLiteral("Some text that goes on"));
    EXPECT_EQ(lines[1].key, QStringLiteral("CONT"));
    EXPECT_EQ(lines[1].value, QStringLiteral("a new line and its tail,"));
    EXPECT_EQ(lines[2].value, QStringLiteral("Ann"));
    EXPECT_EQ(lines[3].key, QStringLiteral("CONC"));
    // The number is that of the line in the file, not of its place among the lines returned: the
    // unjoined CONC is the fourth line out but the seventh in the text. Messages to the user
    // depend on this.
    EXPECT_EQ(lines[3].lineNumber, 7);
    EXPECT_EQ(lines[4].tag, QStringLiteral("TITL"));
    EXPECT_EQ(lines[4].value, QStringLiteral("Only continued"));
}

TEST(GedcomFileLines, FaultyLineFailsWhenItIsRead)
{
    // Joining CONC lines involves the line after the current one, yet the error of "bad line" must
    // not spoil the reading of HEAD before it. The error comes when that line's own turn comes,
    // and the reader has then moved past it, so the next call returns TRLR instead of throwing
    // again.
    GedcomFile file(QStringLiteral("0 HEAD\nbad line\n0 TRLR\n"));
    GedcomLine line;
    ASSERT_TRUE(file.ReadGedcomLine(line));
    EXPECT_EQ(line.tag, QStringLiteral("HEAD"));
    EXPECT_THROW(file.ReadGedcomLine(line), platform::Error);
    ASSERT_TRUE(file.ReadGedcomLine(line));
    EXPECT_EQ(line.tag, QStringLiteral("TRLR"));
    EXPECT_FALSE(file.ReadGedcomLine(line));
}

TEST(GedcomFileLines, TortureFilesInEveryLineEndReadAlike)
{
    const QString variants[] = {QStringLiteral("torture/TGC55C.ged"), QStringLiteral("torture/TGC55CLF.ged"),
                                QStringLiteral("torture/TGC55CLF.lf-only.ged")};
    // One list of lines for each variant. The first serves as the reference for the others, and is
    // also compared with itself, which costs nothing and keeps the loop simple.
    std::vector<std::vector<GedcomLine>> read;
    for (const QString &variant : variants)
        read.push_back(
            readLines(import::DecodeGedcom(readAll(testDataPath(QStringLiteral("gedcom/") + variant))).text));
    // Three files that all read as empty would compare equal, so the reference has to be shown to
    // hold a real number of lines first.
    ASSERT_GT(read[0].size(), 1000u);
    for (const auto &lines : read) {
        // The sizes must agree before the inner loop, which indexes the reference list with
        // positions of this one.
        ASSERT_EQ(lines.size(), read[0].size());
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].tag, read[0][i].tag);
            ASSERT_EQ(lines[i].value, read[0][i].value);
        }
        // A title split over a CONC line at a blank keeps the blank.
        const auto title = std::find_if(lines.begin(), lines.end(), [](const GedcomLine &l) {
            return l.key == QLatin1String("TITL") && l.value.startsWith(QLatin1String("Everything You"));
        });
        // The assertion guards the dereference that follows: without the title the iterator is the
        // end of the list.
        ASSERT_NE(title, lines.end());
        EXPECT_EQ(
            title->value,
            QStringLiteral("Everything You Every Wanted to Know about GEDCOM Tags, But Were Afraid to Ask!"));
    }
}

// --- decoding ---

TEST(GedcomDecoding, AnselDiacriticsMoveBehindTheirLetter)
{
    // ANSEL writes a diacritic byte in front of its letter, while Unicode puts a combining mark
    // after it. The decoder has to swap the two and then compose them where it can: 0xE8 followed
    // by "u" becomes the single character U+00FC.
    EXPECT_EQ(import::DecodeAnsel("M\xE8uller"), QStringLiteral("M\u00FCller"));
    // The literal is split after \xE2 because a hexadecimal escape takes in all hexadecimal digits
    // that follow, and "e" is one. For the same reason the letter C after 0xF0 is written as \x43.
    EXPECT_EQ(import::DecodeAnsel("Jos\xE2"
                                  "e \xF0\x43"),
              QStringLiteral("Jos\u00E9 \u00C7"));
    // Two marks on one letter; a letter Unicode has no composed form of.
    EXPECT_EQ(import::DecodeAnsel("\xE3\xF2o"), QStringLiteral("\u1ED9"));
    // B with a diaeresis has no composed form, so letter and mark stay two characters, with the
    // mark second. The case before it shows the opposite: circumflex and dot below on one "o" end
    // in the single character U+1ED9.
    EXPECT_EQ(import::DecodeAnsel("\xE8\x42"), QStringLiteral("B\u0308"));
    // These are letters and signs of their own, not marks, so they are translated byte for byte
    // and nothing is moved.
    EXPECT_EQ(import::DecodeAnsel("\xA1\xB2\xCF\xB9"), QStringLiteral("\u0141\u00F8\u00DF\u00A3"));
    // A mark at the end of a line stays on that line.
    EXPECT_EQ(import::DecodeAnsel("\xE2\r\nb"), QStringLiteral("\u0301\r\nb"));
}

TEST(GedcomDecoding, AnselTestFiles)
{
    for (const char *file : {"gedcom/encoding/ANSEL.GED", "gedcom/encoding/ansel-lf.ged"}) {
        const auto decoded = import::DecodeGedcom(readAll(testDataPath(QString::fromLatin1(file))));
        EXPECT_EQ(decoded.charset, import::GedcomCharset::Ansel);
        const QString &text = decoded.text;
        EXPECT_TRUE(text.contains(
            QStringLiteral("2 PLAC slash l - uppercase (\u0141), slash o - uppercase (\u00D8)")))
            << file;
        EXPECT_TRUE(text.contains(QStringLiteral("es zet (\u00DF)"))) << file;
        // Composed where Unicode has the letter, combining where it has not.
        EXPECT_TRUE(text.contains(QStringLiteral("2 PLAC \u00C4B\u0308C\u0308D\u0308\u00CB"))) << file;
        // One line holds both forms. In the ring line A is composed and B and C keep U+030A. In
        // the cedilla line a and b keep U+0327 and c is composed.
        EXPECT_TRUE(text.contains(QStringLiteral("2 PLAC \u00C5B\u030AC\u030A"))) << file;
        EXPECT_TRUE(text.contains(QStringLiteral("2 PLAC a\u0327b\u0327\u00E7"))) << file;
    }
}

TEST(GedcomDecoding, Utf16ByMarkAndWithout)
{
    // The samples differ in their CHAR line and in blanks at line ends only.
    const auto linesOf = [](const QString &file) {
        // Each line is flattened to "level tag|value" so that the files can be compared as plain
        // lists of text, and a mismatch prints readable lines. Line numbers are left out of the
        // text.
        QStringList result;
        for (const GedcomLine &line : readLines(import::DecodeGedcom(readAll(testDataPath(file))).text)) {
            if (line.key != QLatin1String("CHAR"))
                result << QString::number(line.level) + QLatin1Char(' ') + line.tag + QLatin1Char('|') +
                              line.value;
        }
        return result;
    };
    const QStringList utf8 = linesOf(QStringLiteral("gedcom/encoding/555SAMPLE.GED"));
    // Guards the comparisons below against a reference that is empty or nearly so, which other
    // badly read files might match.
    ASSERT_GT(utf8.size(), 90);
    const std::pair<const char *, import::GedcomCharset> files[] = {
        {"gedcom/encoding/555SAMPLE16LE.GED", import::GedcomCharset::Utf16LE},
        {"gedcom/encoding/555SAMPLE16BE.GED", import::GedcomCharset::Utf16BE},
    };
    for (const auto &[file, charset] : files) {
        // The character set is checked apart from the text, because linesOf keeps the lines and
        // drops what the decoder says about the encoding.
        EXPECT_EQ(import::DecodeGedcom(readAll(testDataPath(QString::fromLatin1(file)))).charset, charset)
            << file;
        EXPECT_EQ(linesOf(QString::fromLatin1(file)), utf8) << file;
    }
    // This file has no byte-order mark, so the byte order has to be told from the bytes
    // themselves. The Cyrillic letters prove the order right beyond the Latin range: with the
    // bytes swapped they would be other characters.
    const auto noMark = import::DecodeGedcom(
        readAll(testDataPath(QStringLiteral("gedcom/encoding/unicode-littleendian-cronly.ged"))));
    EXPECT_EQ(noMark.charset, import::GedcomCharset::Utf16LE);
    EXPECT_TRUE(noMark.text.contains(QStringLiteral("2 PLAC \u0410\u0411\u0412\u0413")));
}

TEST(GedcomDecoding, EightBitFilesByTheirDeclaration)
{
    const auto ansi =
        import::DecodeGedcom(readAll(testDataPath(QStringLiteral("gedcom/encoding/Irish-Kings.ANSI.ged"))));
    // The declaration decides here, not the look of the bytes. The name with U+00F1 and the pound
    // sign are single bytes above 0x7F in the file, which are not valid UTF-8 on their own.
    EXPECT_EQ(ansi.charset, import::GedcomCharset::Windows1252);
    EXPECT_TRUE(ansi.text.contains(QStringLiteral("La Coru\u00F1a")));
    EXPECT_TRUE(ansi.text.contains(QStringLiteral("\u00A35.99")));

    // Without CHAR: UTF-8 where it is UTF-8, Windows-1252 for the other bytes.
    EXPECT_EQ(import::DecodeGedcom("0 HEAD\n1 NAME Jos\xC3\xA9 Gr\xFC\xDF \x80\n").text,
              QStringLiteral("0 HEAD\n1 NAME Jos\u00E9 Gr\u00FC\u00DF \u20AC\n"));
    // The same two bytes 0xC3 0xA9 stay two characters once the header declares ANSI. A
    // declaration switches off the attempt to read them as UTF-8.
    EXPECT_EQ(import::DecodeGedcom("0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xC3\xA9").text,
              QStringLiteral("0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \u00C3\u00A9"));
    // The tag is found in any case and the value is returned as written, "ansel" in small letters.
    // The search ends with the header: the CHAR line below the individual is not taken.
    EXPECT_EQ(import::DeclaredGedcomCharset("0 HEAD\n1 SOUR x\n1 char ansel\n0 @I1@ INDI\n1 CHAR UTF-8\n"),
              QStringLiteral("ansel"));
    // A CHAR line below another record declares nothing, so a file whose header lacks one yields a
    // null string.
    EXPECT_EQ(import::DeclaredGedcomCharset("0 HEAD\n0 @I1@ INDI\n1 CHAR ANSEL\n"), QString());
    // A byte-order mark is a mark, not text.
    EXPECT_EQ(import::DecodeGedcom("\xEF\xBB\xBF\x30 HEAD").text, QStringLiteral("0 HEAD"));
}

// --- whole imports ---

const QDateTime kImportTime(QDate(2024, 3, 5), QTime(14, 30, 15));

// The bytes of a literal, NULs and all.
template<std::size_t N> QByteArray withNuls(const char (&text)[N])
{
    // The length is given because the constructor would otherwise stop at the first NUL inside the
    // text. N counts the terminating NUL of the literal as well, hence N - 1.
    return QByteArray(text, N - 1);
}

// Writes each call of the progress window into one shared list, as a word and its argument. A
// single list keeps the order between different calls, so a test can compare the whole course of
// an import, from caption to unload, with one expected list.
class RecordingProgress : public store::Progress {
public:
    explicit RecordingProgress(QStringList &log) : m_log(log) {}
    void setCaption(const QString &caption) override { m_log << QStringLiteral("caption:") + caption; }
    void setWhatsOn(const QString &text) override { m_log << QStringLiteral("whatsOn:") + text; }
    void setValue(int percent) override { m_log << QStringLiteral("value:%1").arg(percent); }
    void show(store::ProgressOwner owner) override
    {
        m_log << QStringLiteral("show:%1").arg(owner == store::ProgressOwner::MainWindow ? "main" : "other");
    }
    void unload() override { m_log << QStringLiteral("unload"); }

private:
    // A reference into the fixture, not a copy: the tests read the same list after the import. The
    // object must therefore be uninstalled before the fixture goes, which TearDown does.
    QStringList &m_log;
};

// Gives each test a family file of its own in a scratch folder, with the program folder, the
// progress window and the user's answers replaced by test doubles. The imports work on the global
// session, so a test changes state that SetUp creates anew and TearDown takes back. Several
// imports within one test run against the same family file, which is how replacing and keeping are
// tested.
class GedcomImport : public ::testing::Test {
protected:
    // The program folder and the progress window are in place before the family file is created,
    // and the session's path is set before that call too. A failed creation stops the test here,
    // with the messages shown so far as the explanation.
    void SetUp() override
    {
        const QString program = scratch.file(QStringLiteral("program"));
        QDir().mkpath(program);
        platform::app::setProgramFolder(program);
        store::installProgress(std::make_unique<RecordingProgress>(progressLog));
        familyFile = scratch.file(QStringLiteral("family.kvx"));
        store::session().strFamilyFilePath = familyFile;
        ASSERT_TRUE(store::CreateFamilyFile(familyFile)) << ui->messages().join(u'|').toStdString();
        // Drops whatever the creation of the family file reported, so that the list starts with
        // the first import of the test.
        progressLog.clear();
    }

    // Runs before the members are destroyed. The connection is closed while the scratch folder
    // still exists, and the progress object is removed while the list it refers to is still alive.
    // The check of isOpen covers a SetUp that stopped before the file was opened.
    void TearDown() override
    {
        if (store::session().cnnFamilyFile->isOpen())
            store::session().cnnFamilyFile->close();
        store::installProgress(nullptr);
        platform::app::setProgramFolder(QString());
    }

    // The time is passed in and fixed, so that the stored ImportDate can be compared exactly. A
    // test that needs another time, or the callback, calls ImportGedcom directly.
    bool importFile(const QString &path) { return import::ImportGedcom(path, kImportTime); }
    // The same file name is written again for each text, so a test that compares the stored path
    // writes a named file of its own.
    bool importText(const QByteArray &text)
    {
        return importFile(scratch.write(QStringLiteral("in.ged"), text));
    }
    // A file with a header; the lines given follow it, then the trailer.
    bool importRecords(const QByteArray &records)
    {
        return importText("0 HEAD\n1 CHAR UTF-8\n" + records + "0 TRLR\n");
    }

    // Copies the result of a query into plain maps from column name to value, so that nothing
    // depends on the recordset after the return. Columns of the same name would overwrite each
    // other in a map, which matters for queries that join or rename. Parameters are bound to the
    // question marks in order.
    std::vector<QVariantMap> rows(const QString &sql, const QList<QVariant> &params = {})
    {
        Recordset rst;
        // In ADO a static cursor knows how many records it holds, and the checks of recordCount
        // below rely on that. The read-only lock fits a helper that looks but does not change.
        rst.open(sql, store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                 platform::ado::LockType::ReadOnly, platform::ado::Source::Text, params);
        std::vector<QVariantMap> result;
        // An empty result has no first record to move to, so both the move and the loop are
        // guarded by the count.
        if (rst.recordCount() > 0)
            rst.moveFirst();
        for (; rst.recordCount() > 0 && !rst.eof(); rst.moveNext()) {
            QVariantMap row;
            for (int i = 0; i < rst.fieldCount(); ++i)
                row.insert(rst.fieldName(i), rst.field(i).value());
            result.push_back(row);
        }
        return result;
    }
    // Looks a person up by the number from the cross-reference, since that number is the id. If
    // there is not exactly one row the test is marked as failed, and with none an empty map is
    // returned, so that later lookups give null values instead of a crash.
    QVariantMap person(qint32 id)
    {
        const auto found = rows(QStringLiteral("SELECT * FROM Indi WHERE Id = ?"), {id});
        EXPECT_EQ(found.size(), 1u) << "person " << id;
        return found.empty() ? QVariantMap() : found.front();
    }
    QVariantMap family(qint32 id)
    {
        const auto found = rows(QStringLiteral("SELECT * FROM Fam WHERE Id = ?"), {id});
        EXPECT_EQ(found.size(), 1u) << "family " << id;
        return found.empty() ? QVariantMap() : found.front();
    }
    qint64 count(const QString &table)
    {
        // An aggregate without grouping yields one row even for an empty table, so front() has
        // something to return.
        return rows(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table)
            .front()
            .value(QStringLiteral("N"))
            .toLongLong();
    }
    // Fact, Tag and Label of every schema row, in the order stored.
    QStringList schema(const QString &table)
    {
        QStringList result;
        for (const QVariantMap &row :
             rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"))) {
            // An SQL null and an empty string are shown differently, because the import stores
            // both and the difference is tested: "_FA2||Hobby" has an empty tag, while
            // "_FA3|(null)|(null)" was declared without a label.
            const auto show = [](const QVariant &v) {
                return v.isNull() ? QStringLiteral("(null)") : v.toString();
            };
            result << show(row.value(QStringLiteral("Fact"))) + QLatin1Char('|') +
                          show(row.value(QStringLiteral("Tag"))) + QLatin1Char('|') +
                          show(row.value(QStringLiteral("Label")));
        }
        return result;
    }
    // Needs a row in GenInfo, so the tests read it after an import has succeeded.
    QVariantMap genInfo() { return rows(QStringLiteral("SELECT * FROM GenInfo")).front(); }

    // A first import, so that a failing second one has something to keep.
    void importBase()
    {
        // Arranged so that the import has nothing to warn about: the husband and the family name
        // each other, and a CHIL line needs no FAMC line in return. A warning here would count
        // among the prompts of the test that follows.
        ASSERT_TRUE(importRecords(
            "0 @I1@ INDI\n1 NAME Base /Person/\n1 FAMS @F1@\n0 @I2@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n"
            "1 CHIL @I2@\n"));
    }
    // Checks the rows of the three tables and the import time, so a half-applied import shows up
    // whether it removed old rows, added new ones or only touched the general information. It
    // presumes that importBase ran and that no import has succeeded since.
    void expectBaseKept()
    {
        EXPECT_EQ(count(QStringLiteral("Indi")), 2);
        EXPECT_EQ(person(1).value(QStringLiteral("Surname")).toString(), QStringLiteral("Person"));
        EXPECT_EQ(count(QStringLiteral("Fam")), 1);
        EXPECT_EQ(count(QStringLiteral("Fam2Child")), 1);
        EXPECT_EQ(genInfo().value(QStringLiteral("ImportDate")).toDateTime(), kImportTime);
    }

    // Declared first and so destroyed last: the other members are gone before the scratch folder
    // is.
    testsupport::ScratchDir scratch;
    testsupport::ScriptedUiScope ui;
    QStringList progressLog;
    QString familyFile;
};

// A file without a single individual would replace the genealogy with
// nothing: it is refused, whole or cut short, and the family file stays.
TEST_F(GedcomImport, FileWithoutAnyIndividualIsRefused)
{
    importBase();
    QByteArray tudor = readAll(testDataPath(QStringLiteral("gedcom/famous/EnglishTudorRoyalFamily.ged")));
    // The cut leaves the header and not much more, so the real file turns into one without any
    // individual. It ends on its sixth line, which the expected text names.
    tudor.truncate(100);
    const std::string none = "holds no individual that can be imported: it has no individual record (INDI)";
    const std::string unchanged = ". The family file has not been changed.";
    const struct {
        const char *what;
        QByteArray text;
        std::string why;
    } cases[] = {
        {"header and trailer", "0 HEAD\n0 TRLR\n", none},
        {"a character set", "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n", none},
        {"families only", "0 HEAD\n0 @F1@ FAM\n1 HUSB @I1@\n0 @N1@ NOTE x\n0 TRLR\n", none},
        {"header only", "0 HEAD\n1 CHAR UTF-8\n",
         none + ", and it ends on line 2 without its trailer line (0 TRLR), "
                "so it seems to have been cut short"},
        {"a real file cut at byte 100", tudor,
         none +
             ", and it ends on line 6 without its trailer line (0 TRLR), so it seems to have been cut short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Log and prompts are emptied for each case, because the checks below compare the whole
        // log and the exact number of prompts.
        progressLog.clear();
        ui->clear();
        ui->answer(Answer::OK);
        const QString path = scratch.write(QStringLiteral("empty.ged"), c.text);
        EXPECT_FALSE(importFile(path));
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text.toStdString(),
                  "The GEDCOM file \"" + path.toStdString() + "\" " + c.why + unchanged);
        EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
        expectBaseKept();
        EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
        // The complete course of a refusal: the window is opened, set to 100 and unloaded, with no
        // percentage in between.
        EXPECT_EQ(progressLog,
                  QStringList({QStringLiteral("caption:Import Progress"),
                               QStringLiteral("whatsOn:Importing GEDCOM file"), QStringLiteral("show:main"),
                               QStringLiteral("value:100"), QStringLiteral("unload")}));
    }
}

// Only a regular file is read: a pipe would keep the import, and the
// program, waiting for ever.
TEST_F(GedcomImport, WhatIsNoFileIsRefusedBeforeItIsRead)
{
    importBase();
    const testsupport::NotFiles notFiles(scratch, QStringLiteral(".ged"));
    // Stops if the special entries could not be created, since the loop over them would then prove
    // nothing.
    ASSERT_TRUE(notFiles.made());
    for (const auto &entry : notFiles.entries()) {
        SCOPED_TRACE(entry.what);
        ui->clear();
        ui->answer(Answer::OK);
        store::WorkReport &report = store::PromptReport();
        // Called directly instead of through importFile, because the error number in the result is
        // tested and importFile returns just whether it worked. The prompting report still brings
        // the message to the scripted user, so both ways of reporting are checked at once.
        const store::WorkResult result = import::RunGedcomImport(entry.path, kImportTime, {}, report);
        EXPECT_FALSE(result.done());
        EXPECT_EQ(result.errorNumber, store::rterr::PathFileAccessError);
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, testsupport::NotFiles::refusal(QStringLiteral("GEDCOM file"), entry));
        expectBaseKept();
    }
    // Asked after all entries were tried: a refusal with the right message would not be enough if
    // the pipe had been opened for reading first.
    EXPECT_FALSE(notFiles.pipeWaitedOn());
}

TEST_F(GedcomImport, SuccessRecordsTheFileInGenInfo)
{
    // An individual without a name or any other line is enough for a successful import, so this is
    // the smallest file that reaches the general information.
    const QString path = scratch.write(QStringLiteral("named.ged"), "0 HEAD\n0 @I1@ INDI\n0 TRLR\n");
    ASSERT_TRUE(importFile(path));
    const QVariantMap info = genInfo();
    EXPECT_EQ(info.value(QStringLiteral("GEDCOMFile")).toString(), path);
    EXPECT_EQ(info.value(QStringLiteral("ImportDate")).toDateTime(), kImportTime);
    EXPECT_FALSE(info.value(QStringLiteral("SorvaneVersion")).isNull());
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
}

TEST_F(GedcomImport, LineEndsBlankLinesMarksAndLeadingLines)
{
    // All four must give the same single person. The third has a byte-order mark, blank lines and
    // a line of blanks. The fourth begins with lines of level 2 and 1 before the HEAD record; they
    // are passed over, because it is the first line of level 0 that has to be HEAD.
    const QByteArray bodies[] = {
        "0 HEAD\n0 @I1@ INDI\n1 NAME Lf /Only/\n0 TRLR\n",
        "0 HEAD\r0 @I1@ INDI\r1 NAME Lf /Only/\r0 TRLR\r",
        "\xEF\xBB\xBF\x30 HEAD\r\n\r\n0 @I1@ INDI\r\n   \r\n1 NAME Lf /Only/\r\n0 TRLR\r\n\r\n\r\n",
        "2 VERS 5.5\n1 GEDC\n0 HEAD\n0 @I1@ INDI\n1 NAME Lf /Only/\n0 TRLR\n",
    };
    for (const QByteArray &body : bodies) {
        ASSERT_TRUE(importText(body)) << body.toStdString();
        // One person after each round, not one more each time: an import replaces what the
        // previous one stored.
        EXPECT_EQ(count(QStringLiteral("Indi")), 1);
        EXPECT_EQ(person(1).value(QStringLiteral("Surname")).toString(), QStringLiteral("Only"));
    }
}

TEST_F(GedcomImport, RecordOpenAtTheEndIsStored)
{
    ui->answer(Answer::OK);
    // The text stops without a line end and without a trailer, inside a line that belongs to the
    // last child. The child and its family are still open at that moment, so reaching the end of
    // the file has to store them as the start of another record would.
    ASSERT_TRUE(importText("0 HEAD\n0 @I1@ INDI\n1 NAME A /B/\n0 @F4@ FAM\n1 CHIL @I1@\n2 _FREL Natural"));
    EXPECT_EQ(count(QStringLiteral("Indi")), 1);
    EXPECT_EQ(count(QStringLiteral("Fam")), 1);
    const auto children = rows(QStringLiteral("SELECT * FROM Fam2Child"));
    ASSERT_EQ(children.size(), 1u);
    // The relation stands one line below the CHIL line, so it shows that the child's row was
    // completed and not just begun.
    EXPECT_EQ(children[0].value(QStringLiteral("_FREL")).toString(), QStringLiteral("Natural"));
    EXPECT_EQ(ui->last().text.toStdString(),
              "The GEDCOM file has been imported, but not all of it:\n\n"
              "The file ends on line 6 without its trailer line (0 TRLR): it seems to have been cut short, "
              "and its last record, @F4@, may be incomplete.");
}

// A file cut inside its last line: the warning names what was cut as it was
// read, and a cross-reference cut short is taken for no record's number.
TEST_F(GedcomImport, FileCutInsideItsLastLine)
{
    const QByteArray records =
        "0 @I1@ INDI\n1 NAME A /B/\n0 @I12@ INDI\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I12@\n";
    const struct {
        const char *what;
        QByteArray tail;
        std::string paragraph;
        // One row is the link between individual 12 and family 1. It becomes 2 where a whole
        // "@F1@" links individual 13 as well, which is allowed because the family has a free place
        // beside its husband.
        qint64 spouseRows;
    } cases[] = {
        {"trailer", "0 TR",
         "The file ends on line 8 in the middle of its trailer line (0 TRLR): it seems to have been cut "
         "short "
         "there; its last record, @F1@, is whole.",
         1},
        {"trailer's level only", "0",
         "The file ends on line 8 in the middle of its trailer line (0 TRLR): it seems to have been cut "
         "short "
         "there; its last record, @F1@, is whole.",
         1},
        {"a record's cross-reference", "0 @I1",
         "The file ends on line 8 inside a cross-reference, \"@I1\" without its closing \"@\": it seems to "
         "have "
         "been cut short, and the record that begins there was left out.",
         1},
        // @F1 could be @F1@ or @F17@: the spouse is not linked to either.
        {"a reference", "0 @I13@ INDI\n1 FAMS @F1",
         "The file ends on line 9 inside a cross-reference, \"@F1\" without its closing \"@\": it seems to "
         "have "
         "been cut short; that reference was left out, and its record, @I13@, may be incomplete.",
         1},
        {"a reference's first character", "0 @I13@ INDI\n1 FAMS @",
         "The file ends on line 9 inside a cross-reference, \"@\" without its closing \"@\": it seems to "
         "have "
         "been cut short; that reference was left out, and its record, @I13@, may be incomplete.",
         1},
        // A reference whole to its closing sign is read.
        {"after a reference", "0 @I13@ INDI\n1 FAMS @F1@",
         "The file ends on line 9 without its trailer line (0 TRLR): it seems to have been cut short, and "
         "its "
         "last record, @I13@, may be incomplete.",
         2},
        // The records after a trailer are read; only the end is missing.
        {"after a trailer", "0 TRLR\n0 @I13@ INDI\n1 FAMS @F1@",
         "The file goes on after its trailer line (0 TRLR) on line 8 and ends on line 10 without another: it "
         "seems to have been cut short, and its last record, @I13@, may be incomplete.",
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui->clear();
        ui->answer(Answer::OK);
        ASSERT_TRUE(importText("0 HEAD\n" + records + c.tail));
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text.toStdString(),
                  "The GEDCOM file has been imported, but not all of it:\n\n" + c.paragraph);
        EXPECT_EQ(count(QStringLiteral("Spouse2Fam")), c.spouseRows);
        // The person whose number begins like the cut one must still be there, not overwritten or
        // taken for a duplicate.
        EXPECT_EQ(person(12).value(QStringLiteral("Id")).toInt(), 12);
    }
}

// What the file lacks is said in the one warning, a paragraph for each kind
// of gap, and the import is kept.
TEST_F(GedcomImport, GapsInTheFileAreReportedInOneWarning)
{
    // Added after missing families when a FAMS line names one of them. It is kept apart from the
    // table because families missing from FAMC lines alone must not bring it.
    const char *const stop =
        " The web site build will stop at the first of them that an individual is a spouse in.";
    struct Case {
        QByteArray records;
        std::string paragraphs;
    };
    // A record referred to several times counts once, as with @F5208@ in the first case. Five are
    // named and the rest are counted: seven individuals give five names "and 2 more". The NUL case
    // has three in the first individual and one in the note, so 4 in 2 records. When several gaps
    // meet, the paragraphs come in a fixed order: records left out, missing families, missing
    // individuals, NUL characters.
    const Case cases[] = {
        {"0 @I1@ INDI\n1 FAMS @F5208@\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F5208@\n0 @F1@ FAM\n1 HUSB @I1@\n",
         std::string("The file refers to 1 family that it does not hold (@F5208@).") + stop},
        // A family a person is a child of does not stop the build.
        {"0 @I1@ INDI\n1 FAMC @F7@\n1 FAMC @F1@\n0 @I2@ INDI\n1 FAMC @F8@\n0 @F1@ FAM\n1 CHIL @I1@\n",
         "The file refers to 2 families that it does not hold (@F7@, @F8@)."},
        {"0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n1 CHIL @I6@\n"
         "1 CHIL @I7@\n0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @I8@\n0 @I8@ INDI\n",
         "The file refers to 7 individuals that it does not hold (@I1@, @I2@, @I3@, @I4@, @I5@ and 2 more)."},
        // A reference line without its value (a file cut right after the tag) is named by its line.
        {"0 @I1@ INDI\n1 FAMC\n0 @F1@ FAM\n1 HUSB @I9@\n1 WIFE \n",
         "The file refers to 1 family that it does not hold (FAMC on line 3 without a cross-reference)."
         "\n\nThe file refers to 2 individuals that it does not hold (@I9@, WIFE on line 6 without a "
         "cross-reference)."},
        {withNuls(
             "0 @I1@ INDI\n1 NAME Ann\0e /Lee/\n1 BIRT\n2 PLAC Bo\0st\0on\n0 @I2@ INDI\n0 @N1@ NOTE \0\n"),
         "4 NUL characters were taken out of the values of 2 records (@I1@, @N1@); the rest of each value "
         "was "
         "kept."},
        // Several kinds of gap, one warning.
        {withNuls("0 @P1@ INDI\n0 @I1@ INDI\n1 NAME A\0 /B/\n1 FAMS @F3@\n0 @F2@ FAM\n1 WIFE @I9@\n"),
         std::string(
             "1 individual (@P1@) was left out: its cross-reference gives no number to use as an id.\n\n"
             "The file refers to 1 family that it does not hold (@F3@).") +
             stop +
             "\n\nThe file refers to 1 individual that it does not hold (@I9@).\n\n"
             "1 NUL character was taken out of the values of 1 record (@I1@); the rest of each value was "
             "kept."},
    };
    for (const Case &c : cases) {
        // The base is imported anew for each case, so that the missing surname checked below
        // proves that this case replaced it. The prompts are cleared afterwards so that one
        // warning can be demanded.
        importBase();
        ui->clear();
        ui->answer(Answer::OK);
        ASSERT_TRUE(importText(QByteArray("0 HEAD\n") + c.records + "0 TRLR\n")) << c.records.toStdString();
        ASSERT_EQ(ui->prompts().size(), 1u) << c.records.toStdString();
        EXPECT_EQ(ui->last().text.toStdString(),
                  "The GEDCOM file has been imported, but not all of it:\n\n" + c.paragraphs);
        EXPECT_EQ(ui->last().style, platform::mb::Exclamation | platform::mb::OKOnly);
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Indi WHERE Surname = 'Person'")).size(), 0u);
        EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    }
}

// A link written on one side only is completed after the rows of the side
// written, in the file's order; a FAMS line to a family of two other
// partners is left out. Each kind is counted in the one warning.
TEST_F(GedcomImport, LinksWrittenOnOneSideAreCompleted)
{
    const std::string oneSided = "The GEDCOM file has been imported, but some of its links were written on "
                                 "one side only:\n\n";
    const std::string notAll = "The GEDCOM file has been imported, but not all of it:\n\n";
    // Builds the expected paragraph for spouse links, with singular or plural wording by the
    // count. The default of 2 serves the first case; the others pass their number.
    const auto spouses = [](const char *named, int n = 2) {
        return std::to_string(n) + (n == 1 ? " spouse link was" : " spouse links were") +
               " written only in the family's record, by its HUSB or WIFE line, with no FAMS line for it "
               "in the individual's own (" +
               named + "); " + (n == 1 ? "it was" : "they were") +
               " completed, so that each individual is a spouse in the family that names him.";
    };
    const auto children = [](const char *named, int n = 1) {
        return std::to_string(n) + (n == 1 ? " child link was" : " child links were") +
               " written only in the individual's record, by a FAMC line, with no CHIL line for the "
               "individual in the family's (" +
               named + "); " + (n == 1 ? "it was" : "they were") +
               " completed, so that each individual is a child of the family he names, after its other "
               "children.";
    };
    struct Case {
        const char *what;
        QByteArray records;
        QStringList spouseRows; // SpouseId:FamId in stored order
        QStringList childRows;  // FamId:ChildId
        std::string warning;
    };
    // In the second case F1 and F2 lack a FAMS line. The written 1:3 comes first, then 1:2 and
    // 1:1, since F2 stands before F1 in the file. Being both HUSB and WIFE of F1 gives one row,
    // and so does a FAMC line written twice: I7 is added once, after the written child and before
    // I6. A CHIL line without FAMC needs no completion and is not reported, as I5 in F1 shows.
    const Case cases[] = {
        {"F2 names its partners and I6 names F2, on one side only",
         "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n0 @I4@ INDI\n"
         "0 @I5@ INDI\n1 FAMC @F2@\n0 @I6@ INDI\n1 FAMC @F2@\n"
         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
         "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n1 CHIL @I5@\n",
         {"1:1", "2:1", "3:2", "4:2"},
         {"1:3", "2:5", "2:6"},
         oneSided + spouses("@I3@ in @F2@, @I4@ in @F2@") + "\n\n" + children("@I6@ in @F2@")},
        {"completed rows follow the written ones, families and children in the file's order",
         "0 @I1@ INDI\n1 FAMS @F3@\n0 @I7@ INDI\n1 FAMC @F1@\n1 FAMC @F1@\n0 @I6@ INDI\n1 FAMC @F1@\n"
         "0 @F3@ FAM\n1 HUSB @I1@\n1 CHIL @I5@\n0 @F2@ FAM\n1 HUSB @I1@\n"
         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I1@\n1 CHIL @I5@\n0 @I5@ INDI\n1 FAMC @F3@\n",
         {"1:3", "1:2", "1:1"},
         {"3:5", "1:5", "1:7", "1:6"},
         oneSided + spouses("@I1@ in @F2@, @I1@ in @F1@") + "\n\n" +
             children("@I7@ in @F1@, @I6@ in @F1@", 2)},
        {"a FAMS line to a family of two others",
         "0 @I1@ INDI\n1 FAMS @F3@\n0 @I2@ INDI\n1 FAMS @F3@\n0 @I7@ INDI\n1 FAMS @F4@\n1 FAMS @F3@\n"
         "0 @F3@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F4@ FAM\n1 WIFE @I7@\n",
         {"1:3", "2:3", "7:4"},
         {},
         notAll + "1 FAMS line names a family whose husband and wife are two other individuals (@I7@ in "
                  "@F3@); it was left out, so that no individual is shown as the partner of a family that "
                  "does not name him."},
        // The other place may be his: every display shows such a family
        // without a partner, with its children.
        {"a FAMS line to a family with one partner, another, and the other place empty, or naming nobody",
         "0 @I1@ INDI\n1 FAMS @F4@\n0 @I8@ INDI\n1 FAMS @F4@\n1 FAMS @F5@\n"
         "0 @F4@ FAM\n1 HUSB @I1@\n1 CHIL @I9@\n0 @I9@ INDI\n1 FAMC @F4@\n0 @F5@ FAM\n1 HUSB @I1@\n1 WIFE "
         "@I3@\n",
         {"1:4", "8:4", "8:5", "1:5"},
         {"4:9"},
         notAll + "The file refers to 1 individual that it does not hold (@I3@).\n\n" +
             spouses("@I1@ in @F5@", 1)},
        {"links to records the file does not hold are not completed",
         "0 @I1@ INDI\n1 FAMC @F9@\n0 @F1@ FAM\n1 HUSB @I8@\n1 CHIL @I1@\n",
         {},
         {"1:1"},
         notAll + "The file refers to 1 family that it does not hold (@F9@).\n\n"
                  "The file refers to 1 individual that it does not hold (@I8@)."},
        {"the first five are named",
         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n"
         "0 @F3@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n"
         "0 @I1@ INDI\n0 @I2@ INDI\n0 @I3@ INDI\n0 @I4@ INDI\n0 @I5@ INDI\n0 @I6@ INDI\n",
         {"1:1", "2:1", "3:2", "4:2", "5:3", "6:3"},
         {},
         oneSided +
             spouses("@I1@ in @F1@, @I2@ in @F1@, @I3@ in @F2@, @I4@ in @F2@, @I5@ in @F3@ and 1 more", 6)},
    };
    // Turns two columns, which the query has to name A and B, into "A:B" texts. With them the
    // order of the rows can be compared as well as their content.
    const auto links = [this](const char *sql) {
        QStringList found;
        for (const QVariantMap &row : rows(QLatin1String(sql)))
            found << row.value(QStringLiteral("A")).toString() + u':' +
                         row.value(QStringLiteral("B")).toString();
        return found;
    };
    for (const Case &c : cases) {
        ui->clear();
        ui->answer(Answer::OK);
        ASSERT_TRUE(importRecords(c.records)) << c.what;
        ASSERT_EQ(ui->prompts().size(), 1u) << c.what;
        // Compared whole, so a warning that also mentioned a kind of link the case does not
        // contain would fail. The opening sentence differs too: links that were merely completed
        // do not count as something left out.
        EXPECT_EQ(ui->last().text.toStdString(), c.warning) << c.what;
        EXPECT_EQ(ui->last().style, platform::mb::Exclamation | platform::mb::OKOnly);
        EXPECT_EQ(links("SELECT SpouseId AS A, FamId AS B FROM Spouse2Fam ORDER BY rowid"), c.spouseRows)
            << c.what;
        EXPECT_EQ(links("SELECT FamId AS A, ChildId AS B FROM Fam2Child ORDER BY rowid"), c.childRows)
            << c.what;
        // The rows a display reads, in the order it reads them.
        EXPECT_EQ(links("SELECT SpouseId AS A, FamId AS B FROM Spouse2Fam WHERE SpouseId = 1"),
                  c.spouseRows.filter(QRegularExpression(QStringLiteral("^1:"))))
            << c.what;
    }
}

TEST_F(GedcomImport, NulCharactersAreDroppedAndTheValueKept)
{
    ui->answer(Answer::OK);
    // NULs are placed in a given name, a surname, a CONC piece and a cross-reference. The literal
    // is split after "@I\0" because "\02" would be one octal escape. The place shows both steps
    // together: "Bos" joined with "ton", once the NUL inside it is gone, gives "Boston".
    ASSERT_TRUE(
        importRecords(withNuls("0 @I1@ INDI\n1 NAME Ann\0e /Le\0e/\n1 BIRT\n2 PLAC Bos\n3 CONC t\0on\n"
                               "0 @I\0"
                               "2@ INDI\n1 NAME Two\n")));
    EXPECT_EQ(person(1).value(QStringLiteral("GivenName")).toString(), QStringLiteral("Anne "));
    EXPECT_EQ(person(1).value(QStringLiteral("Surname")).toString(), QStringLiteral("Lee"));
    EXPECT_EQ(person(1).value(QStringLiteral("BIRT_Place")).toString(), QStringLiteral("Boston"));
    // The NUL stood inside this record's cross-reference, so finding the person under 2 proves
    // that it was removed before the number was read.
    EXPECT_EQ(person(2).value(QStringLiteral("GivenName")).toString(), QStringLiteral("Two"));
    EXPECT_TRUE(ui->last().text.contains(QLatin1String("4 NUL characters were taken out of the values of 2 "
                                                       "records (@I1@, @I2@)")))
        << ui->last().text.toStdString();
}

// A real file cut in the middle: the families past the cut are missing, and
// the site build would stop at them.
TEST_F(GedcomImport, RealFileCutShort)
{
    QFile whole(testDataPath(QStringLiteral("gedcom/famous/bourbon.ged")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Finds the first family record in the second half of the file and keeps 20 bytes from its
    // start, which cuts the file just inside that record. If no such record were found, the
    // position -1 would leave 19 bytes, and the import below would fail the test.
    bytes.truncate(bytes.indexOf("0 @F", bytes.size() / 2) + 20);
    ui->answer(Answer::OK);
    ASSERT_TRUE(importText(bytes));
    EXPECT_GT(count(QStringLiteral("Indi")), 0);
    const QString warning = ui->last().text;
    EXPECT_TRUE(warning.startsWith(QLatin1String("The GEDCOM file has been imported, but not all of it:\n\n"
                                                 "The file ends on line ")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QLatin1String("families that it does not hold (@F")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QLatin1String("The web site build will stop"))) << warning.toStdString();
    EXPECT_EQ(genInfo().value(QStringLiteral("ImportDate")).toDateTime(), kImportTime);
}

TEST_F(GedcomImport, FileWithoutHeadIsRefusedAndNothingChanges)
{
    importBase();
    // The first record decides: a HEAD further on does not make a GEDCOM file.
    for (const QByteArray &body :
         {QByteArray("0 @I5@ INDI\n1 NAME No /Head/\n0 TRLR\n"), QByteArray(),
          QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QByteArray("0 @I5@ INDI\n0 HEAD\n0 TRLR\n"),
          QByteArray("Dear all,\nthe file is below.\n0 HEAD\n0 @I5@ INDI\n0 TRLR\n")}) {
        ui->answer(Answer::OK);
        EXPECT_FALSE(importText(body));
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("is not a GEDCOM file")))
            << ui->last().text.toStdString();
        EXPECT_EQ(ui->last().style, 0);
        EXPECT_EQ(ui->last().title, platform::app::title());
        // Repeated after each body, so a refusal that damaged the family file is pinned to the
        // body that caused it.
        expectBaseKept();
    }
}

TEST_F(GedcomImport, FailureLeavesTheFamilyFileAsItWas)
{
    importBase();
    const QString firstFile = genInfo().value(QStringLiteral("GEDCOMFile")).toString();
    ui->answer(Answer::OK);
    EXPECT_FALSE(import::ImportGedcom(scratch.write(QStringLiteral("bad.ged"),
                                                    "0 HEAD\n0 @I7@ INDI\n1 NAME New /One/\n0 @I8@ INDI\n"
                                                    "? not a line\n0 TRLR\n"),
                                      kImportTime.addDays(1)));
    EXPECT_EQ(ui->last().text.toStdString(),
              "Line 5 of the GEDCOM file: the line does not begin with a level number: \"? not a line\"");
    expectBaseKept();
    EXPECT_EQ(genInfo().value(QStringLiteral("GEDCOMFile")).toString(), firstFile);
    EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    // Just the last two entries are compared: how many percentages came before depends on the
    // file, but the window has to be finished and unloaded after an error too.
    EXPECT_EQ(progressLog.mid(progressLog.size() - 2),
              QStringList({QStringLiteral("value:100"), QStringLiteral("unload")}));
}

TEST_F(GedcomImport, MissingFileIsReported)
{
    importBase();
    ui->answer(Answer::OK);
    EXPECT_FALSE(importFile(scratch.file(QStringLiteral("nowhere.ged"))));
    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("nowhere.ged"))) << ui->last().text.toStdString();
    expectBaseKept();
}

TEST_F(GedcomImport, NameIndexIsClosedFirstWhateverHappens)
{
    int closed = 0;
    ui->answer(Answer::OK);
    // The callback runs although the file does not exist, and it runs once. A caller can therefore
    // count on it having been called whether or not the import succeeds.
    EXPECT_FALSE(
        import::ImportGedcom(scratch.file(QStringLiteral("nowhere.ged")), kImportTime, [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
}

TEST_F(GedcomImport, DuplicateIndividual)
{
    importBase();
    // The base import has logged a value of 100 of its own, which would defeat the check at the
    // end of this test.
    progressLog.clear();
    ui->answer(Answer::OK);
    EXPECT_FALSE(
        importRecords("0 @I3@ INDI\n1 NAME Ann /First/\n0 @I3@ INDI\n1 NAME Bob /Second/\n1 FAMS @F1@\n"));
    const testsupport::Prompt &message = ui->last();
    // The name in the message is that of the second record, not of the one already stored. It is
    // written as surname, comma, given name, and the given name keeps the blank that stood before
    // the slash, hence the gap before the bracket.
    EXPECT_EQ(message.text.toStdString(),
              "Your GEDCOM file has a duplicate entry for individual ID # 3 (Second, Bob ). "
              "Please click OK, correct the condition and import the GEDCOM again.");
    EXPECT_EQ(message.style, 16);
    EXPECT_EQ(message.title, platform::app::title());
    expectBaseKept();
    // This ending differs from that of other errors: the window is unloaded without being set to
    // 100 first.
    EXPECT_FALSE(progressLog.contains(QStringLiteral("value:100")));
    EXPECT_TRUE(progressLog.contains(QStringLiteral("unload")));
}

TEST_F(GedcomImport, DuplicateFamilyAndEmptyNames)
{
    ui->answer(Answer::OK);
    // Families have their own numbers and their own message, without a name. The "0 INDI" line is
    // there so that the file does hold an individual.
    EXPECT_FALSE(importRecords("0 INDI\n0 @F2@ FAM\n0 @F2@ FAM\n"));
    EXPECT_EQ(ui->last().text.toStdString(),
              "Your GEDCOM file has a duplicate entry for family ID # 2. Please click OK, "
              "correct the condition and import the GEDCOM again.");
    ui->answer(Answer::OK);
    // A record without a cross-reference gets the id 0, so one such record is accepted and a
    // second is a duplicate of it. With no NAME line both parts of the name are empty, which
    // leaves "(, )".
    EXPECT_FALSE(importRecords("0 INDI\n0 INDI\n"));
    EXPECT_EQ(ui->last().text.toStdString(),
              "Your GEDCOM file has a duplicate entry for individual ID # 0 (, ). "
              "Please click OK, correct the condition and import the GEDCOM again.");
}

TEST_F(GedcomImport, RecordsWhoseIdsDoNotReadAreSkippedAndReported)
{
    ui->answer(Answer::OK);
    // Four kinds of record: an individual whose cross-reference gives no number, one without a
    // cross-reference, a note, and an ordinary individual. The first is skipped with its lines, so
    // its FAMS line neither makes a row nor counts as a reference to a missing family. The note is
    // passed over without a word.
    ASSERT_TRUE(importRecords("0 @P7@ INDI\n1 NAME Skipped /Person/\n1 FAMS @F1@\n"
                              "0 INDI\n1 NAME No /Xref/\n"
                              "0 @N1@ NOTE a note\n1 CONT more\n"
                              "0 @I2@ INDI\n1 NAME Two /Kept/\n"));
    EXPECT_EQ(count(QStringLiteral("Indi")), 2);
    // The record without a cross-reference is kept, under the id 0. Having none is not the same as
    // having one that cannot be read.
    EXPECT_EQ(person(0).value(QStringLiteral("Surname")).toString(), QStringLiteral("Xref"));
    EXPECT_EQ(person(2).value(QStringLiteral("Surname")).toString(), QStringLiteral("Kept"));
    EXPECT_EQ(count(QStringLiteral("Spouse2Fam")), 0);
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_EQ(ui->last().text.toStdString(),
              "The GEDCOM file has been imported, but not all of it:\n\n"
              "1 individual (@P7@) was left out: its cross-reference gives no number to use as an id.");
    EXPECT_EQ(ui->last().style, platform::mb::Exclamation | platform::mb::OKOnly);
    EXPECT_EQ(ui->last().title, platform::app::title());
    EXPECT_EQ(genInfo().value(QStringLiteral("ImportDate")).toDateTime(), kImportTime);

    // The first five are named, in the file's order, whatever their kind.
    ui->clear();
    ui->answer(Answer::OK);
    // Individuals and families share one list, in the order of the file, so @HOME@ stands between
    // two individuals. "indi" in small letters is recognised. Five individuals and two families
    // make seven: five are named and 2 are counted. The source and the note do not enter the
    // count.
    ASSERT_TRUE(importRecords("0 @FATHER@ INDI\n0 @I1@ INDI\n0 @HOME@ FAM\n0 @MOTHER@ indi\n"
                              "0 @CHILD1@ INDI\n0 @CHILD2@ INDI\n0 @CHILD3@ INDI\n0 @OTHER@ FAM\n"
                              "0 @S1@ SOUR\n0 @NOTE@ NOTE\n"));
    EXPECT_EQ(count(QStringLiteral("Indi")), 1);
    EXPECT_EQ(ui->last().text.toStdString(),
              "The GEDCOM file has been imported, but not all of it:\n\n"
              "5 individuals and 2 families (@FATHER@, @HOME@, @MOTHER@, @CHILD1@, @CHILD2@ and 2 more) "
              "were left out: their cross-references give no number to use as an id.");

    // Nothing is said when every record was read.
    ui->clear();
    ASSERT_TRUE(importRecords("0 @I1@ INDI\n0 @F1@ FAM\n0 @N1@ NOTE\n"));
    EXPECT_TRUE(ui->prompts().empty());
}

// A file of which no individual can be read would replace the genealogy
// with nothing: it is refused, and the family file stays as it was.
TEST_F(GedcomImport, FileWithoutAReadableIndividualIsRefused)
{
    importBase();
    struct Case {
        QByteArray records;
        const char *message;
    };
    // The expected texts are parts of the message, chosen for what differs: the plural for two
    // records, the singular for one, and the full ending in the last. In the second case the
    // family can be read, so it is not named, yet it does not save a file without a readable
    // individual.
    const Case cases[] = {
        {"0 @P1@ INDI\n1 NAME A /B/\n0 @FAM1@ FAM\n1 HUSB @P1@\n",
         "holds no individual that can be imported: the cross-references of 1 individual and 1 family "
         "(@P1@, @FAM1@) give"},
        {"0 @P1@ INDI\n0 @F2@ FAM\n1 WIFE @I2@\n", "the cross-reference of 1 individual (@P1@) gives"},
        {"0 @HOME@ FAM\n",
         "holds no individual that can be imported: the cross-reference of 1 family (@HOME@) "
         "gives no number to use as an id. The family file has not been changed."},
    };
    for (const Case &c : cases) {
        ui->answer(Answer::OK);
        EXPECT_FALSE(importRecords(c.records));
        EXPECT_TRUE(ui->last().text.contains(QString::fromLatin1(c.message)))
            << ui->last().text.toStdString();
        EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
        expectBaseKept();
        EXPECT_FALSE(store::session().cnnFamilyFile->inTransaction());
    }
}

// Ids are the cross-reference numbers: a number beyond them refuses the
// file, in words that say why, and leaves the family file as it was.
TEST_F(GedcomImport, CrossReferenceBeyondRangeFails)
{
    importBase();
    // Shared by both cases. The limit named is the largest value of a signed 32-bit number, the
    // type in which ids are held.
    const std::string tail =
        " for this program, which numbers its individuals and families up to 2147483647. Some "
        "online services number every record this way. The family file has not been "
        "changed.";
    const std::pair<QByteArray, std::string> cases[] = {
        {"0 @I1@ INDI\n1 FAMS @F99999999999@\n",
         "the record @I1@ refers to @F99999999999@ (line 4), a number too large" + tail},
        {"0 @I1@ INDI\n0 @I4294967296@ INDI\n1 NAME Big /One/\n",
         "the number of the record @I4294967296@ (line 4) is too large" + tail},
    };
    for (const auto &[records, message] : cases) {
        ui->answer(Answer::OK);
        EXPECT_FALSE(importRecords(records));
        EXPECT_EQ(ui->last().text.toStdString(), "The GEDCOM file cannot be imported: " + message);
        EXPECT_EQ(ui->last().style, platform::mb::OKOnly);
        expectBaseKept();
    }
}

TEST_F(GedcomImport, PersonColumns)
{
    ui->answer(Answer::OK); // the records it refers to are not in the file
    // One person with many odd lines. The second NAME is not used, and GIVN does not replace the
    // name taken from the NAME line. "10 NOTE deep" is read as level 1 with the tag "0", so it
    // ends the DEAT event, and the place after it belongs to no event that is stored.
    ASSERT_TRUE(importRecords("0 @I1@ INDI\n"
                              "1 NAME Ann /Lee/ Jr\n"
                              "2 GIVN Ann\n"
                              "1 NAME Other /Name/\n"
                              "1 SEX F\n"
                              "1 NICK Annie\n"
                              "1 TITL Dr.\n"
                              "1 BIRT\n"
                              "2 DATE 1 JAN 1900 and a date much longer than thirty\n"
                              "2 PLAC Boston,,Suffolk,\n"
                              "3 MAP\n"
                              "2 NOTE @N1@\n"
                              "1 DEAT\n"
                              "10 NOTE deep\n"
                              "2 PLAC not read\n"
                              "1 ADDR 1 Main St\n"
                              "2 CONT Springfield\n"
                              "2 CONT\n"
                              "2 CONT USA\n"
                              "1 PHON 555-1234\n"
                              "1 FAMC @F1@\n"
                              "1 FAMC @F2@\n"
                              "1 FAMS @F3@\n"
                              "1 FAMS @F3@\n"
                              "0 @I2@ INDI\n"
                              "1 NAME Plain Name\n"));
    const QVariantMap ann = person(1);
    // The name is split at the slashes and the parts are not trimmed: the blank before the first
    // slash stays with the given name, and the blank after the second with the suffix.
    EXPECT_EQ(ann.value(QStringLiteral("GivenName")).toString(), QStringLiteral("Ann "));
    EXPECT_EQ(ann.value(QStringLiteral("Surname")).toString(), QStringLiteral("Lee"));
    EXPECT_EQ(ann.value(QStringLiteral("Suffix")).toString(), QStringLiteral(" Jr"));
    EXPECT_EQ(ann.value(QStringLiteral("Sex")).toString(), QStringLiteral("F"));
    EXPECT_EQ(ann.value(QStringLiteral("Alias")).toString(), QStringLiteral("Annie"));
    EXPECT_EQ(ann.value(QStringLiteral("Title")).toString(), QStringLiteral("Dr."));
    // Dates are cut at 30 characters, which here falls inside the word "longer".
    EXPECT_EQ(ann.value(QStringLiteral("BIRT_Date")).toString(),
              QStringLiteral("1 JAN 1900 and a date much lon"));
    EXPECT_EQ(ann.value(QStringLiteral("BIRT_Place")).toString(), QStringLiteral("Boston,Suffolk"));
    EXPECT_TRUE(ann.value(QStringLiteral("DEAT_Place")).isNull());
    // CONT lines are joined with a carriage return and line feed, and the empty CONT adds no blank
    // line.
    EXPECT_EQ(ann.value(QStringLiteral("Address")).toString(),
              QStringLiteral("1 Main St\r\nSpringfield\r\nUSA"));
    EXPECT_EQ(ann.value(QStringLiteral("Phone")).toString(), QStringLiteral("555-1234"));
    // The column holds one family, so the later of two FAMC lines stands. FAMS lines are rows of a
    // table instead, and writing the same one twice gives two rows.
    EXPECT_EQ(ann.value(QStringLiteral("FAMC")).toInt(), 2);
    EXPECT_TRUE(ann.value(QStringLiteral("PageOwnerId")).isNull());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Spouse2Fam WHERE SpouseId = 1 AND FamId = 3")).size(), 2u);
    const QVariantMap plain = person(2);
    // A name without slashes goes whole into the given name. The surname is then empty, and a
    // column that no line filled, such as the sex, stays null.
    EXPECT_EQ(plain.value(QStringLiteral("GivenName")).toString(), QStringLiteral("Plain Name"));
    EXPECT_EQ(plain.value(QStringLiteral("Surname")).toString(), QString());
    EXPECT_TRUE(plain.value(QStringLiteral("Sex")).isNull());
}

TEST_F(GedcomImport, ConcJoinsStoredValuesBeforeTheCuts)
{
    // 115 letters, the blank kept at the line's end and "cont" make 120 characters, where the
    // place is cut. The join has to come first: were the first piece cut alone, nothing would be
    // cut, and the whole second piece would be added.
    const QByteArray longPlace = QByteArray(115, 'p');
    ASSERT_TRUE(importRecords("0 @I1@ INDI\n1 NAME Maximilian /Von Habs\n2 CONC burg/\n"
                              "1 BIRT\n2 PLAC " +
                              longPlace +
                              " \n3 CONC continued beyond the cut\n"
                              "1 OCCU Farmer and\n2 CONT smith\n2 CONC ing\n"));
    const QVariantMap max = person(1);
    EXPECT_EQ(max.value(QStringLiteral("Surname")).toString(), QStringLiteral("Von Habsburg"));
    EXPECT_EQ(max.value(QStringLiteral("BIRT_Place")).toString(), QString::fromLatin1(longPlace + " cont"));
    // The CONC follows a CONT on its own level and continues that line, so "smith" and "ing"
    // become one word after the line break.
    EXPECT_EQ(max.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Farmer and\r\nsmithing"));
}

TEST_F(GedcomImport, LongValuesAreStoredWhole)
{
    const QByteArray longName = QByteArray(400, 'n');
    const QByteArray longPlace = QByteArray(200, 'q');
    ASSERT_TRUE(
        importRecords("0 @I1@ INDI\n1 NAME " + longName + " /S/\n1 DEAT\n2 PLAC " + longPlace + "\n"));
    // The 400 letters and the blank before the slash: a given name of this length is kept whole.
    // The place below is cut to 120 from 200.
    EXPECT_EQ(person(1).value(QStringLiteral("GivenName")).toString().size(), 401);
    EXPECT_EQ(person(1).value(QStringLiteral("DEAT_Place")).toString().size(), 120);
}

TEST_F(GedcomImport, StandardEventsMakeFactsOncePerImport)
{
    // A standard event takes the next fact number when it is first met, for the whole import and
    // not for each person: OCCU is 1, BURI 2, RESI 3. The second person's "occu" finds number 1
    // again in spite of its small letters, so CHR is number 4. It gets its schema row though it
    // has no values.
    ASSERT_TRUE(importRecords("0 @I1@ INDI\n1 OCCU Farmer\n1 BURI\n2 CONT ignored\n2 DATE 1950\n"
                              "1 RESI Town\n2 PLAC Other town\n2 CONT and more\n"
                              "0 @I2@ INDI\n1 occu Smith\n2 DATE 1920\n1 CHR\n"));
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")),
              QStringList({QStringLiteral("_FA1|OCCU|Occupation"), QStringLiteral("_FA2|BURI|Burial"),
                           QStringLiteral("_FA3|RESI|Residence"), QStringLiteral("_FA4|CHR|Christening")}));
    const QVariantMap first = person(1);
    // The value on the event's own line is stored as its place. An explicit PLAC line replaces it,
    // with its CONT line added, as the residence shows; a CONT below an event without a value is
    // ignored.
    EXPECT_EQ(first.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Farmer"));
    EXPECT_EQ(first.value(QStringLiteral("_FA2_Place")).toString(), QString());
    EXPECT_EQ(first.value(QStringLiteral("_FA2_Date")).toString(), QStringLiteral("1950"));
    EXPECT_EQ(first.value(QStringLiteral("_FA3_Place")).toString(), QStringLiteral("Other town\r\nand more"));
    const QVariantMap second = person(2);
    EXPECT_EQ(second.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Smith"));
    EXPECT_EQ(second.value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("1920"));
}

TEST_F(GedcomImport, SchemaDeclarations)
{
    // Declared facts keep their numbers, and a made one takes the number after the highest
    // declared, so EDUC becomes _FA6 and the unused 4 is left alone. OCCU finds the declared label
    // that begins with "Occupation" and fills in its tag. The event type is matched without regard
    // to case, and its apostrophe tests the quoting of labels in queries.
    ASSERT_TRUE(importText("0 HEAD\n"
                           "1 _SCHEMA\n"
                           "2 INDI\n"
                           "3 _FA1\n4 LABL Occupation of his life\n"
                           "3 _FA2\n4 LABL Hobby\n5 _DEEP x\n4 _OTHER y\n"
                           "3 _FREL\n4 LABL Relationship to Father\n"
                           "3 _FA3\n"
                           "3 _FA5\n4 LABL Military's Service\n"
                           "2 FAM\n"
                           "3 _FA1\n4 LABL Engagement\n"
                           "3 _MSTAT\n4 LABL Status\n"
                           "1 CHAR UTF-8\n"
                           "0 @I1@ INDI\n1 OCCU Farmer\n1 EDUC School\n1 EVEN\n2 TYPE military's service\n"
                           "2 PLAC Fort\n"
                           "0 @F1@ FAM\n1 EVEN\n2 TYPE New Fact\n2 DATE 1900\n1 _FA1\n2 DATE 1899\n"
                           "0 TRLR\n"));
    EXPECT_EQ(
        schema(QStringLiteral("SchemaIndi")),
        QStringList({QStringLiteral("_FA1|OCCU|Occupation of his life"), QStringLiteral("_FA2||Hobby"),
                     QStringLiteral("_FREL||Relationship to Father"), QStringLiteral("_FA3|(null)|(null)"),
                     QStringLiteral("_FA5||Military's Service"), QStringLiteral("_FA6|EDUC|Education")}));
    // Family facts are numbered apart from person facts, so _FA1 means something else here.
    // Declared ones have a null tag, while the one made from an event type has an empty tag.
    EXPECT_EQ(schema(QStringLiteral("SchemaFam")),
              QStringList({QStringLiteral("_FA1|(null)|Engagement"), QStringLiteral("_MSTAT|(null)|Status"),
                           QStringLiteral("_FA2||New Fact")}));
    const QVariantMap one = person(1);
    EXPECT_EQ(one.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Farmer"));
    EXPECT_EQ(one.value(QStringLiteral("_FA6_Place")).toString(), QStringLiteral("School"));
    EXPECT_EQ(one.value(QStringLiteral("_FA5_Place")).toString(), QStringLiteral("Fort"));
    EXPECT_EQ(family(1).value(QStringLiteral("_FA2_Date")).toString(), QStringLiteral("1900"));
    EXPECT_EQ(family(1).value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("1899"));
}

TEST_F(GedcomImport, MadeFactsPassOverDeclaredNumbers)
{
    // The declaration of number 2 leaves 1 unused: made facts begin after it with 3. A line that
    // names a declared fact by its tag goes straight to that column.
    ASSERT_TRUE(importText("0 HEAD\n1 _SCHEMA\n2 INDI\n3 _FA2\n4 LABL Hobby\n"
                           "0 @I1@ INDI\n1 OCCU Farmer\n1 RESI Here\n1 _FA2 x\n2 DATE 2000\n0 TRLR\n"));
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")),
              QStringList({QStringLiteral("_FA2||Hobby"), QStringLiteral("_FA3|OCCU|Occupation"),
                           QStringLiteral("_FA4|RESI|Residence")}));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA2_Date")).toString(), QStringLiteral("2000"));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA3_Place")).toString(), QStringLiteral("Farmer"));
}

TEST_F(GedcomImport, FactDeclaredTwiceFails)
{
    ui->answer(Answer::OK);
    // Tags of facts are compared without regard to case, so "_fa1" repeats "_FA1". The message
    // quotes it as written, with the line of the second declaration.
    EXPECT_FALSE(importText("0 HEAD\n1 _SCHEMA\n2 FAM\n3 _FA1\n4 LABL A\n3 _fa1\n4 LABL B\n0 TRLR\n"));
    EXPECT_EQ(ui->last().text.toStdString(),
              "Line 6 of the GEDCOM file: the custom fact \"_fa1\" is declared twice for families.");
}

TEST_F(GedcomImport, EventTypesAreSharedAndFoundAgain)
{
    // The place of the first event comes before its TYPE line, so it has to be held until the type
    // tells which column it belongs to. Types are compared without regard to case. The event with
    // no type makes no schema row, and its date 1777 must not land in the column of the event
    // before it.
    ASSERT_TRUE(importRecords("0 @I1@ INDI\n1 EVEN\n2 PLAC Early\n2 TYPE Bar's Night\n2 DATE 1901\n"
                              "0 @I2@ INDI\n1 EVEN ignored value\n2 TYPE BAR'S NIGHT\n2 DATE 1902\n"
                              "1 EVEN\n2 DATE 1777\n2 PLAC nowhere\n"
                              "0 @F1@ FAM\n1 EVEN\n2 TYPE Bar's Night\n2 PLAC Pub\n"
                              "0 @F2@ FAM\n1 EVEN\n2 TYPE bar's night\n2 DATE 1950\n"));
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")), QStringList({QStringLiteral("_FA1||Bar's Night")}));
    // Persons and families each make their own fact for the same type, and each numbering starts
    // at 1. The second family uses other capitals and adds no further row.
    EXPECT_EQ(schema(QStringLiteral("SchemaFam")), QStringList({QStringLiteral("_FA1||Bar's Night")}));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Early"));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("1901"));
    EXPECT_EQ(person(2).value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("1902"));
    EXPECT_EQ(family(1).value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Pub"));
    EXPECT_EQ(family(2).value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("1950"));
}

TEST_F(GedcomImport, FamilyColumnsPartnershipsAndDivorce)
{
    ui->answer(Answer::OK); // the records it refers to are not in the file
    // The later of two WIFE lines stands. Relations below a CHIL line belong to that child alone,
    // so the second child must have none. Of two divorces the first is kept. The second family has
    // no date or place for either event, and the third has a type that looks like a partnership's
    // beginning but is an ordinary fact.
    ASSERT_TRUE(importRecords("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 WIFE @I3@\n"
                              "1 CHIL @I4@\n2 _FREL Adopted\n2 _MREL Natural\n3 NOTE x\n"
                              "1 CHIL @I5@\n"
                              "1 MARR\n2 DATE 5 MAY 1950\n2 PLAC Church\n2 STAT Civil\n"
                              "1 _MSTAT Married\n1 _MEND Death\n"
                              "1 EVEN\n2 TYPE Partners\n2 PLAC Paris\n"
                              "1 DIV\n2 PLAC Reno\n2 DATE 1960\n"
                              "1 DIV\n2 PLAC Vegas\n"
                              "0 @F2@ FAM\n1 EVEN\n2 TYPE Engaged Begin\n1 DIV\n"
                              "0 @F3@ FAM\n1 EVEN\n2 TYPE Beginning\n2 PLAC Rome\n"
                              "0 @I1@ INDI\n"));
    EXPECT_EQ(
        schema(QStringLiteral("SchemaFam")),
        QStringList({QStringLiteral("_FA1||Partnersip Beginning Status"),
                     QStringLiteral("_FA2||Partnership Ending Status"), QStringLiteral("_FA3||Beginning")}));
    const QVariantMap first = family(1);
    EXPECT_EQ(first.value(QStringLiteral("HusbandId")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("WifeId")).toInt(), 3);
    EXPECT_EQ(first.value(QStringLiteral("Marriage_Date")).toString(), QStringLiteral("5 MAY 1950"));
    EXPECT_EQ(first.value(QStringLiteral("Marriage_Place")).toString(), QStringLiteral("Church"));
    EXPECT_EQ(first.value(QStringLiteral("Marriage_Status")).toString(), QStringLiteral("Civil"));
    EXPECT_EQ(first.value(QStringLiteral("_MSTAT")).toString(), QStringLiteral("Married"));
    EXPECT_EQ(first.value(QStringLiteral("_MEND")).toString(), QStringLiteral("Death"));
    // Partnership events share one fact for the beginning and one for the end. What kind it was is
    // written into the place: the type, then ", in" and the place if there is one. For "Engaged
    // Begin" the word "Begin" is taken off, leaving "Engaged", and a divorce is entered as
    // "Divorced".
    EXPECT_EQ(first.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Partners, in Paris"));
    EXPECT_EQ(first.value(QStringLiteral("_FA2_Place")).toString(), QStringLiteral("Divorced, in Reno"));
    EXPECT_EQ(first.value(QStringLiteral("_FA2_Date")).toString(), QStringLiteral("1960"));
    const QVariantMap second = family(2);
    EXPECT_EQ(second.value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Engaged"));
    EXPECT_EQ(second.value(QStringLiteral("_FA2_Place")).toString(), QStringLiteral("Divorced"));
    EXPECT_TRUE(second.value(QStringLiteral("HusbandId")).isNull());
    EXPECT_EQ(family(3).value(QStringLiteral("_FA3_Place")).toString(), QStringLiteral("Rome"));
    const auto children = rows(QStringLiteral("SELECT * FROM Fam2Child ORDER BY ChildId"));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].value(QStringLiteral("FamId")).toInt(), 1);
    EXPECT_EQ(children[0].value(QStringLiteral("_FREL")).toString(), QStringLiteral("Adopted"));
    EXPECT_EQ(children[0].value(QStringLiteral("_MREL")).toString(), QStringLiteral("Natural"));
    // Null and not "Adopted": the relation of the first child must be cleared before the next
    // child is read.
    EXPECT_TRUE(children[1].value(QStringLiteral("_FREL")).isNull());
}

// Kinds of fact past the columns are left out with their values and
// reported; the kinds before them are stored as ever.
TEST_F(GedcomImport, FactsPastTheColumnsAreLeftOutAndListed)
{
    // A numbered tag beyond the columns stores nothing while it has no lines.
    ASSERT_TRUE(
        importRecords("0 @I1@ INDI\n1 _FA51 x\n1 _FA50\n2 DATE 2000\n0 @F1@ FAM\n1 _FA20\n2 PLAC p\n"));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA50_Date")).toString(), QStringLiteral("2000"));
    EXPECT_EQ(family(1).value(QStringLiteral("_FA20_Place")).toString(), QStringLiteral("p"));
    EXPECT_TRUE(ui->prompts().empty());
    // A kind past the columns that has no values lost nothing worth a word.
    QByteArray idle = "0 @I1@ INDI\n";
    // One kind more than there are columns, none with a date or place. The schema stops at 50 and
    // nothing is said about the last kind, since no value was lost.
    for (int i = 1; i <= 51; ++i)
        idle += "1 EVEN\n2 TYPE Kind " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(importRecords(idle));
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")).size(), 50);
    EXPECT_TRUE(ui->prompts().empty()) << ui->last().text.toStdString();

    const char *const personPrefix = "The family file has columns for 50 kinds of person fact; the values of "
                                     "these further kinds were left out: ";
    const char *const familyPrefix = "The family file has columns for 20 kinds of family fact; the values of "
                                     "these further kinds were left out: ";
    struct Case {
        QByteArray records;
        QString listed;
    };
    // The values are counted over the whole file: a date and a place for the first person and a
    // date for the second make 3 for _FA51, whatever the capitals. Kinds without a label are
    // listed by their tag. A tag that is no number, _FA5B, counts as past the columns too.
    const Case cases[] = {
        {"0 @I1@ INDI\n1 NAME Kept /Name/\n1 _FA51\n2 DATE 2000\n2 PLAC Here\n0 @I2@ INDI\n1 _fa51\n2 DATE "
         "1\n1 _FA5B\n2 PLAC p\n",
         QString::fromLatin1(personPrefix) + QStringLiteral("\"_FA51\" (3 values), \"_FA5B\" (1 value).")},
        {"0 @I1@ INDI\n0 @F1@ FAM\n1 _FA21\n2 PLAC p\n1 _FA22\n2 DATE d\n",
         QString::fromLatin1(familyPrefix) + QStringLiteral("\"_FA21\" (1 value), \"_FA22\" (1 value).")},
    };
    for (const Case &c : cases) {
        ui->answer(Answer::OK);
        ASSERT_TRUE(importRecords(c.records));
        EXPECT_EQ(ui->last().text,
                  QStringLiteral("The GEDCOM file has been imported, but not all of it:\n\n") + c.listed);
        EXPECT_EQ(ui->last().style, platform::mb::Exclamation | platform::mb::OKOnly);
    }
    EXPECT_EQ(count(QStringLiteral("Fam")), 1);

    // Fifty-three made person facts and a family divorce past twenty
    // declared family facts: the first fifty keep their columns and rows.
    QByteArray many = "0 HEAD\n1 _SCHEMA\n2 FAM\n";
    // Fills all twenty family columns by declaration, so that whatever fact a family needs beyond
    // them has no column left.
    for (int i = 1; i <= 20; ++i)
        many += "3 _FA" + QByteArray::number(i) + "\n4 LABL Declared " + QByteArray::number(i) + "\n";
    many += "3 _FA21\n4 LABL Past the columns\n2 INDI\n3 _FREL\n4 LABL Relation\n";
    many += "0 @I1@ INDI\n";
    // The kinds are numbered like the columns they get, and the date carries the number, so kind
    // 50 has the date 1950. Kind 52 is left without a date and must not be listed later.
    for (int i = 1; i <= 53; ++i) {
        many += "1 EVEN\n2 TYPE Kind " + QByteArray::number(i) + "\n";
        if (i != 52)
            many += "2 DATE 19" + QByteArray::number(i % 100) + "\n";
    }
    // Kind 53 gets a second value from another person. The CONT line belongs to the place and is
    // not counted as a third.
    many += "1 OCCU Farmer\n0 @I2@ INDI\n1 EVEN\n2 TYPE Kind 53\n2 PLAC There\n2 CONT more\n";
    many += "0 @F1@ FAM\n1 DIV\n1 _FA21\n2 DATE 1990\n0 TRLR\n";
    ui->answer(Answer::OK);
    ASSERT_TRUE(importText(many));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA50_Date")).toString(), QStringLiteral("1950"));
    const QStringList persons = schema(QStringLiteral("SchemaIndi"));
    // The declared relation has a name and not a number, so it uses up none of the fifty.
    ASSERT_EQ(persons.size(), 51); // the declared relation and fifty made kinds
    EXPECT_EQ(persons.front(), QStringLiteral("_FREL||Relation"));
    EXPECT_EQ(persons.back(), QStringLiteral("_FA50||Kind 50"));
    EXPECT_EQ(schema(QStringLiteral("SchemaFam")).size(), 20);
    // Person facts come before family facts, each in a paragraph of its own. In both lists the
    // kinds stand in the order in which they were declared or first met, not by their number of
    // values.
    EXPECT_EQ(ui->last().text,
              QStringLiteral("The GEDCOM file has been imported, but not all of it:\n\n") +
                  QString::fromLatin1(personPrefix) +
                  QStringLiteral("\"Kind 51\" (1 value), \"Kind 53\" (2 values), "
                                 "\"Occupation\" (1 value).\n\n") +
                  QString::fromLatin1(familyPrefix) +
                  QStringLiteral("\"Past the columns\" (1 value), \"Partnership Ending Status\" (1 value)."));
}

TEST_F(GedcomImport, AnselAndUtf16Names)
{
    // The decoding has to come before the name is split and the columns are filled, or the mark
    // bytes would count as letters. The literals are again broken where a letter after the escape
    // is a hexadecimal digit.
    ASSERT_TRUE(importText("0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME Jos\xE2"
                           "e /M\xE8uller/\r\n"
                           "1 BIRT\r\n2 PLAC \xE4"
                           "Ao Paulo\r\n0 TRLR\r\n"));
    EXPECT_EQ(person(1).value(QStringLiteral("GivenName")).toString(), QStringLiteral("Jos\u00E9 "));
    EXPECT_EQ(person(1).value(QStringLiteral("Surname")).toString(), QStringLiteral("M\u00FCller"));
    EXPECT_EQ(person(1).value(QStringLiteral("BIRT_Place")).toString(), QStringLiteral("\u00C3o Paulo"));

    // The character outside the basic plane takes two UTF-16 units. It stands in a second NAME
    // line, which is not stored, so it tests that the decoding gets past it without losing its
    // place.
    const QString text =
        QStringLiteral("0 HEAD\r\n1 CHAR UNICODE\r\n0 @I2@ INDI\r\n1 NAME Zo\u00EB /\u00C5ngstr\u00F6m/"
                       "\r\n1 NAME \U0001F600\r\n0 TRLR\r\n");
    for (bool bigEndian : {false, true}) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        // Goes over UTF-16 units, not characters, so both halves of a surrogate pair are written
        // as two bytes each, in the byte order of the mark.
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8);
            const char lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo);
            bytes.append(bigEndian ? lo : hi);
        }
        ASSERT_TRUE(importText(bytes));
        EXPECT_EQ(person(2).value(QStringLiteral("GivenName")).toString(), QStringLiteral("Zo\u00EB "));
        EXPECT_EQ(person(2).value(QStringLiteral("Surname")).toString(),
                  QStringLiteral("\u00C5ngstr\u00F6m"));
    }
}

// --- the public test files ---

TEST_F(GedcomImport, EncodingSamplesImportAlike)
{
    // Three encodings of one sample go through the same checks, without separate expectations, so
    // a difference in decoding shows as a difference in stored data. Each import replaces the one
    // before.
    for (const char *file : {"gedcom/encoding/555SAMPLE.GED", "gedcom/encoding/555SAMPLE16LE.GED",
                             "gedcom/encoding/555SAMPLE16BE.GED"}) {
        ASSERT_TRUE(importFile(testDataPath(QString::fromLatin1(file)))) << file;
        EXPECT_EQ(count(QStringLiteral("Indi")), 3) << file;
        EXPECT_EQ(count(QStringLiteral("Fam")), 2) << file;
        const QVariantMap robert = person(1);
        EXPECT_EQ(robert.value(QStringLiteral("GivenName")).toString(), QStringLiteral("Robert Eugene "));
        EXPECT_EQ(robert.value(QStringLiteral("BIRT_Date")).toString(), QStringLiteral("2 Oct 1822"));
        EXPECT_EQ(robert.value(QStringLiteral("_FA1_Place")).toString(),
                  QStringLiteral(
                      "Spring Hill Cemetery, Stamford, Fairfield, Connecticut, United States of America"));
        EXPECT_EQ(robert.value(QStringLiteral("_FA2_Date")).toString(), QStringLiteral("from 1900 to 1905"));
        // The numbers follow the first appearance in the file, which is why the burial checked
        // above is _FA1 and the residence _FA2.
        EXPECT_EQ(schema(QStringLiteral("SchemaIndi")),
                  QStringList({QStringLiteral("_FA1|BURI|Burial"), QStringLiteral("_FA2|RESI|Residence"),
                               QStringLiteral("_FA3|ADOP|Adoption")}));
        EXPECT_EQ(person(3).value(QStringLiteral("_FA3_Date")).toString(), QStringLiteral("16 Mar 1864"));
        EXPECT_EQ(person(3).value(QStringLiteral("FAMC")).toInt(), 2);
        EXPECT_EQ(count(QStringLiteral("Spouse2Fam")), 3) << file;
    }
}

// These files name every record by a word (@FATHER@, @CHILD3@), and a
// cross-reference without a number skips its record: nobody can be read,
// so they are refused. Their letters are checked where they are read above.
TEST_F(GedcomImport, FilesWithWordIdsOnlyAreRefused)
{
    struct Case {
        const char *file;
        const char *records;
    };
    // The counts differ between the sources, so the number and the wording of the message are
    // checked together, including the singular "1 family".
    const Case cases[] = {
        {"gedcom/encoding/ANSEL.GED", "35 individuals and 1 family"},
        {"gedcom/encoding/ansel-lf.ged", "35 individuals and 1 family"},
        {"gedcom/encoding/unicode-littleendian-crlf.ged", "35 individuals and 1 family"},
        {"gedcom/encoding/unicode-littleendian-cronly.ged", "35 individuals and 1 family"},
        {"gedcom/torture/allged.ged", "8 individuals and 4 families"},
    };
    importBase();
    for (const Case &c : cases) {
        ui->answer(Answer::OK);
        EXPECT_FALSE(importFile(testDataPath(QString::fromLatin1(c.file)))) << c.file;
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("holds no individual that can be imported: the "
                                                            "cross-references of ") +
                                             QLatin1String(c.records)))
            << ui->last().text.toStdString();
        expectBaseKept();
    }
}

TEST_F(GedcomImport, Utf8FilesKeepTheirLetters)
{
    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/encoding/utf8_cr_nobom.ged"))));
    // Both files hold the same numbers, and the second import gives 10 again and not 20, because
    // it replaces the first.
    EXPECT_EQ(count(QStringLiteral("Indi")), 10);
    EXPECT_EQ(count(QStringLiteral("Fam")), 4);
    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/encoding/utf8-unicode.ged"))));
    EXPECT_EQ(count(QStringLiteral("Indi")), 10);
    // The name is searched with a bound parameter holding the composed letter, so this also proves
    // that the stored text is composed and can be found that way.
    const auto muller =
        rows(QStringLiteral("SELECT * FROM Indi WHERE Surname = ?"), {QStringLiteral("M\u00FCller")});
    ASSERT_EQ(muller.size(), 1u);
    EXPECT_EQ(muller[0].value(QStringLiteral("GivenName")).toString(), QStringLiteral("Fran\u00E7ois "));
}

TEST_F(GedcomImport, TortureFilesInEveryLineEnd)
{
    for (const char *file : {"TGC551.ged", "TGC551LF.ged", "TGC551LF.lf-only.ged", "TGC55C.ged",
                             "TGC55CLF.ged", "TGC55CLF.lf-only.ged"}) {
        ui->answer(Answer::OK);
        ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/torture/") + QLatin1String(file))))
            << file;
        // The persons and families named by words are said to be left out.
        EXPECT_TRUE(ui->last().text.contains(QStringLiteral("8 individuals and 4 families (@PERSON")))
            << ui->last().text.toStdString();
        // The persons stored and those left out are the same numbers for all six files, so neither
        // the version of the file nor its line ends may change which records are read.
        EXPECT_EQ(count(QStringLiteral("Indi")), 7) << file;
        EXPECT_EQ(count(QStringLiteral("Fam")), 3) << file;
        EXPECT_EQ(person(14).value(QStringLiteral("GivenName")).toString(),
                  QStringLiteral("Charlie Accented "));
        EXPECT_EQ(person(14).value(QStringLiteral("DEAT_Date")).toString(), QStringLiteral("5 JUL 1974"));
        EXPECT_EQ(person(14).value(QStringLiteral("FAMC")).toInt(), 7);
    }
}

TEST_F(GedcomImport, CustomTagExports)
{
    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/small/ftmcustomtags.ged"))));
    EXPECT_EQ(count(QStringLiteral("Indi")), 3);
    EXPECT_EQ(count(QStringLiteral("Fam")), 2);
    const auto child = rows(QStringLiteral("SELECT * FROM Fam2Child WHERE FamId = 1"));
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(child[0].value(QStringLiteral("ChildId")).toInt(), 1);
    EXPECT_EQ(child[0].value(QStringLiteral("_FREL")).toString(), QStringLiteral("Step"));
    EXPECT_EQ(child[0].value(QStringLiteral("_MREL")).toString(), QStringLiteral("Guardian"));

    // An answer is scripted for this file because its one-sided links bring up the warning.
    ui->answer(Answer::OK); // links written on one side
    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/small/legacycustomtags.ged"))));
    EXPECT_EQ(count(QStringLiteral("Indi")), 8);
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")), QStringList({QStringLiteral("_FA1||Military Service")}));
    EXPECT_EQ(person(2).value(QStringLiteral("_FA1_Date")).toString(), QStringLiteral("2 Feb 2000"));
    EXPECT_EQ(person(2).value(QStringLiteral("_FA1_Place")).toString(),
              QStringLiteral("Temecula, California"));

    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/small/famhistcustomtags.ged"))));
    EXPECT_EQ(schema(QStringLiteral("SchemaIndi")),
              QStringList({QStringLiteral("_FA1|EMIG|Emigration"), QStringLiteral("_FA2|IMMI|Immigration")}));
    EXPECT_EQ(person(1).value(QStringLiteral("_FA1_Place")).toString(), QStringLiteral("Liverpool"));
    EXPECT_EQ(person(1).value(QStringLiteral("BIRT_Place")).toString(), QStringLiteral("Ansted, WV, USA"));

    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/encoding/Irish-Kings.ANSI.ged"))));
    EXPECT_EQ(count(QStringLiteral("Indi")), 178);
    EXPECT_EQ(count(QStringLiteral("Fam")), 113);
    // Not an exact number: it is enough that relations from a real export reach the table.
    EXPECT_GT(rows(QStringLiteral("SELECT * FROM Fam2Child WHERE _FREL IS NOT NULL")).size(), 0u);
}

// 84 kinds of person fact: the first fifty are stored, the others listed.
TEST_F(GedcomImport, TudorFileKeepsFiftyKindsOfPersonFact)
{
    ui->answer(Answer::OK);
    ASSERT_TRUE(importFile(testDataPath(QStringLiteral("gedcom/famous/EnglishTudorRoyalFamily.ged"))));
    EXPECT_EQ(count(QStringLiteral("Indi")), 347);
    EXPECT_EQ(count(QStringLiteral("Fam")), 200);
    const QStringList facts = schema(QStringLiteral("SchemaIndi"));
    ASSERT_EQ(facts.size(), 50);
    EXPECT_TRUE(facts.back().startsWith(QLatin1String("_FA50|")));
    // A value in the last column shows that it is in use and not just listed in the schema.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Id FROM Indi WHERE _FA50_Date IS NOT NULL OR _FA50_Place IS NOT NULL"))
            .size(),
        1u);
    const QString warning = ui->last().text;
    EXPECT_EQ(ui->last().style, platform::mb::Exclamation | platform::mb::OKOnly);
    EXPECT_TRUE(warning.contains(QLatin1String("columns for 50 kinds of person fact")))
        << warning.toStdString();
    EXPECT_FALSE(warning.contains(QLatin1String("family fact"))) << warning.toStdString();
    // Matches one listed kind, a quoted name with its count in brackets, in singular or plural.
    // Counting the matches gives the number of kinds in the warning: 84 less the 50 stored and the
    // 3 without values leaves 31.
    static const QRegularExpression listedKind(QStringLiteral("\"[^\"]+\" \\(\\d+ values?\\)"));
    // Three of the kinds past the columns are declared and have no values.
    EXPECT_EQ(warning.count(listedKind), 84 - 50 - 3) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QLatin1String("(0 values)"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QLatin1String("\"Widow\" (1 value)"))) << warning.toStdString();
}

// Every public file ends with a clean import or one reported failure, and a
// failure leaves the family file as the previous import made it.
TEST_F(GedcomImport, EveryPublicFile)
{
    QStringList files;
    QDirIterator it(testDataPath(QStringLiteral("gedcom")),
                    {QStringLiteral("*.ged"), QStringLiteral("*.GED")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The order in which a directory is walked is not fixed, so the list is sorted to make runs
    // comparable.
    files.sort();
    // Without a lower limit a wrong data path would leave an empty list, and the loop would pass
    // without testing a single file.
    ASSERT_GE(files.size(), 30);
    for (const QString &file : files) {
        // Puts a known person in place before each file. If the file then fails, that person has
        // to be the one left, which is checked at the end of the loop.
        ASSERT_TRUE(importRecords("0 @I1@ INDI\n1 NAME Before /Import/\n"));
        // A failure does not clear the prompts, so those of earlier files may still be listed. The
        // difference gives what this import alone has shown.
        const int before = static_cast<int>(ui->prompts().size());
        ui->answer(Answer::OK); // used only by a failure or a warning
        const bool imported = importFile(file);
        const int shown = static_cast<int>(ui->prompts().size()) - before;
        if (imported) {
            // At most the warning about what was left out.
            EXPECT_LE(shown, 1) << file.toStdString();
            if (shown == 1) {
                EXPECT_TRUE(
                    ui->last().text.startsWith(QLatin1String("The GEDCOM file has been imported, but")))
                    << file.toStdString() << ": " << ui->last().text.toStdString();
            }
            ui->clear();
            EXPECT_EQ(genInfo().value(QStringLiteral("GEDCOMFile")).toString(), file);
            continue;
        }
        EXPECT_EQ(shown, 1) << file.toStdString();
        // A failure says which line is at fault, unless it is one of the
        // duplicate-id messages.
        const QString &message = ui->last().text;
        // The three forms of failure a public file may end in: an error with its line, a duplicate
        // id, or no individual that can be read. Another message fails the test, so a new kind of
        // refusal has to be added here on purpose.
        EXPECT_TRUE(message.startsWith(QLatin1String("Line ")) ||
                    message.startsWith(QLatin1String("Your GEDCOM file has a duplicate entry")) ||
                    message.contains(QLatin1String("holds no individual that can be imported")))
            << file.toStdString() << ": " << message.toStdString();
        EXPECT_EQ(count(QStringLiteral("Indi")), 1) << file.toStdString();
        EXPECT_EQ(person(1).value(QStringLiteral("Surname")).toString(), QStringLiteral("Import"));
    }
}

// Every table the import fills, for every public file, is compared row by
// row with the list of SHA-256 sums in tests/import/imported_tables.sha256
// (a sum of each table's rows, in stored order, with each value's type).
// A change that means to alter what is stored rewrites the list:
//   KELVORAN_WRITE_TABLE_SUMS=1 build/tests/import/test_gedcom --gtest_filter='*StoredTables*'
// and its diff shows which tables of which files changed.
TEST_F(GedcomImport, StoredTablesOfEveryPublicFileAreThoseOfTheList)
{
    const QDir data(testDataPath(QStringLiteral("gedcom")));
    QStringList files;
    QDirIterator it(data.path(), {QStringLiteral("*.ged"), QStringLiteral("*.GED")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << data.relativeFilePath(it.next());
    files.sort();
    ASSERT_GE(files.size(), 30);
    testsupport::SumList sums;
    for (const QString &file : files) {
        ui->answer(Answer::OK); // a warning or a failure
        if (!importFile(data.filePath(file))) {
            // A refusal is recorded as well, so a file that begins or ceases to be importable
            // shows up as a difference. Its tables are not summed: they still hold the rows of an
            // earlier file.
            sums.insert(file, QByteArray("not imported"));
            continue;
        }
        ui->clear();
        for (const char *table : {"Indi", "Fam", "Fam2Child", "SchemaIndi", "SchemaFam", "Spouse2Fam"}) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            Recordset rst;
            rst.open(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)),
                     store::session().cnnFamilyFile);
            for (; !rst.eof(); rst.moveNext()) {
                for (int i = 0; i < rst.fieldCount(); ++i) {
                    const QVariant value = rst.field(i).value();
                    // Each value goes in as type, colon and the hexadecimal form of its text, so
                    // the text "ab" becomes "QString:6162". Null and an empty text differ by their
                    // type word, and an id stored as text would differ from one stored as a
                    // number.
                    hash.addData(QByteArray(value.isNull() ? "null" : value.typeName()));
                    hash.addData(QByteArrayView(":"));
                    // Hexadecimal digits cannot contain the separators. A value with a bar or a
                    // line break in it therefore cannot make two different tables feed the same
                    // bytes to the sum.
                    hash.addData(value.isNull() ? QByteArray() : value.toString().toUtf8().toHex());
                    hash.addData(QByteArrayView(i + 1 < rst.fieldCount() ? "|" : "\n"));
                }
            }
            sums.insert(file + u':' + QLatin1String(table), hash.result().toHex());
        }
    }
    const QString list = QStringLiteral(KELVORAN_SOURCE_DIR "/tests/import/imported_tables.sha256");
    // In this mode the list is written from what was just imported, and the test returns before
    // the comparison.
    if (qEnvironmentVariableIsSet("KELVORAN_WRITE_TABLE_SUMS")) {
        ASSERT_TRUE(testsupport::writeSumList(list, sums)) << list.toStdString();
        return;
    }
    const testsupport::SumList expected = testsupport::readSumList(list);
    // An empty or missing list is reported as such, instead of as a difference for each table.
    ASSERT_FALSE(expected.isEmpty()) << "no list in " << list.toStdString();
    // The differences are compared as one text with the empty text, so a failure prints all of
    // them, one to a line.
    EXPECT_EQ(testsupport::sumDifferences(expected, sums).join(u'\n').toStdString(), "");
}

} // namespace

// A report of its own takes every percentage and message; nothing reaches
// the prompt seam, and the result tells how the run ended.
class RecordingReport : public store::WorkReport {
public:
    void progress(int percent) override { percents << percent; }
    // Keeps the message and the style at the same position in two lists, and drops the title.
    void warn(const QString &message, int style, const QString &) override
    {
        warnings << message;
        styles << style;
    }
    // The import has no question to put, so a call is a failure of the test. A value has to be
    // returned all the same, and Cancel agrees to nothing.
    platform::Answer ask(const QString &, int, const QString &) override
    {
        ADD_FAILURE() << "the import asks nothing";
        return platform::Answer::Cancel;
    }
    QList<int> percents;
    QStringList warnings;
    QList<int> styles;
};

TEST_F(GedcomImport, RunReportsToTheReportGivenAndTellsHowItEnded)
{
    // No answer is scripted for the user in this test, since all reporting is meant to go to this
    // object.
    RecordingReport report;
    const QString good = scratch.write(
        QStringLiteral("good.ged"),
        "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");
    const store::WorkResult done = import::RunGedcomImport(good, kImportTime, {}, report);
    EXPECT_TRUE(done.done());
    EXPECT_EQ(done.errorNumber, 0);
    EXPECT_TRUE(report.warnings.isEmpty());
    ASSERT_FALSE(report.percents.isEmpty());
    // The last percentage is checked, not the whole list: how many steps come before it is left
    // open.
    EXPECT_EQ(report.percents.last(), 100);

    // A new object in place of the old one drops the percentages of the first run, so the lists
    // below belong to the refused import alone.
    report = RecordingReport();
    const store::WorkResult refused = import::RunGedcomImport(
        scratch.write(QStringLiteral("nohead.ged"), "0 @I1@ INDI\n0 TRLR\n"), kImportTime, {}, report);
    EXPECT_EQ(refused.outcome, store::WorkResult::Outcome::Failed);
    // The result carries the same message as the warning, so a caller without a window can take
    // the reason from the result. The error number tells this refusal from the path error of
    // something that is no file.
    EXPECT_EQ(refused.errorNumber, store::rterr::TypeMismatch);
    ASSERT_EQ(report.warnings.size(), 1);
    EXPECT_EQ(report.warnings.first(), refused.message);
    EXPECT_EQ(report.styles.first(), platform::mb::OKOnly);
}
