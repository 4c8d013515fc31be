#pragma once

// The main window: the picture list above, the picture record below, the
// menus and the toolbar. Its procedures are spread over files by area:
// frmAlbum.cpp (load, menus, toolbar, closing), frmAlbum_layout.cpp (resize),
// frmAlbum_commands.cpp (family-file commands), frmAlbum_state.cpp (which
// commands are enabled), frmAlbum_panel.cpp (the record panel's modes).

#include "platform/forms/recordset_model.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QRectF>
#include <QHash>
#include <QString>

#include <memory>

class QAction;

namespace platform::forms {
class FieldBinder;
}

namespace Ui {
class frmAlbum;
}

namespace album {

// A collection keyed by text, looked up without regard to case, in the
// order added.
class CaptionCollection {
public:
    void Add(const QString &item, const QString &key);
    bool Contains(const QString &key) const;
    // "" when the key is missing.
    QString Item(const QString &key) const;
    int Count() const { return int(m_items.size()); }
    QString KeyAt(int index) const { return m_items.at(index).first; }

private:
    QList<QPair<QString, QString>> m_items;
};

class frmAlbum : public QMainWindow {
    Q_OBJECT

public:
    explicit frmAlbum(QWidget *parent = nullptr);
    ~frmAlbum() override;

    // Start-up: prepares the window, opens the family file named on the
    // command line or by the last-file setting, or offers the welcome window.
    void Form_Load();
    // Shown as designed: maximised over the bounds the load gave it.
    void ShowWindow();

    // Family-file commands.
    void CreateNewFamilyFile();
    void OpenAlbum();
    void OpenTestDB();
    void mnuSaveFamilyFileAs_Click();
    void mnuProperties_Click();
    // File > Import GEDCOM file (frmAlbum_gedcom.cpp).
    void mnuImportGEDCOM_Click();
    void mnuPreV2_Click();
    // Picture List Queries and the text export (frmAlbum_commands.cpp).
    void mnuPicListQueries_Click();
    void mnuExportTabletoText_Click();

    // Which commands can act now.
    void SetToolbar();
    void EnableUpperHalf();
    void DisableUpperHalf();

    // The record panel's modes.
    void LockPicRec();
    void UnlockPicRec();
    void ClearPicRecPanel();
    // False only when the user cancels the save question (or the pending
    // record could not be stored).
    bool ConfirmSaveChanges();
    // Stores the pending record; false when it could not be stored.
    virtual bool Apply();
    void AddPicRec();
    void DelPicRec();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdSelectDate_Click();

    // The photo, its natural size and its thumbnail (with DisplayPicture
    // below). A width of 0 asks for the picture to be measured into width
    // and height; true when the picture is shown.
    bool ShowPictureFile(const QString &path, int &width, int &height, bool makeThumbnail);
    // The shown photo fitted again to the frame's new size.
    void FitShownPicture();
    void cmdSelectPic_Click();

    // Runs strQuery2Run (or the query last run) into the picture list.
    void RunPicListQuery();

    // The picture list (frmAlbum_list.cpp).
    void SetupTOCColumns(int count);
    void LoadPersonList();
    void DisplayNamesInFlexGrid();
    // The current record's pointer tool and name placement, a Null as True.
    void ShowRecordOptions();
    void cmdRunQuery_Click();
    void mnuFindPicRec_Click();
    void dtgTOC_HeadClick(int colIndex);
    void dtgTOC_DblClick();
    void rstAlbumTOCEvent_MoveComplete(bool ok);
    // The record panel's fields bound to the list; Apply commits them.
    platform::forms::FieldBinder &PicRecFields();

    // The thumbnail gallery (frmAlbum_gallery.cpp).
    void FillThumbGallery();
    // Fills the gallery again and selects the current record's thumbnail.
    void RefillThumbGallery();
    void SelectThumb();
    void vsbSlice_Change(int value);
    void picSlice_KeyDown(int keyCode);
    void picSlice_MouseDown(QPoint position);
    void picSlice_DblClick();

    // Defined with the record panel (frmAlbum_panel.cpp, frmAlbum_picture*.cpp)
    // and the pointer tool (frmAlbum_names*.cpp); the record move calls them.
    void DisplayPicture();
    void EditPicRec();
    void SetPointerButtons();
    void ShowPointerFromRecord();
    void optRectangle_Click();
    void optArrow_Click();

    // The names in the picture and their pointers (frmAlbum_names.cpp,
    // frmAlbum_pointer.cpp).
    void GetPointerCoords(qint16 &X, qint16 &Y, qint16 &Width, qint16 &Height) const;
    void RectangleOnOff(bool blnOn);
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
    // The record's Apply and Cancel end a name being edited or added.
    void EndNameEdit();
    // The names panel's share of LockPicRec and UnlockPicRec.
    void LockNames();
    void UnlockNames();
    void mnuContEdit_Click();
    // Mouse and paint events of the pointer and the photo.
    bool pointerEvent(QObject *watched, QEvent *event);

