// bench_gedcom_import GEDCOM FAMILYFILE
//
// Imports a GEDCOM file into a family file (made first when it does not
// exist) and prints, as its last line, the counts and the time of the import
// alone, or the time it took to refuse the file. Messages, the warnings about
// what was left out among them, are printed instead of shown.

#include "bench/bench_support.h"
#include "import/gedcom_import.h"
#include "platform/ui/prompts.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// Every prompt goes to the standard output and is answered by its default.
class ConsoleUi final : public bench::ConsoleUiBase {
public:
    platform::Answer msgBox(const QString &prompt, int style, const QString &title) override
    {
        std::printf("[%s] %s\n", qPrintable(title), qPrintable(prompt));
        std::fflush(stdout);
        switch (platform::mb::buttonsOf(style)) {
        case platform::mb::YesNo:
        case platform::mb::YesNoCancel:
            return platform::mb::defaultButtonOf(style) == 2 ? platform::Answer::No : platform::Answer::Yes;
        default:
            return platform::Answer::OK;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenByDefault();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_gedcom_import GEDCOM FAMILYFILE\n");
        return 2;
    }
    const QString gedcom = QFileInfo(args.at(1)).absoluteFilePath();
    const QString familyFile = QFileInfo(args.at(2)).absoluteFilePath();
    platform::installUi(std::make_unique<ConsoleUi>());

    if (!bench::openFamilyFile(familyFile)) {
        std::printf("The family file %s could not be opened.\n", qPrintable(familyFile));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    const bool imported = import::ImportGedcom(gedcom, QDateTime::currentDateTime());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!imported) {
        std::printf("refused seconds=%.3f\n", seconds);
        return 1;
    }

    std::printf("individuals=%lld families=%lld seconds=%.3f\n", bench::countRows(QStringLiteral("Indi")),
                bench::countRows(QStringLiteral("Fam")), seconds);
    store::session().cnnFamilyFile->close();
    return 0;
}
