/*
 * Checks the texts that tree lines are made of: the name text, the item text, its separate pieces
 * and the index name, for a person and for a spouse. The functions go through ctx.items in order,
 * read the loaded person, child or family record for each item and leave out private items of the
 * living. The fixture supplies records and list, and a test that adds records has to call
 * loadFamily again before it asks for texts. Letter case, the ancestor chain and the living rule
 * are tested separately.
 */
#include "platform/app/error.h"
#include "site/trees/person_texts.h"
#include "tests/site/site_fixture.h"

#include <gtest/gtest.h>

using namespace site;
using sitetest::item;

namespace {

const QString Indi = QStringLiteral("Indi");
const QString Fam = QStringLiteral("Fam");

// Anna Berg (1) married Carl Lund (2) in family 10; their son Erik (3); a
// family 11 of Anna's without a husband's partner.
class PersonTextsTest : public sitetest::SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        // Title has an item below and Suffix has none, so Jr. is missing from the name text and
        // turns up in the index name alone.
        addPerson(1, {{QStringLiteral("Title"), QStringLiteral("Dr.")},
                      {QStringLiteral("GivenName"), QStringLiteral("Anna")},
                      {QStringLiteral("Surname"), QStringLiteral("Berg")},
                      {QStringLiteral("Suffix"), QStringLiteral("Jr.")},
                      {QStringLiteral("BIRT_Date"), QStringLiteral("ABT 1905")},
                      {QStringLiteral("BIRT_Place"), QStringLiteral("Boston")},
                      {QStringLiteral("_FA1_Place"), QStringLiteral("Boston")}});
        addPerson(2, {{QStringLiteral("GivenName"), QStringLiteral("Carl")},
                      {QStringLiteral("Surname"), QStringLiteral("Lund")},
                      {QStringLiteral("BIRT_Date"), QStringLiteral("3 MAR 1990")}});
        addPerson(3, {{QStringLiteral("GivenName"), QStringLiteral("Erik")},
                      {QStringLiteral("Surname"), QStringLiteral("Lund")}});
        // The status married leaves no text in the results below, although its item is in the list
        // and is not private.
        addFamily(10, 2, 1,
                  {{QStringLiteral("Marriage_Date"), QStringLiteral("JUN 1930")},
                   {QStringLiteral("Marriage_Place"), QStringLiteral("Oslo")},
                   {QStringLiteral("_MSTAT"), QStringLiteral("married")}});
        // The null value means no wife. It is not the same as id 0, which a real person can have.
        addFamily(11, 1, QVariant(), {{QStringLiteral("Marriage_Place"), QStringLiteral("Bergen")}});
        // The relation is stored with the child's place in the family, so the Fam2Child item gives
        // a text for Erik and none for Anna, who is not a child in either family.
        addChild(10, 3, {{QStringLiteral("_FREL"), QStringLiteral("adopted")}});
        loadFamily();
        // P marks the items that go when somebody is living: title, birth and marriage. Burial,
        // relation and status have no mark. The order here is the order of the pieces in the
        // texts.
        ctx.items.rows = {
            item(QStringLiteral("Title"), QStringLiteral("n"), Indi, {}, {}, {}, QStringLiteral("P")),
            item(QStringLiteral("GivenName"), QStringLiteral("n"), Indi),
            item(QStringLiteral("Surname"), QStringLiteral("n"), Indi),
            item(QStringLiteral("BIRT"), QStringLiteral("dp"), Indi, QStringLiteral("Born"),
                 QStringLiteral("in"), {}, QStringLiteral("P")),
            item(QStringLiteral("_FA1"), QStringLiteral("dp"), Indi, QStringLiteral("Buried"),
                 QStringLiteral("in")),
            item(QStringLiteral("_FREL"), QStringLiteral("r"), QStringLiteral("Fam2Child"),
                 QStringLiteral("Father:"), {}, QStringLiteral(".")),
            item(QStringLiteral("Marriage"), QStringLiteral("dp"), Fam, QStringLiteral("Married"),
                 QStringLiteral("in"), {}, QStringLiteral("P")),
            item(QStringLiteral("_MSTAT"), QStringLiteral("r"), Fam, QStringLiteral("Status")),
        };
    }
};

} // namespace

