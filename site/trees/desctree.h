#pragma once

// The Descendant Tree display: each page a chart of boxes in a grid of
// cells, generations from left to right, a person in a page's last column
// continued on a page of its own.

#include "platform/app/textfile.h"
#include "site/trees/build_context.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace site {

namespace desc {
// What a cell of the grid holds. Boxes stand in even columns, line pieces
// and arrows in odd ones.
constexpr qint16 Empty = 0;
constexpr qint16 Person = 1;
// A family box, by the partner's place (FamilyPartner::spouseCode).
constexpr qint16 FamilyOfHusband = 2; // the partner is the family's HusbandId
constexpr qint16 FamilyOfWife = 3;    // the partner is the family's WifeId
constexpr qint16 Duplicate = 4;       // a box in an even column
constexpr qint16 Arrow = 4;           // in an odd column
constexpr qint16 Vertical = 10;
constexpr qint16 Horizontal = 11;
constexpr qint16 Cross = 12;
constexpr qint16 StubLeft = 13;
constexpr qint16 StubRight = 14;
constexpr qint16 TeeUp = 15;
constexpr qint16 TeeDown = 16;
constexpr qint16 CornerDown = 17;
constexpr qint16 CornerRight = 18;
constexpr qint16 CornerLeft = 19;
} // namespace desc

struct DescTreeCell {
    qint16 Code = desc::Empty;
    qint32 Value = 0;  // a person's or a family's id
    qint32 Person = 0; // a family box: the person whose family it is
    QString LinkHtml;
    QString AncestorChain;
};

// The cells of one page, column first; it grows downwards as boxes are
// placed, and reads as empty beyond its rows.
class DescTreeGrid {
public:
    DescTreeGrid() = default;
    explicit DescTreeGrid(int columns) : m_columns(size_t(columns)) {}

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    const DescTreeCell &at(int column, int row) const;
    // The cell, the grid grown to hold it.
    DescTreeCell &cell(int column, int row);

private:
    std::vector<std::vector<DescTreeCell>> m_columns;
    int m_rows = 0;
};

// Told of every page once its grid is laid out, before it is written.
using DescTreePageObserver =
    std::function<void(const QString &strPageOwnerId, const DescTreeGrid &atCells, int lngLastRow)>;

// Places the person and its descendants on the page. A page root starts a
// grid of its own and writes the page at its end (atCells and the rows are
// then neither read nor set); any other call places into atCells, starting
// at lngNextRow, and gives back the next free row, its own box's row and
// the last row of its block. Continuation pages are written into strFolder.
// The tree head's call finds the tree's UniqueIds empty.
// 0 done; 1 or 2 the tree head has no family (go on / stop); 3 a family
// record is missing; else the page head's result.
int BuildDescTreeBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, TreePage &tsPage, bool blnPageRoot,
                        const platform::app::Folder &strFolder, DescTreeGrid &atCells, int &lngNextRow,
                        int &lngTopRow, int &lngBottomRow, const QString &strTreeName,
                        QList<qint32> &colAncestorChain, const DescTreePageObserver &observer = {});

// Writes the page's table of rows 0 to lngLastRow, its Indi2Page rows and
// the page's end.
void WriteDescTreeTable(BuildContext &ctx, TreePage &tsPage, DescTreeGrid &atCells, int lngLastRow,
                        const QString &strPageOwnerId, const QString &strPageOwnerName,
                        const platform::app::Folder &strFolder);

// The whole Descendant Tree of ctx.intTreeNumber for its head, starting
// with "DescTree_{TreeNumber}_{head}.html" in ctx.outputFolder: the
// tree's UniqueIds are started anew, and the work tables are written inside
// the build's transaction, or one of this tree's own when none is open. The
// first page is kept whatever the result; the result is
// BuildDescTreeBranch's.
int BuildDescTree(BuildContext &ctx, qint32 lngTreeHeadId, const DescTreePageObserver &observer = {});

// "DescTree_{TreeNumber}_{id}.html"
QString DescTreePageName(int intTreeNumber, const QString &ownerId);

} // namespace site
