/*
 * Opens the picture list from a saved query and keeps the window in step with its current record.
 * A run closes the recordsets of the former list, opens the new statement and binds the grid, the
 * record fields and the place list to it. From then on a listener passes moves of the list to
 * rstAlbumTOCEvent_MoveComplete, which reloads the names, the picture and the option buttons.
 * Flags held while names are loaded or the list is sorted make that handler ignore the moves in
 * between.
 */
#include "album/picture_list.h"
#include "ui_frmAlbum.h"

#include "album/frmAlbum.h"
#include "album/record_panel.h"

#include "album/piclist_sql.h"
#include "album/thumb_gallery.h"
#include "album/shared.h"
#include "store/datecode.h"
#include "platform/app/settings.h"
#include "platform/forms/field_binder.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/ui.h"
#include "store/session.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHash>
#include <QLocale>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <type_traits>

namespace album {

namespace {

using platform::ado::Bookmark;
using platform::ado::CursorType;
using platform::ado::DataType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::forms::WindowHourglass;

// The window hears every move of the picture list through this.
class ListEvents : public platform::ado::RecordsetListener {
public:
    // The listener signs on and off with its own lifetime, so the shared recordset holds no
    // pointer to it after it is destroyed.
    explicit ListEvents(frmAlbum &window) : m_window(window) { rstAlbumTOC->addListener(this); }
    ~ListEvents() override { rstAlbumTOC->removeListener(this); }

    void moveComplete(Recordset &, platform::ado::MoveReason, bool ok) override
    {
        // A move comes from a grid click, a key or a button: a failure of
        // the display is reported here rather than thrown into the caller.
        try {
            m_window.rstAlbumTOCEvent_MoveComplete(ok);
        } catch (const platform::Error &e) {
            platform::MsgBox(e.description());
        }
    }

private:
    frmAlbum &m_window;
};

// Sets a flag for the length of a scope, also when it is left by an error.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    // The flag is cleared, not put back to its earlier value, so scopes on the same flag must not
    // be nested: the inner one would end the outer one's protection.
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

bool hasCurrent(const Recordset &rst)
{
    return rst.isOpen() && !rst.bof() && !rst.eof();
}

// Wide enough for a typical value of the field and for its caption, so
// that titles and file names are not cut at the grid's default width.
int columnWidth(const QTableView &grid, const QString &field, const QString &caption)
{
    static const QHash<QString, int> typicalChars = {
        {QStringLiteral("PicId"), 6},        {QStringLiteral("PictureDate"), 16},
        {QStringLiteral("Place"), 20},       {QStringLiteral("Title"), 36},
        {QStringLiteral("PicFilename"), 24}, {QStringLiteral("ModificationDate"), 12},
    };
    const QFontMetrics metrics(grid.font());
    int value = metrics.horizontalAdvance(QString(typicalChars.value(field, 4), QLatin1Char('n')));
    // A date and time on one line, however long the locale writes them.
    if (field == QLatin1String("ModificationDate"))
        value = std::max(value, metrics.horizontalAdvance(platform::forms::displayText(
                                    QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), DataType::Date)));
    const int header = metrics.horizontalAdvance(caption);
    return std::max(value, header) + 16;
}

// A yes/no that holds no value counts as set, as a new record shows it.
bool setOrNull(const QVariant &value)
{
    return value.isNull() || value.toBool();
}

// The whole number a typed picture id stands for; nullopt when the text is
// no number or no picture id can be that large.
std::optional<qint32> pictureIdFrom(const QString &text)
{
    bool ok = false;
    // The user's own number format is tried first and the plain C format second. Under a German
    // locale 12,6 is read as 12.6 and gives picture id 13.
    double number = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number);
    // The range is checked while the number is still a double, because converting a value that
    // does not fit in qint32 is undefined.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

// A command started by the user reports a failure of the family file in
// a message rather than ending the program.
template<typename Command> auto reporting(Command command)
{
    // The signal's arguments are handed on only when the command can take them: the wrapper of
    // dtgTOC_HeadClick receives the column, while the bool of a button's clicked is dropped for a
    // command without parameters. Errors of other types than platform::Error still pass through.
    return [command](auto &&...args) {
        try {
            if constexpr (std::is_invocable_v<Command, decltype(args)...>)
                command(args...);
            else
                command();
        } catch (const platform::Error &e) {
            platform::MsgBox(e.description());
        }
    };
}

} // namespace