TEST(ProperCase, CapitalisesEveryPieceAfterABlank)
{
    // A text that is not empty gets a leading blank, goes to small letters and then has the
    // character after each blank raised. In (ABT) that character is the bracket, so the letters
    // stay small, and an apostrophe raises nothing. Doubled and trailing blanks are kept. The
    // sharp s becomes two capitals, so a result can grow by more than the leading blank.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("12 JAN 1905"), QStringLiteral(" 12 Jan 1905")},
        {QStringLiteral("o'NEIL  x"), QStringLiteral(" O'neil  X")},
        {QStringLiteral("ABT 1905"), QStringLiteral(" Abt 1905")},
        {QStringLiteral(" "), QStringLiteral("  ")},
        {QStringLiteral("σοφία"), QStringLiteral(" Σοφία")},
        {QStringLiteral("ßa ÄBC"), QStringLiteral(" SSa Äbc")},
        {QStringLiteral("(ABT) 1905 "), QStringLiteral(" (abt) 1905 ")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ProperCase(in), out) << in.toStdString();
}

TEST(BuildAncestorChain, RunsFromThePersonUpToTheTreeHead)
{
    // The ids come in with the person first and are joined in reverse. One id has no separator,
    // and an empty list gives an empty text and no error.
    EXPECT_EQ(BuildAncestorChain({3, 12, 57}), QStringLiteral("57|12|3"));
    EXPECT_EQ(BuildAncestorChain({3}), QStringLiteral("3"));
    EXPECT_EQ(BuildAncestorChain({}), QString());
}

TEST_F(PersonTextsTest, APersonsTextsFollowTheItemList)
{
    const PersonTexts anna = GetIndiTreeTexts(ctx, row(1));
    EXPECT_EQ(anna.strNameText, QStringLiteral(" Dr. Anna Berg"));
    // Joined, each piece has a blank before it; in colItemTexts the same pieces stand without it.
    // The second blank after Born belongs to the date.
    EXPECT_EQ(anna.strItemText, QStringLiteral(" Born  Abt 1905 in Boston Buried in Boston"));
    EXPECT_EQ(anna.colItemTexts,
              (QStringList{QStringLiteral("Born  Abt 1905 in Boston"), QStringLiteral("Buried in Boston")}));
    EXPECT_EQ(anna.strIndexName, QStringLiteral("Berg, Anna Jr., Dr."));

    const PersonTexts erik = GetIndiTreeTexts(ctx, row(3));
    EXPECT_EQ(erik.strNameText, QStringLiteral(" Erik Lund"));
    EXPECT_EQ(erik.strItemText, QStringLiteral(" Father: adopted."));
    EXPECT_EQ(erik.strIndexName, QStringLiteral("Lund, Erik"));
}

TEST_F(PersonTextsTest, ALivingPersonLosesThePrivateItemsNamePartsToo)
{
    // Anna counts as living here because the caller says so. GetIndiTreeTexts follows this flag
    // even though her birth about 1905 would suggest otherwise.
    ctx.blnIsLiving = true;
    const PersonTexts living = GetIndiTreeTexts(ctx, row(1));
    EXPECT_EQ(living.strNameText, QStringLiteral(" Anna Berg"));
    EXPECT_EQ(living.strItemText, QStringLiteral(" Buried in Boston"));
    // The index name is no item: it stays whole.
    EXPECT_EQ(living.strIndexName, QStringLiteral("Berg, Anna Jr., Dr."));

    ctx.blnIsLiving = false;
    EXPECT_EQ(GetIndiTreeTexts(ctx, row(1)).strNameText, QStringLiteral(" Dr. Anna Berg"));
}

