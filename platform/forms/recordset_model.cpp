/*
 * Shows the records of an ado::Recordset in a table, a list or a combo box and ties the chosen row
 * to the current record. The base model listens to the recordset and turns its announcements into
 * Qt model changes, bracketed by rowsAboutToChange and rowsSettled. The widgets hang on these two
 * signals: list and combo carry the chosen text across a change, the grid fits its columns and
 * selects the current record again. Values are read from the recordset when asked for, while the
 * row count, field names and types are copies that must change in step with what the views have
 * been told.
 */
#include "platform/forms/recordset_model.h"

#include "platform/forms/bound_errors.h"
#include "platform/forms/text_measure.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <vector>

namespace platform::forms {

namespace {

// Decides in setData whether an emptied cell is stored as an empty string, which these two types
// keep, or as an empty ado::Value.
bool isText(ado::DataType type)
{
    return type == ado::DataType::VarWChar || type == ado::DataType::LongVarWChar;
}

// Columns of these types stand right-aligned unless their setup names a horizontal alignment.
bool isNumber(ado::DataType type)
{
    return type == ado::DataType::Integer || type == ado::DataType::BigInt || type == ado::DataType::Double;
}

} // namespace

QString formatYesNo(const ado::Value &value)
{
    // A null gives an empty text, so a missing answer does not look like a No.
    if (value.isNull())
        return {};
    return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
}

// ---------------------------------------------------------------------------

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

RecordsetModel::~RecordsetModel()
{
    // The recordset can outlive the model and would go on calling a listener that is gone. One
    // held through m_keep still exists here, as members are destroyed after this body.
    if (m_recordset)
        m_recordset->removeListener(this);
}

void RecordsetModel::setRecordset(ado::Recordset *recordset)
{
    // The empty shared pointer means the model does not own this recordset; it also releases one
    // kept from an earlier call.
    attach(recordset, {});
}

void RecordsetModel::setRecordset(std::shared_ptr<ado::Recordset> recordset)
{
    // Taken in a statement of its own: arguments are evaluated in no fixed order, so get() within
    // the call could run after the move and give null.
    ado::Recordset *raw = recordset.get();
    attach(raw, std::move(recordset));
}

void RecordsetModel::attach(ado::Recordset *recordset, std::shared_ptr<ado::Recordset> keep)
{
    // Done first, while the old recordset is still held: assigning m_keep below may destroy it.
    if (m_recordset)
        m_recordset->removeListener(this);
    // Announced with the old recordset still in place, so that list and combo can read their
    // chosen text from it.
    emit rowsAboutToChange();
    m_changing = true;
    beginResetModel();
    m_recordset = recordset;
    m_keep = std::move(keep);
    // Between begin and end of the reset, because views may see another row or column count only
    // there.
    reload();
    endResetModel();
    m_changing = false;
    // Listening starts after the reset has ended, so no announcement can open a second model
    // change inside it.
    if (m_recordset)
        m_recordset->addListener(this);
    emit rowsSettled();
}

bool RecordsetModel::isOpen() const
{
    return m_recordset && m_recordset->isOpen();
}

// What the recordset holds now, against m_rows, which is what the views have been told. The two
// differ while a change is being announced, and comparing them shows whether an announcement
// explains the whole difference. A closed or failing recordset counts as empty.
int RecordsetModel::liveCount() const
{
    try {
        return isOpen() ? m_recordset->recordCount() : 0;
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return 0;
    }
}

// Copies the row count and the fields. If reading a field fails, the model ends up with no rows
// and no fields rather than with some of them.
void RecordsetModel::reload()
{
    m_rows = liveCount();
    m_fieldNames.clear();
    m_fieldTypes.clear();
    try {
        if (isOpen()) {
            const int count = m_recordset->fieldCount();
            for (int i = 0; i < count; ++i) {
                m_fieldNames.append(m_recordset->fieldName(i));
                m_fieldTypes.append(m_recordset->fieldType(i));
            }
        }
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        m_fieldNames.clear();
        m_fieldTypes.clear();
        m_rows = 0;
    }
    // Called after a failure too, so a derived model must cope with having no fields.
    fieldsReloaded();
}

// The way out for a change that cannot be told as one row coming or going. Views lose their
// selection over it, which the widgets restore on rowsSettled.
void RecordsetModel::resetRows()
{
    emit rowsAboutToChange();
    m_changing = true;
    beginResetModel();
    reload();
    endResetModel();
    m_changing = false;
    emit rowsSettled();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // Answers from the copy, not from the recordset, so that the count changes exactly between the
    // begin and end calls. A valid parent has no rows, as the table is flat.
    return parent.isValid() ? 0 : m_rows;
}

// Turns a row the views know into a position in the recordset while an announced change is
// pending: the recordset has changed already, the views still count the old rows. After an
// insertion at 2, rows 0 and 1 stay and row 2 is found at position 3. After a removal at 2, row 2
// has no record any more and gives -1, and row 3 is found at position 2.
int RecordsetModel::recordPos(int row) const
{
    switch (m_pending) {
    case Pending::Insert:
        return row < m_pendingPos ? row : row + 1;
    case Pending::Remove:
        if (row == m_pendingPos)
            return -1;
        return row < m_pendingPos ? row : row - 1;
    case Pending::None:
        break;
    }
    return row;
}

// Gives 0 for no record: a row out of range, one just removed, a closed recordset or a failed
// read. Callers test for 0 and need no check of the row beforehand.
ado::Bookmark RecordsetModel::bookmarkAt(int row) const
{
    if (row < 0 || row >= m_rows || !isOpen())
        return 0;
    const int pos = recordPos(row);
    if (pos < 0)
        return 0;
    try {
        return m_recordset->bookmarkAt(pos);
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return 0;
    }
}

// The reverse of recordPos. With an insertion pending at 2, position 2 has no row yet and gives
// -1, and position 3 is row 2. With a removal pending at 2, position 2 is row 3.
int RecordsetModel::rowOf(ado::Bookmark bookmark) const
{
    if (!isOpen())
        return -1;
    int pos = -1;
    try {
        pos = m_recordset->positionOf(bookmark);
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return -1;
    }
    if (pos < 0)
        return -1;
    switch (m_pending) {
    case Pending::Insert:
        if (pos == m_pendingPos)
            return -1;
        return pos < m_pendingPos ? pos : pos - 1;
    case Pending::Remove:
        return pos < m_pendingPos ? pos : pos + 1;
    case Pending::None:
        break;
    }
    // The recordset may already hold more records than the views know; such a record has no row
    // yet.
    return pos < m_rows ? pos : -1;
}

int RecordsetModel::currentRow() const
{
    if (!isOpen())
        return -1;
    try {
        // Before the first or after the last record there is no current one, so this is asked
        // before the bookmark is read.
        if (m_recordset->bof() || m_recordset->eof())
            return -1;
        return rowOf(m_recordset->bookmark());
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return -1;
    }
}

// Ignores case and gives the first match. The -1 for an unknown name can be passed on: value() and
// fieldName() answer it with an empty result.
int RecordsetModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString RecordsetModel::fieldName(int fieldIndex) const
{
    return m_fieldNames.value(fieldIndex);
}

ado::DataType RecordsetModel::fieldType(int fieldIndex) const
{
    // An index out of range counts as a text field.
    return m_fieldTypes.value(fieldIndex, ado::DataType::VarWChar);
}

ado::Value RecordsetModel::value(int row, int fieldIndex) const
{
    // Views may ask at awkward moments, so a row or field out of range, a closed recordset and a
    // failed read all give an empty value instead of an error.
    if (row < 0 || row >= m_rows || fieldIndex < 0 || fieldIndex >= fieldCount() || !isOpen())
        return {};
    const int pos = recordPos(row);
    if (pos < 0)
        return {};
    try {
        return m_recordset->valueAt(pos, fieldIndex);
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
        return {};
    }
}

ado::Value RecordsetModel::value(int row, const QString &fieldName) const
{
    return value(row, fieldIndex(fieldName));
}

void RecordsetModel::moveComplete(ado::Recordset &, ado::MoveReason, bool)
{
    // A change the recordset did not announce must not leave the rows wrong.
    if (liveCount() != m_rows)
        resetRows();
    // Comes after a possible reset, so the row is counted in the rows the views now have. It is -1
    // when there is no current record.
    emit currentMoved(currentRow());
}

void RecordsetModel::reset(ado::Recordset &)
{
    resetRows();
}

void RecordsetModel::rowInserted(ado::Recordset &, int pos)
{
    // The announcement is trusted if it explains the whole difference. With 5 rows shown and 6
    // held it is one insertion; with 7 held another change went unheard, and the rows are read
    // anew. A pos equal to m_rows is a record added at the end.
    if (pos < 0 || pos > m_rows || liveCount() != m_rows + 1) {
        resetRows();
        return;
    }
    // The rows are read as they were until the views have taken the change,
    // also by what the announcement keeps of them.
    m_pending = Pending::Insert;
    m_pendingPos = pos;
    emit rowsAboutToChange();
    m_changing = true;
    beginInsertRows({}, pos, pos);
    // Mapping and count switch together, after the views were told of the coming row and before
    // endInsertRows, during which they may already read it.
    m_pending = Pending::None;
    ++m_rows;
    endInsertRows();
    m_changing = false;
    emit rowsSettled();
}

void RecordsetModel::rowRemoved(ado::Recordset &, int pos)
{
    // Here pos must be a row that is shown, so pos equal to m_rows is refused, unlike in an
    // insertion.
    if (pos < 0 || pos >= m_rows || liveCount() != m_rows - 1) {
        resetRows();
        return;
    }
    // The rows are read as they were until the views have taken the change,
    // also by what the announcement keeps of them.
    m_pending = Pending::Remove;
    m_pendingPos = pos;
    emit rowsAboutToChange();
    m_changing = true;
    beginRemoveRows({}, pos, pos);
    m_pending = Pending::None;
    --m_rows;
    endRemoveRows();
    m_changing = false;
    emit rowsSettled();
}

void RecordsetModel::rowChanged(ado::Recordset &, int pos)
{
    // Without columns there is no last cell to name in the signal below.
    if (pos < 0 || pos >= m_rows || columnCount() == 0)
        return;
    emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
}

// ---------------------------------------------------------------------------

RecordsetTableModel::RecordsetTableModel(QObject *parent) : RecordsetModel(parent) {}

// Columns are the fields in their order, so a column number serves as a field index throughout
// this class.
int RecordsetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fieldCount();
}

