/*
 * Checks the catalog by changing tables, columns and indexes through it and then trying the result
 * with SQL, recordsets and a plain SQLite connection. Most rules are tested from more than one
 * side: a refused write is expected to raise a given error number, and a later read shows what is
 * still stored. Several tests rebuild the table or reopen the file in between, because rules on
 * empty text, key case and numbering have to outlive both. The tests on AdoTest each start from an
 * empty family file.
 */
#include "tests/platform/ado/fixture.h"
#include "tests/platform/ado/plain_sqlite.h"

#include <QFile>

namespace adotest {

namespace {

// Tests reach these columns by position, so their order counts: 1 is Title, 2 is PicFilename, 3 is
// PicDescr. Title takes empty text and PicFilename refuses it, which gives one column for each
// side of that rule.
TableDef albumDef()
{
    ColumnDef picId{QStringLiteral("PicId"), DataType::Integer};
    picId.autoIncrement = true;
    return TableDef{QStringLiteral("AlbumTOC"),
                    {picId,
                     {QStringLiteral("Title"), DataType::VarWChar, true},
                     {QStringLiteral("PicFilename"), DataType::VarWChar, false},
                     {QStringLiteral("PicDescr"), DataType::VarWChar, true},
                     {QStringLiteral("Picture"), DataType::LongVarBinary}},
                    {{QStringLiteral("PicId"), QStringLiteral("PicId"), true, true},
                     {QStringLiteral("Title"), QStringLiteral("Title"), false, false}}};
}

// The key is text, so SQLite's integer keys play no part, and Tag and Label stay free for a later
// index and a change of type.
TableDef schemaDef()
{
    return {QStringLiteral("SchemaIndi"),
            {{QStringLiteral("Fact"), DataType::VarWChar},
             {QStringLiteral("Tag"), DataType::VarWChar, true},
             {QStringLiteral("Label"), DataType::VarWChar, true}},
            {{QStringLiteral("Fact"), QStringLiteral("Fact"), true, true}}};
}

} // namespace

TEST(CatalogCreate, RefusesAnExistingFileAndWritesNothing)
{
    testsupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("old.kvf"), "keep me");
    EXPECT_EQ(errorOf([&] { Catalog::createDatabase(path); }), platform::err::DatabaseExists);
    EXPECT_EQ(dir.read(QStringLiteral("old.kvf")), QByteArray("keep me"));
    // The folder "no" does not exist, so the path itself is refused, with another number than for
    // a file that is already there.
    EXPECT_EQ(errorOf([&] { Catalog::createDatabase(dir.file(QStringLiteral("no/where.kvf"))); }),
              platform::err::InvalidPath);
}

TEST_F(AdoTest, TablesKeepColumnOrderKindsAndIndexes)
{
    cat.appendTable(albumDef());
    // SQLite adds sqlite_sequence by itself for an AUTOINCREMENT table; the list of names must
    // leave it out.
    EXPECT_EQ(cat.tableNames(), QStringList{QStringLiteral("AlbumTOC")}) << "sqlite_sequence stays hidden";
    EXPECT_TRUE(cat.hasTable(QStringLiteral("albumtoc")));
    const QList<ColumnDef> columns = cat.table(QStringLiteral("AlbumTOC")).columns();
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[0].name, QStringLiteral("PicId"));
    EXPECT_TRUE(columns[0].autoIncrement);
    EXPECT_EQ(columns[2].name, QStringLiteral("PicFilename"));
    EXPECT_FALSE(columns[2].allowZeroLength);
    EXPECT_TRUE(columns[1].allowZeroLength);
    EXPECT_EQ(columns[4].type, DataType::LongVarBinary);

    const QList<IndexDef> indexes = cat.table(QStringLiteral("AlbumTOC")).indexes();
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_EQ(indexes[0].name, QStringLiteral("PicId"));
    EXPECT_TRUE(indexes[0].primaryKey && indexes[0].unique);
    EXPECT_EQ(indexes[1].name, QStringLiteral("Title"));
    EXPECT_FALSE(indexes[1].primaryKey || indexes[1].unique);

    // Index names are per table: a second table may use the same one.
    cat.appendTable({QStringLiteral("Pic2Person"),
                     {{QStringLiteral("PicId"), DataType::Integer}},
                     {{QStringLiteral("PicId"), QStringLiteral("PicId")}}});
    // SQLite wants index names unique in the whole database, while the catalog promises it per
    // table, so the name read back must be the one given here.
    EXPECT_EQ(cat.table(QStringLiteral("Pic2Person")).indexes().first().name, QStringLiteral("PicId"));
}

