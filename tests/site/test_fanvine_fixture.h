/*
 * Builds a small family in the database, has the descendant page written from it, and lets a test
 * compare both results: the HTML text and the rows the build left in the tables. A test first adds
 * people and families, then calls build(), which loads them and writes the page; the reading
 * methods come after that. Writer and readers share ctx, so the output folder and tree number from
 * SetUp decide where the page lies and what the records hold. The free functions spell out the
 * expected markup of a row piece by piece.
 */
#pragma once

// A family file for the Fanvine page tests, the page written from it and
// what the build recorded.

#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "site/trees/fanvine.h"
#include "store/session.h"
#include "tests/site/site_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <vector>

namespace fanvinetest {

using sitetest::item;

inline QString nb(int count)
{
    return QStringLiteral("&nbsp;").repeated(count);
}

inline QString expander(int id)
{
    // The picture's id is the stem of its block's id: person 3 has OUT3 here and OUT3D in block(),
    // so the two must change together.
    return QStringLiteral("<IMG ID=\"OUT%1\" SRC=\"graphics/expand.gif\" onclick = \"clickExpander(this)\">")
               .arg(id) +
           nb(2);
}

inline QString block(int id)
{
    return QStringLiteral("<DIV ID=\"OUT%1D\" STYLE=\"display: none\">").arg(id);
}

inline QString named(int id)
{
    return QStringLiteral("<A NAME=\"%1\"></A><BR>").arg(id);
}

// What a repeated row carries in place of the anchor, and its line break.
inline QString toMainEntry(int id, bool spouse = false)
{
    // The target is the name that named() writes for the same person. For a spouse's row just the
    // case of one word differs, "go" instead of "Go".
    return QStringLiteral(" <A HREF=\"#%1\">(Duplicate: %2 to the main entry of this person)</A><BR>")
        .arg(id)
        .arg(spouse ? QStringLiteral("go") : QStringLiteral("Go"));
}

struct Placement {
    qint32 indiId;
    QString name;
    QString chain;
    QString links;
};

class FanvineTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        const QString html = platform::app::programFolder() + QStringLiteral("/html");
        QDir().mkpath(html);
        // QFile::copy doesn't replace an existing file, so a template already in the program
        // folder stays as it is.
        QFile::copy(QStringLiteral(KELVORAN_SOURCE_DIR "/html/ctreetop.html"),
                    html + QStringLiteral("/ctreetop.html"));
        ctx.strOutputFolder = scratch.file(QStringLiteral("site"));
        QDir().mkpath(ctx.strOutputFolder);
        ctx.outputFolder = platform::app::Folder::open(ctx.strOutputFolder);
        // placements() expects this 2 as the TreeNumber of each record, so the two change
        // together.
        ctx.intTreeNumber = 2;
        ctx.strTreeIconFile = site::TreeIconFile(3);
        ctx.items.rows = {
            item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("Surname"), QStringLiteral("n"), QStringLiteral("Indi")),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), QStringLiteral("Indi"), QStringLiteral("b."),
                 QStringLiteral("in")),
        };
    }

    void person(qint32 id, const QString &given, const QString &surname, const QString &born = {})
    {
        QVariantMap columns{{QStringLiteral("GivenName"), given}, {QStringLiteral("Surname"), surname}};
        // Without a birth date the column is left out altogether, not stored as an empty text.
        if (!born.isEmpty())
            columns.insert(QStringLiteral("BIRT_Date"), born);
        addPerson(id, columns);
    }

    // Adam's two families: with Eve two sons, with Lilith none; Cain's line
    // goes down to a fourth generation.
    void smallTree()
    {
        person(1, QStringLiteral("Adam"), QStringLiteral("First"), QStringLiteral("1800"));
        person(2, QStringLiteral("Eve"), QStringLiteral("Eden"));
        person(3, QStringLiteral("Cain"), QStringLiteral("First"));
        person(4, QStringLiteral("Abel"), QStringLiteral("First"));
        person(5, QStringLiteral("Lilith"), QStringLiteral("Night"));
        person(6, QStringLiteral("Awan"), QStringLiteral("East"));
        person(7, QStringLiteral("Enoch"), QStringLiteral("First"));
        person(8, QStringLiteral("Edna"), QStringLiteral("West"));
        person(9, QStringLiteral("Irad"), QStringLiteral("First"));
        addFamily(10, 1, 2);
        addChild(10, 3);
        addChild(10, 4);
        addFamily(11, 1, 5);
        addFamily(12, 3, 6);
        addChild(12, 7);
        addFamily(13, 7, 8);
        addChild(13, 9);
    }

    int build(qint32 head = 1)
    {
        loadFamily();
        ctx.strSelIndiName = QStringLiteral("Head of the tree");
        return site::WriteFanvineTree(ctx, head);
    }

    QString pagePath(qint32 head = 1) const
    {
        return QDir(ctx.strOutputFolder).filePath(site::CTreePageName(ctx, head));
    }

    QString page(qint32 head = 1) const
    {
        QFile file(pagePath(head));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    // The lines after the template's last one.
    QStringList rows() const
    {
        const QString text = page();
        const QString top = QStringLiteral("<NOBR><SPAN CLASS=\"ctree\">\r\n");
        const qsizetype at = text.indexOf(top);
        if (at < 0)
            return {};
        QStringList lines = text.mid(at + top.size()).split(QStringLiteral("\r\n"));
        // A closing line break leaves one empty piece: "a\r\nb\r\n" splits into a, b and an empty
        // string. Just that one is dropped, so a further blank line at the end would still count
        // as a row.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Works for a page headed by person 1: the columns with the same value for the whole tree are
    // checked while reading, the others are returned. The query names no order, so rows come as
    // the recordset delivers them.
    std::vector<Placement> placements() const
    {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM Indi2Page"), store::session().cnnFamilyFile);
        std::vector<Placement> out;
        for (; !rst.eof(); rst.moveNext()) {
            EXPECT_EQ(rst.value(QStringLiteral("AncestorId")).toString(), QStringLiteral("1"));
            EXPECT_EQ(rst.value(QStringLiteral("PageOwnerId")).toString(), QStringLiteral("1"));
            EXPECT_EQ(rst.value(QStringLiteral("TreeNumber")).toString(), QStringLiteral("2"));
            EXPECT_EQ(rst.value(QStringLiteral("GenDisplayType")).toString(), QStringLiteral("CTree"));
            out.push_back({rst.value(QStringLiteral("IndiId")).toInt(),
                           rst.value(QStringLiteral("Name")).toString(),
                           rst.value(QStringLiteral("AncestorChain")).toString(),
                           rst.value(QStringLiteral("Links2Info")).toString()});
        }
        return out;
    }

    // Id -> DuplicatesAlreadyFound.
    QMap<qint32, bool> uniqueIds() const
    {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM UniqueIds"), store::session().cnnFamilyFile);
        QMap<qint32, bool> out;
        // Insert replaces an earlier entry, so an Id stored twice shows up once, with the later
        // row's flag.
        for (; !rst.eof(); rst.moveNext())
            out.insert(rst.value(QStringLiteral("Id")).toInt(),
                       rst.value(QStringLiteral("DuplicatesAlreadyFound")).toBool());
        return out;
    }

    QString pageOwnerOf(qint32 id) const
    {
        platform::ado::Recordset rst;
        rst.open(QStringLiteral("SELECT PageOwnerId FROM Indi WHERE Id = ?"), store::session().cnnFamilyFile,
                 platform::ado::CursorType::Static, platform::ado::LockType::ReadOnly,
                 platform::ado::Source::Text, {id});
        const QVariant value = rst.value(QStringLiteral("PageOwnerId"));
        // A null owner becomes "<null>" so that it can be told from an empty text.
        return value.isNull() ? QStringLiteral("<null>") : value.toString();
    }
};

} // namespace fanvinetest
