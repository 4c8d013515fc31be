#include "site/build/output_folder.h"

#include "platform/app/paths.h"
#include "platform/app/program.h"
#include "store/session.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace site {

namespace {

using platform::app::FolderOf;
using platform::app::SameEntry;

// The folders directly below the root that hold the system's own files.
const char *const SystemFolders[] = {"bin",   "boot",   "dev",   "etc", "home", "lib",  "lib32",
                                     "lib64", "libx32", "media", "mnt", "opt",  "proc", "root",
                                     "run",   "sbin",   "srv",   "sys", "tmp",  "usr",  "var"};

// Those whose folders, all the way down, are the system's software and
// configuration; every folder below the root named lib-something is too.
const char *const SoftwareFolders[] = {"/etc", "/usr",  "/boot", "/bin", "/sbin", "/opt",
                                       "/var", "/proc", "/sys",  "/dev", "/run"};

// Below /var and /run, the ones that hold users' data: sites, scratch files,
// removable drives (udisks mounts them in /run/media), and the home, /mnt and
// /srv folders of systems that keep them in /var and link to them from the
// root (Fedora's image-based editions).
const char *const OpenFolders[] = {"/var/www", "/var/tmp", "/var/home", "/var/mnt", "/var/srv", "/run/media"};

QStringList softwareFolders()
{
    QStringList folders;
    for (const char *folder : SoftwareFolders)
        folders << QLatin1String(folder);
    for (const QString &name :
         QDir(QStringLiteral("/")).entryList({QStringLiteral("lib*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        folders << u'/' + name;
    return folders;
}

// Each user's folder of the network shares and phones that the desktop
// mounts for him (gvfs): /run/user/UID/gvfs.
bool isUsersMounts(const QString &folder)
{
    return folder.endsWith(QLatin1String("/gvfs")) &&
           SameEntry(FolderOf(FolderOf(folder)), QStringLiteral("/run/user"));
}

// The real folder and those that hold it, the nearest first.
QStringList folderAndAbove(const QString &real)
{
    QStringList path{real};
    while (path.last() != QLatin1String("/"))
        path << FolderOf(path.last());
    return path;
}

// The folder of the system's software or configuration that the real
// folder lies inside, known by what it is (a folder mounted a second time
// elsewhere is the same folder); "" when none.
QString softwareFolderAbove(const QString &real)
{
    const QStringList systems = softwareFolders();
    for (const QString &folder : folderAndAbove(real)) {
        if (std::any_of(std::begin(OpenFolders), std::end(OpenFolders),
                        [&](const char *open) { return SameEntry(folder, QLatin1String(open)); }) ||
            isUsersMounts(folder))
            return {};
        for (const QString &system : systems)
            if (SameEntry(folder, system))
                return system;
    }
    return {};
}

// The hidden folder of the home folder that the real folder is or lies
// inside; "" when none. A hidden folder still to be made counts too.
QString hiddenHomeFolder(const QString &real, const QString &home)
{
    for (const QString &folder : folderAndAbove(real)) {
        const QString name = folder.mid(folder.lastIndexOf(u'/') + 1);
        if (name.startsWith(u'.') && SameEntry(FolderOf(folder), home))
            return folder;
    }
    return {};
}

// The open family file as the folder holds it, "" when it holds none of
// its names. Its journal and its backup lie beside it, so the folder is
// all that is asked; a file opened through a link has its journal made
// where the file really lies, and that folder is asked too.
QString familyFileIn(const QString &real)
{
    const QString open = store::session().strOpenFamilyFilePath;
    if (open.isEmpty())
        return {};
    const QString given = QFileInfo(open).absoluteFilePath();
    for (const QString &name : {given, platform::app::RealPath(given)})
        if (SameEntry(FolderOf(name), real))
            return name;
    return {};
}

} // namespace

QString OutputFolderRefusal(const QString &folder)
{
    const QString real = platform::app::RealPath(folder);
    if (real.isEmpty())
        return {};
    const QString home = QDir::homePath();
    const QString named = QStringLiteral("The output folder ") + real;
    const QString why =
        QStringLiteral(" The build deletes the files at the top of its output folder, so the site needs a "
                       "folder of its own.");
    if (real == QLatin1String("/") || SameEntry(real, QStringLiteral("/")))
        return named + QStringLiteral(" is the root of the file system.") + why;
    if (SameEntry(real, home))
        return named + QStringLiteral(" is your home folder.") + why;
    if (SameEntry(real, platform::app::programFolder()))
        return named + QStringLiteral(" is the program's own folder.") + why;
    // Known by what it is, not by its name: /bin may be a link to /usr/bin.
    if (std::any_of(std::begin(SystemFolders), std::end(SystemFolders),
                    [&](const char *system) { return SameEntry(real, u'/' + QLatin1String(system)); }))
        return named + QStringLiteral(" is a folder of the system.") + why;
    if (const QString hidden = hiddenHomeFolder(real, home); hidden == real)
        return named + QStringLiteral(" is a hidden folder of your home folder.") + why;
    else if (!hidden.isEmpty())
        return named + QStringLiteral(" lies inside ") + hidden +
               QStringLiteral(", a hidden folder of your home folder.") + why;
    if (const QString system = softwareFolderAbove(real); !system.isEmpty())
        return named + QStringLiteral(" lies inside ") + system +
               QStringLiteral(", a folder of the system's software and configuration.") + why;
    if (const QString family = familyFileIn(real); !family.isEmpty())
        return named + QStringLiteral(" holds the open family file ") + family + QStringLiteral(".") + why;
    return {};
}

} // namespace site
