#include "album/frmAlbum.h"

namespace album {

// The picture list itself (the saved query, its SQL, the grid's columns and
// the gallery) is built on this; until then the commands follow the empty
// list.
void frmAlbum::RunPicListQuery()
{
    EnableUpperHalf();
}

} // namespace album
