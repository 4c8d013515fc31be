#pragma once

// The family file the program works on: its connection, catalog and paths,
// the state of its opening and the recordsets the windows and the imports
// share on it. One object for the whole run, reached through session().

#include "platform/ado/ado.h"
#include "store/notices.h"

#include <QString>

#include <memory>

namespace store {

class FamilyFileSession {
public:
    FamilyFileSession();
    FamilyFileSession(const FamilyFileSession &) = delete;
    FamilyFileSession &operator=(const FamilyFileSession &) = delete;

    // OpenFamilyFile closes and opens it; it is never replaced.
    const std::shared_ptr<platform::ado::Connection> cnnFamilyFile;
    // The schema catalog; OpenFamilyFile attaches it to cnnFamilyFile.
    platform::ado::Catalog catFamilyFile;

    // The file being opened, or the one tried last. Callers set it before
    // they call OpenFamilyFile or CreateFamilyFile.
    QString strFamilyFilePath;
    // The file that is open on cnnFamilyFile; "" when none is. Commands that
    // act on the open file (Save As, Properties, backups) take this one,
    // never the tried path.
    QString strOpenFamilyFilePath;

    // Set by the callers once an opening or a creation succeeded; cleared
    // when a failed opening had already closed the previous file.
    bool blnFamilyFileOpen = false;
    // True while OpenFamilyFile runs the upgrade steps.
    bool blnOpeningFamilyFile = false;

    // What the windows subscribe to.
    FamilyFileNotices notices;

    // The shared recordsets: opened and closed, never replaced.
    // The index of names (store/name_index.h).
    const std::shared_ptr<platform::ado::Recordset> rstIndex;
    // What the old-album import leaves open for the name matching.
    const std::shared_ptr<platform::ado::Recordset> rstIndi;
    const std::shared_ptr<platform::ado::Recordset> rstPreV2Indi;
    const std::shared_ptr<platform::ado::Recordset> rstPreV2Pic2Person;
    // The candidates of the name being matched.
    const std::shared_ptr<platform::ado::Recordset> rstMatchingNames;
};

// The session of this run.
FamilyFileSession &session();

} // namespace store
