/*
 * Checks which toolbar buttons, menu items and controls of the main window are enabled, against a
 * table with one row per group of commands and one column per window state. enter brings the
 * window into a state, enabled looks a command up by name, and check compares a range of rows with
 * one column. The State values double as column indexes, so their order has to match the words in
 * the table. Further tests cover moves through the list, a closed file, the gallery switch and the
 * menu bar.
 */
#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "album/picture_list.h"
#include "album/thumb_gallery.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/session.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace albumtest {
namespace {

// The columns of the command-state table.
enum class State { NoFile, ListEmpty, First, Middle, Last, Editing };

struct Row {
    QStringList commands; // toolbar keys as "tlb:<key>", other controls by name
    // One word per state: "on", "off", or "T" (on exactly when the gallery is filled).
    const char *states;
};

// Reading example: "off off on on off off" for next and last means enabled on the first and a
// middle record, and disabled without a file, on an empty list, on the last record and while
// editing. The toolbar rows come first, since ToolbarRows splits the table by position.
const Row Table[] = {
    {{"tlb:new", "tlb:open"}, "on on on on on off"},
    {{"tlb:first", "tlb:previous"}, "off off off on on off"},
    {{"tlb:next", "tlb:last"}, "off off on on off off"},
    {{"tlb:togglethumbs"}, "off off T T T off"},
    {{"tlb:addpicrec"}, "off on on on on off"},
    {{"tlb:editpicrec", "tlb:delpicrec"}, "off off on on on off"},
    {{"tlb:runquery", "dcbQueryName", "cmdRunQuery"}, "off on on on on off"},
    {{"dtgTOC"}, "on on on on on off"},
    {{"picTGallery", "mnuPicListThumbView"}, "off off T T T off"},
    {{"mnuFileNew", "mnuFileOpen"}, "on on on on on off"},
    {{"mnuImportGEDCOM", "mnuPreV2", "mnuContEdit", "mnuPicListQueries", "mnuAddPicRec"},
     "off on on on on off"},
    {{"mnuExportTabletoText", "mnuEditPicRec", "mnuDelPicRec", "mnuFindPicRec"}, "off off on on on off"},
    {{"mnuSaveFamilyFileAs", "mnuProperties", "mnuExit", "mnuAbout"}, "on on on on on on"},
    // The web and help commands are not on the menus yet (see the menu bar test).
};
// Counts the rows from the top through runquery; a toolbar row added there needs this number
// raised.
constexpr int ToolbarRows = 7;

class CommandState : public AlbumTest {
protected:
    // Puts the window into the state: a family file with `records`
    // pictures, the list at `position`, the gallery filled or not.
    void enter(State state, bool thumbs, int records = 3, bool queryRun = true)
    {
        album::frmAlbum &w = window();
        if (state != State::NoFile) {
            const QString path = newFamilyFile(QStringLiteral("state%1.kvx").arg(++m_files));
            addPictures(path, state == State::ListEmpty ? 0 : records);
            ASSERT_TRUE(store::OpenFamilyFile(path));
            store::session().blnFamilyFileOpen = true;
            album::rstPicListQueries->open(QStringLiteral("SELECT * FROM PicListQueries ORDER BY QueryName"),
                                           store::session().cnnFamilyFile);
            album::rstAlbumTOC->open(
                QStringLiteral("SELECT PicId, Title, Thumb FROM AlbumTOC ORDER BY PicId"),
                store::session().cnnFamilyFile);
            // The name of the query tells the window that one has been run; without it the toolbar
            // rows stay in the no-file column.
            if (queryRun)
                w.pictureList().setQuery2Run(QStringLiteral("Initial"));
            // An opened recordset stands on its first record, so First and Editing need no move.
            // One step on gives record 2 of 3, which has a neighbour on both sides; a middle needs
            // at least three records.
            if (state == State::Middle)
                album::rstAlbumTOC->move(1);
            if (state == State::Last)
                album::rstAlbumTOC->moveLast();
        }
        // Without a file the gallery is left unfilled even when thumbs is true, which the table
        // allows because its first column has no T. The gallery is settled before the commands are
        // enabled, as some of them depend on it.
        if (thumbs && state != State::NoFile)
            w.FillThumbGallery();
        else
            w.gallery().Outdated();
        w.EnableUpperHalf();
        if (state == State::Editing)
            w.DisableUpperHalf();
    }

