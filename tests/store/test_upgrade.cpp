/*
 * Checks that an older family file, once opened, has the layout of a newly made file with its rows
 * carried over, and that a run which fails leaves it untouched. Old files are written from sample
 * content, upgraded either through OpenFamilyFile with the installed chain or by one step called
 * on the session's shared connection, then closed and read back by path. The fixture sets the
 * chain, the picture display and the progress window afresh in the store's global state, and
 * answers to prompts are queued before the call that asks for them. The last tests measure
 * pictures and thumbnails without a family file.
 */
#include "store/upgrade.h"

#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/session.h"
#include "store/progress.h"
#include "store/thumbnail.h"
#include "tests/store/store_fixture.h"
#include "tests/support/linked_folder.h"
#include "tests/support/old_layouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Answer;
using platform::ado::Catalog;
using platform::ado::ColumnDef;
using platform::ado::Connection;
using platform::ado::IndexDef;
using store::VersionBelow;
using testsupport::OldFamilyFile;
namespace mb = platform::mb;

// The store's message texts use this line end, so a bare newline in an expected text would not
// match the notice.
const QString crlf = QStringLiteral("\r\n");

// The first test of the program: nothing has installed another chain yet.
TEST(DefaultUpgradeChain, OpeningStartsWithTheEightStepsInTheirOrder)
{
    // The fixture below installs the default chain itself, so a test that ran after it could not
    // tell what the program starts with. The order matters as much as the content: the two lists
    // are compared element by element.
    QStringList bounds;
    for (const store::UpgradeStep &step : store::InstalledUpgradeChain())
        bounds << step.bound;
    EXPECT_EQ(bounds, testsupport::LayoutBounds());
}

// ---- reading files back ----

QString describe(const ColumnDef &c)
{
    // Flags add their word only when set, so two columns give the same text exactly when name,
    // type, empty-text rule and auto-numbering agree. The type stands as its enum number, which is
    // enough for comparing.
    return QStringLiteral("%1 %2%3%4")
        .arg(c.name)
        .arg(int(c.type))
        .arg(c.allowZeroLength ? QStringLiteral(" allow-empty") : QString())
        .arg(c.autoIncrement ? QStringLiteral(" auto") : QString());
}

QString describe(const IndexDef &i)
{
    return QStringLiteral("index %1(%2)%3%4")
        .arg(i.name, i.column)
        .arg(i.unique ? QStringLiteral(" unique") : QString())
        .arg(i.primaryKey ? QStringLiteral(" key") : QString());
}

// Every table with its columns and indexes; the order of columns does not
// count, since added columns stand at the end of their table.
std::string layoutOf(const QString &path)
{
    // Uses a connection of its own rather than the session's, so the layout is read from the file
    // by path. Callers close the shared connection first.
    auto cnn = Connection::create();
    cnn->open(path);
    Catalog catalog(cnn);
    QStringList lines;
    for (const QString &table : catalog.tableNames()) {
        lines << table;
        const platform::ado::TableRef ref = catalog.table(table);
        // The table's name leads each line, so that sorting the whole list cannot mix up equal
        // column names of different tables.
        for (const ColumnDef &c : ref.columns())
            lines << table + QLatin1Char('.') + describe(c);
        for (const IndexDef &i : ref.indexes())
            lines << table + QLatin1Char(' ') + describe(i);
    }
    cnn->close();
    // Sorting is what makes the column order irrelevant: a column that a step added at the end of
    // its table lands where the same column of a new file does.
    lines.sort(Qt::CaseInsensitive);
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Keeps the table's own order, unlike layoutOf. Tests that ask for last() rely on this to see that
// a column was added at the end.
QStringList columnsOf(const QString &path, const QString &table)
{
    auto cnn = Connection::create();
    cnn->open(path);
    QStringList names;
    for (const ColumnDef &c : Catalog(cnn).table(table).columns())
        names << c.name;
    cnn->close();
    return names;
}

// Turns a cell into text for dumpOf. Null gets a word of its own, so that a Null which became an
// empty text shows up as a difference, and binary data is reduced to its MD5 digest, which keeps a
// dump with pictures short while a changed byte still shows.
QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("Null");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("bytes ") +
               QString::fromLatin1(
                   QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Md5).toHex());
    return value.toString();
}

// The thumbnail step's display of a picture, failing at the one asked for.
struct FailingDisplay {
    int failAtPicture = 0;
    int shown = 0;
    store::PictureMeasure operator()(const QByteArray &picture, const QString &picType)
    {
        // The count rises only while a failure is asked for, because && stops at a zero
        // failAtPicture. With 2, the first call makes shown 1 and displays the picture, the second
        // makes it 2 and throws. It counts calls, not table rows.
        if (failAtPicture > 0 && ++shown == failAtPicture)
            throw platform::Error(61, QStringLiteral("Disk full"));
        return store::DisplayStoredPicture(picture, picType);
    }
};

// Stands in for the progress window and writes down what the steps do with it. Percentages go to a
// list of their own, so the order of the calls and the course of the bar can be compared
// separately. Both lists belong to the fixture and are held by reference, so the object is usable
// only as long as they live.
class RecordingProgress : public store::Progress {
public:
    RecordingProgress(QStringList &calls, QList<int> &values) : m_calls(calls), m_values(values) {}
    void setCaption(const QString &caption) override { m_calls << QStringLiteral("caption:") + caption; }
    void setWhatsOn(const QString &text) override { m_calls << QStringLiteral("whatsOn:") + text; }
    void show(store::ProgressOwner owner) override
    {
        m_calls << QStringLiteral("progress.show:%1").arg(int(owner));
    }
    void setValue(int percent) override { m_values << percent; }
    void unload() override { m_calls << QStringLiteral("progress.unload"); }

private:
    QStringList &m_calls;
    QList<int> &m_values;
};