TEST_F(AdoTest, ExistingAndMissingTables)
{
    people({{1, "Ann", "x"}});
    // The second people() fails in appendTable, before any insert; the next read shows that the
    // existing table kept its row.
    EXPECT_EQ(errorOf([&] { people(); }), platform::err::TableExists);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")), (QList<Value>{QStringLiteral("Ann")}));
    EXPECT_EQ(errorOf([&] { cat.deleteTable(QStringLiteral("Nowhere")); }), platform::err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { cat.table(QStringLiteral("Nowhere")); }), platform::err::ItemNotFound);
    // A missing table has two numbers: the catalog reports a missing item, opening a recordset
    // reports a missing table.
    EXPECT_EQ(errorOf([&] { open(QStringLiteral("Nowhere")); }), platform::err::TableNotFound);
    cat.deleteTable(QStringLiteral("people"));
    EXPECT_FALSE(cat.hasTable(QStringLiteral("People")));
}

TEST_F(AdoTest, ZeroLengthTextIsRefusedOnEveryPathUnlessAllowed)
{
    cat.appendTable(albumDef());
    EXPECT_EQ(
        errorOf([&] { cnn->execute(QStringLiteral("INSERT INTO AlbumTOC (PicFilename) VALUES ('')")); }),
        platform::err::ZeroLengthString);
    cnn->execute(QStringLiteral("INSERT INTO AlbumTOC (PicFilename, Title) VALUES ('a.jpg', '')"));
    // Null is no zero-length text, so a column that refuses '' still takes it.
    cnn->execute(QStringLiteral("INSERT INTO AlbumTOC (PicFilename) VALUES (NULL)"));
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("UPDATE AlbumTOC SET PicFilename = ''")); }),
              platform::err::ZeroLengthString);

    auto rs = open(QStringLiteral("AlbumTOC"));
    rs->addNew();
    // QString("") is empty but not null, unlike QString(), so this tests empty text and not Null.
    rs->setValue(QStringLiteral("PicFilename"), QString(""));
    EXPECT_EQ(errorOf([&] { rs->update(); }), platform::err::ZeroLengthString);
    EXPECT_EQ(rs->editMode(), EditMode::Add) << "the row stays pending after a failed update";
    rs->cancelUpdate();

    TableRef t = cat.table(QStringLiteral("AlbumTOC"));
    t.setAllowZeroLength(QStringLiteral("PicFilename"), true);
    cnn->execute(QStringLiteral("UPDATE AlbumTOC SET PicFilename = ''"));
    // The first row already holds an empty Title from the insert above. Forbidding empty text must
    // still succeed: the rule stops later writes and does not reject what is stored.
    t.setAllowZeroLength(QStringLiteral("Title"), false);
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("UPDATE AlbumTOC SET Title = ''")); }),
              platform::err::ZeroLengthString);
    // The same TableRef that made the change has to report the new setting.
    EXPECT_FALSE(t.columns()[1].allowZeroLength);
}

TEST_F(AdoTest, AutoIncrementNumbersAreNeverReusedAndRestartWithTheTable)
{
    cat.appendTable(albumDef());
    // Returns the number given to the new row. It is read after update(), so the recordset has to
    // stay on the row it has just added.
    const auto add = [&] {
        auto rs = open(QStringLiteral("AlbumTOC"));
        rs->addNew();
        rs->setValue(QStringLiteral("PicFilename"), QStringLiteral("p.jpg"));
        rs->update();
        return rs->value(QStringLiteral("PicId")).toInt();
    };
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 2);
    // Deletes the highest number on purpose: taking the largest key plus one would give 2 again,
    // but 3 is expected.
    cnn->execute(QStringLiteral("DELETE FROM AlbumTOC WHERE PicId = 2"));
    EXPECT_EQ(add(), 3);
    // A rebuild of the table keeps the count too.
    cat.table(QStringLiteral("AlbumTOC"))
        .changeColumnType(QStringLiteral("PicDescr"), DataType::LongVarWChar);
    // Row 1 alone is left after this, so without the kept count the next number would be 2 instead
    // of 4.
    cnn->execute(QStringLiteral("DELETE FROM AlbumTOC WHERE PicId = 3"));
    EXPECT_EQ(add(), 4);
    auto rs = open(QStringLiteral("AlbumTOC"));
    // The refusal comes from setValue() itself, before any update().
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("PicId"), 9); }), 3164);

    cat.deleteTable(QStringLiteral("AlbumTOC"));
    cat.appendTable(albumDef());
    // Dropping the table drops its count as well, so the new table of the same name starts at 1.
    EXPECT_EQ(add(), 1);
}

