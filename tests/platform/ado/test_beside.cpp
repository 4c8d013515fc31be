// The files the engine keeps beside an open family file: its journal, its
// log and their shared memory. In a folder that others may write, what
// another user puts under their names is neither played into the family,
// nor read as its data, nor given its pages; the user's own journal of a
// change that was cut off still puts the family back as it was.

#include "tests/platform/ado/fixture.h"
#include "tests/platform/ado/plain_sqlite.h"
#include "tests/support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace adotest {
namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The engine's name for a file beside the family file, from its real path.
QString besideName(const QString &family, const char *suffix)
{
    return QFileInfo(family).canonicalFilePath() + QLatin1String(suffix);
}

// What another user makes of his own copy of the family file, every name
// in it his: a journal of a change cut off, or a log of one not yet
// carried into the file. Either holds his rows, to be taken for the
// family's.
QByteArray forgedBeside(const QString &copy, const QString &suffix)
{
    plainsqlite::PlainConnection his(copy);
    if (suffix == QLatin1String("-wal")) {
        his.run(QStringLiteral("PRAGMA journal_mode=WAL"));
        his.run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        his.run(QStringLiteral("UPDATE People SET Name = 'FORGED IN THE LOG ' || Id"));
        return contentOf(copy + suffix);
    }
    his.run(QStringLiteral("UPDATE People SET Name = 'FORGED ' || Id"));
    // Without syncing, the journal is whole from its first page on.
    his.run(QStringLiteral("PRAGMA synchronous=OFF"));
    his.run(QStringLiteral("BEGIN"));
    his.run(QStringLiteral("UPDATE People SET Name = 'changed'"));
    const QByteArray journal = contentOf(copy + suffix);
    his.run(QStringLiteral("ROLLBACK"));
    return journal;
}

bool giveTo(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

QString refusal(const QString &family, const QString &beside)
{
    return QStringLiteral("Could not use '%1'; '%2' beside it is another user's or no plain file: nothing was "
                          "changed.")
        .arg(QFileInfo(family).canonicalFilePath(), beside);
}

} // namespace

// A hot journal or a log copied in by another user once the family file is
// open: the next reads find the family's own rows, and his file is neither
// played nor changed.
TEST_F(AdoTest, AJournalOrLogThatAnotherUserPutsBesideAnOpenFamilyFileIsNotPlayedNorRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    people({{1, "Ann", "x"}, {2, "Bob", "y"}});
    const QString family = dir.file(QStringLiteral("family.kvf"));
    const QList<Value> own{QStringLiteral("Ann"), QStringLiteral("Bob")};
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString copy = dir.file(QStringLiteral("his") + suffix + QStringLiteral(".kvf"));
        ASSERT_TRUE(QFile::copy(family, copy));
        const QByteArray forged = forgedBeside(copy, suffix);
        ASSERT_FALSE(forged.isEmpty());
        const QByteArray before = contentOf(family);
        const QString planted = besideName(family, suffix.toLatin1().constData());
        ASSERT_TRUE(writeFile(planted, forged));
        ASSERT_TRUE(giveTo(planted, testsupport::Nobody, 0666));

        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People ORDER BY Id")), own);
        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People ORDER BY Id")), own) << "read again";
        EXPECT_EQ(contentOf(family), before);
        EXPECT_EQ(contentOf(planted), forged) << "his file was taken";
        EXPECT_FALSE(QFile::exists(besideName(family, "-shm")));
        QFile::remove(planted);
        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People ORDER BY Id")), own);
    }
}

