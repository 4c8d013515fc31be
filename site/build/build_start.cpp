/*
 * Vets the rows of a stored setup and then turns them into the parameters of a build.
 * SetupRowFault and TreeRowFault run one shared check over a table of ranges each, and the first
 * value out of its range comes back as a fault that SetupValueMessage words for the user.
 * StartBuild checks no ranges itself: it reads through SetupNumber, which puts a fallback in place
 * of an empty or unreadable value, so the row checks belong before it.
 */
#include "site/build/build_start.h"

#include "platform/app/clock.h"
#include "store/session.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace site {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

// A whole number a column may hold, and whether it may be empty.
struct Range {
    const char *field;
    // Both ends belong to the range.
    qint64 lowest;
    qint64 highest;
    bool emptyAllowed;
    const char *text; // how the range is told; nullptr: "a whole number from lowest to highest"
};

constexpr qint64 Int16Min = std::numeric_limits<qint16>::min();
constexpr qint64 Int16Max = std::numeric_limits<qint16>::max();
constexpr qint64 Int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 Int32Max = std::numeric_limits<qint32>::max();

// The build's parameters; an empty one takes its default.
const Range SetupRanges[] = {
    {"MaxTotalGens", Int16Min, Int16Max, true, nullptr},
    {"HideLiving", Int16Min, Int16Max, true, nullptr},
    {"MaxPrivacyAge", Int16Min, Int16Max, true, nullptr},
    // A page shows a generation and the next at the least.
    {"MaxGenOnPage", 2, Int16Max, true, nullptr},
    {"PageStyle", 0, 1, true, "0 or 1"},
    {"CellFg", 0, 0xFFFFFF, true, nullptr},
    {"CellBg", 0, 0xFFFFFF, true, nullptr},
};

// The tree's parameters; its number names its pages and links its rows.
const Range TreeRanges[] = {
    {"TreeNumber", Int16Min, Int16Max, false, nullptr},
    {"IconNo", 1, 10, true, "empty or a whole number from 1 to 10"},
    {"TreeHeadId", Int32Min, Int32Max, true, nullptr},
};

// Null and blank text count as empty; a stored 0 does not, so it is checked as a number.
bool isEmpty(const platform::ado::Value &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// Reads a whole number whatever type the row holds it in, and gives nullopt instead of rounding: a
// real 12.0 gives 12 and 12.5 nothing, the text " 12 " gives 12 and the text "12.0" nothing.
std::optional<qint64> wholeNumber(const platform::ado::Value &value)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Well inside what a 64-bit number holds, so the cast below is exact.
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e15)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    // Turned down here so that bytes never reach the general conversion below, which could read
    // digits out of them.
    case QMetaType::QByteArray:
        return std::nullopt;
    default: {
        const qint64 n = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    }
}

// Text is put in quotes and numbers are not, so the user can tell the text "12" from the number
// 12, and blank text from a null.
QString shown(const platform::ado::Value &value)
{
    if (value.isNull())
        return QStringLiteral("empty");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("binary data");
    QString text = value.toString();
    if (value.typeId() != QMetaType::QString)
        return text;
    // A long text says no more than its beginning.
    constexpr int Longest = 40;
    if (text.size() > Longest)
        text = text.left(Longest) + QStringLiteral("...");
    return u'"' + text + u'"';
}

// Walks the table in its order and stops at the first misfit, so the order of the rows decides
// which of several faults is told.
std::optional<SetupValueFault> fault(const platform::ado::Recordset &rst, const Range *begin,
                                     const Range *end)
{
    for (const Range *range = begin; range != end; ++range) {
        const QString field = QLatin1String(range->field);
        // A column the recordset lacks is passed over, even one that may not be empty.
        if (!rst.hasField(field))
            continue;
        const platform::ado::Value value = rst.value(field);
        if (isEmpty(value) && range->emptyAllowed)
            continue;
        // An empty value gets this far only where a number is required; it has no number, so it
        // fails the test below and is told as a fault.
        const std::optional<qint64> n = isEmpty(value) ? std::nullopt : wholeNumber(value);
        if (n && *n >= range->lowest && *n <= range->highest)
            continue;
        SetupValueFault out;
        out.strField = field;
        out.strValue = shown(value);
        // For MaxGenOnPage this gives "a whole number from 2 to 32767".
        out.strRange =
            range->text
                ? QLatin1String(range->text)
                : QStringLiteral("a whole number from %1 to %2").arg(range->lowest).arg(range->highest);
        return out;
    }
    return std::nullopt;
}

} // namespace

