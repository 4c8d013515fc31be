/*
 * Runs a database connection against real files in a scratch folder and checks what it returns,
 * which error numbers it throws and what it leaves on the disk. Most tests start from the
 * fixture's open connection cnn on family.kvf, fill the People table with people(), act through
 * cnn and read the outcome back with column(), while errorOf() gives the number of the error a
 * call throws. The later tests turn to backups, a full disk, and links or journals that belong to
 * another user. Tests that must hand files to other users need root and skip themselves otherwise.
 */
#include "tests/platform/ado/fixture.h"
#include "tests/support/folder_syncs.h"
#include "tests/support/other_user.h"
#include "platform/app/runtime_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <unistd.h>

namespace adotest {

// Needs no fixture, because each case starts from a connection that was never open. A refusal is
// checked three ways: by its number, by the connection staying closed and by the disk staying as
// it was.
TEST(ConnectionOpen, RefusesWhatIsNotAnExistingDatabase)
{
    testsupport::ScratchDir dir;
    const QString text = dir.write(QStringLiteral("notes.kvf"), QByteArray(4096, 'x'));
    // SQLite itself takes an empty file for a new, empty database, so this refusal has to come
    // from the connection's own check.
    const QString empty = dir.write(QStringLiteral("empty.kvf"), QByteArray());
    // The number tells a missing file from a missing folder: missing.kvf in an existing folder is
    // FileNotFound, while a path through no/such/folder is InvalidPath, as is a path that is
    // itself a folder.
    struct Case {
        QString path;
        int number;
    } cases[] = {
        {dir.file(QStringLiteral("missing.kvf")), platform::err::FileNotFound},
        {dir.file(QStringLiteral("no/such/folder/a.kvf")), platform::err::InvalidPath},
        {text, platform::err::NotADatabase},
        {empty, platform::err::NotADatabase},
        {dir.path(), platform::err::InvalidPath},
    };
    for (const Case &c : cases) {
        auto cnn = Connection::create();
        try {
            cnn->open(c.path);
            ADD_FAILURE() << c.path.toStdString() << " opened";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
            if (c.number == platform::err::NotADatabase) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("not a database")));
            }
        }
        EXPECT_FALSE(cnn->isOpen());
    }
    // SQLite's default way of opening creates a missing file, so a plain pass-through to the
    // engine would fail here.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.kvf")))) << "open must not create a file";
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "open must not write into what it refuses";
}

TEST_F(AdoTest, CloseClosesEveryRecordsetAndReopens)
{
    people({{1, "Ann", "x"}});
    Recordset rs;
    QStringList lines;
    // The listener is added before the first open and to rs alone, so the lines collected cover
    // the open, the clone and the close as rs reports them.
    Log log(QStringLiteral("a"));
    log.lines = &lines;
    rs.addListener(&log);
    rs.open(QStringLiteral("People"), cnn, CursorType::Static, LockType::Optimistic, Source::Table);
    auto clone = rs.clone();
    cnn->close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_FALSE(clone->isOpen());
    // Two resets in all are expected from opening, cloning and closing. A third would mean that
    // the clone or the close notified rs once more than it should.
    EXPECT_EQ(lines, (QStringList{"a reset", "a reset"}));
    EXPECT_EQ(errorOf([&] { rs.moveFirst(); }), platform::err::ObjectClosed);

    // The same Connection and Recordset objects are used again after the close, so closing must
    // leave both in a state from which open works.
    cnn->open(dir.file(QStringLiteral("family.kvf")));
    // A second open is refused even for the file that is already open; the caller has to close
    // first.
    EXPECT_EQ(errorOf([&] { cnn->open(dir.file(QStringLiteral("family.kvf"))); }), platform::err::ObjectOpen);
    rs.open(QStringLiteral("People"), cnn, CursorType::Static, LockType::Optimistic, Source::Table);
    EXPECT_EQ(rs.recordCount(), 1);
    // The recordset follows the same rule as the connection: an open one is not silently closed
    // and opened anew.
    EXPECT_EQ(errorOf([&] { rs.open(QStringLiteral("People"), cnn); }), platform::err::ObjectOpen);
}

