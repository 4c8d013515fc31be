// Data-bound controls on a real recordset of a scratch family file, headless.

#include "platform/forms/field_binder.h"
#include "platform/forms/recordset_model.h"

#include "tests/support/grid_cells.h"
#include "tests/support/scratch.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace ado = platform::ado;
using platform::forms::DataCombo;
using platform::forms::DataGrid;
using platform::forms::DataList;
using platform::forms::FieldBinder;
using platform::forms::formatYesNo;
using platform::forms::RecordsetTableModel;

namespace {

// The values are model column numbers, so they have to keep the order in which SetUp declares the
// fields of Pics: the tests open the table with SELECT *, and PicId is then column 0 and Thumb
// column 6. A field added or moved in the table needs the same change here.
enum Col { PicId, Title, Place, Rectangle, Modified, PicDescr, Thumb };

// Keeps the events of a recordset in the order they arrive, for a test to compare with an exact
// list. The recordset is given its address and outlives it, so a test takes it off with
// removeListener before it goes out of scope.
class Recorder : public ado::RecordsetListener {
public:
    void moveComplete(ado::Recordset &, ado::MoveReason reason, bool) override { moves.append(reason); }
    // The field names of successive events run together into one list, so its order is the order
    // of the writes.
    void fieldChangeComplete(ado::Recordset &, const QStringList &fields, bool) override
    {
        changed += fields;
    }
    QList<ado::MoveReason> moves;
    QStringList changed;
};

// What Qt's model checker reports, in its warning mode, and the bound
// models' own log of a read that failed.
class ModelFaults {
public:
    // A Qt message handler is a plain function without an object, so the faults and the previous
    // handler are static. For the same reason only one instance may live at a time: a second would
    // empty the first one's list and take handle itself for the previous handler. The list is
    // emptied here because it outlasts the test that filled it.
    ModelFaults()
    {
        s_faults.clear();
        s_previous = qInstallMessageHandler(&ModelFaults::handle);
    }
    ~ModelFaults() { qInstallMessageHandler(s_previous); }
    QString text() const { return s_faults.join(QLatin1Char('\n')); }

private:
    // Sorts messages into two ways: a fault is kept and not printed, everything else goes on to
    // the handler that was there before. Debug messages pass on even when the checker sends them.
    // The category can be null, hence the test before the comparison.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const bool checker = context.category && qstrcmp(context.category, "qt.modeltest") == 0;
        if (type != QtDebugMsg && (checker || message.startsWith(QLatin1String("FAIL!")) ||
                                   message.contains(QLatin1String("RecordsetModel::"))))
            s_faults.append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_faults;
    static inline QtMessageHandler s_previous = nullptr;
};

// The bytes of a plain image, as they are stored in a binary field. Only its size is checked
// later: bmp(4, 3) has to come back as a pixmap of 4 by 3.
QByteArray bmp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class BoundTest : public ::testing::Test {
protected:
    // Each test gets a new file with the same three pictures. The tables and rows come before rs
    // is opened, because a static cursor shows the rows as they were at its opening or last
    // requery.
    void SetUp() override
    {
        using T = ado::DataType;
        connection = ado::Catalog::createDatabase(scratch.file(QStringLiteral("album.kvx")));
        ado::Catalog catalog(connection);
        catalog.appendTable({QStringLiteral("Pics"),
                             {{QStringLiteral("PicId"), T::Integer, false, true},
                              {QStringLiteral("Title"), T::VarWChar, true},
                              {QStringLiteral("Place"), T::VarWChar, true},
                              {QStringLiteral("Rectangle"), T::Boolean},
                              {QStringLiteral("Modified"), T::Date},
                              {QStringLiteral("PicDescr"), T::LongVarWChar, true},
                              {QStringLiteral("Thumb"), T::LongVarBinary}},
                             {{QStringLiteral("PicId"), QStringLiteral("PicId"), true, true}}});
        catalog.appendTable({QStringLiteral("Places"), {{QStringLiteral("Place"), T::VarWChar, true}}, {}});
        // The rows differ where tests need it. Their titles are not in alphabetical order, so a
        // sort is visible; only the first has a picture; only the second has a time of day. No
        // PicId is given: the database numbers them 1, 2 and 3 in this order, which storedTitle(1)
        // and storedTitle(2) rely on.
        insert(QStringLiteral("Beach"), QStringLiteral("Oslo"), true,
               QDateTime(QDate(2024, 5, 6), QTime(0, 0)), bmp(4, 3));
        insert(QStringLiteral("Attic"), QStringLiteral("Bergen"), false,
               QDateTime(QDate(2023, 1, 2), QTime(10, 30)), {});
        insert(QStringLiteral("Castle"), QStringLiteral("Oslo"), true,
               QDateTime(QDate(2022, 12, 24), QTime(0, 0)), {});
        for (const char *place : {"Bergen", "Oslo", "Troms\u00f8"})
            connection->execute(QStringLiteral("INSERT INTO Places (Place) VALUES (?)"),
                                {QString::fromUtf8(place)});
        // Ordered by PicId, so model row 0 is the record with PicId 1. The optimistic lock is what
        // lets the tests write through rs.
        rs.open(QStringLiteral("SELECT * FROM Pics ORDER BY PicId"), connection, ado::CursorType::Static,
                ado::LockType::Optimistic, ado::Source::Text);
    }

    // Writes through the connection, past rs: an rs already open shows the row only after a
    // requery. PicDescr is made from the title, "Beach" giving "Beach notes".
    void insert(const QString &title, const QString &place, bool rectangle, const QDateTime &modified,
                const ado::Value &thumb)
    {
        connection->execute(
            QStringLiteral("INSERT INTO Pics (Title, Place, Rectangle, Modified, PicDescr, Thumb) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {title, place, rectangle, modified, title + QStringLiteral(" notes"), thumb});
    }

    // Reads the title from the file through a recordset of its own, so an edit still pending in rs
    // does not show here. That tells a value written to the record from one that update has
    // stored. A record with the given PicId has to exist.
    QString storedTitle(int picId)
    {
        ado::Recordset check;
        check.open(QStringLiteral("SELECT Title FROM Pics WHERE PicId = ?"), connection,
                   ado::CursorType::Static, ado::LockType::ReadOnly, ado::Source::Text, {picId});
        check.moveFirst();
        return check.value(QStringLiteral("Title")).toString();
    }

    // Reads through the display role, as a view does, so a column's formatter has its say in the
    // result.
    static QStringList column(const platform::forms::RecordsetModel &model, int col)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row, col).data().toString());
        return texts;
    }

