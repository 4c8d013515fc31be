/*
 * Drives the record panel through its menu items, buttons and fields, then reads the database to
 * see what was stored. Changes stay in the panel and the recordsets until Apply writes the record
 * and its names together, or Cancel drops them. Tests that need records add them before start(),
 * and answers to dialogs are queued before the action that opens them. stored() looks into the
 * database and list() at the window's recordset; after a cancel, a delete or a failure both have
 * to agree.
 */
#include "tests/album/panel_fixture.h"
#include "album/record_panel.h"

#include "store/session.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace albumtest {
namespace {

using platform::Answer;

class RecordPanel : public PanelTest {
protected:
    // The window works on this same global recordset, so moving it in a test also changes the
    // record shown in the panel.
    static platform::ado::Recordset &list() { return *album::rstAlbumTOC; }

    // While editing, Apply, Cancel and the select buttons are on, and the list and the Add item
    // are off, so the user cannot switch records in the middle of a change. The date text is
    // read-only in both states because a date comes in through cmdSelectDate.
    static void expectEditMode(bool editing)
    {
        Ui::frmAlbum &f = form();
        EXPECT_EQ(window().recordPanel().editMode(), editing);
        EXPECT_EQ(f.cmdApply->isEnabled(), editing);
        EXPECT_EQ(f.cmdCancel->isEnabled(), editing);
        EXPECT_EQ(f.cmdSelectPic->isEnabled(), editing);
        EXPECT_EQ(f.cmdSelectDate->isEnabled(), editing);
        EXPECT_EQ(f.txtTitle->isReadOnly(), !editing);
        EXPECT_TRUE(f.txtDateString->isReadOnly());
        EXPECT_EQ(f.dtgTOC->isEnabled(), !editing);
        EXPECT_EQ(f.mnuAddPicRec->isEnabled(), !editing);
    }

    // Adds a name to the open recordset of the current record. update() completes the row there
    // but does not insert it into the database; Apply does that, so refuseNames() may be called
    // before or after this.
    static void addName(const QString &name, const QVariant &width = {}, const QVariant &height = {})
    {
        platform::ado::Recordset &names = *album::rstPic2Person;
        ASSERT_TRUE(names.isOpen());
        names.addNew();
        names.setValue(QStringLiteral("Name"), name);
        names.setValue(QStringLiteral("PersId"), -1);
        names.setValue(QStringLiteral("X"), QStringLiteral("3"));
        names.setValue(QStringLiteral("Y"), QStringLiteral("4"));
        names.setValue(QStringLiteral("Width"), width);
        names.setValue(QStringLiteral("Height"), height);
        names.update();
    }

    // The trigger makes an insert into Pic2Person fail with this text, so an Apply breaks while it
    // stores the names. It stays in the database until acceptNames() drops it.
    void refuseNames()
    {
        execute(m_path, QStringLiteral("CREATE TRIGGER refuse_names BEFORE INSERT ON Pic2Person "
                                       "BEGIN SELECT RAISE(ABORT, 'The names cannot be stored'); END"));
    }
    void acceptNames() { execute(m_path, QStringLiteral("DROP TRIGGER refuse_names")); }

