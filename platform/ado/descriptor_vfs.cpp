/*
 * Copies an open database into a file that the caller holds by its descriptor, with SQLite's
 * backup running over a small VFS. copyDatabaseInto registers that VFS once and writes the
 * descriptor's number into the database name; openHeld reads the number back and stores it in
 * HeldFile, where the read, write, truncate and size calls find it. VfsOverSystem is the common
 * base of a VFS, with clock, sleep and randomness passed on to the default one; whoever uses it
 * adds the calls that open, delete, check and name files.
 */
#include "platform/ado/ado_p.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ado::detail {

namespace {

// SQLite's files of one database that the program already holds open by a
// descriptor of its own: the engine never opens anything by a name, so it
// can neither be led through a link nor leave a journal or any other file
// beside it. Locks are not taken: nobody else knows the file.
constexpr const char *VfsName = "kvx-descriptor";
// Descriptor 7 is opened as "kvx-descriptor:7".
constexpr const char *Prefix = "kvx-descriptor:";

// SQLite allocates szOsFile bytes and hands them over as a sqlite3_file, so base must stay the
// first member for the casts to hold.
struct HeldFile {
    sqlite3_file base;
    int fd;
};

int heldOf(sqlite3_file *file)
{
    return reinterpret_cast<HeldFile *>(file)->fd;
}

int closeHeld(sqlite3_file *)
{
    // The descriptor is its owner's to close.
    return SQLITE_OK;
}

int readHeld(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    char *to = static_cast<char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t got = ::pread(heldOf(file), to + done, size_t(amount - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SQLITE_IOERR_READ;
        if (got == 0)
            break;
        done += int(got);
    }
    if (done == amount)
        return SQLITE_OK;
    // SQLite wants the missing tail as zeros along with this code: reading 100 bytes of an empty
    // file gives 100 zeros, which it takes for a new database.
    std::memset(to + done, 0, size_t(amount - done));
    return SQLITE_IOERR_SHORT_READ;
}

int writeHeld(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const char *from = static_cast<const char *>(buffer);
    int done = 0;
    while (done < amount) {
        const ssize_t put = ::pwrite(heldOf(file), from + done, size_t(amount - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        // errno counts only after a negative result; a write of 0 bytes is taken as a full disk,
        // since trying again could loop forever.
        if (put <= 0)
            return put == 0 || errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(put);
    }
    return SQLITE_OK;
}

int truncateHeld(sqlite3_file *file, sqlite3_int64 size)
{
    return ::ftruncate(heldOf(file), off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int syncHeld(sqlite3_file *, int)
{
    // The file goes to the disk once, whole, when its writer is done.
    return SQLITE_OK;
}

int sizeOfHeld(sqlite3_file *file, sqlite3_int64 *size)
{
    struct stat held {};
    if (::fstat(heldOf(file), &held) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = held.st_size;
    return SQLITE_OK;
}

int lockHeld(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int checkReservedHeld(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int controlHeld(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int sectorOfHeld(sqlite3_file *)
{
    return 4096;
}

int characteristicsOfHeld(sqlite3_file *)
{
    return 0;
}

sqlite3_io_methods heldMethods()
{
    sqlite3_io_methods methods{};
    // With version 1 SQLite does not call the shared memory and mapping methods, which stay null
    // here.
    methods.iVersion = 1;
    methods.xClose = closeHeld;
    methods.xRead = readHeld;
    methods.xWrite = writeHeld;
    methods.xTruncate = truncateHeld;
    methods.xSync = syncHeld;
    methods.xFileSize = sizeOfHeld;
    methods.xLock = lockHeld;
    methods.xUnlock = lockHeld;
    methods.xCheckReservedLock = checkReservedHeld;
    methods.xFileControl = controlHeld;
    methods.xSectorSize = sectorOfHeld;
    methods.xDeviceCharacteristics = characteristicsOfHeld;
    return methods;
}

const sqlite3_io_methods HeldMethods = heldMethods();

int openHeld(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // SQLite calls xClose even after a failed open unless pMethods is null.
    file->pMethods = nullptr;
    const QByteArray given = name ? QByteArray(name) : QByteArray();
    bool number = false;
    const int fd = given.startsWith(Prefix) ? given.mid(int(std::strlen(Prefix))).toInt(&number) : -1;
    // A journal or any other file of its own is never made.
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !number || fd < 0)
        return SQLITE_CANTOPEN;
    reinterpret_cast<HeldFile *>(file)->fd = fd;
    file->pMethods = &HeldMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int deleteNone(sqlite3_vfs *, const char *, int)
{
    return SQLITE_OK;
}

// Answering that nothing exists keeps SQLite from looking for a journal to play back.
int accessNone(sqlite3_vfs *, const char *, int, int *result)
{
    *result = 0;
    return SQLITE_OK;
}

// The name is no path: made absolute, it would lose the prefix that openHeld expects at its start.
int fullNameAsGiven(sqlite3_vfs *, const char *name, int size, char *out)
{
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

sqlite3_vfs heldVfs()
{
    sqlite3_vfs vfs = VfsOverSystem(VfsName, int(sizeof(HeldFile)));
    vfs.xOpen = openHeld;
    vfs.xDelete = deleteNone;
    vfs.xAccess = accessNone;
    vfs.xFullPathname = fullNameAsGiven;
    return vfs;
}

sqlite3_vfs *system()
{
    return sqlite3_vfs_find(nullptr);
}

int randomness(sqlite3_vfs *, int size, char *out)
{
    return system()->xRandomness(system(), size, out);
}

int sleepFor(sqlite3_vfs *, int microseconds)
{
    return system()->xSleep(system(), microseconds);
}

int currentTime(sqlite3_vfs *, double *now)
{
    return system()->xCurrentTime(system(), now);
}

int lastError(sqlite3_vfs *, int, char *)
{
    return 0;
}

} // namespace

sqlite3_vfs VfsOverSystem(const char *name, int fileSize)
{
    sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    vfs.szOsFile = fileSize;
    vfs.mxPathname = 512;
    vfs.zName = name;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleepFor;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = lastError;
    return vfs;
}

int copyDatabaseInto(sqlite3 *from, int fd, QString &message)
{
    static sqlite3_vfs vfs = heldVfs();
    static std::once_flag registered;
    // Registered without becoming the default: system() asks for the default, and would then find
    // this VFS and make randomness call itself.
    std::call_once(registered, [] { sqlite3_vfs_register(&vfs, 0); });

    const QByteArray name = Prefix + QByteArray::number(fd);
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, VfsName);
    // Must come before the backup: a journal for its writes would be asked of openHeld, which
    // refuses it.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", from, "main");
        if (!backup) {
            rc = sqlite3_extended_errcode(copy);
        } else {
            // Copies all pages in one step. Success is SQLITE_DONE, not SQLITE_OK, and gives way
            // to what finish reports; an earlier error is kept, but finish still has to run to
            // free the backup.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        }
    }
    if (rc != SQLITE_OK)
        message = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A failed open can leave a handle too, so closing is unconditional; it comes after the
    // message, whose text belongs to the handle. The descriptor itself stays open, as closeHeld
    // leaves it alone.
    const int closed = sqlite3_close_v2(copy);
    return rc == SQLITE_OK ? closed : rc;
}

} // namespace platform::ado::detail
