/*
 * Takes a picture record through adding, editing, storing, cancelling and deleting, keeping the
 * names linked to it in step. AddPicRec or EditPicRec unlocks the panel; Apply writes fields,
 * picture and names in one transaction and locks it again, and cmdCancel_Click puts back what was
 * there. The recordsets rstAlbumTOC and rstPic2Person are shared with the rest of the window, and
 * blnEditMode, blnAddingRecord and blnRecordPending say which stage the record is in. If storing
 * fails, the copy made by takePending lets restorePending rebuild the unsaved record, so the user
 * can try again or cancel.
 */
#include "album/record_panel.h"
#include "ui_frmAlbum.h"

#include "album/frmAlbum.h"

#include "dialogs/frmDate.h"
#include "album/names_tool.h"
#include "album/shared.h"
#include "store/datecode.h"
#include "platform/app/clock.h"
#include "platform/app/error.h"
#include "platform/forms/field_binder.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/blob.h"
#include "store/session.h"
#include "store/thumbnail.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>

#include <cmath>
#include <exception>
#include <optional>

namespace album {

using platform::ado::Recordset;
using platform::ado::Value;

namespace {

const QString crlf = QStringLiteral("\r\n");

void setRuleColour(QWidget *rule, const QColor &colour)
{
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, colour);
    rule->setPalette(p);
}

// A locked box shows its text on the button face; an unlocked one on the
// window colour, as every entry box does.
void setBackground(QWidget *box, bool locked)
{
    const QPalette system = QApplication::palette();
    QPalette p = box->palette();
    p.setColor(QPalette::Base, system.color(locked ? QPalette::Button : QPalette::Base));
    box->setPalette(p);
}

// Read-only is used rather than disabled, so the text can still be selected and copied.
void setLocked(QLineEdit *box, bool locked)
{
    box->setReadOnly(locked);
    setBackground(box, locked);
}

void setLocked(QPlainTextEdit *box, bool locked)
{
    box->setReadOnly(locked);
    setBackground(box, locked);
}

// A combo has no read-only state: a locked one takes neither clicks nor
// keys, and still shows its text in full colour.
void setLocked(QComboBox *combo, bool locked)
{
    combo->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    combo->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    // A combo that is not editable has no line edit, and lineEdit() then gives null.
    if (QLineEdit *edit = combo->lineEdit()) {
        edit->setReadOnly(locked);
        setBackground(edit, locked);
    }
    setBackground(combo, locked);
}

// A deleted row still passes this test, so StoreNames asks about that separately.
bool atRecord(const Recordset &rst)
{
    return rst.isOpen() && !rst.bof() && !rst.eof();
}

void reportError(const QString &description)
{
    platform::MsgBox(description, platform::mb::OKOnly + platform::mb::Exclamation);
}

// Rounded to the nearest whole number, a half to the even one.
int wholeNumber(double value)
{
    // 22.5 gives 22 and 23.5 gives 24.
    return static_cast<int>(std::nearbyint(value));
}

// The fields Apply and the bound controls write: what a record that could
// not be stored must hold again.
const QStringList PendingFields = {QStringLiteral("PictureDate"),  QStringLiteral("Place"),
                                   QStringLiteral("Title"),        QStringLiteral("PicDescr"),
                                   QStringLiteral("EncodPicDate"), QStringLiteral("NamesLeft"),
                                   QStringLiteral("Rectangle"),    QStringLiteral("ModificationDate"),
                                   QStringLiteral("Picture"),      QStringLiteral("PicType"),
                                   QStringLiteral("PicFilename"),  QStringLiteral("PicWidth"),
                                   QStringLiteral("PicHeight"),    QStringLiteral("Thumb")};

// The values are copied out of the recordset so that they outlive the requery in restorePending.
// The record is remembered by its PicId and not by a bookmark, because the list is read anew in
// between.
struct PendingRecord {
    bool isNew = false;
    Value picId;       // of an edited record
    Value picIdBefore; // of the record current before an add
    QString sort;
    QList<QPair<QString, Value>> values;
};

// Apply calls this once all fields are set but before rst.update(), while changed fields can still
// be told from their original values.
PendingRecord takePending(Recordset &rst, bool isNew, const Value &picIdBefore)
{
    PendingRecord pending;
    pending.isNew = isNew;
    pending.picIdBefore = picIdBefore;
    pending.sort = rst.sort();
    if (!isNew)
        pending.picId = rst.value(QStringLiteral("PicId"));
    for (const QString &name : PendingFields) {
        if (!rst.hasField(name))
            continue;
        platform::ado::Field field = rst.field(name);
        const Value value = field.value();
        // A new record keeps each field that has a value. An edited one keeps the fields that
        // differ, null included, so a picture the user cleared stays cleared after a failure.
        if (isNew ? !value.isNull() : value != field.originalValue())
            pending.values.append({name, value});
    }
    return pending;
}

// Moves the recordset to the record with this id. A null id or an empty list gives false without a
// move; an id that is not found gives false after the position has changed.
bool findPicId(Recordset &rst, const Value &picId)
{
    if (picId.isNull() || rst.recordCount() == 0)
        return false;
    // The search starts at the first record, so one that lies before the present position is found
    // too.
    rst.moveFirst();
    return rst.find(platform::ado::Criterion::equals(QStringLiteral("PicId"), picId));
}

// The store holds the record as it was before Apply, while the list already
// took it as stored: the list is read again and the record made pending
// once more, as the user left it. Gives the bookmark of the record that was
// current before a new one (0 for none).
platform::ado::Bookmark restorePending(Recordset &rst, const PendingRecord &pending)
{
    rst.requery();
    // The user's sort order is set again after the list has been read anew.
    if (!pending.sort.isEmpty())
        rst.setSort(pending.sort);
    platform::ado::Bookmark before = 0;
    // For a new record the position is set before addNew: on the record that was current earlier,
    // or past the last one when there was none or it is gone, which matches the returned 0.
    if (pending.isNew) {
        if (findPicId(rst, pending.picIdBefore)) {
            before = rst.bookmark();
        } else if (rst.recordCount() > 0) {
            rst.moveLast();
            rst.moveNext();
        }
        rst.addNew();
    } else if (!findPicId(rst, pending.picId)) {
        // An edited record that is no longer in the list cannot be made pending again, so its
        // values are given up.
        return 0;
    }
    // The values are set without an update, which leaves the record pending as it was before
    // Apply.
    for (const auto &[name, value] : pending.values)
        rst.setValue(name, value);
    return before;
}

} // namespace

