#pragma once

// Text files as the program writes them: UTF-8, lines ended by CR LF, and
// written whole or not at all, so an interrupted run never leaves half a
// file behind.

#include "platform/app/runtime_errors.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFileDevice;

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
// succeeds. Until then the text is kept in a buffer and, once that grows
// large, in a temporary file beside the target; a writer destroyed without
// commit() leaves the disk as it was. Failures throw platform::Error with the
// runtime's numbers: 76 the folder does not exist, 70 permission denied,
// 61 disk full, 75 any other path or file access error.
class TextFile : public TextWriter {
public:
    explicit TextFile(const QString &path);
    ~TextFile() override;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    QString path() const { return m_path; }
    void write(const QString &text) override;
    void commit();

private:
    void open();
    void flush();

    QString m_path;
    QByteArray m_buffer;
    // A QSaveFile; a plain file for a device, which has nothing to replace.
    std::unique_ptr<QFileDevice> m_file;
    bool m_committed = false;
};

// Writes the whole text to the file in one go.
void WriteTextFile(const QString &path, const QString &text);

} // namespace platform::app
