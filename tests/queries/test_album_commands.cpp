/*
 * Drives the main window's menu commands for the query list and the text export, then checks what
 * comes back: the query that runs, the stored default setting, the stored row and the written
 * file. The windows are modal, so a test queues a script with ui->modal before it triggers the
 * command, and a script that opens a further window queues that window's script first. The
 * recordsets and the session flag are shared state, filled in the set-up and reset in the
 * tear-down.
 */
#include "tests/queries/queries_fixture.h"

#include "album/frmAlbum.h"
#include "album/picture_list.h"
#include "album/shared.h"
#include "ui_frmAlbum.h"
#include "platform/app/settings.h"
#include "platform/forms/registry.h"
#include "store/datecode.h"
#include "store/session.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace queriestest {
namespace {

// The main window's own commands open the windows and run what they hand back.
class AlbumCommandsTest : public QueriesTest {
protected:
    void SetUp() override
    {
        QueriesTest::SetUp();
        addQuery(QStringLiteral("Family"));
        // The doubled quote is SQL escaping: the stored title is Tom's nap, as the export test
        // expects it.
        execute(
            QStringLiteral("INSERT INTO AlbumTOC (Title, NamesLeft, Rectangle) VALUES ('Tom''s nap', 1, 0)"));
        execute(QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName) VALUES (7, 'Tabby', 'Tom')"));
        store::session().blnFamilyFileOpen = true;
        main().pictureList().setQuery2Run(QStringLiteral("Initial"));
        main().RunPicListQuery();
    }
    void TearDown() override
    {
        // The windows go before the recordsets they show, and both before the base class takes
        // down what it set up.
        platform::forms::UnloadAll();
        album::rstAlbumTOC->close();
        album::rstPicListQueries->close();
        store::session().blnFamilyFileOpen = false;
        QueriesTest::TearDown();
    }
    static album::frmAlbum &main() { return platform::forms::Get<album::frmAlbum>(); }
    static QString defaultQuery()
    {
        return platform::app::GetSetting(QStringLiteral("PicListQueries"),
                                         QStringLiteral("DefaultPicListQuery"));
    }
};

TEST_F(AlbumCommandsTest, QueriesClosedWithCloseKeepTheRunningQuery)
{
    ui->modal([](QWidget *list) { control<QPushButton>(list, "cmdClose")->click(); });
    main().form()->mnuPicListQueries->trigger();
    // Nothing pending means the queued script was used, so the list really opened. Without this
    // check the unchanged query would prove nothing.
    EXPECT_EQ(ui->pending(), 0);
    EXPECT_EQ(main().pictureList().Query2Run(), QStringLiteral("Initial"));
    EXPECT_EQ(defaultQuery(), QStringLiteral("Initial"));
}

// Each window stands above the one that opened it, the reused date dialog
// and person picker above the editor.
TEST_F(AlbumCommandsTest, TheEditorsDateAndPersonComeFromTheirDialogs)
{
    // ASSERT_NE returns from this lambda only, not from the test, and compiles here because the
    // lambda returns nothing.
    const auto standsAbove = [](QWidget *shown, QWidget *opener) {
        ASSERT_NE(shown->windowHandle(), nullptr);
        EXPECT_EQ(shown->windowHandle()->transientParent(), opener->windowHandle())
            << shown->objectName().toStdString();
    };
    ui->modal([&](QWidget *list) {
        standsAbove(list, &main());
        ui->modal([&](QWidget *editor) {
            standsAbove(editor, list);
            // The date button is enabled by this box, and click() does nothing on a disabled
            // button, so the order matters.
            control<QCheckBox>(editor, "chkPicDateFilter")->click();
            ui->modal([&](QWidget *date) {
                standsAbove(date, editor);
                control<QComboBox>(date, "cboPrecision")->setCurrentText(QStringLiteral("Abt."));
                control<QLineEdit>(date, "mskYear")->setText(QStringLiteral("1950"));
                control<QPushButton>(date, "cmdOK")->click();
            });
            control<QPushButton>(editor, "cmdSelPicDateFrom")->click();
            EXPECT_EQ(control<QLabel>(editor, "lblSelPicDateFrom")->text(), QStringLiteral("Abt. 1950"));

            control<QCheckBox>(editor, "chkIndiFilter")->click();
            ui->modal([&](QWidget *people) {
                standsAbove(people, editor);
                control<QPushButton>(people, "cmdOK")->click();
            });
            control<QPushButton>(editor, "cmdIndex")->click();
            EXPECT_EQ(control<QLabel>(editor, "lblSelPersName")->text(), QStringLiteral("Tabby,  Tom "));
            control<QPushButton>(editor, "cmdRun")->click();
        });
        // This click returns only after the editor has closed, which is why the editor's script is
        // queued above it.
        control<QPushButton>(list, "cmdEdit")->click();
    });
    main().form()->mnuPicListQueries->trigger();
    EXPECT_EQ(ui->pending(), 0);
    // Only a year was typed, so month and day are encoded as 0.
    EXPECT_EQ(stored(QStringLiteral("Initial"), QStringLiteral("PicDateFrom")),
              store::EncodeDate(QStringLiteral("Abt."), 1950, 0, 0));
    EXPECT_EQ(stored(QStringLiteral("Initial"), QStringLiteral("IndiId")), 7);
    EXPECT_EQ(main().pictureList().Query2Run(), QStringLiteral("Initial"));
    EXPECT_EQ(main().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AlbumCommandsTest, RunFromTheListRunsTheChosenQuery)
{
    ui->modal([](QWidget *list) {
        auto *names = control<platform::forms::DataList>(list, "dblQueries");
        names->setText(QStringLiteral("Family"));
        // Emits the signal directly in place of a mouse double click; the text set above is the
        // chosen query.
        emit names->dblClick();
    });
    main().form()->mnuPicListQueries->trigger();
    EXPECT_EQ(main().pictureList().Query2Run(), QStringLiteral("Family"));
    EXPECT_EQ(defaultQuery(), QStringLiteral("Family"));
}

TEST_F(AlbumCommandsTest, ExportWritesTheRunningPictureList)
{
    const QString path = scratch.file(QStringLiteral("list.txt"));
    ui->modal([&](QWidget *w) {
        control<QLineEdit>(w, "txtOutputFilename")->setText(path);
        control<QPushButton>(w, "cmdOK")->click();
    });
    main().form()->mnuExportTabletoText->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The picture has only a title, yet its row keeps four tabs like the header: three before the
    // title for the empty date and place, one after it for the empty file name.
    EXPECT_EQ(file.readAll(),
              QByteArray("PicId\tPictureDate\tPlace\tTitle\tPicFilename\r\n1\t\t\tTom's nap\t\r\n"));
}

} // namespace
} // namespace queriestest
