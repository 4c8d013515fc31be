#pragma once

// What the store tells the windows while it opens, upgrades or closes a
// family file. The main window and the windows that keep a recordset
// subscribe; without a subscriber nothing happens, so the store links no window.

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
    // The shared connection let go of the file it was on and is now on
    // another one, on the same one again after an import, or on none (then
    // familyFileClosed follows). Every recordset that was on it is closed;
    // a window that keeps one reads the file that is open now.
    void familyFileChanged();
    // The gallery no longer matches the pictures (blnThumbsLoaded = False).
    void thumbnailsOutdated();
};

} // namespace store
