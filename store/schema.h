#pragma once

// The table creators of the family file: one per table, each defining the
// table with all its columns (in their order) and indexes through
// catFamilyFile. The table must not exist yet; a creator neither deletes nor
// tests for one, and every error goes to the caller. Five creators add the
// table's default rows through cnnFamilyFile (see store/defaults.h).

namespace store {

void CreateGenInfoTable(); // + the version record
void CreateIndiTable();
void CreateFamTable();
void CreateAlbumTOCTable();
void CreatePicListQueriesTable(); // + the query "Initial", made the default query
void CreateSchemaIndiTable();
void CreateSchemaFamTable();
void CreateFam2ChildTable();
void CreateSpouse2FamTable();
void CreatePic2PersonTable();
void CreateWebAddrTable();
void CreateWebSiteInfoTable();   // + the setup "Default"
void CreateSelectedItemsTable(); // + the five items of "Default"
void CreateTreeHeadsTable();     // + the tree of "Default"
void CreateIndi2PageTable();
void CreateUniqueIdsTable();
void CreatePreV2IndiTable();
void CreatePreV2Pic2PersonTable();

} // namespace store