    // An item view takes its mouse events on the viewport, and visualRect answers in the
    // viewport's coordinates, so both have to be used together. The cell has to be in view, or its
    // rectangle has no point to click.
    static void click(QAbstractItemView &view, const QModelIndex &index)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    }

    // Declared first so that it is destroyed last: rs goes, then the fixture's hold on the
    // connection, and only then the directory with the file they use.
    testsupport::ScratchDir scratch;
    std::shared_ptr<ado::Connection> connection;
    ado::Recordset rs;
};

// Moves the record from code, by mouse and by keyboard, and checks each time that the recordset,
// the grid and the box agree. Rows of the grid count from 0 and absolutePosition from 1, so a
// click on row 1 has to give position 2.
TEST_F(BoundTest, GridAndBoundBoxFollowAMoveMadeFromEitherSide)
{
    DataGrid grid;
    grid.resize(480, 200);
    grid.setRecordset(&rs);
    FieldBinder binder;
    QLineEdit txtTitle;
    binder.setRecordset(&rs);
    binder.bind(&txtTitle, QStringLiteral("Title"));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    Recorder recorder;
    rs.addListener(&recorder);

    rs.moveFirst();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Beach"));
    rs.moveLast();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // The current index alone would not show the row as chosen: the whole row has to be selected
    // too.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Castle"));

    // One click, one move: the grid's echo of the move does not move again.
    recorder.moves.clear();
    click(grid, grid.model()->index(1, Title));
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Attic"));
    // The exact list matters. The click moves the record by bookmark, the recordset then tells the
    // grid, and the grid sets its current row. If that change of row were taken for the user's, a
    // second move would stand here.
    EXPECT_EQ(recorder.moves, QList<ado::MoveReason>{ado::MoveReason::Bookmark});

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(rs.absolutePosition(), 3);
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Castle"));

    // Typed characters are discarded, they do not search.
    QTest::keyClicks(&grid, QStringLiteral("ba"));
    EXPECT_EQ(rs.absolutePosition(), 3);

    // A search that finds nothing leaves no row selected and the box empty.
    rs.moveFirst();
    EXPECT_FALSE(rs.find(QStringLiteral("Title = 'Nowhere'")));
    EXPECT_FALSE(grid.currentIndex().isValid());
    EXPECT_EQ(txtTitle.text(), QString());
    rs.removeListener(&recorder);
}

// Follows a value through its three places: the control, the record in rs and the file. commit
// takes it from the first to the second, update from the second to the third, and each way back is
// tried from a different place.
TEST_F(BoundTest, AnEditStaysInTheControlsUntilCommitThenUpdateStoresIt)
{
    FieldBinder binder;
    QLineEdit txtTitle;
    QTextEdit txtDescription;
    QCheckBox chkRectangle;
    binder.setRecordset(&rs);
    binder.bind(&txtTitle, QStringLiteral("Title"));
    binder.bind(&txtDescription, QStringLiteral("PicDescr"));
    binder.bind(&chkRectangle, QStringLiteral("Rectangle"));
    rs.moveFirst();
    EXPECT_EQ(txtDescription.toPlainText(), QStringLiteral("Beach notes"));
    EXPECT_TRUE(chkRectangle.isChecked());
    EXPECT_FALSE(binder.isDirty());

    txtTitle.setText(QStringLiteral("Beach at dawn"));
    chkRectangle.setChecked(false);
    EXPECT_TRUE(binder.isDirty(&txtTitle));
    EXPECT_TRUE(binder.isDirty(&chkRectangle));
    EXPECT_FALSE(binder.isDirty(&txtDescription));
    // The record still has the old title although the box shows the new one, so nothing is written
    // while the user types.
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Beach"));

    // Listens during commit alone, so neither the load before it nor the update after it adds to
    // the list. PicDescr has to be absent from the result, since its control was not touched.
    Recorder recorder;
    rs.addListener(&recorder);
    binder.commit();
    rs.removeListener(&recorder);
    // Only the changed controls are written, each with its field's events.
    EXPECT_EQ(recorder.changed, (QStringList{QStringLiteral("Title"), QStringLiteral("Rectangle")}));
    EXPECT_FALSE(binder.isDirty());
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Beach at dawn"));
    rs.update();
    EXPECT_EQ(storedTitle(1), QStringLiteral("Beach at dawn"));

    // Cancelled: the record and the controls return to the stored values.
    txtTitle.setText(QStringLiteral("Not this"));
    chkRectangle.setChecked(true);
    binder.commit();
    rs.cancelUpdate();
    binder.discard();
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Beach at dawn"));
    EXPECT_FALSE(chkRectangle.isChecked());
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Beach at dawn"));
    EXPECT_EQ(storedTitle(1), QStringLiteral("Beach at dawn"));

    // Dropped before it reached the record.
    txtTitle.setText(QStringLiteral("Gone"));
    binder.discard();
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Beach at dawn"));
    EXPECT_FALSE(binder.isDirty());

    // A cleared mark keeps the control's text out of the record.
    txtTitle.setText(QStringLiteral("Kept out"));
    binder.clearDirty(&txtTitle);
    binder.commit();
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Beach at dawn"));

    // A field written by code shows at once.
    rs.setValue(QStringLiteral("Title"), QStringLiteral("Set by code"));
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Set by code"));
    rs.cancelUpdate();
}

