#pragma once

// The names in the picture and their pointers: the names panel (the grid of
// names, the name box and its buttons) and the pointer tool over the photo,
// an arrow or a rectangle that marks where a person is.

#include <QRectF>
#include <QString>
#include <QVariant>

class QEvent;
class QObject;
class QWidget;

namespace Ui {
class frmAlbum;
}

namespace album {

class frmAlbum;

class NamesTool {
public:
    NamesTool(frmAlbum &album, Ui::frmAlbum &form);

    void connectControls();
    // Values of a new start-up.
    void Reset();

    void GetPointerCoords(qint16 &X, qint16 &Y, qint16 &Width, qint16 &Height) const;
    void RectangleOnOff(bool blnOn);
    void SetPointerButtons();
    void ShowPointerFromRecord();
    void optRectangle_Click();
    void optArrow_Click();
    void cmdShowPointer_Click();
    void cmdHidePointer_Click();
    void txtName_GotFocus();
    void cmdShowIndex_Click();
    void cmdEditName_Click();
    void cmdOKName_Click();
    void cmdCancelName_Click();
    void cmdRemove_Click();
    void hfgPersons_EnterCell();
    void hfgPersons_GotFocus();
    void hfgPersons_LeaveCell();
    void EndNameEdit();
    void LockNames();
    void UnlockNames();
    void mnuContEdit_Click();
    bool pointerEvent(QObject *watched, QEvent *event);
    // A record is being added: no name is being edited or added.
    void NoNameEdit();

    bool editingName() const { return blnEditingName; }
    bool newName() const { return blnNewName; }
    bool pointerShown() const { return blnPointerShown; }
    bool rectangleMode() const { return blnRectangleMode; }
    bool rectDragging() const { return blnRectDragging; }
    qint16 rectZone() const { return intRectZone; }
    // The pointer's size in twips, stored with the names of an arrow picture.
    int pointerWidth() const { return lngPointerWidth; }
    int pointerHeight() const { return lngPointerHeight; }

private:
    QRectF photoTwips() const;
    bool photoHoldsPicture() const;
    void placePointer(const QRectF &twips);
    void pointerAtPhotoCorner();
    void arrowDrag(QEvent *event);
    void rectangleMouse(QEvent *event);
    void beginNewName(bool picked);
    void endNameEntry();

    frmAlbum &m_album;
    Ui::frmAlbum &f;

    int lngPointerHeight = 0;
    int lngPointerWidth = 0;
    bool blnRectDragging = false;
    QString strNameHint;
    bool blnEditingName = false;
    bool blnNewName = false;
    bool blnPointerShown = false;
    bool blnRectangleMode = false;
    QVariant varSavedX, varSavedY, varSavedWidth, varSavedHeight;
    float sngGrabX = 0, sngGrabY = 0;
    float sngDownX = 0, sngDownY = 0;
    qint16 intDownLeft = 0, intDownTop = 0, intDownWidth = 0, intDownHeight = 0;
    qint16 intRectZone = 0;
    // The pointer's place and size in twips inside fraImgContainer; the
    // widget shows them rounded to pixels.
    QRectF m_pointerTwips;
    bool m_arrowDragging = false;
    QWidget *m_dragOutline = nullptr;
};

} // namespace album
