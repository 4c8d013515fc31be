#include "site/trees/desctree.h"

#include "platform/app/error.h"
#include "platform/ui/prompts.h"
#include "site/trees/page_blocks.h"
#include "site/trees/page_writer.h"
#include "site/trees/person_texts.h"
#include "store/progress.h"

#include <algorithm>
#include <cmath>

namespace site {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// To a whole row, halves going to the even number.
int nearest(double x)
{
    const double down = std::floor(x);
    const double rest = x - down;
    int row = int(down);
    if (rest > 0.5 || (rest == 0.5 && row % 2 != 0))
        ++row;
    return row;
}

// Undoes what a call added to the shared lists, on every way out.
class BranchScope {
public:
    BranchScope(BuildContext &ctx, QList<qint32> &chain) : m_ctx(ctx), m_chain(chain) {}
    ~BranchScope()
    {
        if (m_addedToChain) {
            const qsizetype at = m_chain.lastIndexOf(m_person);
            if (at >= 0)
                m_chain.removeAt(at);
        }
        if (m_pushedOwner) {
            m_ctx.colPageOwnerIds.removeLast();
            m_ctx.colPageOwnerNames.removeLast();
        }
    }
    BranchScope(const BranchScope &) = delete;
    BranchScope &operator=(const BranchScope &) = delete;

    void pushOwner(qint32 id, const QString &name)
    {
        m_ctx.colPageOwnerIds << QString::number(id);
        m_ctx.colPageOwnerNames << name;
        m_pushedOwner = true;
    }
    void addToChain(qint32 id)
    {
        m_chain << id;
        m_person = id;
        m_addedToChain = true;
    }

private:
    BuildContext &m_ctx;
    QList<qint32> &m_chain;
    qint32 m_person = 0;
    bool m_pushedOwner = false;
    bool m_addedToChain = false;
};

// The person's UniqueIds row and first page.
void registerPerson(BuildContext &ctx, qint32 id, int row, const QString &ownerId)
{
    ctx.work.addUnique(id);
    ctx.work.setPageOwnerId(ctx.family, row, id, ownerId);
}

class Layout {
public:
    Layout(BuildContext &ctx, const platform::app::Folder &folder, const QString &treeName,
           QList<qint32> &chain, const DescTreePageObserver &observer)
        : m_ctx(ctx), m_folder(folder), m_treeName(treeName), m_chain(chain), m_observer(observer)
    {
    }

    int branch(qint32 id, int gen, TreePage &tsPage, bool pageRoot, DescTreeGrid &cells, int &nextRow,
               int &topRow, int &bottomRow);

private:
    int column(int gen) const
    {
        const int m = m_ctx.intMaxGenOnPage;
        const int k = (gen - 1) % (m - 1);
        return k == 0 ? 2 * (m - 1) : 2 * k;
    }
    bool endsPage(int gen) const { return (gen - 1) % (m_ctx.intMaxGenOnPage - 1) == 0; }

    void personBox(DescTreeGrid &cells, int c, int r, qint32 id, qint16 code = desc::Person)
    {
        DescTreeCell &cell = cells.cell(c, r);
        cell.Code = code;
        cell.Value = id;
        cell.AncestorChain = BuildAncestorChain(m_chain);
    }
    static void put(DescTreeGrid &cells, int c, int r, qint16 code, qint32 value = 0)
    {
        DescTreeCell &cell = cells.cell(c, r);
        cell.Code = code;
        cell.Value = value;
    }
    // A family box of the person's, coded by the place of the partner it shows.
    static void familyOf(DescTreeGrid &cells, int c, int r, qint32 famId, qint32 person, qint16 code)
    {
        put(cells, c, r, code, famId);
        cells.cell(c, r).Person = person;
    }
    static void vertical(DescTreeGrid &cells, int c, int from, int to)
    {
        for (int r = from; r <= to; ++r)
            put(cells, c, r, desc::Vertical);
    }
    void arrow(DescTreeGrid &cells, int c, int r, qint32 id)
    {
        DescTreeCell &cell = cells.cell(c, r);
        cell.Code = desc::Arrow;
        cell.LinkHtml = QStringLiteral("<A HREF=\"") +
                        DescTreePageName(m_ctx.intTreeNumber, QString::number(id)) + QStringLiteral("\">") +
                        QStringLiteral("<IMG SRC=\"graphics/dtArrow.png\" ") +
                        QStringLiteral("ALT=\"Person's Descendants\" ALIGN=\"LEFT\" ") +
                        QStringLiteral("VSPACE=\"0\" BORDER=\"0\"></A>");
    }
    void linePieces(DescTreeGrid &cells, int c, int first, int last, int bottom);

