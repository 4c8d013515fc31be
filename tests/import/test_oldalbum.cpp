// The import of older-product albums and the matching of their names, on
// the Jet albums of the shared test data and small family files of our own.

#include "import/windows/frmImpPreV2Album.h"
#include "import/windows/frmIndisInOldAlbum.h"
#include "import/windows/frmMatchingNames.h"
#include "import/oldalbum.h"
#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/app/runtime_errors.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/recordset_model.h"
#include "store/name_index.h"
#include "platform/forms/registry.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "tests/support/grid_cells.h"
#include "tests/support/not_files.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stand in the
// namespace of QString, outside the unnamed namespace below. The quotes make blanks at the ends
// visible in a failure, which matters because a full name such as "Berg, Otto " ends in a blank.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Joined with "; " because the elements often hold commas themselves: "Berg, Ada" and "Berg, Otto"
// would be hard to tell apart in a list separated by commas.
void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral("; ")).toStdString() << ']';
}

namespace {

using import::ImportEnd;
using import::MatchOutcome;
using platform::Answer;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
using platform::ado::Value;
using platform::forms::Get;
using testsupport::Prompt;
using testsupport::testDataPath;
namespace mb = platform::mb;

// Message texts are compared whole, so the break has to be these four characters exactly. It must
// also stay above the other text constants, which are built from it: within one source file such
// constants are initialized in the order they are written.
const QString kTwoBreaks = QStringLiteral("\r\n\r\n");

// The result is the shared file itself, not a copy. A test that needs other bytes reads this one
// and writes its own file into the scratch folder.
QString album(const char *name)
{
    return testDataPath(QStringLiteral("mdb/") + QLatin1String(name));
}

// Searches the window's descendants by object name and type. The ASSERT macros cannot be used in a
// function that returns a value, so a missing control is recorded as a failure under its name and
// null is still returned.
template<typename T> T *control(QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs the button's handlers before it returns, so the effects can be checked on the next line. Qt
// ignores click() on a disabled button, hence a test that clicks also relies on the button being
// enabled.
void click(QWidget *window, const char *button)
{
    control<QPushButton>(window, button)->click();
}

// The path is the full one the old album holds, folder and extension included, even though the
// family file stores the name and the type in separate fields.
QString duplicateQuestion(const QString &path)
{
    return QStringLiteral("The picture") + kTwoBreaks + path + kTwoBreaks +
           QStringLiteral("is already present in the current family file and will not be added again.") +
           kTwoBreaks +
           QStringLiteral("Click Yes to continue receiving messages about duplicate picture file, No to skip "
                          "future messages, or Cancel to quit the import.");
}

// Asked when the table Indi is empty. It comes before any question about a duplicate picture, so
// tests without persons have to script an answer for it first.
const QString kNoIndividuals =
    QStringLiteral(
        "There are no individuals in the family file, therefore you will not be able to match the "
        "individuals in old Photo Album with those in the family file. We recommend that you import "
        "a GEDCOM file first.") +
    kTwoBreaks +
    QStringLiteral(
        "Click Cancel to quit the import of the pre-V2 Photo Album or click OK to continue without "
        "matching the individuals.");

const QString kStopQuestion = QStringLiteral("Are you sure you want to stop name matching?") + kTwoBreaks +
                              QStringLiteral("Click Yes to stop name matching, No to continue.");
// Shown once the last name has been dealt with. A run that the user stops ends without it.
const QString kCompleted = QStringLiteral("Name matching is completed. Click OK to continue.");

// The picture list as the main window keeps it.
class TestHost final : public import::OldAlbumHost {
public:
    // The import adds its records through this recordset and leaves the newest one current, which
    // lets tests read the fields of the last picture straight from it.
    Recordset list;
    // Goes up by one for each picture added, so the small album with its four pictures brings it
    // to 4.
    int refreshes = 0;

    Recordset &pictureList() override { return list; }
    void refreshPictureList() override { ++refreshes; }

    // Called again by tests that change AlbumTOC with SQL of their own or start a second import,
    // so that the list begins from the rows as they are now.
    void openList()
    {
        // An open recordset cannot be opened a second time.
        if (list.isOpen())
            list.close();
        // The lock type must allow writing, because new pictures are added through this list and
        // not by INSERT statements.
        list.open(QStringLiteral("SELECT * FROM AlbumTOC ORDER BY PicId"), store::session().cnnFamilyFile,
                  CursorType::Static, LockType::Optimistic);
    }
};

// GoogleTest makes a new fixture object for each test, but the session, the forms and the program
// folder belong to the whole process. SetUp therefore fills them and TearDown has to put them
// back, or one test would see the state of another.
class OldAlbum : public ::testing::Test {
protected:
    // Leaves an empty family file open in the session and the picture list open on it. Tests that
    // want persons add them themselves, since an empty Indi table is a case of its own.
    void SetUp() override
    {
        const QString program = scratch.file(QStringLiteral("program"));
        QDir().mkpath(program);
        platform::app::setProgramFolder(program);
        familyFile = scratch.file(QStringLiteral("family.kvx"));
        store::session().strFamilyFilePath = familyFile;
        // Creating the file also opens cnnFamilyFile, which the picture list uses two lines
        // further down. If this assertion fails, GoogleTest skips the test body but still runs
        // TearDown, so TearDown cannot count on anything being open.
        ASSERT_TRUE(store::CreateFamilyFile(familyFile));
        // The import looks at this flag and refuses to go on when it is false, whatever the state
        // of the connection.
        store::session().blnFamilyFileOpen = true;
        host.openList();
    }

    // The order runs from the users to what they use: first the forms, which may still show a
    // recordset, then the recordsets, and the connection last.
    void TearDown() override
    {
        platform::forms::UnloadAll();
        // The recordsets of the session outlive the test. One that stayed open would still hang on
        // the connection of this test's family file when the next test wants to open it.
        for (Recordset *rst : {store::session().rstIndi.get(), store::session().rstPreV2Indi.get(),
                               store::session().rstPreV2Pic2Person.get(),
                               store::session().rstMatchingNames.get(), &host.list}) {
            if (rst->isOpen())
                rst->close();
        }
        if (store::session().cnnFamilyFile->isOpen())
            store::session().cnnFamilyFile->close();
        store::session().blnFamilyFileOpen = false;
        platform::app::setProgramFolder(QString());
    }

    // The values are bound as parameters, so names such as O'Neill need no quoting. Birth and
    // death dates are not set here; tests that need them add them with an UPDATE.
    void addIndi(int id, const QString &surname, const QString &givenName, const QString &suffix = QString())
    {
        store::session().cnnFamilyFile->execute(
            QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName, Suffix) VALUES (?, ?, ?, ?)"),
            {id, surname, givenName, suffix});
    }

    // The five persons the small album shows.
    void addSmallAlbumPeople()
    {
        // The ids come back as the PersId part of links(), as in "1/2/Berg, Otto /300/52". The
        // apostrophe and the letters beyond ASCII are there to go through the lookup and the
        // sorting of names.
        addIndi(1, QStringLiteral("Berg"), QStringLiteral("Ada"));
        addIndi(2, QStringLiteral("Berg"), QStringLiteral("Otto"));
        addIndi(3, QStringLiteral("O'Neill"), QStringLiteral("Mary"));
        addIndi(4, QStringLiteral("Åström"), QStringLiteral("Kai"));
        addIndi(5, QStringLiteral("Lindqvist"), QStringLiteral("Eva"));
    }

    ImportEnd importAlbum(const char *name) { return import::ImportPreV2Album(album(name), host); }

    // Copies the whole result into maps keyed by column name, so that it stays usable after the
    // recordset is gone. Null values stay null variants, which the tests tell apart from empty
    // texts with isNull().
    std::vector<QVariantMap> rows(const QString &sql, const QList<Value> &params = {})
    {
        Recordset rst;
        rst.open(sql, store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
                 params);
        std::vector<QVariantMap> out;
        for (; !rst.eof(); rst.moveNext()) {
            QVariantMap row;
            for (int i = 0; i < rst.fieldCount(); ++i)
                row.insert(rst.fieldName(i), rst.field(i).value());
            out.push_back(row);
        }
        return out;
    }

    // A table name cannot be bound as a parameter, so it is joined to the statement. The count
    // needs the alias N because rows() finds values by column name.
    int count(const QString &table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table)
            .front()
            .value(QStringLiteral("N"))
            .toInt();
    }