RecordPanel::RecordPanel(frmAlbum &album, Ui::frmAlbum &form) : m_album(album), f(form) {}

// The code is kept in strEncodPicDate, where the date dialog starts from and from which Apply
// writes the field; a record without one gets NoDateCode.
void RecordPanel::ShowDateCode(const QVariant &code)
{
    strEncodPicDate = code.isNull() ? store::NoDateCode : code.toString();
}

// Meant to be called once: a second call would connect each signal again and run its handler twice
// per click. The window is the context object, so the connections end with it.
void RecordPanel::connectControls()
{
    QObject::connect(f.cmdApply, &QPushButton::clicked, &m_album, [this] { cmdApply_Click(); });
    QObject::connect(f.cmdCancel, &QPushButton::clicked, &m_album, [this] { cmdCancel_Click(); });
    QObject::connect(f.cmdSelectDate, &QPushButton::clicked, &m_album, [this] { cmdSelectDate_Click(); });
    QObject::connect(f.cmdSelectPic, &QPushButton::clicked, &m_album, [this] { cmdSelectPic_Click(); });
    QObject::connect(f.mnuAddPicRec, &QAction::triggered, &m_album, [this] { AddPicRec(); });
    QObject::connect(f.mnuEditPicRec, &QAction::triggered, &m_album, [this] { EditPicRec(); });
    QObject::connect(f.mnuDelPicRec, &QAction::triggered, &m_album, [this] { DelPicRec(); });
    // LockPicRec and UnlockPicRec leave this box alone, so it stays locked and a date is entered
    // through the date dialog.
    setLocked(f.txtDateString, true);
}

