/*
 * Builds the main window, starts it up, closes it down and routes its commands. The constructor
 * creates four helpers, for the picture list, the record panel, the gallery and the names, and
 * many of the window's methods just pass the call on to one of them. Form_Load tries the family
 * file from the command line, then the last one used, and hands over to OpenedAtStartup or, with
 * no file open, to NoFileAtStartup. Closing asks about unsaved changes before the other windows
 * and the database connection go.
 */
#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/frmAbout.h"
#include "album/frmOpenAlbumDialog.h"
#include "album/frmSplash.h"
#include "album/shared.h"
#include "album/names_tool.h"
#include "album/picture_list.h"
#include "album/record_panel.h"
#include "album/startup.h"
#include "album/thumb_gallery.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/helpers.h"

#include <QCloseEvent>
#include <QIcon>
#include <QResizeEvent>
#include <QToolBar>

#include <cmath>
#include <exception>
#include <functional>

namespace album {

namespace {

// Each key does three jobs: it completes the object name of the action, it names the two icon
// files, and tlbActions_ButtonClick branches on it. The key "first" stands for tlbActions_first,
// first.png and first-disabled.png, so a renamed key has to change in all these places.
const QStringList ToolbarKeys = {
    QStringLiteral("new"),        QStringLiteral("open"),         QStringLiteral("first"),
    QStringLiteral("previous"),   QStringLiteral("runquery"),     QStringLiteral("next"),
    QStringLiteral("last"),       QStringLiteral("togglethumbs"), QStringLiteral("addpicrec"),
    QStringLiteral("editpicrec"), QStringLiteral("delpicrec")};

// The disabled picture is a file of its own, so Qt shows that one and does not grey the normal
// icon itself.
QIcon toolbarIcon(const QString &key)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/toolbar/%1.png").arg(key), {}, QIcon::Normal);
    icon.addFile(QStringLiteral(":/icons/toolbar/%1-disabled.png").arg(key), {}, QIcon::Disabled);
    return icon;
}

// From here on the load goes past any error, so that the splash always goes
// and the window always shows.
void ignoringErrors(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

// setupUi has to run before the helpers are made, since they receive the form, and the helpers
// have to exist before their connectControls calls. The steps after that adjust widgets which the
// form has already placed.
frmAlbum::frmAlbum(QWidget *parent) : QMainWindow(parent), m_form(std::make_unique<Ui::frmAlbum>())
{
    InitResources();
    m_form->setupUi(this);
    setWindowIcon(ProgramIcon());
    setWindowTitle(platform::app::title());
    m_list = std::make_unique<PictureList>(*this, *m_form);
    m_panel = std::make_unique<RecordPanel>(*this, *m_form);
    m_gallery = std::make_unique<ThumbGallery>(*this, *m_form);
    m_names = std::make_unique<NamesTool>(*this, *m_form);
    buildToolbar();
    connectMenus();
    m_list->connectControls();
    m_gallery->connectControls();
    m_names->connectControls();
    m_panel->connectControls();
    using platform::forms::PictureBox;
    for (PictureBox *box : {m_form->picSlice, m_form->imgPhoto, m_form->imgPointer, m_form->picThumb})
        box->setBorderStyle(PictureBox::BorderStyle::None);
    // The persons grid has no heading rows or columns, so its cell indexes start at the first
    // person and the first field.
    m_form->hfgPersons->setFixedRows(0);
    m_form->hfgPersons->setFixedCols(0);

    // The designed places inside the tab pages count from the tab control's
    // top, above the tab bar.
    const int tabBar = m_form->tabPicRec->tabBar()->sizeHint().height();
    // With a tab bar 30 pixels high, a control designed at 80 moves to 50. One designed at 20
    // stops at 0 and does not slide out of the page.
    for (QWidget *w :
         {static_cast<QWidget *>(m_form->hfgPersons), static_cast<QWidget *>(m_form->txtDescription)})
        w->move(w->x(), std::max(w->y() - tabBar, 0));
    // Our font is wider than the one the panel was drawn with: the label
    // keeps its text whole, and the layout places the file name after it.
    m_form->lblPicFile->resize(std::max(m_form->lblPicFile->width(), m_form->lblPicFile->sizeHint().width()),
                               m_form->lblPicFile->height());
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it. The helpers are destroyed before the QMainWindow base deletes the
// child widgets.
frmAlbum::~frmAlbum() = default;

void frmAlbum::buildToolbar()
{
    for (const QString &key : ToolbarKeys) {
        // For "runquery" this gives nullptr, because m_runQueryButton is not set until after the
        // loop. That key therefore gets no icon and no click connection here.
        if (QAction *a = ToolbarButton(key)) {
            a->setIcon(toolbarIcon(key));
            connect(a, &QAction::triggered, this, [this, key] { tlbActions_ButtonClick(key); });
        }
    }
    // The run-query control is a widget, not an action. It is held at its designed size, which the
    // toolbar's layout could otherwise change, and is inserted just before the "next" button.
    m_form->tlbActions_runquery->setFixedSize(m_form->tlbActions_runquery->size());
    // A widget in a toolbar is shown, hidden and enabled through the action that insertWidget
    // returns, so that action is kept for ToolbarButton to hand out.
    m_runQueryButton = m_form->tlbActions->insertWidget(m_form->tlbActions_next, m_form->tlbActions_runquery);
    m_runQueryButton->setObjectName(QStringLiteral("tlbActions_runquery_button"));
}

void frmAlbum::connectMenus()
{
    connect(m_form->mnuFileNew, &QAction::triggered, this, [this] { CreateNewFamilyFile(); });
    connect(m_form->mnuFileOpen, &QAction::triggered, this, [this] { OpenAlbum(); });
    connect(m_form->mnuSaveFamilyFileAs, &QAction::triggered, this, [this] { mnuSaveFamilyFileAs_Click(); });
    connect(m_form->mnuProperties, &QAction::triggered, this, [this] { mnuProperties_Click(); });
    connect(m_form->mnuImportGEDCOM, &QAction::triggered, this, [this] { mnuImportGEDCOM_Click(); });
    connect(m_form->mnuPreV2, &QAction::triggered, this, [this] { mnuPreV2_Click(); });
    connect(m_form->mnuPicListQueries, &QAction::triggered, this, [this] { mnuPicListQueries_Click(); });
    connect(m_form->mnuExportTabletoText, &QAction::triggered, this,
            [this] { mnuExportTabletoText_Click(); });
    // close() goes through closeEvent, so leaving by the menu asks the same save question as the
    // window's close button.
    connect(m_form->mnuExit, &QAction::triggered, this, [this] { close(); });
    connect(m_form->mnuPicListThumbView, &QAction::triggered, this,
            [this](bool checked) { mnuPicListThumbView_Click(checked); });
    connect(m_form->mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
    connect(m_form->mnuCreateWebPages, &QAction::triggered, this, [this] { mnuCreateWebPages_Click(); });
    connect(m_form->mnuViewMyWebPages, &QAction::triggered, this, [this] { mnuViewMyWebPages_Click(); });
    connect(m_form->mnuHelpHelp, &QAction::triggered, this, [this] { mnuHelpHelp_Click(); });
}

// Finds the action by its object name among the window's children. An unknown key gives nullptr,
// and so does "runquery" before buildToolbar has stored its action.
QAction *frmAlbum::ToolbarButton(const QString &key) const
{
    if (key == QLatin1String("runquery"))
        return m_runQueryButton;
    return findChild<QAction *>(QStringLiteral("tlbActions_") + key);
}

void frmAlbum::ShowWindow()
{
    showMaximized();
}

// Makes at most two attempts to open a file. A command-line path comes first, and the last-file
// setting is read only when no file is open after that. With still no file open, the welcome
// dialog is offered. Errors thrown while opening count as a file that did not open.
void frmAlbum::Form_Load()
{
    using namespace platform::forms;
    m_gallery->Outdated();

    // Takes 99 percent of the screen in each direction, cut down to whole twips before the
    // conversion to pixels.
    resize(TwipsToPixels(static_cast<int>(0.99 * ScreenWidthTwips())),
           TwipsToPixels(static_cast<int>(0.99 * ScreenHeightTwips())));
    move(0, 0);

    store::session().blnFamilyFileOpen = false;
    m_names->Reset();

    LockPicRec();
    // Word 0 is skipped and the others are joined again with spaces, so an unquoted path with
    // spaces in it comes back together. The words "/home/my" and "album.kvx" give " /home/my
    // album.kvx", and the leading space and any quotation marks are then removed.
    const QStringList words = SplitCommandLine(CommandLine(), 10);

    QString path;
    for (int i = 1; i < words.size(); ++i)
        path += QLatin1Char(' ') + words[i];
    store::session().strFamilyFilePath = path;
    if (!path.isEmpty()) {
        path.remove(0, 1);
        path.remove(QLatin1Char('"'));
        store::session().strFamilyFilePath = path;
        bool opened = false;
        // When the open throws, the assignment never happens and opened keeps its false.
        ignoringErrors([&] { opened = store::OpenFamilyFile(store::session().strFamilyFilePath); });
        if (opened)
            OpenedAtStartup();
    }
    // Tests the session's flag and not opened, which belongs to the block above and says nothing
    // about whether the picture list could be read afterwards.
    if (store::session().blnFamilyFileOpen)
        return;

    store::session().strFamilyFilePath =
        platform::app::GetSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile"));
    bool opened = false;
    // An empty setting means that no file is remembered, and then no open is tried.
    if (!store::session().strFamilyFilePath.isEmpty())
        ignoringErrors([&] { opened = store::OpenFamilyFile(store::session().strFamilyFilePath); });
    if (opened)
        OpenedAtStartup();
    if (!store::session().blnFamilyFileOpen)
        NoFileAtStartup();
}

// Runs after a successful open. The list comes first, and when it cannot be read the caption and
// the toolbar stay as they are. The caption and toolbar steps are guarded one by one, so a failure
// in one does not keep the next step, the splash or the hourglass from being dealt with.
void frmAlbum::OpenedAtStartup()
{
    store::session().blnFamilyFileOpen = true;
    bool listed = false;
    ignoringErrors([&] { listed = RunFirstPicList(store::session().strFamilyFilePath); });
    if (!listed)
        return;
    ignoringErrors([this] {
        QString folder, fileName;
        store::SplitPath(store::session().strFamilyFilePath, folder, fileName);
        SetCaptionFor(fileName);
    });
    ignoringErrors([this] { SetToolbar(); });
    UnloadSplash();
    EndStartupHourglass();
}

// The splash goes and the main window shows before the modal dialog opens, so the dialog has a
// visible owner. The hourglass ends only after the dialog has closed.
void frmAlbum::NoFileAtStartup()
{
    ignoringErrors([this] {
        EnableUpperHalf();
        SetToolbar();
    });
    UnloadSplash();
    ShowWindow();
    ignoringErrors([this] {
        platform::ui().showModal(&platform::forms::Get<frmOpenAlbumDialog>(), this);
        // Showing the dialog does not dispose of it, so it is unloaded by hand.
        platform::forms::Unload<frmOpenAlbumDialog>();
    });
    EndStartupHourglass();
}

void frmAlbum::SetCaptionFor(const QString &shownName)
{
    setWindowTitle(platform::app::title() + QStringLiteral(" - ") + shownName);
}

// The base class handles the event first, so Form_Resize works from the new geometry.
void frmAlbum::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// m_unloading is set once Form_Unload has begun. A further close that arrives during that work is
// accepted at once, without a second save question or a second unload.
void frmAlbum::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        // The user cancelled or the record could not be stored, so the window stays open.
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

bool frmAlbum::Form_QueryUnload()
{
    return ConfirmSaveChanges();
}

void frmAlbum::Form_Unload()
{
    m_unloading = true;
    // Every other window goes first, the last loaded first; this one is
    // taken out of the list so that it is not deleted inside its own close.
    const bool registered =
        platform::forms::IsLoaded<frmAlbum>() && &platform::forms::Get<frmAlbum>() == this;
    // The registration was looked up beforehand because forget removes the entry that the test
    // reads. The deletion at the end depends on the answer as well.
    if (registered)
        platform::forms::detail::forget(typeid(frmAlbum));
    platform::forms::UnloadAll();
    // The connection closes after the other windows are gone, so they can still use it while they
    // unload. It may be null or closed already when no family file was opened.
    if (store::session().cnnFamilyFile && store::session().cnnFamilyFile->isOpen())
        store::session().cnnFamilyFile->close();
    // The close event of this object is still running, so the deletion waits for the event loop. A
    // window that was not registered is left to whoever created it.
    if (registered)
        deleteLater();
}

// Takes the keys connected in buildToolbar. The four move keys share MoveList, and a key without a
// branch, such as "runquery", does nothing.
void frmAlbum::tlbActions_ButtonClick(const QString &key)
{
    if (key == QLatin1String("new")) {
        CreateNewFamilyFile();
    } else if (key == QLatin1String("open")) {
        OpenAlbum();
    } else if (key == QLatin1String("first") || key == QLatin1String("previous") ||
               key == QLatin1String("next") || key == QLatin1String("last")) {
        MoveList(key);
    } else if (key == QLatin1String("togglethumbs")) {
        // The button has already toggled by the time triggered arrives, so its checked state is
        // the view now wanted.
        if (ToolbarButton(key)->isChecked())
            ShowGallery();
        else
            ShowGrid();
    } else if (key == QLatin1String("addpicrec")) {
        AddPicRec();
    } else if (key == QLatin1String("editpicrec")) {
        EditPicRec();
    } else if (key == QLatin1String("delpicrec")) {
        DelPicRec();
    }
}

// Moves the shared list, not a copy. A closed or empty list is left alone. "next" does nothing at
// eof and "previous" does nothing at bof, so repeated clicks cannot step beyond either end.
void frmAlbum::MoveList(const QString &key)
{
    platform::ado::Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || rst.recordCount() == 0)
        return;
    if (key == QLatin1String("first"))
        rst.moveFirst();
    else if (key == QLatin1String("last"))
        rst.moveLast();
    else if (key == QLatin1String("next") && !rst.eof())
        rst.moveNext();
    else if (key == QLatin1String("previous") && !rst.bof())
        rst.movePrevious();
}

// This and the methods after it forward to the helper that does the work, first to the record
// panel. Code that holds only the window can call them without knowing the helpers.
void frmAlbum::LockPicRec()
{
    m_panel->LockPicRec();
}
void frmAlbum::UnlockPicRec()
{
    m_panel->UnlockPicRec();
}
void frmAlbum::ClearPicRecPanel()
{
    m_panel->ClearPicRecPanel();
}
bool frmAlbum::ConfirmSaveChanges()
{
    return m_panel->ConfirmSaveChanges();
}
// Virtual in the window, so a subclass can replace the storing for callers that go through the
// window. A direct call on the panel does not pass here.
bool frmAlbum::Apply()
{
    return m_panel->Apply();
}
void frmAlbum::AddPicRec()
{
    m_panel->AddPicRec();
}
void frmAlbum::DelPicRec()
{
    m_panel->DelPicRec();
}
void frmAlbum::EditPicRec()
{
    m_panel->EditPicRec();
}
void frmAlbum::cmdApply_Click()
{
    m_panel->cmdApply_Click();
}
void frmAlbum::cmdCancel_Click()
{
    m_panel->cmdCancel_Click();
}
void frmAlbum::cmdSelectDate_Click()
{
    m_panel->cmdSelectDate_Click();
}
bool frmAlbum::ShowPictureFile(const QString &path, int &width, int &height, bool makeThumbnail)
{
    return m_panel->ShowPictureFile(path, width, height, makeThumbnail);
}
void frmAlbum::FitShownPicture()
{
    m_panel->FitShownPicture();
}
void frmAlbum::cmdSelectPic_Click()
{
    m_panel->cmdSelectPic_Click();
}
void frmAlbum::DisplayPicture()
{
    m_panel->DisplayPicture();
}
platform::forms::FieldBinder &frmAlbum::PicRecFields()
{
    return m_panel->PicRecFields();
}

// From here the calls go to the picture list, including the notice that the current record has
// moved.
void frmAlbum::RunPicListQuery()
{
    m_list->RunPicListQuery();
}
void frmAlbum::SetupTOCColumns(int count)
{
    m_list->SetupTOCColumns(count);
}
void frmAlbum::LoadPersonList()
{
    m_list->LoadPersonList();
}
void frmAlbum::DisplayNamesInFlexGrid()
{
    m_list->DisplayNamesInFlexGrid();
}
void frmAlbum::ShowRecordOptions()
{
    m_list->ShowRecordOptions();
}
void frmAlbum::cmdRunQuery_Click()
{
    m_list->cmdRunQuery_Click();
}
void frmAlbum::mnuFindPicRec_Click()
{
    m_list->mnuFindPicRec_Click();
}
void frmAlbum::dtgTOC_HeadClick(int colIndex)
{
    m_list->dtgTOC_HeadClick(colIndex);
}
void frmAlbum::dtgTOC_DblClick()
{
    m_list->dtgTOC_DblClick();
}
void frmAlbum::rstAlbumTOCEvent_MoveComplete(bool ok)
{
    m_list->rstAlbumTOCEvent_MoveComplete(ok);
}

// From here the calls go to the thumbnail gallery.
void frmAlbum::FillThumbGallery()
{
    m_gallery->FillThumbGallery();
}
void frmAlbum::RefillThumbGallery()
{
    m_gallery->RefillThumbGallery();
}
void frmAlbum::SelectThumb()
{
    m_gallery->SelectThumb();
}
void frmAlbum::vsbSlice_Change(int value)
{
    m_gallery->vsbSlice_Change(value);
}
void frmAlbum::picSlice_KeyDown(int keyCode)
{
    m_gallery->picSlice_KeyDown(keyCode);
}
void frmAlbum::picSlice_MouseDown(QPoint position)
{
    m_gallery->picSlice_MouseDown(position);
}
void frmAlbum::picSlice_DblClick()
{
    m_gallery->picSlice_DblClick();
}

// From here the calls go to the names tool. Here the four references are filled in by the helper.
void frmAlbum::GetPointerCoords(qint16 &X, qint16 &Y, qint16 &Width, qint16 &Height) const
{
    m_names->GetPointerCoords(X, Y, Width, Height);
}
void frmAlbum::RectangleOnOff(bool blnOn)
{
    m_names->RectangleOnOff(blnOn);
}
void frmAlbum::SetPointerButtons()
{
    m_names->SetPointerButtons();
}
void frmAlbum::ShowPointerFromRecord()
{
    m_names->ShowPointerFromRecord();
}
void frmAlbum::optRectangle_Click()
{
    m_names->optRectangle_Click();
}
void frmAlbum::optArrow_Click()
{
    m_names->optArrow_Click();
}
void frmAlbum::cmdShowPointer_Click()
{
    m_names->cmdShowPointer_Click();
}
void frmAlbum::cmdHidePointer_Click()
{
    m_names->cmdHidePointer_Click();
}
void frmAlbum::txtName_GotFocus()
{
    m_names->txtName_GotFocus();
}
void frmAlbum::cmdShowIndex_Click()
{
    m_names->cmdShowIndex_Click();
}
void frmAlbum::cmdEditName_Click()
{
    m_names->cmdEditName_Click();
}
void frmAlbum::cmdOKName_Click()
{
    m_names->cmdOKName_Click();
}
void frmAlbum::cmdCancelName_Click()
{
    m_names->cmdCancelName_Click();
}
void frmAlbum::cmdRemove_Click()
{
    m_names->cmdRemove_Click();
}
void frmAlbum::hfgPersons_EnterCell()
{
    m_names->hfgPersons_EnterCell();
}
void frmAlbum::hfgPersons_GotFocus()
{
    m_names->hfgPersons_GotFocus();
}
void frmAlbum::hfgPersons_LeaveCell()
{
    m_names->hfgPersons_LeaveCell();
}
void frmAlbum::EndNameEdit()
{
    m_names->EndNameEdit();
}
void frmAlbum::LockNames()
{
    m_names->LockNames();
}
void frmAlbum::UnlockNames()
{
    m_names->UnlockNames();
}
void frmAlbum::mnuContEdit_Click()
{
    m_names->mnuContEdit_Click();
}
// The helper's answer is returned unchanged. Code that calls this from an event filter hands Qt
// the same value, where true stops the event from going further.
bool frmAlbum::pointerEvent(QObject *watched, QEvent *event)
{
    return m_names->pointerEvent(watched, event);
}

// Shows the gallery in place of the grid and brings the menu item and the toolbar button into
// step. setChecked emits toggled but not triggered, and the handlers are connected to triggered,
// so setting the marks here does not call back into this method.
void frmAlbum::ShowGallery()
{
    m_form->picTGallery->setVisible(true);
    m_form->picSlice->update();
    m_form->dtgTOC->setVisible(false);
    m_form->mnuPicListThumbView->setChecked(true);
    ToolbarButton(QStringLiteral("togglethumbs"))->setChecked(true);
}

// The reverse of ShowGallery. The two have to touch the same four controls, or the menu, the
// button and the visible view would disagree.
void frmAlbum::ShowGrid()
{
    m_form->picTGallery->setVisible(false);
    m_form->dtgTOC->setVisible(true);
    m_form->mnuPicListThumbView->setChecked(false);
    ToolbarButton(QStringLiteral("togglethumbs"))->setChecked(false);
}

void frmAlbum::mnuPicListThumbView_Click(bool checked)
{
    // The item has already changed its check mark: checked now means it had none.
    if (checked)
        ShowGallery();
    else
        ShowGrid();
}

// showModal returns when the dialog closes, and the unload then drops it, so the next call builds
// it again with fresh texts.
void frmAlbum::mnuAbout_Click()
{
    platform::ui().showModal(&platform::forms::Get<frmAbout>(), this);
    platform::forms::Unload<frmAbout>();
}

} // namespace album
