/*
 * Checks the built sample database from two sides: row counts and links read with plain SQL, and a
 * picture search run through the album's own query builder. SetUp gives each test its own open
 * copy, so the search can store a query without touching the built file. The expected numbers
 * belong to the cats data and change with it.
 */
#include "tests/album/album_fixture.h"

#include "album/piclist_sql.h"
#include "album/shared.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QFile>
#include <QSet>

namespace albumtest {
namespace {

using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;

// The sample family file as the build makes it, opened from a copy.
class SampleFile : public AlbumTest {
protected:
    void SetUp() override
    {
        AlbumTest::SetUp();
        m_path = scratch.file(QStringLiteral("dododiro.kvx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SAMPLE_FILE), m_path));
        ASSERT_TRUE(store::OpenFamilyFile(m_path));
    }
    // Asks the file the session has open, not m_path. A NULL result counts as 0 through toInt().
    static int count(const QString &sql)
    {
        return scalar(store::session().strOpenFamilyFilePath, sql).toInt();
    }

    QString m_path;
};

TEST_F(SampleFile, HoldsTheImportedCatsAndTheirMarkedPictures)
{
    EXPECT_TRUE(ui->prompts().empty());
    EXPECT_EQ(scalar(m_path, QStringLiteral("SELECT GEDCOMFile FROM GenInfo")).toString(),
              QStringLiteral("cats.ged"));
    EXPECT_FALSE(scalar(m_path, QStringLiteral("SELECT ImportDate FROM GenInfo")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Indi")), 14);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Fam")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AlbumTOC")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AlbumTOC WHERE Thumb IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pic2Person")), 14);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pic2Person WHERE PersId = -1")), 1);
}

TEST_F(SampleFile, EveryChildNamesTheFamilyThatListsIt)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Fam2Child")), 9);
    // Compare with the 9 links above: if one child's FAMC named another family, this count would
    // drop to 8.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Fam2Child INNER JOIN Indi ON Indi.Id = "
                                   "Fam2Child.ChildId WHERE Indi.FAMC = Fam2Child.FamId")),
              9);
    EXPECT_EQ(count(QStringLiteral("SELECT FAMC FROM Indi WHERE Id = 3")), 1) << "Whiskers";
}

TEST_F(SampleFile, WhiskersWithHisAncestorsFindsTheirPictures)
{
    {
        // The query row must be stored by update() before BuildPicListSQL runs, because that call
        // gets nothing but the query's name.
        Recordset rst;
        rst.open(QStringLiteral("SELECT * FROM PicListQueries"), store::session().cnnFamilyFile,
                 CursorType::Static, LockType::Optimistic);
        rst.addNew();
        // The defaults go in first, so the three fields set after them keep their values.
        store::SetDefaultQueryFields(rst, QStringLiteral("Whiskers"));
        rst.setValue(QStringLiteral("IndiFilter"), true);
        rst.setValue(QStringLiteral("IndiId"), 3);
        rst.setValue(QStringLiteral("WithAncs"), true);
        rst.update();
    }
    QString name = QStringLiteral("Whiskers");
    const album::PicListSql statement = album::BuildPicListSQL(name);
    Recordset list;
    list.open(statement.sql, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly,
              platform::ado::Source::Text, statement.params);
    // A set ignores the order of the rows and a picture listed twice.
    QSet<int> ids;
    for (; !list.eof(); list.moveNext())
        ids << list.value(QStringLiteral("PicId")).toInt();
    list.close();
    EXPECT_EQ(ids, (QSet<int>{1, 2, 4}));
}

} // namespace
} // namespace albumtest
