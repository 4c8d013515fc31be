// The File menu's import of an album of the older product.

#include "album/frmAlbum.h"

#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "import/windows/frmImpPreV2Album.h"
#include "import/oldalbum.h"
#include "platform/forms/ui.h"

namespace album {

namespace {

// What the import needs of this window.
class OldAlbumHost final : public import::OldAlbumHost {
public:
    explicit OldAlbumHost(frmAlbum &album) : m_album(album) {}

    platform::ado::Recordset &pictureList() override { return *rstAlbumTOC; }

    // The grid follows every new record at once; the gallery, which is
    // filled in one piece, once the import has ended.
    void refreshPictureList() override
    {
        m_album.form()->dtgTOC->viewport()->update();
        m_listChanged = true;
    }
    bool listChanged() const { return m_listChanged; }

private:
    frmAlbum &m_album;
    bool m_listChanged = false;
};

} // namespace

void frmAlbum::mnuPreV2_Click()
{
    OldAlbumHost host(*this);
    try {
        import::ShowImpPreV2Album(host, this);
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
    if (host.listChanged()) {
        try {
            RefillThumbGallery();
        } catch (const platform::Error &e) {
            platform::MsgBox(e.description());
        }
    }
    EnableUpperHalf();
}

} // namespace album
