#pragma once

// Text files as the program writes them: UTF-8, lines ended by CR LF, and
// written whole or not at all, so an interrupted run never leaves half a
// file behind; and the threads that commit many files in the background.

#include "platform/app/folder.h"
#include "platform/app/runtime_errors.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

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

// A file created anew (replacing one of the same name) when commit()
// succeeds. Until then the text is kept in memory; commit() writes it to a
// file without a name and only then puts it under the target's name (by way
// of a temporary name beside it, renamed into place, where a file replaces
// another or the file system has no such files), so the target is always
// either the old file or the whole new one, and a writer destroyed without
// commit() or killed leaves the disk as it was. Given by its path, the file
// goes where Place::of() says the path leads: through the links along it
// and in its own place (the file a link leads to is replaced, the link
// stays), but never through another user's link in a folder everybody may
// write, such as /tmp ("X is a link", 70), nor through a link in its place
// that leads nowhere (76); a pipe or device is written in place (standard
// output too, named /dev/stdout, when it is a pipe), and a pipe that nobody
// reads from is said at once (75). Given in a Folder, the entry itself is
// replaced. Failures throw platform::Error with the runtime's numbers: 76
// the folder does not exist, 70 permission denied, 61 disk full, 75 any
// other path or file access error; no temporary file is left behind, and
// the text is kept, so that a commit that failed can be made again.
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

// Writes the whole text to the file in one go.
void WriteTextFile(const QString &path, const QString &text);

} // namespace platform::app
