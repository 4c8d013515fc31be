#pragma once

// What the program knows of itself: its folder, title, version, command line
// and a private temporary folder for this run.

#include <QString>
#include <QStringList>

namespace platform::app {

QString title(); // "Zaltren Kelvoran"
int versionMajor();
int versionMinor();
int versionRevision();
QString versionText(); // "3.0.2"
// Where users send a damaged family file.
QString supportAddress();

// The folder of the executable (or the one set for tests), without a
// trailing "/".
QString programFolder();
void setProgramFolder(const QString &folder);

// The command line after the program's name.
QStringList commandLineArguments();

// A folder of this run's own, removed when the program ends; nobody else's
// files can stand at the names the program writes there.
QString tempFolder();

} // namespace platform::app
