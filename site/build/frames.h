#pragma once

// The site's frame set and start page: index.html from the page style's
// frame set, the frame pages copied or filled with the setup's texts, and
// the scripts the pages share.

#include "platform/ado/ado.h"
#include "site/trees/build_context.h"

#include <QString>

#include <vector>

namespace site {

// What the frame pages take from the setup row (WebSiteInfo).
struct FrameSetup {
    int PageStyle = 0;               // 0 "OldBook", 1 "Memories"
    platform::ado::Value Standalone; // empty counts as false
    QString HomePageName;
    QString TitleStory;
    QString SiteTitle;
    // The first-page picture's path, "" when there is none.
    QString strEmblemFile;
};

// The style folder of the program for the setup's PageStyle; 380 (invalid
// property value) for a style the program does not have.
QString StyleFolder(int pageStyle);
// "Start your tour at the <A HREF="NameIndex.html">index</A> of names..."
QString StartYourTour(const std::vector<BuiltTree> &atBuiltTrees, bool blnPicturesWritten);

// Writes picpage.js, sniffer.js, topleft.html, left.html, index.html,
// bottom.html, topright.html and main.html into strFolder. A source that
// cannot be read throws 53, a file that cannot be written the writer's
// error.
void WriteSiteFrameFiles(const platform::app::Folder &strFolder, const std::vector<BuiltTree> &atBuiltTrees,
                         bool blnPicturesWritten, const FrameSetup &setup);

} // namespace site
