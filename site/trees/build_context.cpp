/*
 * Gives the page writers a tree's icon file name and a page template's text, and names the family
 * columns to hold in memory for a site. The three functions do not call each other. Only the
 * template lookup keeps state: it fills the context's mutable cache, so it also works through a
 * read-only context.
 */
#include "site/trees/build_context.h"

#include "platform/app/program.h"
#include "site/trees/template_fill.h"

namespace site {

QString TreeIconFile(int iconNo)
{
    if (iconNo == NoIconNo)
        return QStringLiteral("graphics/icons_tree_.gif");
    const int n = iconNo - 1;
    // IconNo 1 gives "00" and 100 gives "99"; beyond that the number is written as it is, so 101
    // gives "100".
    if (n < 0 || n > 99)
        return QStringLiteral("graphics/icons_tree_%1.gif").arg(n, 2, 10, QLatin1Char('0'));
    const char digits[] = {char('0' + n / 10), char('0' + n % 10)};
    QString file = QStringLiteral("graphics/icons_tree_");
    // Two digits and the four characters of ".gif".
    file.reserve(file.size() + 6);
    file += QLatin1StringView(digits, 2);
    file += QLatin1String(".gif");
    return file;
}

// The reference points into the hash, and adding another template may move its entries, so use it
// before asking for a different name.
const QString &PageTemplate(const BuildContext &ctx, const QString &name)
{
    if (const auto it = ctx.templates.constFind(name); it != ctx.templates.constEnd())
        return *it;
    return *ctx.templates.insert(
        name, ReadTemplate(platform::app::programFolder() + QStringLiteral("/html/") + name));
}

FamilyColumns SiteFamilyColumns(const ItemList &items)
{
    FamilyColumns columns;
    columns.Indi = {QStringLiteral("Id"),        QStringLiteral("FAMC"),      QStringLiteral("PageOwnerId"),
                    QStringLiteral("Surname"),   QStringLiteral("GivenName"), QStringLiteral("Suffix"),
                    QStringLiteral("Title"),     QStringLiteral("Sex"),       QStringLiteral("BIRT_Date"),
                    QStringLiteral("DEAT_Date"), QStringLiteral("DEAT_Place")};
    columns.Fam = {QStringLiteral("Id"), QStringLiteral("HusbandId"), QStringLiteral("WifeId"),
                   QStringLiteral("_MSTAT")};
    columns.Fam2Child = {QStringLiteral("FamId"), QStringLiteral("ChildId"), QStringLiteral("_FREL"),
                         QStringLiteral("_MREL")};
    // An item is read from the table it names: a name or a value under its
    // code, a date and a place under the code's _Date and _Place.
    for (const ItemRecord &item : items.rows) {
        // Stays null for an item of another table, which then adds no column.
        QStringList *table = nullptr;
        if (item.ItemTable.compare(QLatin1String("Indi"), Qt::CaseInsensitive) == 0)
            table = &columns.Indi;
        else if (item.ItemTable.compare(QLatin1String("Fam"), Qt::CaseInsensitive) == 0)
            table = &columns.Fam;
        else if (item.ItemTable.compare(QLatin1String("Fam2Child"), Qt::CaseInsensitive) == 0)
            table = &columns.Fam2Child;
        // An item BIRT of Indi adds BIRT, BIRT_Date and BIRT_Place; BIRT_Date is then listed
        // twice, as repeats are not removed here.
        if (!table || item.ItemCode.isEmpty())
            continue;
        *table << item.ItemCode << item.ItemCode + QStringLiteral("_Date")
               << item.ItemCode + QStringLiteral("_Place");
    }
    // Spouse2Fam, WebAddr and Pic2Person are narrow: read whole.
    return columns;
}

} // namespace site
