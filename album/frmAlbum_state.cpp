/*
 * Decides which toolbar buttons, menu entries and controls of the main window can be used at the
 * moment. The answer is worked out afresh from whether a family file is open, how many records the
 * picture list has, where it stands and whether the gallery has its thumbnails. SetToolbar handles
 * the toolbar and the query controls; EnableUpperHalf calls it and then adds the menus, grid and
 * gallery. DisableUpperHalf turns the same set off without looking at any state, and
 * EnableUpperHalf is its counterpart.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "album/picture_list.h"
#include "album/thumb_gallery.h"
#include "store/session.h"

#include <QAction>

namespace album {

void frmAlbum::setButton(const QString &key, bool enabled)
{
    // A key without a button is passed over silently, so a misspelt key shows up only as a button
    // that never changes.
    if (QAction *a = ToolbarButton(key))
        a->setEnabled(enabled);
}

// The same action can be started from several places, and these are switched together so that none
// stays usable when the others are off.
void frmAlbum::setRunQueryEnabled(bool enabled)
{
    setButton(QStringLiteral("runquery"), enabled);
    m_form->tlbActions_runquery->setEnabled(enabled);
    m_form->cmdRunQuery->setEnabled(enabled);
    m_form->dcbQueryName->setEnabled(enabled);
}

void frmAlbum::SetToolbar()
{
    setButton(QStringLiteral("new"), true);
    setButton(QStringLiteral("open"), true);
    // Without a query to run or an open family file there is no list to work on. The early return
    // also leaves the query combo below untouched.
    if (m_list->Query2Run().isEmpty() || !store::session().blnFamilyFileOpen) {
        for (const QString key :
             {"first", "previous", "next", "last", "togglethumbs", "addpicrec", "editpicrec", "delpicrec"})
            setButton(key, false);
        setRunQueryEnabled(false);
        return;
    }
    setButton(QStringLiteral("addpicrec"), true);
    const int records = RecordsOf(*rstAlbumTOC);
    if (records > 0) {
        const qint64 position = rstAlbumTOC->absolutePosition();
        setButton(QStringLiteral("togglethumbs"), m_gallery->thumbsLoaded());
        setButton(QStringLiteral("editpicrec"), true);
        setButton(QStringLiteral("delpicrec"), true);
        // Positions count from 1. With 5 records, position 1 turns off first and previous,
        // position 5 turns off next and last, and position 3 leaves all four on. A single record
        // is both first and last, so all four are off.
        setButton(QStringLiteral("first"), position != 1);
        setButton(QStringLiteral("previous"), position != 1);
        setButton(QStringLiteral("next"), position != records);
        setButton(QStringLiteral("last"), position != records);
    } else {
        for (const QString key :
             {"editpicrec", "delpicrec", "togglethumbs", "first", "previous", "next", "last"})
            setButton(key, false);
    }
    // Running a query stays possible with an empty list, since another query may find records.
    setRunQueryEnabled(true);

    // The combo only shows the query last run; choosing in it changes no row.
    if (rstPicListQueries->isOpen()) {
        m_form->dcbQueryName->setRowSource(rstPicListQueries, QStringLiteral("QueryName"));
        // At either end of the recordset there is no current row to take a name from, so the combo
        // keeps its text.
        if (!rstPicListQueries->bof() && !rstPicListQueries->eof())
            m_form->dcbQueryName->setText(rstPicListQueries->value(QStringLiteral("QueryName")).toString());
    }
}

void frmAlbum::EnableUpperHalf()
{
    Ui::frmAlbum &f = *m_form;
    SetToolbar();
    f.dtgTOC->setEnabled(true);
    f.mnuFileNew->setEnabled(true);
    f.mnuFileOpen->setEnabled(true);
    const QList<QAction *> needFile = {f.mnuImportGEDCOM,   f.mnuPreV2,          f.mnuContEdit,
                                       f.mnuPicListQueries, f.mnuCreateWebPages, f.mnuViewMyWebPages,
                                       f.mnuAddPicRec};
    const QList<QAction *> needRecords = {f.mnuExportTabletoText, f.mnuEditPicRec, f.mnuDelPicRec,
                                          f.mnuFindPicRec};
    // Counted after SetToolbar and used for both the record menus and the gallery, so these agree
    // with each other.
    const bool records = RecordsOf(*rstAlbumTOC) > 0;
    for (QAction *a : needFile)
        a->setEnabled(store::session().blnFamilyFileOpen);
    for (QAction *a : needRecords)
        a->setEnabled(store::session().blnFamilyFileOpen && records);
    // The gallery needs all three conditions: a file, at least one record and loaded thumbnails. A
    // refill of the gallery therefore has to come before this call to be taken into account.
    const bool gallery = store::session().blnFamilyFileOpen && records && m_gallery->thumbsLoaded();
    f.picTGallery->setEnabled(gallery);
    f.mnuPicListThumbView->setEnabled(gallery);
}

// Turns off even new and open, which SetToolbar turns on in every case. Calling SetToolbar alone
// afterwards would bring back part of the toolbar while the menus stay off; EnableUpperHalf
// restores both.
void frmAlbum::DisableUpperHalf()
{
    Ui::frmAlbum &f = *m_form;
    for (const QString &key :
         {QStringLiteral("new"), QStringLiteral("open"), QStringLiteral("first"), QStringLiteral("previous"),
          QStringLiteral("runquery"), QStringLiteral("next"), QStringLiteral("last"),
          QStringLiteral("togglethumbs"), QStringLiteral("addpicrec"), QStringLiteral("editpicrec"),
          QStringLiteral("delpicrec")})
        setButton(key, false);
    setRunQueryEnabled(false);
    f.dtgTOC->setEnabled(false);
    f.picTGallery->setEnabled(false);
    for (QAction *a : {f.mnuFileNew, f.mnuFileOpen, f.mnuExportTabletoText, f.mnuImportGEDCOM, f.mnuPreV2,
                       f.mnuContEdit, f.mnuAddPicRec, f.mnuEditPicRec, f.mnuDelPicRec, f.mnuPicListQueries,
                       f.mnuFindPicRec, f.mnuPicListThumbView, f.mnuCreateWebPages, f.mnuViewMyWebPages})
        a->setEnabled(false);
}

} // namespace album