// The counterpart of UnlockPicRec: a control added to one usually belongs in the other. Apply,
// ConfirmSaveChanges and the menu handlers test blnEditMode, so the flag and the controls must
// change together.
void RecordPanel::LockPicRec()
{
    f.cmdApply->setEnabled(false);
    f.cmdCancel->setEnabled(false);
    f.cmdSelectPic->setEnabled(false);
    setLocked(f.dcbPlace, true);
    f.imgPhoto->setEnabled(false);
    setRuleColour(f.linPicRecButtons, QColor(0x80, 0x80, 0x80));
    f.cmdSelectDate->setEnabled(false);
    setLocked(f.txtTitle, true);
    setLocked(f.txtDescription, true);
    f.fraNamePlacement->setEnabled(false);
    f.fraPointer->setEnabled(false);
    m_album.LockNames();
    blnEditMode = false;
}

void RecordPanel::UnlockPicRec()
{
    f.cmdApply->setEnabled(true);
    f.cmdCancel->setEnabled(true);
    f.cmdSelectPic->setEnabled(true);
    setLocked(f.dcbPlace, false);
    f.imgPhoto->setEnabled(true);
    setRuleColour(f.linPicRecButtons, QColor(0x00, 0x00, 0xFF));
    f.cmdSelectDate->setEnabled(true);
    setLocked(f.txtTitle, false);
    setLocked(f.txtDescription, false);
    // Enabling a parent does not enable a child that was disabled on its own, so the option
    // buttons are named beside their frames. The casts give the list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(f.fraNamePlacement), static_cast<QWidget *>(f.optNamesLeft),
                       static_cast<QWidget *>(f.optNamesAbove), static_cast<QWidget *>(f.fraPointer),
                       static_cast<QWidget *>(f.optArrow), static_cast<QWidget *>(f.optRectangle)})
        w->setEnabled(true);
    m_album.UnlockNames();
    blnEditMode = true;
}

void RecordPanel::ClearPicRecPanel()
{
    f.txtDateString->clear();
    f.dcbPlace->setText(QString());
    f.txtTitle->clear();
    strTempPicPath.clear();
    // The picture is emptied as well as hidden, so photoHoldsPicture finds none by either of its
    // tests.
    f.imgPhoto->setPicture(QImage());
    f.imgPhoto->setVisible(false);
    f.imgPointer->setVisible(false);
}

// True means that the caller may go on. Outside edit mode there is nothing to ask.
bool RecordPanel::ConfirmSaveChanges()
{
    if (!blnEditMode)
        return true;
    using namespace platform;
    const Answer answer = MsgBox(
        QStringLiteral("You were in the process of adding or ") +
            QStringLiteral("modifying a record. Do you want to save ") + QStringLiteral("your changes?"),
        mb::YesNoCancel + mb::Question + mb::DefaultButton1, QStringLiteral("Saving the changes"));
    if (answer == Answer::Cancel)
        return false;
    // No undoes nothing here: the panel is still in edit mode and the record still pending when
    // the caller goes on.
    if (answer == Answer::No)
        return true;
    // A failed save gives false, which holds the caller back just as Cancel does.
    return m_album.Apply();
}

void RecordPanel::AddPicRec()
{
    Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || blnEditMode)
        return;
    // The bookmark is taken before addNew moves to the new row, since Cancel returns to it and
    // Apply reads the earlier PicId through it. 0 means that there was no record.
    varBookmarkBeforeAdd = atRecord(rst) ? rst.bookmark() : 0;
    blnAddingRecord = true;
    rst.addNew();
    strEncodPicDate = store::NoDateCode;
    UnlockPicRec();
    m_album.DisableUpperHalf();
    m_album.names().NoNameEdit();
    f.txtName->clear();
    blnRecordPending = true;
}

void RecordPanel::EditPicRec()
{
    if (!atRecord(*rstAlbumTOC) || blnEditMode)
        return;
    // Unlocking comes first, because SetPointerButtons leaves both pointer buttons disabled
    // outside edit mode.
    UnlockPicRec();
    m_album.SetPointerButtons();
    m_album.DisableUpperHalf();
    if (f.hfgPersons->rows() >= 1) {
        f.cmdEditName->setEnabled(true);
        f.cmdRemove->setEnabled(true);
    }
}

// The binder is made at first use and then kept, so Apply and Cancel work on the same one that
// holds the user's edits.
platform::forms::FieldBinder &RecordPanel::PicRecFields()
{
    if (!m_picRecFields)
        m_picRecFields = new platform::forms::FieldBinder(&m_album);
    return *m_picRecFields;
}

