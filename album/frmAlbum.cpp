#include "album/frmAlbum.h"
#include "ui_frmAlbum.h"

#include "album/frmAbout.h"
#include "album/frmOpenAlbumDialog.h"
#include "album/frmSplash.h"
#include "album/shared.h"
#include "album/startup.h"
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

const QStringList ToolbarKeys = {
    QStringLiteral("new"),        QStringLiteral("open"),         QStringLiteral("first"),
    QStringLiteral("previous"),   QStringLiteral("runquery"),     QStringLiteral("next"),
    QStringLiteral("last"),       QStringLiteral("togglethumbs"), QStringLiteral("addpicrec"),
    QStringLiteral("editpicrec"), QStringLiteral("delpicrec")};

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

void CaptionCollection::Add(const QString &item, const QString &key)
{
    m_items.append({key, item});
}

bool CaptionCollection::Contains(const QString &key) const
{
    for (const auto &entry : m_items) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CaptionCollection::Item(const QString &key) const
{
    for (const auto &entry : m_items) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

frmAlbum::frmAlbum(QWidget *parent) : QMainWindow(parent), m_form(std::make_unique<Ui::frmAlbum>())
{
    InitResources();
    m_form->setupUi(this);
    QIcon icon(QStringLiteral(":/icons/kelvoran.png"));
    icon.addFile(QStringLiteral(":/icons/kelvoran-64.png"));
    setWindowIcon(icon);
    setWindowTitle(platform::app::title());
    buildToolbar();
    connectMenus();
    connectPictureList();
    connectGallery();
    connectNames();
    connectPanel();
    using platform::forms::PictureBox;
    for (PictureBox *box : {m_form->picSlice, m_form->imgPhoto, m_form->imgPointer, m_form->picThumb})
        box->setBorderStyle(PictureBox::BorderStyle::None);
    m_form->hfgPersons->setFixedRows(0);
    m_form->hfgPersons->setFixedCols(0);

    // The designed places inside the tab pages count from the tab control's
    // top, above the tab bar.
    const int tabBar = m_form->tabPicRec->tabBar()->sizeHint().height();
    for (QWidget *w :
         {static_cast<QWidget *>(m_form->hfgPersons), static_cast<QWidget *>(m_form->txtDescription)})
        w->move(w->x(), std::max(w->y() - tabBar, 0));
    // Our font is wider than the one the panel was drawn with: the label
    // keeps its text whole, and the layout places the file name after it.
    m_form->lblPicFile->resize(std::max(m_form->lblPicFile->width(), m_form->lblPicFile->sizeHint().width()),
                               m_form->lblPicFile->height());
}

frmAlbum::~frmAlbum() = default;

void frmAlbum::buildToolbar()
{
    for (const QString &key : ToolbarKeys) {
        if (QAction *a = ToolbarButton(key)) {
            a->setIcon(toolbarIcon(key));
            connect(a, &QAction::triggered, this, [this, key] { tlbActions_ButtonClick(key); });
        }
    }
    m_form->tlbActions_runquery->setFixedSize(m_form->tlbActions_runquery->size());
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
    connect(m_form->mnuExit, &QAction::triggered, this, [this] { close(); });
    connect(m_form->mnuPicListThumbView, &QAction::triggered, this,
            [this](bool checked) { mnuPicListThumbView_Click(checked); });
    connect(m_form->mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
    // The web site and the help browser are not part of the program yet:
    // their commands stay off the menus rather than offer to do nothing.
    m_form->mnuWeb->menuAction()->setVisible(false);
    for (QAction *a : {m_form->mnuCreateWebPages, m_form->mnuViewMyWebPages, m_form->mnuHelpHelp})
        a->setVisible(false);
    for (QAction *a : m_form->mnuHelp->actions()) {
        if (a->isSeparator())
            a->setVisible(false);
    }
}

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

void frmAlbum::Form_Load()
{
    using namespace platform::forms;
    lngMaxThumbWidth = static_cast<int>(std::lround(80.0 * TwipsPerPixel));
    lngMaxThumbHeight = static_cast<int>(std::lround(80.0 * TwipsPerPixel));
    blnThumbsLoaded = false;
    blnThumbClicked = false;

    resize(TwipsToPixels(static_cast<int>(0.99 * ScreenWidthTwips())),
           TwipsToPixels(static_cast<int>(0.99 * ScreenHeightTwips())));
    move(0, 0);

    colColumnCaptions = {};
    colColumnCaptions.Add(QStringLiteral("ID"), QStringLiteral("PicId"));
    colColumnCaptions.Add(QStringLiteral("Picture Date"), QStringLiteral("PictureDate"));
    colColumnCaptions.Add(QStringLiteral("Place"), QStringLiteral("Place"));
    colColumnCaptions.Add(QStringLiteral("Title"), QStringLiteral("Title"));
    colColumnCaptions.Add(QStringLiteral("Filename"), QStringLiteral("PicFilename"));
    colColumnCaptions.Add(QStringLiteral("Modified"), QStringLiteral("ModificationDate"));
    colColumnCaptions.Add(QStringLiteral("Names Left of Picture"), QStringLiteral("NamesLeft"));
    colColumnCaptions.Add(QStringLiteral("Rectangle Tool"), QStringLiteral("Rectangle"));
    fmtYesNo = platform::forms::formatYesNo;

    store::session().blnFamilyFileOpen = false;
    lngPointerHeight = PixelsToTwips(m_form->imgPointer->height());
    lngPointerWidth = PixelsToTwips(m_form->imgPointer->width());
    blnRectDragging = false;
    strNameHint = QStringLiteral("To enter a new name, type here:");

    LockPicRec();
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
        ignoringErrors([&] { opened = store::OpenFamilyFile(store::session().strFamilyFilePath); });
        if (opened)
            OpenedAtStartup();
    }
    if (store::session().blnFamilyFileOpen)
        return;

    store::session().strFamilyFilePath =
        platform::app::GetSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile"));
    bool opened = false;
    if (!store::session().strFamilyFilePath.isEmpty())
        ignoringErrors([&] { opened = store::OpenFamilyFile(store::session().strFamilyFilePath); });
    if (opened)
        OpenedAtStartup();
    if (!store::session().blnFamilyFileOpen)
        NoFileAtStartup();
}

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
        platform::forms::Unload<frmOpenAlbumDialog>();
    });
    EndStartupHourglass();
}

void frmAlbum::SetCaptionFor(const QString &shownName)
{
    setWindowTitle(platform::app::title() + QStringLiteral(" - ") + shownName);
}

void frmAlbum::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmAlbum::closeEvent(QCloseEvent *event)
{
    if (m_unloading) {
        event->accept();
        return;
    }
    if (!Form_QueryUnload()) {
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
    if (registered)
        platform::forms::detail::forget(typeid(frmAlbum));
    platform::forms::UnloadAll();
    if (store::session().cnnFamilyFile && store::session().cnnFamilyFile->isOpen())
        store::session().cnnFamilyFile->close();
    if (registered)
        deleteLater();
}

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

void frmAlbum::ShowGallery()
{
    m_form->picTGallery->setVisible(true);
    m_form->picSlice->update();
    m_form->dtgTOC->setVisible(false);
    m_form->mnuPicListThumbView->setChecked(true);
    ToolbarButton(QStringLiteral("togglethumbs"))->setChecked(true);
}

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

void frmAlbum::mnuAbout_Click()
{
    platform::ui().showModal(&platform::forms::Get<frmAbout>(), nullptr);
    platform::forms::Unload<frmAbout>();
}

} // namespace album
