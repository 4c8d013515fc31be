/*
 * Creates the shared recordsets during static initialisation, so static initialisers in other
 * files must not rely on them; a closed one counts as 0 records.
 */
#include "album/shared.h"

namespace album {

const std::shared_ptr<platform::ado::Recordset> rstAlbumTOC = std::make_shared<platform::ado::Recordset>();
const std::shared_ptr<platform::ado::Recordset> rstPicListQueries =
    std::make_shared<platform::ado::Recordset>();
const std::shared_ptr<platform::ado::Recordset> rstPic2Person = std::make_shared<platform::ado::Recordset>();

int RecordsOf(const platform::ado::Recordset &rst)
{
    return rst.isOpen() ? rst.recordCount() : 0;
}

} // namespace album
