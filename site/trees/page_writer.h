#pragma once

// A page of the site: UTF-8, CR LF, written whole into a folder of the site
// held open (platform::app::Folder) when committed, or not at all. The
// build puts its pages on the disk once, at its end, not page by page.
// Whatever has the page's name, a link or a pipe among them, is replaced
// and never opened.

#include "platform/app/textfile.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace site {

class PageWriter : public platform::app::TextFile {
public:
    PageWriter(const platform::app::Folder &folder, const QString &fileName);
};

// In a text: where the owner of the page of a person's main entry goes.
struct OwnerAhead {
    qsizetype at = 0;
    qint32 person = 0;
};

// The page owner of each person's main entry, once the tree is done.
using OwnerOf = std::function<QString(qint32 person)>;

// A page of a tree, written through to its target. A link to the main
// entry of a person whom the walk has not placed yet names its page only
// once the tree is done: from such a link on, the text waits for that.
class TreePage : public platform::app::TextWriter {
public:
    explicit TreePage(platform::app::TextWriter &target) : m_target(&target) {}
    void write(const QString &text) override;
    // The text with the owners still to come put in at their places, in
    // the order of the places.
    void write(const QString &text, const QList<OwnerAhead> &ahead);
    bool waits() const { return !m_waiting.empty(); }
    // Writes what waited to the target.
    void complete(const OwnerOf &ownerOf);

private:
    struct Waiting {
        qint32 person = 0;
        QString after; // the text after the owner
    };
    platform::app::TextWriter *m_target;
    std::vector<Waiting> m_waiting;
};

class TreePages;

// A page file of a tree. Committed, it goes on the disk at once, or, when
// it waits for the owner of a main entry (or its pages hold all), once the
// tree is done.
class TreePageFile : public TreePage {
public:
    TreePageFile(TreePages &pages, const platform::app::Folder &folder, const QString &fileName);
    void commit();

private:
    TreePageFile(TreePages &pages, std::unique_ptr<PageWriter> file);
    TreePages &m_pages;
    std::unique_ptr<PageWriter> m_file;
};

// The committed pages of the tree being built that still wait.
class TreePages {
public:
    // Drops what waited for a tree that did not end, or that is walked
    // again.
    void startTree()
    {
        m_waiting.clear();
        m_holdAll = false;
    }
    // From now on every committed page waits for the tree's end: a walk
    // that is not kept leaves no page of its own behind.
    void holdAll() { m_holdAll = true; }
    bool holdsAll() const { return m_holdAll; }
    void hold(std::unique_ptr<PageWriter> file, TreePage page);
    // Completes the pages that waited and commits them.
    void finish(const OwnerOf &ownerOf);

private:
    struct Held {
        std::unique_ptr<PageWriter> file;
        TreePage page;
    };
    std::vector<Held> m_waiting;
    bool m_holdAll = false;
};

} // namespace site