void RecordsetTableModel::fieldsReloaded()
{
    // A closed recordset keeps the settings for the fields it will have again.
    if (fieldCount() == 0)
        return;
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names.append(fieldName(i));
    // The same names in the same order keep captions, widths and formatters, as after a requery.
    // One name changed, moved or written in another case gives all columns default settings, so
    // columns are set up after the recordset is set.
    if (names == m_columnNames)
        return;
    m_columnNames = names;
    m_columns = QList<GridColumn>(names.size());
}

// Binary fields have no text and no edit value, and flags() leaves them read-only.
bool RecordsetTableModel::isBinary(int column) const
{
    return fieldType(column) == ado::DataType::LongVarBinary;
}

QString RecordsetTableModel::text(int row, int column) const
{
    // Checked against columnCount(), as m_columns keeps its entries while the recordset is closed
    // and has no columns.
    if (column < 0 || column >= columnCount() || isBinary(column))
        return {};
    const ado::Value v = value(row, column);
    const GridColumn &setup = m_columns.at(column);
    // A formatter replaces displayText completely and is handed nulls as well.
    return setup.format ? setup.format(v) : displayText(v, fieldType(column));
}

QVariant RecordsetTableModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes of another model and those out of range, which m_columns.at() below relies
    // on.
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column);
    case Qt::EditRole:
        return isBinary(column) ? QVariant() : value(row, column);
    // The horizontal and the vertical part are filled in separately: a number column set to
    // AlignTop alone comes out as top and right.
    case Qt::TextAlignmentRole: {
        Qt::Alignment alignment = m_columns.at(column).alignment;
        if (!(alignment & Qt::AlignHorizontal_Mask))
            alignment |= isNumber(fieldType(column)) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        return int(alignment);
    }
    case Qt::FontRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return m_rowStyle ? m_rowStyle(row, role) : QVariant();
    default:
        return {};
    }
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // An empty caption falls back to the field's name.
    const QString caption = m_columns.at(section).caption;
    return caption.isEmpty() ? fieldName(section) : caption;
}

