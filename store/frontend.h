#pragma once

// What the store needs of the windows that later parts of the program own.
// The main window installs an implementation; the default does nothing.

#include "store/thumbnail.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace store {

class Frontend {
public:
    virtual ~Frontend() = default;

    // The splash window leaves the always-on-top band (keeping its place and
    // size) and is closed.
    virtual void unloadSplash() {}
    // The splash window leaves the always-on-top band and stays shown.
    virtual void releaseSplashFromTop() {}
    // The welcome window is hidden when it is shown.
    virtual void hideWelcome() {}
    // A failed opening closed the shared connection: no family file is open
    // now. The main window clears its panel and disables the file commands.
    virtual void familyFileClosed() {}
    // The thumbnail upgrade shows each stored picture as the picture display
    // does and takes what it leaves: the natural size and, for a picture of
    // at most 120 KB, the thumbnail. The default measures without a window
    // (store/thumbnail.h) and reports a picture it cannot read.
    virtual PictureMeasure displayPicture(const QByteArray &picture, const QString &picType);
    // The gallery no longer matches the pictures (blnThumbsLoaded = False).
    virtual void thumbnailsOutdated() {}
};

Frontend &frontend();
// Installs an implementation and returns the one it replaces (nullptr puts
// the silent one back).
std::unique_ptr<Frontend> installFrontend(std::unique_ptr<Frontend> frontend);

} // namespace store
