#include "platform/app/textfile.h"

#include "platform/app/runtime_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

namespace platform::app {

namespace {

constexpr qsizetype FlushAt = 256 * 1024;

} // namespace

TextFile::TextFile(const QString &path) : m_path(path) {}

TextFile::~TextFile()
{
    if (auto *save = qobject_cast<QSaveFile *>(m_file.get()); save && !m_committed)
        save->cancelWriting();
}

void TextFile::write(const QString &text)
{
    m_buffer += text.toUtf8();
    if (m_buffer.size() >= FlushAt)
        flush();
}

void TextFile::open()
{
    if (m_file)
        return;
    if (!QFileInfo(m_path).absoluteDir().exists())
        throw RuntimeError(rterr::PathNotFound);
    // A device (/dev/full, a pipe) is written in place, never replaced by a
    // file of the same name.
    const QFileInfo target(m_path);
    std::unique_ptr<QFileDevice> file;
    if (target.exists() && !target.isFile() && !target.isDir())
        file = std::make_unique<QFile>(m_path);
    else
        file = std::make_unique<QSaveFile>(m_path);
    if (!file->open(QIODevice::WriteOnly))
        throw OpenForWritingError(*file, m_path);
    m_file = std::move(file);
}

void TextFile::flush()
{
    open();
    if (m_file->write(m_buffer) != m_buffer.size())
        throw WriteError(*m_file);
    m_buffer.clear();
}

void TextFile::commit()
{
    if (m_committed)
        return;
    flush();
    auto *save = qobject_cast<QSaveFile *>(m_file.get());
    if (save ? !save->commit() : !m_file->flush())
        throw WriteError(*m_file);
    m_committed = true;
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

} // namespace platform::app