Qt::ItemFlags RecordsetTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_editable || isBinary(index.column()) || !isOpen())
        return flags;
    // Asked anew on each call, as the answer belongs to the recordset. If the question fails, the
    // cell stays read-only.
    try {
        if (recordset()->isUpdatable())
            flags |= Qt::ItemIsEditable;
    } catch (const std::exception &e) {
        LogBoundError(e, Q_FUNC_INFO);
    }
    return flags;
}

// A value is written through the recordset's current record, so editing a cell first makes its row
// current. An error from the move or the write is handed on by editFailed, and the edit counts as
// refused.
bool RecordsetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The record is held by its bookmark from here on, because moving to it can change the rows
    // and with them the row number.
    const ado::Bookmark bookmark = bookmarkAt(index.row());
    if (bookmark == 0)
        return false;
    ado::Recordset *rs = recordset();
    // An editor hands over an empty string when a cell is emptied. In a number or date field that
    // is stored as no value; a text field keeps the empty string.
    ado::Value stored = value;
    if (!isText(fieldType(index.column())) && stored.typeId() == QMetaType::QString &&
        stored.toString().isEmpty())
        stored = ado::Value();
    try {
        // No move is made when the record is current already, so listeners do not hear of one.
        if (rs->bof() || rs->eof() || rs->bookmark() != bookmark)
            rs->setBookmark(bookmark);
        rs->field(index.column()).setValue(stored);
    } catch (const platform::Error &e) {
        emit editFailed(e.number(), e.description());
        return false;
    }
    // The row may have moved while it was made current.
    const int row = rowOf(bookmark);
    // The record may have no row any more; the value is stored all the same, hence true below.
    if (row >= 0)
        emit dataChanged(this->index(row, index.column()), this->index(row, index.column()));
    return true;
}