    // "PicId/name/X/Y" of every collected occurrence, in the order stored.
    QStringList occurrences()
    {
        // The order by rowid is the order of insertion. All four texts are passed to one arg()
        // call, which replaces the markers in a single pass, so a percent sign in a name such as
        // "B%rg, Ada" cannot be taken for a marker.
        QStringList out;
        for (const QVariantMap &r :
             rows(QStringLiteral("SELECT o.PicId, n.Name, o.X, o.Y FROM PreV2Pic2Person o "
                                 "JOIN PreV2Indi n ON n.Id = o.PersId ORDER BY o.rowid")))
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(r.value(QStringLiteral("PicId")).toString(),
                            r.value(QStringLiteral("Name")).toString(),
                            r.value(QStringLiteral("X")).toString(), r.value(QStringLiteral("Y")).toString());
        return out;
    }

    // "PicId/PersId/Name/X/Y" of every Pic2Person row.
    QStringList links()
    {
        // Sorted by content and not by insertion, so two runs that write the same rows in another
        // order compare equal. A PersId of 0 stands for a name that was not matched to a person.
        QStringList out;
        for (const QVariantMap &r : rows(QStringLiteral(
                 "SELECT PicId, PersId, Name, X, Y FROM Pic2Person ORDER BY PicId, PersId, Name")))
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(r.value(QStringLiteral("PicId")).toString(),
                            r.value(QStringLiteral("PersId")).toString(),
                            r.value(QStringLiteral("Name")).toString(),
                            r.value(QStringLiteral("X")).toString(), r.value(QStringLiteral("Y")).toString());
        return out;
    }

    // Members are destroyed in reverse order, so the folder, being declared first, goes after the
    // picture list that works on a file inside it.
    testsupport::ScratchDir scratch;
    // Answers, file choices and actions on modal windows are queued here before the code that will
    // ask for them runs; the prompts are recorded for checking afterwards.
    testsupport::ScriptedUiScope ui;
    QString familyFile;
    TestHost host;
};

// --- the import ---

TEST_F(OldAlbum, SmallAlbumArrivesWhole)
{
    // Without persons the import would stop to ask whether to go on without matching, and would
    // gather no names.
    addSmallAlbumPeople();
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    EXPECT_TRUE(ui->prompts().empty()) << ui->messages().join(u'|').toStdString();

    struct Expected {
        const char *date, *place, *title, *modified, *code, *file;
    };
    // The third picture has an empty date, not a missing one, and the places and titles hold
    // letters beyond ASCII. The file column has no extension because the import splits
    // "beach1962.jpg" into PicFilename and PicType.
    const Expected expected[] = {
        {"Abt. 1962", "Scheveningen, Zuid-Holland", "Ada and Otto on the beach, summer holiday",
         "2003-07-14T09:30:00", "196200002", "beach1962"},
        {"14 Jun 1975", "St. Olaf's Church, Uppsala", "Wedding of Mary and Kai; Otto gave the speech",
         "2004-02-29T18:05:42", "197506141", "wedding1975"},
        {"", "Unknown farm, Värmland", "The old farmhouse, nobody in the picture", "2005-11-01T00:00:00",
         "999999999", "old_farmhouse"},
        {"Bef. 1950", "Village school, Dalarna", "School class photo, only Eva identified",
         "2006-12-31T23:59:59", "195000000", "school_class"},
    };
    const auto stored = rows(QStringLiteral("SELECT * FROM AlbumTOC ORDER BY PicId"));
    // Has to be an assertion that ends the test, since the loop below indexes four rows.
    ASSERT_EQ(stored.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const QVariantMap &r = stored[size_t(i)];
        EXPECT_EQ(r.value(QStringLiteral("PicId")).toInt(), i + 1);
        // A null value also turns into an empty string, so the comparison on the next line would
        // accept it. This check makes sure that the empty date of the third picture arrives as an
        // empty text.
        EXPECT_FALSE(r.value(QStringLiteral("PictureDate")).isNull());
        EXPECT_EQ(r.value(QStringLiteral("PictureDate")).toString(), QString::fromUtf8(expected[i].date));
        EXPECT_EQ(r.value(QStringLiteral("Place")).toString(), QString::fromUtf8(expected[i].place));
        EXPECT_EQ(r.value(QStringLiteral("Title")).toString(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(r.value(QStringLiteral("ModificationDate")).toDateTime().toString(Qt::ISODate),
                  QLatin1String(expected[i].modified));
        EXPECT_EQ(r.value(QStringLiteral("EncodPicDate")).toString(), QLatin1String(expected[i].code));
        EXPECT_EQ(r.value(QStringLiteral("PicFilename")).toString(), QLatin1String(expected[i].file));
        EXPECT_EQ(r.value(QStringLiteral("PicType")).toString(), QStringLiteral("jpg"));
        // The old files are not on this machine.
        EXPECT_TRUE(r.value(QStringLiteral("Picture")).isNull());
        for (const char *unset : {"PicDescr", "Thumb", "PicWidth", "PicHeight"})
            EXPECT_TRUE(r.value(QLatin1String(unset)).isNull()) << unset;
    }
    // The picture list shows every new record.
    EXPECT_EQ(host.list.recordCount(), 4);
    // One refresh for each picture added, not one at the end of the import.
    EXPECT_EQ(host.refreshes, 4);

    const auto names = rows(QStringLiteral("SELECT Name FROM PreV2Indi ORDER BY Id"));
    QStringList nameList;
    for (const QVariantMap &r : names)
        nameList << r.value(QStringLiteral("Name")).toString();
    // Five names come from six occurrences: Otto is in pictures 1 and 2 but gets a single row. The
    // ids follow the order in which the names first appear in the album.
    EXPECT_EQ(nameList, QStringList({QStringLiteral("Berg, Ada"), QStringLiteral("Berg, Otto"),
                                     QStringLiteral("O'Neill, Mary"), QStringLiteral("Åström, Kai"),
                                     QStringLiteral("Lindqvist, Eva")}));
    // Picture 3 is missing here because nobody is named in it. Otto's two occurrences keep their
    // own positions, 300/52 and 210/80.
    EXPECT_EQ(
        occurrences(),
        QStringList({QStringLiteral("1/Berg, Ada/120/45"), QStringLiteral("1/Berg, Otto/300/52"),
                     QStringLiteral("2/Berg, Otto/210/80"), QStringLiteral("2/O'Neill, Mary/340/75"),
                     QStringLiteral("2/Åström, Kai/455/90"), QStringLiteral("4/Lindqvist, Eva/88/160")}));
}

TEST_F(OldAlbum, RefusalsAndFailuresAreReported)
{
    // The extension is right and the content is not, so the refusal has to come from reading the
    // file.
    const QString textFile = scratch.write(QStringLiteral("letter.mdb"), "Dear Ada, this is not a database.");
    struct Case {
        const char *what;
        QString path;
        QString message;
        int style;
        ImportEnd end;
    };
    // All four keep the import window open so that another album can be chosen. The styles differ:
    // a database without the table AlbumTOC brings the exclamation sign, the others a plain OK
    // box.
    const Case cases[] = {
        {"empty album", album("album-empty.mdb"),
         QStringLiteral(
             "The selected pre-V2 photo album contains no pictures, hence there is nothing to import. ") +
             kTwoBreaks + QStringLiteral("Click OK and select another pre-V2 photo album."),
         mb::OKOnly, ImportEnd::KeepWindow},
        {"no AlbumTOC", album("not-an-album.mdb"),
         QStringLiteral("The file ") + album("not-an-album.mdb") +
             QStringLiteral(" is not a photo album.  Please select a valid photo album."),
         mb::OKOnly | mb::Exclamation, ImportEnd::KeepWindow},
        {"not a database", textFile,
         QStringLiteral("The file '%1' is not a Jet (Access) database.").arg(textFile), mb::OKOnly,
         ImportEnd::KeepWindow},
        {"missing file", scratch.file(QStringLiteral("gone.mdb")),
         QStringLiteral("Could not find file '%1'.").arg(scratch.file(QStringLiteral("gone.mdb"))),
         mb::OKOnly, ImportEnd::KeepWindow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each case makes the count of prompts below speak for this case alone.
        ui->clear();
        ui->answer(Answer::OK);
        EXPECT_EQ(import::ImportPreV2Album(c.path, host), c.end);
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, c.message);
        EXPECT_EQ(ui->last().style, c.style);
    }
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 0);

    // Only a regular file is handed to the reader.
    const testsupport::NotFiles notFiles(scratch, QStringLiteral(".mdb"));
    // The entries could not be tried if they had not been made, so the test ends here in that
    // case.
    ASSERT_TRUE(notFiles.made());
    for (const auto &entry : notFiles.entries()) {
        SCOPED_TRACE(entry.what);
        ui->clear();
        ui->answer(Answer::OK);
        EXPECT_EQ(import::ImportPreV2Album(entry.path, host), ImportEnd::KeepWindow);
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, testsupport::NotFiles::refusal(QStringLiteral("photo album"), entry));
        EXPECT_EQ(ui->last().style, mb::OKOnly);
    }
    // Opening a pipe for reading normally blocks until something opens it for writing. The refusal
    // therefore has to come from the kind of the entry, before any attempt to read it.
    EXPECT_FALSE(notFiles.pipeWaitedOn());
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 0);

    // An album is read before the family file is looked at.
    store::session().blnFamilyFileOpen = false;
    ui->clear();
    ui->answer(Answer::OK);
    // Unlike the refusals above, this one hides the window: another album would not help while no
    // family file is open.
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::HideWindow);
    EXPECT_EQ(ui->last().text,
              QStringLiteral("No family file is currently open. You must first open an existing "
                             "family file or create a new one."));
    EXPECT_EQ(ui->last().style, mb::OKOnly | mb::Exclamation);
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 0);
}