void RecordPanel::cmdSelectDate_Click()
{
    const dialogs::DateChoice choice = dialogs::ChooseDate(&m_album, strEncodPicDate);
    // A dialog closed without a change leaves the text and the code alone. Otherwise both are
    // replaced together, because the box shows one and Apply writes the other.
    if (!choice.changed)
        return;
    f.txtDateString->setText(choice.display);
    f.txtDateString->setFocus();
    strEncodPicDate = choice.code;
}

void RecordPanel::cmdApply_Click()
{
    m_album.Apply();
}

// The record and its names are stored together or not at all; a failure
// leaves the panel in edit mode with everything the user entered.
bool RecordPanel::Apply()
{
    // With nothing being edited there is nothing to store, and that counts as success.
    if (!blnEditMode)
        return true;
    Recordset &rst = *rstAlbumTOC;
    if (!atRecord(rst))
        return false;
    platform::forms::WindowHourglass hourglass(&m_album);
    // The flags change before the record is stored, so their values are noted here for the failure
    // path to put back.
    const bool wasAdding = blnAddingRecord;
    const bool wasPending = blnRecordPending;
    // Worked out now because blnNewPicFile is cleared after the commit. The path itself is dropped
    // only on success, since another try needs it.
    const bool storesNewFile = blnNewPicFile && !strTempPicPath.isEmpty();
    auto &connection = *store::session().cnnFamilyFile;
    // Stays empty until rst.update() has returned, and so tells the handler whether the list
    // already took the record as stored.
    std::optional<PendingRecord> stored;
    try {
        // The bound controls hand their values to the fields first, so that takePending and the
        // update see what the user typed.
        PicRecFields().commit();
        rst.setValue(QStringLiteral("EncodPicDate"),
                     strEncodPicDate.isEmpty() ? store::NoDateCode : strEncodPicDate);
        rst.setValue(QStringLiteral("NamesLeft"), f.optNamesLeft->isChecked());
        rst.setValue(QStringLiteral("Rectangle"), f.optRectangle->isChecked());
        if (blnNewPicFile)
            WriteNewPicture();
        rst.setValue(QStringLiteral("ModificationDate"),
                     QDateTime(platform::app::currentDate(), QTime(0, 0)));
        if (f.hfgPersons->rows() > 0)
            m_album.hfgPersons_LeaveCell();

        Value picIdBefore;
        // The earlier record is read through a clone, because moving rst itself would leave the
        // new row.
        if (wasAdding && varBookmarkBeforeAdd != 0) {
            auto before = rst.clone();
            before->setBookmark(varBookmarkBeforeAdd);
            picIdBefore = before->value(QStringLiteral("PicId"));
        }
        const PendingRecord pending = takePending(rst, wasAdding, picIdBefore);

        blnRecordPending = true;
        blnAddingRecord = false;
        // From here to the commit the record and its names stand or fall together. The record goes
        // first, as StoreNames copies its PicId into the names.
        connection.beginTrans();
        rst.update();
        stored = pending;
        StoreNames();
        connection.commitTrans();
        blnNewPicFile = false;
    } catch (const std::exception &e) {
        // The failure may have come before beginTrans, and then there is nothing to roll back.
        if (connection.isOpen() && connection.inTransaction())
            connection.rollbackTrans();
        // The program's own errors carry a description; others offer what(), whose bytes are in
        // the local encoding.
        const QString description = dynamic_cast<const platform::Error *>(&e)
                                        ? static_cast<const platform::Error &>(e).description()
                                        : QString::fromLocal8Bit(e.what());
        // If the update itself failed, stored is empty and the edit is still pending in the list,
        // so nothing is rebuilt.
        if (stored) {
            try {
                // Set before the list is read anew, so that a later Cancel refills the gallery
                // even if the rebuilding fails halfway.
                m_galleryStale = true;
                const platform::ado::Bookmark before = restorePending(rst, *stored);
                // The old bookmark belongs to the list before the requery, so the one found in the
                // renewed list replaces it for Cancel.
                if (wasAdding)
                    varBookmarkBeforeAdd = before;
            } catch (const std::exception &) {
            }
        }
        // With the flags put back, the next Apply or Cancel again knows whether this is an added
        // or an edited record.
        blnAddingRecord = wasAdding;
        blnRecordPending = wasPending;
        reportError(description);
        return false;
    }
    if (storesNewFile)
        strTempPicPath.clear();

    m_galleryStale = false;
    m_album.RefillThumbGallery();
    // The row source is handed over again after the requery, so that the combo works from the
    // renewed list.
    if (rstPlaces->isOpen()) {
        rstPlaces->requery();
        f.dcbPlace->setRowSource(rstPlaces, QStringLiteral("Place"));
    }
    m_album.EndNameEdit();
    blnRecordPending = false;
    m_album.EnableUpperHalf();
    LockPicRec();
    return true;
}

