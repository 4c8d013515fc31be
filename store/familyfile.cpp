/*
 * Creates, opens, upgrades, reopens and closes the family file that the session shares.
 * OpenFamilyFile first checks the file, reads its version and backs it up over private
 * connections, so a refusal at that stage leaves the file already open alone; only then does it
 * move the shared connection and run the upgrade in one transaction. Exceptions become Failure
 * values, whose numbers decide on a second try and on the message shown. CreateFamilyFile builds a
 * database in memory, writes it to a new file and hands that to OpenFamilyFile.
 */
#include "store/familyfile.h"

#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/app/regular_file.h"
#include "platform/app/settings.h"
#include "platform/ui/prompts.h"
#include "store/session.h"
#include "store/progress.h"
#include "store/runtime_errors.h"
#include "store/schema.h"
#include "store/upgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <optional>

namespace store {

namespace {

using platform::Answer;
using platform::ado::Catalog;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;
namespace err = platform::err;
namespace mb = platform::mb;

const QString crlf = QStringLiteral("\r\n");

// One chain for the whole process, made at the first call; InstallUpgradeChain exchanges its
// content in place.
UpgradeChain &installedChain()
{
    static UpgradeChain chain = DefaultUpgradeChain();
    return chain;
}

// The default query name is the user's, not the file's: a creation or an
// upgrade that writes it and then fails gives the old one back.
class DefaultQuerySetting {
public:
    // The old value is read on construction, so the object must exist before the work that may
    // overwrite the setting.
    DefaultQuerySetting() : m_value(platform::app::GetSetting(section(), key())) {}
    void restore() const { platform::app::SaveSetting(section(), key(), m_value); }

private:
    static QString section() { return QStringLiteral("PicListQueries"); }
    static QString key() { return QStringLiteral("DefaultPicListQuery"); }
    QString m_value;
};

// What OncePerOpening has done in the opening under way.
struct OpeningWork {
    bool active = false;
    QSet<QString> done;
};

OpeningWork &openingWork()
{
    static OpeningWork work;
    return work;
}

// Starts an empty record and drops it on every way out, early returns included. A copy would end
// the opening when destroyed, hence no copying; a nested scope would likewise wipe the outer one's
// record.
class OpeningScope {
public:
    OpeningScope() { openingWork() = OpeningWork{true, {}}; }
    ~OpeningScope() { openingWork() = OpeningWork{}; }
    OpeningScope(const OpeningScope &) = delete;
    OpeningScope &operator=(const OpeningScope &) = delete;
};

struct Failure {
    // Stays 0 for an exception that is not a platform::Error; reportOpenFailure then shows just
    // the description.
    int number = 0;
    QString description;
};

// An empty result means success. The number of a platform::Error is kept because callers compare
// it; exceptions of neither type pass through.
template<typename F> std::optional<Failure> attempt(F &&work)
{
    try {
        work();
        return std::nullopt;
    } catch (const platform::Error &e) {
        return Failure{e.number(), e.description()};
    } catch (const std::exception &e) {
        return Failure{0, QString::fromLocal8Bit(e.what())};
    }
}

// A connection of the opening's own, closed on every way out.
class PrivateConnection {
public:
    // If open() throws, the destructor does not run, but the member already built is still
    // released.
    explicit PrivateConnection(const QString &path) { m_cnn->open(path); }
    ~PrivateConnection()
    {
        // An exception leaving a destructor would end the program, so errors are dropped here. The
        // normal path calls close() itself, where an error still reaches the caller.
        try {
            if (m_cnn->isOpen())
                m_cnn->close();
        } catch (...) {
        }
    }
    const std::shared_ptr<Connection> &operator*() const { return m_cnn; }
    Connection *operator->() const { return m_cnn.get(); }

private:
    std::shared_ptr<Connection> m_cnn = Connection::create();
};

QString readFileVersion(const QString &path)
{
    PrivateConnection own(path);
    QVariant version;
    {
        // The inner block ends the recordset's life before its connection is closed.
        Recordset rst;
        try {
            rst.open(QStringLiteral("GenInfo"), *own, CursorType::Static, LockType::ReadOnly, Source::Table);
        } catch (const platform::Error &e) {
            // A database without it is some other program's file.
            if (e.number() == err::TableNotFound)
                throw platform::Error(err::ItemNotFound, e.description());
            throw;
        }
        rst.moveFirst();
        version = rst.value(QStringLiteral("SorvaneVersion"));
        rst.close();
    }
    own->close();
    // A null turned into empty text would compare below every non-empty bound and make all those
    // steps due.
    if (version.isNull())
        throw RuntimeError(rterr::InvalidUseOfNull);
    return version.toString();
}

QString backupQuestion(const QString &path)
{
    return QStringLiteral("Your family file '") + path +
           QStringLiteral("' was created with an earlier version of Kelvoran. ") +
           QStringLiteral("We are going to upgrade this file to the current version of Kelvoran.  ") +
           QStringLiteral("First we are going to back up this file. ") + crlf + crlf +
           QStringLiteral("Click Yes to back up, No to skip the backup, Cancel not to open '") + path +
           QStringLiteral("'");
}

void makeBackupCopy(const QString &path)
{
    const QString backup = BackupFilePath(path);
    {
        // The block closes the private connection before the message box waits for the user. The
        // message is reached only if the backup did not throw.
        PrivateConnection own(path);
        own->backupTo(backup);
        own->close();
    }
    platform::MsgBox(QStringLiteral("Your family file was backed up to '") + backup + QStringLiteral("'.") +
                         crlf + crlf + QStringLiteral("If in the future you will want to use this backup ") +
                         QStringLiteral("file, you will have to change its extension to ") +
                         QStringLiteral("\".kvx\"."),
                     mb::OKOnly | mb::Information, QStringLiteral("Creating Backup Family File"));
}

void attachSharedConnection(const QString &path)
{
    // The open path is cleared before close(), so it does not go on naming the old file if closing
    // or the following open() fails. Callers set it again after success.
    if (session().cnnFamilyFile->isOpen()) {
        session().strOpenFamilyFilePath.clear();
        session().cnnFamilyFile->close();
    }
    session().cnnFamilyFile->open(path);
    session().catFamilyFile.setActiveConnection(session().cnnFamilyFile);
}

void stampVersion()
{
    Recordset rst;
    rst.open(QStringLiteral("GenInfo"), session().cnnFamilyFile, CursorType::Static, LockType::Optimistic,
             Source::Table);
    rst.moveFirst();
    rst.setValue(QStringLiteral("SorvaneVersion"), platform::app::versionText());
    rst.update();
    rst.close();
}

bool anyStepDue(const UpgradeChain &chain, const QString &version)
{
    for (const UpgradeStep &step : chain) {
        if (VersionBelow(version, step.bound))
            return true;
    }
    return false;
}

// The steps and the stamp stand or fall together: a failed step leaves the
// file as it was, so the next opening starts from the same version.
void upgradeAndStamp(const QString &version)
{
    // Cleared by OpenFamilyFile on success and by leaveNoFileOpen on failure, not here.
    session().blnOpeningFamilyFile = true;
    // A copy, so a step that installs another chain cannot disturb the loop running over this one.
    const UpgradeChain chain = InstalledUpgradeChain();
    // With no step due nothing is written, and the file keeps its version text even if the
    // program's differs.
    if (!anyStepDue(chain, version))
        return;
    session().cnnFamilyFile->beginTrans();
    RunUpgradeChain(chain, version);
    stampVersion();
    session().cnnFamilyFile->commitTrans();
}

// Errors of the rollback are dropped so that the failure that led here remains the one reported.
void dropTransaction()
{
    try {
        if (session().cnnFamilyFile->isOpen() && session().cnnFamilyFile->inTransaction())
            session().cnnFamilyFile->rollbackTrans();
    } catch (...) {
    }
}

// A failing close() does not stop the reset. The session fields are set before the two notices go
// out, so their receivers already find no file open.
void leaveNoFileOpen()
{
    try {
        if (session().cnnFamilyFile->isOpen())
            session().cnnFamilyFile->close();
    } catch (...) {
    }
    session().strOpenFamilyFilePath.clear();
    session().blnFamilyFileOpen = false;
    session().blnOpeningFamilyFile = false;
    emit session().notices.familyFileChanged();
    emit session().notices.familyFileClosed();
}

void restoreDefaultPointer()
{
    // Without a GUI application, or without any application object, there is no pointer to
    // restore.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Override cursors form a stack, and each call removes only one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// The splash window and the busy pointer go first because the message box waits for an answer.
// ItemNotFound is also what readFileVersion makes of a missing GenInfo table.
void reportOpenFailure(const Failure &failure, const QString &path)
{
    emit session().notices.unloadSplash();
    restoreDefaultPointer();
    switch (failure.number) {
    case err::FileNotFound:
        platform::MsgBox(QStringLiteral("Couldn't find the family file ") + path + QStringLiteral(".") +
                             crlf + QStringLiteral("Check whether it ") +
                             QStringLiteral("was moved to another location."),
                         mb::OKOnly | mb::Exclamation, QStringLiteral("Couldn't Find Family File"));
        return;
    case err::InvalidPath:
        platform::MsgBox(failure.description, mb::OKOnly | mb::Exclamation);
        return;
    case err::ItemNotFound:
        platform::MsgBox(QStringLiteral("The selected file is not a Kelvoran family file. ") +
                             QStringLiteral("Please select another file."),
                         mb::OKOnly | mb::Exclamation, QStringLiteral("Not a Kelvoran Family File"));
        return;
    default:
        platform::MsgBox(failure.description, mb::OKOnly);
        return;
    }
}

// ---- creating ----

// The tables go into the catalog of the file being built; the open file
// and the shared connection stay untouched.
void runCreators(Catalog &catalog)
{
    CreateGenInfoTable(catalog);
    CreateIndiTable(catalog);
    CreateFamTable(catalog);
    CreateAlbumTOCTable(catalog);
    CreatePicListQueriesTable(catalog);
    CreateSchemaIndiTable(catalog);
    CreateSchemaFamTable(catalog);
    CreateFam2ChildTable(catalog);
    CreateSpouse2FamTable(catalog);
    CreatePic2PersonTable(catalog);
    CreateWebAddrTable(catalog);
    CreateWebSiteInfoTable(catalog);
    CreateSelectedItemsTable(catalog);
    CreateTreeHeadsTable(catalog);
    CreateIndi2PageTable(catalog);
    CreateUniqueIdsTable(catalog);
}

// The user sees the provider's own words for a file that is there already,
// also where a link leads to it.
[[noreturn]] void refuseExisting(const QString &path)
{
    throw platform::Error(err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path));
}

// Built whole in memory and then written out as one new file: nothing of
// it stands on the disk before it is whole, under any name.
void buildFamilyFile(const QString &path)
{
    // Tested early to spare the building of the tables when the name is taken.
    if (QFileInfo::exists(path))
        refuseExisting(path);
    std::shared_ptr<Connection> cnn = Catalog::createInMemory();
    Catalog catalog(cnn);
    // One commit: a failed creator leaves nothing made.
    cnn->beginTrans();
    runCreators(catalog);
    cnn->commitTrans();
    // The file may have appeared since the first test; copyToNew then fails and the user gets the
    // same wording.
    try {
        cnn->copyToNew(path);
    } catch (const platform::Error &e) {
        if (e.number() == platform::rterr::FileAlreadyExists)
            refuseExisting(path);
        throw;
    }
}

} // namespace

const UpgradeChain &InstalledUpgradeChain()
{
    return installedChain();
}

UpgradeChain InstallUpgradeChain(UpgradeChain chain)
{
    // After the swap the parameter holds the former chain, which the caller can install again
    // later.
    installedChain().swap(chain);
    return chain;
}

bool VersionBelow(const QString &version, const QString &bound)
{
    // Compares as text, not as numbers: "2.10" is below "2.9" because "1" sorts before "9". Equal
    // versions are not below.
    return QString::compare(version, bound, Qt::CaseInsensitive) < 0;
}

// Each step is measured against the version the file had at the start, whatever earlier steps did.
// With bounds "2", "3" and "4" and a file at "2", the last two run in chain order and the result
// is 2.
int RunUpgradeChain(const UpgradeChain &chain, const QString &fileVersion)
{
    int ran = 0;
    for (const UpgradeStep &step : chain) {
        if (!VersionBelow(fileVersion, step.bound))
            continue;
        step.run();
        ++ran;
    }
    return ran;
}

void OncePerOpening(const QString &key, const std::function<void()> &work)
{
    OpeningWork &opening = openingWork();
    if (opening.active && opening.done.contains(key))
        return;
    work();
    // The key is recorded only after work() has returned, so work that throws runs again at the
    // next call. Outside an opening nothing is recorded and each call runs the work.
    if (opening.active)
        opening.done.insert(key);
}

QString BackupFilePath(const QString &familyFilePath)
{
    const QFileInfo file(familyFilePath);
    // Only the last suffix is replaced: "/a/smith.old.kvx" gives "/a/smith.old.kvb".
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".kvb");
}

