/*
 * Turns rows of the family tables into the texts that the tree and personal pages show.
 * GetIndiTreeTexts and GetSpouseTreeTexts walk the chosen items in order, ask of each whether it
 * may show, and append name parts to one text and events or relations to another. IsLiving settles
 * the privacy state: the spouse's texts call it themselves, while a person's texts rely on
 * ctx.blnIsLiving as the caller set it.
 */
#include "site/trees/person_texts.h"

#include "platform/app/error.h"
#include "site/trees/escape.h"

namespace site {

namespace {

const QString Indi = QStringLiteral("Indi");
const QString Fam = QStringLiteral("Fam");
const QString Fam2Child = QStringLiteral("Fam2Child");
// The kinds of item: a part of the name, a pair of _Date and _Place columns, and a value read from
// a single column.
const QString NameKind = QStringLiteral("n");
const QString DatePlaceKind = QStringLiteral("dp");
const QString RelationKind = QStringLiteral("r");

bool isNameItem(const ItemRecord &item)
{
    return item.is(NameKind, Indi);
}

// " " + before + value + after for a name part with a value, else nothing.
void addNamePart(QString &name, const ItemRecord &item, const FamilyTable &indi, int row)
{
    const QString value = indi.text(row, item.ItemCode);
    if (value.isEmpty())
        return;
    name += QLatin1Char(' ');
    name += item.TextBeforeItem;
    name += value;
    name += item.TextAfterItem;
}

// Keeps an item twice: in the run, after a blank, and in the list without it, so that a caller can
// take the items singly. An empty text leaves both as they were.
void addItem(PersonTexts &texts, const QString &itemText)
{
    if (itemText.isEmpty())
        return;
    texts.strItemText += QLatin1Char(' ');
    texts.strItemText += itemText;
    texts.colItemTexts << itemText;
}

// Accepts 0 to 9 alone, so digits of other scripts do not pass for a year.
bool isFourDigits(QStringView text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QString ProperCase(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString out;
    out.reserve(text.size() + 2);
    // Dates are plain ASCII nearly always: letters change case one by one.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        // Each piece between blanks, an empty one too, follows a blank.
        out += QLatin1Char(' ');
        // True at the start of a piece. "abt  1905" with two blanks gives " Abt  1905": the inner
        // blanks stay, and a digit at the start uses up the capital, so "1ST" becomes "1st".
        bool first = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == ' ') {
                out += QLatin1Char(' ');
                first = true;
                continue;
            }
            if (first && u >= 'a' && u <= 'z')
                out += QChar(u - 'a' + 'A');
            else if (!first && u >= 'A' && u <= 'Z')
                out += QChar(u - 'A' + 'a');
            else
                out += c;
            first = false;
        }
        return out;
    }
    // Case changes outside ASCII can alter the length, as sharp s becomes SS, so whole strings are
    // converted here instead of single letters.
    for (const QString &piece : text.split(u' ')) {
        out += QLatin1Char(' ');
        if (!piece.isEmpty())
            out += piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return out;
}

QString BuildAncestorChain(const QList<qint32> &stack)
{
    QString chain;
    chain.reserve(stack.size() * 8);
    // Walks the stack backwards: 1, 5, 12 gives "12|5|1". A tree head alone gives its id without a
    // bar.
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        if (!chain.isEmpty())
            chain += QLatin1Char('|');
        appendNumber(chain, stack.at(i));
    }
    return chain;
}

QString IndexName(const FamilyTable &indi, int row)
{
    const QString surname = indi.text(row, QStringLiteral("Surname"));
    const QString given = indi.text(row, QStringLiteral("GivenName"));
    const QString suffix = indi.text(row, QStringLiteral("Suffix"));
    const QString title = indi.text(row, QStringLiteral("Title"));
    QString name;
    // The 5 covers the separators: two commas with blanks and the blank before the suffix. The
    // first comma is written even without a surname, so a lone given name Anna reads ", Anna".
    name.reserve(surname.size() + given.size() + suffix.size() + title.size() + 5);
    name += surname;
    name += QLatin1String(", ");
    name += given;
    if (!suffix.isEmpty()) {
        name += QLatin1Char(' ');
        name += suffix;
    }
    if (!title.isEmpty()) {
        name += QLatin1String(", ");
        name += title;
    }
    return name;
}