namespace {

// A copy of a shared album, with bytes overwritten or cut off at the end.
QByteArray albumBytes(const char *name)
{
    // A shared album has to be there, so failing to open it fails the test. fileBytes() below
    // instead treats a missing file as a normal case.
    QFile file(album(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The data is taken by value, so the caller's bytes stay as they were and one good album can serve
// several cases. As many bytes go out as come in, which keeps the file's length and all later
// offsets.
QByteArray overwritten(QByteArray data, qsizetype offset, const QByteArray &bytes)
{
    return data.replace(offset, bytes.size(), bytes);
}

// Empty for a file that is not there.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Also called with "%1" in place of a path, which gives a pattern the test fills in once it has
// written the damaged file.
QString notAnAlbum(const QString &path)
{
    return QStringLiteral("The file ") + path +
           QStringLiteral(" is not a photo album.  Please select a valid photo album.");
}

} // namespace

// Albums that crashed the program, or read past their pages, before they
// were read in a process of their own.
TEST_F(OldAlbum, DamagedAlbumsAreReportedAndTheFamilyFileIsUntouched)
{
    addSmallAlbumPeople();
    const QByteArray small = albumBytes("album-small.mdb");
    // Jet stores a date as a double that counts days, so the eight bytes of this number are a
    // valid double but no calendar date.
    const double farFuture = 1e300;
    struct Case {
        const char *what;
        QByteArray bytes;
        QString message; // %1 is the damaged album's path
        int style;
    };
    // Each case damages a fresh copy of the small album in one place. The bytes ff 7f of the third
    // case read as 32767 with the low byte first, far beyond the end of a Jet page, which has at
    // most 4096 bytes.
    const Case cases[] = {
        // Inside the catalog's own table definition: the Jet library crashes.
        {"catalog byte flipped", overwritten(small, 8247, QByteArray(1, '\x80')),
         notAnAlbum(QStringLiteral("%1")), mb::OKOnly | mb::Exclamation},
        {"date far out of range",
         overwritten(small, 114475, QByteArray(reinterpret_cast<const char *>(&farFuture), 8)),
         QStringLiteral("A row of the table 'AlbumTOC' in '%1' cannot be read."), mb::OKOnly},
        // A text's end in the row's offset table, moved far past the page.
        {"field past its page", overwritten(small, 114670, QByteArray::fromHex("ff7f")),
         QStringLiteral("A row of the table 'AlbumTOC' in '%1' cannot be read."), mb::OKOnly},
        {"cut inside the catalog", small.left(12288),
         QStringLiteral("The file '%1' is not a Jet (Access) database."), mb::OKOnly},
        {"cut after the header", small.left(100),
         QStringLiteral("The file '%1' is not a Jet (Access) database."), mb::OKOnly},
    };
    // In SQLite's write-ahead mode a committed change can sit in the "-wal" file for a while
    // before it reaches the main file. Comparing the main file alone could miss a write; a log
    // that does not exist counts as empty.
    const auto familyBytes = [this] {
        return fileBytes(familyFile) + fileBytes(familyFile + QStringLiteral("-wal"));
    };
    // Taken after the persons were added, so that their rows are part of the state to be kept.
    const QByteArray before = familyBytes();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = scratch.write(QStringLiteral("%1.mdb").arg(QLatin1String(c.what)), c.bytes);
        ui->clear();
        ui->answer(Answer::OK);
        EXPECT_EQ(import::ImportPreV2Album(path, host), ImportEnd::KeepWindow);
        ASSERT_EQ(ui->prompts().size(), 1u);
        EXPECT_EQ(ui->last().text, c.message.arg(path));
        EXPECT_EQ(ui->last().style, c.style);
    }
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 0);
    // The count above looks at one table. The bytes also cover the work tables and anything else a
    // failed import might have written.
    EXPECT_EQ(familyBytes(), before);
}

// Whatever the reader does wrong reads as an album without its table.
TEST_F(OldAlbum, ReaderThatFailsReadsAsNoAlbum)
{
    // Two of the scripts below wrap the real reader, and the checks after the loop run it
    // directly.
    const QString real = import::AlbumReaderProgram();
    // The exec lets sleep replace the shell, so ending the process ends the sleep too. In the last
    // case the exit status is that of head, which is 0, so only the missing bytes can give the
    // failure away; in the case before it the output is whole and only the exit status 3 tells.
    const struct {
        const char *what;
        QString script;
    } cases[] = {
        {"crash", QStringLiteral("kill -SEGV $$")},
        {"hang", QStringLiteral("exec sleep 30")},
        {"garbage", QStringLiteral("echo KVJET1T garbage")},
        {"failure after sound output", QStringLiteral("'%1' \"$@\"; exit 3").arg(real)},
        {"output cut short", QStringLiteral("'%1' \"$@\" | head -c 200").arg(real)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case names hold blanks, which are turned into hyphens: "output cut short" becomes
        // "reader-output-cut-short".
        const QString program =
            scratch.write(QStringLiteral("reader-%1").arg(QLatin1String(c.what)).replace(u' ', u'-'),
                          (QStringLiteral("#!/bin/sh\n") + c.script + u'\n').toUtf8());
        // The script has to be executable, or the cases would test a reader that cannot be
        // started, which is reported differently below.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::ado::JetRecordset rst;
        try {
            import::ReadOldAlbumTable(album("album-small.mdb"), QStringLiteral("AlbumTOC"), rst, program,
                                      500);
            // Coming back without an exception is the failure here. ADD_FAILURE does not leave the
            // test, so the remaining scripts still run.
            ADD_FAILURE() << "read";
        } catch (const platform::Error &e) {
            // The same error as for a sound database without that table, so callers need no
            // separate handling for a reader that crashed or hung.
            EXPECT_EQ(e.number(), platform::err::TableNotFound);
        }
        // A failed read must not leave the recordset open with part of the rows.
        EXPECT_FALSE(rst.isOpen());
    }

    // The same album through the real reader.
    platform::ado::JetRecordset rst;
    import::ReadOldAlbumTable(album("album-small.mdb"), QStringLiteral("AlbumTOC"), rst, real, 30000);
    // Shows that album, table name and call are sound, so the failures above come from the
    // scripts.
    EXPECT_EQ(rst.recordCount(), 4);

    // A reader that is not there is said to be missing.
    platform::ado::JetRecordset none;
    const QString gone = scratch.file(QStringLiteral("no-reader"));
    try {
        import::ReadOldAlbumTable(album("album-small.mdb"), QStringLiteral("AlbumTOC"), none, gone, 30000);
        ADD_FAILURE() << "read";
    } catch (const platform::Error &e) {
        // A missing reader has its own message, because the album is not to blame for it.
        EXPECT_EQ(e.description(), QStringLiteral("The album reader '%1' could not be started.").arg(gone));
    }
}

// Null values are copied as Null. Its names are not read here: without
// individuals nothing is matched.
TEST_F(OldAlbum, NullsAreCopiedAsNull)
{
    // The family file has no persons here; OK goes on without matching.
    ui->answer(Answer::OK);
    EXPECT_EQ(importAlbum("album-nulls.mdb"), ImportEnd::HideWindow);
    ASSERT_EQ(ui->prompts().size(), 1u) << ui->messages().join(u'|').toStdString();
    EXPECT_EQ(ui->last().text, kNoIndividuals);

    const auto stored = rows(QStringLiteral("SELECT * FROM AlbumTOC ORDER BY PicId"));
    ASSERT_EQ(stored.size(), 3u);
    // Null has to stay Null and must not become an empty text, the opposite of the small album's
    // third picture, whose empty date stays empty.
    EXPECT_TRUE(stored[0].value(QStringLiteral("PictureDate")).isNull());
    EXPECT_TRUE(stored[0].value(QStringLiteral("Place")).isNull());
    EXPECT_EQ(stored[0].value(QStringLiteral("Title")).toString(),
              QStringLiteral("Undated picture, place not recorded"));
    EXPECT_EQ(stored[1].value(QStringLiteral("PictureDate")).toString(), QStringLiteral("Aft. 1981"));
    EXPECT_TRUE(stored[2].value(QStringLiteral("Title")).isNull());
    EXPECT_TRUE(stored[2].value(QStringLiteral("ModificationDate")).isNull());
    EXPECT_EQ(stored[2].value(QStringLiteral("EncodPicDate")).toString(), QStringLiteral("199006001"));
    // The names text of this album's second picture is damaged, as the next test shows, yet the
    // import went through: without persons the names are not looked at.
    EXPECT_EQ(count(QStringLiteral("PreV2Pic2Person")), 0);

    // A picture without a date or place is present again when it comes back.
    host.openList();
    ui->clear();
    ui->answer(Answer::OK);
    // No answers the first question about a present picture and silences the rest, so one answer
    // is enough for three pictures.
    ui->answer(Answer::No);
    EXPECT_EQ(importAlbum("album-nulls.mdb"), ImportEnd::HideWindow);
    // In SQL a comparison of Null with Null is not true. If the search for a present picture
    // relied on that, the pictures with Null fields would be added again and the count would
    // exceed 3.
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 3);
}

// A names text whose last triple lacks its final separator marks a damaged
// album: the import ends naming the picture, and the family file, the work
// tables of the import before included, stays as it was.
TEST_F(OldAlbum, UnterminatedTripleEndsTheImportWithNothingWritten)
{
    addSmallAlbumPeople();
    // Fills the work tables and the picture list, so that the failed import below has something it
    // could spoil.
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    host.openList();
    const QStringList namesBefore = occurrences();
    const QByteArray before = fileBytes(familyFile);

    ui->clear();
    ui->answer(Answer::OK);
    // Picture 1 of this album comes before the damaged one, yet it must not stay in the family
    // file either.
    EXPECT_EQ(importAlbum("album-nulls.mdb"), ImportEnd::KeepWindow);
    ASSERT_EQ(ui->prompts().size(), 1u) << ui->messages().join(u'|').toStdString();
    // The message gives the picture's number in the old album and its old path, since the picture
    // has no record in the family file.
    EXPECT_EQ(
        ui->last().text,
        QStringLiteral("The names shown in picture 2 of the old album (C:\\Pictures\\Family\\garden1981.jpg) "
                       "are damaged: the last of them is not closed by a \"|\". Nothing was imported."));
    EXPECT_EQ(ui->last().style, mb::OKOnly);
    EXPECT_EQ(fileBytes(familyFile), before);
    EXPECT_EQ(host.list.recordCount(), 4);
    EXPECT_EQ(occurrences(), namesBefore);
    EXPECT_EQ(host.refreshes, 4) << "the list was refreshed for the first import only";
}

TEST_F(OldAlbum, SecondImportAsksAboutEveryPresentPicture)
{
    addSmallAlbumPeople();
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    const QStringList firstOccurrences = occurrences();

    struct Case {
        const char *what;
        // Holds as many answers as questions are expected; the number of prompts is compared with
        // its size.
        std::vector<Answer> answers;
        ImportEnd end;
        int namesCollected; // occurrences in the renewed work table
    };
    // The small album names 2, 3, 0 and 1 persons in its pictures, 6 in all. No stops the
    // questions but not the gathering, so it still gives 6. Cancel at the first picture leaves the
    // work table already emptied, hence 0; Yes and then Cancel keeps the 2 names of picture 1.
    const Case cases[] = {
        {"Yes to each", {Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes}, ImportEnd::ShowNames, 6},
        {"No to the first", {Answer::No}, ImportEnd::ShowNames, 6},
        {"Cancel at the first", {Answer::Cancel}, ImportEnd::HideWindow, 0},
        {"Yes, then Cancel", {Answer::Yes, Answer::Cancel}, ImportEnd::HideWindow, 2},
    };
    const QStringList paths = {QStringLiteral("C:\\Pictures\\Family\\beach1962.jpg"),
                               QStringLiteral("C:\\Pictures\\Family\\wedding1975.jpg"),
                               QStringLiteral("C:\\Pictures\\Scans\\old_farmhouse.jpg"),
                               QStringLiteral("C:\\Pictures\\Family\\school_class.jpg")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui->clear();
        for (Answer a : c.answers)
            ui->answer(a);
        EXPECT_EQ(importAlbum("album-small.mdb"), c.end);
        // Ends the test on a mismatch, because the loop below indexes the prompts.
        ASSERT_EQ(ui->prompts().size(), c.answers.size());
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(ui->prompts()[i].text, duplicateQuestion(paths[int(i)]));
            // The second button is No, so pressing Enter alone silences the later questions and
            // neither repeats them nor quits.
            EXPECT_EQ(ui->prompts()[i].style, mb::YesNoCancel | mb::Question | mb::DefaultButton2);
        }
        // Whatever the answer, a picture that is present is not added a second time.
        EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 4);
        EXPECT_EQ(count(QStringLiteral("PreV2Pic2Person")), c.namesCollected);
        // Names of present pictures attach to the records found.
        EXPECT_EQ(occurrences(), firstOccurrences.mid(0, c.namesCollected));
    }
}

