/*
 * Lists a folder with its ancestors above it and its subfolders below, and lets the user walk the
 * tree by double-click or by switching volume. Both ways go through SetPath, which reads the
 * folder, rebuilds the list, stores m_path and then sets the drive box to match. PresetSelFolder
 * may load the window early and leave it hidden; ShowSelFolder shows it, reads its result and
 * unloads it.
 */
#include "site/wizard/frmSelFolder.h"
#include "ui_frmSelFolder.h"

#include "platform/app/error.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>

namespace site::wizard {

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int DeviceUnavailable = 68;
constexpr int PathNotFound = 76;

// The root and every mounted volume, the root first.
QStringList Volumes()
{
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // The root is already in the list, so this test also keeps it from being added a second
        // time.
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    // Sorting starts at the second entry, so the root keeps index 0 whatever the other mount
    // points are called.
    std::sort(roots.begin() + 1, roots.end());
    return roots;
}

QString Indent(int depth)
{
    return QString(depth * 2, u' ');
}

} // namespace

frmSelFolder::frmSelFolder(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_form(std::make_unique<Ui::frmSelFolder>())
{
    m_form->setupUi(this);
    setFixedSize(size());
    for (const QString &volume : Volumes())
        m_form->drvSelDrive->addItem(volume, volume);
    // The working directory may be gone or unreadable; the root is listed instead.
    try {
        SetPath(QDir::currentPath());
    } catch (const platform::Error &) {
        SetPath(QDir::rootPath());
    }
    // SetPath has already set the drive box, so this remembers the volume of the first listing as
    // the one to fall back on.
    m_rememberedDrive = m_form->drvSelDrive->currentIndex();
    // Connected only after the box is filled and the first folder listed, so neither of them runs
    // drvSelDrive_Change.
    connect(m_form->drvSelDrive, &QComboBox::currentIndexChanged, this, [this] { drvSelDrive_Change(); });
    connect(m_form->dirSelFolder, &QListWidget::itemDoubleClicked, this, [this] { dirSelFolder_DblClick(); });
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_form->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmSelFolder::~frmSelFolder() = default;

void frmSelFolder::SetPath(const QString &folder)
{
    // The chain below climbs by cutting the text of the path, so it must be absolute and free of
    // "..": "/srv/a/../www" becomes "/srv/www".
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        throw platform::Error(PathNotFound, QStringLiteral("The folder %1 cannot be read.").arg(path));
    // Everything that can throw an Error stands before the list is cleared, so a refused folder
    // leaves the old list and m_path as they were.
    const QStringList children = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);

    QListWidget &list = *m_form->dirSelFolder;
    list.clear();
    // The folders from the root down to this one, then its subfolders.
    QStringList chain;
    // For "/srv/www" the chain becomes "/", "/srv", "/srv/www"; prepending while climbing puts the
    // root first.
    for (QString p = path;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QDir(p).isRoot())
            break;
    }
    // The depth goes on counting after the chain: for "/srv/www" the rows stand at 0, 1 and 2, and
    // the subfolders at 3.
    int depth = 0;
    for (const QString &p : chain) {
        auto *entry = new QListWidgetItem(Indent(depth++) + (QDir(p).isRoot() ? p : QFileInfo(p).fileName()));
        entry->setData(PathRole, p);
        list.addItem(entry);
    }
    // Done before the subfolders are added, so the last row is the listed folder itself and OK
    // without another click returns it.
    list.setCurrentRow(list.count() - 1);
    for (const QString &child : children) {
        auto *entry = new QListWidgetItem(Indent(depth) + child);
        entry->setData(PathRole, dir.filePath(child));
        list.addItem(entry);
    }
    m_path = path;
    selectDriveOf(path);
}

void frmSelFolder::selectDriveOf(const QString &folder)
{
    // The volume that holds the folder: the longest mount point above it.
    QComboBox &drives = *m_form->drvSelDrive;
    int best = -1;
    qsizetype bestLength = -1;
    // The slash added to the root makes whole names match: "/mnt/data" holds "/mnt/data/site" but
    // not "/mnt/database". The longer match wins over "/", which holds every folder.
    for (int i = 0; i < drives.count(); ++i) {
        const QString root = drives.itemData(i).toString();
        const bool holds = root == QLatin1String("/") || folder == root ||
                           folder.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    // Without the blocker this would run drvSelDrive_Change, which would list the volume's root in
    // place of the folder just shown.
    const QSignalBlocker blocker(drives);
    drives.setCurrentIndex(best);
}

QString frmSelFolder::SelectedFolder() const
{
    const QListWidgetItem *entry = m_form->dirSelFolder->currentItem();
    return entry ? entry->data(PathRole).toString() : m_path;
}

void frmSelFolder::drvSelDrive_Change()
{
    QComboBox &drives = *m_form->drvSelDrive;
    const int chosen = drives.currentIndex();
    try {
        const QString root = drives.itemData(chosen).toString();
        if (!QDir(root).exists() || !QDir(root).isReadable())
            throw platform::Error(DeviceUnavailable, QStringLiteral("Device unavailable"));
        SetPath(root);
        // Read only after SetPath has succeeded, so the remembered drive is one that could be
        // listed.
        m_rememberedDrive = drives.currentIndex();
    } catch (const platform::Error &e) {
        // The check above raises 68; a root that fails only in SetPath arrives as 76 and shows its
        // own text.
        if (e.number() == DeviceUnavailable) {
            platform::MsgBox(drives.itemText(chosen) + QStringLiteral("\\ is  not accessible\r\n\r\n") +
                                 QStringLiteral("The device is not ready"),
                             platform::mb::Critical, QStringLiteral("Device not available"));
        } else {
            platform::MsgBox(e.description());
        }
        // Back to the drive that could be listed, listed again.
        const QSignalBlocker blocker(drives);
        drives.setCurrentIndex(m_rememberedDrive);
        try {
            // This lists the root of the remembered drive, not the folder that was open before.
            SetPath(drives.itemData(m_rememberedDrive).toString());
        } catch (const platform::Error &) {
            // The list keeps what it showed.
        }
    }
}

void frmSelFolder::dirSelFolder_DblClick()
{
    const QString folder = SelectedFolder();
    try {
        SetPath(folder);
    } catch (const platform::Error &e) {
        // The list still shows where it was.
        platform::MsgBox(e.description());
    }
}

void frmSelFolder::cmdOK_Click()
{
    // Setting the text raises the target's textChanged, which is how the wizard gets the folder
    // into its setup row.
    if (m_target)
        m_target->setText(QDir::toNativeSeparators(SelectedFolder()));
    accept();
}

void frmSelFolder::cmdCancel_Click()
{
    reject();
}

void PresetSelFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    try {
        // The window stays loaded and hidden, and the next ShowSelFolder shows this same one,
        // already in the folder.
        platform::forms::Get<frmSelFolder>().SetPath(folder);
    } catch (const platform::Error &) {
        // The picker then opens on the current folder.
    }
}

bool ShowSelFolder(QWidget *owner, QLineEdit *target)
{
    using namespace platform::forms;
    frmSelFolder &window = Get<frmSelFolder>();
    window.SetTarget(target);
    platform::ui().showModal(&window, owner);
    // The result must be read before Unload; the IsLoaded test covers a window unloaded while it
    // was showing, which counts as not chosen.
    const bool chosen = IsLoaded<frmSelFolder>() && Get<frmSelFolder>().result() == QDialog::Accepted;
    Unload<frmSelFolder>();
    return chosen;
}

} // namespace site::wizard