TEST_F(AdoTest, DuplicateKeysAreRefusedWithTheEngineNumbers)
{
    cat.appendTable(
        {QStringLiteral("SchemaIndi"),
         {{QStringLiteral("Fact"), DataType::VarWChar}, {QStringLiteral("Tag"), DataType::VarWChar}},
         {{QStringLiteral("Fact"), QStringLiteral("Fact"), true, true}}});
    cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact) VALUES ('_FA1')"));
    auto rs = open(QStringLiteral("SchemaIndi"));
    rs->addNew();
    // Differs from the stored '_FA1' in case alone, which has to count as the same key.
    rs->setValue(QStringLiteral("Fact"), QStringLiteral("_fa1"));
    try {
        rs->update();
        ADD_FAILURE() << "a key that differs in case only was stored";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::DuplicateKey);
        EXPECT_EQ(e.hresult(), platform::err::HResultFail);
    }
    // Gives up the pending row, so the count is that of the one stored row and the next addNew()
    // starts afresh.
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 1);
    rs->addNew();
    // Fact was not set on this new row, so the update would store a Null key.
    EXPECT_EQ(errorOf([&] { rs->update(); }), 3314) << "a key cannot be Null";
}

TEST_F(AdoTest, ColumnsAreAddedDroppedAndRetyped)
{
    cat.appendTable(albumDef());
    // 600 characters make a loss visible: the change of type below has to bring back the whole
    // text.
    cnn->execute(QStringLiteral("INSERT INTO AlbumTOC (Title, PicFilename, PicDescr) VALUES ('t', 'f', ?)"),
                 {QString(600, QLatin1Char('d'))});
    TableRef t = cat.table(QStringLiteral("AlbumTOC"));
    t.appendColumn({QStringLiteral("NamesLeft"), DataType::Boolean});
    EXPECT_EQ(errorOf([&] {
                  // Column names are compared without case, so this is NamesLeft a second time.
                  t.appendColumn({QStringLiteral("nameslEFT"), DataType::Boolean});
              }),
              platform::err::FieldDefinedTwice);
    t.appendColumn({QStringLiteral("Place"), DataType::VarWChar});
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("UPDATE AlbumTOC SET Place = ''")); }),
              platform::err::ZeroLengthString)
        << "a plainly added text column refuses the empty value";
    // The row is older than the column, yet it reads false and not Null.
    EXPECT_EQ(column(QStringLiteral("SELECT NamesLeft FROM AlbumTOC")), (QList<Value>{false}));

    t.changeColumnType(QStringLiteral("PicDescr"), DataType::LongVarWChar);
    EXPECT_EQ(t.columns()[3].type, DataType::LongVarWChar);
    EXPECT_EQ(column(QStringLiteral("SELECT PicDescr FROM AlbumTOC")),
              (QList<Value>{QString(600, QLatin1Char('d'))}));
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("UPDATE AlbumTOC SET PicFilename = ''")); }),
              platform::err::ZeroLengthString)
        << "the rebuild keeps the triggers";
    EXPECT_EQ(t.indexes().size(), 2);

    t.deleteColumn(QStringLiteral("Title"));
    EXPECT_EQ(errorOf([&] { t.deleteColumn(QStringLiteral("Title")); }), platform::err::ItemNotFound);
    // Five columns at first, plus NamesLeft and Place, minus Title, leave six.
    EXPECT_EQ(t.columns().size(), 6);
    EXPECT_EQ(t.indexes().size(), 1) << "the index of a dropped column goes with it";
}

