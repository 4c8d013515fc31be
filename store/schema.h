#pragma once

// The table creators of the family file: one per table, each defining the
// table with all its columns (in their order) and indexes in the catalog
// given, so a new file is built aside while another stays open. The table
// must not exist yet; a creator neither deletes nor tests for one, and every
// error goes to the caller. Five creators add the table's default rows
// through the catalog's connection (see store/defaults.h).

#include "store/session.h"

namespace store {

void CreateGenInfoTable(platform::ado::Catalog &catalog); // + the version record
void CreateIndiTable(platform::ado::Catalog &catalog);
void CreateFamTable(platform::ado::Catalog &catalog);
void CreateAlbumTOCTable(platform::ado::Catalog &catalog);
void CreatePicListQueriesTable(platform::ado::Catalog &catalog =
                                   session().catFamilyFile); // + the query "Initial", made the default query
void CreateSchemaIndiTable(platform::ado::Catalog &catalog);
void CreateSchemaFamTable(platform::ado::Catalog &catalog);
void CreateFam2ChildTable(platform::ado::Catalog &catalog);
void CreateSpouse2FamTable(platform::ado::Catalog &catalog);
void CreatePic2PersonTable(platform::ado::Catalog &catalog);
void CreateWebAddrTable(platform::ado::Catalog &catalog);
void CreateWebSiteInfoTable(platform::ado::Catalog &catalog);   // + the setup "Default"
void CreateSelectedItemsTable(platform::ado::Catalog &catalog); // + the five items of "Default"
void CreateTreeHeadsTable(platform::ado::Catalog &catalog);     // + the tree of "Default"
// Without its indexes, the rows are written first and indexed once.
void CreateIndi2PageTable(platform::ado::Catalog &catalog, bool withIndexes = true);
QList<platform::ado::IndexDef> Indi2PageIndexes();
void CreateUniqueIdsTable(platform::ado::Catalog &catalog);
void CreatePreV2IndiTable(platform::ado::Catalog &catalog);
void CreatePreV2Pic2PersonTable(platform::ado::Catalog &catalog);

} // namespace store