// Checks what unedited controls show when the record under them changes: another row, a new one, a
// cancelled one, a write by code and no recordset at all.
TEST_F(BoundTest, BoundControlsShowEveryMoveANewRowAndAClosedRecordset)
{
    FieldBinder binder;
    QLineEdit txtTitle;
    QLabel lblPicId;
    QLabel imgThumb;
    binder.setRecordset(&rs);
    binder.bind(&txtTitle, QStringLiteral("Title"));
    binder.bind(&lblPicId, QStringLiteral("PicId"));
    binder.bindImage(&imgThumb, QStringLiteral("Thumb"));

    rs.moveFirst();
    EXPECT_EQ(lblPicId.text(), QStringLiteral("1"));
    EXPECT_EQ(imgThumb.pixmap().size(), QSize(4, 3));
    rs.moveNext();
    // The second record has no picture. The label has to be emptied, or the first record's picture
    // would stay beside the second one's title.
    EXPECT_TRUE(imgThumb.pixmap().isNull());

    // Edits left in the controls do not follow the record to another row.
    txtTitle.setText(QStringLiteral("Unsaved"));
    // There is no commit before the move, so "Unsaved" is lost and its mark with it. If the mark
    // stayed, the next commit would write into Castle what was typed for Attic.
    rs.moveNext();
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Castle"));
    EXPECT_FALSE(binder.isDirty());

    // The new row has no values, not even a PicId, so the controls go empty. The cancel brings
    // back Castle, the record that was current before addNew.
    rs.addNew();
    EXPECT_EQ(txtTitle.text(), QString());
    EXPECT_EQ(lblPicId.text(), QString());
    rs.cancelUpdate();
    EXPECT_EQ(txtTitle.text(), QStringLiteral("Castle"));

    // A label shows markup as the text it is.
    rs.setValue(QStringLiteral("Title"), QStringLiteral("<b>bold</b>"));
    QLabel lblTitle;
    binder.bind(&lblTitle, QStringLiteral("Title"));
    EXPECT_EQ(lblTitle.textFormat(), Qt::PlainText);
    EXPECT_EQ(lblTitle.text(), QStringLiteral("<b>bold</b>"));
    rs.cancelUpdate();

    // A caption set by code outlasts writes to other fields of the row.
    QLabel lblPlace;
    binder.bind(&lblPlace, QStringLiteral("Place"));
    // The label's text now differs from its field. Writing Title has to refresh only the controls
    // of Title; a refresh of the whole row would put "Oslo" back. A move does load every field
    // again, and then the caption gives way.
    lblPlace.setText(QStringLiteral("chosen.jpg"));
    rs.setValue(QStringLiteral("Title"), QStringLiteral("Other field"));
    EXPECT_EQ(lblPlace.text(), QStringLiteral("chosen.jpg"));
    rs.cancelUpdate();
    rs.moveFirst();
    EXPECT_EQ(lblPlace.text(), QStringLiteral("Oslo"));

    // The controls stay bound, but without a record there is nothing to show, so they go empty as
    // they do for a new row.
    rs.close();
    EXPECT_EQ(txtTitle.text(), QString());
    EXPECT_TRUE(imgThumb.pixmap().isNull());
}