bool OpenFamilyFile(const QString &pathArgument)
{
    // The argument is often strFamilyFilePath itself.
    const QString path = pathArgument;
    // Names the file asked for and stays set even if the opening fails; strOpenFamilyFilePath
    // names the one really open.
    session().strFamilyFilePath = path;
    const OpeningScope opening;

    // The file that was open stays open.
    if (const auto refused =
            attempt([&] { platform::app::CheckRegularFile(path, QStringLiteral("family file")); })) {
        reportOpenFailure(*refused, path);
        return false;
    }
    QString version;
    const auto readVersion = [&] { version = readFileVersion(path); };
    std::optional<Failure> failure = attempt(readVersion);
    if (failure && failure->number == err::ObjectOpen)
        failure = attempt(readVersion); // once; a second time it is reported
    // Asked only when the version could be read. Cancel returns without a message, No goes
    // straight on to the upgrade, and a failed backup stops the opening before anything is
    // upgraded.
    if (!failure && VersionBelow(version, BackupQuestionBound)) {
        const Answer answer =
            platform::MsgBox(backupQuestion(path), mb::YesNoCancel | mb::Question | mb::DefaultButton1,
                             QStringLiteral("Before FamilyFile Upgrade"));
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes)
            failure = attempt([&] { makeBackupCopy(path); });
    }
    if (failure) {
        reportOpenFailure(*failure, path);
        return false;
    }

    // From here on the file that was open before is closed.
    const DefaultQuerySetting defaultQuery;
    const auto openAndUpgrade = [&] {
        attachSharedConnection(path);
        upgradeAndStamp(version);
    };
    failure = attempt(openAndUpgrade);
    if (failure && failure->number == err::ObjectOpen) {
        // Closing the connection closes what was in the way; the chain starts again.
        dropTransaction();
        // The version read earlier still applies, since the new stamp belonged to the transaction
        // just dropped.
        failure = attempt(openAndUpgrade);
    }
    if (failure) {
        // The rollback needs the connection that leaveNoFileOpen closes, so it comes first. The
        // message comes last, when the setting and the session are already back in order.
        dropTransaction();
        defaultQuery.restore();
        progress().unload();
        leaveNoFileOpen();
        reportOpenFailure(*failure, path);
        return false;
    }

    // Path and flag are set before the notice, so its receivers see the finished state.
    session().strOpenFamilyFilePath = path;
    session().blnOpeningFamilyFile = false;
    emit session().notices.familyFileChanged();
    return true;
}

