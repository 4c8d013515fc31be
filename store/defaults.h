#pragma once

// The rows a new family file starts with, and the first values of a query,
// a setup or a tree that the user makes later. The Set... procedures fill
// the current row of a recordset the caller has moved to a new row, and
// leave storing or dropping it to the caller. None handles an error.

#include "platform/ado/ado.h"

#include <QString>
#include <QStringList>

namespace store {

// Adds GenInfo's one row with the running program's version.
void AddVersionRecord(const std::shared_ptr<platform::ado::Connection> &connection);

void SetDefaultQueryFields(platform::ado::Recordset &rst, const QString &queryName);
// Includes the emblem "graphics/tree.gif" beside the program, when it is there.
void SetDefaultSetupFields(platform::ado::Recordset &rst, const QString &setupName);
// Adds the five name items of a setup, each with AddNew and Update; on a
// batch recordset they stay pending until the caller's batch update.
void AddDefaultSelectedItems(platform::ado::Recordset &rst, const QString &setupName);
void SetDefaultTreeHeadFields(platform::ado::Recordset &rst, const QString &setupName);

// The item records AddDefaultSelectedItems stores, in order: nine fields
// joined by TAB.
QStringList DefaultItemValues();

} // namespace store
