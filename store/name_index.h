#pragma once

// The index of names: every individual of the open family file, sorted by
// name, read-only. Opened on first need and kept while the file stays open;
// closing or replacing the shared connection closes it, and so does the
// GEDCOM import before it replaces the individuals. The person picker hands
// its answer back through lngSelIndiId and strSelIndiName. The index is
// session().rstIndex.

#include "platform/ado/ado.h"
#include "store/session.h"

#include <QString>

#include <memory>

namespace store {

// True while OpenNameIndex opens the index; the index windows ignore the
// moves it makes.
extern bool blnLoadingIndex;
// The person picked: -1 and "" after a Cancel.
extern qint32 lngSelIndiId;
extern QString strSelIndiName;

// The command text of the index: Id, FullName, BIRT_Date, DEAT_Date,
// Address, Phone, in this order.
QString NameIndexSql();
// " ORDER BY" surname, given name and suffix, each ignoring case.
QString NameOrderSql();

// Opens rstIndex on the shared connection; true when it holds at least one
// row, otherwise it is closed again. Errors of the open reach the caller.
bool OpenNameIndex();
// Closes rstIndex when it is open.
void CloseNameIndex();

// The searches of the index windows: FullName starting with or containing
// the text. The text is matched as typed (no character of it is a wildcard),
// without regard to case.
enum class NamePattern { StartsWith, Contains };
platform::ado::Criterion FullNameCriterion(NamePattern pattern, const QString &text);
// The text with its first blank doubled: a person without title has two
// blanks after the comma of the full name.
QString DoubleFirstBlank(const QString &text);

} // namespace store