// Checks the formatter by itself first, then as the model applies it to a column, where a null
// value is had from a row being added.
TEST_F(BoundTest, YesNoFormatShowsItsThreeTexts)
{
    const struct {
        ado::Value value;
        const char *text;
    } cases[] = {{true, "Yes"}, {false, "No"}, {ado::Value(), ""}};
    for (const auto &c : cases)
        EXPECT_EQ(formatYesNo(c.value), QString::fromLatin1(c.text)) << c.text;

    RecordsetTableModel model;
    model.setRecordset(&rs);
    model.setFormatter(Rectangle, formatYesNo);
    EXPECT_EQ(column(model, Rectangle),
              (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Yes")}));
    // A new row holds no value yet.
    rs.addNew();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.text(3, Rectangle), QString());
    rs.cancelUpdate();
    EXPECT_EQ(model.rowCount(), 3);
}

// The settings are made on the grid's own model and read back partly from the model, partly from
// the grid, which has to carry out the widths and the hiding.
TEST_F(BoundTest, ColumnsCarryCaptionsAlignmentRowStylesAndNoBlobs)
{
    DataGrid grid;
    grid.resize(600, 200);
    grid.setRecordset(&rs);
    RecordsetTableModel &model = *grid.tableModel();
    model.setCaption(PicId, QStringLiteral("ID"));
    model.setColumnHidden(Thumb, true);
    model.setWidthShare(Title, 0.5);
    // The model asks for a style by row and role. An invalid QVariant means no style of its own,
    // so the view's default holds; it has to be returned for each role the function does not
    // handle. Here rows 0 and 2 come out italic and row 1 does not.
    model.setRowStyle([&model](int row, int role) -> QVariant {
        if (role != Qt::FontRole || !model.value(row, QStringLiteral("Rectangle")).toBool())
            return {};
        QFont font;
        font.setItalic(true);
        return font;
    });

    EXPECT_EQ(model.headerData(PicId, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model.headerData(Place, Qt::Horizontal).toString(), QStringLiteral("Place"));
    EXPECT_TRUE(grid.isColumnHidden(Thumb));
    // A share is of the grid's width less its row selector and a scroll bar
    // that is always shown.
    const int rowSelector = grid.verticalHeader()->sizeHint().width();
    // A selector without width would make the next check pass even if its width were never taken
    // off.
    ASSERT_GT(rowSelector, 0);
    // With a selector of 20 px the share would be 0.5 * (600 - 20) = 290 px. The grid is not shown
    // yet, so the width comes from the size it was given.
    EXPECT_EQ(grid.columnWidth(Title), qRound(0.5 * (600 - rowSelector)));
    // Now the two deductions change places: the hidden selector takes nothing, the permanent
    // scroll bar takes its width. A bar of 17 px would leave 583, and half of that, 291.5, rounds
    // to 292. applyColumns has the shares worked out again for the changed view.
    grid.verticalHeader()->hide();
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.applyColumns();
    EXPECT_EQ(grid.columnWidth(Title), qRound(0.5 * (600 - grid.verticalScrollBar()->sizeHint().width())));

    const auto alignment = [&](int col) { return model.index(0, col).data(Qt::TextAlignmentRole).toInt(); };
    EXPECT_TRUE(alignment(PicId) & Qt::AlignRight);
    EXPECT_TRUE(alignment(Modified) & Qt::AlignLeft);
    // Looks for parts of the text only, so the rest of the date format is left open. The second
    // record is the one with a time of day to show.
    EXPECT_TRUE(model.text(0, Modified).contains(QStringLiteral("2024")));
    EXPECT_TRUE(model.text(1, Modified).contains(QStringLiteral("10:30")));

    // Row 0 does have bytes in Thumb, so the empty text and the invalid edit value come from the
    // kind of field and not from a missing value.
    EXPECT_EQ(model.text(0, Thumb), QString());
    EXPECT_FALSE(model.index(0, Thumb).data(Qt::EditRole).isValid());

    EXPECT_TRUE(model.index(0, Title).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(model.index(1, Title).data(Qt::FontRole).isValid());

    // Settings outlast a close and a new open with the same fields.
    rs.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    rs.open(QStringLiteral("SELECT * FROM Pics ORDER BY PicId"), connection, ado::CursorType::Static,
            ado::LockType::Optimistic, ado::Source::Text);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(PicId, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_TRUE(grid.isColumnHidden(Thumb));
}

// The widest plain text whose cell is narrower than the text's: a column
// fitted to it cuts the text. Found among the sums of a few letters' widths
// in Qt's unit of text widths, 1/64 px, then measured whole.
QString justNarrower(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    // A text of 100.3 px needs a cell of 101 whole pixels, so the room is 100: a plain text of up
    // to 100 px gets a cell at least one pixel narrower.
    const qreal room = std::ceil(metrics.horizontalAdvance(text)) - 1;
    const QString letters = QStringLiteral("mnoilr.,");
    std::vector<int> widths;
    for (const QChar letter : letters)
        widths.push_back(qRound(metrics.horizontalAdvance(letter) * 64));
    // The letter last added to reach each width; -1 where none does.
    std::vector<int> last(std::size_t(room * 64) + 1, -1);
    // Width 0 is reached with no letter at all. The mark is one past the last letter, so it counts
    // as reached in the loop below, and the walk back stops at 0 before it could be used as a
    // letter.
    last[0] = int(letters.size());
    // Going upwards, each reached width is extended by every letter, so a letter can be used any
    // number of times. The first letter to reach a width is kept. With m at 640 and n at 384
    // units, width 0 marks 640 and 384, and 384 then marks 1024 with m.
    for (std::size_t width = 0; width < last.size(); ++width) {
        for (std::size_t letter = 0; last[width] >= 0 && letter < widths.size(); ++letter) {
            const std::size_t wider = width + std::size_t(widths[letter]);
            if (wider < last.size() && last[wider] < 0)
                last[wider] = int(letter);
        }
    }
    // Starts with the widest sum and spells it by walking back: 1024 was reached by m, which
    // leaves 384, reached by n, which leaves 0, so the plain text is "mn".
    for (std::size_t width = last.size() - 1; width > 0; --width) {
        if (last[width] < 0)
            continue;
        QString plain;
        for (std::size_t at = width; at > 0; at -= std::size_t(widths[std::size_t(last[at])]))
            plain += letters.at(last[at]);
        // The sum is of letters measured singly and rounded. Side by side they can come out wider,
        // and then the next smaller sum is tried.
        if (metrics.horizontalAdvance(plain) <= room)
            return plain;
    }
    return {};
}

// Letters kerned against a ligature ("A" before "ff") are wider than their
// pairs say, and a plain text just narrower than they are competes.
QStringList ligatureBeside()
{
    QStringList joined;
    for (int word = 0; word < 20; ++word)
        joined.append(QStringLiteral("Aff"));
    const QString ligatures = joined.join(QLatin1Char(' '));
    return {ligatures, justNarrower(QFont(), ligatures)};
}

// What the screen shows of a widget.
QImage onScreen(QWidget &widget)
{
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return widget.screen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the widget paints as it is now.
QImage painted(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen comes to show what the widget paints now: no change waits for
// a repaint that does not come.
void expectShownAsPainted(QWidget &widget)
{
    const QImage now = painted(widget);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(widget) == now; }, 5000));
}

// Every cell of the column shows what it shows with room to spare: no text
// is cut. The margin on the right, where the focus frame ends, is left out.
void expectShownWhole(QTableView &grid, int column)
{
    const int width = grid.columnWidth(column);
    const QImage fitted = painted(*grid.viewport());
    grid.setColumnWidth(column, width + 100);
    const QImage roomy = painted(*grid.viewport());
    grid.setColumnWidth(column, width);
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int line = grid.showGrid() ? 1 : 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QModelIndex cell = grid.model()->index(row, column);
        QRect text = grid.visualRect(cell);
        // A column of 80 px with a focus margin of 2 and a grid line is compared over 80 - 3 - 1 =
        // 76 px. The line is left out because it stands elsewhere in the wider column.
        text.setWidth(width - margin - line);
        EXPECT_EQ(fitted.copy(text), roomy.copy(text)) << "cut: " << cell.data().toString().toStdString();
    }
}

// A column can follow its values: as wide as the widest, measured again as
// values change; the stretched column takes the rest but keeps its own
// widest value whole, and the grid scrolls sideways when both do not fit.
TEST_F(BoundTest, ColumnsFollowTheirValuesAndTheStretchedOneTakesTheRest)
{
    DataGrid grid;
    grid.resize(600, 200);
    grid.verticalHeader()->hide();
    grid.setRecordset(&rs);
    RecordsetTableModel &model = *grid.tableModel();
    for (const int col : {PicId, Rectangle, Modified, PicDescr, Thumb})
        model.setColumnHidden(col, true);
    model.setStretch(Title, true);
    model.setFitValues(Place, true);
    // A row in a wider font is measured in that font.
    model.setRowStyle([](int row, int role) -> QVariant {
        if (role != Qt::FontRole || row != 2)
            return {};
        QFont font;
        font.setPointSize(font.pointSize() * 2);
        return font;
    });
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();

    const int placeBefore = grid.columnWidth(Place);
    // At least, not exactly, the width for "Bergen": the third row shows "Oslo" at twice the size,
    // and that may be the wider of the two.
    EXPECT_GE(placeBefore, grid.widthForText(Place, QStringLiteral("Bergen")));
    EXPECT_EQ(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());

    // A long value makes its column wider at once; the stretched one gives way.
    const QStringList dates = testsupport::longDates();
    rs.moveFirst();
    rs.setValue(QStringLiteral("Place"), dates.first());
    rs.update();
    // The columns may be laid out from the event loop, so pending events run after each change and
    // before the widths are read.
    QCoreApplication::processEvents();
    EXPECT_GT(grid.columnWidth(Place), placeBefore);
    EXPECT_EQ(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    testsupport::expectCellsWhole(grid, {Place});
    // The big row's text needs more than its text in the grid's own font.
    rs.moveLast();
    rs.setValue(QStringLiteral("Place"), QStringLiteral("BET 12 SEP 1890 AND 14 DEC 1891"));
    rs.update();
    QCoreApplication::processEvents();
    QFont big;
    big.setPointSize(big.pointSize() * 2);
    // The bare advance of the text leaves out the cell's margins, so it is a lower bound. It is
    // taken in the big font, which a measure in the grid's own font would fall short of.
    EXPECT_GE(grid.columnWidth(Place),
              QFontMetrics(big).horizontalAdvance(QStringLiteral("BET 12 SEP 1890 AND 14 DEC 1891")));

    // Too narrow for both: nothing is cut, the grid scrolls.
    rs.moveFirst();
    rs.setValue(QStringLiteral("Title"), QStringLiteral("A title far longer than what is left of the grid"));
    rs.update();
    grid.resize(300, 200);
    QCoreApplication::processEvents();
    testsupport::expectCellsWhole(grid, {Title});
    EXPECT_GT(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    EXPECT_TRUE(grid.horizontalScrollBar()->isVisible());

    // Wide again: the stretched column fills the rest and the scroll bar goes.
    grid.resize(1800, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
}

// Setting up the columns one by one tells the views nothing about the rows:
// the values of a fitted column are read once, when the set-up is applied,
// and neither the show nor a new size reads them again. What is set up shows
// at once: the header its captions whole, the cells their texts.
TEST_F(BoundTest, ColumnsSetUpOneByOneMeasureTheirValuesOnce)
{
    DataGrid grid;
    grid.resize(600, 200);
    grid.verticalHeader()->hide();
    grid.setRecordset(&rs);
    RecordsetTableModel &model = *grid.tableModel();
    QHeaderView &header = *grid.horizontalHeader();
    QSignalSpy dataChanges(&model, &QAbstractItemModel::dataChanged);
    int reads = 0;
    platform::forms::GridColumn place;
    place.caption = QStringLiteral("Where");
    place.fitValues = true;
    place.format = [&reads](const ado::Value &value) {
        ++reads;
        return value.toString();
    };
    model.setColumn(Place, place);
    platform::forms::GridColumn title;
    title.stretch = true;
    model.setColumn(Title, title);
    for (const int col : {PicId, Rectangle, Modified, PicDescr, Thumb})
        model.setColumnHidden(col, true);
    // Hiding five columns and setting two has read nothing so far; applyColumns then reads each of
    // the three values exactly once.
    EXPECT_EQ(reads, 0);
    grid.applyColumns();
    EXPECT_EQ(reads, model.rowCount());
    EXPECT_EQ(dataChanges.count(), 0);
    EXPECT_EQ(model.headerData(Place, Qt::Horizontal).toString(), QStringLiteral("Where"));
    EXPECT_TRUE(grid.isColumnHidden(Thumb));
    // The places are Oslo, Bergen and Oslo, all in the grid's font here, so the width is exactly
    // that of "Bergen".
    EXPECT_EQ(grid.columnWidth(Place), grid.widthForText(Place, QStringLiteral("Bergen")));

    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    // The caption as a picture: the header is painted whole and the section of Place cut out.
    // Comparing two such pictures shows whether the caption changed, whatever its text.
    const auto placeCaption = [&] {
        return painted(*header.viewport())
            .copy(header.sectionViewportPosition(Place), 0, header.sectionSize(Place), header.height());
    };
    EXPECT_GE(header.sectionSize(Place), header.sectionSizeHint(Place)) << "the caption is whole";
    expectShownWhole(grid, Place);
    reads = 0;
    grid.resize(400, 200);
    EXPECT_EQ(reads, 0) << "a new size measures nothing";
    expectShownAsPainted(*header.viewport());
    const QImage where = placeCaption();
    reads = 0; // painting the cells reads their texts
    model.setCaption(Place, QStringLiteral("Town"));
    model.setAlignment(Place, Qt::AlignRight);
    grid.applyColumns();
    EXPECT_EQ(reads, 0) << "nor does a new caption";
    EXPECT_EQ(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    // The new caption shows, and the texts move to the right.
    expectShownAsPainted(*header.viewport());
    expectShownAsPainted(*grid.viewport());
    EXPECT_NE(placeCaption(), where);

    // A new format is measured again, once the set-up is done.
    model.setAlignment(Place, Qt::AlignLeft);
    // No applyColumns follows this time: the grid has to measure by itself when the event loop
    // runs. Until then no dataChanged may go out. The widest value is now "Bergen" three times
    // over.
    model.setFormatter(Place, [](const ado::Value &value) { return value.toString().repeated(3); });
    EXPECT_EQ(dataChanges.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(Place), grid.widthForText(Place, QStringLiteral("BergenBergenBergen")));
    EXPECT_EQ(grid.columnWidth(Title) + grid.columnWidth(Place), grid.viewport()->width());
    expectShownAsPainted(*grid.viewport());
    expectShownWhole(grid, Place);
}

// A fitted column is as wide as exactly its widest value, whatever the
// letters: kerned pairs, ligatures, marks, other scripts, a row font of its
// own. Each case is a column of competing values.
TEST_F(BoundTest, AFittedColumnFindsItsWidestValueExactly)
{
    const QList<QStringList> cases = {
        {QStringLiteral("AVAVAVAVAVAV"), QStringLiteral("AXAXAXAXAXAX"), QStringLiteral("VAVAVAVAVAVA")},
        {QStringLiteral("Tomasz To\u0142\u00f3d\u017a"), QStringLiteral("Tomasz Tolodz"),
         QStringLiteral("WAWAWA")},
        {QStringLiteral("ffiffiffiffi"), QStringLiteral("ffjffjffjffj"), QStringLiteral("fififififi")},
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301"), QStringLiteral("eeee"),
         QStringLiteral("e\u0301e\u0301e\u0301")},
        {QStringLiteral("\u0391\u03b8\u03b7\u03bd\u03ac"),
         QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430"), QStringLiteral("Athina")},
        {QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
         QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
         QStringLiteral("\u6f22\u5b57\u6f22\u5b57"), QStringLiteral("Shalom olam")},
        {QStringLiteral("1 JAN 1900"), QStringLiteral("11 NOV 1911"), QStringLiteral("28 MAY 1888"),
         QStringLiteral("ABT 1800")},
        testsupport::longDates(),
        ligatureBeside(),
    };
    ado::Recordset places;
    DataGrid grid;
    grid.resize(300, 200);
    // rowid follows the order of insertion, so row n shows text n. The row style and the search
    // for the widest both count on that.
    places.open(QStringLiteral("SELECT Place FROM Places ORDER BY rowid"), connection,
                ado::CursorType::Static, ado::LockType::ReadOnly, ado::Source::Text);
    grid.setRecordset(&places);
    grid.tableModel()->setFitValues(0, true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (const QStringList &texts : cases) {
        for (const bool bigRow : {false, true}) {
            SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString() + (bigRow ? " big row" : ""));
            connection->execute(QStringLiteral("DELETE FROM Places"));
            for (const QString &text : texts)
                connection->execute(QStringLiteral("INSERT INTO Places (Place) VALUES (?)"), {text});
            QFont big = grid.font();
            big.setPointSize(big.pointSize() * 2);
            // The last row shows in a bigger font: it is measured in that font.
            grid.tableModel()->setRowStyle([&texts, bigRow, big](int row, int role) -> QVariant {
                if (!bigRow || role != Qt::FontRole || row != texts.size() - 1)
                    return {};
                return big;
            });
            // The rows were deleted and inserted through the connection, so the open recordset
            // still has the old ones until now.
            places.requery();
            QString widest;
            QFont widestFont;
            qreal widestAdvance = -1;
            // Measures every text in the font its row shows. The widest need not be the longest:
            // the last row can win by its font alone.
            for (qsizetype row = 0; row < texts.size(); ++row) {
                const QFont font = bigRow && row == texts.size() - 1 ? big : grid.font();
                const qreal advance = QFontMetricsF(font).horizontalAdvance(texts.at(row));
                if (advance > widestAdvance) {
                    widestAdvance = advance;
                    widest = texts.at(row);
                    widestFont = font;
                }
            }
            // widthForText gives the exact width only for a text in the grid's own font. When the
            // big row wins, its bare advance serves as a lower bound, and the check of the cells
            // below shows that nothing is cut.
            if (widestFont == grid.font())
                EXPECT_EQ(grid.columnWidth(0), grid.widthForText(0, widest)) << widest.toStdString();
            else
                EXPECT_GE(grid.columnWidth(0), QFontMetrics(big).horizontalAdvance(widest));
            testsupport::expectCellsWhole(grid, {0});
        }
    }
}

// A name of two scripts in a font that kerns a sign or space before a letter
// of the other script: in the name the sign goes with the letters before it
// and does not kern. Fonts not installed are passed over.
struct TwoScripts {
    const char *family;
    int pixels;
    const char *name;
};

// The test library finds this by the type of its argument, so it has to stand in the same
// namespace as the struct. Without it a failing case would be reported as the raw bytes of the
// struct.
void PrintTo(const TwoScripts &c, std::ostream *os)
{
    *os << c.family << " " << c.pixels << " px: " << c.name;
}

// Takes the whole fixture along, so every parameter runs on a new file of its own.
class TwoScriptsTest : public BoundTest, public ::testing::WithParamInterface<TwoScripts> {};

TEST_P(TwoScriptsTest, AFittedColumnShowsTheNameWhole)
{
    QFont font(QString::fromUtf8(GetParam().family));
    font.setPixelSize(GetParam().pixels);
    // Asked for a family that is not there, Qt quietly takes another one, and only QFontInfo tells
    // which. The test would then run without the kerning it is about.
    if (QFontInfo(font).family() != font.family())
        GTEST_SKIP() << GetParam().family << " is not installed";
    const QString name = QString::fromUtf8(GetParam().name);
    // The three texts join the three places from SetUp. The plain text comes within a pixel or so
    // of the name, so a measure that takes the name only slightly too narrow picks the wrong row,
    // and the width below is no longer the name's.
    for (const QString &text : {name, justNarrower(font, name), QStringLiteral("Weber")})
        connection->execute(QStringLiteral("INSERT INTO Places (Place) VALUES (?)"), {text});
    ado::Recordset places;
    places.open(QStringLiteral("SELECT Place FROM Places ORDER BY rowid"), connection,
                ado::CursorType::Static, ado::LockType::ReadOnly, ado::Source::Text);
    DataGrid grid;
    grid.resize(500, 200);
    // Set before the recordset, so the rows are measured in this font from the start.
    grid.setFont(font);
    grid.setRecordset(&places);
    grid.tableModel()->setFitValues(0, true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.columnWidth(0), grid.widthForText(0, name));
    expectShownWhole(grid, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, TwoScriptsTest,
    ::testing::Values(TwoScripts{"DejaVu Sans", 13, "\u0391-Y-\u0391-Y-\u0391-Y-\u0391-Y-\u0391-Y"},
                      TwoScripts{"DejaVu Sans", 13, "\u0386\u03bd\u03bd\u03b1-Yvonne"},
                      TwoScripts{"DejaVu Sans", 16, "\u0418\u0432\u0430\u043d-Yuri"},
                      TwoScripts{"DejaVu Serif", 13, "\u0395\u03bb\u03ad\u03bd\u03b7-Yvonne /Weber/"},
                      TwoScripts{"Liberation Sans", 13, "Maria \u0386\u03bd\u03bd\u03b1"},
                      TwoScripts{"Liberation Sans", 14, "Weber, \u0386\u03bd\u03bd\u03b1"},
                      TwoScripts{"Liberation Serif", 15, "Weber, \u0386\u03bd\u03bd\u03b1"},
                      TwoScripts{"Noto Sans", 13, "Anna-\u03a4\u03b1\u03bc\u03ac\u03c1\u03b1"}));

// A click on a header is only reported: the order of the rows and the current record stay as they
// are until code sets the sort.
TEST_F(BoundTest, SortingTheRecordsetReordersTheGridAndHeaderClicksAreReported)
{
    DataGrid grid;
    grid.resize(480, 200);
    grid.setRecordset(&rs);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy headClicks(&grid, &DataGrid::headClick);
    QSignalSpy dblClicks(&grid, &DataGrid::dblClick);
    rs.moveFirst();

    QHeaderView *header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(Title) + 5, header->height() / 2));
    ASSERT_EQ(headClicks.count(), 1);
    EXPECT_EQ(headClicks.at(0).at(0).toInt(), int(Title));
    EXPECT_EQ(rs.absolutePosition(), 1);

    // The bookmark stands for the record and not for its position: Beach is the first row now and
    // the second after sorting by title, and setBookmark has to find it there.
    const ado::Bookmark beach = rs.bookmark();
    rs.setSort(QStringLiteral("Title ASC"));
    rs.setBookmark(beach);
    EXPECT_EQ(column(*grid.tableModel(), Title),
              (QStringList{QStringLiteral("Attic"), QStringLiteral("Beach"), QStringLiteral("Castle")}));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    rs.setSort(QStringLiteral("Title DESC"));
    EXPECT_EQ(column(*grid.tableModel(), Title),
              (QStringList{QStringLiteral("Castle"), QStringLiteral("Beach"), QStringLiteral("Attic")}));
    // Without a sort the rows return to the order of the query, by PicId.
    rs.setSort(QString());
    EXPECT_EQ(column(*grid.tableModel(), Title),
              (QStringList{QStringLiteral("Beach"), QStringLiteral("Attic"), QStringLiteral("Castle")}));

    const QModelIndex castle = grid.model()->index(2, Title);
    // A real double click starts with a click.
    click(grid, castle);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(castle).center());
    EXPECT_EQ(dblClicks.count(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Castle"));
}

// Two models follow one recordset through every kind of change to its rows, each watched by Qt's
// model checker. The checker looks at the model whenever it signals, so a wrong announcement is
// noted even if the final rows are right.
TEST_F(BoundTest, ModelsStayRightThroughAddDeleteRequeryAndClose)
{
    // Comes first so that it is already listening when the checkers are made and outlives them.
    // Their warning mode only writes a message; the last line of the test turns what was collected
    // into a failure.
    ModelFaults faults;
    DataGrid grid;
    grid.setRecordset(&rs);
    QAbstractItemModelTester gridTester(grid.tableModel(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    DataList list;
    list.setRowSource(&rs, QStringLiteral("Title"));
    QAbstractItemModelTester listTester(list.listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    const auto titles = [&] { return column(*grid.tableModel(), Title); };

    rs.moveFirst();
    rs.addNew();
    rs.setValue(QStringLiteral("Title"), QStringLiteral("Dunes"));
    rs.update();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Beach"), QStringLiteral("Attic"),
                                     QStringLiteral("Castle"), QStringLiteral("Dunes")}));
    EXPECT_EQ(list.listModel()->textAt(3), QStringLiteral("Dunes"));
    EXPECT_EQ(grid.currentIndex().row(), 3);

    // The view's own shift of its current row does not move the record.
    rs.moveFirst();
    rs.moveNext();
    Recorder recorder;
    rs.addListener(&recorder);
    rs.deleteCurrent();
    rs.removeListener(&recorder);
    EXPECT_FALSE(recorder.moves.contains(ado::MoveReason::Bookmark));
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Beach"), QStringLiteral("Castle"), QStringLiteral("Dunes")}));
    EXPECT_EQ(list.listModel()->rowCount(), 3);

    insert(QStringLiteral("Echo"), QStringLiteral("Oslo"), false, QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
           {});
    rs.requery();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Beach"), QStringLiteral("Castle"),
                                     QStringLiteral("Dunes"), QStringLiteral("Echo")}));
    EXPECT_EQ(list.listModel()->rowCount(), 4);

    rs.close();
    EXPECT_EQ(grid.tableModel()->rowCount(), 0);
    EXPECT_EQ(list.listModel()->rowCount(), 0);
    EXPECT_EQ(faults.text(), QString());
}

// Keeps two things apart: the row selected in the list and the current record of the row source.
// Neither setText nor a click moves the record; makeSelectedCurrent does.
TEST_F(BoundTest, ADataListSelectsByCodeWithoutMovingAndMovesThroughTheClick)
{
    DataList list;
    list.resize(200, 200);
    list.setRowSource(&rs, QStringLiteral("Title"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &DataList::click);
    rs.moveFirst();
    Recorder recorder;
    rs.addListener(&recorder);

    // The search ignores case and the list then shows the stored spelling. The click signal is for
    // the user only, so selecting by code must not send it.
    EXPECT_TRUE(list.setText(QStringLiteral("castle")));
    EXPECT_EQ(list.text(), QStringLiteral("Castle"));
    EXPECT_TRUE(recorder.moves.isEmpty());
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_EQ(clicks.count(), 0);

    click(list, list.listModel()->index(1, 0));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.text(), QStringLiteral("Attic"));
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_TRUE(list.makeSelectedCurrent());
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Attic"));
    rs.removeListener(&recorder);

    // A rename shows in the list and keeps the selection.
    rs.setValue(QStringLiteral("Title"), QStringLiteral("Loft"));
    rs.update();
    EXPECT_EQ(list.listModel()->textAt(1), QStringLiteral("Loft"));
    EXPECT_EQ(list.text(), QStringLiteral("Loft"));

    // A text that is not in the list clears the selection. makeSelectedCurrent then has nothing to
    // go to: it answers false and leaves the record where it was.
    EXPECT_FALSE(list.setText(QStringLiteral("Nowhere")));
    EXPECT_EQ(list.text(), QString());
    EXPECT_FALSE(list.makeSelectedCurrent());
    EXPECT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Loft"));
}

// What a list keeps of its selection while a row goes is read from the rows
// as they were, never from a row that is gone or one that moved into its place.
TEST_F(BoundTest, ADataListKeepsItsSelectionWhileARecordIsDeleted)
{
    ModelFaults faults;
    DataList list;
    list.resize(200, 200);
    list.setRowSource(&rs, QStringLiteral("Title"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    ASSERT_TRUE(list.setText(QStringLiteral("Castle")));
    rs.moveFirst();
    rs.moveNext();
    ASSERT_EQ(rs.value(QStringLiteral("Title")).toString(), QStringLiteral("Attic"));
    // Castle was row 2 and moves up to row 1, so a selection kept by row number would now be wrong
    // or out of range. It has to follow the record.
    rs.deleteCurrent();
    EXPECT_EQ(list.text(), QStringLiteral("Castle"));

    // Now the selected record itself goes. The check leaves open what is selected afterwards, as
    // long as it is not the deleted title; only Beach remains.
    ASSERT_TRUE(list.makeSelectedCurrent());
    rs.deleteCurrent();
    EXPECT_NE(list.text(), QStringLiteral("Castle"));
    EXPECT_EQ(list.listModel()->rowCount(), 1);
    EXPECT_EQ(faults.text().toStdString(), "");
}

// Two recordsets meet in the combo: places fills its list and rs has the field its text is bound
// to. Choosing an entry moves neither of them; it marks the combo as changed, and commit writes
// the text into rs.
TEST_F(BoundTest, ADataComboListsItsRowSourceAndItsChoiceGoesIntoTheBoundField)
{
    ado::Recordset places;
    places.open(QStringLiteral("SELECT Place FROM Places ORDER BY Place"), connection,
                ado::CursorType::Static, ado::LockType::ReadOnly, ado::Source::Text);
    DataCombo dcbPlace;
    dcbPlace.setEditable(true);
    dcbPlace.setRowSource(&places, QStringLiteral("Place"));
    ASSERT_EQ(dcbPlace.count(), 3);
    EXPECT_EQ(dcbPlace.itemText(2), QStringLiteral("Troms\u00f8"));

    FieldBinder binder;
    binder.setRecordset(&rs);
    binder.bind(&dcbPlace, QStringLiteral("Place"));
    rs.moveFirst();
    EXPECT_EQ(dcbPlace.text(), QStringLiteral("Oslo"));
    EXPECT_FALSE(binder.isDirty(&dcbPlace));

    // Index 0 is "Bergen", as the list is ordered by Place. positionOf counts from 0 like the
    // combo, while absolutePosition counts from 1.
    dcbPlace.setCurrentIndex(0);
    EXPECT_TRUE(binder.isDirty(&dcbPlace));
    ASSERT_TRUE(dcbPlace.selectedBookmark().has_value());
    EXPECT_EQ(places.positionOf(*dcbPlace.selectedBookmark()), 0);
    binder.commit();
    rs.update();
    EXPECT_EQ(rs.value(QStringLiteral("Place")).toString(), QStringLiteral("Bergen"));

    // A typed place not in the list; the list read again keeps the text.
    dcbPlace.setEditText(QStringLiteral("Narvik"));
    EXPECT_FALSE(dcbPlace.selectedBookmark().has_value());
    binder.commit();
    rs.update();
    connection->execute(QStringLiteral("INSERT INTO Places (Place) VALUES ('Narvik')"));
    // Reading the list again resets the combo's entries, which could empty its text or pass for a
    // change by the user. Neither may happen, or the next commit would write a text nobody chose.
    places.requery();
    EXPECT_EQ(dcbPlace.count(), 4);
    EXPECT_EQ(dcbPlace.text(), QStringLiteral("Narvik"));
    EXPECT_FALSE(binder.isDirty(&dcbPlace));

    // Cleared mark: the cancel of an edit does not write the combo's text back.
    dcbPlace.setText(QStringLiteral("Oslo"));
    EXPECT_TRUE(binder.isDirty(&dcbPlace));
    rs.setValue(QStringLiteral("Title"), QStringLiteral("Edited"));
    binder.clearDirty(&dcbPlace);
    binder.commit();
    EXPECT_EQ(rs.value(QStringLiteral("Place")).toString(), QStringLiteral("Narvik"));
    rs.cancelUpdate();
    EXPECT_EQ(dcbPlace.text(), QStringLiteral("Narvik"));

    // A drop-down list shows only entries of its list.
    DataCombo dcbChoice;
    dcbChoice.setRowSource(&places, QStringLiteral("Place"));
    dcbChoice.setText(QStringLiteral("oslo"));
    EXPECT_EQ(dcbChoice.text(), QStringLiteral("Oslo"));
    dcbChoice.setText(QStringLiteral("Paris"));
    EXPECT_EQ(dcbChoice.text(), QString());
}

// An edit has to pass several conditions: the grid allows edits, the field is not binary and the
// recordset is not read-only. Each is tried by itself.
TEST_F(BoundTest, GridEditsGoIntoTheRecordOnlyWhenTheGridAllowsThem)
{
    DataGrid grid;
    grid.setRecordset(&rs);
    RecordsetTableModel &model = *grid.tableModel();
    rs.moveFirst();
    const QModelIndex attic = model.index(1, Title);
    EXPECT_FALSE(model.flags(attic) & Qt::ItemIsEditable);
    // The refusal has to come before anything else happens: the record stays at position 1 and
    // does not go to the row that was to be edited.
    EXPECT_FALSE(model.setData(attic, QStringLiteral("Attic room")));
    EXPECT_EQ(rs.absolutePosition(), 1);

    grid.setAllowEdits(true);
    EXPECT_FALSE(model.flags(model.index(1, Thumb)) & Qt::ItemIsEditable);
    // Only the current record can be written, so the model first moves rs to the row, position 2
    // for row 1, and then sets the field. The value is pending until update stores it.
    ASSERT_TRUE(model.setData(attic, QStringLiteral("Attic room")));
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(model.text(1, Title), QStringLiteral("Attic room"));
    rs.update();
    EXPECT_EQ(storedTitle(2), QStringLiteral("Attic room"));

    ado::Recordset readOnly;
    readOnly.open(QStringLiteral("SELECT * FROM Pics"), connection, ado::CursorType::Static,
                  ado::LockType::ReadOnly, ado::Source::Text);
    grid.setRecordset(&readOnly);
    // The grid still allows edits from above, so it is the lock type that refuses here. The grid
    // keeps its model when it gets another recordset, and the reference stays good.
    EXPECT_FALSE(model.flags(model.index(0, Title)) & Qt::ItemIsEditable);
    // readOnly is declared after the grid and destroyed before it, so the grid has to let go of it
    // first.
    grid.setRecordset(nullptr);
}

} // namespace
