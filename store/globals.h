#pragma once

// The family file the program works on, shared by every part of it.

#include "platform/ado/ado.h"

#include <QString>

#include <memory>

namespace store {

// The connection to the open family file. One object for the whole run:
// OpenFamilyFile closes and opens it, it is never replaced.
extern std::shared_ptr<platform::ado::Connection> cnnFamilyFile;
// The schema catalog; OpenFamilyFile attaches it to cnnFamilyFile.
extern platform::ado::Catalog catFamilyFile;

// The file being opened, or the one tried last. Callers set it before they
// call OpenFamilyFile or CreateFamilyFile.
extern QString strFamilyFilePath;
// The file that is open on cnnFamilyFile; "" when none is. Commands that act
// on the open file (Save As, Properties, backups) take this one, never the
// tried path.
extern QString strOpenFamilyFilePath;

// Set by the callers once an opening or a creation succeeded; cleared when a
// failed opening had already closed the previous file.
extern bool blnFamilyFileOpen;
// True while OpenFamilyFile runs the upgrade steps.
extern bool blnOpeningFamilyFile;

} // namespace store
