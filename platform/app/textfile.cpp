#include "platform/app/textfile.h"

#include "platform/app/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::app {

namespace {

constexpr qsizetype FlushAt = 256 * 1024;

constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;

platform::Error fileError(int number)
{
    switch (number) {
    case DiskFull:
        return platform::Error(number, QStringLiteral("Disk full"));
    case PermissionDenied:
        return platform::Error(number, QStringLiteral("Permission denied"));
    case PathNotFound:
        return platform::Error(number, QStringLiteral("Path not found"));
    default:
        return platform::Error(PathFileAccessError, QStringLiteral("Path/File access error"));
    }
}

platform::Error writeError(const QSaveFile &file)
{
    return fileError(file.error() == QFileDevice::ResourceError ? DiskFull : PathFileAccessError);
}

} // namespace

TextFile::TextFile(const QString &path) : m_path(path) {}

TextFile::~TextFile()
{
    if (m_file && !m_committed)
        m_file->cancelWriting();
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
        throw fileError(PathNotFound);
    auto file = std::make_unique<QSaveFile>(m_path);
    if (!file->open(QIODevice::WriteOnly))
        throw fileError(file->error() == QFileDevice::PermissionsError ? PermissionDenied
                                                                       : PathFileAccessError);
    m_file = std::move(file);
}

void TextFile::flush()
{
    open();
    if (m_file->write(m_buffer) != m_buffer.size())
        throw writeError(*m_file);
    m_buffer.clear();
}

void TextFile::commit()
{
    if (m_committed)
        return;
    flush();
    if (!m_file->commit())
        throw writeError(*m_file);
    m_committed = true;
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

} // namespace platform::app
