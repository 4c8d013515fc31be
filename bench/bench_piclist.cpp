// bench_piclist
//
// Makes a scratch family file of 10,000 picture records with thumbnails and
// the 50,000-person genealogy of the shared test data, opens it in the main
// window as the program starts, and times two runs of the picture list with
// the gallery in view: the default query, and a person filter with the
// ancestors and descendants of a person deep in the genealogy. Each time is
// the median of three runs and ends when the window has painted. Prints, as
// its last line, the two times and the peak memory of the timed part.
//
// The pictures are JPEG files of about 50 KB; KELVORAN_BENCH_PICTURE_KB
// sets another size, to check that the memory does not grow with it.

#include "album/frmAlbum.h"
#include "album/frontend.h"
#include "album/picture_list.h"
#include "album/thumb_gallery.h"
#include "album/shared.h"
#include "album/startup.h"
#include "bench/bench_support.h"
#include "import/gedcom_import.h"
#include "platform/ado/ado.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/datecode.h"
#include "store/defaults.h"
#include "store/session.h"
#include "store/thumbnail.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef KELVORAN_TESTDATA_DIR
#error "KELVORAN_TESTDATA_DIR must name the shared test data"
#endif

namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;

constexpr int Pictures = 10000;
const QString RelativesQuery = QStringLiteral("Relatives");

// A JPEG of noise (which hardly compresses) of about the given size.
QByteArray jpegOfAbout(qint64 bytes, QImage &image)
{
    QRandomGenerator random(16);
    double side = 200;
    QByteArray jpeg;
    for (int round = 0; round < 6; ++round) {
        image = QImage(int(side * 4 / 3), int(side), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = QRgb(random.generate()) | 0xFF000000u;
        }
        jpeg.clear();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 75);
        const double ratio = double(bytes) / double(jpeg.size());
        if (ratio > 0.95 && ratio < 1.05)
            break;
        side *= std::sqrt(ratio);
    }
    return jpeg;
}

// Two names on every picture, spread over the genealogy.
QList<qint32> namedOn(int picture)
{
    return {(picture * 5) % 50000 + 1, (picture * 5 + 2) % 50000 + 1};
}

void addPictures(qint64 pictureBytes)
{
    QImage image;
    const QByteArray jpeg = jpegOfAbout(pictureBytes, image);
    const QSize natural = store::NaturalSizeTwips(image.size());
    const QByteArray thumb = store::BmpBytes(store::MakeThumbnail(image, natural));
    std::printf("picture_bytes=%lld thumb_bytes=%lld\n", qint64(jpeg.size()), qint64(thumb.size()));

    const auto &cnn = store::session().cnnFamilyFile;
    cnn->beginTrans();
    const QDateTime modified(QDate(2024, 5, 17), QTime(0, 0));
    for (int i = 1; i <= Pictures; ++i) {
        const int year = 1900 + i % 120;
        cnn->execute(
            QStringLiteral("INSERT INTO AlbumTOC (PictureDate, EncodPicDate, Place, Title, PicDescr, "
                           "ModificationDate, NamesLeft, Rectangle, PicType, PicFilename, Picture, "
                           "Thumb, PicWidth, PicHeight) "
                           "VALUES (?, ?, ?, ?, ?, ?, 1, 0, 'jpg', ?, ?, ?, ?, ?)"),
            {QString::number(year), store::EncodeDate(QString(), year, 0, 0),
             QStringLiteral("Place %1").arg(i % 50), QStringLiteral("Picture %1").arg(i),
             QStringLiteral("A picture of the bench"), modified, QStringLiteral("picture%1.jpg").arg(i), jpeg,
             thumb, natural.width(), natural.height()});
        for (const qint32 person : namedOn(i)) {
            cnn->execute(QStringLiteral("INSERT INTO Pic2Person (PicId, PersId, Name, X, Y, Width, Height) "
                                        "VALUES (?, ?, ?, '', '', '', '')"),
                         {i, person, QStringLiteral("Person %1").arg(person)});
        }
    }
    cnn->commitTrans();
}

// A person half way down the longest line of descent who has children: the
// filter then walks many generations both ways.
qint32 personDeepInTheGenealogy()
{
    Recordset indi;
    indi.open(QStringLiteral("SELECT Indi.Id, Fam.HusbandId, Fam.WifeId FROM Indi LEFT JOIN Fam "
                             "ON Fam.Id = Indi.FAMC ORDER BY Indi.Id"),
              store::session().cnnFamilyFile);
    QHash<qint32, QList<qint32>> parents;
    std::vector<qint32> ids;
    for (int pos = 0; pos < indi.recordCount(); ++pos) {
        const qint32 id = indi.valueAt(pos, 0).toInt();
        ids.push_back(id);
        for (int f = 1; f <= 2; ++f) {
            const QVariant parent = indi.valueAt(pos, f);
            if (!parent.isNull() && parent.toInt() > 0)
                parents[id] << parent.toInt();
        }
    }
    indi.close();

    // Generations above each person, passed over until nothing changes
    // (at most once per generation; a loop in the data ends it too).
    QHash<qint32, int> depth;
    bool changed = true;
    for (int pass = 0; changed && pass < 1000; ++pass) {
        changed = false;
        for (const qint32 id : ids) {
            int d = 0;
            for (const qint32 parent : parents.value(id))
                d = std::max(d, depth.value(parent, 0) + 1);
            if (depth.value(id, -1) != d) {
                depth[id] = d;
                changed = true;
            }
        }
    }
    int deepest = 0;
    for (const int d : std::as_const(depth))
        deepest = std::max(deepest, d);

    Recordset withChildren;
    withChildren.open(QStringLiteral("SELECT DISTINCT Fam.HusbandId FROM Fam JOIN Fam2Child "
                                     "ON Fam2Child.FamId = Fam.Id ORDER BY Fam.HusbandId"),
                      store::session().cnnFamilyFile);
    qint32 chosen = 0;
    for (int pos = 0; pos < withChildren.recordCount() && chosen == 0; ++pos) {
        const qint32 id = withChildren.valueAt(pos, 0).toInt();
        if (depth.value(id, -1) == deepest / 2)
            chosen = id;
    }
    withChildren.close();
    std::printf("generations=%d person=%d at_generation=%d\n", deepest + 1, chosen, deepest / 2);
    return chosen;
}