GridColumn RecordsetTableModel::column(int column) const
{
    // A column out of range gives default settings.
    return m_columns.value(column);
}

// The setters below all end here. The number is checked against m_columns, which outlasts a closed
// recordset, so columns can be set up while it is closed; the views hear of a header change only
// for a column they have. With newTexts the grid forgets the widest value it found in that column.
void RecordsetTableModel::changeColumn(int column, const std::function<void(GridColumn &)> &change,
                                       bool newTexts)
{
    if (column < 0 || column >= m_columns.size()) {
        qWarning("RecordsetTableModel: no column %d", column);
        return;
    }
    change(m_columns[column]);
    // The grid shows its cells anew itself: a dataChanged over every row
    // would have each view read them all.
    if (column < columnCount())
        emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnChanged(column, newTexts);
}

void RecordsetTableModel::setColumn(int column, const GridColumn &setup)
{
    // Worked out before the old setup is overwritten. Two formatters cannot be compared, so having
    // one on either side counts as a change of texts.
    const bool newTexts =
        column >= 0 && column < m_columns.size() && (m_columns.at(column).format || setup.format);
    changeColumn(
        column, [&](GridColumn &c) { c = setup; }, newTexts);
}

void RecordsetTableModel::setCaption(int column, const QString &caption)
{
    changeColumn(column, [&](GridColumn &c) { c.caption = caption; });
}

void RecordsetTableModel::setColumnHidden(int column, bool hidden)
{
    changeColumn(column, [&](GridColumn &c) { c.hidden = hidden; });
}

void RecordsetTableModel::setWidthShare(int column, double share)
{
    changeColumn(column, [&](GridColumn &c) { c.widthShare = share; });
}

void RecordsetTableModel::setFitValues(int column, bool fit)
{
    changeColumn(column, [&](GridColumn &c) { c.fitValues = fit; });
}

void RecordsetTableModel::setStretch(int column, bool stretch)
{
    changeColumn(column, [&](GridColumn &c) { c.stretch = stretch; });
}

void RecordsetTableModel::setAlignment(int column, Qt::Alignment alignment)
{
    changeColumn(column, [&](GridColumn &c) { c.alignment = alignment; });
}

void RecordsetTableModel::setFormatter(int column, Formatter format)
{
    // Setting or removing a formatter can change each text of the column, hence the true.
    changeColumn(
        column, [&](GridColumn &c) { c.format = std::move(format); }, true);
}

