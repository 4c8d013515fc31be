#pragma once

// The picture list: the saved query that selects it, the grid over it, the
// names of its current picture, and what a move to another record shows.

#include "platform/forms/recordset_model.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace Ui {
class frmAlbum;
}

namespace album {

class frmAlbum;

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

class PictureList {
public:
    PictureList(frmAlbum &album, Ui::frmAlbum &form);
    ~PictureList();

    void connectControls();

    // Runs strQuery2Run (or the query last run) into the list.
    void RunPicListQuery();
    void SetupTOCColumns(int count);
    void LoadPersonList();
    void DisplayNamesInFlexGrid();
    void ShowRecordOptions();
    void cmdRunQuery_Click();
    void mnuFindPicRec_Click();
    void dtgTOC_HeadClick(int colIndex);
    void dtgTOC_DblClick();
    void rstAlbumTOCEvent_MoveComplete(bool ok);

    // The name of the query to run or running ("" for none).
    const QString &Query2Run() const { return strQuery2Run; }
    void setQuery2Run(const QString &name) { strQuery2Run = name; }
    // How many leading fields of the list are shown.
    int NumItems2Display() const { return intNumItems2Display; }
    const CaptionCollection &ColumnCaptions() const { return colColumnCaptions; }

private:
    // Tests hold the flags to check that the list ignores the moves.
    friend class PictureListTestPeer;

    frmAlbum &m_album;
    Ui::frmAlbum &f;

    QString strQuery2Run;
    int intNumItems2Display = 0;
    CaptionCollection colColumnCaptions;
    platform::forms::Formatter fmtYesNo;
    bool blnLoadingPersons = false;
    bool blnGridMove = false;
    std::unique_ptr<platform::ado::RecordsetListener> m_listEvents;
};

} // namespace album