// The same for a plain user, whose family file and folder are his own:
// another user's journal, log or empty file comes beside the file while it
// is open (put there under another name, then moved in). Nothing of it is
// read, played or written into, and a change is refused.
TEST_F(AdoTest, WhatComesBesideAPlainUsersOpenFamilyFileIsNotHisToTake)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can take the rights of two other users";
    people({{1, "Ann", "x"}, {2, "Bob", "y"}});
    const QString home = dir.file(QStringLiteral("home"));
    ASSERT_TRUE(testsupport::makeSharedFolder(home));
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), testsupport::Daemon, testsupport::Daemon), 0);
    const QString family = home + QStringLiteral("/family.kvf");
    cnn->backupTo(family);
    ASSERT_TRUE(giveTo(family, testsupport::Daemon, 0600));
    const QString source = dir.file(QStringLiteral("family.kvf"));
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QString()}) {
        SCOPED_TRACE(suffix.isEmpty() ? "an empty file" : suffix.toStdString());
        const QString copy = dir.file(QStringLiteral("his%1.kvf").arg(suffix));
        ASSERT_TRUE(QFile::copy(source, copy));
        const QByteArray planted = suffix.isEmpty() ? QByteArray() : forgedBeside(copy, suffix);
        const QString his = home + QStringLiteral("/his");
        ASSERT_TRUE(writeFile(his, planted));
        ASSERT_TRUE(giveTo(his, testsupport::Nobody, 0666));
        const QByteArray before = contentOf(family);
        const QString beside = family + (suffix.isEmpty() ? QStringLiteral("-journal") : suffix);
        EXPECT_EQ(testsupport::asUser(testsupport::Daemon,
                                      [&] {
                                          auto own = Connection::create();
                                          own->open(family);
                                          const auto names = [&] {
                                              Recordset rs;
                                              rs.open(QStringLiteral("SELECT Name FROM People ORDER BY Id"), own,
                                                      CursorType::Static, LockType::ReadOnly, Source::Text);
                                              QStringList read;
                                              for (; !rs.eof(); rs.moveNext())
                                                  read << rs.field(0).value().toString();
                                              return read.join(u',');
                                          };
                                          if (names() != QLatin1String("Ann,Bob") ||
                                              ::rename(QFile::encodeName(his).constData(),
                                                       QFile::encodeName(beside).constData()) != 0)
                                              return false;
                                          if (names() != QLatin1String("Ann,Bob"))
                                              return false;
                                          try {
                                              own->execute(QStringLiteral("UPDATE People SET Note = 'seen'"));
                                              own->execute(QStringLiteral("UPDATE People SET Note = NULL"));
                                              return suffix == QLatin1String("-wal");
                                          } catch (const platform::Error &e) {
                                              return suffix != QLatin1String("-wal") && e.number() == 3045;
                                          }
                                      }),
                  testsupport::UserRun::Done);
        EXPECT_EQ(contentOf(beside), planted) << "his file was taken";
        if (suffix != QLatin1String("-wal")) {
            EXPECT_EQ(contentOf(family), before);
        }
        QFile::remove(beside);
    }
}

// A name of the engine's journal that is taken when the user changes the
// family: by another user's file (which he may keep open to read what is
// written into it), by a link, or by a second name of some file. The
// change is refused with the reason, nothing is written into what stands
// there, and the family is as it was; once the name is free the change is
// made.
TEST_F(AdoTest, AJournalsNameTakenBesideAnOpenFamilyFileStopsTheChangeAndGetsNothing)
{
    people({{1, "Ann", "x"}});
    const QString family = dir.file(QStringLiteral("family.kvf"));
    const QString journal = besideName(family, "-journal");
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    enum class Taker { OthersFile, Link, SecondName };
    struct Case {
        const char *what;
        Taker taker;
    };
    for (const Case &c : {Case{"another user's empty file", Taker::OthersFile},
                          Case{"a link to a file of the user's", Taker::Link},
                          Case{"a second name of a file of the user's", Taker::SecondName}}) {
        SCOPED_TRACE(c.what);
        const QByteArray kept = c.taker == Taker::OthersFile ? QByteArray() : QByteArray("the user's own text");
        QString taken = journal;
        switch (c.taker) {
        case Taker::OthersFile:
            if (::geteuid() != 0)
                continue;
            ASSERT_TRUE(writeFile(journal, {}));
            ASSERT_TRUE(giveTo(journal, testsupport::Nobody, 0666));
            break;
        case Taker::Link:
            ASSERT_TRUE(writeFile(elsewhere, kept));
            ASSERT_TRUE(QFile::link(elsewhere, journal));
            taken = elsewhere;
            break;
        case Taker::SecondName:
            ASSERT_TRUE(writeFile(elsewhere, kept));
            ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(journal).constData()),
                      0);
            taken = elsewhere;
            break;
        }
        const QByteArray before = contentOf(family);
        try {
            cnn->execute(QStringLiteral("UPDATE People SET Name = 'Anna'"));
            ADD_FAILURE() << "changed";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.number(), 3045);
            EXPECT_EQ(e.description(), refusal(family, journal));
        }
        EXPECT_EQ(contentOf(taken), kept) << "written into what took the name";
        EXPECT_EQ(contentOf(family), before);
        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")), (QList<Value>{QStringLiteral("Ann")}));

        QFile::remove(journal);
        QFile::remove(elsewhere);
        EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE People SET Name = 'Anna'")), 1);
        EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE People SET Name = 'Ann'")), 1);
        EXPECT_FALSE(QFile::exists(journal));
    }
}

