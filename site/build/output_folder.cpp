#include "site/build/output_folder.h"

#include "platform/app/error.h"
#include "platform/app/paths.h"
#include "platform/app/program.h"
#include "platform/app/runtime_errors.h"
#include "store/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>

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

// An absolute path of folders that are no links, its "." and ".." steps
// taken: ".." above the root is the root.
QString withoutSteps(const QString &path)
{
    QStringList names;
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
        if (name == QLatin1String("..")) {
            if (!names.isEmpty())
                names.removeLast();
        } else if (name != QLatin1String("."))
            names << name;
    }
    return u'/' + names.join(u'/');
}

// The path of the entry where the walk ended, walked from the root.
QString walked(const platform::app::Place &place)
{
    return withoutSteps(place.folderPath() + u'/' + place.name());
}

// A failure of the system's own, as against a refusal of the writers'
// rule, which says more than the runtime's text for its number.
bool isPlainFailure(const platform::Error &e)
{
    return e.description() == platform::app::RuntimeError(e.number()).description();
}

} // namespace

OutputFolderPath::OutputFolderPath() = default;
OutputFolderPath::~OutputFolderPath() = default;
OutputFolderPath::OutputFolderPath(OutputFolderPath &&) noexcept = default;
OutputFolderPath &OutputFolderPath::operator=(OutputFolderPath &&) noexcept = default;

OutputFolderPath OutputFolderPath::of(const QString &given)
{
    using platform::app::Place;
    OutputFolderPath path;
    if (given.isEmpty())
        return path;
    const QString absolute = given.startsWith(u'/') ? given : QDir::currentPath() + u'/' + given;
    // The names to walk, and from which one on they are still to be made.
    QStringList names;
    qsizetype missingFrom = -1;
    for (const QString &name : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..") && missingFrom >= 0) {
            names.removeLast();
            if (names.size() == missingFrom)
                missingFrom = -1;
            continue;
        }
        names << name;
        struct stat entry {};
        if (missingFrom < 0 && name != QLatin1String("..") &&
            ::lstat(QFile::encodeName(u'/' + names.join(u'/')).constData(), &entry) != 0 && errno == ENOENT)
            missingFrom = names.size() - 1;
    }
    // Steps up at the end go up from where the folder before them leads.
    int up = 0;
    for (; !names.isEmpty() && names.last() == QLatin1String(".."); ++up)
        names.removeLast();
    try {
        if (names.isEmpty()) {
            path.m_real = QStringLiteral("/");
            return path;
        }
        const qsizetype walkedTo = missingFrom >= 0 ? missingFrom + 1 : names.size();
        auto place = std::make_unique<Place>(Place::of(u'/' + names.mid(0, walkedTo).join(u'/')));
        if (up > 0) {
            if (!place->exists() || !S_ISDIR(place->entry().st_mode))
                throw platform::app::ErrnoError(ENOTDIR);
            const QString above = withoutSteps(walked(*place) + QStringLiteral("/..").repeated(up));
            if (above == QLatin1String("/")) {
                path.m_real = above;
                return path;
            }
            place = std::make_unique<Place>(Place::of(above));
        }
        path.m_placeReal = walked(*place);
        path.m_real = withoutSteps(path.m_placeReal + u'/' + names.mid(walkedTo).join(u'/'));
        path.m_place = std::move(place);
    } catch (const platform::Error &e) {
        if (!isPlainFailure(e))
            throw;
        // What stops the walk before any link it refuses stops the real
        // name there too; opening the folder says what it is.
        path.m_place.reset();
        path.m_real = platform::app::RealPath(absolute);
    }
    return path;
}

platform::app::Folder OutputFolderPath::open(bool make) const
{
    using platform::app::Folder;
    if (!m_place)
        return Folder::openReal(m_real, make);
    const int held = m_place->folder();
    struct stat now {};
    struct stat opened {};
    if (m_place->exists()) {
        // The entry that the walk found is still there, and is what the
        // real name leads to.
        Folder folder = Folder::openReal(m_real);
        if (::fstatat(held, QFile::encodeName(m_place->name()).constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstat(folder.fd(), &opened) == 0 && platform::app::SameFile(now, opened) &&
            platform::app::SameFile(now, m_place->entry()))
            return folder;
    } else if (make) {
        // The folder it is made in is the one the walk held.
        const Folder in = Folder::openReal(FolderOf(m_placeReal));
        if (::fstat(held, &now) == 0 && ::fstat(in.fd(), &opened) == 0 &&
            platform::app::SameFile(now, opened))
            return Folder::openReal(m_real, true);
    } else {
        throw platform::app::ErrnoError(ENOENT);
    }
    throw platform::Error(platform::rterr::PathNotFound,
                          QStringLiteral("%1 was replaced since it was looked at").arg(m_placeReal));
}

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
