#pragma once

// What only the main window's own steps set, for the tests that check what
// the window does while it is set: a fill of the gallery, a sort of the
// list, the loading of its names, a record being stored or cancelled.

#include "album/picture_list.h"
#include "album/record_panel.h"
#include "album/thumb_gallery.h"

namespace album {

class ThumbGalleryTestPeer {
public:
    static bool &filling(ThumbGallery &gallery) { return gallery.blnFillingThumbs; }
};

class PictureListTestPeer {
public:
    static bool &gridMove(PictureList &list) { return list.blnGridMove; }
    static bool &loadingPersons(PictureList &list) { return list.blnLoadingPersons; }
};

class RecordPanelTestPeer {
public:
    static bool &recordPending(RecordPanel &panel) { return panel.blnRecordPending; }
    static bool &cancelling(RecordPanel &panel) { return panel.blnCancelling; }
    // No picture file chosen yet in the record being added.
    static void forgetChosenFile(RecordPanel &panel)
    {
        panel.blnNewPicFile = false;
        panel.strTempPicPath.clear();
    }
};

} // namespace album