// A journal the engine makes is the family file's: new, of its mode, and
// gone with the change. A journal of the user's own left from before, open
// to all and held open by someone, is not written into: the pages of the
// change go into a new one, which nobody else holds.
TEST_F(AdoTest, TheJournalOfAChangeIsMadeNewWithTheFamilyFilesMode)
{
    people({{1, "Ann", "x"}});
    const QString family = dir.file(QStringLiteral("family.kvf"));
    const QString journal = besideName(family, "-journal");
    ASSERT_EQ(::chmod(QFile::encodeName(family).constData(), 0600), 0);
    const mode_t mask = ::umask(022);
    for (const bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "one left from before, held open" : "none before");
        int held = -1;
        if (leftOver) {
            ASSERT_TRUE(writeFile(journal, {}));
            ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0666), 0);
            held = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
        }
        cnn->beginTrans();
        cnn->execute(QStringLiteral("UPDATE People SET Name = ?"), {leftOver ? "Anna" : "Anne"});
        struct stat made {};
        const bool there = ::lstat(QFile::encodeName(journal).constData(), &made) == 0;
        cnn->commitTrans();
        ASSERT_TRUE(there);
        EXPECT_TRUE(S_ISREG(made.st_mode));
        EXPECT_EQ(made.st_mode & 07777, 0600u);
        EXPECT_FALSE(QFile::exists(journal));
        if (held >= 0) {
            struct stat old {};
            EXPECT_EQ(::fstat(held, &old), 0);
            EXPECT_EQ(old.st_size, 0) << "the change's pages went into the file held open";
            EXPECT_NE(old.st_ino, made.st_ino);
            ::close(held);
        }
    }
    ::umask(mask);
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")), (QList<Value>{QStringLiteral("Anna")}));
}

// The user's own journal of a change cut off half-way (a program killed
// while writing) is played back at the next read of the open file: the
// family is as before the change.
TEST_F(AdoTest, TheUsersOwnJournalOfAKilledChangeStillPutsTheFamilyBack)
{
    people();
    const QString note(300, u'n');
    cnn->beginTrans();
    for (int id = 1; id <= 2000; ++id)
        cnn->execute(QStringLiteral("INSERT INTO People (Id, Name, Note) VALUES (?, ?, ?)"),
                     {id, QStringLiteral("Person %1").arg(id), note});
    cnn->commitTrans();
    const QString family = dir.file(QStringLiteral("family.kvf"));
    const QByteArray before = contentOf(family);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A change too big for the cache: its pages reach the file before
        // it is done, and it is never done.
        auto *cut = new plainsqlite::PlainConnection(family);
        cut->run(QStringLiteral("PRAGMA cache_size=10"));
        cut->run(QStringLiteral("BEGIN"));
        cut->run(QStringLiteral("UPDATE People SET Name = 'half-done', Note = 'x'"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFileInfo(besideName(family, "-journal")).size() > 0) << "no journal left";
    ASSERT_NE(contentOf(family), before) << "nothing of the change reached the file";

    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM People WHERE Name LIKE 'Person %'")),
              (QList<Value>{qint64(2000)}));
    EXPECT_FALSE(QFile::exists(besideName(family, "-journal")));
    EXPECT_EQ(cnn->execute(QStringLiteral("UPDATE People SET Living = 1 WHERE Id = 1")), 1);
}

// A log of the user's own, left by a program that wrote the family file
// through one and stopped before carrying it into the file, is read when
// the file opens, through a shared memory of the user's own; the file is
// then a file of journals again, with nothing left beside it. Another
// user's shared memory beside it is not taken.
TEST_F(AdoTest, TheUsersOwnLogIsStillReadThroughNoSharedMemoryOfAnotherUsers)
{
    people({{1, "Ann", "x"}});
    const QString family = dir.file(QStringLiteral("family.kvf"));
    const QString log = besideName(family, "-wal");
    const QString memory = besideName(family, "-shm");
    cnn->close();
    QByteArray file;
    QByteArray logged;
    {
        plainsqlite::PlainConnection own(family);
        own.run(QStringLiteral("PRAGMA journal_mode=WAL"));
        own.run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        own.run(QStringLiteral("UPDATE People SET Name = 'Logged'"));
        file = contentOf(family);
        logged = contentOf(log);
    }
    ASSERT_FALSE(logged.isEmpty());
    for (const bool othersMemory : {true, false}) {
        SCOPED_TRACE(othersMemory ? "another user's shared memory" : "none");
        if (othersMemory && ::geteuid() != 0)
            continue;
        ASSERT_TRUE(writeFile(family, file));
        ASSERT_TRUE(writeFile(log, logged));
        QFile::remove(memory);
        if (othersMemory) {
            ASSERT_TRUE(writeFile(memory, QByteArray(32768, '\0')));
            ASSERT_TRUE(giveTo(memory, testsupport::Nobody, 0666));
        }
        try {
            cnn->open(family);
            EXPECT_FALSE(othersMemory) << "opened";
            EXPECT_EQ(column(QStringLiteral("SELECT Name FROM People")),
                      (QList<Value>{QStringLiteral("Logged")}));
            cnn->close();
            EXPECT_FALSE(QFile::exists(log));
            EXPECT_FALSE(QFile::exists(memory));
        } catch (const platform::Error &e) {
            EXPECT_TRUE(othersMemory) << e.description().toStdString();
            EXPECT_EQ(e.number(), 3045);
            EXPECT_EQ(e.description(), refusal(family, memory));
            EXPECT_EQ(contentOf(memory), QByteArray(32768, '\0'));
            EXPECT_EQ(contentOf(log), logged);
            EXPECT_FALSE(cnn->isOpen());
        }
    }
}

} // namespace adotest