void RecordsetTableModel::setRowStyle(RowStyle style)
{
    // A row's font affects widths as well as looks: the signal over all cells makes the grid
    // measure its values again.
    m_rowStyle = std::move(style);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RecordsetTableModel::setEditable(bool editable)
{
    // Changes what flags() allows from now on; how an edit is started is up to the view, as in
    // DataGrid::setAllowEdits.
    m_editable = editable;
}

// ---------------------------------------------------------------------------

RecordsetListModel::RecordsetListModel(QObject *parent) : RecordsetModel(parent) {}

void RecordsetListModel::setListField(const QString &field)
{
    m_listField = field;
    // Each text changes with the field. The reset also leads to fieldsReloaded, which looks the
    // new name up.
    resetRows();
}

void RecordsetListModel::fieldsReloaded()
{
    // The position is looked up after each reload, as another recordset may have the field
    // elsewhere. It is -1 if the field is missing, and the entries are then empty.
    m_field = fieldIndex(m_listField);
}

int RecordsetListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RecordsetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // An editable combo box reads its entries by the edit role, so both roles give the same text.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return textAt(index.row());
}

QString RecordsetListModel::textAt(int row) const
{
    if (m_field < 0)
        return {};
    return displayText(value(row, m_field), fieldType(m_field));
}

// Reads the entries one by one from the recordset until one matches, ignoring case. Of equal texts
// the first is found.
int RecordsetListModel::rowOfText(const QString &text) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (textAt(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new RecordsetTableModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(true);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit headClick(section); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit dblClick();
    });
    // This selection model was made by setModel() above, so the connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { gridRowChanged(current); });
    connect(m_model, &RecordsetModel::currentMoved, this, &DataGrid::followRecordset);
    // Values that come, go or change can make a fitted column wider or
    // narrower; what was measured of them is forgotten first.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset can bring other columns, so hiding and width shares are applied again along with
        // the fit.
        forgetWidest();
        applyColumns();
    });
    // Nothing is fitted yet: rowsSettled follows the insertion and does it once.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { forgetWidest(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { forgetWidest(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                forgetWidest(topLeft.column(), bottomRight.column());
                fitColumns();
            });
    // Connected ahead of the last connection, so widths are fitted before the grid scrolls to the
    // current record.
    connect(m_model, &RecordsetModel::rowsSettled, this, &DataGrid::fitColumns);
    connect(m_model, &RecordsetTableModel::columnChanged, this, &DataGrid::columnChanged);
    // Views move their current row when rows come and go; the record stays.
    connect(m_model, &RecordsetModel::rowsSettled, this, [this] { followRecordset(m_model->currentRow()); });
}

void DataGrid::setRecordset(ado::Recordset *recordset)
{
    m_model->setRecordset(recordset);
}

void DataGrid::setRecordset(std::shared_ptr<ado::Recordset> recordset)
{
    m_model->setRecordset(std::move(recordset));
}

void DataGrid::setAllowEdits(bool allow)
{
    m_model->setEditable(allow);
    // The model says whether a cell can be edited, the triggers say how the user starts it; an
    // edit needs both.
    setEditTriggers(allow ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

void DataGrid::applyColumns()
{
    // Share widths come first, because the stretched column gets what the others leave.
    setUpColumns();
    fitColumns();
}

void DataGrid::columnChanged(int column, bool newTexts)
{
    // Other texts can have another widest; the caption is measured with
    // every fit.
    if (newTexts)
        forgetWidest(column, column);
    setUpColumns();
    viewport()->update();
    // Queued, so a run of setters over many columns costs one fit.
    fitColumnsLater();
}

// At most one call waits at a time. A direct fitColumns() clears the flag, and the waiting call
// then finds nothing to do. With the grid as its context, the call is dropped if the grid is
// destroyed first.
void DataGrid::fitColumnsLater()
{
    if (m_fitQueued)
        return;
    m_fitQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_fitQueued)
                fitColumns();
        },
        Qt::QueuedConnection);
}

void DataGrid::setUpColumns()
{
    // Shares of the grid's width less its row selector and a scroll bar that
    // is always shown, not of a viewport that narrows with the frame.
    int width = this->width();
    // Asks isHidden() because isVisible() is false for all parts of a grid that is not shown yet.
    if (!verticalHeader()->isHidden())
        width -= std::max(verticalHeader()->minimumWidth(), verticalHeader()->sizeHint().width());
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width -= verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn setup = m_model->column(column);
        setColumnHidden(column, setup.hidden);
        // Stretching is ours: the header's own would cut the column.
        if (horizontalHeader()->sectionResizeMode(column) != QHeaderView::Interactive)
            horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        // Fitted and stretched columns get their widths from fitColumns(), and a share of 0 leaves
        // the width alone. For the rest, a grid 440 wide with a row selector of 20 and a permanent
        // scroll bar of 20 leaves 400: a share of 0.25 gives 100, or 120 if the caption needs that
        // much.
        if (setup.hidden || setup.stretch || setup.fitValues)
            continue;
        // A narrow grid still shows each caption whole.
        if (setup.widthShare > 0)
            setColumnWidth(column, std::max(qRound(setup.widthShare * width),
                                            horizontalHeader()->sectionSizeHint(column)));
    }
}

