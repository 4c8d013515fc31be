/*
 * Gives a test an empty set of trees, a folder for generated pages and a joined view of the
 * placements for the page writers to read. SetUp fills the program folder and clears the tree
 * table; a test then adds rows with addTree and place, and calls openSiteIndex once they are in.
 * What was written can be read back under site with page and exists.
 */
#pragma once

// Pages written from a family file of the test's own, with the program's
// own templates and styles in its program folder, the placements of the
// trees in Indi2Page and the site index opened over them.

#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/app/textfile.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace sitetest {

class PagesTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        const QString program = platform::app::programFolder();
        for (const QString &dir :
             {QStringLiteral("html"), QStringLiteral("BgStyles"), QStringLiteral("graphics")})
            copyTree(QStringLiteral(KELVORAN_SOURCE_DIR "/") + dir, program + u'/' + dir);
        // The browser sniffer comes with the tree pages; the frame pages
        // only copy it.
        if (!QFileInfo::exists(program + QStringLiteral("/html/sniffer.js")))
            platform::app::WriteTextFile(program + QStringLiteral("/html/sniffer.js"),
                                         QStringLiteral("var is_ie5up = false;\r\nvar is_gecko = true;\r\n"));
        // openSiteIndex joins on the tree number alone, so a tree row left from the new family
        // file could bring a second copy of a placement into the index.
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM TreeHeads"));
        site = scratch.file(QStringLiteral("site"));
        QDir().mkpath(site);
    }

    static void copyTree(const QString &from, const QString &to) { testsupport::copyTree(from, to); }

    // A placement shows in the index just when its tree number has a row in TreeHeads; the inner
    // join drops the others.
    void addTree(int number, qint32 headId, const QString &headName, int iconNo,
                 const QString &display = QStringLiteral("Outline"))
    {
        insert(QStringLiteral("TreeHeads"), {{QStringLiteral("SetupName"), QStringLiteral("Default")},
                                             {QStringLiteral("TreeNumber"), number},
                                             {QStringLiteral("TreeHeadId"), headId},
                                             {QStringLiteral("TreeHeadName"), headName},
                                             {QStringLiteral("GenDisplayType"), display},
                                             {QStringLiteral("IconNo"), iconNo}});
    }

    // One placement of a person on a tree page; chain from the person up
    // to the tree head, "" for a spouse.
    void place(qint32 id, int tree, qint32 owner, const QString &name, const QString &chain,
               const QString &links = {}, const QString &prefix = QStringLiteral("Outline"))
    {
        // Name keeps its spaces while the sort key is trimmed: "  Anna" is stored as given but
        // sorted as "Anna".
        insert(QStringLiteral("Indi2Page"), {{QStringLiteral("IndiId"), id},
                                             {QStringLiteral("TreeNumber"), QString::number(tree)},
                                             {QStringLiteral("PageOwnerId"), QString::number(owner)},
                                             {QStringLiteral("GenDisplayType"), prefix},
                                             {QStringLiteral("Name"), name},
                                             {QStringLiteral("Name4Index"), name.trimmed()},
                                             {QStringLiteral("AfterName"), QString()},
                                             {QStringLiteral("Links2Info"), links},
                                             {QStringLiteral("AncestorChain"), chain}});
    }

    void openSiteIndex()
    {
        // Closing first lets a test add rows and call this again to have them in the index.
        if (index.isOpen())
            index.close();
        // The id comes last in the order so that people with equal names keep a fixed sequence
        // from run to run.
        index.open(
            QStringLiteral("SELECT Indi2Page.*, TreeHeads.TreeHeadName, TreeHeads.IconNo "
                           "FROM Indi2Page, TreeHeads WHERE TreeHeads.TreeNumber = Indi2Page.TreeNumber "
                           "ORDER BY Name4Index COLLATE KVTEXT, AfterName COLLATE KVTEXT, IndiId"),
            store::session().cnnFamilyFile, platform::ado::CursorType::Static,
            platform::ado::LockType::ReadOnly, platform::ado::Source::Text);
    }

    QString page(const QString &name) const
    {
        QFile file(site + u'/' + name);
        // A page that is missing reads as a text with its name in it, so a failed comparison tells
        // which file was not there.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(name);
        return QString::fromUtf8(file.readAll());
    }

    bool exists(const QString &name) const { return QFileInfo::exists(site + u'/' + name); }

    QString site;
    platform::ado::Recordset index;
};

} // namespace sitetest
