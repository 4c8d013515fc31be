#pragma once

// The main window: the picture list above, the picture record below, the
// menus and the toolbar. The window itself keeps the load, the menus, the
// toolbar and closing (frmAlbum.cpp), the resize (frmAlbum_layout.cpp), the
// family-file commands (frmAlbum_commands.cpp) and which commands are
// enabled (frmAlbum_state.cpp). Four parts it owns hold their own state: the
// picture list, the thumbnail gallery, the record panel, and the names with
// the pointer tool; the window's handlers of theirs forward to them.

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

class NamesTool;
class PictureList;
class RecordPanel;
class ThumbGallery;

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
    void mnuCreateWebPages_Click();
    void mnuExportTabletoText_Click();
    // The Web and Help commands of the site viewer (frmAlbum_web.cpp).
    void mnuViewMyWebPages_Click();
    void mnuHelpHelp_Click();
    // Shows the FTP settings window; no command calls it.
    void ShowUploadWindow();

    // Which commands can act now.
    void SetToolbar();
    void EnableUpperHalf();
    void DisableUpperHalf();

    // The record panel's modes (record_panel.cpp, record_picture.cpp).
    RecordPanel &recordPanel() { return *m_panel; }
    const RecordPanel &recordPanel() const { return *m_panel; }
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

    // The picture list (picture_list.cpp).
    PictureList &pictureList() { return *m_list; }
    const PictureList &pictureList() const { return *m_list; }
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

    // The thumbnail gallery (thumb_gallery.cpp).
    ThumbGallery &gallery() { return *m_gallery; }
    const ThumbGallery &gallery() const { return *m_gallery; }
    void FillThumbGallery();
    // Fills the gallery again and selects the current record's thumbnail.
    void RefillThumbGallery();
    void SelectThumb();
    void vsbSlice_Change(int value);
    void picSlice_KeyDown(int keyCode);
    void picSlice_MouseDown(QPoint position);
    void picSlice_DblClick();

    // The record panel's and the pointer tool's; the record move calls them.
    void DisplayPicture();
    void EditPicRec();
    void SetPointerButtons();
    void ShowPointerFromRecord();
    void optRectangle_Click();
    void optArrow_Click();

    // The names in the picture and their pointers (names_tool.cpp,
    // pointer_tool.cpp).
    NamesTool &names() { return *m_names; }
    const NamesTool &names() const { return *m_names; }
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void connectMenus();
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
    std::unique_ptr<PictureList> m_list;
    std::unique_ptr<RecordPanel> m_panel;
    std::unique_ptr<ThumbGallery> m_gallery;
    std::unique_ptr<NamesTool> m_names;
};

} // namespace album