// The chosen picture file, its size and its thumbnail, or none at all when
// the user cleared the picture.
void RecordPanel::WriteNewPicture()
{
    Recordset &rst = *rstAlbumTOC;
    // Apply calls this only when the picture was changed, so an empty path means that it was
    // cleared. All six fields are then reset, and no size or thumbnail of the old picture is left
    // behind.
    if (strTempPicPath.isEmpty()) {
        rst.setValue(QStringLiteral("Picture"), Value());
        rst.setValue(QStringLiteral("PicType"), QString());
        rst.setValue(QStringLiteral("PicFilename"), QString());
        rst.setValue(QStringLiteral("PicWidth"), 0);
        rst.setValue(QStringLiteral("PicHeight"), 0);
        rst.setValue(QStringLiteral("Thumb"), Value());
        return;
    }
    const QFileInfo file(strTempPicPath);
    store::LoadFileToBlob(strTempPicPath, rst.field(QStringLiteral("Picture")),
                          static_cast<qint32>(file.size()));
    rst.setValue(QStringLiteral("PicType"), file.suffix());
    rst.setValue(QStringLiteral("PicFilename"), f.lblPicFilename->text());
    rst.setValue(QStringLiteral("PicWidth"), lngPicWidth);
    rst.setValue(QStringLiteral("PicHeight"), lngPicHeight);
    // The thumbnail is taken from the panel's own control, so it must be in place before Apply. A
    // null image is stored as null and does not go through BmpBytes.
    const QImage thumb = f.picThumb->picture();
    rst.setValue(QStringLiteral("Thumb"), thumb.isNull() ? Value() : Value(store::BmpBytes(thumb)));
}

// Every name gets the record's id; on a rectangle picture a name without a
// size gets the pointer's, on an arrow picture none has a size.
void RecordPanel::StoreNames()
{
    Recordset &names = *rstPic2Person;
    if (!names.isOpen())
        return;
    // Both values are read from the record after its update, so a new record's names get the id it
    // was stored with.
    const Value picId = rstAlbumTOC->value(QStringLiteral("PicId"));
    const bool rectangle = rstAlbumTOC->value(QStringLiteral("Rectangle")).toBool();
    // Twips become whole pixels, the unit of the stored sizes, and are written as text like the
    // "0" used for arrows.
    const QString width =
        QString::number(wholeNumber(double(m_album.names().pointerWidth()) / store::TwipsPerPixel));
    const QString height =
        QString::number(wholeNumber(double(m_album.names().pointerHeight()) / store::TwipsPerPixel));
    if (names.recordCount() > 0) {
        // The grid keeps its selection, so the names go back to its row:
        // the marker drawn next is that person's.
        const platform::ado::Bookmark selected =
            atRecord(names) && !names.isCurrentDeleted() ? names.bookmark() : 0;
        // The loop moves through the whole list and just sets values; updateBatch below sends them
        // together.
        for (names.moveFirst(); !names.eof(); names.moveNext()) {
            names.setValue(QStringLiteral("PicId"), picId);
            if (!rectangle) {
                names.setValue(QStringLiteral("Width"), QStringLiteral("0"));
                names.setValue(QStringLiteral("Height"), QStringLiteral("0"));
            } else if (names.value(QStringLiteral("Width")).toString().isEmpty()) {
                // The width alone decides, and both sides are written, so a name that already has
                // a width keeps its own size.
                names.setValue(QStringLiteral("Width"), width);
                names.setValue(QStringLiteral("Height"), height);
            }
        }
        // With no usable row noted, the list goes to its first name instead of staying past the
        // end.
        if (selected != 0)
            names.setBookmark(selected);
        else
            names.moveFirst();
    }
    // Outside the count test, so the batch is sent for an empty list as well.
    names.updateBatch();
}

