#pragma once

// Thumbnail galleries: pages of 24 thumbnails in rows of 8, each leading to
// its picture page, with a line of page links when there is more than one
// page. The caller walks its pictures in order and hands each to
// AddThumbToGallery with its position.

#include "platform/ado/ado.h"
#include "site/trees/page_writer.h"

#include <QString>

#include <memory>

namespace site {

constexpr int ThumbsPerPage = 24;
constexpr int ThumbsPerRow = 8;
// The owner of the gallery of all pictures.
constexpr qint32 AllPicturesOwner = -1;

// The gallery page being written; empty between pages. The caller keeps it
// from the first picture to the last.
struct GalleryStream {
    std::unique_ptr<PageWriter> page;
};

// The columns of an AlbumTOC row the gallery reads; the thumbnail's bytes
// are read only when its file is still to be written.
struct GalleryPicture {
    qint32 PicId = 0;
    platform::ado::Value Title;
};

// "Thumbs_All_" or "Thumbs_{ownerId}_" + page + ".html".
QString GalleryPageName(qint32 ownerId, int page);

// Adds the picture at position (from 1) of a list of recordCount pictures
// to the gallery of ownerId (AllPicturesOwner or a person's id); ownerName,
// plain text, names the person in the caption. Opens a page from the
// template html/thumbgalltop.html at the first picture of a page, commits
// it after its last, and writes "Thumb_{PicId}.bmp" from the record when
// the file is missing. Errors (a missing template, a file that cannot be
// written) are thrown; the page being written is then dropped.
void AddThumbToGallery(const platform::app::Folder &strFolder, GalleryStream &gallery,
                       const GalleryPicture &picture, int position, int recordCount, qint32 ownerId,
                       const QString &ownerName);

} // namespace site