TEST_F(AdoTest, ExecuteBindsParametersAndCountsRows)
{
    people({{1, "Ann", "x"}, {2, "Bob", "y"}, {3, "O'Hara", "z"}});
    // The returned count is the number of rows changed: Id >= 2 matches Bob and O'Hara, hence 2.
    EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE People SET Living = 1 WHERE Id >= ?"), {2}), 2);
    // The bound value needs no doubling of its apostrophe, and KVTEXT ignores case, so o'hara
    // finds O'Hara.
    EXPECT_EQ(cnn->execute(QStringLiteral("DELETE FROM People WHERE Name = ? COLLATE KVTEXT"),
                           {QStringLiteral("o'hara")}),
              1);
    // A missing table and a missing column reach the caller under different numbers, though both
    // are mistakes in the SQL text.
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("SELECT * FROM Nowhere")); }),
              platform::err::TableNotFound);
    EXPECT_EQ(errorOf([&] { cnn->execute(QStringLiteral("SELECT Nobody FROM People")); }),
              platform::err::ItemNotFound);
}

TEST_F(AdoTest, ExecuteGivesEveryStatementItsOwnParameters)
{
    people({{1, "Ann", "x"}, {2, "Bob", "y"}});
    // The values are dealt out in order across the statements: the UPDATE takes Anna and 1, the
    // DELETE takes 2. The result covers both statements, one row updated and one deleted.
    EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE People SET Name = ? WHERE Id = ?; "
                                          "DELETE FROM People WHERE Id = ?;"),
                           {QStringLiteral("Anna"), 1, 2}),
              2);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")), (QList<Value>{QStringLiteral("Anna")}));

    // A count that does not fit the places is refused, and nothing of it stays.
    const struct {
        const char *sql;
        QList<Value> params;
    } misfits[] = {
        {"UPDATE People SET Name = 'x' WHERE Id = ?", {}},
        {"UPDATE People SET Name = 'x' WHERE Id = ?", {1, 2}},
        {"UPDATE People SET Name = 'x'", {1}},
        {"UPDATE People SET Name = ? WHERE Id = 1; UPDATE People SET Name = ? WHERE Id = 1",
         {QStringLiteral("x")}},
    };
    for (const auto &misfit : misfits) {
        SCOPED_TRACE(misfit.sql);
        // Too few values, too many, and values where there is no place are refused alike with
        // 3061.
        EXPECT_EQ(errorOf([&] { cnn->execute(QString::fromLatin1(misfit.sql), misfit.params); }), 3061);
        // This matters most for the last case: its first UPDATE does get its value x and could run
        // alone, yet the name must still be Anna after the second one comes up short.
        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")), (QList<Value>{QStringLiteral("Anna")}));
    }
}

TEST_F(AdoTest, ExecuteRunsAKeptStatementAgainWithNewValues)
{
    people();
    // One text is passed to each run below, so that a statement kept from an earlier run can be
    // used again.
    const QString insert = QStringLiteral("INSERT INTO People (Id, Name) VALUES (?, ?)");
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(cnn->execute(insert, {id, QStringLiteral("P%1").arg(id)}), 1);
    // A failure leaves the kept statement fit for the next run.
    EXPECT_EQ(errorOf([&] {
                  // Id 1 exists from the loop, so this run fails on the key after its values are
                  // bound.
                  cnn->execute(insert, {1, QStringLiteral("again")});
              }),
              platform::err::DuplicateKey);
    // The empty Value must be stored as null. Were the binding of the failed run left in place,
    // the name would read "again" here.
    EXPECT_EQ(cnn->execute(insert, {4, Value()}), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People ORDER BY Id")),
              (QList<Value>{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), Value()}));

    // It follows the table when the table is made again.
    cat.deleteTable(QStringLiteral("People"));
    // A kept statement must not hide that its table is gone: the run reports the missing table as
    // a fresh statement would.
    EXPECT_EQ(errorOf([&] {
                  cnn->execute(insert, {5, QStringLiteral("gone")});
              }),
              platform::err::TableNotFound);
    people();
    EXPECT_EQ(cnn->execute(insert, {6, QStringLiteral("new")}), 1);
    // The table made again starts empty and the insert of 5 was refused, so 6 is the one row.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People")), (QList<Value>{6}));
}