    BuildContext &m_ctx;
    const platform::app::Folder &m_folder;
    const QString &m_treeName;
    QList<qint32> &m_chain;
    const DescTreePageObserver &m_observer;
};

void Layout::linePieces(DescTreeGrid &cells, int c, int first, int last, int bottom)
{
    const int lines = c + 1;
    if (first == bottom) {
        put(cells, lines, first, last > bottom ? desc::TeeDown : desc::Horizontal);
    } else {
        put(cells, lines, first, desc::CornerDown);
        if (last < bottom) {
            vertical(cells, lines, last + 1, bottom - 1);
            put(cells, lines, bottom, desc::CornerLeft);
        }
    }
    for (int r = first + 1; r < last; ++r) {
        const qint16 child = cells.at(c + 2, r).Code;
        const bool box = child == desc::Person || child == desc::Duplicate;
        if (box)
            put(cells, lines, r, r == bottom ? desc::Cross : desc::StubRight);
        else
            put(cells, lines, r, r == bottom ? desc::StubLeft : desc::Vertical);
    }
    if (last == bottom)
        put(cells, lines, last, first < bottom ? desc::TeeUp : desc::Horizontal);
    else if (last > bottom)
        put(cells, lines, last, desc::CornerRight);
    else if (last > first)
        // The last child above the family's row still hangs on the line.
        put(cells, lines, last, desc::StubRight);
}

int Layout::branch(qint32 id, int gen, TreePage &tsPage, bool pageRoot, DescTreeGrid &cells, int &nextRow,
                   int &topRow, int &bottomRow)
{
    BuildContext &ctx = m_ctx;
    const int m = ctx.intMaxGenOnPage;
    const int personRow = ctx.family.indiRow(id);
    if (personRow < 0)
        throw platform::Error(3021, QStringLiteral("There is no individual with the id %1.").arg(id));
    ctx.blnIsLiving = IsLiving(ctx, personRow);
    const PersonTexts texts = GetIndiTreeTexts(ctx, personRow);

    BranchScope scope(ctx, m_chain);
    DescTreeGrid pageCells;
    DescTreeGrid *grid = &cells;
    int c = 0;
    int next = 0;
    int top = 0;
    int bottom = 0;
    if (pageRoot) {
        const int head = WriteTreePageHead(ctx, tsPage, texts.strNameText, QStringLiteral("DescTree"));
        if (head != result::Written)
            return head;
        scope.pushOwner(id, texts.strNameText);
        pageCells = DescTreeGrid(2 * m);
        grid = &pageCells;
    } else {
        c = column(gen);
        next = top = bottom = nextRow;
    }
    const QString ownerId = ctx.colPageOwnerIds.last();
    const bool continuationRoot = pageRoot && ctx.colPageOwnerIds.size() > 1;
    Descent &descent = ctx.descent;
    FamilyPlace place = continuationRoot ? descent.takeHandedOn() : descent.newPlace();
    // The box of a person whose main entry is a spouse's stays a duplicate
    // box above the families written here.
    bool again = false;

    store::Progress &progress = store::progress();
    progress.setWhatsOn(QStringLiteral("Descendant tree for: ") + m_treeName + QStringLiteral(". Entry of:"));
    ShowTreeProgress(texts.strNameText);

    auto handBack = [&] {
        if (!pageRoot) {
            nextRow = next;
            topRow = top;
            bottomRow = bottom;
        }
    };

    if (ctx.work.noneUnique()) {
        registerPerson(ctx, id, personRow, ownerId);
        descent.placeAsDescendant(id, gen);
        scope.addToChain(id);
    } else if (!pageRoot) {
        if (StandsNearer(ctx, id, gen)) {
            // His line through a family nearer the head is still to come:
            // the box leads there.
            if (ctx.work.isUnique(id))
                ctx.work.setDuplicatesAlreadyFound(id);
            put(*grid, c, next, desc::Duplicate, id);
            next += 2;
            handBack();
            return 0;
        }
        if (ctx.work.isUnique(id)) {
            // Met again, also through a line that loops back on itself:
            // its descendants stand where it was placed first, unless that
            // was a spouse's place.
            ctx.work.setDuplicatesAlreadyFound(id);
            const bool spouseFirst = PlaceAgainAsDescendant(ctx, id, gen, m_chain.contains(id), place);
            if (!spouseFirst || place.families.isEmpty()) {
                put(*grid, c, next, desc::Duplicate, id);
                if (spouseFirst)
                    grid->cell(c, next).AncestorChain =
                        QString::number(id) + u'|' + BuildAncestorChain(m_chain);
                next += 2;
                handBack();
                return 0;
            }
            again = true;
        } else {
            registerPerson(ctx, id, personRow, ownerId);
            descent.placeAsDescendant(id, gen);
        }
        scope.addToChain(id);
    }
    const qint16 ownCode = again ? desc::Duplicate : desc::Person;
    if (!again)
        descent.anchor(ownerId, id);

    const std::vector<PersonFamily> families = FamiliesOf(ctx.family, id);
    if (families.empty()) {
        if (pageRoot)
            return AskFamilyLessAncestor(ctx);
        personBox(*grid, c, next, id, ownCode);
        top = bottom = next;
        next += 2;
        handBack();
        return 0;
    }

    int j = 1;
    bool ownPlaced = false;
    bool continued = false;
    int s = 0;
    int lastBottom = 0;
    for (const PersonFamily &fam : families) {
        if (place.again && !place.families.contains(fam.id))
            continue;
        if (fam.row < 0)
            return ReportMissingFamily(fam.id);
        // A partner the family file does not hold is treated as no partner.
        const FamilyPartner partner = PartnerOf(ctx.family, fam.row, id);
        const qint32 partnerId = qint32(partner.id);
        bool spouseHidden = false;
        bool spouseDuplicate = false;
        const int r = j == 1 ? top : std::max(s, lastBottom) + 2;
        s = r;

        if (partner.row >= 0) {
            ctx.blnIsLiving = IsLiving(ctx, partner.row);
            if (ctx.intHideLiving == 1 && ctx.blnIsLiving) {
                spouseHidden = true;
            } else {
                spouseDuplicate = SpouseIsDuplicate(ctx, partnerId, partner.row, ownerId,
                                                    continuationRoot || (j > 1 && continued));
                if (!spouseDuplicate)
                    descent.anchor(ownerId, partnerId);
                descent.reach(fam.id);
            }
        }

        auto familyBox = [&](int row) {
            if (spouseDuplicate)
                put(*grid, c, row, desc::Duplicate, partnerId);
            else
                familyOf(*grid, c, row, qint32(fam.id), id, partner.spouseCode());
        };

        // A partner met before does not hide the family's children unless
        // they were listed where the partner was.
        if (continued || spouseHidden || !ListsChildrenHere(ctx, fam.id, fam.row, id, gen, place)) {
            if (partner.row < 0 || spouseHidden)
                continue;
            if (!ownPlaced) {
                personBox(*grid, c, r, id, ownCode);
                ownPlaced = true;
                top = r;
                familyBox(r + 2);
                put(*grid, c, r + 1, desc::Vertical);
                next = std::max(next, r + 4);
                bottom = s = r + 2;
            } else {
                familyBox(r);
                vertical(*grid, c, bottom + 1, r - 1);
                next = std::max(next, r + 2);
                bottom = s = r;
            }
            ++j;
            continue;
        }

        descent.list(fam.id, place.id);
        int n = 0;
        int first = r;
        int last = r;
        lastBottom = r;
        for (const int childLink : ctx.family.childRowsOf(fam.id)) {
            const qint64 childId =
                ctx.family.Fam2Child.value(childLink, QStringLiteral("ChildId")).toLongLong();
            const int childRow = ctx.family.indiRow(childId);
            // A child the family file does not hold has nothing to show.
            if (childRow < 0)
                continue;
            ctx.blnIsLiving = IsLiving(ctx, childRow);
            if (ctx.intHideLiving == 1 && ctx.blnIsLiving)
                continue;
            ++n;
            if (continued)
                break;
            if (pageRoot || !endsPage(gen)) {
                int childTop = 0;
                int childBottom = 0;
                const int done =
                    branch(qint32(childId), gen + 1, tsPage, false, *grid, next, childTop, childBottom);
                if (done != 0)
                    return done;
                if (n == 1 && childTop > first)
                    first = childTop;
                last = childTop;
                lastBottom = childBottom;
            } else {
                continued = true;
                TreePageFile page(ctx.treePages, m_folder,
                                  DescTreePageName(ctx.intTreeNumber, QString::number(id)));
                descent.handOn(place);
                DescTreeGrid unused;
                int unusedNext = 0;
                int unusedTop = 0;
                int unusedBottom = 0;
                const int done = branch(id, gen, page, true, unused, unusedNext, unusedTop, unusedBottom);
                if (done != 0)
                    return done;
                page.commit();
            }
        }

        int p = 0;
        if (j == 1 && partner.row >= 0) {
            p = nearest(std::max((lastBottom + first - 2) / 2.0 - 1, double(first)));
            personBox(*grid, c, p, id, ownCode);
            top = p;
            ownPlaced = true;
            familyBox(p + 2);
            if (continued)
                arrow(*grid, c + 1, p, id);
            put(*grid, c, p + 1, desc::Vertical);
            next = std::max(next, p + 4);
            bottom = s = p + 2;
        } else if (j == 1) {
            p = nearest(std::max((lastBottom + first) / 2.0, double(first)));
            personBox(*grid, c, p, id, ownCode);
            top = p;
            ownPlaced = true;
            if (continued)
                arrow(*grid, c + 1, p, id);
            next = std::max(next, p + 2);
            bottom = s = p;
        } else {
            p = nearest(std::max((lastBottom + first - 2) / 2.0, double(first)));
            familyBox(p);
            if (continued)
                arrow(*grid, c + 1, p, id);
            vertical(*grid, c, bottom + 1, p - 1);
            next = std::max(next, p + 2);
            bottom = s = p;
        }
        if (c < 2 * m - 3 && n > 0)
            linePieces(*grid, c, first, last, bottom);
        ++j;
    }

    if (!ownPlaced) {
        personBox(*grid, c, next, id, ownCode);
        top = bottom = next;
        next += 2;
    }

    if (pageRoot) {
        if (m_observer)
            m_observer(QString::number(id), pageCells, next);
        WriteDescTreeTable(ctx, tsPage, pageCells, next, QString::number(id), texts.strNameText, m_folder);
        return 0;
    }
    handBack();
    return 0;
}

} // namespace

