#pragma once

// The table creators of the family file: one per table, each defining the
// table with all its columns (in their order) and indexes through
// catFamilyFile. The table must not exist yet; a creator neither deletes nor
// tests for one, and every error goes to the caller. Five creators add the
// table's default rows through cnnFamilyFile (see store/defaults.h).

#include "store/session.h"

namespace store {

void CreateGenInfoTable(platform::ado::Catalog &catalog = session().catFamilyFile); // + the version record
void CreateIndiTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateFamTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateAlbumTOCTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreatePicListQueriesTable(platform::ado::Catalog &catalog =
                                   session().catFamilyFile); // + the query "Initial", made the default query
void CreateSchemaIndiTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateSchemaFamTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateFam2ChildTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateSpouse2FamTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreatePic2PersonTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateWebAddrTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateWebSiteInfoTable(
    platform::ado::Catalog &catalog = session().catFamilyFile); // + the setup "Default"
void CreateSelectedItemsTable(
    platform::ado::Catalog &catalog = session().catFamilyFile); // + the five items of "Default"
void CreateTreeHeadsTable(
    platform::ado::Catalog &catalog = session().catFamilyFile); // + the tree of "Default"
void CreateIndi2PageTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreateUniqueIdsTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreatePreV2IndiTable(platform::ado::Catalog &catalog = session().catFamilyFile);
void CreatePreV2Pic2PersonTable(platform::ado::Catalog &catalog = session().catFamilyFile);

} // namespace store
