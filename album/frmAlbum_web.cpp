/*
 * Opens the site windows from the main window: the choice of a web site to view, the help and the
 * upload.
 */
#include "album/frmAlbum.h"

#include "platform/ado/ado.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmSelectSetup4Browser.h"
#include "site/wizard/setups.h"
#include "site/wizard/frmUpload.h"
#include "site/wizard/frmWebBrowser.h"

namespace album {

void frmAlbum::mnuViewMyWebPages_Click()
{
    try {
        site::wizard::ShowSelectSetup4Browser(this, *site::wizard::rstWebSiteInfo);
    } catch (const platform::Error &e) {
        // A platform::Error ends here as a message, so the main window carries on after a failed
        // attempt.
        platform::MsgBox(e.description());
    }
}

void frmAlbum::mnuHelpHelp_Click()
{
    site::wizard::ShowHelp(this);
}

void frmAlbum::ShowUploadWindow()
{
    try {
        site::wizard::ShowUpload();
    } catch (const platform::Error &e) {
        platform::MsgBox(e.description());
    }
}

} // namespace album
