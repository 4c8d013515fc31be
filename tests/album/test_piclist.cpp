/*
 * Runs saved queries in the album window against a fresh family file and checks what the grid, the
 * names list, the record panel and the message boxes then show. Tests go through run(), or store a
 * default query name and call RunPicListQuery themselves where the choice of query is the subject.
 * The result lands in album::rstAlbumTOC, which window and tests share: moving its current record
 * makes the panel and the names follow. Answers to expected messages have to be queued before the
 * call that raises them.
 */
#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "tests/album/part_peers.h"
#include "platform/app/settings.h"
#include "platform/forms/recordset_model.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetrics>

#include <functional>
#include <utility>

namespace albumtest {
namespace {

using platform::Answer;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;

// Pictures 1..5 (dated, one undated), names of linked and unlinked persons,
// and a second saved query whose name holds a quote.
class PictureList : public AlbumTest {
protected:
    // Pictures and names go in by file path before the file is opened; the extra query comes last
    // because addQuery() writes through the session's connection. A failed open is a fatal
    // failure, which keeps the test body from running.
    void SetUp() override
    {
        AlbumTest::SetUp();
        m_path = newFamilyFile();
        // Ids follow the order of insertion, Harbour 1 to Mill 5, and the tests name pictures by
        // them. By date code the order is 3, 5, 1, 4, 2 and by title 3, 2, 4, 1, 5, so each sort
        // gives a list of its own.
        addPicture("Harbour", "190503051", true);
        addPicture("Beach", "999999999", false);
        addPicture("Attic", "190001122", true);
        addPicture("Garden", "195012311", false);
        addPicture("Mill", "190500002", true);
        // Zoe goes in first although the grid is to show her last, so insertion order cannot pass
        // for order by name.
        execute(m_path, QStringLiteral("INSERT INTO Pic2Person (PicId, PersId, Name) VALUES (1, 5, 'Zoe'), "
                                       "(1, -1, 'Anna'), (1, 0, 'Mia')"));
        ASSERT_TRUE(store::OpenFamilyFile(m_path));
        store::session().blnFamilyFileOpen = true;
        // Added after 'Initial' but ahead of it by name, which makes this the query a fallback
        // picks. It shows seven columns, the five of a new query and these two.
        addQuery(QStringLiteral("Bob's pictures"), [](Recordset &q) {
            q.setValue(QStringLiteral("ModifDateShow"), true);
            q.setValue(QStringLiteral("NamesLeftShow"), true);
        });
    }

    void addPicture(const char *title, const char *code, bool namesLeft)
    {
        execute(
            m_path,
            QStringLiteral("INSERT INTO AlbumTOC (Title, EncodPicDate, PictureDate, NamesLeft, Rectangle, "
                           "ModificationDate) VALUES (?, ?, ?, ?, 0, ?)"),
            {QLatin1String(title), QLatin1String(code), QLatin1String(code), namesLeft,
             QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
    }

    // The defaults are written before edit runs, so edit has the last word on a field.
    static void addQuery(const QString &name, const std::function<void(Recordset &)> &edit)
    {
        Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM PicListQueries"), store::session().cnnFamilyFile,
                 CursorType::Static, LockType::Optimistic);
        rst.addNew();
        store::SetDefaultQueryFields(rst, name);
        edit(rst);
        rst.update();
    }

    // Runs a query that exists, so that no message comes.
    album::frmAlbum &run(const QString &name = QStringLiteral("Initial"))
    {
        album::frmAlbum &w = window();
        w.pictureList().setQuery2Run(name);
        w.RunPicListQuery();
        return w;
    }

    // Gives the picture ids in list order. valueAt() reads by position and leaves the current
    // record alone, so this check does not set off the move handler. Column 0 is PicId because
    // 'Initial' shows the id column first.
    static QList<int> order()
    {
        QList<int> ids;
        for (int pos = 0; pos < album::rstAlbumTOC->recordCount(); ++pos)
            ids << album::rstAlbumTOC->valueAt(pos, 0).toInt();
        return ids;
    }

    static int currentId() { return album::rstAlbumTOC->value(QStringLiteral("PicId")).toInt(); }

    QString m_path;
};

TEST_F(PictureList, FirstRunWithoutSettingRunsTheFirstQueryByNameWithoutAMessage)
{
    // Having no stored name is not an error: the first query by name runs silently and its name is
    // written back as the new default. A stored name that no query bears is reported instead, as
    // the next test shows.
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QString());
    album::frmAlbum &w = window();
    w.RunPicListQuery();

    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(w.pictureList().Query2Run(), QStringLiteral("Bob's pictures"));
    EXPECT_EQ(
        platform::app::GetSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery")),
        QStringLiteral("Bob's pictures"));
    EXPECT_EQ(w.form()->fraTOC->title(), QStringLiteral("Picture List - [Bob's pictures]"));
    EXPECT_EQ(album::rstPicListQueries->value(QStringLiteral("QueryName")).toString(),
              w.pictureList().Query2Run());
}

TEST_F(PictureList, AQueryThatIsGoneIsNamedAndTheFirstByNameRuns)
{
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QStringLiteral("Holidays"));
    ui->answer(Answer::OK);
    album::frmAlbum &w = window();
    w.RunPicListQuery();

