#pragma once

// The picture half of the site: every picture's file "Pic{PicId}.{PicType}"
// and page "PicPage{PicId}.html" with the names of the persons in it and
// their rectangles or the arrow, the list "ListOfPics.html", and the
// gallery of all pictures.

#include "platform/ado/ado.h"
#include "site/trees/build_context.h"
#include "site/trees/personal.h"

#include <QString>

namespace site {

// Where the names of a picture are looked up.
struct PicNameSources {
    const BuildContext &ctx;
    platform::ado::Recordset &rstSiteIndex;
    const SiteIndexRows &rows;
};

// One name of a picture: its row of ctx.family.Pic2Person and its
// position (from 1) in the picture's list of names.
struct PicName {
    int row = -1;
    int position = 0;
};

struct PicPersonInfo {
    QString strName;      // plain text
    QString strKey;       // the IndiId, or "T" + position
    QString strTreeLinks; // markup; "" for a name not on the site
};

PicPersonInfo GetPicPersonInfo(const PicNameSources &src, const PicName &name);
// A line break, four tabs and the name, linked to the personal page when
// the person is on the site and the setup has personal pages.
QString PicPersonLink(const PicNameSources &src, const PicName &name, PicPersonInfo *info = nullptr);
// A cell of the names table above the picture.
QString PicPersonCell(const PicNameSources &src, const PicName &name, bool blnRectangle);
// A paragraph of the names column left of the picture.
QString PicPersonParagraph(const PicNameSources &src, const PicName &name, bool blnRectangle);

// Writes every picture of the site (with blnPictures4ThisTreeOnly only
// those naming a person placed in a tree of this build) into strFolder.
// False when the site has no picture; then no file is written.
bool WritePicturePages(BuildContext &ctx, const platform::app::Folder &strFolder,
                       platform::ado::Recordset &rstSiteIndex, bool blnPictures4ThisTreeOnly);

} // namespace site
