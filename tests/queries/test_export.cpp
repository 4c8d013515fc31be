/*
 * Exports picture lists through the export window and compares the bytes on disk, the messages and
 * whether the window stays open. The set-up stores three pictures and two queries and opens the
 * list of one of them; the window then works from the shared album state. A test queues its script
 * and any answers before the step that needs them, because windows and messages are modal. Failed
 * or cancelled exports leave the window open for another try, while a finished one closes it.
 */
#include "tests/queries/queries_fixture.h"
#include "tests/support/linked_folder.h"

#include "album/piclist_sql.h"
#include "queries/frmExportTableAsText.h"
#include "platform/forms/recordset_model.h"
#include "store/session.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <unistd.h>

namespace queriestest {
namespace {

using platform::Answer;
using testsupport::Prompt;

class ExportTest : public QueriesTest {
protected:
    void SetUp() override
    {
        QueriesTest::SetUp();
        // The three rows cover the awkward values: a title with non-ASCII letters and a date at
        // midnight, a row without a title whose date has a time, and a title holding a bar with no
        // modification date.
        execute(QStringLiteral(
                    "INSERT INTO AlbumTOC (Title, Place, NamesLeft, Rectangle, ModificationDate) VALUES "
                    "(?, 'Paris', 1, 0, '2021-03-04 00:00:00'), (NULL, 'a|b', 0, 0, '2021-03-05 13:45:10'), "
                    "('x|y', NULL, 1, 1, NULL)"),
                {QStringLiteral("Café ü")});
        // Place, the date and the file name hidden; the modification date shown.
        addQuery(QStringLiteral("Some"), [](platform::ado::Recordset &rst) {
            for (const char *hidden : {"PicDateShow", "PlaceShow", "FilenameShow"})
                rst.setValue(QLatin1String(hidden), false);
            rst.setValue(QStringLiteral("ModifDateShow"), true);
            rst.setValue(QStringLiteral("NamesLeftShow"), true);
        });
        // Hides the four columns that a new query shows beside the picture id, so the id is the
        // one column left.
        addQuery(QStringLiteral("Ids"), [](platform::ado::Recordset &rst) {
            for (const char *hidden : {"PicDateShow", "PlaceShow", "TitleShow", "FilenameShow"})
                rst.setValue(QLatin1String(hidden), false);
        });
        openList(QStringLiteral("Some"));
    }

    void openList(const QString &query)
    {
        // The set-up has already opened a list, so a test that switches to another query has to
        // close that one first.
        if (album.rstAlbumTOC.isOpen())
            album.rstAlbumTOC.close();
        QString name = query;
        const album::PicListSql list = album::BuildPicListSQL(name);
        album.rstAlbumTOC.open(list.sql, store::session().cnnFamilyFile, platform::ado::CursorType::Static,
                               platform::ado::LockType::Optimistic, platform::ado::Source::Text, list.params);
        // The window takes the number of columns from here and not from the recordset, so it has
        // to be set again with each new list. A number above the recordset's field count ends in
        // an internal error.
        album.numItems2Display = list.shownColumns;
        album.query2Run = name;
    }