void RecordPanel::cmdCancel_Click()
{
    Recordset &rst = *rstAlbumTOC;
    blnRecordPending = false;
    if (blnAddingRecord) {
        // Dropping the pending row returns the list to the record before it;
        // nothing stored is touched.
        blnCancelling = true;
        try {
            if (rst.isOpen())
                rst.cancelUpdate();
        } catch (const std::exception &) {
        }
        // Lowered after the handler, so an exception from cancelUpdate cannot leave the flag up.
        blnCancelling = false;
        // In a try of its own, so that a failed cancelUpdate does not prevent the return to the
        // earlier record.
        try {
            if (varBookmarkBeforeAdd != 0)
                rst.setBookmark(varBookmarkBeforeAdd);
        } catch (const std::exception &) {
        }
        blnAddingRecord = false;
    } else if (rst.isOpen()) {
        PicRecFields().clearDirty(f.dcbPlace);
        // The list drops its pending values before the binder discards the edits held for the
        // controls.
        rst.cancelUpdate();
        PicRecFields().discard();
    }
    // The date code follows the record shown, not a date chosen and dropped.
    strEncodPicDate = store::NoDateCode;
    // A null code, or a list without a current record, leaves NoDateCode in place.
    if (atRecord(rst)) {
        const Value code = rst.value(QStringLiteral("EncodPicDate"));
        if (!code.isNull())
            strEncodPicDate = code.toString();
    }
    m_album.EndNameEdit();
    LockPicRec();
    if (rstPic2Person->isOpen()) {
        // The unsaved changes to the names are dropped first, so that the picture, the grid and
        // the options are then drawn from the stored rows.
        rstPic2Person->cancelBatch();
        DisplayPicture();
        m_album.DisplayNamesInFlexGrid();
        m_album.ShowRecordOptions();
    }
    // The gallery is stale when an earlier Apply failed after its update and the list was read
    // anew; a successful Apply refills it and clears the flag.
    if (m_galleryStale) {
        m_galleryStale = false;
        m_album.RefillThumbGallery();
    }
    m_album.EnableUpperHalf();
    // Cancelling the first record of an empty album leaves nothing to show.
    if (RecordsOf(rst) == 0)
        ClearPicRecPanel();
}

void RecordPanel::DelPicRec()
{
    Recordset &rst = *rstAlbumTOC;
    if (!atRecord(rst) || blnEditMode)
        return;
    using namespace platform;
    const Answer answer = MsgBox(
        QStringLiteral("Delete the selected record? ") + crlf + crlf +
            QStringLiteral("Note: all information in that record will be ") + QStringLiteral("destroyed,") +
            crlf + QStringLiteral("and you won't be able to recover it."),
        mb::YesNo + mb::Critical + mb::DefaultButton1, QStringLiteral("Confirm Record Delete"));
    // Any answer but Yes, such as closing the box, deletes nothing.
    if (answer != Answer::Yes)
        return;

    // The names and the record go together: a failure leaves both.
    auto &connection = *store::session().cnnFamilyFile;
    try {
        connection.beginTrans();
        // The names are deleted while the record is still current, because its PicId is read for
        // the query. The id is passed as a parameter and not built into the text.
        connection.execute(QStringLiteral("DELETE FROM Pic2Person WHERE PicId = ?"),
                           {rst.value(QStringLiteral("PicId"))});
        rst.deleteCurrent();
        connection.commitTrans();
    } catch (const std::exception &e) {
        if (connection.isOpen() && connection.inTransaction())
            connection.rollbackTrans();
        const auto *error = dynamic_cast<const platform::Error *>(&e);
        reportError(error ? error->description() : QString::fromLocal8Bit(e.what()));
        return;
    }

    // The move leads off the deleted row to the one after it, or to the last when there is none:
    // deleting the second of five shows the former third, deleting the fifth shows the fourth.
    if (rst.recordCount() > 0) {
        rst.moveNext();
        if (rst.eof())
            rst.moveLast();
    } else {
        m_album.LoadPersonList();
    }
    m_album.RefillThumbGallery();
    // The photo of a record that is gone does not stay on show.
    if (rst.recordCount() == 0)
        ClearPicRecPanel();
    m_album.EnableUpperHalf();
}

} // namespace album
