#pragma once

// The recordsets of the main window that other parts of the program read:
// the picture list and the saved queries. One object each for the whole run;
// they are opened and closed, never replaced.

#include "platform/ado/ado.h"

#include <memory>

namespace album {

extern const std::shared_ptr<platform::ado::Recordset> rstAlbumTOC;
extern const std::shared_ptr<platform::ado::Recordset> rstPicListQueries;
// The names shown in the current picture, opened again at every move of
// the picture list; batch-optimistic, stored by Apply.
extern const std::shared_ptr<platform::ado::Recordset> rstPic2Person;

// The number of records of an open recordset; 0 when it is closed.
int RecordsOf(const platform::ado::Recordset &rst);

} // namespace album
