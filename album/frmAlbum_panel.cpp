/*
 * Switches the record panel of the main window between locked and editable, empties it, and asks
 * about unsaved edits. blnEditMode is the state shared here: LockPicRec clears it, UnlockPicRec
 * sets it, and ConfirmSaveChanges and Apply read it. The two lock methods touch the same controls,
 * so a control added to one belongs in the other as well.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "platform/forms/ui.h"

#include <QPalette>

namespace album {

namespace {

void setRuleColour(QWidget *rule, const QColor &colour)
{
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, colour);
    rule->setPalette(p);
}

void setLocked(QPlainTextEdit *box, bool locked)
{
    box->setReadOnly(locked);
    QPalette p = box->palette();
    // The box takes a palette colour as its background, Button when locked and Window when
    // editable, so the user can see which state it is in.
    p.setColor(QPalette::Base, box->palette().color(locked ? QPalette::Button : QPalette::Window));
    box->setPalette(p);
}

} // namespace

// The record panel's own controls join these as the panel is built.
void frmAlbum::LockPicRec()
{
    Ui::frmAlbum &f = *m_form;
    f.cmdApply->setEnabled(false);
    f.cmdCancel->setEnabled(false);
    f.cmdSelectPic->setEnabled(false);
    f.imgPhoto->setEnabled(false);
    setRuleColour(f.linPicRecButtons, QColor(0x80, 0x80, 0x80));
    setLocked(f.txtDescription, true);
    blnEditMode = false;
}

void frmAlbum::UnlockPicRec()
{
    Ui::frmAlbum &f = *m_form;
    f.cmdApply->setEnabled(true);
    f.cmdCancel->setEnabled(true);
    f.cmdSelectPic->setEnabled(true);
    f.imgPhoto->setEnabled(true);
    setRuleColour(f.linPicRecButtons, QColor(0x00, 0x00, 0xFF));
    setLocked(f.txtDescription, false);
    blnEditMode = true;
}

void frmAlbum::ClearPicRecPanel()
{
    Ui::frmAlbum &f = *m_form;
    // The pending picture path goes together with the picture shown, so that no path outlives the
    // record it was chosen for.
    strTempPicPath.clear();
    f.imgPhoto->setPicture(QImage());
    f.imgPhoto->setVisible(false);
    f.imgPointer->setVisible(false);
}

// True means the caller may go on, false that it must stay with the record. Without an edit in
// progress no question is asked.
bool frmAlbum::ConfirmSaveChanges()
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
    // No lets the caller proceed but leaves blnEditMode set; locking the panel is a separate step.
    if (answer == Answer::No)
        return true;
    return Apply();
}

bool frmAlbum::Apply()
{
    // Nothing can be pending before the record panel can edit records.
    return !blnEditMode;
}

} // namespace album