TEST_F(OldAlbum, PresentMeansSameFileNameDateAndPlace)
{
    ui->answer(Answer::OK); // no individuals: go on without names
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::HideWindow);
    ui->clear();
    // Letter case of the name does not count; another place or date does.
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE AlbumTOC SET PicFilename = 'BEACH1962', PicType = 'JPG' "
                       "WHERE PicId = 1"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE AlbumTOC SET Place = 'Elsewhere' WHERE PicId = 2"));
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE AlbumTOC SET EncodPicDate = '195000001' WHERE PicId = 4"));
    // The three updates went past the picture list, so it is opened anew to hold the changed rows.
    host.openList();

    // Picture 1 differs in letter case alone and picture 3 is unchanged, so these two are asked
    // about. Pictures 2 and 4, with another place and another date code, are added without a
    // question.
    ui->answer(Answer::OK).answer(Answer::Yes).answer(Answer::Yes);
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::HideWindow);
    const QStringList asked = ui->messages();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], kNoIndividuals);
    EXPECT_EQ(asked[1], duplicateQuestion(QStringLiteral("C:\\Pictures\\Family\\beach1962.jpg")));
    EXPECT_EQ(asked[2], duplicateQuestion(QStringLiteral("C:\\Pictures\\Scans\\old_farmhouse.jpg")));
    // The first import used the ids 1 to 4, so higher ones belong to the second.
    const auto added =
        rows(QStringLiteral("SELECT PicFilename FROM AlbumTOC WHERE PicId > 4 ORDER BY PicId"));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].value(QStringLiteral("PicFilename")).toString(), QStringLiteral("wedding1975"));
    EXPECT_EQ(added[1].value(QStringLiteral("PicFilename")).toString(), QStringLiteral("school_class"));
}

