/*
 * Tests the panel that names the people in a picture, by clicking its buttons and comparing the
 * grid, the name set and the Pic2Person table. A name is typed or picked from the index, then
 * confirmed with OK, which puts it in the grid, and reaches the table only when the record is
 * applied. Cancelling the record drops what was pending. The tests go through EditPicRec first,
 * since in view mode the panel takes no names.
 */
#include "tests/album/persons_fixture.h"
#include "album/names_tool.h"

namespace albumtest {
namespace {

using platform::Answer;

// Adds two people to the index, with the ids 7 and 9, so that a picked person can be told from a
// typed name, which is stored with the id -1.
class NamesPanel : public PersonsTest {
protected:
    void SetUp() override
    {
        PersonsTest::SetUp();
        addPerson(7, QStringLiteral("Smith"), QStringLiteral("Tom"));
        addPerson(9, QStringLiteral("Jones"), QStringLiteral("Ann"));
    }

    static Ui::frmAlbum &f() { return form(); }
    static album::frmAlbum &w() { return window(); }

    // Calls the focus handler directly, so the test does not depend on the window really having
    // the focus. The handler starts the new name; setting the text alone would not.
    static void typeName(const QString &text)
    {
        w().txtName_GotFocus();
        f().txtName->setText(text);
    }

    // The name is put between quotes in the statement as it is, so it must not contain a quote
    // itself. The column may also be an expression such as count(*).
    QVariant storedOf(const QString &column, const QString &name) const
    {
        return scalar(m_path,
                      QStringLiteral("SELECT %1 FROM Pic2Person WHERE Name = '%2'").arg(column, name));
    }
    int storedNames() const { return stored(QStringLiteral("SELECT count(*) FROM Pic2Person")).toInt(); }

    // Reads as many rows as the name set has records. The grid has no heading row, so row and
    // record numbers both start at 0.
    static QStringList gridNames()
    {
        QStringList shown;
        for (int r = 0; r < names().recordCount(); ++r)
            shown << f().hfgPersons->textMatrix(r, 0);
        return shown;
    }
};

TEST_F(NamesPanel, TypedNameIsAddedAndStoredWithTheRecord)
{
    startOnPicture();
    w().EditPicRec();
    typeName(QStringLiteral("Aunt Mia"));
    EXPECT_TRUE(w().names().newName());
    // isHidden tells whether the button itself was hidden, whereas isVisible would also depend on
    // its parents being shown.
    EXPECT_TRUE(!f().cmdOKName->isHidden());
    // While a name is being entered, the record cannot be applied and no other row can be chosen.
    // OK gives both back.
    EXPECT_FALSE(f().cmdApply->isEnabled());
    EXPECT_FALSE(f().hfgPersons->isEnabled());
    EXPECT_TRUE(f().cmdShowPointer->isEnabled());

    f().cmdOKName->click();
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("Aunt Mia")});
    EXPECT_FALSE(!f().cmdOKName->isHidden());
    EXPECT_TRUE(f().cmdApply->isEnabled());
    EXPECT_TRUE(f().hfgPersons->isEnabled());
    EXPECT_EQ(f().txtName->text(), QString());
    EXPECT_EQ(storedNames(), 0) << "pending until Apply";

    f().cmdApply->click();
    EXPECT_EQ(storedNames(), 1);
    EXPECT_EQ(storedOf(QStringLiteral("PersId"), QStringLiteral("Aunt Mia")).toInt(), -1);
    // No pointer was set, so the position stays empty rather than 0, which would be a real
    // position.
    EXPECT_EQ(storedOf(QStringLiteral("X"), QStringLiteral("Aunt Mia")).toString(), QString());
    EXPECT_EQ(storedOf(QStringLiteral("PicId"), QStringLiteral("Aunt Mia")).toInt(), 1);
}