    // Shows the window; the script runs while it is shown.
    void exportTable(const std::function<void(queries::frmExportTableAsText &)> &script)
    {
        // The cast holds because the next window shown is the export window, opened by the call
        // below. That call returns when the window closes, so a script has to end with the window
        // closed, by a successful write or by Cancel.
        ui->modal([script](QWidget *w) { script(*static_cast<queries::frmExportTableAsText *>(w)); });
        queries::ShowExportTableAsText(album);
    }
    // Writes to the path with the delimiter entry and presses OK.
    static void write(queries::frmExportTableAsText &w, const QString &path, int delimiter = 0)
    {
        // Entry 0 of the delimiter box is the tab and entry 6 the bar.
        control<QLineEdit>(&w, "txtOutputFilename")->setText(path);
        control<QComboBox>(&w, "cboDelimiter")->setCurrentIndex(delimiter);
        control<QPushButton>(&w, "cmdOK")->click();
    }
    // Gives empty bytes both for an empty file and for one that cannot be opened, so a test that
    // needs to tell them apart checks that the file exists as well.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    // Builds the expected date with displayText instead of a literal, so the tests don't depend on
    // the date format it uses.
    static QString day(int y, int m, int d)
    {
        return platform::forms::displayText(QDateTime(QDate(y, m, d), QTime(0, 0)),
                                            platform::ado::DataType::Date);
    }
};

TEST_F(ExportTest, OpensWithTheQueryNameAndTheTab)
{
    exportTable([&](queries::frmExportTableAsText &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Export Table "));
        EXPECT_EQ(control<QComboBox>(&w, "cboDelimiter")->currentText(), QStringLiteral("<tab>"));
        EXPECT_EQ(control<QComboBox>(&w, "cboDelimiter")->count(), 7);
        // The proposed file is named after the query and placed in the current folder.
        EXPECT_EQ(control<QLineEdit>(&w, "txtOutputFilename")->text(), QDir::current().filePath("Some.txt"));
        EXPECT_TRUE(
            control<QLabel>(&w, "lblExplanation")
                ->text()
                .startsWith(QStringLiteral(
                    "You are about to export the table created by query 'Some' to a text file.\r\n\r\n")));

        // No value stands for a cancelled file dialog, after which the proposed path must still be
        // there.
        ui->openFile(std::nullopt);
        control<QPushButton>(&w, "cmdBrowse")->click();
        EXPECT_EQ(control<QLineEdit>(&w, "txtOutputFilename")->text(), QDir::current().filePath("Some.txt"));
        EXPECT_EQ(ui->last().file.filter, QStringLiteral("Text File (*.txt) | *.txt"));
        // The dialog names a file to be written, so it must accept one that does not exist yet.
        EXPECT_FALSE(ui->last().file.fileMustExist);
        ui->openFile(QStringLiteral("/tmp/chosen.txt"));
        control<QPushButton>(&w, "cmdBrowse")->click();
        EXPECT_EQ(control<QLineEdit>(&w, "txtOutputFilename")->text(), QStringLiteral("/tmp/chosen.txt"));
        control<QPushButton>(&w, "cmdCancel")->click();
    });
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/chosen.txt")));
}

TEST_F(ExportTest, WritesTheShownColumnsAsUtf8WithCrLf)
{
    const QString path = scratch.file(QStringLiteral("some.txt"));
    exportTable([&](queries::frmExportTableAsText &w) {
        write(w, path);
        EXPECT_FALSE(w.isVisible());
    });
    // Row 1 has a time of midnight and shows the date alone, while row 2 adds 13:45:10. Row 2 has
    // no title, hence two tabs after the 2, and row 3 has no date, hence two tabs after x|y.
    const QString expected = QStringLiteral("PicId\tTitle\tModificationDate\tNamesLeft\r\n") +
                             QStringLiteral("1\tCafé ü\t") + day(2021, 3, 4) + QStringLiteral("\tTrue\r\n") +
                             QStringLiteral("2\t\t") + day(2021, 3, 5) +
                             QStringLiteral(" 13:45:10\tFalse\r\n") + QStringLiteral("3\tx|y\t\tTrue\r\n");
    EXPECT_EQ(contents(path), expected.toUtf8());
}

TEST_F(ExportTest, AValueHoldingTheDelimiterIsWrittenUnchanged)
{
    const QString path = scratch.file(QStringLiteral("bars.txt"));
    exportTable([&](queries::frmExportTableAsText &w) { write(w, path, 6); });
    const QList<QByteArray> lines = contents(path).split('\n');
    // The header and three rows each end in CR LF, so splitting at LF gives four lines that keep
    // their CR, and an empty fifth piece after the last LF.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QByteArray("PicId|Title|ModificationDate|NamesLeft\r"));
    EXPECT_EQ(lines[3], QByteArray("3|x|y||True\r"));
    // The header has three bars between its four columns. Row 3 has four, because the bar inside
    // x|y is neither quoted nor escaped.
    EXPECT_EQ(lines[3].count('|'), lines[0].count('|') + 1);
}

TEST_F(ExportTest, OnlyThePictureIdGivesOneNumberPerLine)
{
    openList(QStringLiteral("Ids"));
    const QString path = scratch.file(QStringLiteral("ids.txt"));
    exportTable([&](queries::frmExportTableAsText &w) { write(w, path, 1); });
    // With a single column no delimiter is written, not even at the end of a line, so the entry
    // picked above makes no difference.
    EXPECT_EQ(contents(path), QByteArray("PicId\r\n1\r\n2\r\n3\r\n"));
}

TEST_F(ExportTest, AMissingFolderIsCreatedAfterOk)
{
    const QString path = scratch.file(QStringLiteral("a/b/c/out.txt"));
    exportTable([&](queries::frmExportTableAsText &w) {
        // The answers serve the questions in turn: Cancel must leave the window open and make no
        // folder, not even the topmost one, and the second OK press asks again.
        ui->answer(Answer::Cancel);
        write(w, path);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(QDir(scratch.file(QStringLiteral("a"))).exists());
        ui->answer(Answer::OK);
        write(w, path);
        EXPECT_FALSE(w.isVisible());
    });
    // Entry 0 is the export window itself, so entry 1 is the first folder question, the one that
    // was cancelled.
    const Prompt &ask = ui->prompts().at(1);
    EXPECT_EQ(ask.title, QStringLiteral("No such folder"));
    EXPECT_EQ(ask.text, QStringLiteral("The output folder ") + scratch.file(QStringLiteral("a/b/c")) +
                            QStringLiteral(" does not exist.\r\n\r\nClick OK to create, Cancel to quit."));
    EXPECT_EQ(ask.buttons(), platform::mb::OKCancel);
    EXPECT_TRUE(contents(path).startsWith("PicId\tTitle"));
}

TEST_F(ExportTest, AFolderThatCannotBeMadeIsReported)
{
    const QString blocker = scratch.write(QStringLiteral("plain"), "not a folder");
    const QString path = blocker + QStringLiteral("/sub/out.txt");
    exportTable([&](queries::frmExportTableAsText &w) {
        // The first OK agrees to make the folder, the second dismisses the message about the
        // failure.
        ui->answer(Answer::OK).answer(Answer::OK);
        write(w, path);
        EXPECT_TRUE(w.isVisible());
        control<QPushButton>(&w, "cmdCancel")->click();
    });
    EXPECT_EQ(ui->prompts().at(1).title, QStringLiteral("No such folder"));
    // A file in the way is no missing path: the folder failure is passed over
    // and the file that cannot be created is what gets reported.
    ASSERT_EQ(ui->prompts().size(), 3u);
    EXPECT_FALSE(ui->last().text.isEmpty());
    EXPECT_EQ(ui->last().title, QString());
    EXPECT_EQ(ui->last().icon(), 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportTest, AnExistingFileIsOverwrittenOnlyAfterOk)
{
    const QString path = scratch.write(QStringLiteral("old.txt"), "old");
    exportTable([&](queries::frmExportTableAsText &w) {
        ui->answer(Answer::Cancel);
        write(w, path);
        EXPECT_EQ(ui->last().title, QStringLiteral("File exists"));
        EXPECT_TRUE(w.isVisible());
        // The old bytes must survive a Cancel, so the file may not be opened for writing before
        // the question is answered.
        EXPECT_EQ(contents(path), QByteArray("old"));
        ui->answer(Answer::OK);
        write(w, path);
    });
    EXPECT_TRUE(contents(path).startsWith("PicId"));
}

// Exported into a folder reached through a link, as a Documents folder kept
// on another disk is, or through a link further up, the list goes where the
// path leads, without a message, and the links stay.
TEST_F(ExportTest, AListIsExportedThroughALinkedFolderWhereTheLinkLeads)
{
    const testsupport::LinkedFolder documents(scratch, QStringLiteral("Documents"));
    ASSERT_TRUE(documents.made());
    for (const QString &folder : documents.ways()) {
        SCOPED_TRACE(folder.toStdString());
        // Drops what the previous pass recorded, so the check for no messages covers this folder
        // alone.
        ui->clear();
        exportTable([&](queries::frmExportTableAsText &w) {
            write(w, scratch.file(folder + QStringLiteral("/list.txt")));
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(ui->messages(), QStringList{});
        EXPECT_TRUE(contents(documents.real() + QStringLiteral("/list.txt")).startsWith("PicId"));
        // A list left behind would bring up the File exists question on the next pass, which
        // reaches the same real folder by another way.
        QFile::remove(documents.real() + QStringLiteral("/list.txt"));
    }
    EXPECT_TRUE(documents.linksStay());
}

// With the disk its link leads to gone, a linked Documents folder, or one
// further up, is named for what it is: the message says the link leads
// nowhere, not just that the path is not found. The window stays.
TEST_F(ExportTest, ALinkedFolderThatLeadsNowhereIsNamedAsALink)
{
    const testsupport::LinkedFolder documents(scratch, QStringLiteral("Documents"));
    ASSERT_TRUE(documents.made());
    // Removes the folder that the links lead to and leaves the links themselves in place, now
    // leading nowhere.
    ASSERT_TRUE(QDir(scratch.file(QStringLiteral("disk"))).removeRecursively());
    const QString link = scratch.file(QStringLiteral("Documents"));
    const QString up = scratch.file(QStringLiteral("up"));
    // Each case pairs a path with the link the message must name. In the second, the broken link
    // is up, further up the path than Documents, so up is named and its target is the disk folder.
    const std::pair<QString, QString> cases[] = {
        {link + QStringLiteral("/list.txt"), link + QStringLiteral(" is a link to ") + documents.real()},
        {up + QStringLiteral("/Documents/list.txt"),
         up + QStringLiteral(" is a link to ") + scratch.file(QStringLiteral("disk"))},
    };
    for (const auto &[path, named] : cases) {
        SCOPED_TRACE(path.toStdString());
        ui->clear();
        exportTable([&](queries::frmExportTableAsText &w) {
            // The question to make the folder, then the message.
            ui->answer(Answer::OK).answer(Answer::OK);
            write(w, path);
            EXPECT_TRUE(w.isVisible());
            control<QPushButton>(&w, "cmdCancel")->click();
        });
        EXPECT_EQ(ui->last().text, named + QStringLiteral(", which does not exist."));
    }
    EXPECT_TRUE(documents.linksStay());
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStays)
{
    // Root may write anywhere in its own folders, but never create files in /proc.
    QString folder = scratch.file(QStringLiteral("locked"));
    QDir().mkdir(folder);
    // Read and enter rights without write let the folder be found but no file be created in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        folder = QStringLiteral("/proc");
    struct Case {
        QString path;
        // A path that already exists brings the overwrite question first, which takes one more
        // answer before the error message.
        bool exists;
    };
    // A full disk shows only when the written lines reach it.
    const std::vector<Case> cases = {{folder + QStringLiteral("/out.txt"), false},
                                     {QStringLiteral("/dev/full"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ui->clear();
        exportTable([&](queries::frmExportTableAsText &w) {
            if (c.exists)
                ui->answer(Answer::OK);
            ui->answer(Answer::OK);
            write(w, c.path);
            EXPECT_TRUE(w.isVisible());
            control<QPushButton>(&w, "cmdCancel")->click();
        });
        EXPECT_FALSE(ui->last().text.isEmpty());
        EXPECT_EQ(ui->last().title, QString());
        EXPECT_EQ(ui->last().icon(), 0);
    }
    // Names the folder afresh, because the variable may hold /proc by now, and gives the owner the
    // write right back.
    QFile::setPermissions(scratch.file(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ExportTest, MoreShownFieldsThanTheListHoldsWritesNothing)
{
    // Far more than the fields in the open list, so the export has to stop before the header.
    album.numItems2Display = 99;
    const QString path = scratch.file(QStringLiteral("none.txt"));
    exportTable([&](queries::frmExportTableAsText &w) {
        ui->answer(Answer::OK);
        write(w, path);
        // Unlike a failed write, this error closes the window.
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Internal error: Number of fields to export exceeds total number of fields"));
    // The file is created before the count is checked, so an empty one stays behind. Its existence
    // is checked separately because contents() would also be empty without a file.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(contents(path), QByteArray());
}

} // namespace
} // namespace queriestest
