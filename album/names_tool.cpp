/*
 * Runs the panel that lists the names in a picture and the pointer that goes with each. The grid's
 * row and the current record of rstPic2Person belong together: entering a cell moves the
 * recordset, and leaving it stores the shown pointer and notes the geometry in the varSaved
 * fields. A name is then typed, picked from the index or edited with the grid disabled, until OK
 * writes the record or Cancel writes the noted geometry back. blnNewName and blnEditingName tell
 * the kinds of entry apart, and blnPointerShown decides whether coordinates are written.
 */
#include "album/names_tool.h"
#include "ui_frmAlbum.h"

#include "album/frmAlbum.h"
#include "album/record_panel.h"

#include "dialogs/frmIndex4Addr.h"
#include "dialogs/frmPeople.h"
#include "album/pointer_geometry.h"
#include "album/shared.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/helpers.h"
#include "store/name_index.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>

namespace album {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Hands the events of the panel's controls to the window's handlers.
class NamesEvents : public QObject {
public:
    // The window is the parent, so it owns the filter, and eventFilter() finds it again through
    // parent().
    explicit NamesEvents(frmAlbum *window) : QObject(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the window is being torn down it is no frmAlbum any more.
        auto *window = qobject_cast<frmAlbum *>(parent());
        if (!window)
            return false;
        Ui::frmAlbum &f = *window->form();
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Coming back to the window is no new visit of the control.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (watched == f.txtName)
                    window->txtName_GotFocus();
                else if (watched == f.hfgPersons)
                    window->hfgPersons_GotFocus();
            }
            // Focus events are only watched; returning false lets the control handle them as
            // usual.
            return false;
        }
        // For these two the handler decides: an event for which pointerEvent() returns true goes
        // no further.
        if (watched == f.imgPointer || watched == f.imgPhoto)
            return window->pointerEvent(watched, event);
        return false;
    }
};

// The tests run from left to right, so the position is asked for only on an open recordset with
// rows. A deleted record can still be the current one until the cursor moves, hence the last test.
bool hasCurrentRow(const platform::ado::Recordset &rst)
{
    return rst.isOpen() && rst.recordCount() > 0 && !rst.bof() && !rst.eof() && !rst.isCurrentDeleted();
}

void setItalic(QWidget *box, bool italic)
{
    QFont font = box->font();
    font.setItalic(italic);
    box->setFont(font);
}

void setLocked(QLineEdit *box, bool locked)
{
    box->setReadOnly(locked);
    QPalette p = box->palette();
    // A locked box takes the button colour as its background, and an unlocked one the
    // application's normal base colour, so the state can be seen.
    p.setColor(QPalette::Base, QApplication::palette().color(locked ? QPalette::Button : QPalette::Base));
    box->setPalette(p);
}

QIcon hidePointerIcon(const QIcon &arrow)
{
    QPixmap pixmap = arrow.pixmap(QSize(18, 22));
    // Nothing can be painted on a null pixmap; the button then gets an empty icon.
    if (pixmap.isNull())
        return {};
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    p.drawLine(2, 2, pixmap.width() - 2, pixmap.height() - 2);
    p.drawLine(pixmap.width() - 2, 2, 2, pixmap.height() - 2);
    return QIcon(pixmap);
}

// Sets the fields only; the caller has to call update() afterwards. Numbers go in as text, since X
// and Y may also hold an empty string, which stands for no pointer.
void writeGeometry(platform::ado::Recordset &rst, qint16 x, qint16 y, qint16 width, qint16 height)
{
    rst.setValue(QStringLiteral("X"), QString::number(x));
    rst.setValue(QStringLiteral("Y"), QString::number(y));
    rst.setValue(QStringLiteral("Width"), QString::number(width));
    rst.setValue(QStringLiteral("Height"), QString::number(height));
}

} // namespace

NamesTool::NamesTool(frmAlbum &album, Ui::frmAlbum &form) : m_album(album), f(form) {}

void NamesTool::Reset()
{
    lngPointerHeight = platform::forms::PixelsToTwips(f.imgPointer->height());
    lngPointerWidth = platform::forms::PixelsToTwips(f.imgPointer->width());
    blnRectDragging = false;
    // UnlockNames(), OK and Cancel put this hint back, so Reset() has to run before them.
    strNameHint = QStringLiteral("To enter a new name, type here:");
}

// Drops the flags only; EndNameEdit() also clears the box and hides its buttons.
void NamesTool::NoNameEdit()
{
    blnEditingName = false;
    blnNewName = false;
}