void CaptionCollection::Add(const QString &item, const QString &key)
{
    m_items.append({key, item});
}

bool CaptionCollection::Contains(const QString &key) const
{
    for (const auto &entry : m_items) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CaptionCollection::Item(const QString &key) const
{
    for (const auto &entry : m_items) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

PictureList::PictureList(frmAlbum &album, Ui::frmAlbum &form) : m_album(album), f(form)
{
    // The keys are the field names of the eight columns that BuildPicListSQL can show, because
    // SetupTOCColumns looks captions up by the model's field name. A new column needs an entry
    // here, or Item gives it an empty caption.
    colColumnCaptions = {};
    colColumnCaptions.Add(QStringLiteral("ID"), QStringLiteral("PicId"));
    colColumnCaptions.Add(QStringLiteral("Picture Date"), QStringLiteral("PictureDate"));
    colColumnCaptions.Add(QStringLiteral("Place"), QStringLiteral("Place"));
    colColumnCaptions.Add(QStringLiteral("Title"), QStringLiteral("Title"));
    colColumnCaptions.Add(QStringLiteral("Filename"), QStringLiteral("PicFilename"));
    colColumnCaptions.Add(QStringLiteral("Modified"), QStringLiteral("ModificationDate"));
    colColumnCaptions.Add(QStringLiteral("Names Left of Picture"), QStringLiteral("NamesLeft"));
    colColumnCaptions.Add(QStringLiteral("Rectangle Tool"), QStringLiteral("Rectangle"));
    fmtYesNo = platform::forms::formatYesNo;
}

PictureList::~PictureList() = default;

void PictureList::connectControls()
{
    QObject::connect(f.cmdRunQuery, &QPushButton::clicked, &m_album,
                     reporting([this] { cmdRunQuery_Click(); }));
    QObject::connect(f.dtgTOC, &platform::forms::DataGrid::headClick, &m_album,
                     reporting([this](int col) { dtgTOC_HeadClick(col); }));
    QObject::connect(f.dtgTOC, &platform::forms::DataGrid::dblClick, &m_album, [this] { dtgTOC_DblClick(); });
    QObject::connect(f.mnuFindPicRec, &QAction::triggered, &m_album,
                     reporting([this] { mnuFindPicRec_Click(); }));
}

void PictureList::RunPicListQuery()
{
    // A name set by setQuery2Run or left by the last run wins over the stored default. When both
    // are empty, FindPicListQuery takes the first saved query without a message.
    if (strQuery2Run.isEmpty())
        strQuery2Run = platform::app::GetSetting(QStringLiteral("PicListQueries"),
                                                 QStringLiteral("DefaultPicListQuery"));

    Recordset &queries = *rstPicListQueries;
    if (queries.isOpen())
        queries.close();
    queries.open(QStringLiteral("SELECT * FROM PicListQueries ORDER BY QueryName COLLATE KVTEXT"),
                 store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic);
    FindPicListQuery(queries, strQuery2Run);

    m_album.gallery().ListClosed();
    for (Recordset *rst : {rstAlbumTOC.get(), rstPic2Person.get(), m_album.recordPanel().places().get()}) {
        if (rst->isOpen())
            rst->close();
    }

    // strQuery2Run names an existing query here, as FindPicListQuery has replaced a missing name.
    // BuildPicListSQL looks it up again and finds it, so the user sees the warning once at most.
    const PicListSql statement = BuildPicListSQL(strQuery2Run);
    intNumItems2Display = statement.shownColumns;

    m_album.gallery().Outdated();
    rstAlbumTOC->open(statement.sql, store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
                      platform::ado::Source::Text, statement.params);

    m_album.FillThumbGallery();

    f.dtgTOC->setRecordset(rstAlbumTOC);
    platform::forms::FieldBinder &fields = m_album.PicRecFields();
    fields.setRecordset(rstAlbumTOC);
    fields.bind(f.lblPicId, QStringLiteral("PicId"));
    fields.bind(f.txtTitle, QStringLiteral("Title"));
    fields.bind(f.txtDescription, QStringLiteral("PicDescr"));
    fields.bind(f.lblPicFilename, QStringLiteral("PicFilename"));
    // One spelling of each place is offered, since grouping joins what KVTEXT treats as equal.
    // Comparing with an empty text also leaves out Null places, as that comparison is not true for
    // Null.
    m_album.recordPanel().places()->open(
        QStringLiteral("SELECT Place FROM AlbumTOC GROUP BY Place COLLATE KVTEXT HAVING Place <> '' "
                       "ORDER BY Place COLLATE KVTEXT"),
        store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly);
    f.dcbPlace->setRowSource(m_album.recordPanel().places(), QStringLiteral("Place"));
    fields.bind(f.dcbPlace, QStringLiteral("Place"));
    fields.bind(f.txtDateString, QStringLiteral("PictureDate"));

    SetupTOCColumns(intNumItems2Display);
    // The window hears the list's moves from its first run on; the listener
    // stays on the recordset object as it is closed and opened again.
    if (!m_listEvents)
        m_listEvents = std::make_unique<ListEvents>(m_album);

    // A run keeps the gallery in view only when the gallery could show the
    // new list; otherwise the grid comes back with the menu and the button.
    if (f.picTGallery->isHidden() || !m_album.gallery().thumbsLoaded())
        m_album.ShowGrid();

    if (rstAlbumTOC->recordCount() > 0) {
        rstAlbumTOC->moveFirst();
    } else {
        // No move shows a record, and the last list's record must not stay
        // on show as if it belonged to this one.
        LoadPersonList();
        m_album.ClearPicRecPanel();
    }

    m_album.EnableUpperHalf();
    f.fraTOC->setTitle(QStringLiteral("Picture List - [") + strQuery2Run + QStringLiteral("]"));
    // The name is stored last, so that a query which failed with an error on the way does not
    // become the default of the next start.
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               strQuery2Run);
}

// Only the first count fields are given captions and formats; the later ones, which
// BuildPicListSQL still selects, are hidden. With count 3, columns 0 to 2 show and those from 3
// onward do not.
void PictureList::SetupTOCColumns(int count)
{
    platform::forms::RecordsetTableModel &model = *f.dtgTOC->tableModel();
    if (rstAlbumTOC->isOpen()) {
        for (int i = 0; i < count && i < model.fieldCount(); ++i) {
            platform::forms::GridColumn column;
            column.caption = colColumnCaptions.Item(model.fieldName(i));
            const DataType type = model.fieldType(i);
            if (type == DataType::Date)
                column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            if (type == DataType::Boolean)
                column.format = fmtYesNo;
            model.setColumn(i, column);
        }
    }
    for (int i = count; i < model.columnCount(); ++i)
        model.setColumnHidden(i, true);
    f.dtgTOC->applyColumns();
    for (int i = 0; i < count && i < model.columnCount(); ++i)
        f.dtgTOC->setColumnWidth(
            i, columnWidth(*f.dtgTOC, model.fieldName(i), model.headerData(i, Qt::Horizontal).toString()));
    f.dtgTOC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.dtgTOC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.dtgTOC->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.dtgTOC->setSelectionMode(QAbstractItemView::SingleSelection);
}

void PictureList::rstAlbumTOCEvent_MoveComplete(bool ok)
{
    // Moves are ignored while names load, an edit is being cancelled, the list is being sorted,
    // the gallery fills, the family file opens or a record is pending, and when the move itself
    // failed. The panel then keeps what it shows, so the code that holds the flag must leave the
    // display right when it is done.
    if (blnLoadingPersons || m_album.recordPanel().cancelling() || blnGridMove ||
        m_album.gallery().fillingThumbs() || store::session().blnOpeningFamilyFile || !ok ||
        m_album.recordPanel().recordPending())
        return;
    WindowHourglass hourglass(&m_album);
    // This runs before the check for a current record, so that a move past either end empties the
    // names grid instead of leaving the names of the last picture.
    LoadPersonList();
    f.txtName->clear();
    Recordset &rst = *rstAlbumTOC;
    if (!hasCurrent(rst))
        return;
    const QVariant code = rst.value(QStringLiteral("EncodPicDate"));
    m_album.recordPanel().ShowDateCode(code);
    m_album.DisplayPicture();
    ShowRecordOptions();
    if (!m_album.recordPanel().addingRecord())
        m_album.gallery().FollowRecord(rst.bookmark());
    m_album.SetToolbar();
}

void PictureList::ShowRecordOptions()
{
    const Recordset &rst = *rstAlbumTOC;
    const bool onRecord = hasCurrent(rst);
    m_album.SetPointerButtons();
    // Qt's setChecked does not emit clicked, so the click handler is called directly to switch the
    // tool. Without a record the rectangle and the names on the left are chosen, the same as for
    // Null values.
    if (!onRecord || setOrNull(rst.value(QStringLiteral("Rectangle")))) {
        f.optRectangle->setChecked(true);
        m_album.optRectangle_Click();
    } else {
        f.optArrow->setChecked(true);
        m_album.optArrow_Click();
    }
    m_album.ShowPointerFromRecord();
    if (!onRecord || setOrNull(rst.value(QStringLiteral("NamesLeft"))))
        f.optNamesLeft->setChecked(true);
    else
        f.optNamesAbove->setChecked(true);
}

void PictureList::LoadPersonList()
{
    // The flag keeps rstAlbumTOCEvent_MoveComplete, which calls this method, from starting again
    // while the names are exchanged.
    FlagScope loading(blnLoadingPersons);
    if (rstPic2Person->isOpen())
        rstPic2Person->close();
    f.hfgPersons->setRows(1);
    f.hfgPersons->clear();
    if (!hasCurrent(*rstAlbumTOC))
        return;
    const QVariant picId = rstAlbumTOC->value(QStringLiteral("PicId"));
    // A record without an id searches for picture 0 rather than passing Null, so the names
    // recordset is open even then.
    rstPic2Person->open(QStringLiteral("SELECT Name, PersId, PicId, X, Y, Width, Height FROM Pic2Person "
                                       "WHERE PicId = ? ORDER BY Name COLLATE KVTEXT"),
                        store::session().cnnFamilyFile, CursorType::Static, LockType::BatchOptimistic,
                        platform::ado::Source::Text, {picId.isNull() ? 0 : picId.toInt()});
    DisplayNamesInFlexGrid();
}

void PictureList::DisplayNamesInFlexGrid()
{
    // Grid row r is record r of the names recordset and grid column c is its field c. The row
    // selection at the end depends on this, so rows must not be skipped or reordered here.
    platform::forms::FlexGrid &grid = *f.hfgPersons;
    Recordset &names = *rstPic2Person;
    const int count = RecordsOf(names);
    const int fields = names.isOpen() ? names.fieldCount() : 1;
    // The grid keeps one empty row when the picture names nobody.
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setCols(fields);
    grid.setRows(std::max(count, 1));
    grid.clear();
    int persIdField = -1;
    for (int c = 0; c < fields && names.isOpen(); ++c) {
        if (names.fieldName(c).compare(QLatin1String("PersId"), Qt::CaseInsensitive) == 0)
            persIdField = c;
    }
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < fields; ++c)
            grid.setTextMatrix(r, c, platform::forms::displayText(names.valueAt(r, c), names.fieldType(c)));
    }
    // Column 0 holds the name and takes the full width; the link, picture id and pointer fields
    // stay in the grid at width 0, present but not visible.
    grid.setColWidth(0, platform::forms::PixelsToTwips(grid.width()));
    for (int c = 1; c < fields; ++c)
        grid.setColWidth(c, 0);
    for (int r = 0; r < count; ++r) {
        // A missing field or a Null gives 0, and both 0 and -1 count as no link. Linked names are
        // set in italic Times New Roman; for the others both settings are cleared, as the same row
        // may have been styled for the former picture.
        const int persId = persIdField < 0 ? 0 : names.valueAt(r, persIdField).toInt();
        const bool linked = persId != 0 && persId != -1;
        grid.setCellFontName(r, 0, linked ? QStringLiteral("Times New Roman") : QString());
        grid.setCellFontItalic(r, 0, linked);
        grid.setCellBackColor(r, 0, QColor());
        grid.setCellForeColor(r, 0, QColor());
    }
    if (count == 0)
        return;
    try {
        if (names.isCurrentDeleted()) {
            grid.setRow(grid.rows() - 1);
            names.moveLast();
        } else if (hasCurrent(names)) {
            // Positions in the recordset start at 1 and grid rows at 0, so the third name selects
            // row 2.
            grid.setRow(int(names.absolutePosition()) - 1);
        }
    } catch (const std::exception &) {
        // Selecting the row is a courtesy; the names are shown either way.
    }
}

