#include "platform/ado/ado_p.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ado::detail {

// The engine's files of a family file, over the system's own. For as long
// as a family file is open the engine looks for a journal or a log beside
// it at the start of every read, and makes its journal by name. In a
// folder that others may write, what another user put under those names
// would be played into the family, read as its data, or given its old
// pages. So every journal, log and shared memory of a family file is
// checked on the descriptor the engine opens, when it opens it: only a
// plain file of the user's or of the family file owner's, with no other
// name, is let through; a journal the engine makes is made new, never
// taken over. What stands under those names otherwise is, for the engine,
// not there.

namespace {

constexpr const char *VfsName = "kvx-family";

using OpenCall = int (*)(const char *, int, int);
using StatCall = int (*)(const char *, struct stat *);
OpenCall systemOpen = nullptr;
StatCall systemStat = nullptr;

// What the engine is opening on this thread, while a call of ours to the
// system's files is under way.
struct Opening {
    bool family = false;     // the family file itself, else a file beside it
    bool journal = false;    // a journal to make for a change
    uid_t owner = uid_t(-1); // the family file's
    bool refused = false;
    bool known = false; // the family file: what was opened
    struct stat opened {};
};

thread_local Opening *opening = nullptr;

class During {
public:
    explicit During(Opening &now) : m_before(std::exchange(opening, &now)) {}
    ~During() { opening = m_before; }
    During(const During &) = delete;
    During &operator=(const During &) = delete;

private:
    Opening *m_before;
};

// The system's call to open a file, as the engine makes it. A file beside
// a family file it makes is made new, where nothing stands yet; what
// stands there is opened without following a link and looked at on its
// descriptor, so nothing put there in between is taken. A journal for a
// change is always new: one left from before is the user's own, and is
// removed, not written into, so that whoever holds it open reads nothing.
int openChecked(const char *name, int flags, int mode)
{
    Opening *now = opening;
    if (!now)
        return systemOpen(name, flags, mode);
    if (now->family) {
        const int fd = systemOpen(name, flags | O_NOFOLLOW, mode);
        if (fd >= 0)
            now->known = ::fstat(fd, &now->opened) == 0;
        return fd;
    }
    const int making = flags | O_EXCL | O_NOFOLLOW;
    if (flags & O_CREAT) {
        const int made = systemOpen(name, making, mode);
        if (made >= 0 || errno != EEXIST)
            return made;
        flags &= ~(O_CREAT | O_EXCL);
    }
    const int fd = systemOpen(name, flags | O_NOFOLLOW, mode);
    if (fd < 0) {
        if (errno == ELOOP)
            now->refused = true;
        return fd;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !UsableBeside(held, now->owner)) {
        ::close(fd);
        now->refused = true;
        errno = EACCES;
        return -1;
    }
    if (!now->journal)
        return fd;
    ::close(fd);
    if (::unlink(name) != 0 && errno != ENOENT)
        return -1;
    const int made = systemOpen(name, making, mode);
    if (made < 0 && errno == EEXIST)
        now->refused = true;
    return made;
}

// The engine finds the descriptor of a family file that another
// connection of this process holds by its name, and takes it instead of
// opening the file again: what was found is what is opened.
int statChecked(const char *name, struct stat *entry)
{
    const int rc = systemStat(name, entry);
    if (rc == 0 && opening && opening->family && !opening->known) {
        opening->opened = *entry;
        opening->known = true;
    }
    return rc;
}

// What was refused last on this thread, for the error of the statement
// that fails for it.
struct Refusal {
    QByteArray family;
    QByteArray beside;
};

thread_local Refusal lastRefusal;

void noteRefusal(const char *family, QByteArray beside)
{
    lastRefusal = Refusal{QByteArray(family), std::move(beside)};
}

struct FamilyFile {
    sqlite3_file base;
    const char *name;
    Opening opened;
};

// The system's file follows ours in the same block.
constexpr std::size_t SystemsAt = (sizeof(FamilyFile) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);

FamilyFile *familyOf(sqlite3_file *file)
{
    return reinterpret_cast<FamilyFile *>(file);
}

sqlite3_file *systems(sqlite3_file *file)
{
    return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + SystemsAt);
}

const sqlite3_io_methods &under(sqlite3_file *file)
{
    return *systems(file)->pMethods;
}

// A call of the family file handed on to the system's file as it is.
template<auto Method> struct Forward;