TEST_F(OldAlbum, WithoutIndividuals)
{
    // Cancel is the default and leaves everything as it was.
    ui->answer(Answer::Cancel);
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::HideWindow);
    EXPECT_EQ(ui->last().text, kNoIndividuals);
    // The second of two buttons is Cancel, so pressing Enter alone imports nothing.
    EXPECT_EQ(ui->last().style, mb::OKCancel | mb::Question | mb::DefaultButton2);
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 0);

    // OK adds the pictures and gathers no names; the names window is not shown.
    ui->clear();
    ui->answer(Answer::OK);
    // The same end value as after Cancel: it says what to do with the window, not whether pictures
    // were added. The counts below tell the two apart.
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::HideWindow);
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 4);
    EXPECT_EQ(count(QStringLiteral("PreV2Indi")), 0);
    EXPECT_EQ(count(QStringLiteral("PreV2Pic2Person")), 0);
}

TEST_F(OldAlbum, ClosedPictureListIsOpenedOnTheTable)
{
    addSmallAlbumPeople();
    // The import must not depend on the main window having its list open.
    host.list.close();
    EXPECT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    ASSERT_TRUE(host.list.isOpen());
    EXPECT_EQ(host.list.recordCount(), 4);
    // The record added last stays the current one.
    EXPECT_EQ(host.list.value(QStringLiteral("PicId")).toInt(), 4);
    EXPECT_EQ(count(QStringLiteral("AlbumTOC")), 4);
}