const DescTreeCell &DescTreeGrid::at(int column, int row) const
{
    static const DescTreeCell empty;
    if (column < 0 || column >= columnCount() || row < 0 || row >= int(m_columns[size_t(column)].size()))
        return empty;
    return m_columns[size_t(column)][size_t(row)];
}

DescTreeCell &DescTreeGrid::cell(int column, int row)
{
    if (column >= columnCount())
        m_columns.resize(size_t(column) + 1);
    std::vector<DescTreeCell> &cells = m_columns[size_t(column)];
    if (row >= int(cells.size()))
        cells.resize(size_t(row) + 1);
    m_rows = std::max(m_rows, row + 1);
    return cells[size_t(row)];
}

QString DescTreePageName(int intTreeNumber, const QString &ownerId)
{
    return QStringLiteral("DescTree_%1_%2.html").arg(intTreeNumber).arg(ownerId);
}

int BuildDescTreeBranch(BuildContext &ctx, qint32 lngPersonId, int intGen, TreePage &tsPage, bool blnPageRoot,
                        const platform::app::Folder &strFolder, DescTreeGrid &atCells, int &lngNextRow,
                        int &lngTopRow, int &lngBottomRow, const QString &strTreeName,
                        QList<qint32> &colAncestorChain, const DescTreePageObserver &observer)
{
    Layout layout(ctx, strFolder, strTreeName, colAncestorChain, observer);
    return layout.branch(lngPersonId, intGen, tsPage, blnPageRoot, atCells, lngNextRow, lngTopRow,
                         lngBottomRow);
}

int BuildDescTree(BuildContext &ctx, qint32 lngTreeHeadId, const DescTreePageObserver &observer)
{
    return WalkTree(ctx, lngTreeHeadId, TreeDisplay::DescTree, [&ctx, lngTreeHeadId, &observer] {
        ctx.colAncestorChain.clear();
        TreePageFile page(ctx.treePages, ctx.outputFolder,
                          DescTreePageName(ctx.intTreeNumber, QString::number(lngTreeHeadId)));
        DescTreeGrid cells;
        int next = 0;
        int top = 0;
        int bottom = 0;
        const int done = BuildDescTreeBranch(ctx, lngTreeHeadId, 1, page, true, ctx.outputFolder, cells, next,
                                             top, bottom, ctx.strSelIndiName, ctx.colAncestorChain, observer);
        page.commit();
        return done;
    });
}

} // namespace site