void addRelativesQuery(qint32 person)
{
    Recordset queries;
    queries.open(QStringLiteral("SELECT * FROM PicListQueries"), store::session().cnnFamilyFile,
                 CursorType::Static, LockType::Optimistic);
    queries.addNew();
    store::SetDefaultQueryFields(queries, RelativesQuery);
    queries.setValue(QStringLiteral("IndiFilter"), true);
    queries.setValue(QStringLiteral("IndiId"), person);
    queries.setValue(QStringLiteral("WithAncs"), true);
    queries.setValue(QStringLiteral("WithDescs"), true);
    queries.update();
    queries.close();
}

bool makeFamilyFile(const QString &path, qint64 pictureBytes)
{
    if (!bench::openFamilyFile(path))
        return false;
    if (!import::ImportGedcom(QStringLiteral(KELVORAN_TESTDATA_DIR "/gedcom/synthetic/synthetic-50k.ged")))
        return false;
    addPictures(pictureBytes);
    addRelativesQuery(personDeepInTheGenealogy());
    store::session().cnnFamilyFile->close();
    store::session().blnFamilyFileOpen = false;
    return true;
}

// Runs the query as the toolbar's Run Query does and waits for the paint.
double timedRun(album::frmAlbum &window, const QString &query)
{
    QElapsedTimer timer;
    timer.start();
    window.pictureList().setQuery2Run(query);
    window.RunPicListQuery();
    window.repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

double medianRun(album::frmAlbum &window, const QString &query)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
        times.push_back(timedRun(window, query));
    std::sort(times.begin(), times.end());
    return times[1];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    if (!bench::startIn(scratch))
        return 1;
    QApplication app(argc, argv);
    if (app.arguments().size() != 1) {
        std::fprintf(stderr, "usage: bench_piclist\n");
        return 2;
    }
    platform::installUi(std::make_unique<bench::ConsoleUiAnsweringNo>());
    const qint64 pictureKB = qEnvironmentVariableIsSet("KELVORAN_BENCH_PICTURE_KB")
                                 ? qEnvironmentVariableIntValue("KELVORAN_BENCH_PICTURE_KB")
                                 : 50;

    QElapsedTimer setUp;
    setUp.start();
    const QString familyFile = scratch.filePath(QStringLiteral("bench.kvx"));
    if (!makeFamilyFile(familyFile, pictureKB * 1024)) {
        std::printf("The family file %s could not be made.\n", qPrintable(familyFile));
        return 1;
    }
    std::printf("set_up=%.1fs set_up_peak_mb=%.0f\n", double(setUp.nsecsElapsed()) / 1e9,
                bench::peakResidentMB());
    std::fflush(stdout);

    // The start-up as the program runs it, with the file on the command line.
    album::InitResources();
    album::InstallFrontend();
    album::setCommandLine(QStringLiteral("\"") + familyFile + QStringLiteral("\""));
    album::frmAlbum &window = platform::forms::Get<album::frmAlbum>();
    window.Form_Load();
    window.ShowWindow();
    QApplication::processEvents();
    if (!store::session().blnFamilyFileOpen) {
        std::printf("The main window did not open %s.\n", qPrintable(familyFile));
        return 1;
    }
    window.ShowGallery();
    QApplication::processEvents();

    const bool reset = bench::resetPeakResident();
    const double firstScreen = medianRun(window, QStringLiteral("Initial"));
    const qint64 listed = album::rstAlbumTOC->recordCount();
    const bool galleryFilled = window.gallery().thumbsLoaded();
    const double personFilter = medianRun(window, RelativesQuery);
    const qint64 filtered = album::rstAlbumTOC->recordCount();
    const qint64 relatives = bench::countRows(QStringLiteral("UniqueIds"));
    const double peak = bench::peakResidentMB();

    std::printf("listed=%lld gallery=%s filtered=%lld relatives=%lld peak_since=%s\n", listed,
                galleryFilled ? "filled" : "gave_up", filtered, relatives, reset ? "set_up" : "start");
    std::printf("pictures=%d first_screen=%.3f person_filter=%.3f peak_mb=%.0f\n", Pictures, firstScreen,
                personFilter, peak);
    std::fflush(stdout);
    window.close();
    return 0;
}
