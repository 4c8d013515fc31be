/*
 * Replaces the genealogy tables of the open family file with the contents of a GEDCOM file, in one
 * transaction. RunGedcomImport decodes the file, checks for HEAD and calls importInTransaction,
 * which recreates the tables and lets GedcomReaders go through the lines once. The readers share
 * one current line: a handler uses up its own lines and leaves the first foreign one to its
 * caller. References and links wait in memory until the last line, since records may point
 * forward. A duplicate id, no individual or an exception rolls everything back; smaller losses are
 * gathered in ImportLosses and worded as a warning.
 */
#include "import/gedcom_import.h"

#include "import/gedcom_decode.h"
#include "import/gedcom_line.h"
#include "import/gedcom_tables.h"
#include "platform/app/clock.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/app/regular_file.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompts.h"
#include "store/session.h"
#include "store/work.h"
#include "store/helpers.h"
#include "store/progress.h"
#include "store/runtime_errors.h"
#include "store/schema.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace import {

namespace {

// Both limits count UTF-16 units and are applied by cut() before a value is stored. The place
// limit also covers phone numbers and the text on a standard event's own line.
constexpr int kDateLength = 30;
constexpr int kPlaceLength = 120;

const QString kPartnershipBeginning = QStringLiteral("Partnersip Beginning Status");
// Used both to search the family schema and to label a new fact, so that a DIV line lands in the
// columns of a declared fact with this label when there is one.
const QString kPartnershipEnding = QStringLiteral("Partnership Ending Status");
const QString kLineBreak = QStringLiteral("\r\n");

// StandardEvent stands for a group of tags that are handled alike and told apart later by
// standardLabel(). Tags without a meaning here are Other, which the readers pass over unless the
// key is a numbered fact.
enum class Tag {
    Other,
    Head,
    Indi,
    Fam,
    Name,
    Sex,
    Alia,
    Nick,
    Titl,
    Birt,
    Deat,
    Addr,
    Phon,
    Fams,
    Famc,
    StandardEvent,
    Even,
    Type,
    Date,
    Plac,
    Cont,
    Husb,
    Wife,
    Chil,
    Frel,
    Mrel,
    Marr,
    Stat,
    Div,
    Mstat,
    Mend,
};

// A tag of up to eight ASCII capitals as one number, so that a switch finds it.
constexpr quint64 code(std::string_view tag)
{
    // Eight bits a character, the first one highest: "CHR" becomes 0x434852. A ninth character
    // would push the first out of the 64 bits.
    quint64 packed = 0;
    for (char c : tag)
        packed = (packed << 8) | static_cast<unsigned char>(c);
    return packed;
}

// Must pack exactly as code() does, or the switches find nothing. Keys that are too long or not
// ASCII give 0, which is no case label, as no label is empty. Case counts: "Name" and "NAME" give
// different numbers.
quint64 keyCode(const QString &key)
{
    if (key.size() > 8)
        return 0;
    quint64 packed = 0;
    for (QChar c : key) {
        if (c.unicode() >= 0x80)
            return 0;
        packed = (packed << 8) | c.unicode();
    }
    return packed;
}

// Looks at the text alone, not at the level or the record. Whether a tag counts in its place is
// for the reader to decide: TYPE, for one, has an effect in personEvent() and nowhere else.
Tag tagOf(const QString &key)
{
    switch (keyCode(key)) {
    case code("HEAD"):
        return Tag::Head;
    case code("INDI"):
        return Tag::Indi;
    case code("FAM"):
        return Tag::Fam;
    case code("NAME"):
        return Tag::Name;
    case code("SEX"):
        return Tag::Sex;
    case code("ALIA"):
        return Tag::Alia;
    case code("NICK"):
        return Tag::Nick;
    case code("TITL"):
        return Tag::Titl;
    case code("BIRT"):
        return Tag::Birt;
    case code("DEAT"):
        return Tag::Deat;
    case code("ADDR"):
        return Tag::Addr;
    case code("PHON"):
        return Tag::Phon;
    case code("FAMS"):
        return Tag::Fams;
    case code("FAMC"):
        return Tag::Famc;
    case code("EVEN"):
        return Tag::Even;
    case code("TYPE"):
        return Tag::Type;
    case code("DATE"):
        return Tag::Date;
    case code("PLAC"):
        return Tag::Plac;
    case code("CONT"):
        return Tag::Cont;
    case code("HUSB"):
        return Tag::Husb;
    case code("WIFE"):
        return Tag::Wife;
    case code("CHIL"):
        return Tag::Chil;
    case code("_FREL"):
        return Tag::Frel;
    case code("_MREL"):
        return Tag::Mrel;
    case code("MARR"):
        return Tag::Marr;
    case code("STAT"):
        return Tag::Stat;
    case code("DIV"):
        return Tag::Div;
    case code("_MSTAT"):
        return Tag::Mstat;
    case code("_MEND"):
        return Tag::Mend;
    // This list and the one in standardLabel() belong together. A tag added just here would get a
    // fact with an empty label.
    case code("ADOP"):
    case code("BAPM"):
    case code("BARM"):
    case code("BURI"):
    case code("CHR"):
    case code("CONF"):
    case code("EDUC"):
    case code("EMIG"):
    case code("IMMI"):
    case code("MIGR"):
    case code("NATU"):
    case code("OCCU"):
    case code("RESI"):
        return Tag::StandardEvent;
    default:
        return Tag::Other;
    }
}

// The labels of the facts made for the standard person events.
QString standardLabel(const QString &key)
{
    switch (keyCode(key)) {
    case code("ADOP"):
        return QStringLiteral("Adoption");
    case code("BAPM"):
        return QStringLiteral("Baptism");
    case code("BARM"):
        return QStringLiteral("Bar Mitzvah");
    case code("BURI"):
        return QStringLiteral("Burial");
    case code("CHR"):
        return QStringLiteral("Christening");
    case code("CONF"):
        return QStringLiteral("Confirmation");
    case code("EDUC"):
        return QStringLiteral("Education");
    case code("EMIG"):
        return QStringLiteral("Emigration");
    case code("IMMI"):
        return QStringLiteral("Immigration");
    case code("MIGR"):
        return QStringLiteral("Migration");
    case code("NATU"):
        return QStringLiteral("Naturalization");
    case code("OCCU"):
        return QStringLiteral("Occupation");
    case code("RESI"):
        return QStringLiteral("Residence");
    default:
        return {};
    }
}

// The case-blind text range "_FA1" to "_FA99".
bool inNumberedFactRange(const QString &key)
{
    // The order is that of text, not of numbers: "_FA10" follows "_FA1" and is inside, and so is
    // "_FA100", because its "1" sorts before the "9" of "_FA99". "_FA0" is outside.
    return key.compare(QLatin1String("_FA1")) >= 0 && key.compare(QLatin1String("_FA99")) <= 0;
}

// The first characters of a value, never half a surrogate pair.
QString cut(const QString &value, int length)
{
    // With a limit of 30 and a pair that begins at the 30th unit, the result has 29. The limit
    // must be at least 1, since back() needs a character to look at.
    if (value.size() <= length)
        return value;
    QString cutValue = value.left(length);
    if (cutValue.back().isHighSurrogate())
        cutValue.chop(1);
    return cutValue;
}

QString lineText(int lineNumber)
{
    return QStringLiteral("Line %1 of the GEDCOM file").arg(lineNumber);
}

// Lets the readers treat a column not yet filled and one holding empty text alike.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// A kind of fact that has no columns: its values are left out and counted.
struct LeftOutKind {
    QString name;
    int values = 0;
};

// The numbered facts of one schema table, kept in memory so that every
// search is a lookup. A fact whose columns the record table lacks gets no
// schema row; the values written to it are counted instead.
class FactSchema {
public:
    // Both tables are kept by reference and must outlive the schema. The schema table receives
    // rows, while the record table is just asked which columns it has. The last argument is a word
    // for messages.
    FactSchema(GedcomTable &table, const GedcomTable &records, QString owners)
        : m_table(table), m_records(records), m_owners(std::move(owners))
    {
    }

    // The number of the latest numbered fact as far as counting goes. readDeclarationBlock()
    // raises it for each declared key that begins with "_FA", and make() goes on from there.
    int count = 0;

    void declare(const QString &fact, const QVariant &tag, const QVariant &label, int lineNumber)
    {
        // Names are compared case-folded, so "_FA1" and "_fa1" are the same fact. The exception
        // ends the import, and importInTransaction() then brings the old tables back.
        if (m_facts.contains(fact.toCaseFolded()))
            throw platform::Error(platform::err::DuplicateKey,
                                  QStringLiteral("%1: the custom fact \"%2\" is declared twice for %3.")
                                      .arg(lineText(lineNumber), fact, m_owners));
        // Declarations other than numbered facts (relations, statuses) keep
        // their rows; they were never meant to have columns.
        if (fact.startsWith(QLatin1String("_FA"), Qt::CaseInsensitive) && !hasColumns(fact)) {
            // The fact gets no row but is remembered all the same: its number stays taken for
            // make(), a second declaration is still a duplicate, and events that match its tag or
            // label find it. Their values then reach countLeftOut() through RecordRow.
            m_facts.insert(fact.toCaseFolded());
            index(tag, label, fact);
            leftOut(fact, label.isNull() || label.toString().isEmpty() ? fact : label.toString());
            return;
        }
        store(fact, tag, label);
    }

