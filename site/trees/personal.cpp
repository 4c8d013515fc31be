/*
 * Builds one person's page in memory from the site index and the family tables, then writes and
 * commits the file in one go. CreatePersonalPage gives a text buffer to a PersonalPage, which
 * appends heading, ancestry, personal data, parents, partnerships with their children, and contact
 * in that order. The order counts, because personalData() sets flags that later sections read.
 * SiteIndexRows maps person ids to positions in the index recordset; SiteEntryOf makes a person's
 * link from the first of these and keeps it in ctx for the next use.
 */
#include "site/trees/personal.h"

#include "platform/app/error.h"
#include "platform/app/program.h"
#include "site/trees/escape.h"
#include "site/trees/page_writer.h"
#include "site/trees/person_texts.h"
#include "site/trees/treelist.h"
#include "site/trees/template_fill.h"

#include <algorithm>

#include <atomic>

namespace site {

using platform::ado::Recordset;

namespace {

const QString TAB = QStringLiteral("\t");
const QString Rule = QStringLiteral("<HR COLOR=\"BLACK\">");
const QString TableHead =
    QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"1\" CELLPADDING = \"2\"  CELLSPACING=\"0\">");
// Doubles as the mark of an empty cell: dateCell and placeCell return it for Null, and their
// callers compare with it to leave out a row that has neither date nor place.
const QString Blank = QStringLiteral("&nbsp;");

// Searches the fields by name, ignoring case, and throws when there is none. SiteIndexRows does
// this once per reading, so that later reads go straight to a field number.
int fieldIndex(const Recordset &rst, const QString &name)
{
    for (int c = 0; c < rst.fieldCount(); ++c)
        if (rst.fieldName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw platform::Error(platform::err::ItemNotFound,
                          QStringLiteral("Item cannot be found in the collection corresponding to the "
                                         "requested name or ordinal."));
}

// Makes Null and empty text the same to the caller, which suits the index columns read here.
QString textAt(const Recordset &rst, int pos, int field)
{
    const platform::ado::Value v = rst.valueAt(pos, field);
    return v.isNull() ? QString() : v.toString();
}

// The page's text, collected whole and handed to the file once.
class PageText : public platform::app::TextWriter {
public:
    // Room for most pages, so that the text seldom moves as it grows.
    PageText() { m_text.reserve(16 * 1024); }
    void write(const QString &text) override { m_text += text; }
    // A line of pieces, written without a string of its own.
    void line(std::initializer_list<QStringView> pieces)
    {
        for (const QStringView piece : pieces)
            m_text += piece;
        m_text += QLatin1String("\r\n");
    }
    // Gives the buffer itself, so that callers can append to it between calls of line() and the
    // pieces stay in order.
    QString &text() { return m_text; }

private:
    QString m_text;
};

// The date of a dated fact as the tables show it, "&nbsp;" for none.
QString dateCell(const FamilyTable &table, int row, const QString &code)
{
    const platform::ado::Value v = table.value(row, code + QStringLiteral("_Date"));
    return v.isNull() ? Blank : htmlText(ProperCase(v.toString()));
}

QString placeCell(const FamilyTable &table, int row, const QString &code)
{
    const platform::ado::Value v = table.value(row, code + QStringLiteral("_Place"));
    if (v.isNull())
        return Blank;
    // Escaping comes before the line breaks are replaced; the other way round, the <BR> tags would
    // be escaped and shown as text.
    return htmlText(v.toString()).replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
}

// The label is plain text and is escaped here. Date and place must arrive as finished markup, as
// dateCell and placeCell give them; escaping them again would spoil an "&nbsp;".
void writeFactRow(PageText &page, const QString &label, const QString &date, const QString &place)
{
    page.line({QStringLiteral("<TR>")});
    page.line({TAB, QStringLiteral("<TD>"), htmlText(label), QStringLiteral("</TD>")});
    page.line({TAB, QStringLiteral("<TD>"), date, QStringLiteral("</TD>")});
    page.line({TAB, QStringLiteral("<TD>"), place, QStringLiteral("</TD>")});
    page.line({QStringLiteral("</TR>")});
}

// Serves a single page. It owns neither the context nor the index, rows or text, so these must
// outlive it, and rows must be a reading of the same index.
class PersonalPage {
public:
    PersonalPage(BuildContext &ctx, Recordset &index, const SiteIndexRows &rows, PageText &page)
        : ctx(ctx), index(index), rows(rows), page(page)
    {
    }

    void write(qint32 id, const QString &treeLinks);

private:
    // " <A HREF=...>{Name}</A>&nbsp;{tree links}{Links2Info}" from the
    // person's first row; "" when the person is not on the site.
    const QString &personLink(qint32 id);
    // The link, or for a person not on the site the plain name (there is
    // no page to link to), or "&lt;Unknown&gt;" when no name part shows.
    QString personOrName(qint32 id, bool living);
    bool descendantOnSite(qint32 id) const;

    void ancestry(qint32 id);
    void personalData(int indiRow);
    void parents(qint32 id, int indiRow);
    void partnerships(qint32 id);
    void familyFacts(int famRow, bool privateHidden);
    void children(qint32 famId);
    void contact(qint32 id);

    BuildContext &ctx;
    Recordset &index;
    const SiteIndexRows &rows;
    PageText &page;

    // These three are set by personalData() and read by parents(), partnerships() and children().
    // Calling one of those earlier would find them false and so show or leave out the wrong
    // things.
    bool personLiving = false;
    bool birthPublic = false;
    bool relationColumn = false;
    // An ancestor chain's pieces and the ancestors it named, kept with
    // their room from row to row.
    std::vector<QStringView> m_chain;
    std::vector<qint32> m_seen;
};

// Returns a reference to the kept link, or to a shared empty string, so no link is copied. Callers
// here use it before they look up another person.
const QString &PersonalPage::personLink(qint32 id)
{
    static const QString none;
    const SiteEntry *entry = SiteEntryOf(ctx, index, rows, id);
    return entry ? entry->link : none;
}

QString PersonalPage::personOrName(qint32 id, bool living)
{
    const QString &link = personLink(id);
    if (!link.isEmpty())
        return link;
    const int row = ctx.family.indiRow(id);
    if (row < 0)
        return QStringLiteral("&lt;Unknown&gt;");
    // GetIndiTreeTexts takes the living state from ctx, so it is lent the state of the person
    // being named. Without the restore, the caller would go on with this person's state as its
    // own.
    const bool saved = ctx.blnIsLiving;
    ctx.blnIsLiving = living;
    const QString name = GetIndiTreeTexts(ctx, row).strNameText;
    ctx.blnIsLiving = saved;
    // Name parts begin with a blank, so the test is on the trimmed text: a name of blanks alone
    // counts as none.
    return name.trimmed().isEmpty() ? QStringLiteral("&lt;Unknown&gt;") : htmlText(name);
}

// Tells whether the person descends from somebody in at least one tree. A person can head one tree
// and descend in another, so a first row without ancestors does not settle it.
bool PersonalPage::descendantOnSite(qint32 id) const
{
    const int first = rows.first(id);
    if (first < 0)
        return false;
    // Stops at the first row of another person, so the index must keep a person's rows next to
    // each other.
    for (int pos = first; pos < rows.count() && rows.idAt(pos) == id; ++pos)
        if (rows.hasAncestors(pos))
            return true;
    return false;
}

void PersonalPage::write(qint32 id, const QString &treeLinks)
{
    const int first = rows.first(id);
    if (first < 0)
        throw platform::Error(
            platform::err::NoCurrentRecord,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    // Cannot be null here: the person has a first row, and that is what SiteEntryOf needs to make
    // an entry.
    const SiteEntry &entry = *SiteEntryOf(ctx, index, rows, id);
    page.write(PageTemplate(ctx, QStringLiteral("perspagetop.html")));
    // This is the buffer that page.line() appends to, so direct appends and lines can be mixed
    // freely.
    QString &out = page.text();
    out += QLatin1String("<H3>");
    out += entry.name;
    out += Blank;
    // The heading shows the tree links passed in by the caller; the entry's own treeLinks serve
    // the links that point to this person.
    out += treeLinks;
    out += entry.links2Info;
    out += QLatin1String("</H3>\r\n");
    ancestry(id);

    const int indiRow = ctx.family.indiRow(id);
    // A person in the index but not in the family tables is found out only now, with part of the
    // page built. The text is still in memory, so the throw leaves no file behind.
    if (indiRow < 0)
        throw platform::Error(
            platform::err::NoCurrentRecord,
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    personalData(indiRow);
    parents(id, indiRow);
    partnerships(id);
    contact(id);
}

void PersonalPage::ancestry(qint32 id)
{
    static const QString unknown = QStringLiteral(" &lt;Unknown&gt;");
    QString &out = page.text();
    bool heading = false;
    for (int pos = rows.first(id); pos < rows.count() && rows.idAt(pos) == id; ++pos) {
        const QString chainText = textAt(index, pos, rows.chainField);
        std::vector<QStringView> &chain = m_chain;
        chain.clear();
        // Cuts the chain at its bars. The pieces are views into chainText, valid for this row
        // alone. An empty chain still yields one empty piece, so last is 0 and no ancestor line
        // follows.
        for (QStringView rest = chainText;;) {
            const qsizetype bar = rest.indexOf(u'|');
            chain.push_back(bar < 0 ? rest : rest.first(bar));
            if (bar < 0)
                break;
            rest = rest.sliced(bar + 1);
        }
        const qsizetype last = qsizetype(chain.size()) - 1;
        // Position 0 is the person, so a heading needs at least two pieces. It is written once,
        // before the first row that has ancestors.
        if (last >= 1 && !heading) {
            page.line({QStringLiteral("<B>Descendant of:</B>")});
            page.line({Rule});
            heading = true;
        }
        // A chain that names one person twice still gives each line once.
        std::vector<qint32> &seen = m_seen;
        seen.clear();
        for (qsizetype k = last; k >= 1; --k) {
            bool ok = false;
            const qint32 ancestor = chain[size_t(k)].toInt(&ok);
            if (!ok || std::find(seen.begin(), seen.end(), ancestor) != seen.end())
                continue;
            seen.push_back(ancestor);
            const QString &link = personLink(ancestor);
            out += QLatin1String("<DIV>");
            appendNumber(out, k);
            out += link.isEmpty() ? unknown : link;
            out += QLatin1String("</DIV>\r\n");
        }
        page.line({QStringLiteral("<BR>")});
    }
}

// Writes the table of dated facts, and on the same pass over the items collects the flags for the
// later sections. The pass must therefore reach the last item even when the person has no facts to
// show.
void PersonalPage::personalData(int indiRow)
{
    personLiving = IsLiving(ctx, indiRow);
    ctx.blnIsLiving = personLiving;
    const FamilyTable &indi = ctx.family.Indi;
    bool head = false;
    for (const ItemRecord &item : ctx.items.rows) {
        // A private item is held back just while the person counts as living.
        const bool shown = !item.isPrivate() || !personLiving;
        // Remembered for children(), which gives a living child's birth date only when the birth
        // item is not private.
        if (item.ItemCode.compare(QLatin1String("BIRT"), Qt::CaseInsensitive) == 0 && !item.isPrivate())
            birthPublic = true;
        if (item.is(QStringLiteral("r"), QStringLiteral("Fam2Child")) && shown &&
            (item.ItemCode.compare(QLatin1String("_FREL"), Qt::CaseInsensitive) == 0 ||
             item.ItemCode.compare(QLatin1String("_MREL"), Qt::CaseInsensitive) == 0))
            relationColumn = true;
        if (!item.is(QStringLiteral("dp"), QStringLiteral("Indi")) || !shown)
            continue;
        const QString date = dateCell(indi, indiRow, item.ItemCode);
        const QString place = placeCell(indi, indiRow, item.ItemCode);
        if (date == Blank && place == Blank)
            continue;
        // The heading waits for the first row that has something to show, so a person without
        // facts gets neither heading nor table.
        if (!head) {
            page.line({QStringLiteral("<BR><BR><B>Personal Data:</B>")});
            page.line({Rule});
            page.line({TableHead});
            page.line({QStringLiteral("<TR>")});
            page.line({TAB, QStringLiteral("<TH WIDTH=\"20%\">Item</TH>")});
            page.line({TAB, QStringLiteral("<TH WIDTH=\"20%\">Date</TH>")});
            page.line({TAB, QStringLiteral("<TH>Place/Description</TH>")});
            page.line({QStringLiteral("</TR>")});
            head = true;
        }
        writeFactRow(page, item.ItemLabel, date, place);
    }
    if (head)
        page.line({QStringLiteral("</TABLE>")});
}

void PersonalPage::parents(qint32 id, int indiRow)
{
    const FamilyTable &indi = ctx.family.Indi;
    // The section is for people who descend from somebody on the site; a tree head or a spouse
    // from outside gets none, even with parents on record.
    if (!descendantOnSite(id) || indi.isNull(indiRow, QStringLiteral("FAMC")))
        return;
    const qint64 famc = indi.value(indiRow, QStringLiteral("FAMC")).toLongLong();
    const int famRow = ctx.family.famRow(famc);
    if (famRow < 0)
        return;
    const FamilyTable &fam = ctx.family.Fam;
    const bool father = !fam.isNull(famRow, QStringLiteral("HusbandId"));
    const bool mother = !fam.isNull(famRow, QStringLiteral("WifeId"));
    if (!father && !mother)
        return;

    page.line({QStringLiteral("<BR><BR><B>Parents:</B>")});
    page.line({Rule});
    page.line({TableHead});
    page.line({QStringLiteral("<TR>")});
    page.line({TAB, QStringLiteral("<TH>Parent</TH>")});
    page.line({TAB, QStringLiteral("<TH>Name</TH>")});
    // The person's own child record of the family; a family that does not
    // list the person as a child has none, and its cells stay empty.
    int childRow = -1;
    if (relationColumn) {
        page.line({TAB, QStringLiteral("<TH>Relationship</TH>")});
        for (int r : ctx.family.childRowsOf(famc))
            if (ctx.family.Fam2Child.value(r, QStringLiteral("ChildId")).toLongLong() == id) {
                childRow = r;
                break;
            }
    }
    page.line({QStringLiteral("</TR>")});

    // Writes one parent's row. It is called just for a parent the family names, and one without a
    // page on the site reads as unknown. The relation comes from the child's record, because it
    // belongs to this child and not to the family.
    const auto parent = [&](const QString &role, const QString &column, const QString &relation) {
        page.line({QStringLiteral("<TR>")});
        page.line({TAB, QStringLiteral("<TD>"), role, QStringLiteral("</TD>")});
        const QString &link = personLink(fam.value(famRow, column).toInt());
        if (link.isEmpty())
            page.line({TAB, QStringLiteral("<TD>&lt;Unknown&gt;</TD>")});
        else
            page.line({QStringLiteral("<TD>"), link, QStringLiteral("</TD>")});
        if (relationColumn) {
            // Tests for a missing child record first, since a row of -1 cannot be read.
            const bool none = childRow < 0 || ctx.family.Fam2Child.isNull(childRow, relation);
            page.line({TAB, QStringLiteral("<TD>"),
                       (none ? Blank : htmlText(ctx.family.Fam2Child.text(childRow, relation))),
                       QStringLiteral("</TD>")});
        }
        page.line({QStringLiteral("</TR>")});
    };
    if (father)
        parent(QStringLiteral("Father"), QStringLiteral("HusbandId"), QStringLiteral("_FREL"));
    if (mother)
        parent(QStringLiteral("Mother"), QStringLiteral("WifeId"), QStringLiteral("_MREL"));
    page.line({QStringLiteral("</TABLE>")});
}

// Writes a block per family: the partner, the family's facts, then its children. Families without
// a row are dropped before the heading, so that a person with none of the others gets no section.
void PersonalPage::partnerships(qint32 id)
{
    std::vector<int> families;
    for (const PersonFamily &own : FamiliesOf(ctx.family, id))
        if (own.row >= 0)
            families.push_back(own.row);
    if (families.empty())
        return;
    page.line({QStringLiteral("<BR><B>Partnerships:</B>")});
    page.line({Rule});

    const FamilyTable &fam = ctx.family.Fam;
    const bool descendant = descendantOnSite(id);
    int n = 0;
    for (int famRow : families) {
        // Counted before any family is skipped, so a number tells the family's place among those
        // found.
        ++n;
        const FamilyPartner other = PartnerOf(ctx.family, famRow, id);
        const bool hasPartner = other.named;
        const qint32 partner = qint32(other.id);
        // Someone who does not descend on the site, such as a spouse, gets just the families whose
        // partner is in the index. Without a partner, pos stays -1 and the family is passed over.
        if (!descendant) {
            const int pos = hasPartner ? rows.first(partner) : -1;
            if (pos < 0 || !rows.chainFrom(pos))
                continue;
        }
        bool partnerLiving = other.row >= 0 && IsLiving(ctx, other.row);
        if (!hasPartner || (ctx.intHideLiving == 1 && partnerLiving)) {
            page.line({QStringLiteral("<BR>"), QString::number(n), QStringLiteral(".")});
            partnerLiving = false;
        } else {
            page.write(descendant ? QStringLiteral("<BR><I>%1. ").arg(n) : QStringLiteral("<BR><I>"));
            page.line({personOrName(partner, partnerLiving), QStringLiteral("</I>")});
        }
        // A private fact concerns both partners, so one living partner is enough to hide it.
        familyFacts(famRow, personLiving || partnerLiving);
        children(fam.value(famRow, QStringLiteral("Id")).toLongLong());
    }
}

void PersonalPage::familyFacts(int famRow, bool privateHidden)
{
    const FamilyTable &fam = ctx.family.Fam;
    bool head = false;
    // Opens the table at the first fact that shows, and later calls do nothing. The kind of that
    // first fact settles the column headings for the whole table, whatever kinds follow.
    const auto openTable = [&](bool dated) {
        if (head)
            return;
        head = true;
        page.line({TableHead});
        page.line({QStringLiteral("<TR>")});
        if (dated) {
            page.line({TAB, QStringLiteral("<TH WIDTH=\"20%\">Event/Description</TH>")});
            page.line({TAB, QStringLiteral("<TH WIDTH=\"20%\">Date</TH>")});
        } else {
            page.line({TAB, QStringLiteral("<TH>Item</TH>")});
            page.line({TAB, QStringLiteral("<TH>Date</TH>")});
        }
        page.line({TAB, QStringLiteral("<TH>Place/Status</TH>")});
        page.line({QStringLiteral("</TR>")});
    };
    for (const ItemRecord &item : ctx.items.rows) {
        if (item.ItemTable.compare(QLatin1String("Fam"), Qt::CaseInsensitive) != 0)
            continue;
        if (item.isPrivate() && privateHidden)
            continue;
        if (item.ItemKind.compare(QLatin1String("dp"), Qt::CaseInsensitive) == 0) {
            const QString date = dateCell(fam, famRow, item.ItemCode);
            const QString place = placeCell(fam, famRow, item.ItemCode);
            if (date == Blank && place == Blank)
                continue;
            openTable(true);
            writeFactRow(page, item.ItemLabel, date, place);
        } else if (item.ItemKind.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
            const platform::ado::Value v = fam.value(famRow, item.ItemCode);
            if (v.isNull())
                continue;
            openTable(false);
            // A relation has no date, so its value goes in the third column, under Place/Status,
            // and the date cell stays blank.
            writeFactRow(page, item.ItemLabel, Blank, htmlText(v.toString()));
        }
    }
    if (head)
        page.line({QStringLiteral("</TABLE>")});
}

void PersonalPage::children(qint32 famId)
{
    const FamilyTable &indi = ctx.family.Indi;
    bool table = false;
    for (int childRow : ctx.family.childrenByFamc(famId)) {
        if (!table) {
            page.line({QStringLiteral("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"0\">")});
            table = true;
        }
        // Set anew for each child, since the tests below read it. After the loop it keeps the last
        // child's state, so code that follows must not take it for the person's own.
        ctx.blnIsLiving = IsLiving(ctx, childRow);
        if (ctx.intHideLiving == 1 && ctx.blnIsLiving)
            continue;
        const qint32 child = indi.value(childRow, QStringLiteral("Id")).toInt();
        const bool son =
            indi.text(childRow, QStringLiteral("Sex")).compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
        page.line({QStringLiteral("<TR>")});
        page.line({TAB, QStringLiteral("<TD WIDTH=\"10%\"></TD>")});
        page.line({TAB, (son ? QStringLiteral("<TD WIDTH=\"10%\">Son:</TD>")
                             : QStringLiteral("<TD WIDTH=\"10%\">Daughter:</TD>"))});
        page.line({TAB, QStringLiteral("<TD WIDTH=\"35%\">"), personOrName(child, ctx.blnIsLiving),
                   QStringLiteral("</TD>")});
        const platform::ado::Value born = indi.value(childRow, QStringLiteral("BIRT_Date"));
        // A child who is not living shows the birth date in any case; a living one needs
        // birthPublic.
        if (!born.isNull() && (birthPublic || !ctx.blnIsLiving))
            page.line({TAB, QStringLiteral("<TD>Born: "), htmlText(ProperCase(born.toString())),
                       QStringLiteral("</TD>")});
        else
            page.line({TAB, QStringLiteral("<TD>&nbsp;</TD>")});
        page.line({QStringLiteral("</TR>")});
    }
    if (table)
        page.line({QStringLiteral("</TABLE>")});
}

void PersonalPage::contact(qint32 id)
{
    const int row = ctx.family.webAddrRow(id);
    if (row < 0)
        return;
    const FamilyTable &web = ctx.family.WebAddr;
    page.line({QStringLiteral("<BR><B>Contact Info:</B>")});
    page.line({Rule});
    page.line({QStringLiteral("<TABLE WIDTH=\"80%\" CELLPADDING=\"2\" CELLSPACING=\"0\">")});
    // The target is escaped for use inside quotes and the text for the page body. The extra piece
    // goes into the tag unescaped, so it must be markup, and it needs its own leading blank.
    const auto address = [&](const QString &label, const QString &target, const QString &text,
                             const QString &extra) {
        page.line({QStringLiteral("<TR>")});
        page.line({TAB, QStringLiteral("<TD>")});
        page.line({TAB, TAB, label});
        page.line({TAB, QStringLiteral("</TD>")});
        page.line({TAB, QStringLiteral("<TD>")});
        page.line({QStringLiteral("<A HREF=\""), htmlAttr(target), QStringLiteral("\""), extra,
                   QStringLiteral(">"), htmlText(text), QStringLiteral("</A>")});
        page.line({TAB, QStringLiteral("</TD>")});
        page.line({QStringLiteral("</TR>")});
    };
    for (const QString &column : {QStringLiteral("Email1"), QStringLiteral("Email2")}) {
        const QString mail = web.text(row, column);
        if (!mail.isEmpty())
            address(QStringLiteral("Email address:"), QStringLiteral("mailto:") + mail, mail, {});
    }
    const QString site = web.text(row, QStringLiteral("WebPage"));
    if (!site.isEmpty())
        address(QStringLiteral("Web address:"), QStringLiteral("http://") + site,
                QStringLiteral("http://") + site, QStringLiteral(" TARGET=\"_blank\""));
    page.line({QStringLiteral("</TABLE>")});
}

} // namespace

// Reads the index once and keeps what the pages ask most: ids, first positions and two facts about
// the chains. Rows added or moved afterwards are not seen, so a changed index needs a new reading.
SiteIndexRows::SiteIndexRows(const Recordset &rstSiteIndex)
{
    static std::atomic<quint64> readings{0};
    // Gives each reading a number of its own, even when made on several threads, by which
    // SiteEntryOf tells the kept entries of one reading from those of another.
    m_serial = ++readings;
    nameField = fieldIndex(rstSiteIndex, QStringLiteral("Name"));
    links2InfoField = fieldIndex(rstSiteIndex, QStringLiteral("Links2Info"));
    chainField = fieldIndex(rstSiteIndex, QStringLiteral("AncestorChain"));
    const int n = rstSiteIndex.recordCount();
    const int idField = fieldIndex(rstSiteIndex, QStringLiteral("IndiId"));
    m_ids.resize(size_t(n));
    // The extra slot at the end stays 0, so that the backward loop can look one row ahead from the
    // last row too.
    m_chainFrom.resize(size_t(n) + 1, 0);
    m_hasAncestors.resize(size_t(n), 0);
    for (int pos = 0; pos < n; ++pos) {
        m_ids[size_t(pos)] = rstSiteIndex.valueAt(pos, idField).toInt();
        // Keeps the lowest position of an id; a person's further rows are reached by walking on
        // from it.
        if (!m_first.contains(m_ids[size_t(pos)]))
            m_first.insert(m_ids[size_t(pos)], pos);
    }
    for (int pos = n - 1; pos >= 0; --pos) {
        const QString chain = textAt(rstSiteIndex, pos, chainField);
        // Tells whether this row or a later one, up to the end of the index, has a chain. Chains
        // "", "7|1", "" give true, true, false.
        m_chainFrom[size_t(pos)] = !chain.isEmpty() || m_chainFrom[size_t(pos) + 1];
        // A bar means at least two ids, the person and an ancestor. A tree head's single id has
        // none.
        m_hasAncestors[size_t(pos)] = chain.contains(u'|');
    }
}

// Gives the person's kept entry, or makes it from the first index row on first use. A person not
// in the index gives null, and nothing is kept for that answer.
const SiteEntry *SiteEntryOf(const BuildContext &ctx, Recordset &rstSiteIndex, const SiteIndexRows &rows,
                             qint32 id)
{
    // Must come before the lookup, so that the search is made under the serial of the reading in
    // hand.
    ctx.siteEntries.useReading(rows.serial());
    if (const SiteEntry *made = ctx.siteEntries.find(id))
        return made;
    const int pos = rows.first(id);
    if (pos < 0)
        return nullptr;
    SiteEntry entry;
    // The name is plain text and is escaped once here. The Links2Info column is markup already and
    // goes in unchanged.
    appendHtmlText(entry.name, textAt(rstSiteIndex, pos, rows.nameField));
    entry.links2Info = textAt(rstSiteIndex, pos, rows.links2InfoField);
    // Moves the recordset's cursor to the row the tree links are made from. This happens just when
    // an entry is made, so callers should not count on where the cursor stands afterwards.
    SiteIndexRows::moveTo(rstSiteIndex, pos);
    entry.treeLinks = GetTreeLinksAt(id, rstSiteIndex, pos);
    entry.link.reserve(40 + entry.name.size() + entry.treeLinks.size() + entry.links2Info.size());
    entry.link += QLatin1String(" <A HREF=\"PersPage_");
    appendNumber(entry.link, id);
    entry.link += QLatin1String(".html\">");
    entry.link += entry.name;
    entry.link += QLatin1String("</A>&nbsp;");
    entry.link += entry.treeLinks;
    entry.link += entry.links2Info;
    return &ctx.siteEntries.insert(id, std::move(entry));
}

void CreatePersonalPage(BuildContext &ctx, qint32 lngIndiId, const platform::app::Folder &strFolder,
                        const QString &strTreeLinks, Recordset &rstSiteIndex, const SiteIndexRows &rows)
{
    // The page is built before its file is opened, so an error on the way leaves no file begun.
    PageText text;
    PersonalPage(ctx, rstSiteIndex, rows, text).write(lngIndiId, strTreeLinks);
    PageWriter page(strFolder, QStringLiteral("PersPage_%1.html").arg(lngIndiId));
    page.write(text.text());
    page.commit();
}

void CreatePersonalPage(BuildContext &ctx, qint32 lngIndiId, const platform::app::Folder &strFolder,
                        const QString &strTreeLinks, Recordset &rstSiteIndex)
{
    // Reads the whole index for a single page, under a new serial. A caller with many pages to
    // make should build the rows once and use the other overload.
    const SiteIndexRows rows(rstSiteIndex);
    CreatePersonalPage(ctx, lngIndiId, strFolder, strTreeLinks, rstSiteIndex, rows);
}

} // namespace site