// Meant to be called once: a second call would connect every button again, and one click would run
// its handler twice. The lambdas hold this tool while the window is their context, so the tool
// must last as long as the window can still send signals.
void NamesTool::connectControls()
{
    auto *events = new NamesEvents(&m_album);
    for (QWidget *w : {static_cast<QWidget *>(f.txtName), static_cast<QWidget *>(f.hfgPersons),
                       static_cast<QWidget *>(f.imgPointer), static_cast<QWidget *>(f.imgPhoto)})
        w->installEventFilter(events);
    f.imgPointer->setToolTip(QStringLiteral("To move the pointer, drag and drop it"));
    // With this attribute off, Qt paints what lies behind first, so the photo can show around the
    // arrow.
    f.imgPointer->setAttribute(Qt::WA_OpaquePaintEvent, false);
    f.imgPointer->setStretch(true);
    // The entered cell is the selected one: yellow with black text, not the
    // selection's blue over it.
    QPalette grid = f.hfgPersons->palette();
    // Both groups are set, or the cell would lose its yellow as soon as another window becomes
    // active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        grid.setColor(group, QPalette::Highlight, QColor(0xFF, 0xFF, 0x00));
        grid.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
    }
    f.hfgPersons->setPalette(grid);

    f.cmdOKName->setIcon(m_album.style()->standardIcon(QStyle::SP_DialogApplyButton));
    f.cmdCancelName->setIcon(m_album.style()->standardIcon(QStyle::SP_DialogCancelButton));
    const QIcon arrow(QPixmap::fromImage(pointer::ArrowPicture()));
    f.cmdShowPointer->setIcon(arrow);
    f.cmdHidePointer->setIcon(hidePointerIcon(arrow));

    QObject::connect(f.cmdShowPointer, &QPushButton::clicked, &m_album, [this] { cmdShowPointer_Click(); });
    QObject::connect(f.cmdHidePointer, &QPushButton::clicked, &m_album, [this] { cmdHidePointer_Click(); });
    // Code that selects an option runs its handler itself.
    QObject::connect(f.optArrow, &QRadioButton::clicked, &m_album, [this] { optArrow_Click(); });
    QObject::connect(f.optRectangle, &QRadioButton::clicked, &m_album, [this] { optRectangle_Click(); });
    QObject::connect(f.cmdShowIndex, &QPushButton::clicked, &m_album, [this] { cmdShowIndex_Click(); });
    QObject::connect(f.cmdEditName, &QPushButton::clicked, &m_album, [this] { cmdEditName_Click(); });
    QObject::connect(f.cmdOKName, &QPushButton::clicked, &m_album, [this] { cmdOKName_Click(); });
    QObject::connect(f.cmdCancelName, &QPushButton::clicked, &m_album, [this] { cmdCancelName_Click(); });
    QObject::connect(f.cmdRemove, &QPushButton::clicked, &m_album, [this] { cmdRemove_Click(); });
    QObject::connect(f.hfgPersons, &platform::forms::FlexGrid::enterCell, &m_album,
                     [this] { hfgPersons_EnterCell(); });
    QObject::connect(f.hfgPersons, &platform::forms::FlexGrid::leaveCell, &m_album,
                     [this] { hfgPersons_LeaveCell(); });
    QObject::connect(f.mnuContEdit, &QAction::triggered, &m_album, [this] { mnuContEdit_Click(); });
}

// The grid is left enabled, so that rows can still be entered and their pointers looked at without
// editing.
void NamesTool::LockNames()
{
    f.cmdOKName->setVisible(false);
    f.cmdCancelName->setVisible(false);
    f.cmdShowIndex->setEnabled(false);
    f.cmdEditName->setEnabled(false);
    f.cmdRemove->setEnabled(false);
    f.lblNameHint->setText(QString());
    f.cmdHidePointer->setEnabled(false);
    f.cmdShowPointer->setEnabled(false);
    setLocked(f.txtName, true);
    f.fraPointer->setEnabled(false);
}

// Edit and Remove are not enabled here because they need a row; hfgPersons_EnterCell() and
// hfgPersons_GotFocus() enable them when there is one.
void NamesTool::UnlockNames()
{
    f.cmdShowIndex->setEnabled(true);
    f.lblNameHint->setText(strNameHint);
    setLocked(f.txtName, false);
    f.fraPointer->setEnabled(true);
    f.optArrow->setEnabled(true);
    f.optRectangle->setEnabled(true);
}