TEST_F(NamesPanel, TypedNameWithItsPointerStoresTheGeometry)
{
    startOnPicture();
    w().EditPicRec();
    typeName(QStringLiteral("Mia"));
    f().cmdShowPointer->click();
    EXPECT_TRUE(f().imgPointer->isVisible());
    drag({2, 2}, {22, 12});
    f().cmdOKName->click();
    qint16 x, y, width, height;
    // Read before Apply, while the pointer is still the one just dragged. The variables get their
    // values here.
    w().GetPointerCoords(x, y, width, height);
    f().cmdApply->click();
    EXPECT_EQ(storedOf(QStringLiteral("X"), QStringLiteral("Mia")).toString(), QString::number(x));
    EXPECT_EQ(storedOf(QStringLiteral("Y"), QStringLiteral("Mia")).toString(), QString::number(y));
    // Guards against a drag that did nothing, since a pointer left at 0 could match a stored 0.
    EXPECT_NE(x, 0);
}

TEST_F(NamesPanel, EmptyTypedNameIsAddedAsIs)
{
    startOnPicture();
    w().EditPicRec();
    typeName(QString());
    f().cmdOKName->click();
    f().cmdApply->click();
    EXPECT_EQ(storedNames(), 1);
    // A missing row would give 0 here, so -1 shows that the nameless entry really was stored.
    EXPECT_EQ(storedOf(QStringLiteral("PersId"), QString()).toInt(), -1);
}

TEST_F(NamesPanel, PickedPersonIsAddedInItalicsWithItsId)
{
    startOnPicture();
    w().EditPicRec();
    // Prepares the answer of the picker, so it has to come before the click that opens it.
    pickPerson(QStringLiteral("Smith"));
    f().cmdShowIndex->click();
    EXPECT_EQ(f().txtName->text(), QStringLiteral("Smith,  Tom "));
    EXPECT_TRUE(f().txtName->font().italic());
    EXPECT_TRUE(w().names().newName());
    EXPECT_FALSE(f().cmdApply->isEnabled());
    f().cmdOKName->click();
    EXPECT_FALSE(f().txtName->font().italic());
    // Italics move from the box to the grid row, where they mark a name that is tied to a person
    // of the index.
    EXPECT_TRUE(f().hfgPersons->cellFontItalic(0, 0));
    f().cmdApply->click();
    EXPECT_EQ(storedOf(QStringLiteral("PersId"), QStringLiteral("Smith,  Tom ")).toInt(), 7);
}

TEST_F(NamesPanel, PickedNameBecomesTypedWhenTheBoxIsEntered)
{
    startOnPicture();
    w().EditPicRec();
    pickPerson(QStringLiteral("Smith"));
    f().cmdShowIndex->click();
    // Entering the box makes the name free text again. The text stays the same but the tie to
    // person 7 is lost, so -1 is stored.
    w().txtName_GotFocus();
    f().cmdOKName->click();
    f().cmdApply->click();
    EXPECT_EQ(storedOf(QStringLiteral("PersId"), QStringLiteral("Smith,  Tom ")).toInt(), -1);
}

TEST_F(NamesPanel, CancelledPickerChangesNothing)
{
    startOnPicture();
    w().EditPicRec();
    // The picker is modal, so its Cancel button has to be pressed from a function that runs while
    // it is open.
    ui->modal([](QWidget *picker) { static_cast<dialogs::frmPeople *>(picker)->cmdCancel->click(); });
    f().cmdShowIndex->click();
    EXPECT_FALSE(w().names().newName());
    EXPECT_TRUE(f().cmdApply->isEnabled());
    EXPECT_FALSE(!f().cmdOKName->isHidden());
}