TEST_F(OldAlbum, PictureFileIsEmbeddedWhenItExists)
{
    // The literal takes its length from the array, so the zero bytes are part of the data; a
    // conversion from a plain char pointer would stop at the first of them. The content is no real
    // picture, which shows that the bytes are stored without being decoded.
    const QByteArray bytes = QByteArrayLiteral("GIF89a\x01\x00\x01\x00 not quite a picture");
    const QString existing = scratch.write(QStringLiteral("garden.GIF"), bytes);
    struct Case {
        QString path;
        bool embedded;
        const char *base;
        const char *type;
    };
    // The extension keeps its letter case, as "GIF", and is empty for a name without a dot. A file
    // that is not found still gives a record with name and type.
    const Case cases[] = {
        {existing, true, "garden", "GIF"},
        {scratch.file(QStringLiteral("missing.jpg")), false, "missing", "jpg"},
        {QStringLiteral("garden.GIF"), false, "garden", "GIF"}, // relative: never the working folder's file
        {QStringLiteral("C:\\Old\\noext"), false, "noext", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        import::OldPicture picture;
        picture.pictureFilename = c.path;
        import::AddOldPicture(host.list, picture);
        // AddOldPicture leaves the list on the record it has just added.
        EXPECT_EQ(host.list.value(QStringLiteral("PicFilename")).toString(), QLatin1String(c.base));
        EXPECT_EQ(host.list.value(QStringLiteral("PicType")).toString(), QLatin1String(c.type));
        // Read back with a query of its own, which shows what reached the table and not what the
        // list holds in memory.
        const auto stored = rows(QStringLiteral("SELECT Picture FROM AlbumTOC WHERE PicId = ?"),
                                 {host.list.value(QStringLiteral("PicId"))});
        ASSERT_EQ(stored.size(), 1u);
        const Value blob = stored.front().value(QStringLiteral("Picture"));
        EXPECT_EQ(blob.isNull(), !c.embedded);
        if (c.embedded) {
            EXPECT_EQ(blob.toByteArray(), bytes);
        }
    }
}

// A name is looked up literally: wildcard characters match only themselves,
// letter case does not count.
TEST_F(OldAlbum, NamesAreGatheredLiterally)
{
    // Gives the work tables 5 names and 6 occurrences. The call below adds to them, and the checks
    // skip these first entries.
    addSmallAlbumPeople();
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    import::CollectNames(
        QStringLiteral("Berg*|1|2|B%rg, Ada|3|4|berg, ada|5|6|B?rg, Otto|7|8|ÅSTRÖM, KAI|9|10|"), 9);
    import::CollectNames(Value(), 10);

    QStringList names;
    for (const QVariantMap &r : rows(QStringLiteral("SELECT Name FROM PreV2Indi ORDER BY Id")))
        names << r.value(QStringLiteral("Name")).toString();
    // Two of the five names given are known already in another letter case, so three rows are new.
    // As a pattern, "B%rg, Ada" would have found "Berg, Ada" and got no row of its own.
    EXPECT_EQ(names.mid(5), QStringList({QStringLiteral("Berg*"), QStringLiteral("B%rg, Ada"),
                                         QStringLiteral("B?rg, Otto")}));
    // The names come out as they were first stored: "berg, ada" is linked to "Berg, Ada". The Null
    // text passed for picture 10 adds no occurrence.
    EXPECT_EQ(occurrences().mid(6),
              QStringList({QStringLiteral("9/Berg*/1/2"), QStringLiteral("9/B%rg, Ada/3/4"),
                           QStringLiteral("9/Berg, Ada/5/6"), QStringLiteral("9/B?rg, Otto/7/8"),
                           QStringLiteral("9/Åström, Kai/9/10")}));
}

TEST(OldAlbumText, ParticipantsAndPaths)
{
    struct Case {
        const char *text;
        QStringList triples; // empty for a damaged text too
        bool damaged;
    };
    // A triple counts once its third separator is there, so "A|1|2|B|3|4" is damaged although all
    // six values are present. "|||" is one complete triple of empty values and is accepted.
    const Case cases[] = {
        {"", {}, false},
        {"Berg, Ada|120|45|", {QStringLiteral("Berg, Ada/120/45")}, false},
        {"A|1|2|B|3|4|", {QStringLiteral("A/1/2"), QStringLiteral("B/3/4")}, false},
        {"|||", {QStringLiteral("//")}, false},
        {"A|1|2|B|3|4", {}, true},
        {"A|1|2|B|3", {}, true},
        {"A|1|2|B", {}, true},
        {"A|1|2|B|3|4||", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList got;
        try {
            // The text is checked as a whole before anything is returned. With a damaged text the
            // exception comes before the first append, so the sound triple "A|1|2|" at its start
            // is not delivered either.
            for (const import::Participant &p : import::SplitParticipants(QString::fromUtf8(c.text)))
                got << p.name + u'/' + p.x + u'/' + p.y;
            EXPECT_FALSE(c.damaged);
        } catch (const platform::Error &e) {
            EXPECT_TRUE(c.damaged);
            EXPECT_EQ(e.number(), platform::rterr::InvalidProcedureCall);
        }
        EXPECT_EQ(got, c.triples);
    }

    struct PathCase {
        const char *path, *base, *extension;
    };
    // Both kinds of slash end a folder, and the last dot starts the extension:
    // "/home/ada/pics/old.farm.jpeg" gives "old.farm" and "jpeg".
    const PathCase paths[] = {
        {"C:\\Pictures\\Family\\beach1962.jpg", "beach1962", "jpg"},
        {"/home/ada/pics/old.farm.jpeg", "old.farm", "jpeg"},
        {"D:\\scan", "scan", ""},
        {"plain.gif", "plain", "gif"},
        {"", "", ""},
    };
    for (const PathCase &c : paths) {
        QString base, extension;
        import::SplitPicturePath(QLatin1String(c.path), base, extension);
        EXPECT_EQ(base, QLatin1String(c.base)) << c.path;
        EXPECT_EQ(extension, QLatin1String(c.extension)) << c.path;
    }
}

// --- the name matching ---

class NameMatching : public OldAlbum {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base has to be called here, and
        // first, because the inserts below need the open connection.
        OldAlbum::SetUp();
        addIndi(1, QStringLiteral("Berg"), QStringLiteral("Ada"));
        addIndi(2, QStringLiteral("Berg"), QStringLiteral("Otto"));
        addIndi(3, QStringLiteral("Åström"), QStringLiteral("Kai"));
        // This surname and the next one belong together: read as a pattern, "Be%g, Ze" would fit
        // "Bering, Zelda" as well as the person really called that.
        addIndi(4, QStringLiteral("Be%g"), QStringLiteral("Zed"));
        addIndi(5, QStringLiteral("Bering"), QStringLiteral("Zelda"));
        // Holds the persons as they are at this moment. A test that adds or removes persons has to
        // call requery() before it searches. An empty suffix leaves a blank at the end of the full
        // name, as in "Berg, Otto ".
        fullNames.open(QStringLiteral("SELECT ") + import::FullNameSql() +
                           QStringLiteral(" AS FullName, BIRT_Date, DEAT_Date, Id FROM Indi "
                                          "ORDER BY Surname, GivenName, Suffix"),
                       store::session().cnnFamilyFile);
    }

    void TearDown() override
    {
        // This recordset is unknown to the base class, so it is closed before the base closes the
        // connection under it.
        fullNames.close();
        OldAlbum::TearDown();
    }

    Recordset fullNames;
};

TEST_F(NameMatching, LongestPrefixDecidesTheCandidates)
{
    struct Case {
        const char *name;
        MatchOutcome outcome;
        // The position of the first character that no longer fits, or the length of the name if
        // all of it fits; 0 if even the first letter is not found.
        int k;
        QStringList candidates;
    };
    // For "Berg, Ox" the first 7 characters fit and the 8th does not, so k is 8 and "Berg, Otto "
    // is offered. "Berg, O" fits whole but ends at 7, which is too short. In "Be_g, Otto" the
    // third character fails, giving 3; as a wildcard it would have fitted "Berg".
    const Case cases[] = {
        {"Berg, Ot", MatchOutcome::Candidates, 8, {QStringLiteral("Berg, Otto ")}},
        {"Berg, Ox", MatchOutcome::Candidates, 8, {QStringLiteral("Berg, Otto ")}},
        {"Berg, O", MatchOutcome::TooShort, 7, {}},
        {"Berg", MatchOutcome::TooShort, 4, {}},
        {"B", MatchOutcome::TooShort, 1, {}},
        {"Xavier, Ada", MatchOutcome::NoFirstLetter, 0, {}},
        {"", MatchOutcome::NoFirstLetter, 0, {}},
        // Letter case does not count, also beyond ASCII.
        {"berg, ada", MatchOutcome::Candidates, 9, {QStringLiteral("Berg, Ada ")}},
        {"ÅSTRÖM, KAI", MatchOutcome::Candidates, 11, {QStringLiteral("Åström, Kai ")}},
        // Wildcard characters match only themselves.
        {"%erg, Ada", MatchOutcome::NoFirstLetter, 0, {}},
        {"Be%g, Zed", MatchOutcome::Candidates, 9, {QStringLiteral("Be%g, Zed ")}},
        {"Be_g, Otto", MatchOutcome::TooShort, 3, {}},
        {"Berg*, Otto", MatchOutcome::TooShort, 5, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const import::PrefixMatch match = import::FindLongestPrefix(fullNames, name);
        EXPECT_EQ(match.outcome, c.outcome);
        EXPECT_EQ(match.k, c.k);
        // Without candidates there is no list of matching names to open or close.
        if (match.outcome != MatchOutcome::Candidates)
            continue;
        import::OpenMatchingNames(name, match.k);
        QStringList got;
        for (Recordset &rst = *store::session().rstMatchingNames; !rst.eof(); rst.moveNext())
            got << rst.value(QStringLiteral("FullName")).toString();
        EXPECT_EQ(got, c.candidates);
        // The recordset belongs to the session and is opened again by the next case, so it has to
        // be closed first.
        store::session().rstMatchingNames->close();
    }
}

TEST_F(NameMatching, DialogAnswers)
{
    addIndi(6, QStringLiteral("Berg"), QStringLiteral("Ottilia"));
    // The list of full names was opened in SetUp, before Ottilia was added.
    fullNames.requery();
    auto &dialog = Get<import::frmMatchingNames>();
    auto *grid = control<platform::forms::DataGrid>(&dialog, "dtgMatchingNames");
    // Takes the steps of the matching run for one name by hand. The dialog is shown without being
    // modal, so the test can act on it line by line.
    const auto prepare = [&](const char *name) {
        const QString oldName = QString::fromUtf8(name);
        const import::PrefixMatch match = import::FindLongestPrefix(fullNames, oldName);
        if (match.outcome == MatchOutcome::Candidates)
            import::OpenMatchingNames(oldName, match.k);
        dialog.Prepare(oldName, match.outcome);
        Get<import::frmIndisInOldAlbum>().SetupDatagrid();
        dialog.show();
    };

    // Two candidates: the one chosen in the table is accepted.
    prepare("Berg, Ott");
    // Ottilia sorts before Otto, so row 1 selected below is Otto, with id 2.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const auto *model = grid->tableModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Birth Date"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Death Date"));
    // The fourth column is the person's id, needed to accept a row but not meant to be seen.
    EXPECT_TRUE(grid->isColumnHidden(3));
    grid->setCurrentIndex(model->index(1, 0));
    click(&dialog, "cmdAccept");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(import::intMatchResult, import::MatchAccept);
    EXPECT_EQ(store::lngSelIndiId, 2);
    EXPECT_EQ(store::strSelIndiName, QStringLiteral("Berg, Otto "));
    // Nothing in the dialog closes the list on Accept, and the next name may open it again.
    store::session().rstMatchingNames->close();

    // No candidates: a double click does nothing, a cancelled picker neither;
    // a person picked in the index is accepted.
    prepare("Berg");
    EXPECT_FALSE(control<QPushButton>(&dialog, "cmdAccept")->isEnabled());
    EXPECT_EQ(control<QLabel>(&dialog, "lblChoices")->text(),
              QStringLiteral("Click Next to continue. If you want to quit name matching, click Cancel."));
    dialog.dtgMatchingNames_DblClick();
    // Queued before the click, because the picker runs as a modal window inside it.
    ui->modal([](QWidget *picker) { click(picker, "cmdCancel"); });
    click(&dialog, "cmdIndex");
    EXPECT_TRUE(dialog.isVisible());
    // The MatchAccept left from the first name must be gone, or closing the dialog without a
    // choice would count as accepting that earlier person.
    EXPECT_EQ(import::intMatchResult, import::MatchCancel);
    ui->modal([](QWidget *picker) {
        // The index writes two blanks after the comma, unlike the full names in the table. The
        // beginning of the name is enough to land on Ottilia.
        control<QLineEdit>(picker, "txtName")->setText(QStringLiteral("Berg,  Otti"));
        click(picker, "cmdOK");
    });
    click(&dialog, "cmdIndex");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(import::intMatchResult, import::MatchAccept);
    EXPECT_EQ(store::lngSelIndiId, 6);
    EXPECT_EQ(store::strSelIndiName, QStringLiteral("Berg,  Ottilia "));

    // Not even the first letter is found here. The text then offers the index as well, which it
    // did not for "Berg", where the match was just too short.
    prepare("Xavier");
    EXPECT_EQ(control<QLabel>(&dialog, "lblResult")->text(), QStringLiteral("No matches for"));
    EXPECT_EQ(
        control<QLabel>(&dialog, "lblChoices")->text(),
        QStringLiteral("Click Next to continue. To look up the name in the index, click Index. If you want "
                       "to quit name matching, click Cancel."));
    click(&dialog, "cmdNext");
    EXPECT_EQ(import::intMatchResult, import::MatchNext);
    // Next has to clear the person chosen before, here id 6, so that it cannot be linked to this
    // name.
    EXPECT_EQ(store::lngSelIndiId, 0);
    EXPECT_EQ(store::strSelIndiName, QString());
}

// Every date shows whole on one line in the grid's font, also beside the
// scroll bar that many candidates bring; the name takes the rest.
TEST_F(NameMatching, DatesShowWholeAndTheNameTakesTheRest)
{
    // The widest value is in neither the first row nor the same row for both columns, so measuring
    // one row alone would cut some date. Two persons for each pair give ten rows, enough to bring
    // the scroll bar.
    const char *const dates[][2] = {
        {"ABT 28 SEP 1915", "28 SEP 1999"},
        {"28 JAN 1901", "ABT 28 JAN 1960"},
        {"15 NOV 1910", "15 NOV 1988"},
        {"AFT 30 DEC 1888", "BEF 31 MAY 1950"},
        {"1902", ""},
    };
    // Starts above the ids 1 to 5 that SetUp has used.
    int id = 10;
    for (const auto &date : dates) {
        for (const char *given : {"Otmar", "Ottokar"}) {
            addIndi(id, QStringLiteral("Berg"), QLatin1String(given));
            store::session().cnnFamilyFile->execute(
                QStringLiteral("UPDATE Indi SET BIRT_Date = ?, DEAT_Date = ? WHERE Id = ?"),
                {QLatin1String(date[0]), QLatin1String(date[1]), id});
            ++id;
        }
    }
    fullNames.requery();
    auto &dialog = Get<import::frmMatchingNames>();
    auto *grid = control<platform::forms::DataGrid>(&dialog, "dtgMatchingNames");
    const import::PrefixMatch match = import::FindLongestPrefix(fullNames, QStringLiteral("Berg, Ot"));
    import::OpenMatchingNames(QStringLiteral("Berg, Ot"), match.k);
    dialog.Prepare(QStringLiteral("Berg, Ot"), match.outcome);
    Get<import::frmIndisInOldAlbum>().SetupDatagrid();
    dialog.show();
    // The column widths depend on the scroll bar, and both are settled only after the pending
    // layout events have run.
    QCoreApplication::processEvents();

    // The ten new persons and Otto; Ada does not share the beginning "Berg, O".
    ASSERT_EQ(grid->model()->rowCount(), 11);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->wordWrap());
    const QFontMetrics metrics(grid->font());
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (const int column : {1, 2}) {
            const QModelIndex date = grid->model()->index(row, column);
            SCOPED_TRACE(date.data().toString().toStdString());
            // What the cell needs for its text on one line, and the grid line.
            QStyleOptionViewItem option;
            option.initFrom(grid);
            option.font = grid->font();
            // The delegate's size includes the margins around the text, which the plain text width
            // in the next check leaves out. The extra pixel is the grid line, which takes its
            // place inside the column.
            EXPECT_GE(grid->columnWidth(column), grid->itemDelegate()->sizeHint(option, date).width() + 1);
            EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(date.data().toString()));
        }
    }
    // The viewport is what remains beside the scroll bar, so an exact sum means neither a gap nor
    // scrolling sideways.
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), grid->viewport()->width());
    EXPECT_GT(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Berg, Ottokar ")));
    dialog.hide();
    store::session().rstMatchingNames->close();
}