TEST_F(AdoTest, TransactionsCommitAndRollBack)
{
    people();
    cnn->beginTrans();
    EXPECT_TRUE(cnn->inTransaction());
    cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (1)"));
    cnn->rollbackTrans();
    // The insert ran without error inside the transaction, so an empty table here is the work of
    // the rollback.
    EXPECT_TRUE(column(QStringLiteral("SELECT Id FROM People")).isEmpty());
    cnn->beginTrans();
    cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (2)"));
    cnn->commitTrans();
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People")), (QList<Value>{2}));
    // Committing without an open transaction must fail; which number it gives is left open.
    EXPECT_NE(errorOf([&] { cnn->commitTrans(); }), 0);
}

// Work handed to beforeCommit is held back until commitTrans, which runs it inside the
// transaction, so it is committed or rolled back together with the statements already executed.
TEST_F(AdoTest, WorkBeforeACommitIsPartOfItsTransaction)
{
    people();
    const auto insert = [&](int id) {
        // The id is captured by value because the returned function runs at the commit, long after
        // insert() has returned.
        return [this, id] { cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (?)"), {id}); };
    };
    const auto ids = [&] { return column(QStringLiteral("SELECT Id FROM People ORDER BY rowid")); };
    EXPECT_EQ(errorOf([&] { cnn->beforeCommit(insert(9)); }), 3034) << "no transaction to wait for";

    cnn->beginTrans();
    cnn->beforeCommit(insert(2));
    cnn->beforeCommit(insert(3));
    cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (1)"));
    // Only the direct insert is visible so far; 2 and 3 are still waiting although they were
    // registered before it.
    EXPECT_EQ(ids(), (QList<Value>{1}));
    cnn->commitTrans();
    EXPECT_EQ(ids(), (QList<Value>{1, 2, 3}));

    cnn->beginTrans();
    cnn->beforeCommit(insert(4));
    cnn->rollbackTrans();
    // An empty transaction shows whether the waiting list outlived the rollback: if it had, this
    // commit would insert 4.
    cnn->beginTrans();
    cnn->commitTrans();
    EXPECT_EQ(ids(), (QList<Value>{1, 2, 3})) << "the rolled back transaction's work is forgotten";

    cnn->beginTrans();
    cnn->execute(QStringLiteral("INSERT INTO People (Id) VALUES (5)"));
    // Id 1 is already in the table, so this work is accepted now and fails only when the commit
    // runs it.
    cnn->beforeCommit(insert(1));
    EXPECT_EQ(errorOf([&] { cnn->commitTrans(); }), 3022);
    EXPECT_TRUE(cnn->inTransaction()) << "nothing is committed when the work fails";
    // After a failed commit the caller still owns the transaction and must end it. The rollback
    // removes 5, which had been inserted before the work failed.
    cnn->rollbackTrans();
    EXPECT_EQ(ids(), (QList<Value>{1, 2, 3}));
}

TEST_F(AdoTest, BackupCopiesTheOpenFileButNeverOntoItself)
{
    people({{1, "Ann", "x"}});
    const QString copy = dir.file(QStringLiteral("copy.kvf"));
    // The target exists and is no database, so the backup must replace it as a whole rather than
    // open it and write into it.
    dir.write(QStringLiteral("copy.kvf"), "an older file in the way");
    cnn->backupTo(copy);
    auto other = Connection::create();
    other->open(copy);
    Recordset rs;
    rs.open(QStringLiteral("People"), other, CursorType::Static, LockType::ReadOnly, Source::Table);
    EXPECT_EQ(rs.value(QStringLiteral("Name")), Value(QStringLiteral("Ann")));

    // The bytes are taken before the refused backups and compared after them, since a copy onto
    // itself could damage the file before it reports an error.
    const QByteArray before = dir.read(QStringLiteral("family.kvf"));
    EXPECT_EQ(errorOf([&] { cnn->backupTo(dir.file(QStringLiteral("family.kvf"))); }), 3045);
    // The same file spelled differently: comparing the path texts would not find it.
    EXPECT_EQ(errorOf([&] { cnn->backupTo(dir.path() + QStringLiteral("/./family.kvf")); }), 3045);
    // Another name of the same file is the file itself.
    const QString hard = dir.file(QStringLiteral("hard.kvf"));
    // A hard link has a path of its own even after links are resolved, so the two names can be
    // matched only by the identity of the file.
    ASSERT_EQ(::link(QFile::encodeName(dir.file(QStringLiteral("family.kvf"))).constData(),
                     QFile::encodeName(hard).constData()),
              0);
    EXPECT_EQ(errorOf([&] { cnn->backupTo(hard); }), 3045);
    const QString linked = dir.file(QStringLiteral("linked"));
    // This link leads to the scratch folder itself, so linked/family.kvf reaches the open file
    // through a folder that is a link.
    ASSERT_TRUE(QFile::link(dir.path(), linked));
    EXPECT_EQ(errorOf([&] { cnn->backupTo(linked + QStringLiteral("/family.kvf")); }), 3045);
    // A linked folder on the way is no reason to refuse. Only the target being the open file is,
    // so another name in the same folder works.
    cnn->backupTo(linked + QStringLiteral("/second.kvf"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("second.kvf"))).isFile());
    EXPECT_EQ(dir.read(QStringLiteral("family.kvf")), before);
    EXPECT_EQ(errorOf([&] { cnn->backupTo(dir.file(QStringLiteral("none/x.kvf"))); }),
              platform::err::InvalidPath);
}

