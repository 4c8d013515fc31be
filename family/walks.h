#pragma once

// The ancestor and descendant walks over the family read into memory, and
// the picture list's filling of UniqueIds with them.

#include "family/family_tables.h"

#include <functional>
#include <memory>

namespace family {

// Offered every relative in turn; false when the person was taken already,
// whose line is then not walked again. So loops in the family data end.
using TakePerson = std::function<bool(qint32)>;

// Depth first, in the order a recursive walk would take: father's line
// before mother's, a person's families and each family's children in table
// order. The tables need Indi by Id and Fam by Id (ancestors), Fam by
// HusbandId and WifeId and Fam2Child by FamId (descendants).
void WalkAncestors(const FamilyTables &tables, qint32 lngIndiId, const TakePerson &take);
void WalkDescendants(const FamilyTables &tables, qint32 lngIndiId, const TakePerson &take);

// Only the columns and keys the walks read.
FamilyTables LoadWalkTables(const std::shared_ptr<platform::ado::Connection> &connection);

// rstIds: an open, updatable recordset on "SELECT Id FROM UniqueIds". Adds,
// stored at once, every ancestor (descendant) of the person that the table
// does not hold yet, with the same walks over only the links read from the
// family file.
void GetAncIds(platform::ado::Recordset &rstIds, qint32 lngIndiId);
void GetDescIds(platform::ado::Recordset &rstIds, qint32 lngIndiId);
void GetAncIds(platform::ado::Recordset &rstIds, qint32 lngIndiId, const FamilyTables &tables);
void GetDescIds(platform::ado::Recordset &rstIds, qint32 lngIndiId, const FamilyTables &tables);

} // namespace family