// Ends a pending name without touching the recordset. Unlike endNameEntry() it leaves the record's
// Apply and Cancel buttons as they are.
void NamesTool::EndNameEdit()
{
    blnEditingName = false;
    blnNewName = false;
    f.txtName->clear();
    setItalic(f.txtName, false);
    f.cmdOKName->setVisible(false);
    f.cmdCancelName->setVisible(false);
    f.hfgPersons->setEnabled(true);
}

// Besides answering the grid's signal, this is called before a name is typed, picked or edited, to
// store the current row's pointer and to note what the name's Cancel has to write back.
void NamesTool::hfgPersons_LeaveCell()
{
    platform::forms::FlexGrid &grid = *f.hfgPersons;
    if (grid.rows() == 0)
        return;
    platform::ado::Recordset &rst = *rstPic2Person;
    // While the grid is redrawn the recordset may already stand on another
    // row than the cell being left; the shown pointer is not that row's.
    const bool sameRow = hasCurrentRow(rst) && rst.absolutePosition() - 1 == grid.row();
    // absolutePosition() counts from 1 and rows from 0, so position 3 matches row 2. While a new
    // name is pending the pointer on the photo belongs to that name, so neither this row's record
    // nor the noted values may take it.
    if (!blnNewName && (sameRow || !hasCurrentRow(rst))) {
        if (m_album.recordPanel().editMode() && blnPointerShown && sameRow) {
            qint16 x, y, width, height;
            GetPointerCoords(x, y, width, height);
            f.cmdRemove->setEnabled(false);
            writeGeometry(rst, x, y, width, height);
            rst.update();
            // Read back after update(), so that Cancel writes the values as the record holds them.
            varSavedX = rst.value(QStringLiteral("X"));
            varSavedY = rst.value(QStringLiteral("Y"));
            varSavedWidth = rst.value(QStringLiteral("Width"));
            varSavedHeight = rst.value(QStringLiteral("Height"));
        } else {
            if (m_album.recordPanel().editMode() && blnPointerShown)
                f.cmdRemove->setEnabled(false);
            // Empty X and Y record that the row has no pointer, the same form in which
            // cmdOKName_Click() stores a name without one.
            varSavedX = QString(QLatin1String(""));
            varSavedY = QString(QLatin1String(""));
            // The row's own size, so that the name's Cancel gives this row
            // back what it had rather than another row's size.
            if (hasCurrentRow(rst)) {
                varSavedWidth = rst.value(QStringLiteral("Width"));
                varSavedHeight = rst.value(QStringLiteral("Height"));
            }
        }
    }
    const int row = grid.row();
    const int col = grid.col();
    if (row >= 0 && col >= 0) {
        // Undoes the yellow and black that hfgPersons_EnterCell() gave the cell.
        grid.setCellBackColor(row, col, QColor());
        grid.setCellForeColor(row, col, QColor());
    }
}

void NamesTool::hfgPersons_EnterCell()
{
    platform::forms::FlexGrid &grid = *f.hfgPersons;
    platform::ado::Recordset &rst = *rstPic2Person;
    const int row = grid.row();
    // The grid can show one empty row over an empty recordset, and the test keeps the cursor from
    // moving there. move() is relative, so moveFirst() has to come first: row 2 is the first
    // record plus two.
    if (row >= 0 && rst.isOpen() && row < rst.recordCount()) {
        rst.moveFirst();
        rst.move(row);
    }
    // Only after the move, because the pointer is drawn from the current record.
    ShowPointerFromRecord();
    if (m_album.recordPanel().editMode() && RecordsOf(rst) > 0) {
        SetPointerButtons();
        f.cmdRemove->setEnabled(true);
        f.cmdEditName->setEnabled(true);
    }
    if (row >= 0 && grid.col() >= 0) {
        grid.setCellBackColor(row, grid.col(), QColor(0xFF, 0xFF, 0x00));
        grid.setCellForeColor(row, grid.col(), QColor(0, 0, 0));
    }
}

// The focus can come back to the cell that was current before, without hfgPersons_EnterCell()
// running, so pointer and buttons are brought up to date here too.
void NamesTool::hfgPersons_GotFocus()
{
    ShowPointerFromRecord();
    if (f.hfgPersons->rows() > 0 && RecordsOf(*rstPic2Person) > 0 && m_album.recordPanel().editMode()) {
        SetPointerButtons();
        f.cmdRemove->setEnabled(true);
        f.cmdEditName->setEnabled(true);
    }
}

// A typed or a picked name is pending: its pointer starts hidden at the
// photo's corner.
void NamesTool::beginNewName(bool picked)
{
    blnNewName = true;
    blnPointerShown = false;
    pointerAtPhotoCorner();
    f.imgPointer->setVisible(false);
    f.cmdShowPointer->setEnabled(true);
    f.cmdHidePointer->setEnabled(false);
    // For a typed name txtName_GotFocus() has already disabled these two; a picked name gets here
    // without passing through it.
    if (picked) {
        f.cmdApply->setEnabled(false);
        f.cmdCancel->setEnabled(false);
    }
}

