// bench_tree_pages GEDCOM DISPLAY [FOLDER]
//
// Imports a GEDCOM file into a scratch family file and builds one tree of
// the display DISPLAY, headed by the individual with the most descendants,
// into a scratch folder, with the default items and personal-page links.
// Prints, as its last line, the persons placed, the pages written and the
// time of the tree alone, its work-table rows included. The pages go into
// FOLDER when one is given, to be looked at.

#include "bench/bench_support.h"
#include "import/gedcom_import.h"
#include "platform/app/program.h"
#include "site/trees/build_context.h"
#include "site/trees/desctree.h"
#include "site/trees/fanvine.h"
#include "site/trees/outline.h"
#include "site/trees/work_tables.h"
#include "store/defaults.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The generator of each display; a display is one line here.
struct TreeDisplay {
    const char *name;
    int (*build)(site::BuildContext &ctx, qint32 treeHeadId);
};
constexpr TreeDisplay Displays[] = {
    {"Outline", site::BuildOutlineTree},
    {"DescTree", [](site::BuildContext &ctx, qint32 head) { return site::BuildDescTree(ctx, head); }},
    {"Fanvine", site::WriteFanvineTree},
};

// The number of descendants of every person, by a walk that counts a person
// reached on two lines twice and stops where the data loop.
qint32 mostDescendants(const site::FamilyTables &family)
{
    QHash<qint64, qint64> counts;
    QSet<qint64> open;
    std::function<qint64(qint64)> count = [&](qint64 id) -> qint64 {
        if (const auto it = counts.constFind(id); it != counts.cend())
            return *it;
        if (open.contains(id))
            return 0;
        open.insert(id);
        qint64 n = 0;
        for (const int s2f : family.familyRowsOf(id)) {
            const qint64 famId = family.Spouse2Fam.value(s2f, QStringLiteral("FamId")).toLongLong();
            for (const int c : family.childRowsOf(famId)) {
                const qint64 child = family.Fam2Child.value(c, QStringLiteral("ChildId")).toLongLong();
                n += 1 + count(child);
            }
        }
        open.remove(id);
        counts.insert(id, n);
        return n;
    };
    qint64 best = -1;
    qint32 head = 0;
    for (int row = 0; row < family.Indi.rowCount(); ++row) {
        const qint64 id = family.Indi.value(row, QStringLiteral("Id")).toLongLong();
        const qint64 n = count(id);
        if (n > best) {
            best = n;
            head = qint32(id);
        }
    }
    return head;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    if (!bench::startIn(scratch))
        return 1;
    QGuiApplication app(argc, argv);
    // The page templates stand beside the program, one folder up from here.
    const QDir up(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    if (up.exists(QStringLiteral("html")))
        platform::app::setProgramFolder(up.absolutePath());
    const QStringList args = app.arguments();
    const TreeDisplay *display = nullptr;
    for (const TreeDisplay &d : Displays)
        if ((args.size() == 3 || args.size() == 4) && args.at(2) == QLatin1String(d.name))
            display = &d;
    if (!display) {
        std::fprintf(stderr, "usage: bench_tree_pages GEDCOM DISPLAY [FOLDER] (");
        for (const TreeDisplay &d : Displays)
            std::fprintf(stderr, " %s", d.name);
        std::fprintf(stderr, " )\n");
        return 2;
    }
    platform::installUi(std::make_unique<bench::ConsoleUiAnsweringNo>());
    if (!bench::openFamilyFile(QDir(scratch.path()).filePath(QStringLiteral("bench.kvx"))))
        return 1;
    if (!import::ImportGedcom(QFileInfo(args.at(1)).absoluteFilePath(), QDateTime::currentDateTime()))
        return 1;

    site::BuildContext ctx;
    ctx.intCurrentYear = QDate::currentDate().year();
    ctx.blnPersPages = true;
    std::vector<site::ItemRecord> items;
    for (const QString &value : store::DefaultItemValues())
        items.push_back(site::ItemRecord::parse(value));
    ctx.items = site::ItemList::fromRecords(std::move(items));
    ctx.strOutputFolder = args.size() == 4 ? QFileInfo(args.at(3)).absoluteFilePath()
                                           : QDir(scratch.path()).filePath(QStringLiteral("site"));
    QDir().mkpath(ctx.strOutputFolder);
    ctx.intTreeNumber = 1;
    ctx.strTreeIconFile = site::TreeIconFile(10);

    bench::resetPeakResident();
    const double importedMB = bench::peakResidentMB();
    QElapsedTimer load;
    load.start();
    ctx.family.load(store::session().cnnFamilyFile);
    const double loadSeconds = double(load.nsecsElapsed()) / 1e9;
    const qint32 head = mostDescendants(ctx.family);
    ctx.strSelIndiName = QString::number(head);

    const double beforeMB = bench::peakResidentMB();
    bench::resetPeakResident();
    const double residentMB = bench::peakResidentMB();
    QElapsedTimer timer;
    timer.start();
    store::session().cnnFamilyFile->beginTrans();
    site::RecreateIndi2PageTable();
    site::RecreateUniqueIdsTable();
    const int code = display->build(ctx, head);
    store::session().cnnFamilyFile->commitTrans();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    const int pages =
        int(QDir(ctx.strOutputFolder).entryList({QStringLiteral("*.html")}, QDir::Files).size());
    std::printf("head=%d result=%d load=%.3f MB: imported=%.0f loaded=%.0f at start=%.0f during=%.0f\n", head,
                code, loadSeconds, importedMB, beforeMB, residentMB, bench::peakResidentMB());
    std::printf("persons=%d pages=%d seconds=%.3f\n", ctx.work.indi2PageRows(), pages, seconds);
    store::session().cnnFamilyFile->close();
    return code == 0 ? 0 : 1;
}
