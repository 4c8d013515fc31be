// The frames the small windows ask the window manager for: a fixed dialog
// has no minimise or maximise button and cannot be resized, and every
// window shows the program's icon, also one opened without an owner.

#include "tests/album/album_fixture.h"

#include "album/frmAbout.h"
#include "album/frmProgress.h"
#include "album/startup.h"
#include "dialogs/frmContactInfo.h"
#include "dialogs/frmDate.h"
#include "import/windows/frmIndisInOldAlbum.h"
#include "import/windows/frmMatchingNames.h"
#include "site/wizard/frmConfirm.h"

#include <functional>
#include <memory>

namespace albumtest {
namespace {

using Windows = AlbumTest;

TEST_F(Windows, FixedDialogsHaveNoMinimiseOrMaximiseAndAllShowTheProgramsIcon)
{
    // As the program's start does.
    album::InitResources();
    const QImage programIcon = album::ProgramIcon().pixmap(32, 32).toImage();
    const struct {
        const char *name;
        bool fixed;
        std::function<std::unique_ptr<QWidget>()> load;
    } cases[] = {
        {"About", true, [] { return std::make_unique<album::frmAbout>(); }},
        {"progress", true, [] { return std::make_unique<album::frmProgress>(); }},
        {"Select Date", true, [] { return std::make_unique<dialogs::frmDate>(); }},
        {"Contact Info", true, [] { return std::make_unique<dialogs::frmContactInfo>(); }},
        {"Matching Names", true, [] { return std::make_unique<import::frmMatchingNames>(); }},
        {"confirmation", true, [] { return std::make_unique<site::wizard::frmConfirm>(); }},
        {"Individuals in Old Album", false, [] { return std::make_unique<import::frmIndisInOldAlbum>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.load();
        ASSERT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(), programIcon);
        if (!c.fixed)
            continue;
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->minimumSize(), window->size());
    }
}

} // namespace
} // namespace albumtest