    bool enabled(const QString &command)
    {
        album::frmAlbum &w = window();
        if (command.startsWith(QLatin1String("tlb:"))) {
            QAction *button = w.ToolbarButton(command.mid(4));
            EXPECT_NE(button, nullptr) << command.toStdString();
            // EXPECT_NE does not end the function, so a missing button must not be dereferenced;
            // it counts as disabled.
            return button && button->isEnabled();
        }
        if (auto *action = w.findChild<QAction *>(command))
            return action->isEnabled();
        auto *widget = w.findChild<QWidget *>(command);
        EXPECT_NE(widget, nullptr) << command.toStdString();
        return widget && widget->isEnabled();
    }

    int m_files = 0;

    static bool expected(const char *states, int column, bool thumbs)
    {
        const QString word = QString::fromLatin1(states).split(QLatin1Char(' ')).at(column);
        // With "off off T T T off", column 2 gives the value of thumbs and column 5 gives false.
        return word == QLatin1String("T") ? thumbs : word == QLatin1String("on");
    }

    void check(int column, bool thumbs, int firstRow, int lastRow, const std::string &where)
    {
        for (int r = firstRow; r < lastRow; ++r) {
            for (const QString &command : Table[r].commands) {
                EXPECT_EQ(enabled(command), expected(Table[r].states, column, thumbs))
                    << command.toStdString() << " in " << where << (thumbs ? " with" : " without")
                    << " a filled gallery";
            }
        }
    }
};

TEST_F(CommandState, EveryCommandFollowsTheTable)
{
    const std::pair<State, const char *> columns[] = {
        {State::NoFile, "no family file"},  {State::ListEmpty, "an empty list"},
        {State::First, "the first record"}, {State::Middle, "a middle record"},
        {State::Last, "the last record"},   {State::Editing, "editing"}};
    for (const bool thumbs : {false, true}) {
        for (const auto &[state, name] : columns) {
            enter(state, thumbs);
            check(int(state), thumbs, 0, int(std::size(Table)), name);
            // A full reset between combinations, in addition to the one gtest does around the
            // test. m_files keeps counting, so the next family file gets a new name in the same
            // scratch folder.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(CommandState, ASingleRecordDisablesAllFourMoves)
{
    enter(State::First, false, 1);
    for (const char *key : {"first", "previous", "next", "last"})
        EXPECT_FALSE(enabled(QStringLiteral("tlb:") + QLatin1String(key))) << key;
    EXPECT_TRUE(enabled(QStringLiteral("tlb:editpicrec")));
}

TEST_F(CommandState, BeforeAnyQueryRunsTheToolbarFollowsTheNoFileColumn)
{
    for (const State state : {State::ListEmpty, State::Middle}) {
        enter(state, true, 3, false);
        // The table is split here: the toolbar rows are held to the no-file column although a file
        // is open, the remaining rows to the column of the actual state.
        check(int(State::NoFile), true, 0, ToolbarRows, "a file without a query run");
        check(int(state), true, ToolbarRows, int(std::size(Table)), "a file without a query run");
        TearDown();
        SetUp();
    }
}

TEST_F(CommandState, MovingThroughTheListMovesTheNavigationState)
{
    enter(State::First, false);
    album::frmAlbum &w = window();
    w.tlbActions_ButtonClick(QStringLiteral("last"));
    w.SetToolbar();
    EXPECT_FALSE(enabled(QStringLiteral("tlb:next")));
    EXPECT_TRUE(enabled(QStringLiteral("tlb:first")));
    w.tlbActions_ButtonClick(QStringLiteral("first"));
    w.SetToolbar();
    EXPECT_TRUE(enabled(QStringLiteral("tlb:last")));
    EXPECT_FALSE(enabled(QStringLiteral("tlb:previous")));
    EXPECT_EQ(w.form()->dcbQueryName->text(), QStringLiteral("Initial"));
}

TEST_F(CommandState, AFailedOpeningThatClosedTheFileLeavesTheNoFileState)
{
    enter(State::Middle, true);
    // The file was opened past the window, so the caption is set by hand; otherwise the later
    // check for the plain title would prove nothing.
    window().setWindowTitle(QStringLiteral("Zaltren Kelvoran - state1.kvx"));
    // What the store does when an opening fails after it closed the file.
    store::session().cnnFamilyFile->close();
    store::session().blnFamilyFileOpen = false;
    // Sent last, when the connection and the flag already say that the file is closed.
    store::session().notices.familyFileClosed();

    check(int(State::NoFile), true, 0, int(std::size(Table)), "the state after a failed opening");
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Zaltren Kelvoran"));
    EXPECT_TRUE(window().pictureList().Query2Run().isEmpty());
}

TEST_F(CommandState, TheMenuItemAndTheButtonSwitchGalleryAndGridTogether)
{
    enter(State::First, true);
    album::frmAlbum &w = window();
    QAction *toggle = w.ToolbarButton(QStringLiteral("togglethumbs"));
    QAction *item = w.form()->mnuPicListThumbView;

    item->trigger();
    // The window is not shown in this test, so isVisible() would be false for both widgets;
    // isVisibleTo asks whether a widget would appear if the window did.
    EXPECT_TRUE(w.form()->picTGallery->isVisibleTo(&w));
    EXPECT_FALSE(w.form()->dtgTOC->isVisibleTo(&w));
    EXPECT_TRUE(toggle->isChecked());

    toggle->trigger();
    EXPECT_FALSE(w.form()->picTGallery->isVisibleTo(&w));
    EXPECT_TRUE(w.form()->dtgTOC->isVisibleTo(&w));
    EXPECT_FALSE(item->isChecked());
}

// What a user finds on the menu bar: every command that works, with its
// caption and shortcut, and nothing of the parts not built yet (the web
// site and the help browser).
TEST_F(CommandState, TheMenuBarOffersOnlyTheCommandsThatWork)
{
    // One string per menu: its caption, then the items joined by " | ", with "-" for a separator
    // and the shortcut in brackets.
    const QStringList expected = {
        "&File: &New Family File... [Ctrl+N] | &Open Family File... [Ctrl+O] | Save Family File &As... | - | "
        "Expor&t Table to Text File... | - | Import &GEDCOM file... | Import &Pre-V2 Photo Album... | - | "
        "Propert&ies | - | E&xit [Ctrl+Q]",
        "&Edit: &Contact Info...",
        "&Pictures: &Add Picture Record | &Edit Picture Record | &Delete Picture Record | - | "
        "Picture List &Queries... [Ctrl+L] | &Find Picture by ID... [Ctrl+G] | - | &Thumb View",
        "&Web: Create &Web Pages... [Ctrl+W] | &View My Web Pages... [Ctrl+U]",
        "&Help: &Help | - | &About Kelvoran"};
    QStringList shown;
    for (QAction *menu : window().menuBar()->actions()) {
        if (!menu->isVisible() || !menu->menu())
            continue;
        QStringList items;
        for (QAction *a : menu->menu()->actions()) {
            if (!a->isVisible())
                continue;
            QString item = a->isSeparator() ? QStringLiteral("-") : a->text();
            if (!a->shortcut().isEmpty())
                item += QStringLiteral(" [") + a->shortcut().toString() + QLatin1Char(']');
            items << item;
        }
        shown << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(shown, expected);
}

} // namespace
} // namespace albumtest