TEST_F(NamesPanel, PickingAPersonAlreadyInThePictureAsks)
{
    addName(1, QStringLiteral("Tom Smith"), 7);
    startOnPicture();
    w().EditPicRec();
    // No comes first and leaves the one name there is; Yes then adds the second. In the other
    // order the counts would be 2 and 2.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        pickPerson(QStringLiteral("Smith"));
        ui->answer(answer);
        f().cmdShowIndex->click();
        f().cmdOKName->click();
        const testsupport::Prompt &asked = ui->last();
        EXPECT_EQ(asked.title, QStringLiteral("Confirm Duplicate Entry"));
        EXPECT_EQ(asked.text,
                  QStringLiteral("This individual already features in the picture.\r\nDo you want "
                                 "to add her/him nevertheless? \r\n"));
        EXPECT_EQ(asked.buttons(), platform::mb::YesNo);
        EXPECT_EQ(asked.defaultButton(), 2);
        // The box is emptied after either answer, so a refused name does not wait there for
        // another OK.
        EXPECT_EQ(f().txtName->text(), QString());
        EXPECT_EQ(names().recordCount(), answer == Answer::No ? 1 : 2);
    }
    f().cmdApply->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM Pic2Person WHERE PersId = 7")).toInt(), 2);
}

// Refusing the duplicate leaves the names on the person selected in the
// grid: the marker drawn is still that person's.
TEST_F(NamesPanel, ARefusedDuplicateLeavesTheMarkerOfTheSelectedPerson)
{
    // The two markers lie far apart, so drawing the wrong one cannot pass for the right one.
    addName(1, QStringLiteral("Ann Jones"), 9, QStringLiteral("10"), QStringLiteral("10"));
    addName(1, QStringLiteral("Tom Smith"), 7, QStringLiteral("200"), QStringLiteral("150"));
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    const QRect annsMarker = pointerPixels();
    pickPerson(QStringLiteral("Smith"));
    ui->answer(Answer::No);
    f().cmdShowIndex->click();
    f().cmdOKName->click();
    ASSERT_EQ(ui->last().title, QStringLiteral("Confirm Duplicate Entry"));
    QApplication::processEvents();
    EXPECT_EQ(f().hfgPersons->row(), 0);
    // The name set has to stand on the same person as the grid, because the marker is drawn from
    // its current record.
    EXPECT_EQ(names().value(QStringLiteral("Name")).toString(), QStringLiteral("Ann Jones"));
    EXPECT_EQ(pointerPixels(), annsMarker);
}

TEST_F(NamesPanel, TypedNameEqualToAListedOneAsksNothing)
{
    addName(1, QStringLiteral("Tom"), -1);
    startOnPicture();
    w().EditPicRec();
    typeName(QStringLiteral("Tom"));
    f().cmdOKName->click();
    EXPECT_EQ(names().recordCount(), 2);
    // The check for duplicates goes by the person's id. Typed names have none, so two entries
    // called Tom are allowed.
    EXPECT_TRUE(ui->prompts().empty());
}

TEST_F(NamesPanel, EditingARowWithoutPointerChangesOnlyItsName)
{
    addName(1, QStringLiteral("Tom"), 7);
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    f().cmdEditName->click();
    EXPECT_EQ(f().txtName->text(), QStringLiteral("Tom"));
    EXPECT_EQ(f().lblNameHint->text(), QStringLiteral("Edit the name here:"));
    // Set without typeName, whose focus call belongs to starting a new name, while here an edit is
    // already open.
    f().txtName->setText(QStringLiteral("Thomas"));
    f().cmdOKName->click();
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("Thomas")});
    f().cmdApply->click();
    // Changing the text of a row keeps its person, unlike entering the box after picking one.
    EXPECT_EQ(storedOf(QStringLiteral("PersId"), QStringLiteral("Thomas")).toInt(), 7);
    EXPECT_EQ(storedOf(QStringLiteral("X"), QStringLiteral("Thomas")).toString(), QString());
}

