#pragma once

// What the store tells the windows while it opens, upgrades or closes a
// family file. The main window subscribes; without a subscriber nothing
// happens, so the store links no window.

#include "store/thumbnail.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace store {

// Measures a stored picture without a window and reports one it cannot read.
PictureMeasure DisplayStoredPicture(const QByteArray &picture, const QString &picType);

class FamilyFileNotices : public QObject {
    Q_OBJECT

public:
    // The thumbnail upgrade shows each stored picture as the picture display
    // does and takes what it leaves: the natural size and, for a picture of
    // at most 120 KB, the thumbnail.
    std::function<PictureMeasure(const QByteArray &picture, const QString &picType)> displayPicture =
        DisplayStoredPicture;

signals:
    // The splash window leaves the always-on-top band (keeping its place and
    // size) and is closed.
    void unloadSplash();
    // The splash window leaves the always-on-top band and stays shown.
    void releaseSplashFromTop();
    // The welcome window is hidden when it is shown.
    void hideWelcome();
    // A failed opening closed the shared connection: no family file is open
    // now. The main window clears its panel and disables the file commands.
    void familyFileClosed();
    // The gallery no longer matches the pictures (blnThumbsLoaded = False).
    void thumbnailsOutdated();
};

} // namespace store