TEST_F(AdoTest, IndexesAreAddedAndDeleted)
{
    people({{1, "Ann", "x"}});
    TableRef t = cat.table(QStringLiteral("People"));
    t.appendIndex({QStringLiteral("Name"), QStringLiteral("Name")});
    // Index names ignore case within a table, so "name" clashes with "Name" although it covers
    // another column.
    EXPECT_EQ(errorOf([&] { t.appendIndex({QStringLiteral("name"), QStringLiteral("Note")}); }), 3375);
    EXPECT_EQ(errorOf([&] {
                  t.appendIndex({QStringLiteral("X"), QStringLiteral("Nothing")});
              }),
              platform::err::ItemNotFound);
    QStringList names;
    for (const IndexDef &index : t.indexes())
        names << index.name;
    EXPECT_EQ(names, (QStringList{"Id", "Name"}));
    // This is the index of the primary key, given in another case; deleting it takes the key off
    // the table.
    t.deleteIndex(QStringLiteral("ID"));
    t.deleteIndex(QStringLiteral("Name"));
    EXPECT_TRUE(t.indexes().isEmpty());
    EXPECT_EQ(errorOf([&] { t.deleteIndex(QStringLiteral("Name")); }), platform::err::ItemNotFound);
    cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (1)")); // no key any more
    // Both rows now have Id 1, so rowid is what puts them in a fixed order. The second row was
    // given no name and reads Null.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People ORDER BY rowid")),
              (QList<Value>{QStringLiteral("Ann"), Value()}));
}

// Runs each kind of change that could write a table or index definition, then reads the file with
// nothing registered.
TEST_F(AdoTest, AnySqliteToolReadsTheFileWhateverTheCatalogDid)
{
    people({{1, "Émile", "x"}, {2, "zoe", "y"}});
    TableRef t = cat.table(QStringLiteral("People"));
    t.appendIndex({QStringLiteral("Name"), QStringLiteral("Name")});
    t.appendColumn({QStringLiteral("Place"), DataType::VarWChar, true});
    t.changeColumnType(QStringLiteral("Note"), DataType::VarWChar);
    cat.appendTable(schemaDef());
    cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact, Tag) VALUES ('_FA1', 'EVEN')"));
    // Closed first, so that the plain connection reads what is in the file without the catalog's
    // connection still open on it.
    cnn->close();

    const plainsqlite::PlainConnection plain(dir.file(QStringLiteral("family.kvf")));
    EXPECT_EQ(plain.run(QStringLiteral("PRAGMA integrity_check")).rows, QStringList{"ok"});
    // A definition naming KVTEXT would fail in a tool that does not know this collation.
    EXPECT_EQ(plain.run(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%KVTEXT%'")).rows,
              QStringList{"0"});
    // Sorting makes SQLite look up the collation of both text columns. The order is not compared,
    // since plain SQLite sorts by bytes and puts 'zoe' before 'Émile'.
    const plainsqlite::Answer ordered =
        plain.run(QStringLiteral("SELECT Id FROM People ORDER BY Name, Note"));
    EXPECT_EQ(ordered.error, QString());
    EXPECT_EQ(ordered.rows.size(), 2);
    EXPECT_EQ(plain.run(QStringLiteral("SELECT Id FROM People WHERE Name = 'zoe'")).rows, QStringList{"2"});
    EXPECT_EQ(plain.run(QStringLiteral("SELECT Tag FROM SchemaIndi WHERE Fact = '_FA1' ORDER BY Fact")).rows,
              QStringList{"EVEN"});
}

