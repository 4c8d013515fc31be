/*
 * Edits the names of the people in a photo, kept in rstPic2Person and shown in the hfgPersons
 * grid. Leaving a cell stores the shown pointer in its record and remembers the values for Cancel,
 * and entering one moves the recordset to that row. A name is typed, picked from the index or
 * taken from the grid for editing, and then ends with OK or Cancel. blnNewName and blnEditingName
 * tell what is pending, and blnPointerShown tells whether there is a position to store. Grid row
 * n, counted from 0, belongs to record n + 1.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/frmIndex4Addr.h"
#include "album/frmPeople.h"
#include "album/pointer_geometry.h"
#include "album/shared.h"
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
    // The window is the parent, so it owns the filter and eventFilter can reach it through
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
            // False lets the control handle its own focus event as usual.
            return false;
        }
        // For the pointer and the photo the window decides: when pointerEvent returns true, the
        // event goes no further.
        if (watched == f.imgPointer || watched == f.imgPhoto)
            return window->pointerEvent(watched, event);
        return false;
    }
};

// True when the fields of the current record can be read or written. A deleted record can remain
// current until the recordset moves, so it is ruled out as well.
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

// A read-only box still takes the focus and lets its text be selected, unlike a disabled one. The
// button colour as background shows that it is locked. txtName_GotFocus therefore has to test for
// the lock itself.
void setLocked(QLineEdit *box, bool locked)
{
    box->setReadOnly(locked);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(locked ? QPalette::Button : QPalette::Base));
    box->setPalette(p);
}

QIcon hidePointerIcon(const QIcon &arrow)
{
    QPixmap pixmap = arrow.pixmap(QSize(18, 22));
    // A null pixmap cannot be painted on, so the button gets an empty icon.
    if (pixmap.isNull())
        return {};
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    p.drawLine(2, 2, pixmap.width() - 2, pixmap.height() - 2);
    p.drawLine(pixmap.width() - 2, 2, 2, pixmap.height() - 2);
    return QIcon(pixmap);
}

// The numbers go in as text, since X and Y may also hold the empty string that stands for no
// position. The caller has to call update() afterwards.
void writeGeometry(platform::ado::Recordset &rst, qint16 x, qint16 y, qint16 width, qint16 height)
{
    rst.setValue(QStringLiteral("X"), QString::number(x));
    rst.setValue(QStringLiteral("Y"), QString::number(y));
    rst.setValue(QStringLiteral("Width"), QString::number(width));
    rst.setValue(QStringLiteral("Height"), QString::number(height));
}

} // namespace

void frmAlbum::connectNames()
{
    Ui::frmAlbum &f = *m_form;
    auto *events = new NamesEvents(this);
    for (QWidget *w : {static_cast<QWidget *>(f.txtName), static_cast<QWidget *>(f.hfgPersons),
                       static_cast<QWidget *>(f.imgPointer), static_cast<QWidget *>(f.imgPhoto)})
        w->installEventFilter(events);
    f.imgPointer->setToolTip(QStringLiteral("To move the pointer, drag and drop it"));
    f.imgPointer->setAttribute(Qt::WA_OpaquePaintEvent, false);
    f.imgPointer->setStretch(true);
    // The entered cell is the selected one: yellow with black text, not the
    // selection's blue over it.
    QPalette grid = f.hfgPersons->palette();
    // Set for the inactive group too, so the cell stays yellow when the window is in the
    // background.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        grid.setColor(group, QPalette::Highlight, QColor(0xFF, 0xFF, 0x00));
        grid.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
    }
    f.hfgPersons->setPalette(grid);

    f.cmdOKName->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    f.cmdCancelName->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    const QIcon arrow(QPixmap::fromImage(pointer::ArrowPicture()));
    f.cmdShowPointer->setIcon(arrow);
    f.cmdHidePointer->setIcon(hidePointerIcon(arrow));

    connect(f.cmdShowPointer, &QPushButton::clicked, this, [this] { cmdShowPointer_Click(); });
    connect(f.cmdHidePointer, &QPushButton::clicked, this, [this] { cmdHidePointer_Click(); });
    // Code that selects an option runs its handler itself.
    connect(f.optArrow, &QRadioButton::clicked, this, [this] { optArrow_Click(); });
    connect(f.optRectangle, &QRadioButton::clicked, this, [this] { optRectangle_Click(); });
    connect(f.cmdShowIndex, &QPushButton::clicked, this, [this] { cmdShowIndex_Click(); });
    connect(f.cmdEditName, &QPushButton::clicked, this, [this] { cmdEditName_Click(); });
    connect(f.cmdOKName, &QPushButton::clicked, this, [this] { cmdOKName_Click(); });
    connect(f.cmdCancelName, &QPushButton::clicked, this, [this] { cmdCancelName_Click(); });
    connect(f.cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(f.hfgPersons, &platform::forms::FlexGrid::enterCell, this, [this] { hfgPersons_EnterCell(); });
    connect(f.hfgPersons, &platform::forms::FlexGrid::leaveCell, this, [this] { hfgPersons_LeaveCell(); });
    connect(f.mnuContEdit, &QAction::triggered, this, [this] { mnuContEdit_Click(); });
}

void frmAlbum::LockNames()
{
    Ui::frmAlbum &f = *m_form;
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

// Edit, Remove and the two pointer buttons stay as they are, because they need a current person.
// hfgPersons_EnterCell and hfgPersons_GotFocus see to them once there is one.
void frmAlbum::UnlockNames()
{
    Ui::frmAlbum &f = *m_form;
    f.cmdShowIndex->setEnabled(true);
    f.lblNameHint->setText(strNameHint);
    setLocked(f.txtName, false);
    f.fraPointer->setEnabled(true);
    f.optArrow->setEnabled(true);
    f.optRectangle->setEnabled(true);
}

// Drops a pending name without touching the recordset or the pointer. cmdCancelName_Click is the
// one that also puts the saved position back.
void frmAlbum::EndNameEdit()
{
    Ui::frmAlbum &f = *m_form;
    blnEditingName = false;
    blnNewName = false;
    f.txtName->clear();
    setItalic(f.txtName, false);
    f.cmdOKName->setVisible(false);
    f.cmdCancelName->setVisible(false);
    f.hfgPersons->setEnabled(true);
}

// Besides the grid's signal, txtName_GotFocus, cmdShowIndex_Click and cmdEditName_Click call this
// directly, so that the row's pointer is stored before work on a name begins.
void frmAlbum::hfgPersons_LeaveCell()
{
    Ui::frmAlbum &f = *m_form;
    platform::forms::FlexGrid &grid = *f.hfgPersons;
    if (grid.rows() == 0)
        return;
    platform::ado::Recordset &rst = *rstPic2Person;
    // While the grid is redrawn the recordset may already stand on another
    // row than the cell being left; the shown pointer is not that row's.
    const bool sameRow = hasCurrentRow(rst) && rst.absolutePosition() - 1 == grid.row();
    // Positions count from 1 and grid rows from 0, so position 3 matches row 2. While a new name
    // is pending nothing is stored, as the shown pointer belongs to that name and not to this row.
    // When the recordset stands on another row, the saved values stay as they were.
    if (!blnNewName && (sameRow || !hasCurrentRow(rst))) {
        if (blnEditMode && blnPointerShown && sameRow) {
            qint16 x, y, width, height;
            GetPointerCoords(x, y, width, height);
            f.cmdRemove->setEnabled(false);
            writeGeometry(rst, x, y, width, height);
            rst.update();
            // Read back after the update, so Cancel returns to the position just stored and not to
            // one dragged later.
            varSavedX = rst.value(QStringLiteral("X"));
            varSavedY = rst.value(QStringLiteral("Y"));
            varSavedWidth = rst.value(QStringLiteral("Width"));
            varSavedHeight = rst.value(QStringLiteral("Height"));
        } else {
            if (blnEditMode && blnPointerShown)
                f.cmdRemove->setEnabled(false);
            // With no pointer shown, or outside edit mode, the saved position is empty, and
            // cmdCancelName_Click writes it back like that.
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
    // Runs even when nothing was stored: the invalid colours replace the yellow and black that
    // hfgPersons_EnterCell gave the cell.
    if (row >= 0 && col >= 0) {
        grid.setCellBackColor(row, col, QColor());
        grid.setCellForeColor(row, col, QColor());
    }
}

void frmAlbum::hfgPersons_EnterCell()
{
    Ui::frmAlbum &f = *m_form;
    platform::forms::FlexGrid &grid = *f.hfgPersons;
    platform::ado::Recordset &rst = *rstPic2Person;
    const int row = grid.row();
    // The grid keeps one empty row when there are no records, and that row must not move the
    // recordset. Otherwise row 2 means two steps on from the first record, to the third.
    if (row >= 0 && rst.isOpen() && row < rst.recordCount()) {
        rst.moveFirst();
        rst.move(row);
    }
    // Comes after the move, because it shows the pointer of the record that is then current.
    ShowPointerFromRecord();
    if (blnEditMode && RecordsOf(rst) > 0) {
        SetPointerButtons();
        f.cmdRemove->setEnabled(true);
        f.cmdEditName->setEnabled(true);
    }
    if (row >= 0 && grid.col() >= 0) {
        grid.setCellBackColor(row, grid.col(), QColor(0xFF, 0xFF, 0x00));
        grid.setCellForeColor(row, grid.col(), QColor(0, 0, 0));
    }
}

// Focus can return to the grid without a change of cell, and then hfgPersons_EnterCell does not
// run. The pointer and the buttons are therefore brought up to date here as well.
void frmAlbum::hfgPersons_GotFocus()
{
    Ui::frmAlbum &f = *m_form;
    ShowPointerFromRecord();
    if (f.hfgPersons->rows() > 0 && RecordsOf(*rstPic2Person) > 0 && blnEditMode) {
        SetPointerButtons();
        f.cmdRemove->setEnabled(true);
        f.cmdEditName->setEnabled(true);
    }
}

// A typed or a picked name is pending: its pointer starts hidden at the
// photo's corner.
void frmAlbum::beginNewName(bool picked)
{
    Ui::frmAlbum &f = *m_form;
    blnNewName = true;
    blnPointerShown = false;
    pointerAtPhotoCorner();
    f.imgPointer->setVisible(false);
    f.cmdShowPointer->setEnabled(true);
    f.cmdHidePointer->setEnabled(false);
    // For a typed name txtName_GotFocus has already disabled these two.
    if (picked) {
        f.cmdApply->setEnabled(false);
        f.cmdCancel->setEnabled(false);
    }
}

void frmAlbum::txtName_GotFocus()
{
    Ui::frmAlbum &f = *m_form;
    // A locked box can still get the focus, but no name may start from it.
    if (f.txtName->isReadOnly()) {
        f.txtName->update();
        return;
    }
    // Has to run before beginNewName raises blnNewName, after which the row's pointer would no
    // longer be stored.
    hfgPersons_LeaveCell();
    // A typed name belongs to nobody in the index. The -1 is stored as its PersId and also keeps
    // cmdOKName_Click from looking for a duplicate.
    store::lngSelIndiId = -1;
    f.cmdOKName->setVisible(true);
    f.cmdCancelName->setVisible(true);
    f.cmdApply->setEnabled(false);
    f.cmdCancel->setEnabled(false);
    f.cmdEditName->setEnabled(false);
    f.cmdRemove->setEnabled(false);
    f.hfgPersons->setEnabled(false);
    // Text already in the box comes from a name in progress, such as one put there by
    // cmdEditName_Click, so its pointer is left alone.
    if (!f.txtName->text().isEmpty())
        return;
    beginNewName(false);
}

void frmAlbum::cmdShowIndex_Click()
{
    Ui::frmAlbum &f = *m_form;
    hfgPersons_LeaveCell();
    // OpenNameIndex is tried only when the index is not open yet, and the message appears only if
    // that fails too.
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The index of names does not exist. It will ") +
                             QStringLiteral("be built when you ") + QStringLiteral(" import a GEDCOM file."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
        return;
    }
    frmPeople::ShowPicker(this);
    // An empty name means that nobody was picked, and the panel is left without a pending name.
    if (store::strSelIndiName.isEmpty())
        return;
    f.txtName->setText(store::strSelIndiName);
    // Italics mark a name taken from the index until it is added or EndNameEdit runs.
    setItalic(f.txtName, true);
    f.cmdOKName->setVisible(true);
    f.cmdCancelName->setVisible(true);
    f.hfgPersons->setEnabled(false);
    beginNewName(true);
}

void frmAlbum::cmdEditName_Click()
{
    Ui::frmAlbum &f = *m_form;
    hfgPersons_LeaveCell();
    // From here on OK changes the current record instead of adding a new one.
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

void frmAlbum::cmdOKName_Click()
{
    Ui::frmAlbum &f = *m_form;
    platform::ado::Recordset &rst = *rstPic2Person;
    // Without a selected row there is no record to change, so the name is then added as a new one.
    const bool editing = f.hfgPersons->row() >= 0 && blnEditingName;
    if (editing) {
        if (hasCurrentRow(rst)) {
            rst.setValue(QStringLiteral("Name"), f.txtName->text());
            // With the pointer hidden, the geometry already in the record is kept and only the
            // name changes.
            if (blnPointerShown) {
                qint16 x, y, width, height;
                GetPointerCoords(x, y, width, height);
                writeGeometry(rst, x, y, width, height);
            }
            rst.update();
        }
        // Noted before the grid is filled again, so that the same person can be selected
        // afterwards, provided the row still exists.
        const int row = f.hfgPersons->row();
        DisplayNamesInFlexGrid();
        if (row >= 0 && row < f.hfgPersons->rows())
            f.hfgPersons->setRow(row);
    } else {
        bool add = true;
        // Only a name picked from the index has an id above 0, so a typed name is added without
        // this question even if it is there already.
        if (store::lngSelIndiId > 0 && RecordsOf(rst) > 0) {
            // The search runs on from the current record, so it has to start at the first to cover
            // them all.
            rst.moveFirst();
            if (rst.find(platform::ado::Criterion::equals(QStringLiteral("PersId"), store::lngSelIndiId))) {
                using namespace platform;
                add = MsgBox(QStringLiteral("This individual already features in the picture.") + crlf +
                                 QStringLiteral("Do you want to add her/him nevertheless? ") + crlf,
                             mb::YesNo + mb::Question + mb::DefaultButton2,
                             QStringLiteral("Confirm Duplicate Entry")) == Answer::Yes;
            }
        }
        // When the user answers No, nothing is added, but the steps below still clear the box and
        // end the pending name.
        if (add && rst.isOpen()) {
            rst.addNew();
            rst.setValue(QStringLiteral("Name"), f.txtName->text());
            rst.setValue(QStringLiteral("PersId"), store::lngSelIndiId);
            if (blnPointerShown) {
                qint16 x, y, width, height;
                GetPointerCoords(x, y, width, height);
                writeGeometry(rst, x, y, width, height);
            } else {
                // Only the position is written as empty. Width and Height are not set for a person
                // without a pointer.
                rst.setValue(QStringLiteral("X"), QString(QLatin1String("")));
                rst.setValue(QStringLiteral("Y"), QString(QLatin1String("")));
            }
            rst.update();
            // The id is used up, so a later name cannot be stored under this person.
            store::lngSelIndiId = -1;
            setItalic(f.txtName, false);
            DisplayNamesInFlexGrid();
        }
    }

    f.txtName->clear();
    store::Pause(0.1);
    f.cmdApply->setEnabled(true);
    f.cmdCancel->setEnabled(true);
    f.hfgPersons->setEnabled(true);
    // Both flags are down before the grid gets the focus, so the next hfgPersons_LeaveCell stores
    // pointers again.
    blnEditingName = false;
    blnNewName = false;
    f.lblNameHint->setText(strNameHint);
    f.fraPicRec->update();
    const bool hadFocus = f.hfgPersons->hasFocus();
    // NamesEvents ignores focus that comes with the window's activation or from a popup, but lets
    // this reason through to hfgPersons_GotFocus.
    f.hfgPersons->setFocus(Qt::OtherFocusReason);
    if (!hadFocus && !f.hfgPersons->hasFocus())
        hfgPersons_GotFocus(); // a window in the background gets no focus events
    SetPointerButtons();
    f.cmdOKName->setVisible(false);
    f.cmdCancelName->setVisible(false);
}

// Ends a new or an edited name alike and puts back what hfgPersons_LeaveCell saved when the name
// was begun.
void frmAlbum::cmdCancelName_Click()
{
    Ui::frmAlbum &f = *m_form;
    f.txtName->clear();
    store::Pause(0.1);
    f.cmdApply->setEnabled(true);
    f.cmdCancel->setEnabled(true);
    f.hfgPersons->setEnabled(true);
    blnEditingName = false;
    blnNewName = false;
    platform::ado::Recordset &rst = *rstPic2Person;
    // If X was 40 when the name was begun and the pointer has since been dragged to 90, the record
    // gets 40 and the pointer is shown from it again. Without a current record there is nothing to
    // restore.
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

void frmAlbum::cmdRemove_Click()
{
    platform::ado::Recordset &rst = *rstPic2Person;
    if (!hasCurrentRow(rst))
        return;
    rst.deleteCurrent();
    // The count no longer includes the deleted record. At 0 there is no other record to move to,
    // and a move would fail.
    if (rst.recordCount() == 0) {
        ShowPointerFromRecord();
    } else {
        // Steps off the deleted record to the next one. After the last of three is deleted this
        // runs past the end, and moveLast goes back to the second.
        rst.moveNext();
        if (rst.eof())
            rst.moveLast();
    }
    DisplayNamesInFlexGrid();
    // Shown again because filling the grid can run the cell handlers, and the pointer must match
    // the record that is current at the end.
    ShowPointerFromRecord();
    // The grid's one empty row names nobody to edit or remove.
    if (RecordsOf(rst) == 0) {
        m_form->cmdEditName->setEnabled(false);
        m_form->cmdRemove->setEnabled(false);
    }
}

void frmAlbum::mnuContEdit_Click()
{
    // As in cmdShowIndex_Click, the index is opened on demand, and the dialog appears only once it
    // is open.
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex()) {
        platform::MsgBox(QStringLiteral("The list of names does not exist. It will be generated") + crlf +
                             QStringLiteral("when you import a GEDCOM file."),
                         platform::mb::OKOnly + platform::mb::Exclamation);
        return;
    }
    platform::ui().showModal(&platform::forms::Get<frmIndex4Addr>(), this);
}

} // namespace album
