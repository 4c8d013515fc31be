#pragma once

// A person's link icons (Indi2Page.Links2Info): a photo icon when pictures
// of the person are stored, mail icons for the e-mail addresses and a web
// icon for the web page; and the person's list of pictures with its
// gallery when there are two or more.

#include "site/trees/build_context.h"

#include <QString>

namespace site {

// Appends the photo link. With two or more pictures and an open folder it writes
// "PicList{IndiId}.html" (from html/piclist.html) and the person's gallery
// pages into strFolder. strName is the person's name text, plain.
void AddPictureLinks(const BuildContext &ctx, QString &strLinks, qint32 lngIndiId, const QString &strName,
                     const platform::app::Folder &strFolder);
// Appends the mail links and the web link of the person's first WebAddr row.
void AddContactLinks(const BuildContext &ctx, QString &strLinks, qint32 lngIndiId);
// Both, starting from "": the links of a person placed for the first time.
QString PersonLinks(const BuildContext &ctx, qint32 lngIndiId, const QString &strName,
                    const platform::app::Folder &strFolder);
// The links of the person's first Indi2Page row of this build when the
// person was placed before, else PersonLinks.
QString PlacementLinks(const BuildContext &ctx, qint32 lngIndiId, const QString &strName,
                       const platform::app::Folder &strFolder);

} // namespace site
