/*
 * Drives the item list dialog and its options dialog through their real widgets. A test hands
 * show() a script, which runs while the modal window is up, clicks its buttons and reads the grid
 * back; the table is checked during or after that. The options dialog is modal too, so its script
 * is queued before the click that opens it. The recordset passed in decides what OK does: an
 * unopened one has the rows stored at once, while one opened in batch mode keeps them pending.
 */
#include "platform/forms/flexgrid.h"
#include "platform/forms/registry.h"
#include "site/wizard/frmI2IOptions.h"
#include "site/wizard/frmItems2Include.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"
#include "ui_frmI2IOptions.h"
#include "ui_frmItems2Include.h"

#include <gtest/gtest.h>

using namespace site;
using namespace site::wizard;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

namespace {

// The setup that every test here opens; its five stored items are the ones named in defaults.
const QString SetupKey = QStringLiteral("Default");

class ItemsDialogTest : public sitetest::SiteTest {
protected:
    // Forms are unloaded first, while everything the base class set up still exists.
    void TearDown() override
    {
        platform::forms::UnloadAll();
        SiteTest::TearDown();
    }

    // Runs the script against the shown window, then leaves it by Cancel
    // unless the script closed it.
    bool show(Recordset &rst, const std::function<void(frmItems2Include &, Ui::frmItems2Include &)> &script)
    {
        // Queued before the window is shown, because the call below returns only after the window
        // has closed. The cast relies on the next modal window being the item list.
        ui->modal([&](QWidget *w) {
            auto &window = static_cast<frmItems2Include &>(*w);
            script(window, *window.form());
        });
        // The tests that leave by OK expect true here.
        return ShowItems2Include(nullptr, SetupKey, rst);
    }

    // Starts below the header, whose rows are 0 and 1. Five items therefore give rows() == 7, and
    // column 0 holds the label.
    static QStringList labels(const Ui::frmItems2Include &f)
    {
        QStringList out;
        for (int row = frmItems2Include::FirstItemRow; row < f.hfgSelected->rows(); ++row)
            out << f.hfgSelected->textMatrix(row, 0);
        return out;
    }

    // Gives the first row with this label, or -1 when there is none.
    static int fullRowOf(const Ui::frmItems2Include &f, const QString &label)
    {
        for (int row = 0; row < f.hfgFullList->rows(); ++row) {
            if (f.hfgFullList->textMatrix(row, 0) == label)
                return row;
        }
        return -1;
    }

    // Selects the row and clicks the button as a user would. The label must be in the full list.
    static void add(Ui::frmItems2Include &f, const QString &label)
    {
        f.hfgFullList->setRow(fullRowOf(f, label));
        f.cmdL2R->click();
    }

    // The nine columns stand in the order of the ItemRecord fields, from label to table.
    static QStringList rowTexts(const Ui::frmItems2Include &f, int row)
    {
        QStringList out;
        for (int col = 0; col < 9; ++col)
            out << f.hfgSelected->textMatrix(row, col);
        return out;
    }

    // Looks at column 0 alone and compares it with the grid's own palette, so it holds under any
    // colour scheme.
    static bool highlighted(const Ui::frmItems2Include &f, int row)
    {
        return f.hfgSelected->cellBackColor(row, 0) == f.hfgSelected->palette().color(QPalette::Highlight);
    }

    // In stored order; the tests build their expected orders from these indexes.
    const QStringList defaults{QStringLiteral("Title"), QStringLiteral("Given name"),
                               QStringLiteral("Surname"), QStringLiteral("Suffix"), QStringLiteral("Alias")};
};

} // namespace