TEST_F(AdoTest, UniqueTextKeysIgnoreCaseOnEveryWritePath)
{
    cat.appendTable(schemaDef());
    // The Ä matters: SQLite's own NOCASE folds ASCII letters only and would let '_fä1' stand
    // beside '_FÄ1'.
    cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact, Tag) VALUES ('_FÄ1', 'a'), ('_FA2', 'b')"));
    const auto insert = [&](const char *fact) {
        return errorOf([&] {
            cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact) VALUES (?)"),
                         {QString::fromUtf8(fact)});
        });
    };
    const auto rename = [&](const char *from, const char *to) {
        return errorOf([&] {
            cnn->execute(QStringLiteral("UPDATE SchemaIndi SET Fact = ? WHERE Fact = ?"),
                         {QString::fromUtf8(to), QString::fromUtf8(from)});
        });
    };
    // Expects the keys '_FÄ1' and '_FA2' and leaves them as they were, by renaming back and
    // deleting '_fa3'. That is why it can run again after each change to the file or table.
    const auto expectKeysHold = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(insert("_fä1"), platform::err::DuplicateKey);
        EXPECT_EQ(insert("_FÄ1"), platform::err::DuplicateKey);
        EXPECT_EQ(rename("_FA2", "_fä1"), platform::err::DuplicateKey);
        // The row must not be taken for a duplicate of itself when its old and new keys differ in
        // case alone.
        EXPECT_EQ(rename("_FÄ1", "_fä1"), 0) << "a key may change its own case";
        EXPECT_EQ(rename("_fä1", "_FÄ1"), 0);
        EXPECT_EQ(insert("_fa3"), 0);
        cnn->execute(QStringLiteral("DELETE FROM SchemaIndi WHERE Fact = '_fa3'"));
    };
    expectKeysHold("new table");
    // A new connection has to enforce the keys too, not just the one that made the table.
    cnn->close();
    cnn->open(dir.file(QStringLiteral("family.kvf")));
    expectKeysHold("opened again");
    // Changes a column that is not part of the key, since any change of type rebuilds the table
    // and the key rule must come through it.
    cat.table(QStringLiteral("SchemaIndi")).changeColumnType(QStringLiteral("Label"), DataType::LongVarWChar);
    expectKeysHold("table rebuilt");

    TableRef t = cat.table(QStringLiteral("SchemaIndi"));
    t.appendIndex({QStringLiteral("Tag"), QStringLiteral("Tag"), true});
    // Fact is new here, so the clash is in Tag: 'A' against the stored 'a'.
    EXPECT_EQ(errorOf([&] {
                  cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact, Tag) VALUES ('_FA4', 'A')"));
              }),
              platform::err::DuplicateKey);
    t.deleteIndex(QStringLiteral("Tag"));
    // The same insert goes through once the index is deleted, so its check on case has to go with
    // it.
    EXPECT_EQ(errorOf([&] {
                  cnn->execute(QStringLiteral("INSERT INTO SchemaIndi (Fact, Tag) VALUES ('_FA4', 'A')"));
              }),
              0);
}

TEST_F(AdoTest, FilesThatDeclareTheCollationStillWork)
{
    // As family files were made before their text columns lost the collation.
    cnn->execute(
        QStringLiteral("CREATE TABLE Old (Id INT NOT NULL, Name VARCHAR COLLATE KVTEXT, PRIMARY KEY(Id)); "
                       "CREATE UNIQUE INDEX \"Old__Name\" ON Old(Name); "
                       "INSERT INTO Old VALUES (1, 'ärger'), (2, 'Zed'), (3, 'émile')"));
    cnn->close();
    cnn->open(dir.file(QStringLiteral("family.kvf")));
    // The check has to compare the entries of the index on Name, which needs KVTEXT registered on
    // the reopened connection.
    EXPECT_EQ(column(QStringLiteral("PRAGMA integrity_check")), QList<Value>{QStringLiteral("ok")});
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM Old WHERE Name = 'ÄRGER'")), QList<Value>{1});
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM Old WHERE Name = 'ÉMILE' COLLATE KVTEXT")),
              QList<Value>{3});
    // The order shows how KVTEXT sorts: 'Zed' comes before 'ärger' and 'émile', so accented
    // letters follow z and are not filed under a and e.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM Old ORDER BY Name COLLATE KVTEXT")),
              (QList<Value>{2, 1, 3}));
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("INSERT INTO Old VALUES (4, 'ZED')")); }),
              platform::err::DuplicateKey);
    EXPECT_EQ(cat.table(QStringLiteral("Old")).columns().at(1).type, DataType::VarWChar);
    auto rs = open(QStringLiteral("Old"));
    // find() has to ignore case beyond ASCII as well, to reach 'émile' from 'ÉMILE'.
    EXPECT_TRUE(rs->find(QStringLiteral("Name = 'ÉMILE'")));
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Émile"));
    rs->update();
    // Looked up by Id, because a match on the name ignores case and would not show whether the new
    // spelling was stored.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Old WHERE Id = 3")),
              QList<Value>{QStringLiteral("Émile")});
}

} // namespace adotest