    std::optional<QString> findByTag(const QString &tag) const { return find(m_byTag, tag); }
    std::optional<QString> findByLabel(const QString &label) const { return find(m_byLabel, label); }

    // A new fact after the ones counted so far, passing over numbers that a
    // declaration has taken already. Past the columns it is a left-out kind,
    // named by a prefix that no column or tag can have.
    QString make(const QString &tag, const QString &label)
    {
        // With "_FA1" and "_FA3" declared, count is 2: number 3 is taken, so the new fact is
        // "_FA4" and count becomes 4. The gap at 2 is not gone back to. The lower-case pattern
        // matches the folded names in m_facts.
        int number = count + 1;
        while (m_facts.contains(QStringLiteral("_fa%1").arg(number)))
            ++number;
        count = number;
        const QString fact = QStringLiteral("_FA%1").arg(number);
        if (hasColumns(fact)) {
            store(fact, tag, label);
            return fact;
        }
        const QString prefix = QStringLiteral("#%1").arg(number);
        // Indexed although it has no columns, so that the next event of the same kind finds this
        // prefix again instead of using up another number and another line in the warning.
        index(tag, label, prefix);
        leftOut(prefix, label);
        return prefix;
    }

    // One value written to a fact without columns; a prefix not met before
    // is a numbered tag of the records, named as read.
    void countLeftOut(const QString &prefix)
    {
        const QString key = prefix.toCaseFolded();
        if (!m_leftOutIndex.contains(key))
            leftOut(prefix, prefix);
        // The hash holds positions in m_leftOut. That vector just grows at its end, so a position
        // stays right once it is given.
        ++m_leftOut[m_leftOutIndex.value(key)].values;
    }

    // The kinds left out, in order of appearance.
    const std::vector<LeftOutKind> &leftOutKinds() const { return m_leftOut; }

    // How many numbered facts have columns.
    int capacity() const
    {
        // Counts from 1 up to the first number without columns; a number after such a gap would
        // not be counted. The result serves the wording of the warning and decides nothing about
        // storing.
        int number = 0;
        while (hasColumns(QStringLiteral("_FA%1").arg(number + 1)))
            ++number;
        return number;
    }

private:
    // The date column stands for the pair: a fact that has it is taken to have its place column as
    // well.
    bool hasColumns(const QString &fact) const
    {
        return m_records.column(fact + QStringLiteral("_Date")) >= 0;
    }

    static std::optional<QString> find(const QHash<QString, QString> &map, const QString &text)
    {
        const auto it = map.constFind(text.toCaseFolded());
        if (it == map.constEnd())
            return std::nullopt;
        return *it;
    }

    // A search finds the first row that matches, so later rows do not take
    // a key over.
    void index(const QVariant &tag, const QVariant &label, const QString &fact)
    {
        // A null tag or label is not entered, so a declaration without a label cannot be found by
        // one.
        if (!tag.isNull() && !m_byTag.contains(tag.toString().toCaseFolded()))
            m_byTag.insert(tag.toString().toCaseFolded(), fact);
        if (!label.isNull() && !m_byLabel.contains(label.toString().toCaseFolded()))
            m_byLabel.insert(label.toString().toCaseFolded(), fact);
    }

    void leftOut(const QString &prefix, const QString &name)
    {
        // The position is taken before push_back(), when the size is still the index that the new
        // entry will get.
        m_leftOutIndex.insert(prefix.toCaseFolded(), static_cast<int>(m_leftOut.size()));
        m_leftOut.push_back({name, 0});
    }

    void store(const QString &fact, const QVariant &tag, const QVariant &label)
    {
        m_facts.insert(fact.toCaseFolded());
        index(tag, label, fact);
        GedcomRow row = m_table.newRow();
        row.set(row.column(QStringLiteral("Fact")), fact);
        row.set(row.column(QStringLiteral("Tag")), tag);
        row.set(row.column(QStringLiteral("Label")), label);
        m_table.add(std::move(row));
    }

    GedcomTable &m_table;
    const GedcomTable &m_records;
    QString m_owners;
    // Case-folded names of the facts declared or made, including declared ones without columns. A
    // made fact past the columns is not in here; for those, count alone keeps the numbers apart.
    QSet<QString> m_facts;
    QHash<QString, QString> m_byTag;
    QHash<QString, QString> m_byLabel;
    QHash<QString, int> m_leftOutIndex;
    std::vector<LeftOutKind> m_leftOut;
};

struct GenealogyTables {
    explicit GenealogyTables(const std::shared_ptr<platform::ado::Connection> &connection)
        : indi(connection, QStringLiteral("Indi")), fam(connection, QStringLiteral("Fam")),
          fam2Child(connection, QStringLiteral("Fam2Child")),
          schemaIndi(connection, QStringLiteral("SchemaIndi")),
          schemaFam(connection, QStringLiteral("SchemaFam")),
          spouse2Fam(connection, QStringLiteral("Spouse2Fam"))
    {
    }

    // Has to run before the commit, so that rows still waiting in the tables become part of the
    // same transaction as the tables themselves.
    void flush()
    {
        for (GedcomTable *table : {&indi, &fam, &fam2Child, &schemaIndi, &schemaFam, &spouse2Fam})
            table->flush();
    }

    GedcomTable indi;
    GedcomTable fam;
    GedcomTable fam2Child;
    GedcomTable schemaIndi;
    GedcomTable schemaFam;
    GedcomTable spouse2Fam;
};

// A row of Indi or Fam being filled, with the columns the readers name. The
// date and place of a fact without columns are held aside, so that the
// readers see them as they would stored ones, and counted once per row.
class RecordRow {
public:
    // The schema must be the one that belongs to this record table, since values without a column
    // are counted there under its owners.
    RecordRow(const GedcomTable &table, FactSchema &facts)
        : m_row(table.newRow()), m_table(&table), m_facts(&facts)
    {
    }

    void set(const QString &column, const QVariant &value)
    {
        const int i = m_table->column(column);
        if (i >= 0) {
            m_row.set(i, value);
            return;
        }
        // For "_FA70_Date" without such a column, the value is held under the folded name and
        // "_FA70", the part before the last underscore, is what gets counted.
        QVariant &held = m_leftOut[leftOutColumn(column)];
        // Counts the step from empty to filled. A DATE and a PLAC of one fact make two values,
        // while a second DATE or a CONT that lengthens the place adds none.
        if (textOf(held).isEmpty() && !textOf(value).isEmpty())
            m_facts->countLeftOut(column.left(column.lastIndexOf(u'_')));
        held = value;
    }
    QVariant get(const QString &column) const
    {
        const int i = m_table->column(column);
        return i >= 0 ? m_row.at(i) : m_leftOut.value(leftOutColumn(column));
    }
    // Moves the row out, so neither get() nor set() may follow. run() therefore builds its
    // duplicate message before this call.
    GedcomRow take() { return std::move(m_row); }

private:
    // Only the fact columns come and go with the file; the others always exist.
    QString leftOutColumn(const QString &column) const
    {
        // A missing column of another kind means that the table is not what the readers expect. It
        // ends the import with an error instead of being counted as a loss.
        if (!column.endsWith(QLatin1String("_Date")) && !column.endsWith(QLatin1String("_Place")))
            throw platform::Error(
                platform::err::ItemNotFound,
                QStringLiteral("The table %1 has no column \"%2\".").arg(m_table->name(), column));
        return column.toCaseFolded();
    }

    GedcomRow m_row;
    const GedcomTable *m_table;
    FactSchema *m_facts;
    QHash<QString, QVariant> m_leftOut;
};

// A few cross-references named for a kind of gap, in the file's order.
struct NamedRecords {
    // Beyond this number the names are dropped but count goes on. After 12 notes xrefs holds 5,
    // and namedText() ends with "and 7 more".
    static constexpr int kNamed = 5;

    int count = 0;
    QStringList xrefs;

    void note(const QString &xref)
    {
        ++count;
        if (xrefs.size() < kNamed)
            xrefs << xref;
    }
};

// Records whose cross-reference gives no id: "0 @P1@ INDI" reads as the tag
// "@P1@" with the value "INDI".
struct SkippedRecords {
    int persons = 0;
    int families = 0;
    NamedRecords named;

