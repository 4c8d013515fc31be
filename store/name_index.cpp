/*
 * Builds the query for the list of names, opens it on the session's rstIndex and supplies the
 * search helpers for its FullName column. OpenNameIndex takes its text from NameIndexSql, which
 * appends the order from NameOrderSql.
 */
#include "store/name_index.h"

#include "platform/ui/hourglass.h"
#include "store/session.h"

namespace store {

using namespace platform::ado;

bool blnLoadingIndex = false;
qint32 lngSelIndiId = -1;
QString strSelIndiName;

namespace {

// The flag goes down on every way out, also when the open fails.
class LoadingIndex {
public:
    LoadingIndex() { blnLoadingIndex = true; }
    ~LoadingIndex() { blnLoadingIndex = false; }
    LoadingIndex(const LoadingIndex &) = delete;
    LoadingIndex &operator=(const LoadingIndex &) = delete;
};

} // namespace

// Surname Berg and given name Anna without title or suffix give "Berg,  Anna ", with two blanks
// after the comma and one at the end.
QString NameIndexSql()
{
    // A part without a value adds nothing, but its separators stay.
    return QStringLiteral("SELECT Id, coalesce(Surname, '') || ', ' || coalesce(Title, '') || ' ' || "
                          "coalesce(GivenName, '') || ' ' || coalesce(Suffix, '') AS FullName, "
                          "BIRT_Date, DEAT_Date, Address, Phone FROM Indi") +
           NameOrderSql();
}

QString NameOrderSql()
{
    return QStringLiteral(
        " ORDER BY Surname COLLATE KVTEXT, GivenName COLLATE KVTEXT, Suffix COLLATE KVTEXT");
}

bool OpenNameIndex()
{
    platform::ScreenHourglass hourglass;
    LoadingIndex loading;
    session().rstIndex->open(NameIndexSql(), session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
                             Source::Text);
    if (session().rstIndex->recordCount() > 0)
        return true;
    // An empty result is closed again, so after a normal return an open rstIndex had at least one
    // row.
    session().rstIndex->close();
    return false;
}

void CloseNameIndex()
{
    if (session().rstIndex->isOpen())
        session().rstIndex->close();
}

Criterion FullNameCriterion(NamePattern pattern, const QString &text)
{
    const QString field = QStringLiteral("FullName");
    return pattern == NamePattern::StartsWith ? Criterion::startsWith(field, text)
                                              : Criterion::contains(field, text);
}

QString DoubleFirstBlank(const QString &text)
{
    QString doubled = text;
    // "Berg, Anna" becomes "Berg,  Anna", which matches a full name without a title. Text without
    // a blank comes back unchanged.
    const qsizetype blank = doubled.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        doubled.insert(blank, QLatin1Char(' '));
    return doubled;
}

} // namespace store