void PictureList::cmdRunQuery_Click()
{
    WindowHourglass hourglass(&m_album);
    const QString name = f.dcbQueryName->text();
    if (name.isEmpty())
        return;
    strQuery2Run = name;
    RunPicListQuery();
}

void PictureList::dtgTOC_DblClick()
{
    m_album.EditPicRec();
}

void PictureList::dtgTOC_HeadClick(int colIndex)
{
    Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || colIndex < 0 || colIndex >= rst.fieldCount())
        return;
    WindowHourglass hourglass(&m_album);
    {
        // Sorting and returning to the bookmark can both move the list, yet they end on the record
        // already shown, so the handler is kept out and the picture is not loaded again.
        FlagScope sorting(blnGridMove);
        std::optional<Bookmark> remembered;
        if (hasCurrent(rst))
            remembered = rst.bookmark();
        const QString name = rst.fieldName(colIndex);
        const QString current = rst.sort();
        QString sort;
        // A click on the column already sorted ascending turns it to descending; any other click
        // sorts ascending. Title gives Title ASC, then Title DESC, then Title ASC again.
        // PictureDate is ordered by its companion field EncodPicDate, which is selected in every
        // list.
        if (name != QLatin1String("PictureDate")) {
            const bool ascending = current.contains(name) && current.contains(QLatin1String("ASC"));
            sort = name + (ascending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        } else {
            const bool ascending =
                current.contains(QLatin1String("ASC")) && current.contains(QLatin1String("EncodPicDate"));
            sort = ascending ? QStringLiteral("EncodPicDate DESC") : QStringLiteral("EncodPicDate ASC");
        }
        rst.setSort(sort);
        if (remembered)
            rst.setBookmark(*remembered);
    }
    f.dtgTOC->viewport()->update();
}

