#pragma once

// Leaves the family-file session as a fresh run has it: no file open, no
// paths, nothing being opened.

#include "store/session.h"

namespace testsupport {

inline void ResetFamilyFileSession()
{
    store::FamilyFileSession &s = store::session();
    if (s.cnnFamilyFile->isOpen())
        s.cnnFamilyFile->close();
    s.catFamilyFile.setActiveConnection(nullptr);
    s.strFamilyFilePath.clear();
    s.strOpenFamilyFilePath.clear();
    s.blnFamilyFileOpen = false;
    s.blnOpeningFamilyFile = false;
}

} // namespace testsupport