// Spares fitColumns() its work in a grid with neither fitted nor stretched columns.
bool DataGrid::hasFittedColumns() const
{
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn setup = m_model->column(column);
        if (!setup.hidden && (setup.fitValues || setup.stretch))
            return true;
    }
    return false;
}

void DataGrid::forgetWidest(int first, int last)
{
    // The range is cut to the entries there are: m_widest grows when a column is first measured
    // and can be shorter than the column count.
    for (int column = std::max(first, 0); column <= last && column < m_widest.size(); ++column)
        m_widest[column].reset();
}

void DataGrid::fitColumns()
{
    m_fitQueued = false;
    // Setting a width can make a scroll bar come or go, which resizes the viewport and leads back
    // here through resizeEvent.
    if (m_fitting || !hasFittedColumns())
        return;
    QScopedValueRollback guard(m_fitting, true);
    int stretched = -1;
    int others = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn setup = m_model->column(column);
        if (setup.hidden)
            continue;
        // The first visible stretch column takes the remaining space. A further one is treated
        // like the others, fitted or left at its width.
        if (setup.stretch && stretched < 0) {
            stretched = column;
            continue;
        }
        if (setup.fitValues)
            setColumnWidth(column, widthOfValues(column));
        others += columnWidth(column);
    }
    // The rest of the viewport, but not less than its own values need. With a viewport of 500 and
    // others at 350 it gets 150; with others at 420 only 80 remain, and a widest value of 120
    // makes it 120, so the grid scrolls sideways.
    if (stretched >= 0)
        setColumnWidth(stretched, std::max(widthOfValues(stretched), viewport()->width() - others));
}

// What is remembered is the widest text with its font, not a width. Finding it means reading all
// rows; the cell around it is cheap to work out and is done on each fit.
int DataGrid::widthOfValues(int column)
{
    if (m_widest.size() < m_model->columnCount())
        m_widest.resize(m_model->columnCount());
    std::optional<Widest> &widest = m_widest[column];
    if (!widest)
        widest = widestValue(column);
    return cellWidth(column, widest->text, widest->font);
}

DataGrid::Widest DataGrid::widestValue(int column) const
{
    // The widest text in its own font, then the cell's margins around it once.
    const QFont font = this->font();
    const std::shared_ptr<TextMeasure> widths = TextMeasure::of(font);
    Widest widest{QString(), font};
    // Below any real width, so that even an empty text is taken when there is nothing wider.
    qreal widestAdvance = -1;
    const auto take = [&](const QString &text, const QFont &cellFont, qreal advance) {
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = {text, cellFont};
        }
    };
    // Rows in the grid's font are first told apart by what their letters and
    // pairs of letters need; only those that may be wider than the widest
    // found are measured whole.
    const int rows = m_model->rowCount();
    // A -1 marks a row that needs no further look, because it was measured or has its own font.
    std::vector<qreal> estimates(rows, -1);
    const bool rowFonts = m_model->hasRowStyle();
    int likelyWidest = -1;
    QString likelyText;
    for (int row = 0; row < rows; ++row) {
        const QString text = m_model->text(row, column);
        // Estimates hold for the grid's font, so a row with a font of its own is measured at once.
        if (rowFonts) {
            const QVariant rowFont = m_model->index(row, column).data(Qt::FontRole);
            if (rowFont.isValid()) {
                const QFont cellFont = rowFont.value<QFont>();
                take(text, cellFont, QFontMetricsF(cellFont).horizontalAdvance(text));
                continue;
            }
        }
        // A text without an estimate is measured straight away.
        if (const std::optional<qreal> estimate = widths->estimate(text)) {
            estimates[row] = *estimate;
            if (likelyWidest < 0 || *estimate > estimates[likelyWidest]) {
                likelyWidest = row;
                likelyText = text;
            }
        } else {
            take(text, font, widths->measure(text));
        }
    }
    // The likeliest row is measured first to set a high mark. With estimates 80, 100 and 95, if
    // the second row measures 90, the third is still measured and the first is not. This holds
    // only as long as an estimate is not smaller than the measured width.
    if (likelyWidest >= 0) {
        take(likelyText, font, widths->measure(likelyText));
        estimates[likelyWidest] = -1;
    }
    for (int row = 0; row < rows; ++row) {
        if (estimates[row] > widestAdvance) {
            const QString text = m_model->text(row, column);
            take(text, font, widths->measure(text));
        }
    }
    return widest;
}