// A backup, a copy made as a new file and one replacing an older file are
// on the disk under their names when they return: the folder is flushed
// once the name is made.
TEST_F(AdoTest, ACopyIsOnTheDiskUnderItsNameWhenItReturns)
{
    people({{1, "Ann", "x"}});
    const QString older = dir.write(QStringLiteral("older.kvf"), "an older file in the way");
    // Each entry pairs a target with the call that makes it: a backup to a free name, a backup
    // over an older file, and copyToNew to a free name.
    const std::pair<QString, std::function<void(const QString &)>> copies[] = {
        {dir.file(QStringLiteral("backup.kvf")), [&](const QString &path) { cnn->backupTo(path); }},
        {older, [&](const QString &path) { cnn->backupTo(path); }},
        {dir.file(QStringLiteral("new.kvf")), [&](const QString &path) { cnn->copyToNew(path); }},
    };
    for (const auto &[path, copy] : copies) {
        SCOPED_TRACE(path.toStdString());
        // The watch has to exist before the copy starts, or the flush of the folder could pass
        // unseen.
        const testsupport::FolderSyncWatch watch(path);
        copy(path);
        EXPECT_TRUE(watch.syncedUnderItsName());
    }
}

// The error of a full disk names the file whose disk it is, whether the
// file cannot grow or the disk has no room for its journal or a copy.
TEST_F(AdoTest, AFullDiskIsSaidWithTheFileWhoseDiskItIs)
{
    people({{1, "Ann", "x"}});
    // Number and text are returned together so that one comparison checks both. A call that
    // succeeds gives 0 and "no failure", which matches none of the expected pairs.
    const auto failure = [](const std::function<void()> &call) -> std::pair<int, QString> {
        try {
            call();
        } catch (const platform::Error &e) {
            return {e.number(), e.description()};
        }
        return {0, QStringLiteral("no failure")};
    };
    // The expected text holds the canonical path, which Qt gives as an empty string for a file
    // that does not exist, so the file must be there when this is called.
    const auto full = [](const QString &path) {
        return QStringLiteral("The disk that holds the family file ") + QFileInfo(path).canonicalFilePath() +
               QStringLiteral(" is full.");
    };
    // A note of 65536 letters does not fit the free space of a small database, so writing it
    // forces the file to grow.
    const QString note(64 * 1024, u'n');
    // The connection is held by value in the returned function, so it stays alive for as long as
    // the function does.
    const auto growing = [&](const std::shared_ptr<Connection> &connection) {
        return
            [connection, note] { connection->execute(QStringLiteral("UPDATE People SET Note = ?"), {note}); };
    };

    Recordset pages;
    pages.open(QStringLiteral("PRAGMA page_count"), cnn, CursorType::Static, LockType::ReadOnly,
               Source::Text);
    // The limit is set to the pages the file has now. The next page needed then fails as on a full
    // disk, without one having to be filled.
    cnn->execute(
        QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(QStringLiteral("page_count")).toInt()));
    pages.close();
    EXPECT_EQ(failure(growing(cnn)),
              std::make_pair(platform::err::DiskFull, full(dir.file(QStringLiteral("family.kvf")))));
    cnn->beginTrans();
    EXPECT_EQ(failure(growing(cnn)).first, platform::err::DiskFull) << "inside a transaction too";
    // SQLite may roll a transaction back by itself when the disk is full, and a rollback with none
    // open could fail, so the state is asked first.
    if (cnn->inTransaction())
        cnn->rollbackTrans();
    // The limit is raised again because the update below has to make the file grow.
    cnn->execute(QStringLiteral("PRAGMA max_page_count = 1073741823"));

    // The checks above need no special disk, so they have already run when a machine that cannot
    // mount one skips the rest.
    const testsupport::SmallDisk disk(dir.file(QStringLiteral("small")), 64);
    if (!disk.ok())
        GTEST_SKIP() << "this machine does not let a test mount a small disk";
    // With the long note stored, the family file is too large to be copied to the small disk.
    cnn->execute(QStringLiteral("UPDATE People SET Note = ?"), {note});
    const QString copy = disk.path() + QStringLiteral("/copy.kvf");
    // The text names the target of the copy, since it is that disk which is full and not the one
    // holding the family file.
    EXPECT_EQ(
        failure([&] { cnn->backupTo(copy); }),
        std::make_pair(platform::err::DiskFull,
                       QStringLiteral("Could not copy the family file to '%1': the disk that holds it is "
                                      "full.")
                           .arg(copy)));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no part left";

    // A family file on the small disk, the disk then filled: the journal
    // finds no room.
    const QString small = disk.path() + QStringLiteral("/small.kvf");
    // The database and its row are made while there is still room, so that the later failure comes
    // from the update alone.
    auto onDisk = Catalog::createDatabase(small);
    onDisk->execute(QStringLiteral("CREATE TABLE People (Id INTEGER PRIMARY KEY, Note TEXT)"));
    onDisk->execute(QStringLiteral("INSERT INTO People (Id, Note) VALUES (1, 'x')"));
    QFile filler(disk.path() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers what is written, so each block is flushed at once; the loop ends on the first
    // write or flush that fails for lack of room.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    EXPECT_EQ(failure(growing(onDisk)), std::make_pair(platform::err::DiskFull, full(small)));
    onDisk->close();
}

