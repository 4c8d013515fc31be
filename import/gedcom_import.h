#pragma once

// The GEDCOM import: replaces the genealogy of the open family file (Indi,
// Fam, Fam2Child, Spouse2Fam, SchemaIndi, SchemaFam) with the content of one
// GEDCOM file, and records the file and the time of the import in GenInfo.
// Spouse2Fam and Fam2Child also get the links the file writes on one side
// only: a family's HUSB or WIFE without the person's FAMS, a person's FAMC
// without the family's CHIL. A FAMS line to a family whose husband and wife
// are two others gets no row.
// All of it is one transaction: after a failure the family file is as it
// was. Progress goes to the shared progress window, failures to a message
// box through the prompt seam.

#include "platform/app/clock.h"
#include "store/work.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace import {

// Needs cnnFamilyFile open. closeNameIndex, when given, is called first, so
// that the index of names is read again from the new rows at its next use.
// True when the whole file was read and stored; False after a message.
bool ImportGedcom(const QString &strGedcomPath,
                  const QDateTime &importDate = platform::app::currentDateTime(),
                  const std::function<void()> &closeNameIndex = {});

// The same import, reporting to the report given and telling how it ended:
// Done after the whole file was stored (the message is the warning about
// what was left out, if any); Failed with the message the user was shown
// and, where there was one, the runtime error number.
store::WorkResult RunGedcomImport(const QString &strGedcomPath, const QDateTime &importDate,
                                  const std::function<void()> &closeNameIndex, store::WorkReport &report);

// A NAME value: the text before the first "/" is the given name, the text
// up to the next "/" the surname, the rest the suffix. Nothing is trimmed.
void SplitGedcomName(const QString &value, QString &givenName, QString &surname, QString &suffix);

// "BURI", "EDUC", "MIGR", "OCCU" or "RESI" when the label begins with it
// (ignoring case), else "".
QString StdTagForLabel(const QString &label);

} // namespace import