// The import window and the matching run as the user drives them.
TEST_F(OldAlbum, WindowsImportAndMatchTheSmallAlbum)
{
    addSmallAlbumPeople();
    struct Shown {
        QString name, result, choices;
        bool acceptEnabled;
        int candidates;
    };
    std::vector<Shown> shown;
    // Notes what the dialog shows before a button is pressed, because the texts change with the
    // next name. The checks follow after the whole run.
    const auto record = [&shown](QWidget *w) {
        auto *grid = control<platform::forms::DataGrid>(w, "dtgMatchingNames");
        shown.push_back({control<QLabel>(w, "lblName2Match")->text(), control<QLabel>(w, "lblResult")->text(),
                         control<QLabel>(w, "lblChoices")->text(),
                         control<QPushButton>(w, "cmdAccept")->isEnabled(), grid->model()->rowCount()});
    };
    const auto pressing = [&record](const char *button) {
        // Keeps its own copies of the recorder and the button name, since it runs long after
        // pressing() has returned.
        return [record, button](QWidget *w) {
            record(w);
            click(w, button);
        };
    };
    // The windows are scripted in the order they open, but they nest: the file choice is used
    // inside the click on Browse, and the five matching dialogs, the picker and the final message
    // all inside the click on Match.
    ui->modal([&](QWidget *w) {
          EXPECT_EQ(w->objectName(), QStringLiteral("frmImpPreV2Album"));
          EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Pre-V2.X Album"));
          EXPECT_FALSE(control<QPushButton>(w, "cmdOK")->isEnabled());
          click(w, "cmdBrowseInput");
          EXPECT_TRUE(control<QPushButton>(w, "cmdOK")->isEnabled());
          click(w, "cmdOK");
          EXPECT_FALSE(w->isVisible());
      })
        .openFile(album("album-small.mdb"))
        .modal([&](QWidget *w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("frmIndisInOldAlbum"));
            auto *grid = control<platform::forms::FlexGrid>(w, "hfgIndisInOldAlbum");
            QStringList listed;
            for (int row = 0; row < grid->rows(); ++row)
                listed << grid->textMatrix(row, 0);
            // Sorted by name, unlike the work table, and with Åström after the letter O. This is
            // also the order in which the names are matched: Ada, Otto and Mary are accepted, Eva
            // is passed over and Kai is looked up in the index.
            EXPECT_EQ(listed, QStringList({QStringLiteral("Berg, Ada"), QStringLiteral("Berg, Otto"),
                                           QStringLiteral("Lindqvist, Eva"), QStringLiteral("O'Neill, Mary"),
                                           QStringLiteral("Åström, Kai")}));
            EXPECT_EQ(grid->colWidth(1), 0);
            click(w, "cmdMatch");
            // The selected row follows the matching, so it ends on the last of five names.
            EXPECT_EQ(grid->row(), 4);
            click(w, "cmdClose");
            EXPECT_FALSE(w->isVisible());
        })
        .modal(pressing("cmdAccept"))
        .modal(pressing("cmdAccept"))
        .modal(pressing("cmdNext"))
        .modal(pressing("cmdAccept"))
        .modal(pressing("cmdIndex"))
        .modal([](QWidget *picker) {
            EXPECT_EQ(picker->objectName(), QStringLiteral("frmPeople"));
            control<QLineEdit>(picker, "txtName")->setText(QStringLiteral("Åström"));
            click(picker, "cmdOK");
        })
        .answer(Answer::OK);

    import::ShowImpPreV2Album(host, nullptr);

    EXPECT_EQ(ui->pending(), 0);
    EXPECT_EQ(ui->last().text, kCompleted);
    EXPECT_EQ(ui->last().style, mb::OKOnly);
    ASSERT_EQ(shown.size(), 5u);
    const QString candidatesResult = QStringLiteral("If any of the names in the table below matches ");
    const QString candidatesChoices = QStringLiteral(
        "select that name and click Accept. If there is no match, click Next. To look up the name "
        "in the index, click Index. If you want to quit name matching, click Cancel.");
    EXPECT_EQ(shown[0].name, QStringLiteral("Berg, Ada"));
    EXPECT_EQ(shown[0].result, candidatesResult);
    EXPECT_EQ(shown[0].choices, candidatesChoices);
    EXPECT_TRUE(shown[0].acceptEnabled);
    EXPECT_EQ(shown[0].candidates, 1);
    EXPECT_EQ(shown[2].name, QStringLiteral("Lindqvist, Eva"));
    EXPECT_EQ(shown[4].name, QStringLiteral("Åström, Kai"));
    // Eva has a candidate as well, so her missing match below comes from the press on Next.
    for (const Shown &s : shown)
        EXPECT_EQ(s.candidates, 1) << s.name.toStdString();

    // Otto's one answer gives a row for each of his two pictures, so five names make six rows.
    // Eva, passed over with Next, keeps her old name under person 0. Kai has two blanks after the
    // comma because his name came from the index.
    EXPECT_EQ(links(),
              QStringList(
                  {QStringLiteral("1/1/Berg, Ada /120/45"), QStringLiteral("1/2/Berg, Otto /300/52"),
                   QStringLiteral("2/2/Berg, Otto /210/80"), QStringLiteral("2/3/O'Neill, Mary /340/75"),
                   QStringLiteral("2/4/Åström,  Kai /455/90"), QStringLiteral("4/0/Lindqvist, Eva/88/160")}));
}