TEST_F(AdoTest, SqlTextIgnoresCaseForAllLetters)
{
    // SQLite's own NOCASE and LIKE fold only the letters A to Z. The names with Ä and É therefore
    // show that the connection brings its own folding.
    people({{1, "äpfel", "x"}, {2, "Äpfel", "y"}, {3, "Zoe", "z"}, {4, "adam", "w"}, {5, "ÉLODIE", "v"}});
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name = ? COLLATE KVTEXT"),
                     {QStringLiteral("ÄPFEL")}),
              (QList<Value>{1, 2}));
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name LIKE ?"), {QStringLiteral("äp%")}),
              (QList<Value>{1, 2}));
    // LIKE folds the same letters, and the wildcard stands for one letter, here the D of ÉLODIE.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name LIKE 'élo_ie'")), (QList<Value>{5}));
    // After folding, letters outside A to Z come behind z: adam, Zoe, the two spellings of äpfel,
    // then ÉLODIE. The two equal names are put in order by Id.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People ORDER BY Name COLLATE KVTEXT, Id")),
              (QList<Value>{4, 3, 1, 2, 5}));
    // The groups come in the same order, and both spellings of äpfel fall into one, giving the 2
    // in third place.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM People GROUP BY Name COLLATE KVTEXT "
                                    "ORDER BY Name COLLATE KVTEXT")),
              (QList<Value>{qint64(1), qint64(1), qint64(2), qint64(1)}));
}