void NamesTool::txtName_GotFocus()
{
    // LockNames() makes the box read-only, and focus must then not start an entry.
    if (f.txtName->isReadOnly()) {
        f.txtName->update();
        return;
    }
    // Has to come before beginNewName(), which hides the pointer and sets blnNewName; after that
    // the row's own pointer could no longer be stored.
    hfgPersons_LeaveCell();
    // -1 marks a name without a person from the index: cmdOKName_Click() searches for duplicates
    // only with ids above 0 and stores the -1 as PersId.
    store::lngSelIndiId = -1;
    f.cmdOKName->setVisible(true);
    f.cmdCancelName->setVisible(true);
    f.cmdApply->setEnabled(false);
    f.cmdCancel->setEnabled(false);
    f.cmdEditName->setEnabled(false);
    f.cmdRemove->setEnabled(false);
    // While the grid is disabled the user cannot change the row, so the noted geometry still
    // belongs to the current record when Cancel writes it.
    f.hfgPersons->setEnabled(false);
    // There is text already when an edit is under way or the focus returns to a half-typed name;
    // its pointer must not be reset.
    if (!f.txtName->text().isEmpty())
        return;
    beginNewName(false);
}

void NamesTool::cmdShowIndex_Click()
{
    hfgPersons_LeaveCell();
    // Opening is tried only while the index is closed, and the message appears when that fails as
    // well.
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The index of names does not exist. It will ") +
                             QStringLiteral("be built when you ") + QStringLiteral(" import a GEDCOM file."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
        return;
    }
    dialogs::PickPerson(&m_album);
    // An empty name counts as nothing picked. The row's pointer is stored by then, but no entry
    // has begun.
    if (store::strSelIndiName.isEmpty())
        return;
    f.txtName->setText(store::strSelIndiName);
    setItalic(f.txtName, true);
    f.cmdOKName->setVisible(true);
    f.cmdCancelName->setVisible(true);
    f.hfgPersons->setEnabled(false);
    beginNewName(true);
}

void NamesTool::cmdEditName_Click()
{
    hfgPersons_LeaveCell();
    // With this flag OK writes into the current record instead of adding one; the recordset
    // therefore has to stay on the row being edited.
    blnEditingName = true;
    const int row = f.hfgPersons->row();
    f.txtName->setText(row >= 0 ? f.hfgPersons->textMatrix(row, 0) : QString());
    f.cmdOKName->setVisible(true);
    f.cmdCancelName->setVisible(true);
    f.lblNameHint->setText(QStringLiteral("Edit the name here:"));
    f.cmdEditName->setEnabled(false);
    f.cmdRemove->setEnabled(false);
    f.hfgPersons->setEnabled(false);
}

