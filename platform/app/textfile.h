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
    // Once the writer of many files calls SyncFolder() at its end: a file is
    // still replaced whole, but many files share one flush.
    Deferred,
};

// What becomes of a name that is not a plain file (a link, a pipe, a
// device) when a file is written under it.
enum class Existing {
    // The name stands for what it leads to: a link's file is replaced, a
    // device written in place.
    Followed,
    // The entry itself is replaced by the new file and never opened: a
    // writer that keeps inside a folder of its own.
    Replaced,
};

// A file created anew (replacing one of the same name) when commit()
// succeeds. Until then the text is kept in memory; commit() writes it to a
// temporary file beside the target and renames that into place, so the
// target is always either the old file or the whole new one, and a writer
// destroyed without commit() leaves the disk as it was. Failures throw
// platform::Error with the runtime's numbers: 76 the folder does not exist,
// 70 permission denied, 61 disk full, 75 any other path or file access
// error; no temporary file is left behind.
class TextFile : public TextWriter {
public:
    explicit TextFile(const QString &path, Durability durability = Durability::Synced,
                      Existing existing = Existing::Followed);
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    QString path() const { return m_path; }
    void write(const QString &text) override;
    void commit();

private:
    QString m_path;
    Durability m_durability;
    Existing m_existing;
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

    // Removes the file, in turn with the files of its name handed over
    // after it.
    void remove(const QString &path);
    // Copies the file onto `to`, replacing a file of that name.
    void copy(const QString &from, const QString &to, Existing existing = Existing::Followed);

    // Waits until every file handed over is committed or failed. Throws a
    // full disk; returns the other failures in the order of their files.
    QList<Failure> finish();

private:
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
void WriteFileBytes(const QString &path, const QByteArray &bytes, Durability durability = Durability::Synced,
                    Existing existing = Existing::Followed);

// Puts the files of the folder and its subfolders, the deferred ones among
// them, and the folders' entries on the disk; links, pipes and devices are
// left alone. Throws as TextFile does.
void SyncFolder(const QString &folder);

// The temporary files that a run killed while committing left in the
// folder (hidden, with a name of their own); a new run removes them.
bool IsUnfinishedFile(const QString &fileName);
void RemoveUnfinishedFiles(const QString &folder);

// For tests: the call that writes a file's bytes, as write(2) does (a
// failure returns -1 and sets errno). An empty function restores write(2).
using WriteCall = std::function<ssize_t(int fd, const void *data, size_t size)>;
WriteCall setWriteCall(WriteCall call);

} // namespace platform::app
