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
#include <QString>

#include <memory>

class QAction;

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

    // Runs strQuery2Run (or the query last run) into the picture list.
    void RunPicListQuery();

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
    void mnuPicListThumbView_Click(bool checked);
    void mnuAbout_Click();
    void setButton(const QString &key, bool enabled);
    void setRunQueryEnabled(bool enabled);
    void MoveList(const QString &key);

    std::unique_ptr<Ui::frmAlbum> m_form;
    QAction *m_runQueryButton = nullptr;
    bool m_unloading = false;
};

} // namespace album