int SetupNumber(const Recordset &setup, const QString &column, int fallback)
{
    const platform::ado::Value value = setup.value(column);
    if (isEmpty(value))
        return fallback;
    // Only a checked row comes here; the clamp keeps anything else defined.
    const qint64 n = wholeNumber(value).value_or(fallback);
    // Clamped before the narrowing to int: 3000000000 becomes 2147483647 and does not wrap to a
    // negative number.
    return int(qBound<qint64>(Int32Min, n, Int32Max));
}

std::optional<SetupValueFault> SetupRowFault(const Recordset &setup)
{
    return fault(setup, std::begin(SetupRanges), std::end(SetupRanges));
}

std::optional<SetupValueFault> TreeRowFault(const Recordset &tree)
{
    std::optional<SetupValueFault> found = fault(tree, std::begin(TreeRanges), std::end(TreeRanges));
    if (found) {
        found->strTree = tree.value(QStringLiteral("TreeHeadName")).toString().trimmed();
        // The name must not stay empty, since SetupValueMessage takes an empty strTree for a fault
        // in the setup's own row.
        if (found->strTree.isEmpty())
            found->strTree = QStringLiteral("(no name)");
    }
    return found;
}

QString SetupValueMessage(const QString &setupName, const SetupValueFault &fault)
{
    const QString field = fault.strTree.isEmpty() ? QStringLiteral("its ") + fault.strField
                                                  : QStringLiteral("the ") + fault.strField +
                                                        QStringLiteral(" of its tree of ") + fault.strTree;
    // Joined piece by piece, not through arg(), so a "%1" inside a stored name or value stays as
    // it is. A PageStyle of 3 ends as "its PageStyle is 3, and it must be 0 or 1."
    return QStringLiteral("The setup ") + setupName + QStringLiteral(" cannot be built: ") + field +
           QStringLiteral(" is ") + fault.strValue + QStringLiteral(", and it must be ") + fault.strRange +
           QStringLiteral(".");
}

// Takes the bytes from the lowest up: 0x0080FF has red FF, green 80 and blue 00, and gives
// "FF8000". Bits above the third byte are dropped.
QString ColorHex(qint64 color)
{
    const int red = int(color & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    const int blue = int((color >> 16) & 0xFF);
    return QStringLiteral("%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void StartBuild(BuildContext &ctx, const QString &setupName, const std::optional<ItemList> &items)
{
    ctx.intCurrentYear = platform::app::currentDate().year();

    Recordset setup;
    // The name is bound as a parameter, so a quote in it cannot break the statement.
    setup.open(QStringLiteral("SELECT * FROM WebSiteInfo WHERE SetupName = ?"),
               store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
               {setupName});
    // With no row of that name this raises the 3021, before ctx takes anything from the setup.
    setup.moveFirst();
    ctx.strSetupName = setupName;
    ctx.intMaxGenOnPage = SetupNumber(setup, QStringLiteral("MaxGenOnPage"), 4);
    ctx.intMaxTotalGens = SetupNumber(setup, QStringLiteral("MaxTotalGens"), 99);
    ctx.intMaxPrivacyAge = SetupNumber(setup, QStringLiteral("MaxPrivacyAge"), 90);
    ctx.intHideLiving = SetupNumber(setup, QStringLiteral("HideLiving"), 0);
    // SetupRanges has no entry for PersPages, so text that is no number passes the row check and
    // counts here as 0, which is off.
    ctx.blnPersPages = SetupNumber(setup, QStringLiteral("PersPages"), 0) != 0;
    ctx.strCellFgHex = ColorHex(SetupNumber(setup, QStringLiteral("CellFg"), 0));
    ctx.strCellBgHex = ColorHex(SetupNumber(setup, QStringLiteral("CellBg"), 0));
    ctx.strOutputFolder = setup.value(QStringLiteral("WebPageFolder")).toString();
    setup.close();

    // A list that is given but empty still counts as given; only nullopt reads the stored items.
    ctx.items = items ? *items : ItemListForBuild(setupName);
    // Has to follow the line above, because the items decide which columns of the family are
    // loaded.
    ctx.family.load(store::session().cnnFamilyFile, SiteFamilyColumns(ctx.items));
}

} // namespace site