    void note(const GedcomLine &line)
    {
        if (!line.tag.startsWith(u'@') || !line.tag.endsWith(u'@'))
            return;
        // The first word of the value tells the kind. Records other than individuals and families
        // are not imported in the first place, so they are no loss to report.
        const QString kind = line.value.section(u' ', 0, 0).toUpper();
        if (kind == QLatin1String("INDI"))
            ++persons;
        else if (kind == QLatin1String("FAM"))
            ++families;
        else
            return;
        named.note(line.tag);
    }
    int total() const { return named.count; }
};

// References to records, kept until the file is read: most of them point
// forward. One that reaches a record already read needs no keeping.
class References {
public:
    void note(qint32 id, const QString &xref, bool spouse, const QSet<qint32> &held)
    {
        if (!held.contains(id))
            m_pending.push_back({id, xref, spouse});
    }

    // The records that the file does not hold, each once.
    NamedRecords missing(const QSet<qint32> &held, bool *spouseMissing = nullptr) const
    {
        // To be asked after the whole file is read, with the complete set of ids: a reference that
        // pointed forward to an existing record drops out here.
        NamedRecords missing;
        QSet<qint32> named;
        for (const Reference &reference : m_pending) {
            if (held.contains(reference.id))
                continue;
            // Comes before the once-per-id test. A family may be named first by a FAMC line and
            // later by a FAMS line, and the second must still raise the flag. The flag is just
            // raised here, so the caller starts it as false.
            if (spouseMissing && reference.spouse)
                *spouseMissing = true;
            if (!named.contains(reference.id)) {
                named.insert(reference.id);
                missing.note(reference.xref);
            }
        }
        return missing;
    }

private:
    struct Reference {
        qint32 id;
        QString xref;
        bool spouse; // FAMS: the site's trees go through it
    };
    std::vector<Reference> m_pending;
};

// A file that does not end with its trailer line.
struct CutShort {
    enum class Where {
        InRecord,     // after a line of its last record
        InTrailer,    // inside "0 TRLR": every record is whole
        InRecordXref, // inside the cross-reference that begins a record
        InReference,  // inside a reference to another record
        AfterTrailer, // in a record after the trailer line
    };
    // The other members are filled in either way; they describe damage just when this is true.
    bool cut = false;
    Where where = Where::InRecord;
    int lastLine = 0;
    QString lastRecord;  // the record the file ends in, or the last whole one
    QString xref;        // the cross-reference cut, as read
    int trailerLine = 0; // where a trailer line stands before the end
};

// The links between individuals and families, held until the file is read:
// GEDCOM writes each on both sides, but some files on one side only. A
// side left out is completed after the rows of the side written, and a
// FAMS line to a family of two other partners is no marriage of his.
class FamilyLinks {
public:
    void spouseLine(qint32 person, qint32 family, const QString &personXref, const QString &familyXref)
    {
        m_spouseLines.push_back({person, family, personXref, familyXref});
    }
    void childLine(qint32 person, qint32 family, const QString &personXref, const QString &familyXref)
    {
        m_childLines.push_back({person, family, personXref, familyXref});
    }
    // readFamily() adds the row for a CHIL line itself. The pair is noted here so that store()
    // does not add a second row for the same child's FAMC line.
    void child(qint32 family, qint32 person) { m_children.insert(key(family, person)); }
    // The partners of a family record, each with his cross-reference as
    // written.
    struct Partner {
        // Unset when the family has no such line. That differs from an id that no individual of
        // the file has, which is reported as a missing record.
        std::optional<qint32> id;
        QString xref;
    };
    void family(qint32 id, const QString &xref, const Partner &husband, const Partner &wife)
    {
        // The size before push_back() is the index of the new entry. A repeated family id would
        // replace the earlier position, but run() stops at a duplicate before store() uses it.
        m_partners.insert(id, static_cast<int>(m_families.size()));
        m_families.push_back({id, xref, husband, wife});
    }

    // Stores the FAMS rows, then the rows of the sides the file left out.
    void store(GenealogyTables &tables, const QSet<qint32> &persons, const QSet<qint32> &families)
    {
        // Pairs of person and family that have a row in Spouse2Fam. The first loop fills it from
        // the FAMS lines, so the second adds a row just for partners whose own record lacks the
        // line.
        QSet<quint64> spouses;
        for (const Line &line : m_spouseLines) {
            if (twoOthers(line, persons)) {
                famsLeftOut.note(named(line));
                continue;
            }
            spouses.insert(key(line.person, line.family));
            addSpouse(tables, line.person, line.family);
        }
        for (const Partners &family : m_families) {
            for (const Partner &partner : {family.husband, family.wife}) {
                const std::optional<qint32> &person = partner.id;
                // A partner the file does not hold gets no row; he is reported among the missing
                // individuals instead.
                if (!person || !persons.contains(*person) || spouses.contains(key(*person, family.id)))
                    continue;
                // Noted before the next partner is looked at, so a family that names one person as
                // both husband and wife completes one row, not two.
                spouses.insert(key(*person, family.id));
                addSpouse(tables, *person, family.id);
                spousesCompleted.note(partner.xref + QStringLiteral(" in ") + family.xref);
            }
        }
        for (const Line &line : m_childLines) {
            // A family that is not in the file gets no child row and is reported as missing.
            // Noting the pair below keeps a repeated FAMC line from adding the child twice.
            if (!families.contains(line.family) || m_children.contains(key(line.family, line.person)))
                continue;
            m_children.insert(key(line.family, line.person));
            GedcomRow child = tables.fam2Child.newRow();
            child.set(child.column(QStringLiteral("FamId")), line.family);
            child.set(child.column(QStringLiteral("ChildId")), line.person);
            tables.fam2Child.add(std::move(child));
            childrenCompleted.note(named(line));
        }
    }

    NamedRecords spousesCompleted; // "@I3@ in @F2@"
    NamedRecords childrenCompleted;
    NamedRecords famsLeftOut;

private:
    struct Line {
        qint32 person;
        qint32 family;
        QString personXref;
        QString familyXref;
    };
    struct Partners {
        qint32 id;
        QString xref;
        Partner husband;
        Partner wife;
    };

    // Joins two ids into one set key: 3 and 2 give 0x0000000300000002. The casts to quint32 keep a
    // negative id from spreading its sign over the upper half. Spouse keys put the person first
    // and child keys the family, so the two kinds must stay in separate sets.
    static quint64 key(qint32 a, qint32 b) { return (quint64(quint32(a)) << 32) | quint32(b); }
    static QString named(const Line &line)
    {
        return line.personXref + QStringLiteral(" in ") + line.familyXref;
    }

    // A family that names two individuals of the file, neither of them him,
    // its husband and wife. One with a partner's place empty may be his.
    bool twoOthers(const Line &line, const QSet<qint32> &persons) const
    {
        // A family without a record gives false: the FAMS row is stored, and the family shows up
        // as missing.
        const auto at = m_partners.constFind(line.family);
        if (at == m_partners.cend())
            return false;
        const Partners &family = m_families[size_t(*at)];
        // A partner speaks against the person just when he is named, is someone else and is in the
        // file. If @I3@ points to a family of @I1@ and @I2@, the line is left out; if the file
        // lacks @I2@, it is kept.
        const auto other = [&](const Partner &partner) {
            return partner.id && *partner.id != line.person && persons.contains(*partner.id);
        };
        return other(family.husband) && other(family.wife);
    }

    static void addSpouse(GenealogyTables &tables, qint32 person, qint32 family)
    {
        GedcomRow spouse = tables.spouse2Fam.newRow();
        spouse.set(spouse.column(QStringLiteral("SpouseId")), person);
        spouse.set(spouse.column(QStringLiteral("FamId")), family);
        tables.spouse2Fam.add(std::move(spouse));
    }

    std::vector<Line> m_spouseLines;
    std::vector<Line> m_childLines;
    QSet<quint64> m_children;         // family and child of each CHIL line
    std::vector<Partners> m_families; // in the file's order
    QHash<qint32, int> m_partners;    // family id to its place there
};

// Copies taken from the readers once they are done. The wording functions below work from this
// alone and need no access to the reading state.
struct ImportLosses {
    CutShort cutShort;
    SkippedRecords skipped;
    NamedRecords missingFamilies;
    bool spouseFamilyMissing = false; // a FAMS reference among them
    NamedRecords missingPersons;
    NamedRecords spousesCompleted;
    NamedRecords childrenCompleted;
    NamedRecords famsLeftOut;
    int droppedNuls = 0;
    NamedRecords nulRecords; // the records they were dropped from
    std::vector<LeftOutKind> personFacts;
    std::vector<LeftOutKind> familyFacts;
    int personCapacity = 0;
    int familyCapacity = 0;
    bool anyPerson = false; // an individual was stored
};

class GedcomReaders {
public:
    // Returned and not thrown, because it ends the run in its own way: with a critical message and
    // without setting the progress to 100.
    struct Duplicate {
        QString message;
    };

