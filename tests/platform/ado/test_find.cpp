/*
 * Runs Recordset::find over stored, edited, deleted and newly added rows and checks where the
 * search ends. The fixture leaves a batch recordset with one deletion and one addition pending, so
 * the expected Ids come from that view and not from the table. goTo picks the starting row, and
 * where turns the final position into text, with EOF or BOF for a search that ran off an end. The
 * last test fills a 300-row table of its own to see that searches follow an edit, a delete and a
 * new sort.
 */
#include "tests/platform/ado/fixture.h"

namespace adotest {

namespace {

// Five stored rows (mixed case, an apostrophe, Ä/ä, a Null), one row
// deleted and one added, both still pending in the batch.
class Find : public AdoTest {
protected:
    std::unique_ptr<Recordset> rs;

    void SetUp() override
    {
        cat.appendTable({QStringLiteral("Names"),
                         {{QStringLiteral("Id"), DataType::Integer},
                          {QStringLiteral("FullName"), DataType::VarWChar, true},
                          {QStringLiteral("PersId"), DataType::Integer}},
                         {}});
        const QList<QList<Value>> rows{
            {1, QStringLiteral("Berg, Anna"), 5},    {2, QStringLiteral("O'Brien, Sean"), 7},
            {3, QStringLiteral("ärger, Ülla"), 5},   {4, Value(), 0},
            {5, QStringLiteral("Bergmann, Ben"), 9}, {6, QStringLiteral("Ärmel, Ann"), 5}};
        for (const auto &row : rows)
            cnn->execute(QStringLiteral("INSERT INTO Names VALUES (?, ?, ?)"), row);
        rs = open(QStringLiteral("SELECT * FROM Names ORDER BY Id"), LockType::BatchOptimistic, Source::Text);
        // ORDER BY Id makes the last row Id 6, so "Ärmel, Ann" is the one deleted; it would
        // otherwise match several of the criteria below.
        rs->moveLast();
        rs->deleteCurrent();
        rs->addNew();
        rs->setValue(QStringLiteral("Id"), 7);
        rs->setValue(QStringLiteral("FullName"), QStringLiteral("Annabel"));
        rs->setValue(QStringLiteral("PersId"), 5);
        // Ends the edit of the new row but leaves it in the batch, since updateBatch is not
        // called.
        rs->update();
    }

    void goTo(int id)
    {
        rs->moveFirst();
        ASSERT_TRUE(rs->find(QStringLiteral("Id = %1").arg(id)));
    }

