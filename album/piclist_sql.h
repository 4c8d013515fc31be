#pragma once

// Turns a saved picture-list query into the SELECT that the picture list is
// opened on, and collects the person filter's relatives into UniqueIds.

#include "platform/ado/ado.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace album {

// The statement with the values it needs: every value that comes from the
// query row travels in params (one per "?", in order), never in the text.
// The first shownColumns fields of the result are the query's shown columns.
struct PicListSql {
    QString sql;
    QList<QVariant> params;
    int shownColumns = 0;
};

// The list is always read from AlbumTOC alone, so it stays updatable.
// strQueryName names the saved query; when no query of that name exists the
// first saved query is used, the user is told, and strQueryName then names
// that one. A person filter re-creates and fills UniqueIds. Every database
// error goes to the caller.
PicListSql BuildPicListSQL(QString &strQueryName);

// Moves queries (open on PicListQueries) to the query named strQueryName,
// compared as a value. When there is none it moves to the first row, tells
// the user (unless strQueryName is empty: no query was chosen yet), and
// strQueryName then names that query.
void FindPicListQuery(platform::ado::Recordset &queries, QString &strQueryName);

// rstIds: an open, updatable recordset on "SELECT Id FROM UniqueIds". Adds,
// stored at once, every ancestor (descendant) of the person that the table
// does not hold yet. Each person is visited once, so loops in the family
// data end.
void GetAncIds(platform::ado::Recordset &rstIds, qint32 lngIndiId);
void GetDescIds(platform::ado::Recordset &rstIds, qint32 lngIndiId);

} // namespace album