TEST_F(ItemsDialogTest, AddRefusesADuplicateAndAppendsANewItemAsCurrent)
{
    // Left unopened, so the window starts from the stored rows.
    Recordset rst;
    show(rst, [&](frmItems2Include &, Ui::frmItems2Include &f) {
        EXPECT_EQ(labels(f), defaults);
        // Row 2 is the first item, which is why Up is disabled while Down is enabled.
        EXPECT_EQ(f.hfgSelected->row(), 2);
        EXPECT_FALSE(f.cmdUp->isEnabled());
        EXPECT_TRUE(f.cmdDown->isEnabled());
        EXPECT_TRUE(f.cmdL2R->isEnabled());

        // The answer has to be waiting before the click, since the message box appears inside it.
        ui->answer(platform::Answer::OK);
        add(f, QStringLiteral("Surname"));
        EXPECT_EQ(ui->last().text, QStringLiteral("This item is already included."));
        EXPECT_EQ(ui->last().title, QStringLiteral("Items to Include"));
        EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
        EXPECT_EQ(f.hfgFullList->row(), fullRowOf(f, QStringLiteral("Surname"))); // did not advance
        EXPECT_EQ(labels(f), defaults);

        add(f, QStringLiteral("Birth"));
        const int last = f.hfgSelected->rows() - 1;
        EXPECT_EQ(labels(f).last(), QStringLiteral("Birth"));
        EXPECT_EQ(f.hfgSelected->textMatrix(last, 1), QStringLiteral("BIRT"));
        EXPECT_EQ(f.hfgSelected->textMatrix(last, 2), QStringLiteral("dp"));
        // Column 3 starts empty: a new item is not shown in the tree until its options say so.
        EXPECT_EQ(f.hfgSelected->textMatrix(last, 3), QString());
        EXPECT_EQ(f.hfgSelected->textMatrix(last, 8), QStringLiteral("Indi"));
        EXPECT_EQ(f.hfgSelected->row(), last);
        EXPECT_TRUE(highlighted(f, last));
        // The row that was current before has to lose its highlight when the new one gets it.
        EXPECT_FALSE(highlighted(f, 2));
        EXPECT_FALSE(f.cmdDown->isEnabled());
        EXPECT_TRUE(f.cmdUp->isEnabled());
        EXPECT_TRUE(f.cmdOptions->isEnabled());
        // After a successful add the full list moves on one row, so repeated clicks add successive
        // items.
        EXPECT_EQ(f.hfgFullList->row(), fullRowOf(f, QStringLiteral("Birth")) + 1);

        // A build while the window is open reads its unsaved rows.
        EXPECT_EQ(ItemListForBuild(SetupKey).rows.size(), 6u);
        // Six rows in the window against five in the table: the add has not been stored.
        EXPECT_EQ(LoadStoredItems(SetupKey).rows.size(), 5u);
        f.cmdCancel->click();
    });
    // Cancel stored nothing, and the build reads the stored rows again.
    EXPECT_EQ(ItemListForBuild(SetupKey).rows.size(), 5u);
}

TEST_F(ItemsDialogTest, RemovingEveryItemLeavesTheEmptyRowWhichTheNextAddFills)
{
    Recordset rst;
    EXPECT_TRUE(show(rst, [&](frmItems2Include &, Ui::frmItems2Include &f) {
        f.hfgSelected->setRow(4); // Surname
        f.cmdR2L->click();
        EXPECT_EQ(labels(f), (QStringList{defaults[0], defaults[1], defaults[3], defaults[4]}));
        // The current row number stays 4 and now stands for Suffix, which moved up from row 5.
        EXPECT_EQ(f.hfgSelected->row(), 4);
        EXPECT_TRUE(highlighted(f, 4));
        f.hfgSelected->setRow(5);
        f.cmdR2L->click(); // the last row: the new last row is current
        EXPECT_EQ(f.hfgSelected->row(), 4);
        EXPECT_FALSE(f.cmdDown->isEnabled());
        // Three rows are two header rows and one item. Five rows are left here, so the loop clicks
        // twice.
        while (f.hfgSelected->rows() > 3)
            f.cmdR2L->click();
        // Removing the only item empties its row in place, so the grid never drops below three
        // rows.
        f.cmdR2L->click();
        EXPECT_EQ(f.hfgSelected->rows(), 3);
        EXPECT_EQ(labels(f), QStringList{QString()});
        for (QPushButton *b : {f.cmdR2L, f.cmdOptions, f.cmdUp, f.cmdDown})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(highlighted(f, 2));

        add(f, QStringLiteral("Death"));
        // The new item goes into the empty row; appending would have made four rows.
        EXPECT_EQ(f.hfgSelected->rows(), 3);
        EXPECT_EQ(labels(f), QStringList{QStringLiteral("Death")});
        EXPECT_FALSE(f.cmdUp->isEnabled());
        // Empties the list again, so that OK has an empty list to store.
        f.cmdR2L->click();
        f.cmdOK->click();
    }));
    // Stored at once for an existing setup: one record of nine empty fields.
    EXPECT_EQ(LoadStoredItems(SetupKey), ItemList{});
    // Counts the records themselves, because a setup with no record at all also reads as
    // ItemList{} and the comparison above can't tell the two apart.
    Recordset check;
    check.open(QStringLiteral("SELECT ItemValue FROM SelectedItems WHERE SetupName = ?"),
               store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
               {SetupKey});
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.value(QStringLiteral("ItemValue")).toString(), QString(8, u'\t'));
}