    ASSERT_EQ(ui->prompts().size(), 1u);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("Cannot find picture list query 'Holidays'. Using query 'Bob's pictures'."
                             "\r\n\r\nUse Picture List > Queries to set up and run other "
                             "queries."));
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly + platform::mb::Information);
    EXPECT_TRUE(ui->last().title.isEmpty());
    EXPECT_EQ(w.pictureList().Query2Run(), QStringLiteral("Bob's pictures"));
    EXPECT_EQ(w.form()->fraTOC->title(), QStringLiteral("Picture List - [Bob's pictures]"));
}

TEST_F(PictureList, RunsTheStoredQueryWhoseNameHoldsAQuoteWithoutAMessage)
{
    // The setting differs from the stored name in case as well as holding a quote, so the lookup
    // must ignore case and treat the text as a value.
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QStringLiteral("bob's PICTURES"));
    album::frmAlbum &w = window();
    w.RunPicListQuery();
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(w.pictureList().NumItems2Display(), 7);
    EXPECT_EQ(album::rstAlbumTOC->recordCount(), 5);
    EXPECT_EQ(currentId(), 1);
}

TEST_F(PictureList, GridShowsTheShownColumnsWithCaptionsAndFormats)
{
    album::frmAlbum &w = run(QStringLiteral("Bob's pictures"));
    const platform::forms::RecordsetTableModel &model = *w.form()->dtgTOC->tableModel();
    QStringList captions;
    for (int c = 0; c < model.columnCount(); ++c) {
        if (!model.column(c).hidden)
            captions << model.headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{"ID", "Picture Date", "Place", "Title", "Filename", "Modified",
                                     "Names Left of Picture"}));
    EXPECT_TRUE(model.column(7).hidden); // Rectangle is not shown by this query
    EXPECT_EQ(model.text(0, 6), QStringLiteral("Yes"));
    EXPECT_EQ(model.text(1, 6), QStringLiteral("No"));
    EXPECT_TRUE(model.column(5).alignment & Qt::AlignLeft);
    // Fails only if the gallery shows while the grid does not. Both count as not visible while the
    // window itself is off screen, and that passes.
    EXPECT_TRUE(w.form()->dtgTOC->isVisible() || !w.form()->picTGallery->isVisible());
    // The modification date and time fit on one line of their column.
    const QFontMetrics metrics(w.form()->dtgTOC->font());
    EXPECT_GT(w.form()->dtgTOC->columnWidth(5), metrics.horizontalAdvance(model.text(0, 5)) + 8)
        << model.text(0, 5).toStdString();
}