// For a text that need not be in the grid, measured in the grid's own font.
int DataGrid::widthForText(int column, const QString &text) const
{
    return cellWidth(column, text, font());
}

int DataGrid::cellWidth(int column, const QString &text, const QFont &font) const
{
    QStyleOptionViewItem option;
    // Fills in the view's own settings, so font and text must be set after it. The font metrics
    // are set along with the font because the option holds them separately.
    initViewItemOption(&option);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    // The grid line is drawn inside the cell.
    const int line = showGrid() ? 1 : 0;
    // The caption sets the lower limit, so a column of short values still shows it whole.
    return std::max(cell + line, horizontalHeader()->sectionSizeHint(column));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    // Only fitted and stretched columns follow a new size here; shares are worked out in
    // setUpColumns().
    QTableView::resizeEvent(event);
    // A scroll bar that comes or goes changes what the stretched column has.
    fitColumns();
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Another font or style makes other texts the widest.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetWidest();
        fitColumns();
    }
}

// The inherited search would select a matching row, and gridRowChanged would then move the record.
void DataGrid::keyboardSearch(const QString &)
{
    // Typed characters neither search nor move the record.
}

void DataGrid::gridRowChanged(const QModelIndex &current)
{
    // Takes up row changes made by the user. Those made by followRecordset, and those a view makes
    // itself while rows come or go, must not move the record.
    if (m_syncing || m_model->isChangingRows() || !current.isValid())
        return;
    ado::Recordset *rs = recordset();
    const ado::Bookmark bookmark = m_model->bookmarkAt(current.row());
    if (!rs || bookmark == 0)
        return;
    try {
        if (!rs->bof() && !rs->eof() && rs->bookmark() == bookmark)
            return;
        // Row changes caused by the move itself must not start another one.
        QScopedValueRollback guard(m_syncing, true);
        rs->setBookmark(bookmark);
    } catch (const platform::Error &e) {
        qWarning("DataGrid: the record cannot move: %s", qPrintable(e.description()));
    }
    // A move handler may have gone on to another record, or the move failed.
    followRecordset(m_model->currentRow());
}

// The opposite way to gridRowChanged: the grid follows the record. The guard keeps the selection
// made here from being sent back as a move.
void DataGrid::followRecordset(int row)
{
    QItemSelectionModel *selection = selectionModel();
    QScopedValueRollback guard(m_syncing, true);
    // No current record means no selected row and no current cell either.
    if (row < 0) {
        selection->clear();
        return;
    }
    // Both are checked, as a row can stay current after its selection was lost.
    if (currentIndex().row() == row && selection->isRowSelected(row, {}))
        return;
    // The user's column is kept. If it is hidden, the next visible one to the right is taken, as
    // scrolling to a hidden cell would be of no use; the search stops at the last column.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex index = m_model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// ---------------------------------------------------------------------------

DataList::DataList(QWidget *parent) : QListView(parent), m_model(new RecordsetListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Comes from the mouse, and keyPressEvent adds the keys. Selecting a row by code emits no
    // click.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit click();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit dblClick();
    });
    // A reset loses the selection; entries added or removed do not.
    connect(m_model, &RecordsetModel::rowsAboutToChange, this, [this] { m_keptText = text(); });
    // If no row is selected after the change, the entry is looked for by the text it had. A row
    // still selected is left alone.
    connect(m_model, &RecordsetModel::rowsSettled, this, [this] {
        if (selectedRow() < 0 && !m_keptText.isEmpty())
            setText(m_keptText);
    });
}

