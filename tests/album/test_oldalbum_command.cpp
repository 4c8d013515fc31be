/*
 * Runs the import of an old album through the main window's menu and checks that the picture list,
 * the stored AlbumTOC table and the gallery agree afterwards. Each test first calls
 * openFamilyFile, which loads the picture list, and then compares counts with one taken before the
 * menu command. What the modal window is to do is queued on ui before the menu is triggered,
 * because the trigger returns only after the window has closed.
 */
#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "album/thumb_gallery.h"
#include "import/windows/frmIndisInOldAlbum.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/registry.h"
#include "ui_frmIndisInOldAlbum.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace albumtest {
namespace {

using platform::Answer;
using testsupport::Prompt;

class OldAlbumCommand : public AlbumTest {
protected:
    QString openFamilyFile()
    {
        // The session's path and open flag are set by hand around OpenFamilyFile. The picture
        // query runs last, so album::rstAlbumTOC can be counted as soon as this returns.
        const QString path = newFamilyFile();
        store::session().strFamilyFilePath = path;
        EXPECT_TRUE(store::OpenFamilyFile(path));
        store::session().blnFamilyFileOpen = true;
        window().RunPicListQuery();
        return path;
    }

    // The import window as a user fills it: the album's path, then OK.
    static void importAlbum(QWidget *w)
    {
        w->findChild<QLineEdit *>(QStringLiteral("txtInputFilename"))
            ->setText(testsupport::testDataPath(QStringLiteral("mdb/album-small.mdb")));
        w->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    }
};

TEST_F(OldAlbumCommand, TheFileMenuImportsIntoTheRunningPictureList)
{
    const QString family = openFamilyFile();
    ASSERT_TRUE(window().form()->mnuPreV2->isEnabled());
    const int before = album::rstAlbumTOC->recordCount();

    // No individuals yet: OK goes on without matching the names.
    ui->modal(importAlbum).answer(Answer::OK);
    window().form()->mnuPreV2->trigger();

    // A fatal check, because the next lines index prompts()[0].
    ASSERT_GE(ui->prompts().size(), 2u);
    EXPECT_EQ(ui->prompts()[0].kind, Prompt::Modal);
    EXPECT_EQ(ui->prompts()[0].text, QStringLiteral("frmImpPreV2Album"));
    EXPECT_EQ(album::rstAlbumTOC->recordCount(), before + 4);
    EXPECT_EQ(scalar(family, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), before + 4);
    // The gallery holds the new records as the grid does, without another run.
    EXPECT_TRUE(window().gallery().thumbsLoaded());
    EXPECT_EQ(window().gallery().thumbBookmarks().size(), before + 4);
    // The main window's commands are back for the current state.
    EXPECT_TRUE(window().form()->mnuPreV2->isEnabled());
    EXPECT_TRUE(window().form()->mnuFileOpen->isEnabled());
}

TEST_F(OldAlbumCommand, TheNameListFillsItsGridFromTheFirstShowing)
{
    openFamilyFile();
    auto &names = platform::forms::Get<import::frmIndisInOldAlbum>();
    names.show();
    QApplication::processEvents();
    const platform::forms::FlexGrid &grid = *names.form()->hfgIndisInOldAlbum;
    // Column widths are in twips and the viewport is in pixels, hence the factor. Events are
    // processed first so that the layout of the first showing is done before it is measured.
    EXPECT_EQ(grid.colWidth(0), platform::TwipsPerPixel * grid.viewport()->width());
    EXPECT_GT(grid.viewport()->width(), grid.width() / 2);
    names.hide();
}

TEST_F(OldAlbumCommand, CancelledWindowChangesNothing)
{
    const QString family = openFamilyFile();
    // Both the open recordset and the table in the file must still give this count after Cancel.
    const int before = album::rstAlbumTOC->recordCount();
    ui->modal([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    window().form()->mnuPreV2->trigger();
    EXPECT_EQ(album::rstAlbumTOC->recordCount(), before);
    EXPECT_EQ(scalar(family, QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")).toInt(), before);
    EXPECT_TRUE(window().form()->mnuPreV2->isEnabled());
}

} // namespace
} // namespace albumtest