void PictureList::mnuFindPicRec_Click()
{
    using namespace platform;
    std::optional<qint32> id;
    // The loop ends with a usable id; an empty answer, or declining to retry after a bad one,
    // leaves the method with the list untouched.
    for (;;) {
        const QString answer = ui().inputBox(QStringLiteral("Enter an ID and click OK:"),
                                             QStringLiteral("Search by picture ID"));
        if (answer.isEmpty())
            return;
        id = pictureIdFrom(answer);
        if (id)
            break;
        if (MsgBox(QStringLiteral("Please enter an integer number."), mb::RetryCancel + mb::Critical,
                   QStringLiteral("Illegal picture ID")) != Answer::Retry)
            return;
    }
    Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || rst.recordCount() == 0)
        return;
    std::optional<Bookmark> remembered;
    if (hasCurrent(rst))
        remembered = rst.bookmark();
    // Starting at the first row lets the search cover the whole list. These moves are not held
    // back by a flag, so a found record is shown by the move handler, and a failed search has to
    // return to the remembered one.
    rst.moveFirst();
    if (rst.find(ado::Criterion::equals(QStringLiteral("PicId"), *id)))
        return;
    MsgBox(QStringLiteral("This picture list (selected by query '") + strQuery2Run +
               QStringLiteral("') does not contain picture ID ") + QString::number(*id) + QStringLiteral("."),
           mb::OKOnly + mb::Exclamation, QStringLiteral("No such picture"));
    if (remembered)
        rst.setBookmark(*remembered);
}

} // namespace album
