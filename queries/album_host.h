#pragma once

// What the query windows and the table export need of the main window. The
// main window implements it and hands it to the windows it opens, so that
// these windows never link against the main window's library.

#include "platform/ado/ado.h"

#include <QString>

class QWidget;

namespace queries {

class AlbumHost {
public:
    virtual ~AlbumHost() = default;

    // The main window itself: the hourglass is shown over it while a query
    // is handed back to run.
    virtual QWidget *window() = 0;

    // The saved queries, ordered by name; opened only by the main window.
    virtual platform::ado::Recordset &PicListQueries() = 0;
    // The picture list of the running query.
    virtual platform::ado::Recordset &PicList() = 0;

    // The name of the query to run or running ("" for none).
    virtual QString strQuery2Run() const = 0;
    virtual void setQuery2Run(const QString &name) = 0;
    // How many leading fields of the picture list are shown.
    virtual int intNumItems2Display() const = 0;

};

} // namespace queries