QString DatePlaceText(const ItemRecord &item, const FamilyTable &table, int row)
{
    const QString date = ProperCase(table.text(row, item.ItemCode + QStringLiteral("_Date")));
    const QString place = table.text(row, item.ItemCode + QStringLiteral("_Place"));
    if (date.isEmpty() && place.isEmpty())
        return {};
    QString text = item.TextBeforeItem;
    // ProperCase has already put a blank before the date, so two blanks follow the before-text.
    // With a place alone there is one, as in "Born in Boston".
    if (!date.isEmpty())
        text += QLatin1Char(' ') + date;
    if (!place.isEmpty())
        text += QLatin1Char(' ') + item.TextBeforePlace + QLatin1Char(' ') + place;
    return text + item.TextAfterItem;
}

QString ValueText(const ItemRecord &item, const Value &value)
{
    if (value.isNull())
        return {};
    return item.TextBeforeItem + QLatin1Char(' ') + value.toString() + item.TextAfterItem;
}

bool IsLiving(const BuildContext &ctx, int indiRow)
{
    const FamilyTable &indi = ctx.family.Indi;
    const auto cell = [&](const QString &name) -> const Value & {
        return indi.value(indiRow, indi.requireColumn(name));
    };
    if (!cell(QStringLiteral("DEAT_Place")).isNull() || !cell(QStringLiteral("DEAT_Date")).isNull())
        return false;
    const Value &born = cell(QStringLiteral("BIRT_Date"));
    if (born.isNull())
        return false;
    const QString birth = born.toString();
    // Takes the last four characters, so "12 JAN 905" yields " 905", fails the digit test and
    // counts as not living.
    const QStringView year = QStringView(birth).right(4);
    if (!isFourDigits(year))
        return false;
    // The limit year itself still counts as living: in 2000 with an age of 100, a birth in 1900 is
    // living and one in 1899 is not.
    return ctx.intCurrentYear <= year.toInt() + ctx.intMaxPrivacyAge;
}

PersonTexts GetIndiTreeTexts(const BuildContext &ctx, int indiRow)
{
    PersonTexts texts;
    const FamilyTable &indi = ctx.family.Indi;
    for (const ItemRecord &item : ctx.items.rows) {
        if (!item.qualifies(ctx.blnIsLiving))
            continue;
        if (isNameItem(item)) {
            addNamePart(texts.strNameText, item, indi, indiRow);
        } else if (item.is(DatePlaceKind, Indi)) {
            addItem(texts, DatePlaceText(item, indi, indiRow));
        } else if (item.is(RelationKind, Fam2Child)) {
            // Relations to the parents sit in the child's Fam2Child record, not in the person's
            // row. With several such records the first one is used, and a Null value adds nothing.
            const qint64 id = indi.value(indiRow, QStringLiteral("Id")).toLongLong();
            const family::RowList rows = ctx.family.parentRowsOf(id);
            if (!rows.isEmpty())
                addItem(texts, ValueText(item, ctx.family.Fam2Child.value(rows.first(), item.ItemCode)));
        }
    }
    texts.strIndexName = IndexName(indi, indiRow);
    return texts;
}

SpouseTexts GetSpouseTreeTexts(const BuildContext &ctx, int intSpouseCode, int famRow)
{
    SpouseTexts texts;
    const FamilyTable &indi = ctx.family.Indi;
    const FamilyTable &fam = ctx.family.Fam;
    const Value spouse =
        fam.value(famRow, intSpouseCode == 3 ? QStringLiteral("WifeId") : QStringLiteral("HusbandId"));
    bool living = false;
    if (!spouse.isNull()) {
        texts.spouseRow = ctx.family.indiRow(spouse.toLongLong());
        texts.lngSpouseId = indi.value(texts.spouseRow, QStringLiteral("Id")).toInt();
        living = IsLiving(ctx, texts.spouseRow);
    }
    // Without a spouse the loop still runs, because the family's own events do not depend on one;
    // name parts and personal events are passed over.
    for (const ItemRecord &item : ctx.items.rows) {
        if (!item.qualifies(living))
            continue;
        if (isNameItem(item)) {
            if (texts.spouseRow >= 0)
                addNamePart(texts.strNameText, item, indi, texts.spouseRow);
        } else if (item.ItemKind.compare(DatePlaceKind, Qt::CaseInsensitive) == 0) {
            if (item.is(DatePlaceKind, Indi)) {
                if (texts.spouseRow >= 0)
                    addItem(texts, DatePlaceText(item, indi, texts.spouseRow));
            } else if (item.is(DatePlaceKind, Fam) && (!item.isPrivate() || !ctx.blnIsLiving)) {
                addItem(texts, DatePlaceText(item, fam, famRow));
            }
        }
    }
    // Without a spouse there is nobody to index.
    if (texts.spouseRow >= 0)
        texts.strIndexName = IndexName(indi, texts.spouseRow);
    return texts;
}

} // namespace site