void NamesTool::cmdOKName_Click()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    // Worked out at the start, because endNameEntry() clears the flag further down.
    const bool editing = f.hfgPersons->row() >= 0 && blnEditingName;
    if (editing) {
        if (hasCurrentRow(rst)) {
            rst.setValue(QStringLiteral("Name"), f.txtName->text());
            // With no pointer shown, the geometry in the record is left as it is.
            if (blnPointerShown) {
                qint16 x, y, width, height;
                GetPointerCoords(x, y, width, height);
                writeGeometry(rst, x, y, width, height);
            }
            rst.update();
        }
        // Noted before the grid is filled again and checked against its new number of rows, so
        // that the edited name can be selected once more.
        const int row = f.hfgPersons->row();
        m_album.DisplayNamesInFlexGrid();
        if (row >= 0 && row < f.hfgPersons->rows())
            f.hfgPersons->setRow(row);
    } else {
        bool add = true;
        if (store::lngSelIndiId > 0 && RecordsOf(rst) > 0) {
            // The search moves the names; a duplicate refused leaves them on
            // the row the grid shows selected, whose marker is drawn.
            const platform::ado::Bookmark selected = hasCurrentRow(rst) ? rst.bookmark() : 0;
            // From the first record, so that a match above the current one is found too.
            rst.moveFirst();
            if (rst.find(platform::ado::Criterion::equals(QStringLiteral("PersId"), store::lngSelIndiId))) {
                using namespace platform;
                // No is the default button, so a hasty Enter adds nobody.
                add = MsgBox(QStringLiteral("This individual already features in the picture.") + crlf +
                                 QStringLiteral("Do you want to add her/him nevertheless? ") + crlf,
                             mb::YesNo + mb::Question + mb::DefaultButton2,
                             QStringLiteral("Confirm Duplicate Entry")) == Answer::Yes;
            }
            // 0 means that there was no current record to return to.
            if (!add && selected != 0)
                rst.setBookmark(selected);
        }
        // After a refusal nothing is written, but the entry still ends below and the box is
        // cleared.
        if (add && rst.isOpen()) {
            rst.addNew();
            rst.setValue(QStringLiteral("Name"), f.txtName->text());
            rst.setValue(QStringLiteral("PersId"), store::lngSelIndiId);
            if (blnPointerShown) {
                qint16 x, y, width, height;
                GetPointerCoords(x, y, width, height);
                writeGeometry(rst, x, y, width, height);
            } else {
                rst.setValue(QStringLiteral("X"), QString(QLatin1String("")));
                rst.setValue(QStringLiteral("Y"), QString(QLatin1String("")));
            }
            rst.update();
            // Forgets the person, so that the id cannot pass to a later name.
            store::lngSelIndiId = -1;
            setItalic(f.txtName, false);
            m_album.DisplayNamesInFlexGrid();
        }
    }

    endNameEntry();
    f.lblNameHint->setText(strNameHint);
    f.fraPicRec->update();
    const bool hadFocus = f.hfgPersons->hasFocus();
    // A disabled grid could not take the focus, so endNameEntry() has to enable it first. When the
    // focus does arrive, the event filter runs hfgPersons_GotFocus().
    f.hfgPersons->setFocus(Qt::OtherFocusReason);
    if (!hadFocus && !f.hfgPersons->hasFocus())
        hfgPersons_GotFocus(); // a window in the background gets no focus events
    SetPointerButtons();
    f.cmdOKName->setVisible(false);
    f.cmdCancelName->setVisible(false);
}

// OK and Cancel of a name give the record's buttons and the names back.
void NamesTool::endNameEntry()
{
    f.txtName->clear();
    store::Pause(0.1);
    f.cmdApply->setEnabled(true);
    f.cmdCancel->setEnabled(true);
    f.hfgPersons->setEnabled(true);
    blnEditingName = false;
    blnNewName = false;
}

void NamesTool::cmdCancelName_Click()
{
    endNameEntry();
    platform::ado::Recordset &rst = *rstPic2Person;
    // The recordset has not moved since hfgPersons_LeaveCell() noted the geometry, so the values
    // go back to their own row. A pointer dragged in the meantime is undone and drawn again from
    // the record.
    if (hasCurrentRow(rst)) {
        rst.setValue(QStringLiteral("X"), varSavedX);
        rst.setValue(QStringLiteral("Y"), varSavedY);
        rst.setValue(QStringLiteral("Width"), varSavedWidth);
        rst.setValue(QStringLiteral("Height"), varSavedHeight);
        rst.update();
        ShowPointerFromRecord();
    }
    f.lblNameHint->setText(strNameHint);
    const bool hadFocus = f.hfgPersons->hasFocus();
    f.hfgPersons->setFocus(Qt::OtherFocusReason);
    if (!hadFocus && !f.hfgPersons->hasFocus())
        hfgPersons_GotFocus();
    f.fraPicRec->update();
    f.cmdCancelName->setVisible(false);
    f.cmdOKName->setVisible(false);
}

void NamesTool::cmdRemove_Click()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    if (!hasCurrentRow(rst))
        return;
    rst.deleteCurrent();
    if (rst.recordCount() == 0) {
        ShowPointerFromRecord();
    } else {
        // Steps off the deleted record: of three names, removing the second leads to the third,
        // and removing the third leads back to the second.
        rst.moveNext();
        if (rst.eof())
            rst.moveLast();
    }
    m_album.DisplayNamesInFlexGrid();
    // Once more after the refill, so that the pointer matches the record that is current now.
    ShowPointerFromRecord();
    // The grid's one empty row names nobody to edit or remove.
    if (RecordsOf(rst) == 0) {
        f.cmdEditName->setEnabled(false);
        f.cmdRemove->setEnabled(false);
    }
}

void NamesTool::mnuContEdit_Click()
{
    // The window below is shown only with the index of names open; if it cannot be opened, the
    // message takes its place.
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The list of names does not exist. It will be generated") + crlf +
                             QStringLiteral("when you import a GEDCOM file."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
        return;
    }
    platform::ui().showModal(&platform::forms::Get<dialogs::frmIndex4Addr>(), &m_album);
}

} // namespace album