class UpgradeTest : public storetest::StoreTest {
protected:
    // The base class goes first, since hooks and scratch come from it. Installing the default
    // chain again undoes what an earlier test installed: the chain is global and outlasts a test.
    void SetUp() override
    {
        StoreTest::SetUp();
        store::InstallUpgradeChain(store::DefaultUpgradeChain());
        // Shared between the fixture and the callback. A test can change failAtPicture after SetUp
        // and the callback sees it, because the lambda holds a copy of the pointer, not of the
        // display.
        window = std::make_shared<FailingDisplay>();
        store::session().notices.displayPicture = [display = window](const QByteArray &picture,
                                                                     const QString &picType) {
            return (*display)(picture, picType);
        };
        store::installProgress(std::make_unique<RecordingProgress>(hooks.calls, percents));
        files = scratch.file(QStringLiteral("files"));
        QDir().mkpath(files);
    }

    // An older file with the sample rows, or with the rows given.
    QString oldFile(const QString &version, const QString &name = QStringLiteral("family.kvx"))
    {
        // Remembers the content in sample, so a test can compare the upgraded rows with what was
        // written. Calling write() directly leaves sample as it was.
        sample = testsupport::SampleOldFamilyFile(version, files);
        return write(sample, name);
    }
    QString write(const OldFamilyFile &content, const QString &name = QStringLiteral("family.kvx"))
    {
        const QString path = scratch.file(name);
        testsupport::WriteOldFamilyFile(path, content);
        return path;
    }

    // The layout and the query of a file made new, left closed again.
    void makeNewFile()
    {
        // The name must not match the pattern in timeStampedCopies, and must differ from
        // family.kvx, which the tests write next to it.
        const QString path = newFamilyFile(QStringLiteral("made-new.kvx"));
        store::session().cnnFamilyFile->close();
        newLayout = layoutOf(path);
        newQueries = rows(path, QStringLiteral("PicListQueries"));
        // Drops whatever making the file put on the record, so that a test's prompt counts start
        // at zero.
        ui->clear();
    }

    // The answers an opening of the version asks for: the backup question
    // and the 2.1.2 step's notice.
    void answerOpening(const QString &version)
    {
        // The order of the two answers is the order of the questions: opening asks about the
        // backup before it runs a step. A file of 2.0 needs both, one of 2.1.2 only the first, one
        // of 2.2.9920 none.
        if (VersionBelow(version, store::BackupQuestionBound))
            ui->answer(Answer::No);
        if (VersionBelow(version, QStringLiteral("2.1.2")))
            ui->answer(Answer::OK);
    }

    // The shared connection as OpenFamilyFile leaves it for a step.
    void openForStep(const QString &path)
    {
        // A step takes no arguments and works on this shared state, so all four parts are set
        // before it is called. The catalog is attached after the connection is open. No answer to
        // the backup question is needed on this way, since OpenFamilyFile is not involved.
        store::session().strFamilyFilePath = path;
        store::session().cnnFamilyFile->open(path);
        store::session().catFamilyFile.setActiveConnection(store::session().cnnFamilyFile);
        store::session().blnOpeningFamilyFile = true;
    }
    // Call this before reading the file back by path. It closes the connection and leaves the
    // other session fields as they are.
    void closeAfterStep() { store::session().cnnFamilyFile->close(); }

    // Schema and every row of every table.
    static std::string dumpOf(const QString &path)
    {
        // Starts with the layout and adds a line per row, so one string comparison covers both.
        // The cells come from a QVariantMap, which is ordered by key, so the order of columns does
        // not matter here either; the order of rows does.
        std::string dump = layoutOf(path);
        auto cnn = Connection::create();
        cnn->open(path);
        const QStringList tables = Catalog(cnn).tableNames();
        // Closed before the loop, as rows() reads the file by its path.
        cnn->close();
        for (const QString &table : tables) {
            for (const QVariantMap &row : rows(path, table)) {
                QStringList cells;
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    cells << it.key() + QLatin1Char('=') + valueText(it.value());
                dump +=
                    '\n' + (table + QStringLiteral(": ") + cells.join(QStringLiteral(", "))).toStdString();
            }
        }
        return dump;
    }

    // In the scratch folder, or in the folder given.
    QStringList timeStampedCopies(const QString &folder = QString()) const
    {
        // A copy is named family.HH_MM_SS, without the .kvx ending. Other files in the folder,
        // such as made-new.kvx, do not count, and files written under another name would leave
        // copies that are not found here.
        static const QRegularExpression stamp(QStringLiteral("^family\\.\\d\\d_\\d\\d_\\d\\d$"));
        const QDir in(folder.isEmpty() ? scratch.path() : folder);
        QStringList found;
        for (const QString &name : in.entryList(QDir::Files)) {
            if (stamp.match(name).hasMatch())
                found << in.filePath(name);
        }
        return found;
    }

    std::shared_ptr<FailingDisplay> window;
    QList<int> percents;
    QString files;
    OldFamilyFile sample;
    // Both stay empty until makeNewFile() has run, so a test that compares with them calls it
    // first.
    std::string newLayout;
    std::vector<QVariantMap> newQueries;
};

QVariant col(const QVariantMap &row, const char *name)
{
    return row.value(QString::fromLatin1(name));
}

// ---- the fixture itself ----

TEST_F(UpgradeTest, AFileAtTheLastBoundHasTheLayoutOfANewFile)
{
    // Ties the hand-written old layouts to the real one: the newest of them needs no step and has
    // to equal a new file already. If this fails, the expectations of the chain tests rest on a
    // wrong start.
    makeNewFile();
    EXPECT_EQ(layoutOf(oldFile(QStringLiteral("2.2.9940"))), newLayout);
}

// ---- the whole chain from every older layout ----

class ChainTest : public UpgradeTest, public ::testing::WithParamInterface<const char *> {};

