/*
 * Brings the program up: Main prepares resources, front end and credits, shows the splash window,
 * then loads the main window. The command line override and the hourglass sit in optionals inside
 * functions, created at first use, so other code can set or end them without regard to order.
 * SplitCommandLine cuts a command line text into words by position.
 */
#include "album/startup.h"

#include "album/frmAlbum.h"
#include "album/frmSplash.h"
#include "album/frontend.h"
#include "platform/app/clock.h"
#include "platform/app/program.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"

#include <QApplication>
#include <QDate>
#include <QIcon>

#include <memory>
#include <optional>

// Resources of a static library have to be pulled in by name, outside any
// namespace.
static void initKelvoranResources()
{
    Q_INIT_RESOURCE(kelvoran);
}

namespace album {

QString strCredits;

namespace {

std::optional<QString> &commandLineOverride()
{
    static std::optional<QString> text;
    return text;
}

std::optional<platform::forms::ScreenHourglass> &startupHourglass()
{
    static std::optional<platform::forms::ScreenHourglass> hourglass;
    return hourglass;
}

} // namespace

QString ComposeCredits(int year)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Copyright (C) %1 Zaltren").arg(year) + crlf +
           QStringLiteral("Photo album and family tree") + crlf +
           QStringLiteral("Free to use, copy and change.") + crlf +
           QStringLiteral("No warranty of any kind.");
}

QString CommandLine()
{
    // An override holding an empty text still counts; only nullopt falls through to the program's
    // own arguments.
    if (commandLineOverride())
        return *commandLineOverride();
    return platform::app::commandLineArguments().join(QLatin1Char(' '));
}

void setCommandLine(const std::optional<QString> &commandLine)
{
    commandLineOverride() = commandLine;
}

QStringList SplitCommandLine(const QString &commandLine, int MaxArgs)
{
    // One slot more than MaxArgs keeps words[count] in range. With MaxArgs 2, "a  b c" gives "",
    // "a", "b": the double blank adds no word, and the start of "c" ends the loop. Quotes have no
    // special meaning.
    QStringList words(MaxArgs + 1);
    int count = 0;
    bool inWord = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (count == MaxArgs)
                break;
            ++count;
            inWord = true;
        }
        words[count] += c;
    }
    words.resize(count + 1);
    return words;
}

void BeginStartupHourglass()
{
    // A second begin keeps the hourglass already there, and an end without one does nothing.
    if (!startupHourglass())
        startupHourglass().emplace();
}

void EndStartupHourglass()
{
    startupHourglass().reset();
}

void InitResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initKelvoranResources();
    // Every window without an icon of its own shows the program's, also the
    // ones opened without an owner.
    QApplication::setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon()
{
    QIcon icon(QStringLiteral(":/icons/kelvoran.png"));
    icon.addFile(QStringLiteral(":/icons/kelvoran-64.png"));
    return icon;
}

void Main()
{
    using namespace platform::forms;
    InitResources();
    InstallFrontend();
    // Composed before the splash window is created, since that window shows the text.
    strCredits = ComposeCredits(platform::app::currentDate().year());
    BeginStartupHourglass();

    frmSplash &splash = Get<frmSplash>();
    splash.show();
    DoEvents();
    splash.PlaceOnTop(true);

    frmAlbum &album = Get<frmAlbum>();
    album.Form_Load();
    // The load may have unloaded the window or shown it already; in both cases it is left alone.
    if (IsLoaded<frmAlbum>() && !album.isVisible())
        album.ShowWindow();
    DoEvents();
    // Whatever the load did, the pointer must not stay an hourglass.
    EndStartupHourglass();
}

} // namespace album