void ReopenFamilyFile()
{
    // Copied first because attachSharedConnection clears the session's path. Unlike
    // OpenFamilyFile, this neither checks the version nor upgrades, and it passes errors on after
    // resetting the session.
    const QString path = session().strOpenFamilyFilePath;
    try {
        attachSharedConnection(path);
    } catch (...) {
        leaveNoFileOpen();
        throw;
    }
    session().strOpenFamilyFilePath = path;
    emit session().notices.familyFileChanged();
}

void CloseFamilyFile()
{
    // Both notices go out even when no file was open.
    leaveNoFileOpen();
}

bool CreateFamilyFile(const QString &pathArgument)
{
    const QString path = pathArgument;
    const DefaultQuerySetting defaultQuery;
    // A failure in here comes before the shared connection is touched, so the file that was open
    // stays open.
    if (const auto failure = attempt([&] { buildFamilyFile(path); })) {
        defaultQuery.restore();
        platform::MsgBox(failure->description, mb::OKOnly);
        return false;
    }
    // If this fails, the message below follows whatever OpenFamilyFile has shown, and the newly
    // written file stays on the disk.
    if (OpenFamilyFile(path))
        return true;
    platform::MsgBox(QStringLiteral("Internal error: Could not reopen new database"), mb::OKOnly);
    return false;
}

} // namespace store
