#pragma once

// The record panel below the list: the current picture's fields, its photo
// and the modes of viewing, editing and adding a record, with Apply and
// Cancel.

#include "platform/ado/ado.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace Ui {
class frmAlbum;
}

namespace platform::forms {
class FieldBinder;
}

namespace album {

class frmAlbum;

class RecordPanel {
public:
    RecordPanel(frmAlbum &album, Ui::frmAlbum &form);

    void connectControls();

    void LockPicRec();
    void UnlockPicRec();
    void ClearPicRecPanel();
    bool ConfirmSaveChanges();
    bool Apply();
    void AddPicRec();
    void DelPicRec();
    void EditPicRec();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdSelectDate_Click();
    bool ShowPictureFile(const QString &path, int &width, int &height, bool makeThumbnail);
    void FitShownPicture();
    void cmdSelectPic_Click();
    void DisplayPicture();
    platform::forms::FieldBinder &PicRecFields();

    // The list moved to a record with this date code (Null for none).
    void ShowDateCode(const QVariant &code);

    bool editMode() const { return blnEditMode; }
    bool addingRecord() const { return blnAddingRecord; }
    // A record is being stored or its edit cancelled: the list's moves
    // then show nothing.
    bool recordPending() const { return blnRecordPending; }
    bool cancelling() const { return blnCancelling; }
    const QString &EncodPicDate() const { return strEncodPicDate; }
    // Shown photo height over natural height.
    double picScale() const { return sngPicScale; }
    // The photo on show; "" for none.
    const QString &TempPicPath() const { return strTempPicPath; }
    // A file was chosen for the record since it was shown.
    bool newPicFile() const { return blnNewPicFile; }
    // The photo's natural size in twips.
    int picWidth() const { return lngPicWidth; }
    int picHeight() const { return lngPicHeight; }
    // The places offered by dcbPlace; opened with the list, requeried by Apply.
    const std::shared_ptr<platform::ado::Recordset> &places() const { return rstPlaces; }

private:
    // Tests hold the flags to check that the list ignores the moves.
    friend class RecordPanelTestPeer;

    void WriteNewPicture();
    void StoreNames();
    void ClearPicture();

    frmAlbum &m_album;
    Ui::frmAlbum &f;

    bool blnEditMode = false;
    QString strTempPicPath;
    bool blnNewPicFile = false;
    int lngPicWidth = 0;
    int lngPicHeight = 0;
    // 0 when no record was current as an add began.
    platform::ado::Bookmark varBookmarkBeforeAdd = 0;
    double sngPicScale = 1.0;
    QString strEncodPicDate = QStringLiteral("999999999");
    std::shared_ptr<platform::ado::Recordset> rstPlaces = std::make_shared<platform::ado::Recordset>();
    bool blnRecordPending = false;
    bool blnCancelling = false;
    bool blnAddingRecord = false;
    // The list was read again after a failed Apply: the gallery's copy of it
    // is out of date until it is filled again.
    bool m_galleryStale = false;
    platform::forms::FieldBinder *m_picRecFields = nullptr;
};

} // namespace album
