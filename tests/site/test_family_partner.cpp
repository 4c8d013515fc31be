// The other partner of a family beside a person, as every display takes
// him, and the families a person names that are his.

#include "site/trees/descent.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;

namespace {

// An empty QVariant leaves the husband's or wife's place blank. As 0 is a real id, named and not
// id tells a partner from nobody: "the wife of id 0" and "the wife of nobody" both expect id 0.
struct PartnerCase {
    const char *what;
    QVariant husband;
    QVariant wife;
    bool ofPerson;
    bool named;
    qint64 id;
    bool idOnFile; // the partner's row is id's
    bool wifeSide;
};

// GoogleTest finds this overload by argument type and prints the case's words in place of the
// struct's raw bytes.
void PrintTo(const PartnerCase &c, std::ostream *os)
{
    *os << c.what;
}

// Person 1 in family 10; 2 and 3 are others, 99 names nobody, 0 is an id
// like any other.
const PartnerCase PartnerCases[] = {
    {"the husband", 1, 2, true, true, 2, true, true},
    {"the wife", 2, 1, true, true, 2, true, false},
    {"in both places", 1, 1, true, true, 1, true, true},
    {"the husband of nobody", 1, QVariant(), true, false, 0, false, true},
    {"the wife of nobody", QVariant(), 1, true, false, 0, false, false},
    {"beside a husband with the wife's place empty", 2, QVariant(), true, false, 0, false, true},
    {"beside a wife with the husband's place empty", QVariant(), 2, true, false, 0, false, false},
    {"in a family that names nobody", QVariant(), QVariant(), true, false, 0, false, false},
    {"in neither place of a family of two others", 2, 3, false, false, 0, false, false},
    {"the husband of an id naming nobody", 1, 99, true, true, 99, false, true},
    {"the wife of id 0", 0, 1, true, true, 0, true, false},
};

// Serves both the TEST_P and the TEST_F below. A TEST_F has no parameter, so it must not call
// GetParam.
class FamilyPartnerTest : public sitetest::SiteTest, public ::testing::WithParamInterface<PartnerCase> {
protected:
    // Person 99 gets no record, and the case of an id naming nobody depends on that.
    void persons()
    {
        for (const qint32 id : {0, 1, 2, 3})
            addPerson(id, {{QStringLiteral("GivenName"), QStringLiteral("N%1").arg(id)}});
    }
};

TEST_P(FamilyPartnerTest, ThePartnerBesideThePerson)
{
    const PartnerCase &c = GetParam();
    persons();
    addFamily(10, c.husband, c.wife);
    loadFamily();
    const FamilyPartner partner = PartnerOf(ctx.family, ctx.family.famRow(10), 1);
    EXPECT_EQ(partner.ofPerson, c.ofPerson);
    EXPECT_EQ(partner.named, c.named);
    EXPECT_EQ(partner.id, c.id);
    // A partner who is named but has no record, such as 99, keeps his id while his row is -1.
    EXPECT_EQ(partner.row, c.idOnFile ? row(qint32(c.id)) : -1);
    EXPECT_EQ(partner.wifeSide, c.wifeSide);
    EXPECT_EQ(partner.spouseCode(), c.wifeSide ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FamilyPartnerTest, ::testing::ValuesIn(PartnerCases),
                         [](const ::testing::TestParamInfo<PartnerCase> &info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "the
                             // wife of id 0" becomes the_wife_of_id_0. Two cases that differ only
                             // in punctuation would clash.
                             for (const char *c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A family record that is not there stays, for the writer to report; one
// of two others goes.
TEST_F(FamilyPartnerTest, ThePersonsFamiliesInTheOrderHeNamesThem)
{
    persons();
    addFamily(12, 1, 2);
    addFamily(11, 2, 3);
    addFamily(10, QVariant(), 1);
    // Person 1 is linked to two more families: 11, whose partners are 2 and 3, and 13, which has
    // no record.
    for (const qint32 famId : {11, 13})
        insert(QStringLiteral("Spouse2Fam"),
               {{QStringLiteral("SpouseId"), 1}, {QStringLiteral("FamId"), famId}});
    loadFamily();
    std::vector<std::pair<qint64, int>> got;
    for (const PersonFamily &family : FamiliesOf(ctx.family, 1))
        got.emplace_back(family.id, family.row);
    // The order is that of the links and not of the ids. 11 drops out because 1 holds neither
    // place in it, while 13 stays with row -1.
    const std::vector<std::pair<qint64, int>> expected = {
        {12, ctx.family.famRow(12)}, {10, ctx.family.famRow(10)}, {13, -1}};
    EXPECT_EQ(got, expected);
}

} // namespace