    int storedRecords() const { return stored(QStringLiteral("SELECT count(*) FROM AlbumTOC")).toInt(); }
};

TEST_F(RecordPanel, NewRecordIsStoredWithItsPictureDatePlaceTitleAndDescription)
{
    addRecord(QStringLiteral("Old"));
    start();
    Ui::frmAlbum &f = form();
    f.mnuAddPicRec->trigger();
    expectEditMode(true);
    EXPECT_TRUE(f.txtTitle->text().isEmpty());

    f.txtTitle->setText(QStringLiteral("Cats on the wall"));
    f.dcbPlace->setText(QStringLiteral("Paris"));
    f.txtDescription->setPlainText(QStringLiteral("Both of them"));
    answerDate("Abt.", "12", "Jan", 1900);
    f.cmdSelectDate->click();
    EXPECT_EQ(f.txtDateString->text(), QStringLiteral("Abt. 12 Jan 1900"));
    const QString file = pictureFile(QStringLiteral("two cats.jpg"), QSize(60, 40));
    ui->openFile(file);
    f.cmdSelectPic->click();
    EXPECT_EQ(f.lblPicFilename->text(), QStringLiteral("two cats"));
    // isHidden() concerns the widget itself, so it can be false while the window is off the screen
    // and isVisible() is false too.
    EXPECT_TRUE(f.imgPhoto->isVisible() || !f.imgPhoto->isHidden());
    f.optNamesAbove->setChecked(true);
    f.cmdApply->click();

    expectEditMode(false);
    ASSERT_EQ(storedRecords(), 2);
    const QString newest = QStringLiteral(" FROM AlbumTOC WHERE PicId = 2");
    EXPECT_EQ(stored(QStringLiteral("SELECT Title") + newest).toString(), QStringLiteral("Cats on the wall"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Place") + newest).toString(), QStringLiteral("Paris"));
    EXPECT_EQ(stored(QStringLiteral("SELECT PicDescr") + newest).toString(), QStringLiteral("Both of them"));
    EXPECT_EQ(stored(QStringLiteral("SELECT PictureDate") + newest).toString(),
              QStringLiteral("Abt. 12 Jan 1900"));
    // The code begins with year 1900, month 01 and day 12, and one more digit follows.
    EXPECT_EQ(stored(QStringLiteral("SELECT EncodPicDate") + newest).toString(), QStringLiteral("190001122"));
    EXPECT_EQ(stored(QStringLiteral("SELECT PicType") + newest).toString(), QStringLiteral("jpg"));
    EXPECT_EQ(stored(QStringLiteral("SELECT PicFilename") + newest).toString(), QStringLiteral("two cats"));
    // The stored size is two pixels larger each way than the picture and is in twips: (60 + 2) *
    // 15 = 930 and (40 + 2) * 15 = 630.
    EXPECT_EQ(stored(QStringLiteral("SELECT PicWidth") + newest).toInt(), 62 * 15);
    EXPECT_EQ(stored(QStringLiteral("SELECT PicHeight") + newest).toInt(), 42 * 15);
    EXPECT_EQ(stored(QStringLiteral("SELECT length(Picture)") + newest).toLongLong(), QFile(file).size());
    EXPECT_GT(stored(QStringLiteral("SELECT length(Thumb)") + newest).toLongLong(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT NamesLeft") + newest).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT ModificationDate") + newest).toDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(f.lblPicId->text(), QStringLiteral("2"));
    EXPECT_EQ(album::RecordsOf(list()), 2);
}

TEST_F(RecordPanel, NewRecordWithoutDateStoresTheNoDateCode)
{
    start();
    form().mnuAddPicRec->trigger();
    form().txtTitle->setText(QStringLiteral("Undated"));
    form().cmdApply->click();
    // Nine nines take the place of a code such as 190001122. Compared as text they come after
    // codes of ordinary years, so ascending order puts undated records last.
    EXPECT_EQ(stored(QStringLiteral("SELECT EncodPicDate FROM AlbumTOC")).toString(),
              QStringLiteral("999999999"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Picture IS NULL FROM AlbumTOC")).toInt(), 1);
}

TEST_F(RecordPanel, CancelledNewRecordLeavesNoTraceAndTheRecordBeforeIsCurrentAndUntouched)
{
    addRecord(QStringLiteral("A"));
    addRecord(QStringLiteral("B"), jpeg(QSize(20, 20)), {}, QSize(330, 330));
    addRecord(QStringLiteral("C"));
    start();
    // Makes B current, with a record on either side, so that a wrong return to the first or last
    // one would be noticed.
    list().moveNext();
    Ui::frmAlbum &f = form();
    f.mnuAddPicRec->trigger();
    f.txtTitle->setText(QStringLiteral("Ghost"));
    ui->openFile(pictureFile(QStringLiteral("ghost.jpg"), QSize(30, 30)));
    f.cmdSelectPic->click();
    f.cmdCancel->click();

    expectEditMode(false);
    EXPECT_EQ(storedRecords(), 3);
    EXPECT_EQ(album::RecordsOf(list()), 3);
    EXPECT_EQ(list().value(QStringLiteral("PicId")).toInt(), 2);
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("B"));
    EXPECT_EQ(f.lblPicId->text(), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC WHERE PicId = 2")).toString(),
              QStringLiteral("B"));

    // The cancelled file is not stored by a later Apply of the record.
    f.mnuEditPicRec->trigger();
    f.cmdApply->click();
    // Relies on jpeg() giving the same bytes for the same size, as this is a second call.
    EXPECT_EQ(stored(QStringLiteral("SELECT Picture FROM AlbumTOC WHERE PicId = 2")).toByteArray(),
              jpeg(QSize(20, 20)));
}

// There is no record to go back to, so Cancel must clear the fields itself, or the typed title and
// place would remain.
TEST_F(RecordPanel, CancelledNewRecordOnAnEmptyListEmptiesThePanel)
{
    start();
    Ui::frmAlbum &f = form();
    f.mnuAddPicRec->trigger();
    f.txtTitle->setText(QStringLiteral("Ghost"));
    f.dcbPlace->setText(QStringLiteral("Nowhere"));
    f.cmdCancel->click();
    EXPECT_EQ(album::RecordsOf(list()), 0);
    EXPECT_EQ(storedRecords(), 0);
    EXPECT_TRUE(f.txtTitle->text().isEmpty());
    EXPECT_TRUE(f.dcbPlace->text().isEmpty());
    EXPECT_TRUE(f.imgPhoto->isHidden());
    expectEditMode(false);
}

TEST_F(RecordPanel, CancelledEditShowsTheStoredValuesAndThePicture)
{
    const QByteArray picture = jpeg(QSize(40, 30));
    addRecord(QStringLiteral("A"), picture, {}, QSize(630, 480));
    start();
    Ui::frmAlbum &f = form();
    f.mnuEditPicRec->trigger();
    expectEditMode(true);
    f.txtTitle->setText(QStringLiteral("Changed"));
    f.dcbPlace->setText(QStringLiteral("Elsewhere"));
    answerDate("", "", "", 1999);
    f.cmdSelectDate->click();
    ui->openFile(pictureFile(QStringLiteral("other.jpg"), QSize(70, 70)));
    f.cmdSelectPic->click();
    f.cmdCancel->click();

    expectEditMode(false);
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("A"));
    EXPECT_EQ(f.dcbPlace->text(), QStringLiteral("Rome"));
    EXPECT_EQ(f.txtDateString->text(), QStringLiteral(" 1950"));
    EXPECT_FALSE(f.imgPhoto->isHidden());
    EXPECT_EQ(f.imgPhoto->picture().size(), QSize(40, 30));
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC")).toString(), QStringLiteral("A"));

    // Applying with nothing changed writes what the panel holds, so a title, place, date or
    // picture left over from the cancelled edit would reach the database here.
    f.mnuEditPicRec->trigger();
    f.cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC")).toString(), QStringLiteral("A"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Place FROM AlbumTOC")).toString(), QStringLiteral("Rome"));
    EXPECT_EQ(stored(QStringLiteral("SELECT EncodPicDate FROM AlbumTOC")).toString(),
              QStringLiteral("195000001"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Picture FROM AlbumTOC")).toByteArray(), picture);
}

TEST_F(RecordPanel, AppliedEditKeepsThePictureAndStampsTheDay)
{
    const QByteArray picture = jpeg(QSize(40, 30));
    // These bytes are no real bitmap, so a thumbnail made anew from the picture would differ from
    // them.
    const QByteArray thumb = QByteArrayLiteral("BM-thumb");
    addRecord(QStringLiteral("A"), picture, thumb, QSize(630, 480));
    start();
    form().mnuEditPicRec->trigger();
    form().txtTitle->setText(QStringLiteral("Renamed"));
    form().cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Picture FROM AlbumTOC")).toByteArray(), picture);
    EXPECT_EQ(stored(QStringLiteral("SELECT Thumb FROM AlbumTOC")).toByteArray(), thumb);
    EXPECT_EQ(stored(QStringLiteral("SELECT PicType FROM AlbumTOC")).toString(), QStringLiteral("jpg"));
    // The file name does not follow the title: it is still A after the record was renamed.
    EXPECT_EQ(stored(QStringLiteral("SELECT PicFilename FROM AlbumTOC")).toString(), QStringLiteral("A"));
    EXPECT_EQ(stored(QStringLiteral("SELECT PicWidth FROM AlbumTOC")).toInt(), 630);
    EXPECT_EQ(stored(QStringLiteral("SELECT PicHeight FROM AlbumTOC")).toInt(), 480);
    EXPECT_EQ(stored(QStringLiteral("SELECT ModificationDate FROM AlbumTOC")).toDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// A cleared picture is no picture at all, not an empty one.
TEST_F(RecordPanel, ClearedPictureIsStoredAsNull)
{
    addRecord(QStringLiteral("A"), jpeg(QSize(40, 30)), QByteArrayLiteral("BM-thumb"), QSize(630, 480));
    start();
    form().mnuEditPicRec->trigger();
    // An empty optional stands for a file dialog closed without a choice. As the record has a
    // picture, the question whether to clear it follows, so both answers are queued before the
    // click.
    ui->openFile(std::nullopt);
    ui->answer(Answer::Yes);
    form().cmdSelectPic->click();
    EXPECT_TRUE(ui->last().text.startsWith(QStringLiteral("Do you want to clear the existing picture")));
    EXPECT_TRUE(form().imgPhoto->isHidden());
    form().cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT Picture IS NULL AND Thumb IS NULL FROM AlbumTOC")).toInt(), 1);
    // In SQL one NULL in a chain of || makes the whole result NULL. The text //0/0 therefore shows
    // that type and file name are empty strings and both sizes are 0, while picture and thumbnail
    // are NULL.
    EXPECT_EQ(stored(QStringLiteral("SELECT PicType || '/' || PicFilename || '/' || PicWidth || '/' || "
                                    "PicHeight FROM AlbumTOC"))
                  .toString(),
              QStringLiteral("//0/0"));
}

class DeleteRecord : public RecordPanel {
protected:
    // PicIds follow the order of adding, so R2 has PicId 2. One name belongs to PicId 1 and two to
    // PicId 2, which lets the tests tell whose names a delete removes.
    void startWith(int records)
    {
        for (int i = 1; i <= records; ++i)
            addRecord(QStringLiteral("R%1").arg(i));
        execute(m_path, QStringLiteral("INSERT INTO Pic2Person (PicId, PersId, Name) VALUES (1, -1, 'Tom'), "
                                       "(2, -1, 'Ann'), (2, 4, 'Bob')"));
        start();
    }
    // position counts from 1: after moveFirst(), move(position - 1) takes one step to reach the
    // second record and none for the first. The answer is queued first because the question comes
    // up within trigger().
    void deleteAt(int position)
    {
        list().moveFirst();
        list().move(position - 1);
        ui->answer(Answer::Yes);
        form().mnuDelPicRec->trigger();
        const testsupport::Prompt &question = ui->last();
        EXPECT_EQ(question.title, QStringLiteral("Confirm Record Delete"));
        EXPECT_EQ(question.buttons(), platform::mb::YesNo);
        EXPECT_EQ(question.icon(), platform::mb::Critical);
    }
    int names(int picId) const
    {
        return stored(QStringLiteral("SELECT count(*) FROM Pic2Person WHERE PicId = %1").arg(picId)).toInt();
    }
};

TEST_F(DeleteRecord, RemovesTheRecordAndItsNamesAndShowsTheNextRecord)
{
    startWith(3);
    deleteAt(2);
    EXPECT_EQ(storedRecords(), 2);
    EXPECT_EQ(names(2), 0);
    // The delete must stop at the names of its own PicId; Tom belongs to record 1 and stays.
    EXPECT_EQ(names(1), 1);
    EXPECT_EQ(list().value(QStringLiteral("PicId")).toInt(), 3);
    EXPECT_EQ(form().txtTitle->text(), QStringLiteral("R3"));
}

// No record follows the deleted one, so the list has to step back instead of standing behind its
// end.
TEST_F(DeleteRecord, OfTheLastRecordMakesTheNewLastCurrent)
{
    startWith(3);
    deleteAt(3);
    EXPECT_EQ(storedRecords(), 2);
    EXPECT_EQ(list().value(QStringLiteral("PicId")).toInt(), 2);
    EXPECT_EQ(form().txtTitle->text(), QStringLiteral("R2"));
}

TEST_F(DeleteRecord, OfTheOnlyRecordLeavesAnEmptyListAndPanel)
{
    startWith(1);
    deleteAt(1);
    EXPECT_EQ(storedRecords(), 0);
    EXPECT_EQ(names(1), 0);
    EXPECT_EQ(album::RecordsOf(list()), 0);
    EXPECT_TRUE(form().txtTitle->text().isEmpty());
    EXPECT_FALSE(form().mnuDelPicRec->isEnabled());
}

TEST_F(DeleteRecord, AnsweredNoKeepsEverything)
{
    startWith(2);
    ui->answer(Answer::No);
    form().mnuDelPicRec->trigger();
    EXPECT_EQ(storedRecords(), 2);
    EXPECT_EQ(names(1), 1);
}

// Record and names are stored as one unit. When a name is refused the new album row must vanish
// from the database as well, while the panel and the recordset keep the input for another try.
TEST_F(RecordPanel, FailedApplyOfNewRecordRollsBackAndStaysInEditMode)
{
    addRecord(QStringLiteral("A"));
    start();
    Ui::frmAlbum &f = form();
    f.mnuAddPicRec->trigger();
    f.txtTitle->setText(QStringLiteral("New one"));
    addName(QStringLiteral("Tom"));
    refuseNames();
    // Answers the error message, which has to carry the database's own text.
    ui->answer(Answer::OK);
    f.cmdApply->click();

    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("The names cannot be stored")));
    EXPECT_EQ(storedRecords(), 1);
    expectEditMode(true);
    // The recordset must still be adding, or the second Apply would have no new record to insert.
    EXPECT_EQ(list().editMode(), platform::ado::EditMode::Add);
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("New one"));

    acceptNames();
    f.cmdApply->click();
    expectEditMode(false);
    EXPECT_EQ(storedRecords(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC WHERE PicId = 2")).toString(),
              QStringLiteral("New one"));
    // The name was added before its record had been stored, so Apply has to give it the new PicId.
    // The failed try used up no number.
    EXPECT_EQ(stored(QStringLiteral("SELECT PicId FROM Pic2Person WHERE Name = 'Tom'")).toInt(), 2);
}

TEST_F(RecordPanel, CancelAfterAFailedApplyOfNewRecordReturnsToTheRecordBefore)
{
    addRecord(QStringLiteral("A"));
    addRecord(QStringLiteral("B"));
    start();
    // Adding starts from B and not from the first record, so ending at PicId 2 shows that the
    // position survived the failure.
    list().moveLast();
    Ui::frmAlbum &f = form();
    f.mnuAddPicRec->trigger();
    f.txtTitle->setText(QStringLiteral("New one"));
    addName(QStringLiteral("Tom"));
    refuseNames();
    ui->answer(Answer::OK);
    f.cmdApply->click();
    f.cmdCancel->click();

    expectEditMode(false);
    EXPECT_EQ(storedRecords(), 2);
    EXPECT_EQ(album::RecordsOf(list()), 2);
    EXPECT_EQ(list().value(QStringLiteral("PicId")).toInt(), 2);
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("B"));
}

TEST_F(RecordPanel, FailedApplyOfEditKeepsTheStoredRecordAndCancelShowsIt)
{
    addRecord(QStringLiteral("A"));
    start();
    Ui::frmAlbum &f = form();
    f.mnuEditPicRec->trigger();
    f.txtTitle->setText(QStringLiteral("Changed"));
    addName(QStringLiteral("Tom"));
    refuseNames();
    ui->answer(Answer::OK);
    f.cmdApply->click();
    // The new title went into the same Apply as the refused name, so the database goes back to A
    // while the panel keeps the typed text.
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC")).toString(), QStringLiteral("A"));
    expectEditMode(true);
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("Changed"));

