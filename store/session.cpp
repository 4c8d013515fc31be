/*
 * Holds the one session as a function-local static: it is built, with its connection and
 * recordsets, on the first call of session() and lasts until the program ends.
 */
#include "store/session.h"

namespace store {

using platform::ado::Recordset;

FamilyFileSession::FamilyFileSession()
    : cnnFamilyFile(platform::ado::Connection::create()), rstIndex(std::make_shared<Recordset>()),
      rstIndi(std::make_shared<Recordset>()), rstPreV2Indi(std::make_shared<Recordset>()),
      rstPreV2Pic2Person(std::make_shared<Recordset>()), rstMatchingNames(std::make_shared<Recordset>())
{
}

FamilyFileSession &session()
{
    static FamilyFileSession one;
    return one;
}

} // namespace store