template<typename Result, typename... Args, Result (*sqlite3_io_methods::*Method)(sqlite3_file *, Args...)>
struct Forward<Method> {
    static Result call(sqlite3_file *file, Args... args)
    {
        return (under(file).*Method)(systems(file), args...);
    }
};

// The shared memory of a log is opened by the system's file of the family
// file when first mapped.
int mapFamily(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    if (under(file).iVersion < 2) {
        *memory = nullptr;
        return SQLITE_IOERR_SHMMAP;
    }
    Opening beside;
    beside.owner = familyOf(file)->opened.owner;
    int rc;
    {
        const During during(beside);
        rc = under(file).xShmMap(systems(file), region, size, extend, memory);
    }
    if (beside.refused)
        noteRefusal(familyOf(file)->name, QByteArray(familyOf(file)->name) + "-shm");
    return rc;
}

int fetchFamily(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pages)
{
    if (under(file).iVersion < 3) {
        *pages = nullptr;
        return SQLITE_OK;
    }
    return under(file).xFetch(systems(file), offset, amount, pages);
}

int unfetchFamily(sqlite3_file *file, sqlite3_int64 offset, void *pages)
{
    return under(file).iVersion < 3 ? SQLITE_OK : under(file).xUnfetch(systems(file), offset, pages);
}

sqlite3_io_methods familyMethods()
{
    sqlite3_io_methods methods{};
    methods.iVersion = 3;
    methods.xClose = Forward<&sqlite3_io_methods::xClose>::call;
    methods.xRead = Forward<&sqlite3_io_methods::xRead>::call;
    methods.xWrite = Forward<&sqlite3_io_methods::xWrite>::call;
    methods.xTruncate = Forward<&sqlite3_io_methods::xTruncate>::call;
    methods.xSync = Forward<&sqlite3_io_methods::xSync>::call;
    methods.xFileSize = Forward<&sqlite3_io_methods::xFileSize>::call;
    methods.xLock = Forward<&sqlite3_io_methods::xLock>::call;
    methods.xUnlock = Forward<&sqlite3_io_methods::xUnlock>::call;
    methods.xCheckReservedLock = Forward<&sqlite3_io_methods::xCheckReservedLock>::call;
    methods.xFileControl = Forward<&sqlite3_io_methods::xFileControl>::call;
    methods.xSectorSize = Forward<&sqlite3_io_methods::xSectorSize>::call;
    methods.xDeviceCharacteristics = Forward<&sqlite3_io_methods::xDeviceCharacteristics>::call;
    methods.xShmMap = mapFamily;
    methods.xShmLock = Forward<&sqlite3_io_methods::xShmLock>::call;
    methods.xShmBarrier = Forward<&sqlite3_io_methods::xShmBarrier>::call;
    methods.xShmUnmap = Forward<&sqlite3_io_methods::xShmUnmap>::call;
    methods.xFetch = fetchFamily;
    methods.xUnfetch = unfetchFamily;
    return methods;
}

const sqlite3_io_methods FamilyMethods = familyMethods();

sqlite3_vfs *systemOf(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// The engine names the files beside a family file by these endings.
bool besideName(const char *name)
{
    const std::size_t length = std::strlen(name);
    const auto endsWith = [&](const char *ending) {
        const std::size_t size = std::strlen(ending);
        return length > size && std::strcmp(name + length - size, ending) == 0;
    };
    return endsWith("-journal") || endsWith("-wal");
}

// The owner of the family file that a name of the engine's stands beside.
uid_t ownerBeside(const char *name)
{
    QByteArray family(name);
    family.truncate(family.lastIndexOf('-'));
    struct stat file {};
    return ::stat(family.constData(), &file) == 0 ? file.st_uid : uid_t(-1);
}

int openFamily(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *system = systemOf(vfs);
    file->pMethods = nullptr;
    if (flags & SQLITE_OPEN_MAIN_DB) {
        FamilyFile *family = familyOf(file);
        sqlite3_file *own = systems(file);
        own->pMethods = nullptr;
        family->name = name;
        family->opened = Opening{};
        family->opened.family = true;
        int rc;
        {
            const During during(family->opened);
            rc = system->xOpen(system, name, own, flags, outFlags);
        }
        if (family->opened.known)
            family->opened.owner = family->opened.opened.st_uid;
        // Closed through ours, whether it opened or not.
        if (own->pMethods)
            file->pMethods = &FamilyMethods;
        return rc;
    }
    if (!(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)))
        return system->xOpen(system, name, file, flags, outFlags);
    Opening beside;
    beside.journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_CREATE);
    const sqlite3_file *family = sqlite3_database_file_object(name);
    beside.owner = family && family->pMethods == &FamilyMethods
                       ? familyOf(const_cast<sqlite3_file *>(family))->opened.owner
                       : ownerBeside(name);
    int rc;
    {
        const During during(beside);
        rc = system->xOpen(system, name, file, flags, outFlags);
    }
    if (beside.refused)
        noteRefusal(sqlite3_filename_database(name), QByteArray(name));
    else
        lastRefusal = {};
    return rc;
}

