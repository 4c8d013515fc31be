#include "platform/app/textfile.h"

#include "platform/app/runtime_errors.h"

namespace platform::app {

TextFile::TextFile(const QString &path, Durability durability) : m_path(path), m_durability(durability) {}

TextFile::TextFile(const Folder &folder, const QString &name, Durability durability)
    : m_path(folder.filePath(name)), m_folder(folder), m_name(name), m_durability(durability)
{
}

void TextFile::write(const QString &text)
{
    const qsizetype used = m_buffer.size();
    m_buffer.resize(used + m_encoder.requiredSpace(text.size()));
    char *end = m_encoder.appendToBuffer(m_buffer.data() + used, text);
    m_buffer.truncate(end - m_buffer.constData());
}

void TextFile::commit()
{
    if (m_committed)
        return;
    // The text is handed on, not given away, until it is written: a commit
    // that failed, on a full disk, can be made again.
    if (m_folder.isOpen() && m_durability == Durability::Deferred)
        m_folder.commitFile(m_name, m_buffer);
    else if (m_folder.isOpen())
        m_folder.writeFile(m_name, m_buffer, m_durability);
    else if (m_durability != Durability::Deferred || !BackgroundCommits::handOver(m_path, m_buffer))
        WriteFileBytes(m_path, m_buffer, m_durability);
    m_committed = true;
    m_buffer.clear();
}

void WriteTextFile(const QString &path, const QString &text)
{
    TextFile file(path);
    file.write(text);
    file.commit();
}

} // namespace platform::app
