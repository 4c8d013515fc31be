#pragma once

// The GEDCOM line reader: a file's text as a sequence of lines, each split
// into level, cross-reference number, tag and value.

#include <QString>
#include <QStringView>

#include <optional>

namespace import {

struct GedcomLine {
    int level = 0;     // the line's first character, a digit
    qint32 xrefId = 0; // 0: a single word; -1: no cross-reference, or one that is no number
    QString tag;
    QString key; // the tag in capitals, for the comparisons that ignore case
    QString value;
    QString xref;        // the first word as written, when it is a cross-reference
    int lineNumber = 0;  // in the file, from 1
    int droppedNuls = 0; // NUL characters taken out of the line and of its CONC lines
};

// The number in a cross-reference ("@I12@" gives 12, "@P7@" -1). A number
// beyond 32 bits throws platform::Error (overflow).
qint32 GedcomXrefToId(QStringView xref);

// The refusal of a file whose cross-reference is a number beyond 32 bits:
// that record's own, or one it refers to on the line given.
QString GedcomXrefTooLarge(QStringView xref, int lineNumber, const QString &referringRecord = {});

// One line by the line grammar. Returns false for a blank line; throws
// platform::Error for a line that does not begin with a level digit or holds
// a cross-reference beyond 32 bits.
bool ParseGedcomLine(QStringView line, int lineNumber, GedcomLine &out);

// The value rules of the line grammar: one trailing comma goes, runs of
// commas shrink.
QString ApplyGedcomCommaRules(QString value);

// The lines of a decoded file. CR, LF, CR LF and LF CR end a line; blank
// lines are passed over; a CONC line is joined to the value it continues;
// a NUL character is taken out, and the rest of its line kept.
class GedcomFile {
public:
    explicit GedcomFile(QString text);

    // The next line; false at the end of the file. A faulty line throws when
    // it is read, not before.
    bool ReadGedcomLine(GedcomLine &line);

    // After a read: whether no line follows the one read.
    bool atEnd() const { return !m_hasNext; }

    qint64 position() const { return m_pos; }
    qint64 length() const { return m_text.size(); }

private:
    struct Pending {
        GedcomLine line;
        QStringView rawValue;  // the value with its trailing blanks
        QStringView concPiece; // for a CONC line: its text after one blank
        std::optional<QString> error;
        int errorNumber = 0;
        QString withoutNuls; // what the views point into when the line held a NUL
        int droppedNuls = 0;
    };

    bool nextPhysicalLine(QStringView &line, int &number);
    bool fetch(Pending &pending);

    QString m_text;
    bool m_hasNuls = false;
    qsizetype m_pos = 0;
    int m_lineNumber = 0;
    Pending m_slots[2];
    int m_next = 0;         // the slot of the line to be read next
    bool m_hasNext = false; // whether that slot holds a line already
};

} // namespace import
