/*
 * Binds each older global name by reference to the session() member of the same name, so a change
 * made through either one is seen through both.
 */
#pragma once

// Names kept while the callers move to store::session().

#include "store/session.h"

namespace store {

inline const std::shared_ptr<platform::ado::Connection> &cnnFamilyFile = session().cnnFamilyFile;
inline platform::ado::Catalog &catFamilyFile = session().catFamilyFile;
inline QString &strFamilyFilePath = session().strFamilyFilePath;
inline QString &strOpenFamilyFilePath = session().strOpenFamilyFilePath;
inline bool &blnFamilyFileOpen = session().blnFamilyFileOpen;
inline bool &blnOpeningFamilyFile = session().blnOpeningFamilyFile;

} // namespace store
