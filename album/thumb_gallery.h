#pragma once

// The thumbnail gallery in the list area: a strip of thumbnails drawn from
// a copy of the picture list, the selected one framed in step with the
// list's record, and a click or a key on the strip moving the list.

#include "platform/ado/ado.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <memory>

namespace Ui {
class frmAlbum;
}

namespace album {

class frmAlbum;

class ThumbGallery {
public:
    ThumbGallery(frmAlbum &album, Ui::frmAlbum &form);

    void connectControls();

    void FillThumbGallery();
    // Fills the gallery again and selects the current record's thumbnail.
    void RefillThumbGallery();
    void SelectThumb();
    void vsbSlice_Change(int value);
    void picSlice_KeyDown(int keyCode);
    void picSlice_MouseDown(QPoint position);
    void picSlice_DblClick();

    // The list closes: the gallery's copy of it goes.
    void ListClosed() { m_thumbCopy.reset(); }
    // The thumbnails no longer show the pictures.
    void Outdated() { blnThumbsLoaded = false; }
    // The list moved to the record: its thumbnail is framed, unless a
    // thumbnail's own click or key moved it.
    void FollowRecord(platform::ado::Bookmark bookmark);

    bool thumbsLoaded() const { return blnThumbsLoaded; }
    bool fillingThumbs() const { return blnFillingThumbs; }
    bool thumbHit() const { return blnThumbHit; }
    bool thumbClicked() const { return blnThumbClicked; }
    int selectedThumb() const { return intSelThumb; }
    int thumbsPerRow() const { return intThumbsPerRow; }
    // Thumbnail k (from 1) shows the record of bookmark k - 1.
    const QList<platform::ado::Bookmark> &thumbBookmarks() const { return avarThumbBookmarks; }
    // 0 for a record without a thumbnail.
    int thumbOf(platform::ado::Bookmark bookmark) const { return dicThumbIndex.value(bookmark, 0); }

private:
    // Tests hold the filling flag to check that the list ignores the moves.
    friend class ThumbGalleryTestPeer;

    frmAlbum &m_album;
    Ui::frmAlbum &f;

    bool blnThumbsLoaded = false;
    bool blnThumbClicked = false;
    int lngMaxThumbWidth = 0;
    int lngMaxThumbHeight = 0;
    int intThumbsPerRow = 0;
    QList<platform::ado::Bookmark> avarThumbBookmarks;
    QHash<platform::ado::Bookmark, int> dicThumbIndex;
    int intSelThumb = 0;
    int intPrevSelThumb = 0;
    bool blnFillingThumbs = false;
    bool blnThumbHit = false;
    std::shared_ptr<platform::ado::Recordset> m_thumbCopy;
};

} // namespace album