// Runs the whole opening for one old version and compares everything with either a new file or the
// sample. Where a value depends on the version, below() tells whether a step filled it in or the
// sample had brought it along.
TEST_P(ChainTest, EndsInTheLayoutOfANewFileWithTheRowsMoved)
{
    const QString version = QString::fromLatin1(GetParam());
    const auto below = [&](const char *bound) { return VersionBelow(version, QString::fromLatin1(bound)); };
    makeNewFile();
    const QString path = oldFile(version);

    answerOpening(version);
    ASSERT_TRUE(store::OpenFamilyFile(path)) << ui->messages().join(u'|').toStdString();
    EXPECT_EQ(ui->pending(), 0);
    // Counts the backup question and the notice, one each where the version calls for them: two
    // for 2.0, one for 2.1.2, none for 2.2.9920. Together with pending() being zero this shows
    // that no prompt was left out or added.
    EXPECT_EQ(int(ui->prompts().size()), int(below("2.2.9920")) + int(below("2.1.2")));
    store::session().cnnFamilyFile->close();

    EXPECT_EQ(layoutOf(path), newLayout);
    const auto genInfo = rows(path, "GenInfo");
    ASSERT_EQ(genInfo.size(), 1u);
    // The stored version ends as that of the running program, not as the bound of the last step.
    EXPECT_EQ(col(genInfo[0], "SorvaneVersion").toString(), platform::app::versionText());
    EXPECT_EQ(col(genInfo[0], "GEDCOMFile").toString(), sample.gedcomFile);
    EXPECT_EQ(rows(path, "PicListQueries"), newQueries);
    EXPECT_EQ(rows(path, "Indi").size(), 2u);
    EXPECT_TRUE(rows(path, "Indi2Page").empty());

    // Setups, their items and their trees.
    const auto setups = rows(path, "WebSiteInfo");
    ASSERT_EQ(setups.size(), size_t(sample.setups.size()));
    const auto &first = setups[0];
    EXPECT_EQ(col(first, "SetupName").toString(), "Default");
    EXPECT_EQ(col(first, "Pictures4ThisTreeOnly"), QVariant(true));
    // A file from before 2.1 gets the defaults of the 2.1 step, 99 and 0. Later files already have
    // the sample's 7 and 1, which the chain must not overwrite. PersPages follows the same pattern
    // at 2.2.9900.
    EXPECT_EQ(col(first, "MaxTotalGens").toInt(), below("2.1") ? 99 : 7);
    EXPECT_EQ(col(first, "HideLiving").toInt(), below("2.1") ? 0 : 1);
    EXPECT_EQ(col(first, "PersPages"), QVariant(below("2.2.9900") ? 0 : 1));
    EXPECT_EQ(col(first, "EmblemPicture").toByteArray(), testsupport::GifBytes());
    EXPECT_EQ(col(first, "EmblemFiletype").toString(), "gif");

    const auto items = rows(path, "SelectedItems");
    const QStringList defaults = store::DefaultItemValues();
    // Each setup ends up with a full set of the default items, one set after the other. So i
    // divided by the number of defaults gives the setup and the remainder gives the item: with two
    // setups and n defaults, row n is item 0 of the second setup.
    ASSERT_EQ(items.size(), size_t(defaults.size() * sample.setups.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(col(items[i], "SetupName").toString(), sample.setups[int(i) / defaults.size()].setupName);
        EXPECT_EQ(col(items[i], "ItemValue").toString(), defaults[int(i) % defaults.size()]);
    }

    const auto trees = rows(path, "TreeHeads");
    ASSERT_EQ(trees.size(), size_t(sample.setups.size()));
    // One entry per setup of the sample, used by row index. A third setup in the sample needs a
    // third entry here.
    const QStringList displays = {QStringLiteral("Outline"), QStringLiteral("Fanvine")};
    for (size_t i = 0; i < trees.size(); ++i) {
        const testsupport::OldSetup &s = sample.setups[int(i)];
        EXPECT_EQ(col(trees[i], "SetupName").toString(), s.setupName);
        EXPECT_EQ(col(trees[i], "TreeHeadId"), s.ancestorId);
        EXPECT_EQ(col(trees[i], "TreeHeadName").toString(), s.ancestorName);
        EXPECT_EQ(col(trees[i], "GenDisplayType").toString(), displays[int(i)]);
        EXPECT_EQ(col(trees[i], "IconNo").toInt(), 10);
    }

    // Pictures embedded from their files and measured; the one whose file
    // was moved away has none.
    const auto pictures = rows(path, "AlbumTOC");
    ASSERT_EQ(pictures.size(), 3u);
    // An invalid size marks the picture without a file. The last thumbnail follows from the
    // natural size, which includes a border of two pixels: 30 by 90 counts as 32 by 92, and 80 *
    // 32 / 92 is 27.8, so it becomes 28 wide. Without the border it would be 27.
    const QList<QSize> sizes = {QSize(60, 40), QSize(), QSize(30, 90)};
    // The portrait is taller than the box: fitted by its natural proportions.
    const QList<QSize> thumbs = {QSize(60, 40), QSize(), QSize(28, 80)};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap &p = pictures[size_t(i)];
        EXPECT_EQ(col(p, "Title").toString(), sample.pictures[i].title);
        // A description that was missing has to stay Null and must not turn into an empty text.
        EXPECT_EQ(col(p, "PicDescr"),
                  sample.pictures[i].descr.isNull() ? QVariant() : QVariant(sample.pictures[i].descr));
        EXPECT_EQ(col(p, "NamesLeft"), QVariant(true));
        EXPECT_EQ(col(p, "Rectangle"), QVariant(false));
        if (!sizes[i].isValid()) {
            EXPECT_TRUE(col(p, "Picture").isNull());
            EXPECT_TRUE(col(p, "PicType").isNull());
            EXPECT_EQ(col(p, "PicWidth").toInt(), 0);
            EXPECT_TRUE(col(p, "Thumb").isNull());
            continue;
        }
        // Reads the original from disk after the upgrade, so this also shows that embedding a
        // picture leaves its file in place.
        QFile file(sample.pictures[i].pictureFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(col(p, "Picture").toByteArray(), file.readAll());
        EXPECT_EQ(col(p, "PicType").toString(), "jpg");
        EXPECT_EQ(QSize(col(p, "PicWidth").toInt(), col(p, "PicHeight").toInt()),
                  store::NaturalSizeTwips(sizes[i]));
        EXPECT_EQ(QImage::fromData(col(p, "Thumb").toByteArray()).size(), thumbs[i]);
    }
    const auto names = rows(path, "Pic2Person");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(col(names[0], "Name").toString(), "John Smith");
    EXPECT_EQ(col(names[0], "X").toString(), "10");
    EXPECT_EQ(col(names[2], "PicId").toInt(), 3);
    // The 2.2.9900 step adds the column without filling it, so older rows have Null; later files
    // keep the sample's text "0".
    EXPECT_EQ(col(names[0], "Width"), below("2.2.9900") ? QVariant() : QVariant(QStringLiteral("0")));

    // The time-stamped copy is the file as it was before the first step.
    const QStringList copies = timeStampedCopies();
    // Only the 2.1.2 step makes such a copy, so files from 2.1.2 on have none.
    ASSERT_EQ(copies.size(), below("2.1.2") ? 1 : 0);
    if (!copies.isEmpty()) {
        EXPECT_EQ(versionOf(copies[0]).toString(), version);
        EXPECT_TRUE(columnsOf(copies[0], "AlbumTOC").contains("PictureFilename"));
        // For a 2.0 file the 2.1 step has already added MaxTotalGens by the time the 2.1.2 step
        // copies the file. The copy must still lack the column, or it would hold a half-upgraded
        // file.
        EXPECT_EQ(columnsOf(copies[0], "WebSiteInfo").contains("MaxTotalGens"), !below("2.1"));
    }
    EXPECT_EQ(hooks.calls.contains("thumbnailsOutdated"), below("2.2.9920"));
    EXPECT_FALSE(store::session().blnOpeningFamilyFile);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOlderVersion, ChainTest,
    ::testing::Values("2.0", "2.1", "2.1.1", "2.1.2", "2.2", "2.2.9900", "2.2.9910", "2.2.9920", "2.2.9925",
                      "2.2.9930"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        // Test names may hold letters, digits and underscores but no dots, so 2.2.9900 becomes
        // v2_2_9900.
        return "v" +
               QString::fromLatin1(info.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

TEST_F(UpgradeTest, AFileOf2_2_9925RunsOnlyTheLastTwoStepsUnasked)
{
    QStringList ran;
    store::UpgradeChain chain = store::DefaultUpgradeChain();
    // Wraps each step so that it notes its bound before doing its work. The old function is
    // captured by value, because step.run is replaced by this very assignment and the chain is
    // moved away afterwards.
    for (store::UpgradeStep &step : chain)
        step.run = [&ran, bound = step.bound, run = step.run] {
            ran << bound;
            run();
        };
    store::InstallUpgradeChain(std::move(chain));
    const QString path = oldFile("2.2.9925");

    ASSERT_TRUE(store::OpenFamilyFile(path));
    EXPECT_TRUE(ui->prompts().empty());
    // A step runs when the file's version lies below its bound. 2.2.9925 is not below 2.2.9925 or
    // anything earlier, which leaves 2.2.9930 and 2.2.9940.
    EXPECT_EQ(ran, (QStringList{"2.2.9930", "2.2.9940"}));
    EXPECT_FALSE(QFileInfo::exists(store::BackupFilePath(path)));
    store::session().cnnFamilyFile->close();
    EXPECT_TRUE(columnsOf(path, "GenInfo").contains("ImportDate"));
    EXPECT_EQ(rows(path, "TreeHeads").size(), 2u);
}

// ---- a failure leaves the file as it was ----

TEST_F(UpgradeTest, AStepThatFailsHalfwayLeavesTheFileAsItWas)
{
    const QString path = oldFile("2.0");
    // Taken before the opening, as the state the failed run has to return to: layout, rows and the
    // stored version together.
    const std::string before = dumpOf(path);

    // The second picture of the thumbnail step, after five steps have run;
    // the saved-queries step among them named its query the user's default.
    platform::app::SaveSetting("PicListQueries", "DefaultPicListQuery", "Mine");
    window->failAtPicture = 2;
    answerOpening("2.0");
    // A third answer, for the message that reports the failure, after the two that any opening of
    // a 2.0 file takes.
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    EXPECT_EQ(ui->last().text, "Disk full");
    EXPECT_EQ(ui->last().style, mb::OKOnly);
    EXPECT_FALSE(store::session().cnnFamilyFile->isOpen());
    EXPECT_TRUE(hooks.calls.contains("familyFileClosed"));
    EXPECT_EQ(dumpOf(path), before);
    // The setting lives outside the family file, so undoing the changes to the file would not
    // bring it back. It has to survive the failed run separately.
    EXPECT_EQ(platform::app::GetSetting("PicListQueries", "DefaultPicListQuery"), "Mine");

    // Nothing of the failed run is in the way of the next one.
    window->failAtPicture = 0;
    ui->clear();
    answerOpening("2.0");
    ASSERT_TRUE(store::OpenFamilyFile(path)) << ui->messages().join(u'|').toStdString();
    // Once the chain gets through, the saved-queries step's choice stands.
    EXPECT_EQ(platform::app::GetSetting("PicListQueries", "DefaultPicListQuery"), "Initial");
    store::session().cnnFamilyFile->close();
    makeNewFile();
    EXPECT_EQ(layoutOf(path), newLayout);
}

// The last step does its work and then fails with ObjectOpen, once. Opening has to run the chain
// again without asking the user a second time and without making a second copy.
TEST_F(UpgradeTest, AChainRunAgainAfterAnObjectInTheWayCopiesAndTellsOnce)
{
    const QString path = oldFile("2.1.1");
    store::UpgradeChain chain = store::DefaultUpgradeChain();
    int lastRuns = 0;
    const auto last = chain.back().run;
    // The original function is kept in last beforehand, as the new one would otherwise call
    // itself. Throwing after the work is done is the harder case: the second run must not stumble
    // over tree rows and dropped columns of the first.
    chain.back().run = [&] {
        last();
        if (++lastRuns == 1)
            throw platform::Error(platform::err::ObjectOpen, QStringLiteral("in the way"));
    };
    store::InstallUpgradeChain(chain);
    answerOpening("2.1.1");
    ASSERT_TRUE(store::OpenFamilyFile(path)) << ui->messages().join(u'|').toStdString();
    EXPECT_EQ(lastRuns, 2);
    int notices = 0;
    for (const testsupport::Prompt &prompt : ui->prompts())
        notices += prompt.title == "Upgrading Family File" ? 1 : 0;
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(timeStampedCopies().size(), 1);
    EXPECT_EQ(versionOf(path).toString(), platform::app::versionText());

    // The next opening of an old file tells and copies again.
    store::session().cnnFamilyFile->close();
    ui->clear();
    // A chain of the one step that tells and copies is enough here. It also replaces the chain
    // whose function refers to this test's local variables.
    store::InstallUpgradeChain({{QStringLiteral("2.1.2"), store::UpgradeTo_2_1_2}});
    const QString other = write(testsupport::SampleOldFamilyFile("2.1.1", files), "other.kvx");
    answerOpening("2.1.1");
    ASSERT_TRUE(store::OpenFamilyFile(other)) << ui->messages().join(u'|').toStdString();
    // The backup question comes first and the notice second, hence index 1 below.
    EXPECT_EQ(ui->prompts().size(), 2u);
    EXPECT_EQ(ui->prompts().at(1).title, "Upgrading Family File");
}

// The copy of the file as it was, made before the steps, goes beside the
// file where its path leads: in a folder that is a link, or below one.
TEST_F(UpgradeTest, TheCopyBeforeTheStepsGoesThroughALinkedFolder)
{
    const testsupport::LinkedFolder albums(scratch, QStringLiteral("Albums"));
    ASSERT_TRUE(albums.made());
    // The folder that the ways lead to. Files are written through a way but looked for here, so a
    // copy that went elsewhere is noticed.
    const QString real = albums.real();
    for (const QString &folder : albums.ways()) {
        SCOPED_TRACE(folder.toStdString());
        ui->clear();
        const QString path = oldFile("2.1.1", folder + QStringLiteral("/family.kvx"));
        answerOpening("2.1.1");
        ASSERT_TRUE(store::OpenFamilyFile(path)) << ui->messages().join(u'|').toStdString();
        store::session().cnnFamilyFile->close();
        const QStringList copies = timeStampedCopies(real);
        ASSERT_EQ(copies.size(), 1);
        // Compares the complete content of the folder, hidden files included, so leftovers of the
        // upgrade would show. Sorted by name, the copy comes first because its digits sort before
        // the k of kvx.
        EXPECT_EQ(QDir(real).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  QStringList({QFileInfo(copies[0]).fileName(), QStringLiteral("family.kvx")}));
        EXPECT_EQ(versionOf(copies[0]).toString(), QStringLiteral("2.1.1"));
        // Empties the folder for the next way; otherwise the copy of this round would be counted
        // again.
        for (const QString &name : QDir(real).entryList(QDir::Files))
            QFile::remove(real + u'/' + name);
    }
    EXPECT_TRUE(albums.linksStay());
}

// Unlike the test with the failing display, the error here comes from the database itself, out of
// a file the step does not fit.
TEST_F(UpgradeTest, AFileTheStepsCannotUpgradeStaysAsItWas)
{
    // Names that already have a width: the 2.2.9900 step fails at its end.
    const QString path = oldFile("2.0");
    execute(path, "ALTER TABLE Pic2Person ADD COLUMN Width TEXT");
    const std::string before = dumpOf(path);

    answerOpening("2.0");
    ui->answer(Answer::OK);
    EXPECT_FALSE(store::OpenFamilyFile(path));
    EXPECT_TRUE(ui->last().text.contains("Width")) << ui->last().text.toStdString();
    EXPECT_EQ(dumpOf(path), before);
    EXPECT_EQ(versionOf(path).toString(), "2.0");
}

// ---- each step from the layout just before it ----

TEST_F(UpgradeTest, Step2_1AddsTheGenerationLimitAndPrivacySwitch)
{
    // The tests from here on call a single step on a file of the preceding layout, so a failure
    // points to one step and not to the chain.
    const QString path = oldFile("2.0");
    openForStep(path);
    store::UpgradeTo_2_1();
    closeAfterStep();
    const auto setups = rows(path, "WebSiteInfo");
    EXPECT_EQ(col(setups[0], "MaxTotalGens").toInt(), 99);
    EXPECT_EQ(col(setups[0], "HideLiving").toInt(), 0);
}

TEST_F(UpgradeTest, Step2_1AddsOnlyTheColumnThatIsMissing)
{
    const QString path = oldFile("2.0");
    // Spelled in small letters on purpose. The step has to recognize the column regardless of
    // case, since adding MaxTotalGens next to it would clash.
    execute(path, "ALTER TABLE WebSiteInfo ADD COLUMN maxtotalgens INTEGER");
    openForStep(path);
    store::UpgradeTo_2_1();
    closeAfterStep();
    const QStringList columns = columnsOf(path, "WebSiteInfo");
    EXPECT_EQ(columns.filter("maxtotalgens", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(columns.last(), "HideLiving");
}

TEST_F(UpgradeTest, Step2_1FailsOnAFileWithoutASetup)
{
    OldFamilyFile content = testsupport::SampleOldFamilyFile("2.0", files);
    content.setups.clear();
    const QString path = write(content);
    openForStep(path);
    // Written out instead of using EXPECT_THROW because the error number counts as well. The
    // connection is closed after the catch, so this happens with or without an error.
    try {
        store::UpgradeTo_2_1();
        ADD_FAILURE() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::err::NoCurrentRecord);
    }
    closeAfterStep();
}

TEST_F(UpgradeTest, Step2_1_2StoresPictureAndEmblemFilesInTheFile)
{
    const QString path = oldFile("2.1");
    openForStep(path);
    // One answer is enough, for the step's own notice.
    ui->answer(Answer::OK);
    store::UpgradeTo_2_1_2();
    closeAfterStep();

    const QStringList copies = timeStampedCopies();
    ASSERT_EQ(copies.size(), 1);
    const testsupport::Prompt &notice = ui->prompts().at(0);
    EXPECT_EQ(notice.title, "Upgrading Family File");
    EXPECT_EQ(notice.style, mb::OKOnly | mb::Information);
    EXPECT_EQ(notice.text, "Your family file was created in an earlier version of Kelvoran. "
                           "Therefore Kelvoran will upgrade the file to its current version. "
                           "Before that, Kelvoran will create a backup family file, " +
                               crlf + crlf + copies[0] + crlf + crlf +
                               "If, in the future, you will want to use this backup "
                               "file, you will have to change its extension to \".kvx\".");
    // The copy still carries the old version.
    EXPECT_EQ(versionOf(copies[0]).toString(), "2.1");

    const auto pictures = rows(path, "AlbumTOC");
    EXPECT_FALSE(pictures[0].contains("PictureFilename"));
    EXPECT_EQ(col(pictures[0], "Picture").toByteArray().size(),
              QFileInfo(sample.pictures[0].pictureFile).size());
    EXPECT_EQ(col(pictures[0], "PicType").toString(), "jpg");
    EXPECT_TRUE(col(pictures[1], "Picture").isNull());
    EXPECT_TRUE(col(pictures[1], "PicType").isNull());
    // The bar advances for the picture that was moved away too.
    EXPECT_EQ(percents, (QList<int>{33, 67, 100}));
    EXPECT_TRUE(
        hooks.calls.contains(QStringLiteral("progress.show:%1").arg(int(store::ProgressOwner::None))));
    EXPECT_TRUE(hooks.calls.contains("whatsOn:Upgrading Family File"));
    EXPECT_TRUE(hooks.calls.contains("releaseSplashFromTop"));
    EXPECT_EQ(hooks.calls.last(), "progress.unload");

    const auto setups = rows(path, "WebSiteInfo");
    EXPECT_FALSE(setups[0].contains("EmblemFilename"));
    EXPECT_EQ(col(setups[0], "EmblemPicture").toByteArray(), testsupport::GifBytes());
    EXPECT_EQ(col(setups[0], "EmblemFiletype").toString(), "gif");
}

// Only the last extension gives way to the time, so the dot within "our.family" stays, and the
// hour is padded to two digits.
TEST(TimeStampedCopy, IsNamedAfterTheFileAndTheTimeOfDay)
{
    EXPECT_EQ(store::TimeStampedCopyPath("/albums/family.kvx", QTime(14, 5, 33)), "/albums/family.14_05_33");
    EXPECT_EQ(store::TimeStampedCopyPath("/albums/our.family.kvx", QTime(9, 0, 0)),
              "/albums/our.family.09_00_00");
}

// With three or more tabs the word goes in after the third. The short inputs pin down the edges:
// two tabs, none or an empty text leave it unchanged, while a single tab gets the word right
// behind it.
TEST(InsertShowInTree, PutsYesInTheFourthField)
{
    const struct {
        const char *before, *after;
    } cases[] = {
        {"Birth\tBIRT\tdp\tb. \tin \t\t\tIndi", "Birth\tBIRT\tdp\tYes\tb. \tin \t\t\tIndi"},
        {"Alias\tAlias\tn\t\"\t\t\"\t\tIndi", "Alias\tAlias\tn\tYes\t\"\t\t\"\t\tIndi"},
        {"a\tb", "a\tYes\tb"},
        {"a\tb\tc", "a\tb\tc"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store::InsertShowInTree(c.before), c.after) << c.before;
}

TEST_F(UpgradeTest, Step2_2MarksNamesLeftAndShowsEveryItemInTheTree)
{
    const QString path = oldFile("2.1.2");
    openForStep(path);
    store::UpgradeTo_2_2();
    closeAfterStep();
    for (const QVariantMap &p : rows(path, "AlbumTOC"))
        EXPECT_EQ(col(p, "NamesLeft"), QVariant(true));
    const auto setups = rows(path, "WebSiteInfo");
    ASSERT_TRUE(setups[0].contains("PersPages"));
    // This step adds the column but leaves it Null; the 2.2.9900 step is the one that sets it to
    // 0.
    EXPECT_TRUE(col(setups[0], "PersPages").isNull());
    QStringList items;
    for (const QVariantMap &item : rows(path, "SelectedItems"))
        items << col(item, "ItemValue").toString();
    // Holds because the layout at this point has one set of items, not yet one per setup.
    EXPECT_EQ(items, store::DefaultItemValues());
}

TEST_F(UpgradeTest, Step2_2_9900NamesTheSetupAndNumbersItsDisplayType)
{
    // The old yes/no value becomes a number: true gives 0, false gives 1, and Null is treated like
    // false.
    const struct {
        QVariant old;
        int number;
    } cases[] = {{true, 0}, {false, 1}, {QVariant(), 1}};
    int n = 0;
    for (const auto &c : cases) {
        OldFamilyFile content = testsupport::SampleOldFamilyFile("2.2", files);
        content.setups[0].genDisplayType = c.old;
        // Numbered names give each case a file of its own, family1.kvx to family3.kvx.
        const QString path = write(content, QStringLiteral("family%1.kvx").arg(++n));
        openForStep(path);
        store::UpgradeTo_2_2_9900();
        closeAfterStep();
        const auto setups = rows(path, "WebSiteInfo");
        EXPECT_EQ(col(setups[0], "GenDisplayType"), QVariant(c.number)) << c.old.toString().toStdString();
        EXPECT_EQ(col(setups[0], "SetupName").toString(), "Default");
        EXPECT_EQ(col(setups[0], "Pictures4ThisTreeOnly"), QVariant(true));
        EXPECT_EQ(col(setups[0], "PersPages"), QVariant(0));
    }
}

TEST_F(UpgradeTest, Step2_2_9900KeysTheItemsBySetupAndGivesPointersASize)
{
    const QString path = oldFile("2.2");
    openForStep(path);
    store::UpgradeTo_2_2_9900();
    // Asks the session's catalog while the connection is still open, so the indexes are seen as
    // the step left them.
    auto items = store::session().catFamilyFile.table("SelectedItems");
    QStringList indexes;
    for (const IndexDef &i : items.indexes())
        indexes << describe(i);
    // One index, neither unique nor a key: several items have to share a setup's name.
    EXPECT_EQ(indexes, QStringList{"index SetupName(SetupName)"});
    // Pointer sizes take the empty text; an arrow has none.
    EXPECT_NO_THROW(store::session().cnnFamilyFile->execute("UPDATE Pic2Person SET Width = '', Height = ''"));
    closeAfterStep();

    for (const QVariantMap &item : rows(path, "SelectedItems")) {
        EXPECT_FALSE(item.contains("ItemName"));
        EXPECT_EQ(col(item, "SetupName").toString(), "Default");
    }
    for (const QVariantMap &p : rows(path, "AlbumTOC")) {
        EXPECT_EQ(col(p, "Rectangle"), QVariant(false));
        EXPECT_TRUE(p.contains("PicFilename"));
    }
}

TEST_F(UpgradeTest, Step2_2_9910MakesTheSavedQueries)
{
    // Gives the user a different default beforehand, so that the change to "Initial" can be told
    // from a value that was there already.
    platform::app::SaveSetting("PicListQueries", "DefaultPicListQuery", "Mine");
    const QString path = oldFile("2.2.9900");
    openForStep(path);
    store::UpgradeTo_2_2_9910();
    closeAfterStep();
    const auto queries = rows(path, "PicListQueries");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(col(queries[0], "QueryName").toString(), "Initial");
    EXPECT_EQ(platform::app::GetSetting("PicListQueries", "DefaultPicListQuery"), "Initial");
}

// Stored pictures of given sizes: JPEG data read past its end is ignored.
QByteArray pictureOfBytes(const QSize &size, qint64 bytes)
{
    QByteArray picture = testsupport::JpegBytes(size.width(), size.height());
    // Fills up with zero bytes to the exact length asked for. That length must not be less than
    // the encoded picture: with a negative count nothing is appended and the result is longer than
    // wanted.
    picture.append(QByteArray(bytes - picture.size(), '\0'));
    return picture;
}

TEST_F(UpgradeTest, Step2_2_9920MeasuresEveryPictureAndThumbsTheSmallOnes)
{
    OldFamilyFile content = testsupport::SampleOldFamilyFile("2.2.9910", files);
    // The sizes in bytes surround the limit for thumbnails: 120 * 1024 = 122880 still gets one,
    // 123392 is 512 bytes more and does not. Beyond the limit a picture is measured all the same.
    const struct {
        QByteArray picture;
        bool thumb;
    } cases[] = {
        {pictureOfBytes(QSize(70, 50), 100 * 1024), true},
        {pictureOfBytes(QSize(70, 50), 120 * 1024), true},
        {QByteArray(), false}, // after a picture: neither its sizes nor its thumbnail
        {pictureOfBytes(QSize(70, 50), 123392), false},
        {pictureOfBytes(QSize(70, 50), 200 * 1024), false},
        {QByteArray("no picture at all"), false},
    };
    content.pictures.clear();
    for (const auto &c : cases) {
        testsupport::OldPicture p;
        p.picture = c.picture;
        p.picType = QStringLiteral("jpg");
        content.pictures << p;
    }
    const QString path = write(content);
    openForStep(path);
    ui->answer(Answer::OK); // the picture that cannot be read
    store::UpgradeTo_2_2_9920();
    closeAfterStep();

    EXPECT_EQ(ui->prompts().at(0).text, "Invalid picture");
    EXPECT_EQ(ui->prompts().at(0).style, mb::OKOnly);
    const auto pictures = rows(path, "AlbumTOC");
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QVariantMap &p = pictures[i];
        // All but the empty picture and the unreadable one. A picture of 70 by 50 pixels has two
        // more each way for the border and 15 twips to the pixel, which makes 1080 by 780.
        const bool measured = i != 2 && i != 5;
        EXPECT_EQ(col(p, "PicWidth").toInt(), measured ? (70 + 2) * 15 : 0) << i;
        EXPECT_EQ(col(p, "PicHeight").toInt(), measured ? (50 + 2) * 15 : 0) << i;
        EXPECT_EQ(!col(p, "Thumb").isNull(), cases[i].thumb) << i;
    }
    // Six rows at 100 / 6 each, rounded; the empty and the unreadable picture move the bar as
    // well.
    EXPECT_EQ(percents, (QList<int>{17, 33, 50, 67, 83, 100}));
    const QStringList expected = {
        "unloadSplash",
        "caption:Creating Thumbnails",
        "whatsOn:Creating thumbnails of your pictures",
        "hideWelcome",
        QStringLiteral("progress.show:%1").arg(int(store::ProgressOwner::MainWindow)),
        "thumbnailsOutdated",
        "progress.unload"};
    // The whole list is compared, so both an extra call and a changed order fail.
    EXPECT_EQ(hooks.calls, expected);
}

TEST_F(UpgradeTest, Step2_2_9920WithoutPicturesOnlyAddsTheColumns)
{
    OldFamilyFile content = testsupport::SampleOldFamilyFile("2.2.9910", files);
    content.pictures.clear();
    const QString path = write(content);
    openForStep(path);
    store::UpgradeTo_2_2_9920();
    closeAfterStep();
    // With nothing to measure, no progress window appears and the thumbnails are not reported as
    // outdated, yet the columns have to be there.
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_TRUE(columnsOf(path, "AlbumTOC").contains("Thumb"));
    EXPECT_TRUE(columnsOf(path, "AlbumTOC").contains("PicHeight"));
}

TEST_F(UpgradeTest, Step2_2_9930AddsTheImportTime)
{
    const QString path = oldFile("2.2.9920");
    openForStep(path);
    store::UpgradeTo_2_2_9930();
    closeAfterStep();
    EXPECT_EQ(columnsOf(path, "GenInfo").last(), "ImportDate");
}

TEST_F(UpgradeTest, Step2_2_9940MovesEverySetupsTreeHeadIntoItsOwnRow)
{
    OldFamilyFile content = testsupport::SampleOldFamilyFile("2.2.9930", files);
    // Covers display numbers 1 and 3, which have names, and 7, which has none and has to end as
    // Null instead of stopping the step.
    content.setups[1].genDisplayType = 1;
    testsupport::OldSetup elders = content.setups[1];
    elders.setupName = QStringLiteral("Elders");
    elders.genDisplayType = 3;
    testsupport::OldSetup odd = elders;
    odd.setupName = QStringLiteral("Odd");
    odd.genDisplayType = 7;
    content.setups << elders << odd;
    // The step turns PicDescr into a long text column; a description of 400 characters shows that
    // the move does not cut it off.
    content.pictures[0].descr = QString(400, QLatin1Char('x'));
    const QString path = write(content);
    openForStep(path);
    store::UpgradeTo_2_2_9940();
    closeAfterStep();

    const auto trees = rows(path, "TreeHeads");
    ASSERT_EQ(trees.size(), 4u);
    const QList<QVariant> displays = {"Outline", "Descendant Tree", "Ancestor Tree", QVariant()};
    for (size_t i = 0; i < trees.size(); ++i) {
        EXPECT_EQ(col(trees[i], "SetupName").toString(), content.setups[int(i)].setupName);
        EXPECT_EQ(col(trees[i], "GenDisplayType"), displays[int(i)]) << i;
        if (i > 0) {
            // Tree numbers have to rise in the order of the setups, whatever number they start
            // with.
            EXPECT_GT(col(trees[i], "TreeNumber").toInt(), col(trees[i - 1], "TreeNumber").toInt());
        }
    }
    const QStringList setupColumns = columnsOf(path, "WebSiteInfo");
    for (const char *gone : {"AncestorId", "AncestorName", "GenDisplayType"})
        EXPECT_FALSE(setupColumns.contains(gone)) << gone;
    EXPECT_TRUE(rows(path, "Indi2Page").empty());
    const auto pictures = rows(path, "AlbumTOC");
    EXPECT_EQ(col(pictures[0], "PicDescr").toString(), content.pictures[0].descr);
    auto cnn = Connection::create();
    cnn->open(path);
    for (const ColumnDef &c : Catalog(cnn).table("AlbumTOC").columns()) {
        if (c.name == "PicDescr") {
            EXPECT_EQ(c.type, platform::ado::DataType::LongVarWChar);
        }
    }
    cnn->close();
}

// The step leaves a default tree row when there is no setup to take its place. With four setups,
// as in the test above, there are exactly four rows, so the default one is gone.
TEST_F(UpgradeTest, Step2_2_9940WithoutSetupsKeepsTheDefaultTree)
{
    OldFamilyFile content = testsupport::SampleOldFamilyFile("2.2.9930", files);
    content.setups.clear();
    const QString path = write(content);
    openForStep(path);
    store::UpgradeTo_2_2_9940();
    closeAfterStep();
    const auto trees = rows(path, "TreeHeads");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(col(trees[0], "SetupName").toString(), "Default");
    EXPECT_EQ(col(trees[0], "GenDisplayType").toString(), "Outline");
    EXPECT_TRUE(col(trees[0], "TreeHeadId").isNull());
    EXPECT_TRUE(columnsOf(path, "Indi2Page").contains("AncestorChain"));
}

// ---- measuring and thumbnails ----

TEST(Thumbnail, FitsIntoTheBoxByTheNaturalProportions)
{
    // Measured sizes are the picture's plus the measuring box's border.
    const struct {
        // Example: 81 by 10 counts as 83 by 12 with its border, is too wide for 80 and shrinks to
        // 80 by 11.6, rounded to 12. At 50 by 40 or 80 by 80 the picture itself fits, so it keeps
        // its size.
        QSize picture, thumb;
    } cases[] = {
        {QSize(1598, 1198), QSize(80, 60)}, {QSize(1198, 1598), QSize(60, 80)},
        {QSize(500, 500), QSize(80, 80)},   {QSize(50, 40), QSize(50, 40)},
        {QSize(80, 80), QSize(80, 80)},     {QSize(81, 10), QSize(80, 12)},
    };
    for (const auto &c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        const QImage thumb =
            store::MakeThumbnail(picture, store::NaturalSizeTwips(c.picture), {Qt::white, Qt::blue});
        ASSERT_EQ(thumb.size(), c.thumb) << c.picture.width() << "x" << c.picture.height();
        const int r = thumb.width() - 1, b = thumb.height() - 1;
        // The corners and the middle of the bottom edge are blue, the second color passed in, and
        // the center keeps the picture's yellow: the frame is drawn over the thumbnail's edge and
        // does not enlarge it.
        for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b), QPoint(r / 2, b)})
            EXPECT_EQ(thumb.pixelColor(corner), QColor(Qt::blue));
        EXPECT_EQ(thumb.pixelColor(r / 2, b / 2), QColor(Qt::yellow));
    }
}

TEST(Thumbnail, MeasuringAStoredPicture)
{
    // Exactly at the limit of 122880 bytes; a single byte more, further down, gives the sizes
    // without a thumbnail.
    const QByteArray small = pictureOfBytes(QSize(40, 30), 122880);
    const store::PictureMeasure m = store::MeasureStoredPicture(small);
    EXPECT_TRUE(m.shown);
    EXPECT_EQ(QSize(m.widthTwips, m.heightTwips), QSize(42 * 15, 32 * 15));
    EXPECT_EQ(QImage::fromData(m.thumbnail, "BMP").size(), QSize(40, 30));
    EXPECT_TRUE(store::MeasureStoredPicture(pictureOfBytes(QSize(40, 30), 122881)).thumbnail.isEmpty());
    // A proper GIF signature is not enough. Measuring reports unreadable data through shown, with
    // zero sizes, and does not throw.
    const store::PictureMeasure bad = store::MeasureStoredPicture("GIF89a but not really");
    EXPECT_FALSE(bad.shown);
    EXPECT_EQ(bad.widthTwips, 0);
    EXPECT_TRUE(bad.thumbnail.isEmpty());
}

} // namespace