TEST_F(ItemsDialogTest, UpAndDownStopAtBothEndsAndGiveTheListBack)
{
    Recordset rst;
    show(rst, [&](frmItems2Include &window, Ui::frmItems2Include &f) {
        const ItemList before = window.Rows();
        // Each click swaps the current item with the next and the selection goes along, so four
        // clicks take Title from row 2 to row 6.
        for (int i = 0; i < 4; ++i)
            f.cmdDown->click();
        EXPECT_EQ(labels(f), (QStringList{defaults[1], defaults[2], defaults[3], defaults[4], defaults[0]}));
        EXPECT_EQ(f.hfgSelected->row(), 6);
        EXPECT_TRUE(highlighted(f, 6));
        EXPECT_FALSE(highlighted(f, 5));
        EXPECT_FALSE(f.cmdDown->isEnabled());
        EXPECT_TRUE(f.cmdUp->isEnabled());
        // Four clicks back must restore the complete rows, not just the labels, hence the
        // comparison of whole lists.
        for (int i = 0; i < 4; ++i)
            f.cmdUp->click();
        EXPECT_EQ(window.Rows(), before);
        EXPECT_EQ(f.hfgSelected->row(), 2);
        EXPECT_FALSE(f.cmdUp->isEnabled());
        EXPECT_TRUE(f.cmdDown->isEnabled());
        f.cmdCancel->click();
    });
}

TEST_F(ItemsDialogTest, OptionsFollowTheItemsKindAndAreStoredIntoTheRow)
{
    Recordset rst;
    show(rst, [&](frmItems2Include &, Ui::frmItems2Include &f) {
        add(f, QStringLiteral("Death"));
        const int death = f.hfgSelected->row();
        // Handles the window that the click on cmdOptions below opens; it must be queued by then.
        ui->modal([&](QWidget *w) {
            Ui::frmI2IOptions &o = *static_cast<frmI2IOptions &>(*w).form();
            EXPECT_FALSE(o.chkShowInTree->isChecked());
            ASSERT_EQ(o.cboBefItem->count(), 2);
            EXPECT_EQ(o.cboBefItem->itemText(0), QStringLiteral("Death:"));
            EXPECT_EQ(o.cboBefItem->itemText(1), QStringLiteral("d:"));
            // The place box is disabled until the item is shown in the tree, and ticking that box
            // enables it at once.
            EXPECT_FALSE(o.cboBefPlace->isEnabled());
            o.chkShowInTree->click();
            EXPECT_TRUE(o.cboBefPlace->isEnabled());
            EXPECT_TRUE(o.lblBeforePlace->isEnabled());
            // Sets the text as if typed, without choosing an entry of the drop-down list.
            o.cboBefItem->setEditText(QStringLiteral("d:"));
            o.cboBefPlace->setEditText(QStringLiteral("in"));
            o.cboAftItem->setEditText(QStringLiteral("."));
            o.chkPrivate->click();
            o.cmdOK->click();
        });
        f.cmdOptions->click();
        // The tree box became Yes in column 3, the three texts fill columns 4 to 6 and the private
        // box became P in column 7. The code, kind and table are unchanged.
        EXPECT_EQ(rowTexts(f, death),
                  (QStringList{QStringLiteral("Death"), QStringLiteral("DEAT"), QStringLiteral("dp"),
                               QStringLiteral("Yes"), QStringLiteral("d:"), QStringLiteral("in"),
                               QStringLiteral("."), QStringLiteral("P"), QStringLiteral("Indi")}));

        // A name item right after: the place box stays disabled; unticking
        // the tree box stores "" but keeps the texts.
        f.hfgSelected->setRow(6); // Alias, its marks double quotes
        // A value other than P reads as unticked, and OK then writes the box back as empty, so the
        // x is gone afterwards.
        f.hfgSelected->setTextMatrix(6, 7, QStringLiteral("x"));
        ui->modal([&](QWidget *w) {
            Ui::frmI2IOptions &o = *static_cast<frmI2IOptions &>(*w).form();
            EXPECT_TRUE(o.chkShowInTree->isChecked());
            EXPECT_FALSE(o.cboBefPlace->isEnabled());
            EXPECT_TRUE(o.cboBefItem->isEnabled());
            EXPECT_EQ(o.cboBefItem->count(), 2);
            EXPECT_EQ(o.cboBefItem->currentText(), QStringLiteral("\""));
            EXPECT_EQ(o.cboBefPlace->currentText(), QString());
            EXPECT_FALSE(o.chkPrivate->isChecked()); // anything but "P"
            o.chkShowInTree->click();
            EXPECT_FALSE(o.cboBefItem->isEnabled());
            EXPECT_FALSE(o.cboAftItem->isEnabled());
            o.cmdOK->click();
        });
        f.cmdOptions->click();
        EXPECT_EQ(f.hfgSelected->textMatrix(6, 3), QString());
        EXPECT_EQ(f.hfgSelected->textMatrix(6, 4), QStringLiteral("\""));
        EXPECT_EQ(f.hfgSelected->textMatrix(6, 6), QStringLiteral("\""));
        EXPECT_EQ(f.hfgSelected->textMatrix(6, 7), QString());

        // Cancel of the options writes nothing.
        ui->modal([&](QWidget *w) {
            Ui::frmI2IOptions &o = *static_cast<frmI2IOptions &>(*w).form();
            // Ticks the box and then cancels: a P in column 7 afterwards would mean that the row
            // was changed before OK.
            o.chkPrivate->click();
            o.cmdCancel->click();
        });
        f.cmdOptions->click();
        EXPECT_EQ(f.hfgSelected->textMatrix(6, 7), QString());
        f.cmdCancel->click();
    });
}

