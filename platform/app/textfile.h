#pragma once

// Text files as the program writes them: UTF-8, lines ended by CR LF, and
// written whole or not at all, so an interrupted run never leaves half a
// file behind.

#include "platform/app/runtime_errors.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace platform::app {

constexpr int InvalidProcedureCall = rterr::InvalidProcedureCall;

// Where text goes. A writer may refuse a text by throwing platform::Error
// (number 5 for a text it cannot hold).
class TextWriter {
public:
    virtual ~TextWriter() = default;
    virtual void write(const QString &text) = 0;
    void writeLine(const QString &line = {})
    {
        write(line);
        write(QStringLiteral("\r\n"));
    }
};

// Collects the text in memory.
class TextBuffer : public TextWriter {
public:
    void write(const QString &text) override { m_text += text; }
    const QString &text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    QString m_text;
};

// When the bytes of a committed file are on the disk itself.
enum class Durability {
    // Before commit() returns.
    Synced,
    // Once the writer of many files calls Folder::sync() at its end: a file is
    // still replaced whole, but many files share one flush.
    Deferred,
};

// A folder held open by its descriptor: whatever the program does in it
// stays in it, even while its name, or the names of the folders below it,
// are changed to links to somewhere else. Every name is a single entry of
// the folder; an entry under a name written is replaced, never followed or
// opened (a link is replaced as a link, a pipe never waited on), and a
// folder standing under the name is left alone and reported. Failures
// throw as TextFile does. Copies share the one descriptor.
class Folder {
public:
    Folder() = default;
    // The folder that the path names; a link in its place is refused.
    static Folder open(const QString &path);
    // The folder that a path with every link already resolved names,
    // reached from the root one folder at a time and never through a link:
    // a folder along it swapped for a link since is refused. Folders still
    // missing are made when asked for.
    static Folder openReal(const QString &realPath, bool make = false);

    bool isOpen() const { return bool(m_handle); }
    int fd() const;
    // The path it was opened by, for messages.
    QString path() const;
    QString filePath(const QString &name) const;
    friend bool operator==(const Folder &a, const Folder &b) { return a.m_handle == b.m_handle; }

    // A folder of the writer's own below this one, made where missing: an
    // entry of its name that is no folder (a link to one among them) goes
    // first.
    Folder ownFolder(const QString &name) const;

    // The file made anew from the bytes, whole or not at all, now.
    void writeFile(const QString &name, const QByteArray &bytes, Durability durability) const;
    // The same, deferred: handed to the background commits while they run.
    void commitFile(const QString &name, QByteArray bytes) const;
    // Removes the entry (a link as a link); one that is not there is no
    // failure.
    void remove(const QString &name) const;
    // The plain files among its entries, and the links to plain files, as
    // a listing of the folder shows them (no hidden ones), by name.
    QStringList files() const;
    // Whether a plain file stands under the name.
    bool holdsFile(const QString &name) const;
    // Lets the owner write a plain file that has no other name.
    void makeWritable(const QString &name) const;
    // The temporary files a killed run left here.
    void removeUnfinishedFiles() const;
    // Puts its files, its subfolders' and their entries on the disk, with
    // the entry in the folder that holds it (found from the folder itself,
    // whatever links the path passed through); links, pipes and devices are
    // left alone.
    void sync() const;

private:
    struct Handle;
    explicit Folder(std::shared_ptr<const Handle> handle) : m_handle(std::move(handle)) {}
    std::shared_ptr<const Handle> m_handle;
};

// What a writer says when a folder stands where its file goes.
bool IsFolderInTheWay(const std::exception &e);

// A file created anew (replacing one of the same name) when commit()
// succeeds. Until then the text is kept in memory; commit() writes it to a
// temporary file beside the target and renames that into place, so the
// target is always either the old file or the whole new one, and a writer
// destroyed without commit() leaves the disk as it was. Given by its path,
// the name stands for what it leads to: a link's file is replaced, a device
// written in place. Given in a Folder, the entry itself is replaced.
// Failures throw platform::Error with the runtime's numbers: 76 the folder
// does not exist, 70 permission denied, 61 disk full, 75 any other path or
// file access error; no temporary file is left behind.
class TextFile : public TextWriter {
public:
    explicit TextFile(const QString &path, Durability durability = Durability::Synced);
    TextFile(const Folder &folder, const QString &name, Durability durability);
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    QString path() const { return m_path; }
    void write(const QString &text) override;
    void commit();

private:
    QString m_path;
    Folder m_folder;
    QString m_name;
    Durability m_durability;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    bool m_committed = false;
};

// While one exists, deferred files are committed by threads of their own:
// commit() hands the bytes over and returns, so the caller goes on making
// the next file while the disk takes this one. Files are committed in the
// order they were handed over where they share a name, each still whole or
// not at all. After a full disk nothing more is written, and the next
// commit() throws it; any other failure belongs to its own file and is
// returned by finish(). The write call of setWriteCall() is then made on
// those threads. Made and used by one thread; the newest one takes the
// files.
class BackgroundCommits {
public:
    enum class Work { Commit, Removal, Copy };
    struct Failure {
        QString path; // the file written, removed or copied onto
        std::exception_ptr error;
        Work work = Work::Commit;
        QString from; // what a copy copies
    };

    // Creating and renaming files in one folder takes turns in the kernel;
    // writing them out does not.
    static constexpr int Threads = 4;

    BackgroundCommits();
    // Waits for what was handed over; what failed is dropped.
    ~BackgroundCommits();
    BackgroundCommits(const BackgroundCommits &) = delete;
    BackgroundCommits &operator=(const BackgroundCommits &) = delete;

    // Removes the entry, in turn with the files of its name handed over
    // after it.
    void remove(const Folder &folder, const QString &name);
    // Copies the file onto the name in the folder, replacing its entry.
    void copy(const QString &from, const Folder &folder, const QString &name);

    // Waits until every file handed over is committed or failed. Throws a
    // full disk; returns the other failures in the order of their files.
    QList<Failure> finish();

private:
    friend class Folder;
    friend class TextFile;
    friend void SettleBackgroundWork(const QString &path);
    class Worker;
    std::unique_ptr<Worker> m_worker;
    BackgroundCommits *m_outer;
};

// A file written directly while background commits run first waits for
// the work handed over under its name (an old file's removal).
void SettleBackgroundWork(const QString &path);

// Writes the whole text to the file in one go.
void WriteTextFile(const QString &path, const QString &text);
// The same for bytes, whole or not at all; a file of the program's own that
// nothing needs after a crash is written without waiting for the disk.
void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability = Durability::Synced);

// Folder::sync() of the folder the path leads to.
void SyncFolder(const QString &folder);

// The temporary files that a run killed while committing left in a folder
// are hidden, with a name of their own; a new run removes them.
bool IsUnfinishedFile(const QString &fileName);

// For tests: the call that writes a file's bytes, as write(2) does (a
// failure returns -1 and sets errno). An empty function restores write(2).
using WriteCall = std::function<ssize_t(int fd, const void *data, size_t size)>;
WriteCall setWriteCall(WriteCall call);
// The same for the close(2) of a file written.
using CloseCall = std::function<int(int fd)>;
CloseCall setCloseCall(CloseCall call);

} // namespace platform::app