TEST_F(AdoTest, SqlTextOrderFoldsEveryLetterWhereverTheTextsDiffer)
{
    // The order is -1, 0 or 1 for a before, equal to or after b. The pairs differ at the start, in
    // the middle or by length alone: xÄa comes before xäb because Ä and ä are equal and the last
    // letter decides, and ab before abÄ because it ends first.
    struct Case {
        const char *a;
        const char *b;
        qint64 order;
    } cases[] = {
        {"abc", "ABD", -1},    {"abd", "ABC", 1},     {"Zoe", "zoë", -1}, {"zoë", "ZOË", 0},
        {"Ärger", "arger", 1}, {"ab", "abÄ", -1},     {"abÄ", "ab", 1},   {"xÄa", "xäb", -1},
        {"\u212Ab", "ka", 1},  {"ka", "\u212Ab", -1}, {"ab", "AB", 0},    {"", "a", -1},
        {"Ämil", "ÄMIK", 1},   {"Émile", "émile", 0}, {"Öa", "Ö", 1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        // The query needs no table and turns the comparison into a number. Each question mark
        // takes a value of its own, hence a and b twice, and the collation after the second
        // operand rules the whole comparison.
        EXPECT_EQ(column(QStringLiteral("SELECT CASE WHEN ? = ? COLLATE KVTEXT THEN 0 "
                                        "WHEN ? < ? COLLATE KVTEXT THEN -1 ELSE 1 END"),
                         {a, b, a, b}),
                  (QList<Value>{c.order}))
            << c.a << " vs " << c.b;
    }
}

TEST_F(AdoTest, LikeKeepsWildcardsOfTheTextLiteralWithEscape)
{
    people({{1, "100%", "x"}, {2, "1000", "y"}, {3, "a_b", "z"}, {4, "axb", "w"}});
    // The SQL text holds a single backslash as the escape sign. The pattern 100\% thus asks for a
    // real percent sign and leaves out 1000.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name LIKE ? ESCAPE '\\' ORDER BY Id"),
                     {QStringLiteral("100\\%")}),
              (QList<Value>{1}));
    // The pattern mixes both kinds: the escaped underscore must be in the text, while the last
    // percent sign is still a wildcard. a_b matches with its case ignored, axb does not.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name LIKE ? ESCAPE '!' ORDER BY Id"),
                     {QStringLiteral("A!_%")}),
              (QList<Value>{3}));
    // Without an escape the underscore is a wildcard again, so axb matches too.
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM People WHERE Name LIKE 'a_b' ORDER BY Id")),
              (QList<Value>{3, 4}));
}

namespace {

// The persons in a family file, -1 when it is no such file any more.
int personsIn(const QString &path)
{
    try {
        // A new connection for each call reads what is in the file at that moment, not what an
        // earlier connection may still hold.
        auto connection = Connection::create();
        connection->open(path);
        Recordset rs;
        rs.open(QStringLiteral("SELECT count(*) AS n FROM Persons"), connection, CursorType::Static,
                LockType::ReadOnly, Source::Text);
        return rs.value(QStringLiteral("n")).toInt();
    } catch (const platform::Error &) {
        return -1;
    }
}

} // namespace