    // The gallery or the grid in the list area.
    void ShowGallery();
    void ShowGrid();

    void Form_Resize();
    void tlbActions_ButtonClick(const QString &key);

    // The toolbar button of a key ("new", "runquery", ...); nullptr for none.
    QAction *ToolbarButton(const QString &key) const;
    Ui::frmAlbum *form() const { return m_form.get(); }

    // Public state other parts read and set.
    QString strQuery2Run;
    int intNumItems2Display = 0;
    bool blnThumbsLoaded = false;
    bool blnThumbClicked = false;
    int lngMaxThumbWidth = 0;
    int lngMaxThumbHeight = 0;
    CaptionCollection colColumnCaptions;
    platform::forms::Formatter fmtYesNo;
    int lngPointerHeight = 0;
    int lngPointerWidth = 0;
    bool blnRectDragging = false;
    QString strNameHint;
    bool blnEditMode = false;
    QString strTempPicPath;
    bool blnNewPicFile = false;
    int lngPicWidth = 0;
    int lngPicHeight = 0;
    // The record panel: 0 when no record was current as an add began.
    platform::ado::Bookmark varBookmarkBeforeAdd = 0;
    // Shown photo height over natural height.
    double sngPicScale = 1.0;

    // The picture list's state.
    bool blnLoadingPersons = false;
    bool blnGridMove = false;
    QString strEncodPicDate = QStringLiteral("999999999");
    // The places offered by dcbPlace; Apply requeries it.
    std::shared_ptr<platform::ado::Recordset> rstPlaces = std::make_shared<platform::ado::Recordset>();
    // Set by the record panel; the record move does nothing while set.
    bool blnRecordPending = false;
    bool blnCancelling = false;
    bool blnAddingRecord = false;

    // The gallery's state. Thumbnail k (from 1) has avarThumbBookmarks[k - 1].
    int intThumbsPerRow = 0;
    QList<platform::ado::Bookmark> avarThumbBookmarks;
    QHash<platform::ado::Bookmark, int> dicThumbIndex;
    int intSelThumb = 0;
    int intPrevSelThumb = 0;
    bool blnFillingThumbs = false;
    bool blnThumbHit = false;

    // The names panel and the pointer tool.
    bool blnEditingName = false;
    bool blnNewName = false;
    bool blnPointerShown = false;
    bool blnRectangleMode = false;
    QVariant varSavedX, varSavedY, varSavedWidth, varSavedHeight;
    float sngGrabX = 0, sngGrabY = 0;
    float sngDownX = 0, sngDownY = 0;
    qint16 intDownLeft = 0, intDownTop = 0, intDownWidth = 0, intDownHeight = 0;
    qint16 intRectZone = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void connectMenus();
    void connectPictureList();
    void connectGallery();
    void connectNames();
    // The pointer tool's own steps (frmAlbum_pointer.cpp).
    QRectF photoTwips() const;
    bool photoHoldsPicture() const;
    void placePointer(const QRectF &twips);
    void pointerAtPhotoCorner();
    void arrowDrag(QEvent *event);
    void rectangleMouse(QEvent *event);
    void beginNewName(bool picked);
    void connectPanel();
    void WriteNewPicture();
    void StoreNames();
    void ClearPicture();
    bool Form_QueryUnload();
    void Form_Unload();
    void OpenedAtStartup();
    void NoFileAtStartup();
    void SetCaptionFor(const QString &shownName);
    void ReportOpenError(const QString &path, int number, const QString &description);
    bool RunFirstPicList(const QString &path);
    void mnuPicListThumbView_Click(bool checked);
    void mnuAbout_Click();
    void setButton(const QString &key, bool enabled);
    void setRunQueryEnabled(bool enabled);
    void MoveList(const QString &key);

    std::unique_ptr<Ui::frmAlbum> m_form;
    QAction *m_runQueryButton = nullptr;
    bool m_unloading = false;
    std::unique_ptr<platform::ado::RecordsetListener> m_listEvents;
    platform::forms::FieldBinder *m_picRecFields = nullptr;
    std::shared_ptr<platform::ado::Recordset> m_thumbCopy;
    // The pointer's place and size in twips inside fraImgContainer; the
    // widget shows them rounded to pixels.
    QRectF m_pointerTwips;
    bool m_arrowDragging = false;
    // The list was read again after a failed Apply: the gallery's copy of it
    // is out of date until it is filled again.
    bool m_galleryStale = false;
    QWidget *m_dragOutline = nullptr;
};

} // namespace album