    f.cmdCancel->click();
    EXPECT_EQ(f.txtTitle->text(), QStringLiteral("A"));
    // Cancel must drop the added name from the recordset too; left there, a later Apply would try
    // to store it again.
    EXPECT_EQ(album::rstPic2Person->recordCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM Pic2Person")).toInt(), 0);
}

// ConfirmSaveChanges() returns whether the window may close. Four calls act on one pending record:
// Cancel refuses, No allows without storing, and Yes allows if the record could be stored.
TEST_F(RecordPanel, ClosingWhileAddingAsksAndActsOnTheAnswer)
{
    start();
    album::frmAlbum &w = window();
    w.AddPicRec();
    form().txtTitle->setText(QStringLiteral("Pending"));

    ui->answer(Answer::Cancel);
    EXPECT_FALSE(w.ConfirmSaveChanges());
    EXPECT_EQ(ui->last().title, QStringLiteral("Saving the changes"));
    EXPECT_TRUE(w.recordPanel().editMode());

    // No stores nothing but leaves the typed record as it is, so the test goes on with it and the
    // last call still stores the title Pending.
    ui->answer(Answer::No);
    EXPECT_TRUE(w.ConfirmSaveChanges());
    EXPECT_EQ(storedRecords(), 0);

    refuseNames();
    addName(QStringLiteral("Tom"));
    // Two prompts come one after the other, the question and then the error message, so the
    // answers are queued in that order.
    ui->answer(Answer::Yes).answer(Answer::OK);
    EXPECT_FALSE(w.ConfirmSaveChanges()) << "a record that could not be stored keeps the window open";
    EXPECT_EQ(storedRecords(), 0);

    acceptNames();
    ui->answer(Answer::Yes);
    EXPECT_TRUE(w.ConfirmSaveChanges());
    EXPECT_EQ(stored(QStringLiteral("SELECT Title FROM AlbumTOC")).toString(), QStringLiteral("Pending"));
}

TEST_F(RecordPanel, NamesGetThePointerSizeOnRectanglePicturesAndNoneOnArrowPictures)
{
    addRecord(QStringLiteral("A"), {}, {}, {}, true);
    execute(m_path,
            QStringLiteral("INSERT INTO Pic2Person (PicId, PersId, Name, X, Y, Width, Height) VALUES "
                           "(1, -1, 'Ann', '1', '2', NULL, NULL), (1, -1, 'Bob', '5', '6', '50', '60')"));
    start();
    Ui::frmAlbum &f = form();
    ASSERT_TRUE(f.optRectangle->isChecked());
    f.mnuEditPicRec->trigger();
    f.cmdApply->click();
    const QString sizes = QStringLiteral("SELECT Width || 'x' || Height FROM Pic2Person WHERE Name = '%1'");
    // On a rectangle picture Apply fills a missing size with the arrow's 29 by 37 picture pixels
    // and leaves an existing one alone, for names that nobody selected as well.
    EXPECT_EQ(stored(sizes.arg(QStringLiteral("Ann"))).toString(), QStringLiteral("29x37"));
    EXPECT_EQ(stored(sizes.arg(QStringLiteral("Bob"))).toString(), QStringLiteral("50x60"));

    f.mnuEditPicRec->trigger();
    f.optArrow->click();
    f.cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT Rectangle FROM AlbumTOC")).toInt(), 0);
    // On an arrow picture Apply sets the sizes to zero, Bob's 50 by 60 included. A NULL in either
    // column would make the whole text NULL, so 0x0 means that real zeros are stored.
    EXPECT_EQ(stored(sizes.arg(QStringLiteral("Ann"))).toString(), QStringLiteral("0x0"));
    EXPECT_EQ(stored(sizes.arg(QStringLiteral("Bob"))).toString(), QStringLiteral("0x0"));
}

} // namespace
} // namespace albumtest
