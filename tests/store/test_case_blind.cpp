// A family file any SQLite tool reads, while the program's own sorts,
// searches and keys ignore case for every letter, in new files and in
// files made before their columns lost the collation.

#include "tests/store/store_fixture.h"

#include "platform/app/error.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/name_index.h"
#include "tests/platform/ado/plain_sqlite.h"

namespace storetest {
namespace {

using platform::ado::Connection;
using platform::ado::Recordset;

using CaseBlindTest = StoreTest;

// Pairs of surnames that differ only in the case of accented or Cyrillic letters. SQLite's
// built-in NOCASE folds ASCII letters alone and would keep these pairs apart. The given names
// differ within each pair, so the order inside a pair can be told.
void addPeople()
{
    store::session().cnnFamilyFile->execute(
        QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName) VALUES (1, 'émile', 'Zoë'), "
                       "(2, 'ÉMILE', 'anna'), (3, 'Ärger', 'b'), (4, 'ärger', 'A'), (5, 'БОРИС', 'x'), "
                       "(6, 'борис', 'Y'), (7, 'Zander', 'q')"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("INSERT INTO SchemaIndi (Fact, Tag, Label) VALUES ('_FA1', 'EVEN', 'Éclair')"));
}

// Declares the collation on every text column, as the program once did, and
// rebuilds the indexes in its order.
void declareTheCollationAsBefore(const QString &path)
{
    auto cnn = Connection::create();
    cnn->open(path);
    // SQLite refuses changes to sqlite_master without this. Only the declarations are rewritten
    // here; the stored rows and the index entries stay as they are.
    cnn->execute(QStringLiteral("PRAGMA writable_schema = ON"));
    cnn->execute(QStringLiteral("UPDATE sqlite_master SET sql = replace(replace(sql, ' VARCHAR', "
                                "' VARCHAR COLLATE KVTEXT'), ' LONGTEXT', ' LONGTEXT COLLATE KVTEXT') "
                                "WHERE type = 'table'"));
    cnn->execute(QStringLiteral("PRAGMA writable_schema = OFF"));
    cnn->close();
    // A new connection reads the altered declarations. REINDEX must come after that, as it sorts
    // by the collation the columns now declare; without it the indexes would still be in their old
    // order.
    cnn->open(path);
    cnn->execute(QStringLiteral("REINDEX"));
    cnn->close();
}

// Gives the ids in the order of the name index, which has to be open. The walk leaves the
// recordset past its last row.
QList<int> nameIndexIds()
{
    QList<int> ids;
    for (store::session().rstIndex->moveFirst(); !store::session().rstIndex->eof();
         store::session().rstIndex->moveNext())
        ids << store::session().rstIndex->value(QStringLiteral("Id")).toInt();
    return ids;
}

// Searches from the first row, so the result is the first match in index order. 0 means no match,
// as the people here are numbered from 1.
int foundId(store::NamePattern pattern, const QString &text)
{
    store::session().rstIndex->moveFirst();
    if (!store::session().rstIndex->find(store::FullNameCriterion(pattern, text)))
        return 0;
    return store::session().rstIndex->value(QStringLiteral("Id")).toInt();
}

// Reads the file through a plain SQLite connection that lacks the program's collation. If a column
// still declared it, sorting or comparing by that column would end in an error, so each text
// column of each table is tried both ways.
TEST_F(CaseBlindTest, AnySqliteToolReadsANewFamilyFile)
{
    const QString path = newFamilyFile();
    addPeople();
    // The program's connection is closed first, so the plain one reads a finished file.
    store::session().cnnFamilyFile->close();

    const plainsqlite::PlainConnection plain(path);
    EXPECT_EQ(plain.run(QStringLiteral("PRAGMA integrity_check")).rows, QStringList{"ok"});
    EXPECT_EQ(plain.run(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE '%KVTEXT%'")).rows,
              QStringList());
    const QStringList tables =
        plain
            .run(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))
            .rows;
    // The loop below checks only the tables found here, so their number is settled first.
    ASSERT_EQ(tables.size(), 16);
    QStringList withText;
    for (const QString &table : tables) {
        const QStringList columns =
            plain
                .run(QStringLiteral(
                         "SELECT name FROM pragma_table_info('%1') WHERE type IN ('VARCHAR', 'LONGTEXT')")
                         .arg(table))
                .rows;
        if (!columns.isEmpty())
            withText << table;
        const QString count =
            plain.run(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).rows.value(0);
        for (const QString &column : columns) {
            SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
            const plainsqlite::Answer ordered =
                plain.run(QStringLiteral("SELECT count(*) FROM (SELECT * FROM \"%1\" ORDER BY \"%2\")")
                              .arg(table, column));
            EXPECT_EQ(ordered.error, QString());
            // The sorted query must also return as many rows as the table holds.
            EXPECT_EQ(ordered.rows, QStringList{count});
            const plainsqlite::Answer where = plain.run(
                QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = 'x'").arg(table, column));
            EXPECT_EQ(where.error, QString());
        }
    }
    EXPECT_EQ(withText.size(), 14) << "all but Spouse2Fam and UniqueIds hold text";
    // Without the collation the comparison is exact: id 4 is found, and id 3, spelled with a
    // capital, is not.
    EXPECT_EQ(plain.run(QStringLiteral("SELECT Id FROM Indi WHERE Surname = 'ärger'")).rows,
              QStringList{"4"});
    EXPECT_EQ(plain.run(QStringLiteral("SELECT Label FROM SchemaIndi WHERE Fact = '_FA1'")).rows,
              QStringList{"Éclair"});
}

// Runs the same checks on a new file and on one whose columns declare the collation, as both must
// behave alike in the program.
TEST_F(CaseBlindTest, TheProgramsSortsSearchesAndKeysIgnoreCaseForEveryLetter)
{
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "a file made before" : "a new file");
        const QString path =
            newFamilyFile(madeBefore ? QStringLiteral("before.kvx") : QStringLiteral("new.kvx"));
        addPeople();
        if (madeBefore) {
            store::session().cnnFamilyFile->close();
            declareTheCollationAsBefore(path);
            // A connection that does not know the collation cannot check such a file and reports
            // an error. The program's own connection, below, finds the same file in order.
            EXPECT_NE(plainsqlite::PlainConnection(path).run(QStringLiteral("PRAGMA integrity_check")).error,
                      QString())
                << "the stock tools fail on such a file";
            ASSERT_TRUE(store::OpenFamilyFile(path));
            Recordset check;
            check.open(QStringLiteral("PRAGMA integrity_check"), store::session().cnnFamilyFile);
            EXPECT_EQ(check.field(0).value().toString(), QStringLiteral("ok"));
        }

        ASSERT_TRUE(store::OpenNameIndex());
        // Surnames compare without case and given names settle ties, so 4 (A) precedes 3 (b), and
        // 2 (anna) precedes 1 (Zoë). Accents still count: ä comes after z and before é, and the
        // Cyrillic names come last.
        EXPECT_EQ(nameIndexIds(), (QList<int>{7, 4, 3, 2, 1, 5, 6}));
        // The searched text is the surname, a comma, two spaces and the given name. The given name
        // decides between the paired surnames: a finds 4 and not 3.
        EXPECT_EQ(foundId(store::NamePattern::StartsWith, QStringLiteral("ÉMILE,  ZOË")), 1);
        EXPECT_EQ(foundId(store::NamePattern::StartsWith, QStringLiteral("ÄRGER,  a")), 4);
        EXPECT_EQ(foundId(store::NamePattern::Contains, QStringLiteral("ОРИС,  y")), 6);
        // Closed before the family file, and opened anew for the file of the next pass.
        store::CloseNameIndex();

        int refused = 0;
        try {
            // addPeople stored the key as '_FA1', so this one differs in case only and must be
            // refused as a duplicate. If it were accepted, refused would stay 0.
            store::session().cnnFamilyFile->execute(
                QStringLiteral("INSERT INTO SchemaIndi (Fact) VALUES ('_fa1')"));
        } catch (const platform::Error &e) {
            refused = e.number();
        }
        EXPECT_EQ(refused, platform::err::DuplicateKey);
        store::session().cnnFamilyFile->close();
    }
}

} // namespace
} // namespace storetest