    GedcomReaders(GedcomFile &file, GenealogyTables &tables, store::WorkReport &report)
        : m_file(file), m_tables(tables), m_report(report),
          m_persons(tables.schemaIndi, tables.indi, QStringLiteral("persons")),
          m_families(tables.schemaFam, tables.fam, QStringLiteral("families"))
    {
    }

    // Reads the whole file; a duplicate id stops it.
    std::optional<Duplicate> run();

    // What the file held that could not be stored.
    ImportLosses losses() const
    {
        // Meaningful after run() has come to its end. Before that the id sets are incomplete, so
        // existing records would look missing, and the lists of completed links are still empty.
        ImportLosses losses;
        losses.cutShort = cutShort();
        losses.skipped = m_skipped;
        losses.missingFamilies = m_familyReferences.missing(m_familyIds, &losses.spouseFamilyMissing);
        losses.missingPersons = m_personReferences.missing(m_personIds);
        losses.spousesCompleted = m_links.spousesCompleted;
        losses.childrenCompleted = m_links.childrenCompleted;
        losses.famsLeftOut = m_links.famsLeftOut;
        losses.droppedNuls = m_droppedNuls;
        losses.nulRecords = m_nulRecords;
        losses.personFacts = m_persons.leftOutKinds();
        losses.familyFacts = m_families.leftOutKinds();
        losses.personCapacity = m_persons.capacity();
        losses.familyCapacity = m_families.capacity();
        losses.anyPerson = !m_personIds.isEmpty();
        return losses;
    }

private:
    CutShort cutShort() const;
    bool cutReference(const GedcomLine &line);
    bool next();
    template<class Rule> void block(Rule rule);
    template<class Handler> void recordLines(Handler handle);
    qint32 xref(const QString &value) const;
    qint32 familyReference(bool spouse);
    qint32 personReference();
    QString referenceName() const;

    void readHead();
    void readSchemaDeclarations();
    void readDeclarationBlock(FactSchema &schema, bool persons);
    RecordRow readPerson(qint32 id);
    RecordRow readFamily(qint32 id);

    void datedFact(RecordRow &row);
    void eventLine(RecordRow &row, const GedcomLine &line);
    void personEvent(RecordRow &row, FactSchema &schema, bool family);
    void familyDivorce(RecordRow &row);
    void progress();