// The owner of the family file is looked for only when what stands there
// is not the user's own.
bool usableByName(const char *name, const struct stat &entry)
{
    return entry.st_uid == ::geteuid() ? UsableBeside(entry, entry.st_uid)
                                       : UsableBeside(entry, ownerBeside(name));
}

// The engine asks whether a journal or a log is there before it opens one:
// another user's, or one that is no plain file, is not. An empty one is
// not either, as the system's own answer has it.
int accessFamily(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    if (flags == SQLITE_ACCESS_EXISTS && name && besideName(name)) {
        struct stat entry {};
        *result = ::lstat(name, &entry) == 0 && entry.st_size > 0 && usableByName(name, entry);
        return SQLITE_OK;
    }
    return systemOf(vfs)->xAccess(systemOf(vfs), name, flags, result);
}

// What another user put under a journal's name is his: it stays.
int deleteFamily(sqlite3_vfs *vfs, const char *name, int syncDirectory)
{
    struct stat entry {};
    if (name && besideName(name) && ::lstat(name, &entry) == 0 && entry.st_uid != ::geteuid() &&
        entry.st_uid != ownerBeside(name))
        return SQLITE_OK;
    return systemOf(vfs)->xDelete(systemOf(vfs), name, syncDirectory);
}

int fullNameFamily(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return systemOf(vfs)->xFullPathname(systemOf(vfs), name, size, out);
}

int lastErrorFamily(sqlite3_vfs *vfs, int size, char *out)
{
    return systemOf(vfs)->xGetLastError(systemOf(vfs), size, out);
}

// The system's calls that open and look at a file, through ours.
void checkSystemCalls(sqlite3_vfs *system)
{
    if (system->iVersion < 3 || !system->xGetSystemCall || !system->xSetSystemCall)
        return;
    systemOpen = reinterpret_cast<OpenCall>(system->xGetSystemCall(system, "open"));
    systemStat = reinterpret_cast<StatCall>(system->xGetSystemCall(system, "stat"));
    if (systemOpen)
        system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(openChecked));
    if (systemStat)
        system->xSetSystemCall(system, "stat", reinterpret_cast<sqlite3_syscall_ptr>(statChecked));
}

sqlite3_vfs familyVfs(sqlite3_vfs *system)
{
    sqlite3_vfs vfs = VfsOverSystem(VfsName, int(SystemsAt) + system->szOsFile);
    vfs.mxPathname = system->mxPathname;
    vfs.pAppData = system;
    vfs.xOpen = openFamily;
    vfs.xDelete = deleteFamily;
    vfs.xAccess = accessFamily;
    vfs.xFullPathname = fullNameFamily;
    vfs.xGetLastError = lastErrorFamily;
    return vfs;
}

} // namespace

bool UsableBeside(const struct stat &entry, uid_t familyOwner)
{
    return S_ISREG(entry.st_mode) && entry.st_nlink == 1 &&
           (entry.st_uid == ::geteuid() || entry.st_uid == familyOwner);
}

const char *FamilyFileVfs()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = familyVfs(system);
        checkSystemCalls(system);
        sqlite3_vfs_register(&vfs, 0);
    });
    return VfsName;
}

bool OpenedFamilyFile(sqlite3 *db, struct stat &opened)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &FamilyMethods || !familyOf(file)->opened.known)
        return false;
    opened = familyOf(file)->opened.opened;
    return true;
}

QString TakeRefusal(sqlite3 *db)
{
    const char *family = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!family || lastRefusal.family.isEmpty() || lastRefusal.family != family)
        return {};
    const Refusal refusal = std::exchange(lastRefusal, {});
    return QStringLiteral(
               "Could not use '%1'; '%2' beside it is another user's or no plain file: nothing was "
               "changed.")
        .arg(QFile::decodeName(refusal.family), QFile::decodeName(refusal.beside));
}

} // namespace platform::ado::detail