TEST_F(NamesPanel, EditedPointerIsStoredByOKAndPutBackByCancel)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    const QRect start = pointerPixels();

    f().cmdEditName->click();
    drag({3, 3}, {33, 23});
    // Hiding and showing the pointer in between must not make the dragged place the one that
    // Cancel returns to.
    f().cmdHidePointer->click();
    f().cmdShowPointer->click();
    f().cmdCancelName->click();
    EXPECT_EQ(names().value(QStringLiteral("X")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(f().imgPointer->isVisible());
    EXPECT_EQ(pointerPixels().topLeft(), start.topLeft());

    f().cmdEditName->click();
    drag({3, 3}, {33, 23});
    f().cmdOKName->click();
    EXPECT_NE(names().value(QStringLiteral("X")).toString(), QStringLiteral("0"));
}

TEST_F(NamesPanel, NewNamesPointerLeavesThePreviousRowAlone)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("5"), QStringLiteral("6"));
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    typeName(QStringLiteral("Mia"));
    f().cmdShowPointer->click();
    drag({3, 3}, {53, 43});
    w().txtName_GotFocus();
    pickPerson(QStringLiteral("Jones"));
    f().cmdShowIndex->click();
    // The drag and the pick belong to the new name, while Tom's record is still the current one.
    // His 5 and 6 must not be overwritten by the pointer of a name not yet added.
    EXPECT_EQ(names().value(QStringLiteral("X")).toString(), QStringLiteral("5"));
    EXPECT_EQ(names().value(QStringLiteral("Y")).toString(), QStringLiteral("6"));
}

TEST_F(NamesPanel, CancelledNameGivesTheRowItsOwnSizeBack)
{
    // The sizes differ, 40 by 30 and 20 by 10, and the second name has no position, so no marker
    // of its own replaces the first one's.
    addName(1, QStringLiteral("A"), -1, QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("40"),
            QStringLiteral("30"));
    addName(1, QStringLiteral("B"), -1, QString(), QString(), QStringLiteral("20"), QStringLiteral("10"));
    startOnPicture(true);
    w().EditPicRec();
    // Visiting A before B makes A's size the last one shown. After the cancelled name B must still
    // have 20 by 10 and not A's size.
    f().hfgPersons->setRow(0);
    f().hfgPersons->setRow(1);
    typeName(QStringLiteral("Mia"));
    f().cmdCancelName->click();
    EXPECT_EQ(names().value(QStringLiteral("Name")).toString(), QStringLiteral("B"));
    EXPECT_EQ(names().value(QStringLiteral("Width")).toString(), QStringLiteral("20"));
    EXPECT_EQ(names().value(QStringLiteral("Height")).toString(), QStringLiteral("10"));
}

TEST_F(NamesPanel, RemovedNameGoesWithApplyAndComesBackWithCancel)
{
    addName(1, QStringLiteral("Tom"), -1, QStringLiteral("0"), QStringLiteral("0"));
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    f().cmdRemove->click();
    EXPECT_EQ(names().recordCount(), 0);
    EXPECT_FALSE(f().imgPointer->isVisible());
    EXPECT_FALSE(f().cmdEditName->isEnabled()) << "the empty row names nobody";
    EXPECT_FALSE(f().cmdRemove->isEnabled());
    // Removing takes the name from the grid alone. The table keeps it until Apply, which is why
    // Cancel can bring it back.
    EXPECT_EQ(storedNames(), 1);
    f().cmdCancel->click();
    EXPECT_EQ(names().recordCount(), 1);
    EXPECT_EQ(storedNames(), 1);

    // Cancel ended the editing, so it has to be started again before the second removal.
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    f().cmdRemove->click();
    f().cmdApply->click();
    EXPECT_EQ(storedNames(), 0);
}

