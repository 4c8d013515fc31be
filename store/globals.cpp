/*
 * Defines the shared connection and catalog, two empty path strings and two flags that start
 * false.
 */
#include "store/globals.h"

namespace store {

std::shared_ptr<platform::ado::Connection> cnnFamilyFile = platform::ado::Connection::create();
platform::ado::Catalog catFamilyFile;

QString strFamilyFilePath;
QString strOpenFamilyFilePath;

bool blnFamilyFileOpen = false;
bool blnOpeningFamilyFile = false;

} // namespace store