// A copy is made in a file no one can guess the name of, created by the
// copy alone and never through a link, and leaves no journal beside it: in
// a folder that everybody may write (/tmp), another user who puts a file
// open to all, or links to the copying user's own family file, under the
// names of the part and of its journal gets nothing and changes nothing.
// The copying user is a plain one, who cannot remove what was planted.
TEST_F(AdoTest, ACopyNeitherFillsNorGoesThroughWhatAnotherUserPlantedBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can take the rights of two other users";
    people({{1, "Ann", "x"}, {2, "Bob", "y"}});
    const QString shared = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    const QString home = dir.file(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // The home folder and the family file in it go to Daemon, the user who makes the copies below.
    // His rights would allow a write through the planted links, so an unchanged file is not just
    // the result of a lack of permission.
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), testsupport::Daemon, testsupport::Daemon), 0);
    const QString mine = home + QStringLiteral("/mine.kvf");
    {
        // The connection is closed before the file changes hands and its bytes are read, so
        // nothing is still to be written when mineBefore is taken.
        auto own = Catalog::createDatabase(mine);
        own->execute(QStringLiteral("CREATE TABLE Persons (Id INTEGER PRIMARY KEY, Name TEXT)"));
        // The recursive query counts i from 1 to 4578 and inserts one person for each, a number
        // that the two people in the copied file cannot be mistaken for.
        own->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                           "4578) INSERT INTO Persons SELECT i, 'Person ' || i FROM n"));
        own->close();
    }
    ASSERT_EQ(::chown(QFile::encodeName(mine).constData(), testsupport::Daemon, testsupport::Daemon), 0);
    const QByteArray mineBefore = dir.read(QStringLiteral("home/mine.kvf"));
    ASSERT_EQ(personsIn(mine), 4578);

    // This stands under the part name of open.kvf: an empty file that everybody may write, owned
    // by Nobody. The links below take the part name of linked.kvf and the journal names of both.
    const QString open = dir.write(QStringLiteral("tmp/open.kvf.kvx-part"), {});
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0666), 0);
    ASSERT_EQ(::chown(QFile::encodeName(open).constData(), testsupport::Nobody, testsupport::Nobody), 0);
    for (const char *part :
         {"/linked.kvf.kvx-part", "/linked.kvf.kvx-part-journal", "/open.kvf.kvx-part-journal"})
        ASSERT_TRUE(testsupport::plantLink(mine, shared + QLatin1String(part), testsupport::Nobody));

    for (const char *name : {"/open.kvf", "/linked.kvf"}) {
        SCOPED_TRACE(name);
        const QString copy = shared + QLatin1String(name);
        // Only the backup runs with Daemon's rights; planting before it and checking after it need
        // root.
        EXPECT_EQ(testsupport::asUser(testsupport::Daemon,
                                      [&] {
                                          cnn->backupTo(copy);
                                          return true;
                                      }),
                  testsupport::UserRun::Done);
        struct stat made {};
        // lstat looks at the name itself and not at what a link leads to, so a link left under the
        // copy's name would fail the check for a regular file.
        if (::lstat(QFile::encodeName(copy).constData(), &made) != 0) {
            ADD_FAILURE() << "no copy";
            // Opening a copy that is not there would throw and end the test, so the loop goes on
            // to the other name.
            continue;
        }
        EXPECT_TRUE(S_ISREG(made.st_mode));
        // The owner tells a file made by the copying user from Nobody's planted one moved to the
        // final name.
        EXPECT_EQ(made.st_uid, testsupport::Daemon);
        auto other = Connection::create();
        other->open(copy);
        Recordset rs;
        rs.open(QStringLiteral("People"), other, CursorType::Static, LockType::ReadOnly, Source::Table);
        EXPECT_EQ(rs.recordCount(), 2);
    }
    EXPECT_EQ(QFileInfo(open).size(), 0) << "the planted file received the family";
    EXPECT_EQ(personsIn(mine), 4578);
    EXPECT_EQ(dir.read(QStringLiteral("home/mine.kvf")), mineBefore);
    // Exactly the four planted names and the two copies may be there; a seventh entry would be a
    // part or journal that the backup left behind.
    EXPECT_EQ(
        QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name),
        QStringList({QStringLiteral("linked.kvf"), QStringLiteral("linked.kvf.kvx-part"),
                     QStringLiteral("linked.kvf.kvx-part-journal"), QStringLiteral("open.kvf"),
                     QStringLiteral("open.kvf.kvx-part"), QStringLiteral("open.kvf.kvx-part-journal")}));
}