TEST_F(PersonTextsTest, NoItemShownInTreesGivesEmptyTexts)
{
    // An empty ShowInTree keeps an item out of the trees while it stays in the list. The index
    // name does not depend on items at all.
    for (ItemRecord &record : ctx.items.rows)
        record.ShowInTree.clear();
    const PersonTexts anna = GetIndiTreeTexts(ctx, row(1));
    EXPECT_EQ(anna.strNameText, QString());
    EXPECT_EQ(anna.strItemText, QString());
    EXPECT_TRUE(anna.colItemTexts.isEmpty());
    EXPECT_EQ(anna.strIndexName, QStringLiteral("Berg, Anna Jr., Dr."));

    ctx.items = ItemList{};
    EXPECT_EQ(GetIndiTreeTexts(ctx, row(1)).strNameText, QString());
}

TEST_F(PersonTextsTest, AnItemCodeThatNamesNoColumnIsReported)
{
    // An unknown code raises an error instead of passing as an empty text. FAIL is reached only if
    // the call returns, and it leaves the test without throwing, so the catch does not see it.
    ctx.items.rows = {item(QStringLiteral("Nickname"), QStringLiteral("n"), Indi)};
    try {
        GetIndiTreeTexts(ctx, row(1));
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::ItemNotFound);
    }
}

TEST_F(PersonTextsTest, IsLivingAroundTheBoundaryYear)
{
    struct Case {
        const char *birth;
        const char *deathDate;
        const char *deathPlace;
        int year;
        bool living;
    };
    // Living takes a readable birth year at most 90 years back and no sign of death. 1995 - 1905 =
    // 90 still counts, 1996 gives 91 and does not. From 1905? no year is read, so the person is
    // not living, just as with no birth date. A death place alone is enough for dead, and so is a
    // death date that is empty but not null.
    const Case cases[] = {
        {"ABT 1905", nullptr, nullptr, 1995, true}, {"ABT 1905", nullptr, nullptr, 1996, false},
        {"1930", nullptr, nullptr, 2020, true},     {"1930", nullptr, nullptr, 2021, false},
        {"1905?", nullptr, nullptr, 1950, false},   {"ABT 1905", nullptr, "Boston", 1950, false},
        {"ABT 1905", "", nullptr, 1950, false},     {nullptr, nullptr, nullptr, 1950, false},
        {"", nullptr, nullptr, 1950, false},
    };
    qint32 id = 100;
    for (const Case &c : cases) {
        QVariantMap columns;
        // A null pointer leaves the column out, while an empty string is stored as an empty text.
        // For the death date the two give different answers.
        if (c.birth)
            columns.insert(QStringLiteral("BIRT_Date"), QString::fromLatin1(c.birth));
        if (c.deathDate)
            columns.insert(QStringLiteral("DEAT_Date"), QString::fromLatin1(c.deathDate));
        if (c.deathPlace)
            columns.insert(QStringLiteral("DEAT_Place"), QString::fromLatin1(c.deathPlace));
        addPerson(++id, columns);
    }
    // One load serves all the cases. Ids run from 101 in the order of the cases, so the second
    // loop starts from 100 again to meet the same persons.
    loadFamily();
    ctx.intMaxPrivacyAge = 90;
    id = 100;
    for (const Case &c : cases) {
        ctx.intCurrentYear = c.year;
        EXPECT_EQ(IsLiving(ctx, row(++id)), c.living) << (c.birth ? c.birth : "null") << " in " << c.year;
    }
}

