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
#include "store/frontend.h"
#include "store/progress.h"

#include <memory>

namespace album {

namespace {

class AlbumFrontend final : public store::Frontend {
public:
    void unloadSplash() override { UnloadSplash(); }
    void releaseSplashFromTop() override { ReleaseSplashFromTop(); }
    void hideWelcome() override
    {
        if (platform::forms::IsLoaded<frmOpenAlbumDialog>())
            platform::forms::Get<frmOpenAlbumDialog>().hide();
    }
    // The connection under the window is gone: nothing of the old file may
    // stay on show, and only the commands that open a file remain.
    void familyFileClosed() override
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
    void thumbnailsOutdated() override
    {
        if (platform::forms::IsLoaded<frmAlbum>())
            platform::forms::Get<frmAlbum>().gallery().Outdated();
    }
};

} // namespace

void InstallFrontend()
{
    store::installFrontend(std::make_unique<AlbumFrontend>());
    store::installProgress(std::make_unique<ProgressWindow>());
}

} // namespace album