    QString where() const
    {
        // EOF is tested first, so an empty recordset, which is at both ends, gives "EOF".
        if (rs->eof())
            return QStringLiteral("EOF");
        if (rs->bof())
            return QStringLiteral("BOF");
        return rs->value(QStringLiteral("Id")).toString();
    }
};

} // namespace

TEST_F(Find, EveryCriterionForm)
{
    struct Case {
        const char *criterion;
        int from; // Id to start on; 0 = the first row
        // Rows to pass over before testing begins: with 0 the starting row itself can match, with
        // 1 it cannot. From Id 1, PersId 5 with a skip of 1 therefore gives 3.
        int skip;
        Direction direction;
        const char *expected;
    } cases[] = {
        {"FullName = 'o''brien, sean'", 0, 0, Direction::Forward, "2"},
        {"Id = 3", 0, 0, Direction::Forward, "3"},
        {"Id = 3", 4, 0, Direction::Forward, "EOF"}, // no wrap-around
        {"PersId = '5'", 0, 0, Direction::Forward, "1"},
        {"PersId = '5'", 1, 1, Direction::Forward, "3"},
        {"PersId = '5'", 3, 1, Direction::Forward, "7"}, // the deleted row is skipped, the new one searched
        {"FullName Like 'berg*'", 0, 0, Direction::Forward, "1"},
        {"FullName Like 'berg*'", 1, 1, Direction::Forward, "5"},
        {"FullName Like 'berg*'", 5, 1, Direction::Backward, "1"},
        {"FullName Like 'berg*'", 1, 1, Direction::Backward, "BOF"},
        {"FullName Like '*ANN*'", 0, 0, Direction::Forward, "1"},
        {"FullName Like '*ANN*'", 2, 0, Direction::Forward, "5"},
        {"FullName Like '%ann%'", 5, 1, Direction::Forward, "7"},
        {"FullName LIKE 'ÄRGER, üLLA'", 0, 0, Direction::Forward, "3"},
        {"FullName Like 'ärger'", 0, 0, Direction::Forward, "EOF"},
        {"FullName = 'x' or Id = 4", 0, 0, Direction::Forward, "4"},
        {"FullName = Null", 0, 0, Direction::Forward, "4"},
        {"[PersId] = 9", 0, 0, Direction::Forward, "5"},
        {"Id = 6", 0, 0, Direction::Forward, "EOF"},
    };
    for (const Case &c : cases) {
        if (c.from)
            goTo(c.from);
        else
            rs->moveFirst();
        // The result is ignored because some cases expect a miss; the position tells both outcomes
        // apart.
        rs->find(Criterion::parse(QString::fromUtf8(c.criterion)), c.skip, c.direction);
        EXPECT_EQ(where(), QString::fromLatin1(c.expected)) << c.criterion << " from " << c.from;
    }
}

TEST_F(Find, LiteralPatternsAndStartBookmark)
{
    rs->moveFirst();
    // The apostrophe is not doubled here, because startsWith takes the text itself and not a
    // quoted literal as parse does.
    EXPECT_TRUE(rs->find(Criterion::startsWith(QStringLiteral("fullname"), QStringLiteral("o'"))));
    EXPECT_EQ(where(), QStringLiteral("2"));
    rs->moveFirst();
    // The asterisk is plain text for contains. As a wildcard it would have matched the first row.
    EXPECT_FALSE(rs->find(Criterion::contains(QStringLiteral("FullName"), QStringLiteral("*"))));
    EXPECT_TRUE(rs->eof());

    goTo(5);
    const Bookmark five = rs->bookmark();
    rs->moveFirst();
    // The search begins at the bookmark, not at the current row 1: PersId is 9 on row 5, 0 on row
    // 4 and 5 on row 3. Starting from the current row would have ended on 1.
    EXPECT_TRUE(rs->find(Criterion::parse(QStringLiteral("PersId = 5")), 0, Direction::Backward, five));
    EXPECT_EQ(where(), QStringLiteral("3"));
}

TEST_F(Find, BadCriteriaAreErrors)
{
    rs->moveFirst();
    EXPECT_EQ(errorOf([&] { rs->find(QStringLiteral("Nothing = 1")); }), platform::err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->find(QStringLiteral("Id > 1")); }), platform::err::BadBookmark);
    // Quoted text is accepted for a number column if it converts, as '5' does for PersId above;
    // 'one' does not.
    EXPECT_EQ(errorOf([&] { rs->find(QStringLiteral("Id = 'one'")); }), platform::err::ConversionError);
    EXPECT_EQ(where(), QStringLiteral("1")) << "a refused search does not move";
}

TEST_F(AdoTest, FindOnALargeStoreFollowsEditsAndDeletes)
{
    people();
    cnn->beginTrans();
    for (int i = 1; i <= 300; ++i)
        cnn->execute(QStringLiteral("INSERT INTO People (Id, Name) VALUES (?, ?)"),
                     {i, QStringLiteral("N%1").arg(i)});
    cnn->commitTrans();
    auto rs = open(QStringLiteral("People"), LockType::BatchOptimistic);
    rs->moveFirst();
    ASSERT_TRUE(rs->find(QStringLiteral("Id = 150")));
    rs->setValue(QStringLiteral("Id"), 1000);
    rs->update();
    rs->moveFirst();
    EXPECT_FALSE(rs->find(QStringLiteral("Id = 150")));
    rs->moveFirst();
    ASSERT_TRUE(rs->find(QStringLiteral("Id = 1000")));
    // The edited row keeps its place in the unsorted recordset, so Id 1000 is found at position
    // 150.
    EXPECT_EQ(rs->absolutePosition(), 150);
    rs->deleteCurrent();
    rs->moveFirst();
    EXPECT_FALSE(rs->find(QStringLiteral("Id = 1000")));
    rs->moveFirst();
    EXPECT_TRUE(rs->find(QStringLiteral("Name = 'n151'")));
    // With the row before it deleted, N151 moves up from position 151 to 150.
    EXPECT_EQ(rs->absolutePosition(), 150);
    rs->setSort(QStringLiteral("Id DESC"));
    rs->moveFirst();
    EXPECT_TRUE(rs->find(QStringLiteral("Id = 300")));
    EXPECT_EQ(rs->absolutePosition(), 1);
    // The skip starts the search at position 2, past the single match.
    EXPECT_FALSE(rs->find(QStringLiteral("Id = 300"), 1));
}

} // namespace adotest