TEST_F(PersonTextsTest, ASpousesTextsTakeTheSpouseAndTheFamily)
{
    // Code 3 takes the wife's side of the family and code 1 the husband's. The family's pieces
    // come after the spouse's own.
    const SpouseTexts wife = GetSpouseTreeTexts(ctx, 3, ctx.family.famRow(10));
    EXPECT_EQ(wife.lngSpouseId, 1);
    EXPECT_EQ(wife.spouseRow, row(1));
    EXPECT_EQ(wife.strNameText, QStringLiteral(" Dr. Anna Berg"));
    EXPECT_EQ(wife.strItemText,
              QStringLiteral(" Born  Abt 1905 in Boston Buried in Boston Married  Jun 1930 in Oslo"));
    EXPECT_EQ(wife.strIndexName, QStringLiteral("Berg, Anna Jr., Dr."));

    // Carl, born 1990, is living: his private items go, and so does the
    // private marriage item, which follows the spouse's state.
    const SpouseTexts husband = GetSpouseTreeTexts(ctx, 1, ctx.family.famRow(10));
    EXPECT_EQ(husband.lngSpouseId, 2);
    EXPECT_EQ(husband.strNameText, QStringLiteral(" Carl Lund"));
    EXPECT_EQ(husband.strItemText, QString());
    EXPECT_EQ(husband.colItemTexts, QStringList());
}

// Gramps numbers its first person @I0000@: id 0 is a spouse like any other.
TEST_F(PersonTextsTest, ASpouseWithTheIdZeroHasHerName)
{
    addPerson(0, {{QStringLiteral("GivenName"), QStringLiteral("Anna")},
                  {QStringLiteral("Surname"), QStringLiteral("Hansdotter")},
                  {QStringLiteral("BIRT_Date"), QStringLiteral("1860")}});
    addFamily(12, 3, 0);
    loadFamily();
    const SpouseTexts wife = GetSpouseTreeTexts(ctx, 3, ctx.family.famRow(12));
    // lngSpouseId is 0 as well when there is no spouse, so it cannot tell the two apart. spouseRow
    // can: it is a real row here and -1 for a missing partner.
    EXPECT_EQ(wife.lngSpouseId, 0);
    EXPECT_EQ(wife.spouseRow, row(0));
    EXPECT_EQ(wife.strNameText, QStringLiteral(" Anna Hansdotter"));
    EXPECT_EQ(wife.strItemText, QStringLiteral(" Born  1860"));
    EXPECT_EQ(wife.strIndexName, QStringLiteral("Hansdotter, Anna"));
}

TEST_F(PersonTextsTest, PrivateFamilyItemsFollowTheDescendantsStateToo)
{
    // This flag is the descendant's state, while the spouse's is worked out from her own record. A
    // private family item stays only if neither of the two is living.
    ctx.blnIsLiving = true;
    const SpouseTexts wife = GetSpouseTreeTexts(ctx, 3, ctx.family.famRow(10));
    // Anna is dead, so her own private birth stays; the family's marriage is
    // private and the descendant is living.
    EXPECT_EQ(wife.strItemText, QStringLiteral(" Born  Abt 1905 in Boston Buried in Boston"));
}

TEST_F(PersonTextsTest, AFamilyWithoutAWifeReadWithCode3)
{
    // The family record exists without the partner, so its items still give their texts while
    // everything taken from the person stays empty.
    const SpouseTexts none = GetSpouseTreeTexts(ctx, 3, ctx.family.famRow(11));
    EXPECT_EQ(none.lngSpouseId, 0);
    EXPECT_EQ(none.spouseRow, -1);
    EXPECT_EQ(none.strNameText, QString());
    EXPECT_EQ(none.strItemText, QStringLiteral(" Married in Bergen"));
    EXPECT_EQ(none.colItemTexts, QStringList{QStringLiteral("Married in Bergen")});
    // Nobody to index, rather than an unrelated person.
    EXPECT_EQ(none.strIndexName, QString());
}

TEST_F(PersonTextsTest, ASpouseIdThatNamesNobodyIsReported)
{
    // Id 99 stands in the family but belongs to no person. Unlike a null id, which means no
    // partner, this is raised as an error, so a broken link cannot pass for an empty place.
    addFamily(12, 99, QVariant());
    loadFamily();
    try {
        GetSpouseTreeTexts(ctx, 1, ctx.family.famRow(12));
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::NoCurrentRecord);
    }
}
