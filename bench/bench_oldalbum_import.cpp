// bench_oldalbum_import ALBUM
//
// Imports an album of the older product twice into a new family file whose
// individuals carry the album's names: once into an empty picture list, and
// once more over it, where every picture is already present and the first
// duplicate question is answered No. Prints, as its last line, the counts
// and the time of each import. Messages are printed instead of shown. An
// album the import refuses ends the run with the import's message and 1.

#include "bench/bench_support.h"
#include "import/oldalbum.h"
#include "platform/ado/ado.h"
#include "platform/ui/prompts.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using platform::ado::Recordset;

// The picture list as the main window keeps it.
class BenchHost final : public import::OldAlbumHost {
public:
    Recordset &pictureList() override { return m_list; }

    void openList()
    {
        if (m_list.isOpen())
            m_list.close();
        m_list.open(QStringLiteral("SELECT * FROM AlbumTOC ORDER BY PicId"), store::session().cnnFamilyFile,
                    platform::ado::CursorType::Static, platform::ado::LockType::Optimistic);
    }

private:
    Recordset m_list;
};

// One individual for every distinct name of the album ("Surname, Given"),
// none when the album cannot be read.
void addIndividuals(const QString &album)
{
    platform::ado::JetRecordset rst;
    try {
        import::ReadOldAlbumTable(album, QStringLiteral("AlbumTOC"), rst);
    } catch (const platform::Error &) {
        return;
    }
    QSet<QString> names;
    for (; !rst.eof(); rst.moveNext()) {
        for (const import::Participant &p :
             import::SplitParticipants(rst.value(QStringLiteral("Participants")).toString()))
            names.insert(p.name);
    }
    store::session().cnnFamilyFile->beginTrans();
    int id = 0;
    for (const QString &name : std::as_const(names)) {
        const qsizetype comma = name.indexOf(QStringLiteral(", "));
        store::session().cnnFamilyFile->execute(
            QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName, Suffix) VALUES (?, ?, ?, '')"),
            {++id, comma < 0 ? name : name.left(comma), comma < 0 ? QString() : name.mid(comma + 2)});
    }
    store::session().cnnFamilyFile->commitTrans();
}

// The seconds the import took; negative when it imported nothing, after
// its message.
double timedImport(const QString &album, BenchHost &host)
{
    QElapsedTimer timer;
    timer.start();
    if (import::ImportPreV2Album(album, host) == import::ImportEnd::KeepWindow)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenByDefault();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_oldalbum_import ALBUM\n");
        return 2;
    }
    const QString album = QFileInfo(args.at(1)).absoluteFilePath();
    platform::installUi(std::make_unique<bench::ConsoleUiAnsweringNo>());

    QTemporaryDir scratch;
    const QString familyFile = scratch.filePath(QStringLiteral("bench.kvx"));
    if (!bench::openFamilyFile(familyFile)) {
        std::printf("The family file %s could not be made.\n", qPrintable(familyFile));
        return 1;
    }
    // An album that cannot be read gets its message from the import itself.
    addIndividuals(album);

    BenchHost host;
    host.openList();
    const double first = timedImport(album, host);
    if (first < 0) {
        store::session().cnnFamilyFile->close();
        return 1;
    }
    const qint64 pictures = bench::countRows(QStringLiteral("AlbumTOC"));
    const qint64 names = bench::countRows(QStringLiteral("PreV2Indi"));
    const qint64 occurrences = bench::countRows(QStringLiteral("PreV2Pic2Person"));

    host.openList();
    const double again = timedImport(album, host);
    const qint64 afterAgain = bench::countRows(QStringLiteral("AlbumTOC"));

    std::printf(
        "pictures=%lld names=%lld occurrences=%lld first=%.3fs again_answered_no=%.3fs pictures_after=%lld\n",
        pictures, names, occurrences, first, again, afterAgain);
    store::session().cnnFamilyFile->close();
    return 0;
}