TEST_F(OldAlbum, MatchingAgainAddsNoSecondRow)
{
    addSmallAlbumPeople();
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    auto &names = Get<import::frmIndisInOldAlbum>();
    // The window loads its names when it is shown in the normal run; here it is used without being
    // shown.
    names.LoadNames();
    // Alternates Accept and Next, starting with Accept, so that rows with a person and rows with
    // person 0 are both written a second time.
    const auto matchAll = [&] {
        for (int i = 0; i < 5; ++i)
            ui->modal([i](QWidget *w) { click(w, i % 2 ? "cmdNext" : "cmdAccept"); });
        ui->answer(Answer::OK);
        names.cmdMatch_Click();
        EXPECT_EQ(ui->pending(), 0);
    };
    matchAll();
    const QStringList first = links();
    EXPECT_EQ(first.size(), 6);
    matchAll();
    // Compares the rows themselves and not their number, so a row replaced by a different one
    // would be noticed too.
    EXPECT_EQ(links(), first);
}

// Cancel, Escape and the close box all ask before they stop; No goes on
// with the next name and writes nothing for this one.
TEST_F(OldAlbum, CancelAsksBeforeItStops)
{
    addSmallAlbumPeople();
    ASSERT_EQ(importAlbum("album-small.mdb"), ImportEnd::ShowNames);
    auto &names = Get<import::frmIndisInOldAlbum>();
    names.LoadNames();

    const std::function<void(QWidget *)> ways[] = {
        [](QWidget *w) { click(w, "cmdCancel"); },
        [](QWidget *w) { w->close(); },
    };
    for (const auto &stop : ways) {
        // The second way must start without the rows of the first, or its result could come from
        // there.
        store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Pic2Person"));
        ui->clear();
        // "Berg, Ada": accepted. "Berg, Otto": stopped, then No. "Lindqvist,
        // Eva": stopped, then Yes.
        ui->modal([](QWidget *w) { click(w, "cmdAccept"); })
            .modal(stop)
            .answer(Answer::No)
            .modal(stop)
            .answer(Answer::Yes);
        // After Yes the run ends at once: two names are left, and no dialog is scripted for them.
        names.cmdMatch_Click();
        EXPECT_EQ(ui->pending(), 0);
        QStringList asked = ui->messages();
        // The message that matching is completed must not follow a stopped run.
        EXPECT_EQ(asked, QStringList({kStopQuestion, kStopQuestion}));
        EXPECT_EQ(ui->prompts().back().style, mb::YesNo | mb::Question);
        // Otto has no row at all. Next would have written his old name under person 0, but a stop
        // that was taken back writes nothing for the current name.
        EXPECT_EQ(links(), QStringList({QStringLiteral("1/1/Berg, Ada /120/45")}));
        EXPECT_EQ(import::intMatchResult, import::MatchCancel);
        EXPECT_EQ(store::lngSelIndiId, 0);
    }
}

TEST_F(OldAlbum, ImportWindowKeepsItsPathAndCancelHides)
{
    auto &window = Get<import::frmImpPreV2Album>();
    // Normally done by ShowImpPreV2Album; the window needs the host before OK can start an import.
    window.setHost(&host);
    auto *path = control<QLineEdit>(&window, "txtInputFilename");
    auto *ok = control<QPushButton>(&window, "cmdOK");
    EXPECT_TRUE(
        control<QLabel>(&window, "lblImpPreV2Album")
            ->text()
            .startsWith(QStringLiteral("This utility imports an Sorvane Version 0.X or 1.X Photo Album to "
                                       "your currently open family file.\r\n\r\nSelect here")));
    EXPECT_TRUE(ok->isDefault());

    // No file name stands for a file dialog that the user cancels; the path must then stay as it
    // was.
    ui->openFile(std::nullopt);
    window.cmdBrowseInput_Click();
    const platform::FileDialogRequest &request = ui->last().file;
    EXPECT_EQ(request.title, QStringLiteral("Select Pre-V2 Sorvane Photo Album"));
    EXPECT_EQ(request.filter, QStringLiteral("Sorvane Photo Album (*.mdb)|*.mdb"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("mdb"));
    EXPECT_TRUE(request.hideReadOnly);
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_FALSE(ok->isEnabled());

    // The empty album: its message, and the window stays for another choice.
    path->setText(album("album-empty.mdb"));
    // The button follows the text in the field, whether it was typed or came from the file dialog.
    EXPECT_TRUE(ok->isEnabled());
    window.show();
    ui->answer(Answer::OK);
    click(&window, "cmdOK");
    EXPECT_TRUE(window.isVisible());

    click(&window, "cmdCancel");
    EXPECT_FALSE(window.isVisible());
    // The window was hidden and not unloaded, so the next showing meets the same form with its
    // path and its enabled button.
    ui->modal([](QWidget *w) {
        EXPECT_EQ(control<QLineEdit>(w, "txtInputFilename")->text(), album("album-empty.mdb"));
        EXPECT_TRUE(control<QPushButton>(w, "cmdOK")->isEnabled());
    });
    import::ShowImpPreV2Album(host, nullptr);
    EXPECT_EQ(ui->pending(), 0);
}

// Ranges, periods and phrases are measured as they are: each date column is
// as wide as its widest value, and a table too narrow for the dates and the
// names beside them scrolls sideways rather than cut either.
TEST_F(NameMatching, LongDateFormsShowWholeAndTheTableScrollsSideways)
{
    const QStringList dates = testsupport::longDates();
    // All persons added here get ids from 20 on, so one DELETE can remove them further down.
    int id = 20;
    for (qsizetype i = 0; i < dates.size(); ++i, ++id) {
        addIndi(id, QStringLiteral("Berg"), QStringLiteral("Otmar%1").arg(i));
        // The death dates run through the list backwards, so the two columns have their widest
        // values in different rows and have to be measured separately.
        store::session().cnnFamilyFile->execute(
            QStringLiteral("UPDATE Indi SET BIRT_Date = ?, DEAT_Date = ? WHERE Id = ?"),
            {dates.at(i), dates.at(dates.size() - 1 - i), id});
    }
    auto &dialog = Get<import::frmMatchingNames>();
    auto *grid = control<platform::forms::DataGrid>(&dialog, "dtgMatchingNames");
    // The dialog as Match shows it for the old name.
    const auto showFor = [&](const QString &oldName) {
        // Needed on both calls: the persons were added after SetUp opened the list, and the second
        // call follows their removal.
        fullNames.requery();
        const import::PrefixMatch match = import::FindLongestPrefix(fullNames, oldName);
        import::OpenMatchingNames(oldName, match.k);
        dialog.Prepare(oldName, match.outcome);
        Get<import::frmIndisInOldAlbum>().SetupDatagrid();
        dialog.show();
        QCoreApplication::processEvents();
    };
    // Long enough to leave out Otto, so the rows are exactly the persons added here.
    showFor(QStringLiteral("Berg, Otma"));

    ASSERT_EQ(grid->model()->rowCount(), dates.size());
    testsupport::expectCellsWhole(*grid, {0, 1, 2});
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    dialog.hide();
    store::session().rstMatchingNames->close();

    // The next name's candidates hold one-day dates only: the columns narrow
    // again and the name takes the rest.
    store::session().cnnFamilyFile->execute(QStringLiteral("DELETE FROM Indi WHERE Id >= 20"));
    showFor(QStringLiteral("Berg, Ot"));
    ASSERT_GT(grid->model()->rowCount(), 0);
    testsupport::expectCellsWhole(*grid, {0, 1, 2});
    // The widths must not stay at those of the previous name: with no long dates left, the three
    // columns fit the viewport exactly again.
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), grid->viewport()->width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    dialog.hide();
    store::session().rstMatchingNames->close();
}

} // namespace