void DataList::setRowSource(ado::Recordset *recordset, const QString &listField)
{
    // The field is named first, so that the new recordset is looked through for the right one as
    // soon as it is attached.
    m_model->setListField(listField);
    m_model->setRecordset(recordset);
}

void DataList::setRowSource(std::shared_ptr<ado::Recordset> recordset, const QString &listField)
{
    m_model->setListField(listField);
    m_model->setRecordset(std::move(recordset));
}

int DataList::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString DataList::text() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : m_model->textAt(row);
}

// A negative row clears the selection, so the results of rowOfText and rowOf can be passed in
// unchecked.
void DataList::selectRowByCode(int row)
{
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool DataList::setText(const QString &text)
{
    // A text not in the list clears the selection and gives false.
    const int row = m_model->rowOfText(text);
    selectRowByCode(row);
    return row >= 0;
}

bool DataList::selectBookmark(ado::Bookmark bookmark)
{
    const int row = m_model->rowOf(bookmark);
    selectRowByCode(row);
    return row >= 0;
}

std::optional<ado::Bookmark> DataList::selectedBookmark() const
{
    // With nothing selected the row is -1, for which bookmarkAt gives 0.
    const ado::Bookmark bookmark = m_model->bookmarkAt(selectedRow());
    if (bookmark == 0)
        return std::nullopt;
    return bookmark;
}

bool DataList::makeSelectedCurrent()
{
    const std::optional<ado::Bookmark> bookmark = selectedBookmark();
    if (!bookmark || !rowSource())
        return false;
    // An error raised by the move goes on to the caller.
    rowSource()->setBookmark(*bookmark);
    return true;
}

void DataList::keyPressEvent(QKeyEvent *event)
{
    // Held as a persistent index, which keeps pointing at the same entry if rows shift while the
    // key is handled. A key that leaves the current entry as it was emits no click.
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex() != before)
        emit click();
}

// ---------------------------------------------------------------------------

DataCombo::DataCombo(QWidget *parent) : QComboBox(parent), m_model(new RecordsetListModel(this))
{
    setModel(m_model);
    // Text typed into an editable combo is not added to the model as an entry.
    setInsertPolicy(QComboBox::NoInsert);
    // While the list is refilled the text may change and come back; changed() is held back for
    // that time.
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (!m_refilling)
            emit changed();
    });
    connect(m_model, &RecordsetModel::rowsAboutToChange, this, &DataCombo::listAboutToChange);
    connect(m_model, &RecordsetModel::rowsSettled, this, &DataCombo::listSettled);
}

void DataCombo::setRowSource(ado::Recordset *recordset, const QString &listField)
{
    m_model->setListField(listField);
    m_model->setRecordset(recordset);
}

void DataCombo::setRowSource(std::shared_ptr<ado::Recordset> recordset, const QString &listField)
{
    m_model->setListField(listField);
    m_model->setRecordset(std::move(recordset));
}

void DataCombo::setText(const QString &text)
{
    // Matches the whole text, ignoring case. Without a match no entry is current, but an editable
    // combo still shows the text, in the spelling given.
    const int row = findText(text, Qt::MatchFixedString);
    setCurrentIndex(row);
    if (isEditable())
        setEditText(text);
}

std::optional<ado::Bookmark> DataCombo::selectedBookmark() const
{
    // Goes by the text shown, not the current index, since text typed into an editable combo can
    // match an entry that was not picked. A text that is not in the list gives -1 and so no
    // bookmark.
    const ado::Bookmark bookmark = m_model->bookmarkAt(findText(currentText(), Qt::MatchFixedString));
    if (bookmark == 0)
        return std::nullopt;
    return bookmark;
}

bool DataCombo::makeSelectedCurrent()
{
    const std::optional<ado::Bookmark> bookmark = selectedBookmark();
    if (!bookmark || !rowSource())
        return false;
    rowSource()->setBookmark(*bookmark);
    return true;
}

void DataCombo::listAboutToChange()
{
    // If changes are nested, the text kept at the first one stands; by now the combo may show
    // another.
    if (m_refilling)
        return;
    m_refilling = true;
    m_keptText = currentText();
}

void DataCombo::listSettled()
{
    if (!m_refilling)
        return;
    // Restored while m_refilling is still set, so putting the text back does not emit changed().
    setText(m_keptText);
    m_refilling = false;
}

} // namespace platform::forms
