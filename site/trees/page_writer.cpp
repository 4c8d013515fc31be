/*
 * Writes tree pages straight through until a link names a person whose page is still unknown, then
 * keeps the rest of the text in memory. When the walk is over, finish() supplies the owners,
 * completes the held pages and commits their files.
 */
#include "site/trees/page_writer.h"

namespace site {

PageWriter::PageWriter(const platform::app::Folder &folder, const QString &fileName)
    : platform::app::TextFile(folder, fileName, platform::app::Durability::Deferred)
{
}

void TreePage::write(const QString &text)
{
    if (m_waiting.empty())
        m_target->write(text);
    else
        m_waiting.back().after += text;
}

void TreePage::write(const QString &text, const QList<OwnerAhead> &ahead)
{
    // With "abcd" and a place at 2, "ab" is written, a gap opens, and "cd" gathers behind it.
    // Places must ascend, or a slice would get a negative length.
    qsizetype from = 0;
    for (const OwnerAhead &place : ahead) {
        write(text.sliced(from, place.at - from));
        m_waiting.push_back({place.person, {}});
        from = place.at;
    }
    write(text.sliced(from));
}

void TreePage::complete(const OwnerOf &ownerOf)
{
    for (const Waiting &part : m_waiting) {
        m_target->write(ownerOf(part.person));
        m_target->write(part.after);
    }
    m_waiting.clear();
}

TreePageFile::TreePageFile(TreePages &pages, const platform::app::Folder &folder, const QString &fileName)
    : TreePageFile(pages, std::make_unique<PageWriter>(folder, fileName))
{
}

TreePageFile::TreePageFile(TreePages &pages, std::unique_ptr<PageWriter> file)
    : TreePage(*file), m_pages(pages), m_file(std::move(file))
{
}

void TreePageFile::commit()
{
    if (!waits() && !m_pages.holdsAll()) {
        m_file->commit();
        return;
    }
    // Moving the file moves only its owning pointer, so the page's target pointer stays valid in
    // the held pair.
    m_pages.hold(std::move(m_file), std::move(static_cast<TreePage &>(*this)));
}

void TreePages::hold(std::unique_ptr<PageWriter> file, TreePage page)
{
    m_waiting.push_back({std::move(file), std::move(page)});
}

void TreePages::finish(const OwnerOf &ownerOf)
{
    for (Held &held : m_waiting) {
        held.page.complete(ownerOf);
        held.file->commit();
    }
    m_waiting.clear();
}

} // namespace site