// The engine plays a journal beside a database into it on open: one that
// another user put beside a family file in a shared folder, or that is no
// plain file, is refused by name before anything is read, and the family
// stays as it was. The user's own journal is the engine's to look at.
TEST_F(AdoTest, AJournalThatAnotherUserPutBesideTheFileIsRefusedOnOpen)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    people({{1, "Ann", "x"}});
    const QString shared = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    const QString family = shared + QStringLiteral("/family.kvf");
    // The backup runs as root, so user 0 is the user's own in the cases below and Nobody is the
    // other user.
    cnn->backupTo(family);
    // The family file opened by a link of the user's own elsewhere: the
    // journal played is the one beside the file it leads to.
    const QString linked = dir.file(QStringLiteral("linked.kvf"));
    ASSERT_TRUE(QFile::link(family, linked));
    struct Case {
        const char *suffix;
        uid_t owner;
        bool link;
        bool refused;
        // Defaults to false so that only the last case has to name it.
        bool openedByLink = false;
    };
    // Another user's plain file is refused under both suffixes. A link is refused even when it is
    // root's own, while root's own plain file is let through. The last case repeats the first with
    // the family file opened by the link.
    for (const Case &c :
         {Case{"-journal", testsupport::Nobody, false, true}, Case{"-wal", testsupport::Nobody, false, true},
          Case{"-journal", 0, true, true}, Case{"-journal", 0, false, false},
          Case{"-journal", testsupport::Nobody, false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.suffix << " of " << c.owner << (c.link ? ", a link" : "")
                                        << (c.openedByLink ? ", opened by a link" : ""));
        const QString opened = c.openedByLink ? linked : family;
        const QString journal = family + QLatin1String(c.suffix);
        if (c.link)
            ASSERT_TRUE(
                testsupport::plantLink(dir.write(QStringLiteral("planted"), "PLANTED"), journal, c.owner));
        else
            ASSERT_EQ(::chown(QFile::encodeName(
                                  dir.write(QStringLiteral("tmp/family.kvf") + QLatin1String(c.suffix),
                                            "PLANTED BY ANOTHER"))
                                  .constData(),
                              c.owner, c.owner),
                      0);
        auto other = Connection::create();
        try {
            other->open(opened);
            EXPECT_FALSE(c.refused) << "opened";
            other->close();
        } catch (const platform::Error &e) {
            EXPECT_TRUE(c.refused) << e.description().toStdString();
            EXPECT_EQ(e.number(), 3045);
            // The text gives the path as the caller wrote it, but the journal by its place beside
            // the real file. In the last case these are linked.kvf and tmp/family.kvf-journal.
            EXPECT_EQ(
                e.description(),
                QStringLiteral("Could not use '%1'; '%2' beside it is another user's or no plain file, and "
                               "would be played into it.")
                    .arg(opened, journal));
        }
        // The journal must be gone before the next case, or the one that expects a successful open
        // would be refused for a leftover. For a link this removes the link and not its target.
        QFile::remove(journal);
    }
}

} // namespace adotest

namespace adotest {

// A family file named through a link below a folder that others may write
// (/tmp/family.kvf leading to a file in a home folder) is opened where the
// link leads only when the link is the user's own or root's: another
// user's is refused as every writer refuses it, and the file it leads to
// is neither opened nor changed.
TEST_F(AdoTest, AFamilyFileIsOpenedThroughAnotherUsersLinkBelowASharedFolderNever)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    people({{1, "Ann", "x"}});
    const QString shared = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(testsupport::makeSharedFolder(shared));
    const QString home = dir.file(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString target = home + QStringLiteral("/other.kvf");
    cnn->backupTo(target);
    const QByteArray before = dir.read(QStringLiteral("home/other.kvf"));
    struct Case {
        QString link;
        uid_t owner;
        bool refused;
    };
    // Both links lead to the same file and differ only in name and owner, so the owner decides the
    // outcome. The refused case comes first because the accepted one writes to the target, after
    // which its bytes need not equal those in before.
    for (const Case &c : {Case{shared + QStringLiteral("/family.kvf"), testsupport::Nobody, true},
                          Case{shared + QStringLiteral("/mine.kvf"), 0, false}}) {
        SCOPED_TRACE(c.link.toStdString());
        ASSERT_TRUE(testsupport::plantLink(target, c.link, c.owner));
        auto other = Connection::create();
        try {
            other->open(c.link);
            EXPECT_FALSE(c.refused) << "opened";
            // The update of one row shows that the file behind the link is opened for writing too,
            // not just for reading.
            EXPECT_EQ(other->execute(QStringLiteral("UPDATE People SET Living = 1")), 1);
            other->execute(QStringLiteral("UPDATE People SET Living = 0"));
            other->close();
        } catch (const platform::Error &e) {
            EXPECT_TRUE(c.refused) << e.description().toStdString();
            // The refusal has the number of a denied permission, not the 3045 given for a journal,
            // and its text names the link rather than the file it leads to.
            EXPECT_EQ(e.number(), platform::rterr::PermissionDenied);
            EXPECT_EQ(e.description(), c.link + QStringLiteral(" is a link"));
            EXPECT_FALSE(other->isOpen());
            EXPECT_EQ(dir.read(QStringLiteral("home/other.kvf")), before);
        }
        // Writing must go through the accepted link and not put a new file in its place, and the
        // refused link must not be removed.
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        // No journal or other file may remain beside the target, whether the open was refused or
        // was followed by two updates and a close.
        EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"other.kvf"});
    }
}

} // namespace adotest