TEST_F(PictureList, RecordMoveShowsTheNamesAndMarksLinkedOnes)
{
    album::frmAlbum &w = run();
    platform::forms::FlexGrid &grid = *w.form()->hfgPersons;
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("Anna"));
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("Zoe"));
    EXPECT_FALSE(grid.cellFontItalic(0, 0)); // typed by hand
    EXPECT_FALSE(grid.cellFontItalic(1, 0)); // unmatched
    EXPECT_TRUE(grid.cellFontItalic(2, 0));
    EXPECT_EQ(grid.cellFontName(2, 0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(album::rstPic2Person->recordCount(), 3);

    // Picture 2 has no names: their recordset is open but empty, and the first row is blank
    // instead of still showing Anna. Its NamesLeft is false, so the panel picks the other option.
    album::rstAlbumTOC->moveNext();
    EXPECT_EQ(album::rstPic2Person->recordCount(), 0);
    EXPECT_EQ(grid.textMatrix(0, 0), QString());
    EXPECT_EQ(w.recordPanel().EncodPicDate(), QStringLiteral("999999999"));
    EXPECT_TRUE(w.form()->optNamesAbove->isChecked());
}

TEST_F(PictureList, RecordMoveDoesNothingWhileAFlagIsSet)
{
    album::frmAlbum &w = run();
    // The peers hand out references to the parts' own flags, so each lambda switches one flag of
    // the live window or the session. Any one of them must be enough to hold off the move handler.
    const std::vector<std::function<void(bool)>> flags = {
        [&](bool on) { album::RecordPanelTestPeer::recordPending(w.recordPanel()) = on; },
        [&](bool on) { album::RecordPanelTestPeer::cancelling(w.recordPanel()) = on; },
        [&](bool on) { album::PictureListTestPeer::gridMove(w.pictureList()) = on; },
        [&](bool on) { album::ThumbGalleryTestPeer::filling(w.gallery()) = on; },
        [&](bool on) { store::session().blnOpeningFamilyFile = on; },
        [&](bool on) { album::PictureListTestPeer::loadingPersons(w.pictureList()) = on; },
    };
    for (size_t i = 0; i < flags.size(); ++i) {
        album::rstAlbumTOC->moveFirst();
        flags[i](true);
        album::rstAlbumTOC->moveNext();
        // The flag goes off before the checks: clearing it must not make up for the skipped move,
        // and the next pass needs its own flag to be the only one set. The panel still shows
        // picture 1 while the list stands on picture 2.
        flags[i](false);
        EXPECT_EQ(album::rstPic2Person->recordCount(), 3) << "flag " << i;
        EXPECT_EQ(w.recordPanel().EncodPicDate(), QStringLiteral("190503051")) << "flag " << i;
    }
}

TEST_F(PictureList, HeaderClickSortsInMemoryAndKeepsTheRecord)
{
    album::frmAlbum &w = run();
    album::rstAlbumTOC->move(2); // picture 3
    // This text is a marker: a move handler that ran during a sort would reload the panel and
    // overwrite it.
    w.form()->txtName->setText(QStringLiteral("typed"));

    struct Click {
        int column;
        const char *sort;
        QList<int> order;
    };
    // The clicks build on each other: one on the column sorted last turns the direction, one on
    // another column starts ascending. By code, 190001122 (3) comes before 190500002 (5),
    // 190503051 (1), 195012311 (4) and the undated 999999999 (2).
    const Click clicks[] = {
        {1, "EncodPicDate ASC", {3, 5, 1, 4, 2}}, // the date column sorts by code, no date last
        {1, "EncodPicDate DESC", {2, 4, 1, 5, 3}}, {1, "EncodPicDate ASC", {3, 5, 1, 4, 2}},
        {3, "Title ASC", {3, 2, 4, 1, 5}}, // another column starts ascending
        {3, "Title DESC", {5, 1, 4, 2, 3}},        {0, "PicId ASC", {1, 2, 3, 4, 5}},
    };
    for (const Click &c : clicks) {
        w.dtgTOC_HeadClick(c.column);
        EXPECT_EQ(album::rstAlbumTOC->sort(), QLatin1String(c.sort));
        EXPECT_EQ(order(), c.order) << c.sort;
        EXPECT_EQ(currentId(), 3);
    }
    // Left on, this flag would make the window ignore later record moves.
    EXPECT_FALSE(album::PictureListTestPeer::gridMove(w.pictureList()));
    // The move handler stayed out of it.
    EXPECT_EQ(w.form()->txtName->text(), QStringLiteral("typed"));

    // A new run drops the sort and goes back to the query's order by PicId.
    w.RunPicListQuery();
    EXPECT_EQ(album::rstAlbumTOC->sort(), QString());
    EXPECT_EQ(order(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(PictureList, FindPictureById)
{
    // The ids become 1, 2, 3, 4 and 12, so the last one cannot be mistaken for a row position.
    execute(m_path, QStringLiteral("UPDATE AlbumTOC SET PicId = 12 WHERE PicId = 5"));
    album::frmAlbum &w = run();
    album::rstAlbumTOC->move(1); // picture 2

    // One click uses up the whole script: 'twelve' is refused, Retry asks again, and 12.5 is
    // accepted and leads to picture 12. That makes three prompts.
    ui->input(QStringLiteral("twelve")).answer(Answer::Retry).input(QStringLiteral("12.5"));
    w.mnuFindPicRec_Click();
    EXPECT_EQ(currentId(), 12);
    ASSERT_EQ(ui->prompts().size(), 3u);
    EXPECT_EQ(ui->prompts()[0].text, QStringLiteral("Enter an ID and click OK:"));
    EXPECT_EQ(ui->prompts()[0].title, QStringLiteral("Search by picture ID"));
    EXPECT_EQ(ui->prompts()[1].text, QStringLiteral("Please enter an integer number."));
    EXPECT_EQ(ui->prompts()[1].title, QStringLiteral("Illegal picture ID"));
    EXPECT_EQ(ui->prompts()[1].style, platform::mb::RetryCancel + platform::mb::Critical);

    ui->clear();
    // Two back from the fifth row is the third, where a failed search has to leave the list.
    album::rstAlbumTOC->move(-2); // picture 3
    ui->input(QStringLiteral("7")).answer(Answer::OK);
    w.mnuFindPicRec_Click();
    EXPECT_EQ(
        ui->last().text,
        QStringLiteral("This picture list (selected by query 'Initial') does not contain picture ID 7."));
    EXPECT_EQ(ui->last().title, QStringLiteral("No such picture"));
    EXPECT_EQ(ui->last().style, platform::mb::OKOnly + platform::mb::Exclamation);
    EXPECT_EQ(currentId(), 3);

    // Too large for a picture id, then Cancel; an empty answer ends at once.
    ui->input(QStringLiteral("3000000000")).answer(Answer::Cancel).input(QString());
    // 3000000000 is above 2147483647, the largest signed 32-bit integer. It is refused and Cancel
    // ends this click; the second click gets the empty input.
    w.mnuFindPicRec_Click();
    w.mnuFindPicRec_Click();
    EXPECT_EQ(currentId(), 3);
}

TEST_F(PictureList, RunQueryRunsTheComboTextAndNothingWhenEmpty)
{
    album::frmAlbum &w = run();
    w.form()->dcbQueryName->setText(QStringLiteral("Bob's pictures"));
    w.cmdRunQuery_Click();
    EXPECT_EQ(w.pictureList().Query2Run(), QStringLiteral("Bob's pictures"));
    EXPECT_EQ(w.pictureList().NumItems2Display(), 7);

    // Index -1 leaves the combo without text, so no query runs and the last name stays.
    w.form()->dcbQueryName->setCurrentIndex(-1);
    w.cmdRunQuery_Click();
    EXPECT_EQ(w.pictureList().Query2Run(), QStringLiteral("Bob's pictures"));
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(PictureList, QueryThatSelectsNothingLeavesAnEmptyList)
{
    // The percent sign is matched as a plain character and no title holds one, so nothing is
    // selected. As a wildcard it would match every title.
    addQuery(QStringLiteral("None"), [](Recordset &q) {
        q.setValue(QStringLiteral("TitleFilter"), true);
        q.setValue(QStringLiteral("TitleContains"), QStringLiteral("%"));
    });
    album::frmAlbum &w = run(QStringLiteral("None"));
    EXPECT_EQ(album::rstAlbumTOC->recordCount(), 0);
    EXPECT_FALSE(w.gallery().thumbsLoaded());
    EXPECT_FALSE(w.form()->mnuFindPicRec->isEnabled());
    EXPECT_TRUE(w.form()->mnuAddPicRec->isEnabled());
}

// No record move comes after a run that selects nothing, so the run itself
// takes the last list's record off the panel.
TEST_F(PictureList, AnEmptyListAfterAFullOneShowsNoRecordOfTheOldOne)
{
    addQuery(QStringLiteral("None"), [](Recordset &q) {
        q.setValue(QStringLiteral("TitleFilter"), true);
        q.setValue(QStringLiteral("TitleContains"), QStringLiteral("%"));
    });
    album::frmAlbum &w = run();
    ASSERT_EQ(w.form()->hfgPersons->textMatrix(0, 0), QStringLiteral("Anna"));
    ASSERT_EQ(w.form()->txtTitle->text(), QStringLiteral("Harbour"));
    run(QStringLiteral("None"));
    EXPECT_EQ(album::rstAlbumTOC->recordCount(), 0);
    EXPECT_EQ(w.form()->hfgPersons->textMatrix(0, 0), QString());
    EXPECT_EQ(w.form()->txtTitle->text(), QString());
    EXPECT_EQ(w.form()->txtDateString->text(), QString());
    EXPECT_TRUE(w.form()->imgPhoto->isHidden());
    EXPECT_TRUE(w.form()->imgPointer->isHidden());
    // The names recordset is closed here, not just empty as it is for a picture without names.
    EXPECT_FALSE(album::rstPic2Person->isOpen());
}

TEST_F(PictureList, ThePictureBytesAreReadWhenAskedForNotWithTheList)
{
    execute(m_path, QStringLiteral("UPDATE AlbumTOC SET Picture = zeroblob(100000) WHERE PicId > 1"));
    run();
    const int picture = album::rstAlbumTOC->field(QStringLiteral("Picture")).index();
    // Bytes changed behind the list's back show: the list never held them.
    execute(m_path, QStringLiteral("UPDATE AlbumTOC SET Picture = X'0102' WHERE PicId = 2"));
    // Position 1 is picture 2. Bytes kept since the run would be the 100000 zeros.
    EXPECT_EQ(album::rstAlbumTOC->valueAt(1, picture).toByteArray(), QByteArray("\x01\x02", 2));
}

} // namespace
} // namespace albumtest
