#pragma once

// Start-up: the credits text, the command line and the procedure that shows
// the splash window and the main window.

#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

namespace album {

// Composed once by Main; the splash and About windows show it.
extern QString strCredits;

// The credits for a year; lines joined by CR LF.
QString ComposeCredits(int year);

// The program's arguments joined by single blanks: the text the command
// line split works on.
QString CommandLine();
// For tests: the command line the next load reads (nullopt goes back to
// the program's own arguments).
void setCommandLine(const std::optional<QString> &commandLine);

// Index 0 is always empty; 1 to n hold the words found, n <= MaxArgs.
QStringList SplitCommandLine(const QString &commandLine, int MaxArgs = 10);

// The screen-wide hourglass of the start-up, from Main until the main
// window's load has opened a file or the welcome window has loaded.
void BeginStartupHourglass();
void EndStartupHourglass();

// Makes the compiled-in icons available and the program's icon that of
// every window; every window calls it.
void InitResources();
QIcon ProgramIcon();

void Main();

} // namespace album
