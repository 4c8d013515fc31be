// A Descendant Tree chart in the browser engine: the boxes stand in the
// table cells and the columns that the layout gave them.

#include "site/trees/desctree.h"
#include "tests/site/browser_support.h"
#include "tests/site/site_fixture.h"

#include <QDir>
#include <QMap>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace site;
using sitetest::item;

namespace {

class DescTreeBrowserTest : public sitetest::SiteTest {};

// Builds a chart of nine persons, has the layout callback note where each box was put, then loads
// the written page in the engine and reads the finished table. The two lists must agree, so a box
// written into the wrong cell shows up even when the layout itself was right.
TEST_F(DescTreeBrowserTest, TheBoxesOfAThreeGenerationChartStandInTheirColumns)
{
    // 1 + 2 -> 3, 4; 3 + 5 -> 6, 7; 4 + 8 -> 9.
    const QStringList names = {{},
                               QStringLiteral("Åse"),
                               QStringLiteral("Björn & <i>Co</i>"),
                               QStringLiteral("Cäcilie"),
                               QStringLiteral("Dmitri"),
                               QStringLiteral("Eva"),
                               QStringLiteral("Fjodor"),
                               QStringLiteral("Greta"),
                               QStringLiteral("Håkon"),
                               QStringLiteral("Ines")};
    // The list begins with an empty entry so that the index is the person's id. The same lookup
    // serves again below to check the text shown in each box.
    for (qint32 id = 1; id <= 9; ++id)
        addPerson(id, {{QStringLiteral("GivenName"), names.at(id)},
                       {QStringLiteral("DEAT_Date"), QStringLiteral("1990")}});
    addFamily(10, 1, 2);
    addChild(10, 3);
    addChild(10, 4);
    addFamily(11, 3, 5);
    addChild(11, 6);
    addChild(11, 7);
    addFamily(12, 4, 8);
    addChild(12, 9);
    loadFamily();
    const QString folder = scratch.file(QStringLiteral("site"));
    // The folder must exist before the script is written into it and before it is opened as the
    // output folder.
    QDir().mkpath(folder);
    platform::app::WriteTextFile(folder + QStringLiteral("/sniffer.js"),
                                 QStringLiteral("var is_ie5up = false;\r\nvar is_gecko = false;\r\n"));
    ctx.strOutputFolder = folder;
    ctx.outputFolder = platform::app::Folder::open(folder);
    ctx.intTreeNumber = 1;
    ctx.intMaxGenOnPage = 3;
    ctx.strPageBgColor = QStringLiteral("#FFFFFF");
    ctx.strCellBgHex = QStringLiteral("E0E0FF");
    ctx.strCellFgHex = QStringLiteral("000000");
    ctx.strTreeIconFile = TreeIconFile(1);
    ctx.strSelIndiName = names.at(1);
    ctx.items.rows = {item(QStringLiteral("GivenName"), QStringLiteral("n"), QStringLiteral("Indi"))};

    // Where the layout put each box: "id@column,row", and the partners'.
    QStringList placed;
    // Boxes stand in the even columns, so c goes up by two. Rows form the outer loop to give the
    // order in which the page script collects its anchors; the two lists are later compared entry
    // by entry.
    ASSERT_EQ(BuildDescTree(ctx, 1,
                            [&](const QString &, const DescTreeGrid &grid, int lastRow) {
                                for (int r = 0; r <= lastRow; ++r)
                                    for (int c = 0; c < grid.columnCount(); c += 2) {
                                        const DescTreeCell &cell = grid.at(c, r);
                                        if (cell.Code == desc::Person)
                                            placed
                                                << QStringLiteral("%1@%2,%3").arg(cell.Value).arg(c).arg(r);
                                    }
                            }),
              0);
    // These are the descendants 1, 3, 4, 6, 7 and 9. The partners 2, 5 and 8 do not come up as
    // Person cells.
    ASSERT_EQ(placed.size(), 6);

    QWebEngineView view;
    sitetest::ConsolePage page(&view);
    ASSERT_TRUE(
        sitetest::loadInto(view, page, QUrl::fromLocalFile(folder + QStringLiteral("/DescTree_1_1.html"))));

    // Every named anchor of a box, with its cell's column and row and its
    // box's left edge.
    const QString script = QStringLiteral(
        "(function () {"
        "  var out = [];"
        "  var rows = document.querySelector('table').rows;"
        "  for (var r = 0; r < rows.length; ++r)"
        "    for (var c = 0; c < rows[r].cells.length; ++c) {"
        "      var cell = rows[r].cells[c];"
        "      var a = cell.querySelector('a[name]');"
        "      if (a && cell.querySelector('div')) out.push(a.name + '@' + c + ',' + r + ':' +"
        "          Math.round(cell.getBoundingClientRect().left) + ':' + cell.innerText.trim());"
        "    }"
        "  return out.join('|');"
        "})()");
    // An entry has the form id@column,row:left:name. If no box were found, splitting the empty
    // string would still give one empty entry, which the size check in the loop rejects.
    const QStringList cells = sitetest::evaluate(page, script).toString().split(u'|');
    EXPECT_TRUE(page.errors.isEmpty()) << page.errors.join(u'\n').toStdString();

    QStringList persons;
    QMap<int, int> leftOfColumn;
    for (const QString &entry : cells) {
        const QStringList parts = entry.split(u':');
        ASSERT_GE(parts.size(), 3) << entry.toStdString();
        // For "3@2,1" the text after the @ is "2,1", and what stands before its comma is the
        // column, 2.
        const int column = parts.at(0).section(u'@', 1).section(u',', 0, 0).toInt();
        const int left = parts.at(1).toInt();
        // The first box met in a column sets the left edge that later boxes of that column must
        // share.
        if (leftOfColumn.contains(column)) {
            EXPECT_EQ(leftOfColumn.value(column), left) << entry.toStdString();
        }
        leftOfColumn.insert(column, left);
        const qint32 id = parts.at(0).section(u'@', 0, 0).toInt();
        // The name is joined again from the third part on, so a colon within it would do no harm.
        // Person 2 tests the escaping: his markup must be visible as text, whereas unescaped it
        // would vanish into italics.
        EXPECT_EQ(parts.mid(2).join(u':'), names.at(id)) << entry.toStdString();
        // Partners (2, 5, 8) stand in the family boxes.
        if (id != 2 && id != 5 && id != 8)
            persons << parts.at(0);
    }
    EXPECT_EQ(persons, placed);
    // Six descendants and three partners. The comparison above leaves the partners out, so without
    // this count a missing one would go unnoticed.
    EXPECT_EQ(cells.size(), 9);
    // The generations stand left to right, one box and one line column apart.
    ASSERT_EQ(leftOfColumn.keys(), QList<int>({0, 2, 4}));
    // Order alone would not show that the columns leave room for a box, so the left edges must be
    // more than 140 pixels apart.
    EXPECT_GT(leftOfColumn.value(2), leftOfColumn.value(0) + 140);
    EXPECT_GT(leftOfColumn.value(4), leftOfColumn.value(2) + 140);
}

} // namespace
