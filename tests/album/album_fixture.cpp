#include "tests/album/album_fixture.h"

#include "album/frontend.h"
#include "album/shared.h"
#include "album/startup.h"
#include "platform/ado/ado.h"
#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/forms/registry.h"
#include "store/familyfile.h"
#include "store/session.h"

namespace albumtest {

namespace {

void resetSharedState()
{
    platform::forms::UnloadAll();
    album::rstAlbumTOC->close();
    album::rstPicListQueries->close();
    if (store::session().cnnFamilyFile->isOpen())
        store::session().cnnFamilyFile->close();
    store::session().strFamilyFilePath.clear();
    store::session().strOpenFamilyFilePath.clear();
    store::session().blnFamilyFileOpen = false;
    store::session().blnOpeningFamilyFile = false;
    for (const char *key : {"LastFamilyFile", "ShowNewAlbumConfirm"})
        platform::app::SaveSetting(QStringLiteral("OpenCreateFamFile"), QLatin1String(key), QString());
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QString());
}

} // namespace

void AlbumTest::SetUp()
{
    platform::app::setProgramFolder(scratch.path());
    album::setCommandLine(QString());
    album::InstallFrontend();
    resetSharedState();
}

void AlbumTest::TearDown()
{
    resetSharedState();
    album::setCommandLine(QString());
}

QString AlbumTest::newFamilyFile(const QString &name)
{
    const QString path = scratch.file(name);
    EXPECT_TRUE(store::CreateFamilyFile(path));
    store::session().cnnFamilyFile->close();
    store::session().strOpenFamilyFilePath.clear();
    store::session().strFamilyFilePath.clear();
    return path;
}

void AlbumTest::addPictures(const QString &path, int count)
{
    for (int i = 1; i <= count; ++i) {
        execute(path, QStringLiteral("INSERT INTO AlbumTOC (Title, NamesLeft, Rectangle) VALUES (?, 1, 0)"),
                {QStringLiteral("Picture %1").arg(i)});
    }
}

QVariant AlbumTest::scalar(const QString &path, const QString &sql)
{
    const auto connection = platform::ado::Connection::create();
    connection->open(path);
    platform::ado::Recordset rst;
    rst.open(sql, connection);
    const QVariant value = rst.eof() ? QVariant() : rst.field(0).value();
    rst.close();
    connection->close();
    return value;
}

void AlbumTest::execute(const QString &path, const QString &sql, const QList<QVariant> &params)
{
    const auto connection = platform::ado::Connection::create();
    connection->open(path);
    connection->execute(sql, params);
    connection->close();
}

album::frmAlbum &AlbumTest::window()
{
    return platform::forms::Get<album::frmAlbum>();
}

QString AlbumTest::setting(const QString &key)
{
    return platform::app::GetSetting(QStringLiteral("OpenCreateFamFile"), key);
}

void AlbumTest::setSetting(const QString &key, const QString &value)
{
    platform::app::SaveSetting(QStringLiteral("OpenCreateFamFile"), key, value);
}

} // namespace albumtest
