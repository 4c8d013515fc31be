// bench_site_build FAMILYFILE SETUP [OUTDIR]
//
// Builds the setup's web site as Finish does, the folder questions answered
// OK, and prints, as its last line, the pages and files of the output folder
// and the time of the build. OUTDIR, when given, is stored as the setup's
// output folder first. A setup the family file does not have is made first
// with personal pages and trees headed by the ancestor with the most
// descendants: one tree of each display, or only the display a setup named
// "Outline", "Descendant Tree" or "Fanvine" names. Messages are printed
// instead of shown. Exit 0 when the build completed, 1 otherwise.

#include "bench/bench_support.h"
#include "platform/app/program.h"
#include "site/build/build_site.h"
#include "store/defaults.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// Every message is printed; every question gets OK.
class ConsoleUi final : public bench::ConsoleUiBase {
public:
    platform::Answer msgBox(const QString &prompt, int, const QString &title) override
    {
        std::printf("[%s] %s\n", qPrintable(title), qPrintable(QString(prompt).replace(u'\r', u' ')));
        std::fflush(stdout);
        return platform::Answer::OK;
    }
};

bool hasSetup(const QString &name)
{
    Recordset rst;
    rst.open(QStringLiteral("SELECT SetupName FROM WebSiteInfo WHERE SetupName = ?"),
             store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text, {name});
    return !rst.eof();
}

// The parentless person with the most descendants (counted along every
// path); 0 for an empty family.
qint32 largestFamilyHead()
{
    QHash<qint32, QList<qint32>> children; // person -> children
    QHash<qint32, bool> hasParents;
    Recordset rst;
    rst.open(
        QStringLiteral("SELECT Spouse2Fam.SpouseId AS P, Fam2Child.ChildId AS C FROM Spouse2Fam, Fam2Child "
                       "WHERE Spouse2Fam.FamId = Fam2Child.FamId"),
        store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text);
    for (; !rst.eof(); rst.moveNext()) {
        const qint32 child = rst.value(QStringLiteral("C")).toInt();
        children[rst.value(QStringLiteral("P")).toInt()] << child;
        hasParents[child] = true;
    }
    rst.close();
    QHash<qint32, qint64> counts;
    std::function<qint64(qint32, int)> count = [&](qint32 id, int depth) -> qint64 {
        if (const auto it = counts.constFind(id); it != counts.constEnd())
            return *it;
        qint64 n = 0;
        if (depth < 500)
            for (qint32 child : children.value(id))
                n += 1 + count(child, depth + 1);
        counts[id] = n;
        return n;
    };
    qint32 best = 0;
    qint64 most = -1;
    for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
        if (hasParents.value(it.key()))
            continue;
        const qint64 n = count(it.key(), 0);
        if (n > most || (n == most && it.key() < best)) {
            most = n;
            best = it.key();
        }
    }
    return best;
}

void makeSetup(const QString &name)
{
    store::session().cnnFamilyFile->beginTrans();
    Recordset setup;
    setup.open(QStringLiteral("WebSiteInfo"), store::session().cnnFamilyFile, CursorType::Static,
               LockType::Optimistic, Source::Table);
    setup.addNew();
    store::SetDefaultSetupFields(setup, name);
    setup.setValue(QStringLiteral("PersPages"), 1);
    setup.update();
    setup.close();

    Recordset items;
    items.open(QStringLiteral("SelectedItems"), store::session().cnnFamilyFile, CursorType::Static,
               LockType::BatchOptimistic, Source::Table);
    store::AddDefaultSelectedItems(items, name);
    items.updateBatch();
    items.close();

    const qint32 head = largestFamilyHead();
    QStringList displays = {QStringLiteral("Outline"), QStringLiteral("Descendant Tree"),
                            QStringLiteral("Fanvine")};
    if (displays.contains(name))
        displays = {name};
    Recordset trees;
    trees.open(QStringLiteral("TreeHeads"), store::session().cnnFamilyFile, CursorType::Static,
               LockType::Optimistic, Source::Table);
    for (const QString &display : displays) {
        trees.addNew();
        store::SetDefaultTreeHeadFields(trees, name);
        trees.setValue(QStringLiteral("TreeHeadId"), head);
        trees.setValue(QStringLiteral("TreeHeadName"), QStringLiteral("Person %1").arg(head));
        trees.setValue(QStringLiteral("GenDisplayType"), display);
        trees.update();
    }
    trees.close();
    store::session().cnnFamilyFile->commitTrans();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir user;
    if (!bench::startIn(user))
        return 1;
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: bench_site_build FAMILYFILE SETUP [OUTDIR]\n");
        return 2;
    }
    const QString familyFile = QFileInfo(args.at(1)).absoluteFilePath();
    const QString setupName = args.at(2);
    platform::app::setProgramFolder(QStringLiteral(KELVORAN_SOURCE_DIR));
    platform::installUi(std::make_unique<ConsoleUi>());
    if (!bench::openFamilyFile(familyFile)) {
        std::printf("The family file %s could not be opened.\n", qPrintable(familyFile));
        return 1;
    }
    site::BuildEnd end = site::BuildEnd::Stopped;
    QString folder;
    double seconds = 0;
    try {
        if (!hasSetup(setupName))
            makeSetup(setupName);
        if (args.size() == 4) {
            folder = QFileInfo(args.at(3)).absoluteFilePath();
            store::session().cnnFamilyFile->execute(
                QStringLiteral("UPDATE WebSiteInfo SET WebPageFolder = ? WHERE SetupName = ?"),
                {folder, setupName});
        }
        QElapsedTimer timer;
        timer.start();
        const site::BuildOutcome outcome = site::BuildSite(setupName);
        seconds = double(timer.nsecsElapsed()) / 1e9;
        end = outcome.end;
        folder = outcome.strOutputFolder;
    } catch (const platform::Error &e) {
        std::printf("%s\n", qPrintable(e.description()));
    }
    int pages = 0;
    int files = 0;
    if (!folder.isEmpty()) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            ++files;
            if (it.next().endsWith(QStringLiteral(".html")))
                ++pages;
        }
    }
    std::printf("peakMB=%.0f\n", bench::peakResidentMB());
    std::printf("pages=%d files=%d seconds=%.3f\n", pages, files, seconds);
    store::session().cnnFamilyFile->close();
    return end == site::BuildEnd::Built || end == site::BuildEnd::Warned ? 0 : 1;
}
