/*
 * Gives each store test a scratch program folder, a reset session and an empty upgrade chain, and
 * logs progress calls and session notices as words in the order they arrive. SetUp installs the
 * recorders after the reset and TearDown takes them out again, because the session and the
 * progress object outlive the fixture. The table helpers open a connection of their own for each
 * call and close it before returning, so they work on a file by path whatever the session has
 * open.
 */
#include "tests/store/store_fixture.h"
#include "tests/support/session.h"

#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QDir>

namespace storetest {

namespace {

using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::ado::Source;

// Writes into the fixture's log through a reference, so it must be uninstalled before the fixture
// is destroyed. TearDown does that by installing a null progress.
class RecordingProgress : public store::Progress {
public:
    explicit RecordingProgress(HookLog &log) : m_log(log) {}
    void show(store::ProgressOwner) override { m_log.calls << QStringLiteral("progress.show"); }
    void unload() override { m_log.calls << QStringLiteral("progress.unload"); }

private:
    HookLog &m_log;
};

void resetSharedState()
{
    testsupport::ResetFamilyFileSession();
}

} // namespace

void StoreTest::SetUp()
{
    programFolder = scratch.file(QStringLiteral("program"));
    QDir().mkpath(programFolder);
    platform::app::setProgramFolder(programFolder);
    resetSharedState();
    // A test that wants upgrade steps installs its own chain; TearDown empties it again.
    store::InstallUpgradeChain({});
    notices = std::make_unique<QObject>();
    store::FamilyFileNotices &n = store::session().notices;
    using N = store::FamilyFileNotices;
    // Pairs each signal with the word it leaves in the log, so a further notice needs only a row
    // here.
    const std::pair<void (N::*)(), const char *> recorded[] = {
        {&N::unloadSplash, "unloadSplash"},
        {&N::releaseSplashFromTop, "releaseSplashFromTop"},
        {&N::hideWelcome, "hideWelcome"},
        {&N::familyFileClosed, "familyFileClosed"},
        {&N::thumbnailsOutdated, "thumbnailsOutdated"},
    };
    for (const auto &[signal, word] : recorded) {
        const QString name = QString::fromLatin1(word);
        // The notices object is the context of each connection, so deleting it in TearDown drops
        // them all. The word is copied into the lambda because the loop variable is gone when the
        // signal comes.
        QObject::connect(&n, signal, notices.get(), [this, name] { hooks.calls << name; });
    }
    store::installProgress(std::make_unique<RecordingProgress>(hooks));
}

void StoreTest::TearDown()
{
    // Reset while the recorders are still in place: a notice raised by the reset then lands in a
    // log that still exists.
    resetSharedState();
    store::InstallUpgradeChain({});
    notices.reset();
    // A test may have put in its own picture handler, so the standard one is put back.
    store::session().notices.displayPicture = store::DisplayStoredPicture;
    store::installProgress(nullptr);
    platform::app::setProgramFolder(QString());
}

QString StoreTest::newFamilyFile(const QString &name)
{
    const QString path = scratch.file(name);
    store::session().strFamilyFilePath = path;
    // A failure prints the prompts shown so far, and the path is returned even then.
    EXPECT_TRUE(store::CreateFamilyFile(store::session().strFamilyFilePath))
        << ui->messages().join(u'|').toStdString();
    return path;
}

std::vector<QVariantMap> StoreTest::rows(const QString &path, const QString &table)
{
    auto cnn = Connection::create();
    cnn->open(path);
    Recordset rst;
    rst.open(table, cnn, CursorType::Static, LockType::ReadOnly, Source::Table);
    std::vector<QVariantMap> result;
    // An empty table has no first row to move to. The loop tests the count too, so such a table
    // gives an empty vector.
    if (rst.recordCount() > 0)
        rst.moveFirst();
    for (; rst.recordCount() > 0 && !rst.eof(); rst.moveNext()) {
        QVariantMap row;
        // The map is keyed by field name, so the column order of the table is not kept.
        for (int i = 0; i < rst.fieldCount(); ++i)
            row.insert(rst.fieldName(i), rst.field(i).value());
        result.push_back(row);
    }
    rst.close();
    cnn->close();
    return result;
}

QVariant StoreTest::versionOf(const QString &path)
{
    const auto genInfo = rows(path, QStringLiteral("GenInfo"));
    // A file without a GenInfo row gives an invalid QVariant, which differs from any stored
    // version.
    return genInfo.empty() ? QVariant() : genInfo.front().value(QStringLiteral("SorvaneVersion"));
}

void StoreTest::setVersion(const QString &path, const QVariant &version)
{
    execute(path, QStringLiteral("UPDATE GenInfo SET SorvaneVersion = ?"), {version});
}

void StoreTest::execute(const QString &path, const QString &sql, const QList<QVariant> &params)
{
    auto cnn = Connection::create();
    cnn->open(path);
    cnn->execute(sql, params);
    cnn->close();
}

} // namespace storetest
