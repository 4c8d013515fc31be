#pragma once

// Creating and opening family files: the version check, the backup copy
// before an upgrade, the chain of upgrade steps and the version stamp.

#include <QString>

#include <functional>
#include <vector>

namespace store {

// Runs for files whose version sorts below the bound. A step takes no
// argument, works through cnnFamilyFile and catFamilyFile, and lets every
// error pass.
struct UpgradeStep {
    QString bound;
    std::function<void()> run;
};
using UpgradeChain = std::vector<UpgradeStep>;

// The steps OpenFamilyFile runs, in order: DefaultUpgradeChain() (store/upgrade.h)
// until another chain is installed.
const UpgradeChain &InstalledUpgradeChain();
// Installs a chain and returns the one it replaces.
UpgradeChain InstallUpgradeChain(UpgradeChain chain);

// Versions compare as text from the left, ignoring case, never as numbers
// ("2.10" sorts below "2.2").
bool VersionBelow(const QString &version, const QString &bound);
// Runs, in order, every step whose bound the version sorts below; returns
// how many ran. Every step compares against this one version.
int RunUpgradeChain(const UpgradeChain &chain, const QString &fileVersion);

// Runs work that a step does outside the file (a notice, a copy) once in
// an opening: when the chain runs again after an object was in the way, the
// work is not done a second time. Outside an opening it always runs.
void OncePerOpening(const QString &key, const std::function<void()> &work);

// Files below this version get the backup question before any step runs.
inline const QString BackupQuestionBound = QStringLiteral("2.2.9920");
// The file's folder, its name without the extension, and ".kvb".
QString BackupFilePath(const QString &familyFilePath);

// Makes the file the one the program works on: reads its version, asks for
// a backup copy before an upgrade of an old file, opens cnnFamilyFile and
// catFamilyFile on it, and runs the due upgrade steps and the version stamp
// in one transaction. Reports every failure itself. Returns True when the
// file is open; False after Cancel at the backup question (nothing changed)
// or a reported error. A failure before the shared connection was closed
// leaves the previous file open; one after it leaves no file open.
bool OpenFamilyFile(const QString &path);

// Leaves no family file open: closes cnnFamilyFile and every recordset on
// it, and tells the windows, which then offer only the commands that open a file.
void CloseFamilyFile();

// Opens the open family file again on cnnFamilyFile after an import rewrote
// it: every recordset on it is closed and the windows are told. When it
// cannot be opened, no file is open any more and the error goes on.
void ReopenFamilyFile();

// Makes a new family file with every table and its default rows and opens
// it. The file is built aside and put in place only when complete; on a
// failure nothing is left at the path and the previous file stays open.
bool CreateFamilyFile(const QString &path);

} // namespace store
