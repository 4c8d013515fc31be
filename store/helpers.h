#pragma once

// Small procedures used all over the program. None keeps state or reports
// anything; every error goes to the caller.

#include "platform/ado/ado.h"

#include <QString>
#include <QVariant>

namespace store {

// The smaller or larger of two values: numbers by value, texts ignoring case.
// MinInt and MaxInt round the result to a whole number (halves to even).
qint32 MinInt(const QVariant &a, const QVariant &b);
qint32 MaxInt(const QVariant &a, const QVariant &b);
QVariant MinVar(const QVariant &a, const QVariant &b);
QVariant MaxVar(const QVariant &a, const QVariant &b);

// folder: up to and including the last "/" ("" when there is none);
// fileName: the rest.
void SplitPath(const QString &fullPath, QString &folder, QString &fileName);

// Waits while letting pending window events run.
void Pause(double seconds);

// Deletes every record the recordset shows, the last first. On a batch
// recordset the deletions stay pending until the batch is sent.
void DeleteAllRecords(platform::ado::Recordset &rst);

// Whether a row holds the name in the text field, ignoring case; the name
// is matched as a value (an apostrophe is an ordinary character). The
// current row stays current. False for a closed or empty recordset.
bool NameInUse(platform::ado::Recordset &rst, const QString &field, const QString &name);

// Creates every missing folder of the path, from the top down. The folders
// made before an error stay; the error goes to the caller (76 when a level
// cannot be reached).
void CreateFolderPath(const QString &path);

} // namespace store
