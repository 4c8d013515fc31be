/*
 * Connects the store's notices to the windows. InstallFrontend() subscribes free functions to the
 * signals, and a handler whose window is not loaded does nothing. Progress takes a separate way,
 * through the ProgressWindow object handed to the store.
 */
#include "album/frontend.h"
#include "album/picture_list.h"
#include "album/thumb_gallery.h"

#include "album/frmAlbum.h"
#include "album/frmOpenAlbumDialog.h"
#include "album/frmProgress.h"
#include "album/frmSplash.h"
#include "platform/app/program.h"
#include "platform/forms/registry.h"
#include "ui_frmAlbum.h"
#include "store/session.h"
#include "store/progress.h"

#include <memory>

namespace album {

namespace {

void hideWelcome()
{
    if (platform::forms::IsLoaded<frmOpenAlbumDialog>())
        platform::forms::Get<frmOpenAlbumDialog>().hide();
}

// The connection under the window is gone: nothing of the old file may
// stay on show, and only the commands that open a file remain.
void familyFileClosed()
{
    if (!platform::forms::IsLoaded<frmAlbum>())
        return;
    frmAlbum &album = platform::forms::Get<frmAlbum>();
    album.pictureList().setQuery2Run(QString());
    album.form()->fraTOC->setTitle(QStringLiteral("Picture List"));
    album.ClearPicRecPanel();
    album.EnableUpperHalf();
    album.setWindowTitle(platform::app::title());
}

void thumbnailsOutdated()
{
    if (platform::forms::IsLoaded<frmAlbum>())
        platform::forms::Get<frmAlbum>().gallery().Outdated();
}

} // namespace

void InstallFrontend()
{
    // Once for the run, however often the start-up runs.
    static const bool subscribed = [] {
        // The initialiser of a static local runs on the first call only. A second run would
        // connect the handlers again, and one notice would then call each of them twice.
        store::FamilyFileNotices &notices = store::session().notices;
        // The notices object is both sender and context, so these connections end with it.
        QObject::connect(&notices, &store::FamilyFileNotices::unloadSplash, &notices, &UnloadSplash);
        QObject::connect(&notices, &store::FamilyFileNotices::releaseSplashFromTop, &notices,
                         &ReleaseSplashFromTop);
        QObject::connect(&notices, &store::FamilyFileNotices::hideWelcome, &notices, &hideWelcome);
        QObject::connect(&notices, &store::FamilyFileNotices::familyFileClosed, &notices, &familyFileClosed);
        QObject::connect(&notices, &store::FamilyFileNotices::thumbnailsOutdated, &notices,
                         &thumbnailsOutdated);
        return true;
    }();
    (void)subscribed;
    // Outside the guarded part: each call hands the store a new ProgressWindow, and its ownership
    // with it.
    store::installProgress(std::make_unique<ProgressWindow>());
}

} // namespace album
