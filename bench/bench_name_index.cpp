// bench_name_index GEDCOM [FAMILYFILE]
//
// Imports a GEDCOM file into a scratch family file (or opens FAMILYFILE when
// it exists, importing into it first when it does not), then opens the Index
// of Names as the picture record does, three times, with the index closed and
// the window unloaded before each, as File > Open leaves them. Each opening is
// timed from the request until the window has painted, the opening of the
// index itself included; then the contact index and the Matching Names table
// are opened the same way, the latter on every individual. Typing a name into
// the picker is timed per key. Prints, as its last line, the individuals and
// the times in seconds, with what the opening of the index took of them (the
// per key time in milliseconds).
//
// bench/bench_name_index_mixed.py IN OUT makes of a GEDCOM file one in which
// one name in ten mixes Latin with Greek or Cyrillic, whose widths are
// estimated run by run.

#include "bench/bench_support.h"
#include "dialogs/frmIndex4Addr.h"
#include "dialogs/frmPeople.h"
#include "import/gedcom_import.h"
#include "import/oldalbum.h"
#include "import/windows/frmIndisInOldAlbum.h"
#include "import/windows/frmMatchingNames.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "store/name_index.h"
#include "store/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Shown and painted as a user sees it.
void showPainted(QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
}

// The picker as the picture record opens it: the index first when closed.
struct Opening {
    double seconds;
    double index; // of them the opening of the index
};

template<class Window> Opening openIndexWindow()
{
    store::CloseNameIndex();
    platform::forms::Unload<Window>();
    QElapsedTimer timer;
    timer.start();
    if (!store::session().rstIndex->isOpen() && !store::OpenNameIndex())
        return {-1, -1};
    const double index = secondsOf(timer);
    Window &window = platform::forms::Get<Window>();
    window.txtName->setText(QString());
    showPainted(window);
    const double seconds = secondsOf(timer);
    window.hide();
    return {seconds, index};
}

// The matching table on every individual, set up as the matching does it
// for each name of an old album.
double openMatchingNames()
{
    platform::forms::Unload<import::frmMatchingNames>();
    platform::forms::Unload<import::frmIndisInOldAlbum>();
    QElapsedTimer timer;
    timer.start();
    auto &matching = platform::forms::Get<import::frmMatchingNames>();
    import::OpenMatchingNames(QString(), 1);
    matching.Prepare(QStringLiteral("Everybody"), import::MatchOutcome::Candidates);
    platform::forms::Get<import::frmIndisInOldAlbum>().SetupDatagrid();
    showPainted(matching);
    const double seconds = secondsOf(timer);
    matching.hide();
    store::session().rstMatchingNames->close();
    return seconds;
}

// Milliseconds per key of a name typed into the open picker, painted after
// every key.
double typingPerKey(const QString &name)
{
    auto &picker = platform::forms::Get<dialogs::frmPeople>();
    showPainted(picker);
    picker.txtName->setText(QString());
    QElapsedTimer timer;
    timer.start();
    for (qsizetype length = 1; length <= name.size(); ++length) {
        picker.txtName->setText(name.left(length));
        QCoreApplication::processEvents();
        picker.repaint();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / double(name.size());
    picker.hide();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    if (!bench::startIn(scratch))
        return 1;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: bench_name_index GEDCOM [FAMILYFILE]\n");
        return 2;
    }
    platform::installUi(std::make_unique<bench::ConsoleUiAnsweringNo>());
    const QString familyFile = args.size() == 3 ? QFileInfo(args.at(2)).absoluteFilePath()
                                                : scratch.filePath(QStringLiteral("bench.kvf"));
    const bool existed = QFileInfo::exists(familyFile);
    if (!bench::openFamilyFile(familyFile)) {
        std::printf("The family file %s could not be opened.\n", qPrintable(familyFile));
        return 1;
    }
    if (!existed &&
        !import::ImportGedcom(QFileInfo(args.at(1)).absoluteFilePath(), QDateTime::currentDateTime())) {
        std::printf("The GEDCOM file was refused.\n");
        return 1;
    }

    std::vector<Opening> openings;
    for (int round = 0; round < 3; ++round)
        openings.push_back(openIndexWindow<dialogs::frmPeople>());
    const Opening contacts = openIndexWindow<dialogs::frmIndex4Addr>();
    const double perKey = typingPerKey(QStringLiteral("Schmidt, Karl"));
    const double matching = openMatchingNames();

    std::printf("individuals=%lld first_opening=%.3f (index %.3f) after_file_open=%.3f,%.3f "
                "contact_index=%.3f (index %.3f) matching_names=%.3f typing_ms_per_key=%.1f\n",
                bench::countRows(QStringLiteral("Indi")), openings.at(0).seconds, openings.at(0).index,
                openings.at(1).seconds, openings.at(2).seconds, contacts.seconds, contacts.index, matching,
                perKey);
    platform::forms::UnloadAll();
    store::CloseNameIndex();
    store::session().cnnFamilyFile->close();
    return 0;
}