    GedcomFile &m_file;
    GenealogyTables &m_tables;
    store::WorkReport &m_report;
    FactSchema m_persons;
    FactSchema m_families;
    // The line that all readers look at. next() overwrites it, so whatever is needed later must be
    // copied or used before moving on.
    GedcomLine m_line;
    // Once set it stays set. The loops test it before they look at m_line, which by then is no
    // longer a line to be handled.
    bool m_end = false;
    int m_lineCounter = 0;
    // The column prefix that eventLine() writes to, such as "BIRT" or "_FA3". It keeps its value
    // between events, so each event sets it before its lines are stored.
    QString m_currentFact;
    QString m_partnershipStatus;
    QSet<qint32> m_personIds;
    QSet<qint32> m_familyIds;
    SkippedRecords m_skipped;
    QString m_record; // the cross-reference of the record being read, else its tag
    QString m_previousRecord;
    int m_recordLine = 0; // where the record being read begins
    bool m_trailerLast = false;
    int m_trailerLine = 0;                    // the first trailer line, 0 before it
    std::optional<GedcomLine> m_cutReference; // the file's last line, left out
    References m_familyReferences;
    References m_personReferences;
    FamilyLinks m_links;
    int m_droppedNuls = 0;
    bool m_nulInRecord = false;
    NamedRecords m_nulRecords; // the records they were dropped from
};

// "@I12": a cross-reference without its closing "@".
bool unclosedXref(const QString &word)
{
    // The size test is needed for a lone "@", which both begins and ends with the sign and would
    // otherwise pass as closed.
    return word.startsWith(u'@') && (word.size() == 1 || !word.endsWith(u'@'));
}

// A file cut short can end inside a cross-reference: "0 @I12" or "1 FAMS @F1"
// as its last line. What the number would be is unknown, so the line is
// left out rather than read as another record's number.
bool GedcomReaders::cutReference(const GedcomLine &line)
{
    // An unclosed cross-reference further up in the file is not a sign of a cut, so just the last
    // line is examined.
    if (!m_file.atEnd())
        return false;
    if (line.level == 0) {
        if (line.xrefId != 0 || !unclosedXref(line.tag))
            return false;
    } else {
        // These are the tags whose value the readers turn into an id. An unclosed "@" in the value
        // of another tag is plain text and does no harm.
        switch (tagOf(line.key)) {
        case Tag::Fams:
        case Tag::Famc:
        case Tag::Husb:
        case Tag::Wife:
        case Tag::Chil:
            break;
        default:
            return false;
        }
        if (line.value.contains(u' ') || !unclosedXref(line.value))
            return false;
    }
    // Kept for cutShort(). next() treats the line as the end of the file, so no handler sees it
    // and m_record still names the record before it.
    m_cutReference = line;
    return true;
}

CutShort GedcomReaders::cutShort() const
{
    CutShort cut;
    // The latest level-0 line decides: a record after the trailer makes the file count as cut
    // again until another trailer follows.
    cut.cut = !m_trailerLast;
    cut.lastLine = m_line.lineNumber;
    cut.lastRecord = m_record;
    if (m_cutReference) {
        const bool record = m_cutReference->level == 0;
        cut.where = record ? CutShort::Where::InRecordXref : CutShort::Where::InReference;
        cut.xref = record ? m_cutReference->tag : m_cutReference->value;
        return cut;
    }
    // "0", "0 T" up to "0 TRL" as the last line: only the trailer is cut.
    if (m_recordLine == m_line.lineNumber && m_line.xref.isEmpty() && m_line.value.isEmpty() &&
        QStringLiteral("TRLR").startsWith(m_line.key)) {
        // The stump of the trailer was taken for a record of its own and stands in m_record, so
        // the last real record is the one before.
        cut.where = CutShort::Where::InTrailer;
        cut.lastRecord = m_previousRecord;
    } else if (m_trailerLine > 0) {
        cut.where = CutShort::Where::AfterTrailer;
        cut.trailerLine = m_trailerLine;
    }
    return cut;
}

// The one way to the next line, used by every loop here. It also keeps the record names, the
// trailer state and the NUL counts up to date; a reader that went to m_file directly would leave
// them behind.
bool GedcomReaders::next()
{
    if (m_end)
        return false;
    if (!m_file.ReadGedcomLine(m_line) || cutReference(m_line)) {
        m_end = true;
        return false;
    }
    ++m_lineCounter;
    if (m_line.level == 0) {
        // Saved before m_record is overwritten, since cutShort() may need the record before a cut
        // trailer.
        m_previousRecord = m_record;
        m_recordLine = m_line.lineNumber;
        m_record = m_line.xref.isEmpty() ? m_line.tag : m_line.xref;
        m_trailerLast = m_line.key == QLatin1String("TRLR");
        if (m_trailerLast && m_trailerLine == 0)
            m_trailerLine = m_line.lineNumber;
        // Reset at each new record and before the test below, so NULs in a record's first line
        // count for that record and not for the one before.
        m_nulInRecord = false;
    }
    if (m_line.droppedNuls > 0) {
        // The record is named once, however many of its lines had NULs, while the total goes up
        // with each line.
        if (!m_nulInRecord)
            m_nulRecords.note(m_record);
        m_nulInRecord = true;
        m_droppedNuls += m_line.droppedNuls;
    }
    return true;
}

// A block of level-2 lines: the rule sees each of them; deeper lines are
// passed over; the first line of level 1 or 0 ends the block and stays current.
template<class Rule> void GedcomReaders::block(Rule rule)
{
    // Called while the level-1 line is still current and leaves it at once, so its value must be
    // read beforehand. The rule gets the shared line itself: it has to copy what it keeps and must
    // not call next().
    next();
    while (!m_end && m_line.level > 1) {
        if (m_line.level == 2)
            rule(m_line);
        next();
    }
}

// The level-1 lines of a record: the handler sees the tag of each and reads
// on past it; deeper lines it leaves are passed over, and the next line of
// level 0 ends the record and stays current.
template<class Handler> void GedcomReaders::recordLines(Handler handle)
{
    next();
    while (!m_end && m_line.level > 0) {
        // The handler has to move on, by next() or by a function that ends in block(). If it
        // returned with the same line current, this loop would not end.
        if (m_line.level == 1)
            handle(tagOf(m_line.key));
        else
            next();
    }
}

qint32 GedcomReaders::xref(const QString &value) const
{
    // Keeps the error number but replaces the message with one that names the line and the record,
    // which GedcomXrefToId() is not told.
    try {
        return GedcomXrefToId(value);
    } catch (const platform::Error &e) {
        throw platform::Error(e.number(), GedcomXrefTooLarge(value, m_line.lineNumber, m_record));
    }
}

// The family of a FAMS or FAMC line, noted to be looked for at the end.
qint32 GedcomReaders::familyReference(bool spouse)
{
    // Reads the current line and does not leave it, so the caller can still ask for
    // referenceName() and must call next() itself.
    const qint32 id = xref(m_line.value);
    m_familyReferences.note(id, referenceName(), spouse, m_familyIds);
    return id;
}

// The individual of a HUSB, WIFE or CHIL line.
qint32 GedcomReaders::personReference()
{
    const qint32 id = xref(m_line.value);
    m_personReferences.note(id, referenceName(), false, m_personIds);
    return id;
}

// How the warning names the record a line refers to: a line with no value
// (the file cut right after its tag, say) is named by its tag and line.
QString GedcomReaders::referenceName() const
{
    if (!m_line.value.trimmed().isEmpty())
        return m_line.value;
    return QStringLiteral("%1 on line %2 without a cross-reference").arg(m_line.key).arg(m_line.lineNumber);
}

void GedcomReaders::progress()
{
    // Reports about once in a hundred lines. One call takes off 100 and no more, so after a record
    // of 350 lines the next two calls report as well.
    if (m_lineCounter <= 100)
        return;
    // Rounded down to a multiple of 128, so position 1000 counts as 896. The length is raised to 1
    // at least, to keep the division below from meeting a zero.
    const qint64 position = m_file.position() / 128 * 128;
    const qint64 length = std::max<qint64>(1, m_file.length());
    m_report.progress(store::MinInt(100, static_cast<double>(position) * 100.0 / double(length)));
    platform::DoEvents();
    m_lineCounter -= 100;
}

std::optional<GedcomReaders::Duplicate> GedcomReaders::run()
{
    next();
    while (!m_end && m_line.level != 0)
        next();
    while (!m_end) {
        const Tag tag = m_line.level == 0 ? tagOf(m_line.key) : Tag::Other;
        // The deeper lines of a record that is not imported arrive here one at a time and are
        // passed over.
        if (m_line.level != 0) {
            next();
        } else if (tag == Tag::Head) {
            readHead();
        } else if (tag == Tag::Indi) {
            // Taken now, because after readPerson() the current line belongs to the next record.
            const qint32 id = m_line.xrefId;
            RecordRow row = readPerson(id);
            // Tested after the record is read, so that the message can give the person's name.
            // What the reading has already added is undone by the caller's rollback.
            if (m_personIds.contains(id))
                return Duplicate{
                    QStringLiteral("Your GEDCOM file has a duplicate entry for individual ID # %1 "
                                   "(%2, %3). Please click OK, correct the condition and import "
                                   "the GEDCOM again.")
                        .arg(id)
                        .arg(textOf(row.get(QStringLiteral("Surname"))),
                             textOf(row.get(QStringLiteral("GivenName"))))};
            m_personIds.insert(id);
            m_tables.indi.add(row.take());
        } else if (tag == Tag::Fam) {
            const qint32 id = m_line.xrefId;
            RecordRow row = readFamily(id);
            if (m_familyIds.contains(id))
                return Duplicate{
                    QStringLiteral("Your GEDCOM file has a duplicate entry for family ID # %1. Please "
                                   "click OK, correct the condition and import the GEDCOM again.")
                        .arg(id)};
            m_familyIds.insert(id);
            m_tables.fam.add(row.take());
        } else {
            if (m_line.xrefId == -1)
                m_skipped.note(m_line);
            next();
        }
        progress();
    }
    // Has to wait for the end of the file: the id sets are complete just now, and the links are
    // judged by who is in them. A duplicate returns earlier, and no links are stored then.
    m_links.store(m_tables, m_personIds, m_familyIds);
    return std::nullopt;
}

void GedcomReaders::readHead()
{
    next();
    while (!m_end && m_line.level > 0) {
        if (m_line.level == 1 && m_line.key == QLatin1String("_SCHEMA")) {
            readSchemaDeclarations();
            // The reader of the declarations has stopped on a line it did not use. Calling next()
            // here as well would skip that line unseen.
            continue;
        }
        next();
    }
}

void GedcomReaders::readSchemaDeclarations()
{
    next();
    while (!m_end && m_line.level > 1) {
        if (m_line.level == 2 && m_line.key == QLatin1String("INDI")) {
            readDeclarationBlock(m_persons, true);
            continue;
        }
        if (m_line.level == 2 && m_line.key == QLatin1String("FAM")) {
            readDeclarationBlock(m_families, false);
            continue;
        }
        next();
    }
}

// Each level-3 line declares a fact; a level-4 LABL line right after it
// gives its label. Other lines of level 4 and deeper are passed over.
void GedcomReaders::readDeclarationBlock(FactSchema &schema, bool persons)
{
    next();
    while (!m_end && m_line.level > 2) {
        if (m_line.level != 3) {
            next();
            continue;
        }
        // Tag and line number are copied before next() replaces them, because the fact cannot be
        // declared until the following line has shown whether there is a label.
        const QString fact = m_line.tag;
        const int factLine = m_line.lineNumber;
        // Counted whether or not the fact has columns, so that facts made later are numbered after
        // the declared ones.
        if (m_line.key.startsWith(QLatin1String("_FA")))
            ++schema.count;
        next();
        QVariant tag;
        QVariant label;
        if (!m_end && m_line.level == 4 && m_line.key == QLatin1String("LABL")) {
            label = m_line.value;
            // Ties a declared fact to a standard event: a fact labelled "Education" gets the tag
            // EDUC, and later EDUC lines of a person go to it instead of making a new fact. Family
            // facts get no tag, as they are searched by label.
            if (persons)
                tag = StdTagForLabel(m_line.value);
            next();
        }
        schema.declare(fact, tag, label, factLine);
    }
}

// DATE, PLAC and CONT of an event, into the current fact.
void GedcomReaders::eventLine(RecordRow &row, const GedcomLine &line)
{
    // Expects m_currentFact to name the fact that the line belongs to. A second DATE or PLAC
    // replaces the first.
    const Tag tag = tagOf(line.key);
    if (tag == Tag::Date) {
        row.set(m_currentFact + QStringLiteral("_Date"), cut(line.value, kDateLength));
    } else if (tag == Tag::Plac) {
        row.set(m_currentFact + QStringLiteral("_Place"), cut(line.value, kPlaceLength));
    } else if (tag == Tag::Cont) {
        const QString column = m_currentFact + QStringLiteral("_Place");
        const QString place = textOf(row.get(column));
        // A continuation needs a place to continue; without one it is dropped. The limit applies
        // to the joined text, so a long place leaves no room for further lines.
        if (!place.isEmpty())
            row.set(column, cut(place + kLineBreak + line.value, kPlaceLength));
    }
}

// An EVEN of a person or the block of a family EVEN: the TYPE line names the
// fact. Lines before it wait for it; without one they are not stored, as
// there is no fact to put them in.
void GedcomReaders::personEvent(RecordRow &row, FactSchema &schema, bool family)
{
    // Holds copies, since block() passes the same m_line object each time and its contents change
    // with the next line.
    std::vector<GedcomLine> waiting;
    bool typed = false;
    QString label;
    block([&](const GedcomLine &line) {
        if (tagOf(line.key) == Tag::Type) {
            label = line.value;
            if (family) {
                // The partnership rule.
                const qsizetype begin = line.value.indexOf(QLatin1String("Begin"), 0, Qt::CaseInsensitive);
                // For "Friends Beginning" the word is found at 8, and the first 7 characters,
                // "Friends", become the status; the blank between is dropped. A value that starts
                // with "Begin" has no status before it and stays an ordinary label.
                if (begin > 0) {
                    m_partnershipStatus = line.value.left(std::max<qsizetype>(0, begin - 1));
                    label = kPartnershipBeginning;
                } else if (line.value.compare(QLatin1String("Partners"), Qt::CaseInsensitive) == 0) {
                    m_partnershipStatus = QStringLiteral("Partners");
                    label = kPartnershipBeginning;
                }
            }
            // A label seen before, declared or made, leads to the same fact, so events of one type
            // in different records share their columns.
            m_currentFact = schema.findByLabel(label).value_or(QString());
            if (m_currentFact.isEmpty())
                m_currentFact = schema.make(QString(), label);
            typed = true;
            for (const GedcomLine &held : waiting)
                eventLine(row, held);
            // Emptied so that a second TYPE line in the same event does not store the earlier
            // lines again under its own fact.
            waiting.clear();
            return;
        }
        if (typed)
            eventLine(row, line);
        else
            waiting.push_back(line);
    });
    // Without a TYPE line m_currentFact still names the fact of some earlier event, and the place
    // rule must not touch that one.
    if (!family || !typed || label.compare(kPartnershipBeginning, Qt::CaseInsensitive) != 0)
        return;
    // The partnership place rule.
    const QString column = m_currentFact + QStringLiteral("_Place");
    const QVariant place = row.get(column);
    // The status is kept in the place column: "Friends" with the place Oslo becomes "Friends, in
    // Oslo", and without a PLAC line it stands there alone.
    row.set(column, place.isNull() ? m_partnershipStatus
                                   : m_partnershipStatus + QStringLiteral(", in ") + place.toString());
}

RecordRow GedcomReaders::readPerson(qint32 id)
{
    RecordRow row(m_tables.indi, m_persons);
    row.set(QStringLiteral("Id"), id);
    int names = 0;
    recordLines([&](Tag tag) {
        switch (tag) {
        case Tag::Name:
            // The first NAME line fills the name columns; further ones are counted and passed
            // over.
            if (++names == 1) {
                QString given, surname, suffix;
                SplitGedcomName(m_line.value, given, surname, suffix);
                row.set(QStringLiteral("GivenName"), given);
                row.set(QStringLiteral("Surname"), surname);
                row.set(QStringLiteral("Suffix"), suffix);
            }
            next();
            break;
        case Tag::Sex:
            row.set(QStringLiteral("Sex"), m_line.value);
            next();
            break;
        case Tag::Alia:
        // Both tags go to the same column, so the later line in the record wins.
        case Tag::Nick:
            row.set(QStringLiteral("Alias"), m_line.value);
            next();
            break;
        case Tag::Titl:
            row.set(QStringLiteral("Title"), m_line.value);
            next();
            break;
        case Tag::Birt:
        case Tag::Deat:
            datedFact(row);
            break;
        case Tag::Addr:
            row.set(QStringLiteral("Address"), m_line.value);
            block([&](const GedcomLine &line) {
                // Empty continuation lines are left out, so the address gets no blank lines. The
                // text grows line by line and, unlike a place, is not cut.
                if (tagOf(line.key) != Tag::Cont || line.value.isEmpty())
                    return;
                const QString address = textOf(row.get(QStringLiteral("Address")));
                row.set(QStringLiteral("Address"), address + kLineBreak + line.value);
            });
            break;
        case Tag::Phon:
            row.set(QStringLiteral("Phone"), cut(m_line.value, kPlaceLength));
            next();
            break;
        case Tag::Fams:
            // Both calls read the current line and neither moves it, so it does not matter which
            // is evaluated first. next() must come after them.
            m_links.spouseLine(id, familyReference(true), m_record, referenceName());
            next();
            break;
        case Tag::Famc: {
            const qint32 family = familyReference(false);
            // The column holds one family, and with several FAMC lines the last one stays. The
            // links keep them all, so each such family can still get its child row.
            row.set(QStringLiteral("FAMC"), family);
            m_links.childLine(id, family, m_record, referenceName());
            next();
            break;
        }
        case Tag::StandardEvent: {
            // Found when a declaration's label gave this tag or an earlier event made the fact.
            // Otherwise the first event of its kind makes it, with the standard label.
            m_currentFact = m_persons.findByTag(m_line.tag).value_or(QString());
            if (m_currentFact.isEmpty())
                m_currentFact = m_persons.make(m_line.tag, standardLabel(m_line.key));
            // The text on the event's own line goes into the place column: "1 OCCU Baker" stores
            // "Baker". A PLAC line below replaces it, and a CONT line adds to it.
            row.set(m_currentFact + QStringLiteral("_Place"), cut(m_line.value, kPlaceLength));
            block([&](const GedcomLine &line) { eventLine(row, line); });
            break;
        }
        case Tag::Even:
            personEvent(row, m_persons, false);
            break;
        default:
            if (inNumberedFactRange(m_line.key))
                datedFact(row);
            else
                next();
        }
    });
    return row;
}

// BIRT, DEAT and the numbered tags: DATE and PLAC into the tag's own columns.
void GedcomReaders::datedFact(RecordRow &row)
{
    // The tag itself is the column prefix, so DATE under BIRT goes to "BIRT_Date". CONT lines are
    // not passed on here, unlike in the other events.
    m_currentFact = m_line.tag;
    block([&](const GedcomLine &line) {
        const Tag tag = tagOf(line.key);
        if (tag == Tag::Date || tag == Tag::Plac)
            eventLine(row, line);
    });
}

void GedcomReaders::familyDivorce(RecordRow &row)
{
    // DIV has no columns of its own. It shares the fact for the end of a partnership, which is
    // made when the schema does not have it yet.
    m_currentFact = m_families.findByLabel(kPartnershipEnding).value_or(QString());
    if (m_currentFact.isEmpty())
        m_currentFact = m_families.make(QString(), kPartnershipEnding);
    block([&](const GedcomLine &line) { eventLine(row, line); });
    const QString column = m_currentFact + QStringLiteral("_Place");
    const QString place = textOf(row.get(column));
    // The word goes into the place column in front of the place, if there is one. The value of the
    // DIV line itself is not read.
    row.set(column, place.isEmpty() ? QStringLiteral("Divorced") : QStringLiteral("Divorced, in ") + place);
}

RecordRow GedcomReaders::readFamily(qint32 id)
{
    RecordRow row(m_tables.fam, m_families);
    row.set(QStringLiteral("Id"), id);
    // Copied at the start, because recordLines() stops on the first line of the next record, when
    // m_record already names that one.
    const QString xref = m_record;
    FamilyLinks::Partner husband;
    FamilyLinks::Partner wife;
    bool divorced = false;
    recordLines([&](Tag tag) {
        switch (tag) {
        case Tag::Husb:
            husband = {personReference(), referenceName()};
            // A repeated HUSB line replaces the first, both in the column and in the link data, so
            // the two agree.
            row.set(QStringLiteral("HusbandId"), *husband.id);
            next();
            break;
        case Tag::Wife:
            wife = {personReference(), referenceName()};
            row.set(QStringLiteral("WifeId"), *wife.id);
            next();
            break;
        case Tag::Chil: {
            GedcomRow child = m_tables.fam2Child.newRow();
            child.set(child.column(QStringLiteral("FamId")), id);
            // Read before block() leaves the CHIL line. The row is stored even if no such
            // individual turns up; the reference then counts as missing.
            const qint32 childId = personReference();
            child.set(child.column(QStringLiteral("ChildId")), childId);
            m_links.child(id, childId);
            block([&](const GedcomLine &line) {
                const Tag tag = tagOf(line.key);
                if (tag == Tag::Frel)
                    child.set(child.column(QStringLiteral("_FREL")), line.value);
                else if (tag == Tag::Mrel)
                    child.set(child.column(QStringLiteral("_MREL")), line.value);
            });
            m_tables.fam2Child.add(std::move(child));
            break;
        }
        case Tag::Marr:
            // The fixed columns for a marriage begin with this word, so eventLine() can fill them
            // like those of a fact.
            m_currentFact = QStringLiteral("Marriage");
            block([&](const GedcomLine &line) {
                const Tag tag = tagOf(line.key);
                if (tag == Tag::Date || tag == Tag::Plac)
                    eventLine(row, line);
                else if (tag == Tag::Stat)
                    row.set(QStringLiteral("Marriage_Status"), line.value);
            });
            break;
        case Tag::Even:
            personEvent(row, m_families, true);
            break;
        case Tag::Div:
            // Just the first DIV counts. A second one without a place would find "Divorced" in the
            // column and turn it into "Divorced, in Divorced".
            if (divorced) {
                next();
                break;
            }
            divorced = true;
            familyDivorce(row);
            break;
        case Tag::Mstat:
        case Tag::Mend:
            row.set(m_line.tag, m_line.value);
            next();
            break;
        default:
            if (inNumberedFactRange(m_line.key))
                datedFact(row);
            else
                next();
        }
    });
    // Handed over after the last line, when both partners are known. A partner without a line
    // stays unset, which twoOthers() takes as a free place.
    m_links.family(id, xref, husband, wife);
    return row;
}

// --- the run ---

QString readGedcomText(const QString &path)
{
    const int fd = platform::app::OpenRegularFile(path, QStringLiteral("GEDCOM file"));
    if (fd < 0) {
        // Saved at once, since later calls may change errno before the message is built.
        const int error = errno;
        const int number = error == ENOENT                     ? store::rterr::FileNotFound
                           : error == EACCES || error == EPERM ? store::rterr::PermissionDenied
                                                               : store::rterr::PathFileAccessError;
        throw platform::Error(
            number,
            QStringLiteral("The GEDCOM file \"%1\" cannot be opened: %2.").arg(path, qt_error_string(error)));
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it on each way out, exceptions
    // included. If it fails, the descriptor is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw platform::Error(
            store::rterr::PathFileAccessError,
            QStringLiteral("The GEDCOM file \"%1\" cannot be opened: %2.").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a failure, so an error has to be asked for;
    // otherwise part of a file would be imported as if it were whole.
    if (file.error() != QFileDevice::NoError)
        throw platform::Error(
            store::rterr::PathFileAccessError,
            QStringLiteral("The GEDCOM file \"%1\" cannot be read: %2.").arg(path, file.errorString()));
    return DecodeGedcom(bytes).text;
}

// A GEDCOM file begins with its HEAD record; deeper lines before it are
// passed over, as the reader does. Anything else at the start, or a line
// that is no GEDCOM line, shows another kind of file: looking further would
// read all of it.
bool beginsWithHead(const QString &text)
{
    // Works on a GedcomFile of its own, so the import later starts from the first line again.
    // Empty text and a line that cannot be read both give false.
    GedcomFile file(text);
    GedcomLine line;
    try {
        while (file.ReadGedcomLine(line)) {
            if (line.level == 0)
                return line.key == QLatin1String("HEAD");
        }
    } catch (const platform::Error &) {
    }
    return false;
}

// Deletes the old genealogy and makes the tables empty again. It must run inside the transaction,
// as the rollback is what brings the old data back when the import fails.
void recreateGenealogyTables()
{
    using Creator = void (*)(platform::ado::Catalog &);
    const std::pair<QString, Creator> tables[] = {
        {QStringLiteral("Indi"), store::CreateIndiTable},
        {QStringLiteral("Fam"), store::CreateFamTable},
        {QStringLiteral("Fam2Child"), store::CreateFam2ChildTable},
        {QStringLiteral("SchemaIndi"), store::CreateSchemaIndiTable},
        {QStringLiteral("SchemaFam"), store::CreateSchemaFamTable},
        {QStringLiteral("Spouse2Fam"), store::CreateSpouse2FamTable},
    };
    for (const auto &[name, create] : tables) {
        if (store::session().catFamilyFile.hasTable(name))
            store::session().catFamilyFile.deleteTable(name);
        create(store::session().catFamilyFile);
    }
}

void recordImportInGenInfo(const QString &path, const QDateTime &importDate)
{
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    const QList<QVariant> params = {path, importDate};
    // The UPDATE has no WHERE and so reaches whatever row is there. When it changes none, the
    // table is empty and the row is inserted instead.
    if (connection.execute(QStringLiteral("UPDATE GenInfo SET GEDCOMFile = ?, ImportDate = ?"), params) == 0)
        connection.execute(QStringLiteral("INSERT INTO GenInfo (GEDCOMFile, ImportDate) VALUES (?, ?)"),
                           params);
}

void showProgressWindow()
{
    store::Progress &window = store::progress();
    window.setCaption(QStringLiteral("Import Progress"));
    window.setWhatsOn(QStringLiteral("Importing GEDCOM file"));
    window.show(store::ProgressOwner::MainWindow);
    window.refresh();
    // Gives the window a chance to be drawn before the long reading starts. RunGedcomImport()
    // unloads it at the end.
    platform::DoEvents();
}

enum class Outcome { Imported, Duplicate, Failed };

// Starts out as failed, so a run that never sets its result is not taken for an import.
struct RunResult {
    Outcome outcome = Outcome::Failed;
    QString message; // after an import, the warning about what was left out
};

QString counted(qsizetype n, const char *one, const char *many)
{
    // Just 1 takes the singular: 0 gives "0 families", 1 gives "1 family".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// "@P1@, @P2@ and 10 more"
QString namedText(const NamedRecords &records)
{
    QString named = records.xrefs.join(QStringLiteral(", "));
    if (records.count > records.xrefs.size())
        named += QStringLiteral(" and %1 more").arg(records.count - records.xrefs.size());
    return named;
}

// "8 individuals and 4 families (@P1@, @P2@ and 10 more)"
QString skippedText(const SkippedRecords &skipped)
{
    QStringList records;
    if (skipped.persons > 0)
        records << counted(skipped.persons, "individual", "individuals");
    if (skipped.families > 0)
        records << counted(skipped.families, "family", "families");
    return QStringLiteral("%1 (%2)").arg(records.join(QStringLiteral(" and ")), namedText(skipped.named));
}

// A kind with no values lost nothing worth a word; "" when no kind is left.
QString leftOutText(const std::vector<LeftOutKind> &kinds, int capacity, const char *owner)
{
    QStringList listed;
    for (const LeftOutKind &kind : kinds) {
        if (kind.values > 0)
            listed << QStringLiteral("\"%1\" (%2)").arg(kind.name, counted(kind.values, "value", "values"));
    }
    if (listed.isEmpty())
        return {};
    return QStringLiteral("The family file has columns for %1 kinds of %2 fact; the values of these further "
                          "kinds were left out: %3.")
        .arg(capacity)
        .arg(QLatin1String(owner), listed.join(QStringLiteral(", ")));
}

QString cutShortText(const CutShort &cutShort)
{
    using Where = CutShort::Where;
    switch (cutShort.where) {
    case Where::InTrailer:
        // The record name comes from the file and is put in last, so a "%1" inside it would not be
        // taken for a place to fill.
        return QStringLiteral(
                   "The file ends on line %1 in the middle of its trailer line (0 TRLR): it seems to "
                   "have been cut short there; its last record, %2, is whole.")
            .arg(cutShort.lastLine)
            .arg(cutShort.lastRecord);
    case Where::InRecordXref:
    case Where::InReference: {
        const QString cut =
            QStringLiteral("The file ends on line %1 inside a cross-reference, \"%2\" without its "
                           "closing \"@\": it seems to have been cut short")
                .arg(cutShort.lastLine)
                .arg(cutShort.xref);
        if (cutShort.where == Where::InRecordXref)
            return cut + QStringLiteral(", and the record that begins there was left out.");
        // arg() applies to this literal alone and not to the text before it, which already holds
        // the cross-reference from the file.
        return cut + QStringLiteral("; that reference was left out, and its record, %1, may be incomplete.")
                         .arg(cutShort.lastRecord);
    }
    case Where::AfterTrailer:
        return QStringLiteral(
                   "The file goes on after its trailer line (0 TRLR) on line %1 and ends on line %2 "
                   "without another: it seems to have been cut short, and its last record, %3, "
                   "may be incomplete.")
            .arg(cutShort.trailerLine)
            .arg(cutShort.lastLine)
            .arg(cutShort.lastRecord);
    case Where::InRecord:
        break;
    }
    // Reached by the plain case, where the file stops after some line of a record and nothing
    // tells whether more lines were to follow.
    return QStringLiteral("The file ends on line %1 without its trailer line (0 TRLR): it seems to have been "
                          "cut short, and its last record, %2, may be incomplete.")
        .arg(cutShort.lastLine)
        .arg(cutShort.lastRecord);
}

QString missingText(const NamedRecords &missing, const char *one, const char *many)
{
    return QStringLiteral("The file refers to %1 that it does not hold (%2).")
        .arg(counted(missing.count, one, many), namedText(missing));
}

QString droppedNulsText(int nuls, const NamedRecords &records)
{
    return QStringLiteral("%1 taken out of the values of %2 (%3); the rest of each value was kept.")
        .arg(nuls == 1 ? QStringLiteral("1 NUL character was")
                       : QStringLiteral("%1 NUL characters were").arg(nuls),
             counted(records.count, "record", "records"), namedText(records));
}

// A kind of link written on one side only: the text's %1 takes how many,
// %2 the first few, %3 "it was" or "they were".
QString linksText(const char *text, const NamedRecords &links, const QString &howMany)
{
    // The three values go in with one call, so a "%" in a cross-reference is not looked at again.
    return QString::fromLatin1(text).arg(howMany, namedText(links),
                                         QLatin1String(links.count == 1 ? "it was" : "they were"));
}

// The links written on one side only, each kind in a paragraph.
QStringList oneSidedLinksText(const ImportLosses &losses)
{
    QStringList paragraphs;
    if (const NamedRecords &links = losses.spousesCompleted; links.count > 0)
        paragraphs << linksText("%1 written only in the family's record, by its HUSB or WIFE line, with no "
                                "FAMS line for it in the individual's own (%2); %3 completed, so that each "
                                "individual is a spouse in the family that names him.",
                                links, counted(links.count, "spouse link was", "spouse links were"));
    if (const NamedRecords &links = losses.childrenCompleted; links.count > 0)
        paragraphs << linksText("%1 written only in the individual's record, by a FAMC line, with no CHIL "
                                "line for the individual in the family's (%2); %3 completed, so that each "
                                "individual is a child of the family he names, after its other children.",
                                links, counted(links.count, "child link was", "child links were"));
    if (const NamedRecords &links = losses.famsLeftOut; links.count > 0)
        paragraphs << linksText(
            "%1 a family whose husband and wife are two other individuals (%2); %3 left "
            "out, so that no individual is shown as the partner of a family that does not "
            "name him.",
            links,
            links.count == 1 ? QStringLiteral("1 FAMS line names")
                             : QStringLiteral("%1 FAMS lines name").arg(links.count));
    return paragraphs;
}

// "" when everything was stored as the file has it.
QString lossesWarning(const ImportLosses &losses)
{
    QStringList paragraphs;
    if (losses.cutShort.cut)
        paragraphs << cutShortText(losses.cutShort);
    if (losses.skipped.total() > 0)
        paragraphs << QStringLiteral("%1 %2 left out: %3 no number to use as an id.")
                          .arg(skippedText(losses.skipped),
                               QLatin1String(losses.skipped.total() == 1 ? "was" : "were"),
                               QLatin1String(losses.skipped.total() == 1 ? "its cross-reference gives"
                                                                         : "their cross-references give"));
    if (losses.missingFamilies.count > 0) {
        QString text = missingText(losses.missingFamilies, "family", "families");
        if (losses.spouseFamilyMissing)
            text +=
                QStringLiteral(" The web site build will stop at the first of them that an individual is a "
                               "spouse in.");
        paragraphs << text;
    }
    if (losses.missingPersons.count > 0)
        paragraphs << missingText(losses.missingPersons, "individual", "individuals");
    paragraphs << oneSidedLinksText(losses);
    if (losses.droppedNuls > 0)
        paragraphs << droppedNulsText(losses.droppedNuls, losses.nulRecords);
    paragraphs << leftOutText(losses.personFacts, losses.personCapacity, "person")
               << leftOutText(losses.familyFacts, losses.familyCapacity, "family");
    // Wordings with nothing to say come back as "". They have to go before the next test, or a
    // complete import would still bring up a warning.
    paragraphs.removeAll(QString());
    if (paragraphs.isEmpty())
        return {};
    // Completed links lose nothing.
    const qsizetype completed =
        (losses.spousesCompleted.count > 0 ? 1 : 0) + (losses.childrenCompleted.count > 0 ? 1 : 0);
    // Compares the paragraphs with those that just report completed links. One paragraph on spouse
    // links gives 1 against 1 and the milder opening; an additional missing individual makes it 2
    // against 1, and the opening says that not all was imported.
    paragraphs.prepend(paragraphs.size() > completed
                           ? QStringLiteral("The GEDCOM file has been imported, but not all of it:")
                           : QStringLiteral("The GEDCOM file has been imported, but some of its links were "
                                            "written on one side only:"));
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString noIndividualText(const QString &path, const ImportLosses &losses)
{
    QString why;
    // Records without a usable id come first as the reason, since they show that the file did hold
    // something. A cut file is the second guess, and plain absence is what remains.
    if (losses.skipped.total() > 0) {
        why = QStringLiteral("%1 of %2 no number to use as an id")
                  .arg(QLatin1String(losses.skipped.total() == 1 ? "the cross-reference"
                                                                 : "the cross-references"),
                       skippedText(losses.skipped) +
                           QLatin1String(losses.skipped.total() == 1 ? " gives" : " give"));
    } else if (losses.cutShort.cut) {
        why = QStringLiteral(
                  "it has no individual record (INDI), and it ends on line %1 without its trailer line "
                  "(0 TRLR), so it seems to have been cut short")
                  .arg(losses.cutShort.lastLine);
    } else {
        why = QStringLiteral("it has no individual record (INDI)");
    }
    return QStringLiteral(
               "The GEDCOM file \"%1\" holds no individual that can be imported: %2. The family file "
               "has not been changed.")
        .arg(path, why);
}

RunResult importInTransaction(const QString &path, const QString &text, const QDateTime &importDate,
                              store::WorkReport &report)
{
    platform::ado::Connection &connection = *store::session().cnnFamilyFile;
    // Opened before the old tables are deleted. From here each way out either commits or rolls
    // back.
    connection.beginTrans();
    try {
        recreateGenealogyTables();
        showProgressWindow();
        // Built after the tables have been recreated, so that their columns are those of the new
        // tables.
        GenealogyTables tables(store::session().cnnFamilyFile);
        GedcomFile file(text);
        GedcomReaders readers(file, tables, report);
        if (const auto duplicate = readers.run()) {
            connection.rollbackTrans();
            return {Outcome::Duplicate, duplicate->message};
        }
        const ImportLosses losses = readers.losses();
        // Nothing readable is no genealogy to replace the old one with.
        if (!losses.anyPerson) {
            connection.rollbackTrans();
            return {Outcome::Failed, noIndividualText(path, losses)};
        }
        // Waiting rows and the import note go in before the commit, so the genealogy and the
        // record of where it came from change together or not at all.
        tables.flush();
        recordImportInGenInfo(path, importDate);
        connection.commitTrans();
        return {Outcome::Imported, lossesWarning(losses)};
    } catch (...) {
        // The warning is worded after the commit, and an exception there finds no transaction left
        // to roll back. The exception goes on to RunGedcomImport(), which makes a message of the
        // kinds it knows.
        if (connection.inTransaction())
            connection.rollbackTrans();
        throw;
    }
}

} // namespace

// "Mary /Smith/ II" gives "Mary ", "Smith" and " II"; the blanks are kept. Without a slash the
// whole value is the given name, and without a second slash the rest is the surname. All three
// outputs are set on each path, so old contents do not survive.
void SplitGedcomName(const QString &value, QString &givenName, QString &surname, QString &suffix)
{
    const qsizetype slash = value.indexOf(u'/');
    if (slash < 0) {
        givenName = value;
        surname.clear();
        suffix.clear();
        return;
    }
    givenName = value.left(slash);
    const QString rest = value.mid(slash + 1);
    const qsizetype second = rest.indexOf(u'/');
    if (second < 0) {
        surname = rest;
        suffix.clear();
        return;
    }
    surname = rest.left(second);
    suffix = rest.mid(second + 1);
}

// Matches by the first four letters, whatever their case: "Burial" gives BURI and "Occupation"
// gives OCCU. Labels outside these five give an empty string, and an event of another standard tag
// then makes a fact of its own.
QString StdTagForLabel(const QString &label)
{
    for (const char *tag : {"BURI", "EDUC", "MIGR", "OCCU", "RESI"}) {
        if (label.startsWith(QLatin1String(tag), Qt::CaseInsensitive))
            return QLatin1String(tag);
    }
    return {};
}

store::WorkResult RunGedcomImport(const QString &strGedcomPath, const QDateTime &importDate,
                                  const std::function<void()> &closeNameIndex, store::WorkReport &report)
{
    // Held in an optional so that it can be ended before the messages, while an exception still
    // ends it by itself.
    std::optional<platform::ScreenHourglass> hourglass(std::in_place);
    // Closed first: whatever happens, its next user reads the tables again.
    if (closeNameIndex)
        closeNameIndex();
    // The catalog has to work through the connection that the transaction is opened on, or
    // deleting and creating tables would not be covered by it.
    store::session().catFamilyFile.setActiveConnection(store::session().cnnFamilyFile);

    RunResult result;
    int errorNumber = 0;
    try {
        // Reading and the HEAD test come before the transaction, so a file that cannot be used
        // leaves the tables untouched and no progress window is shown.
        const QString text = readGedcomText(strGedcomPath);
        if (!beginsWithHead(text))
            throw platform::Error(
                store::rterr::TypeMismatch,
                QStringLiteral("The file \"%1\" is not a GEDCOM file: it has no HEAD record.")
                    .arg(strGedcomPath));
        result =
            importInTransaction(strGedcomPath, text,
                                importDate.isValid() ? importDate : platform::app::currentDateTime(), report);
    } catch (const platform::Error &e) {
        result = {Outcome::Failed, e.description()};
        errorNumber = e.number();
    } catch (const std::bad_alloc &) {
        // A large file is held as bytes, as text and partly as waiting links, so memory can run
        // out here. It is reported like another failure, after the transaction has been rolled
        // back.
        result = {Outcome::Failed, QStringLiteral("There is not enough memory to import the GEDCOM file.")};
        errorNumber = store::rterr::OutOfMemory;
    }

    // After a duplicate the bar stays where the reading stopped; an import and the other failures
    // set it to the end.
    if (result.outcome != Outcome::Duplicate)
        report.progress(100);
    // Ended before the warnings, which may wait for an answer from the user.
    hourglass.reset();
    const QString title = platform::app::title();
    if (result.outcome == Outcome::Duplicate)
        report.warn(result.message, platform::mb::Critical | platform::mb::OKOnly, title);
    else if (result.outcome == Outcome::Failed)
        report.warn(result.message, platform::mb::OKOnly, title);
    else if (!result.message.isEmpty())
        report.warn(result.message, platform::mb::Exclamation | platform::mb::OKOnly, title);
    store::progress().unload();
    if (result.outcome == Outcome::Imported)
        return {store::WorkResult::Outcome::Done, result.message, 0};
    // Duplicates and files without an individual end here with the error number 0: they are
    // failures with a message but without an error behind them.
    return {store::WorkResult::Outcome::Failed, result.message, errorNumber};
}

// The same run with the report from PromptReport(). The caller learns just whether the import was
// done; the message and the error number are not passed on.
bool ImportGedcom(const QString &strGedcomPath, const QDateTime &importDate,
                  const std::function<void()> &closeNameIndex)
{
    return RunGedcomImport(strGedcomPath, importDate, closeNameIndex, store::PromptReport()).done();
}

} // namespace import