TEST_F(ItemsDialogTest, EveryCaptionOfTheHeaderAndOfTheItemOptionsShowsWhole)
{
    Recordset rst;
    show(rst, [&](frmItems2Include &window, Ui::frmItems2Include &f) {
        const platform::forms::FlexGrid &grid = *f.hfgSelected;
        QStringList seen;
        // Rows 0 and 1 are the header. For each visible caption the size it needs is compared with
        // the size its cell has on screen.
        for (int row = 0; row < frmItems2Include::FirstItemRow; ++row) {
            for (int col = 0; col < grid.cols(); ++col) {
                const QString caption = grid.textMatrix(row, col);
                // Hidden columns and empty cells have no text that could be cut off.
                if (grid.isColumnHidden(col) || caption.isEmpty())
                    continue;
                // The cell as drawn, a merged one whole.
                const QRect cell = grid.visualRect(grid.model()->index(row, col));
                const QSize needed = window.SelectedCellNeeds(row, col);
                EXPECT_LE(needed.width(), cell.width()) << caption.toStdString();
                EXPECT_LE(needed.height(), cell.height()) << caption.toStdString();
                seen << caption;
            }
        }
        // Shows that the loop really compared captions; if all had been skipped, it would have
        // passed without a check.
        EXPECT_TRUE(seen.contains(QStringLiteral("Before place/ event")));

        ui->modal([&](QWidget *w) {
            auto &options = static_cast<frmI2IOptions &>(*w);
            for (QWidget *control : std::initializer_list<QWidget *>{
                     options.form()->chkShowInTree, options.form()->chkPrivate, options.form()->lblBeforeItem,
                     options.form()->lblBeforePlace, options.form()->lblAfterItem}) {
                // A size hint wider than the control means its caption would be cut off; the
                // second check keeps its right edge within the window.
                EXPECT_LE(control->sizeHint().width(), control->width())
                    << control->objectName().toStdString();
                EXPECT_LE(control->geometry().right(), options.width())
                    << control->objectName().toStdString();
            }
            options.form()->cmdCancel->click();
        });
        f.cmdOptions->click();
        f.cmdCancel->click();
    });
}

TEST_F(ItemsDialogTest, ANewSetupsRowsStayPendingAfterOK)
{
    Recordset rst;
    // Opened in batch mode before the window is shown, so OK puts the new rows into this recordset
    // and not into the file.
    rst.open(QStringLiteral("SELECT * FROM SelectedItems WHERE SetupName = ?"),
             store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic, Source::Text,
             {SetupKey});
    EXPECT_TRUE(show(rst, [&](frmItems2Include &, Ui::frmItems2Include &f) {
        add(f, QStringLiteral("Birth"));
        f.cmdOK->click();
    }));
    // Still five, although OK was pressed: Birth exists only in the pending batch.
    EXPECT_EQ(LoadStoredItems(SetupKey).rows.size(), 5u);
    // The pending rows are what the next opening shows.
    show(rst, [&](frmItems2Include &, Ui::frmItems2Include &f) {
        EXPECT_EQ(labels(f).size(), 6);
        f.cmdCancel->click();
    });
    // Drops the pending rows, so the sixth item never reaches the table.
    rst.cancelBatch();
    EXPECT_EQ(LoadStoredItems(SetupKey).rows.size(), 5u);
}