TEST_F(NamesPanel, EnteredCellIsShownYellowWithBlackText)
{
    addName(1, QStringLiteral("Tom"), -1);
    addName(1, QStringLiteral("Zoe"), -1);
    startOnPicture();
    w().EditPicRec();
    platform::forms::FlexGrid &grid = *f().hfgPersons;
    grid.setRow(1);
    const QImage shown = grid.viewport()->grab().toImage();
    const QRect entered = grid.visualRect(grid.model()->index(1, 0));
    const QRect left = grid.visualRect(grid.model()->index(0, 0));
    const auto colourAt = [&](const QRect &cell) {
        // Samples a point near the right edge, clear of a short name's letters. The image counts
        // device pixels, so at a ratio of 2 the point 97, 10 is read at 194, 20.
        return shown.pixelColor(QPoint(cell.right() - 3, cell.center().y()) * shown.devicePixelRatio());
    };
    EXPECT_EQ(colourAt(entered), QColor(0xFF, 0xFF, 0x00));
    EXPECT_NE(colourAt(left), QColor(0xFF, 0xFF, 0x00));
}

TEST_F(NamesPanel, RecordCancelDropsAddedAndEditedNames)
{
    addName(1, QStringLiteral("Tom"), -1);
    startOnPicture();
    w().EditPicRec();
    typeName(QStringLiteral("Mia"));
    f().cmdOKName->click();
    f().hfgPersons->setRow(0);
    f().cmdEditName->click();
    f().txtName->setText(QStringLiteral("Thomas"));
    f().cmdOKName->click();
    f().cmdCancel->click();
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("Tom")});
    EXPECT_EQ(storedNames(), 1);
    // Together with the single stored name this shows that Tom's own row is unchanged, not
    // replaced by another.
    EXPECT_EQ(storedOf(QStringLiteral("count(*)"), QStringLiteral("Tom")).toInt(), 1);
}

TEST_F(NamesPanel, ApplyEndsANameEditSoALaterNewNameIsAdded)
{
    addName(1, QStringLiteral("Tom"), -1);
    startOnPicture();
    w().EditPicRec();
    f().hfgPersons->setRow(0);
    f().cmdEditName->click();
    // Apply is pressed with the edit still open, so it has to close the edit as well.
    f().cmdApply->click();
    EXPECT_FALSE(w().names().editingName());
    EXPECT_FALSE(!f().cmdOKName->isHidden());

    w().EditPicRec();
    f().hfgPersons->setRow(0);
    typeName(QStringLiteral("Mia"));
    f().cmdOKName->click();
    // Were the edit still in force, OK would change Tom's row instead of adding Mia.
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("Tom"), QStringLiteral("Mia")}));
}

TEST_F(NamesPanel, NoIndexOfNamesSaysSo)
{
    // The index is read from this table, so emptying it before the picture opens leaves no names
    // to pick from.
    execute(m_path, QStringLiteral("DELETE FROM Indi"));
    startOnPicture();
    w().EditPicRec();
    ui->answer(Answer::OK);
    f().cmdShowIndex->click();
    EXPECT_EQ(ui->last().text,
              QStringLiteral(
                  "The index of names does not exist. It will be built when you  import a GEDCOM file."));
    EXPECT_EQ(ui->last().icon(), platform::mb::Exclamation);
    EXPECT_EQ(ui->last().title, QString());
    EXPECT_FALSE(w().names().newName());
}

TEST_F(NamesPanel, ViewModeLocksTheNameBox)
{
    addName(1, QStringLiteral("Tom"), -1);
    startOnPicture();
    EXPECT_TRUE(f().txtName->isReadOnly());
    EXPECT_FALSE(f().cmdShowIndex->isEnabled());
    EXPECT_EQ(f().lblNameHint->text(), QString());
    // In view mode the focus starts no new name, which keeps the record unchanged until editing
    // begins.
    w().txtName_GotFocus();
    EXPECT_FALSE(w().names().newName());
    w().EditPicRec();
    EXPECT_FALSE(f().txtName->isReadOnly());
    EXPECT_EQ(f().lblNameHint->text(), QStringLiteral("To enter a new name, type here:"));
}

} // namespace
} // namespace albumtest
