/*
 * Returns the process-wide state of the album (windows, recordsets, session, settings) to empty
 * before and after a test, and offers helpers that build, read and damage family files. scalar and
 * execute open a connection of their own, apart from the session's, and close it again;
 * addPictures and damagePictureTable write through execute. newFamilyFile, in contrast, leaves the
 * session's connection closed.
 */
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

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace albumtest {

namespace {

void resetSharedState()
{
    platform::forms::UnloadAll();
    // Both recordsets are opened on the session's connection, so they close before it does.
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
    const QString path = QDir::isAbsolutePath(name) ? name : scratch.file(name);
    EXPECT_TRUE(store::CreateFamilyFile(path));
    // This closes the session's connection, so a test that already has a file open loses it by
    // calling this function. blnFamilyFileOpen is not touched here.
    store::session().cnnFamilyFile->close();
    store::session().strOpenFamilyFilePath.clear();
    store::session().strFamilyFilePath.clear();
    return path;
}

QString AlbumTest::startProgramOnCopyOf(const QString &familyFile)
{
    const QString copy = scratch.file(QFileInfo(familyFile).fileName());
    EXPECT_TRUE(QFile::copy(familyFile, copy));
    // QFile::copy carries the permissions over, so a read-only original would give a copy the
    // program cannot write to.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    album::setCommandLine(copy);
    album::Main();
    QCoreApplication::processEvents();
    return copy;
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
    // The value is taken before the recordset closes; a query without rows gives an invalid
    // QVariant, which toInt() turns into 0.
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

void AlbumTest::damagePictureTable(const QString &path)
{
    // The pages that hold this picture's title are the picture table's.
    const QByteArray marker = "Garbled by the test";
    execute(path, QStringLiteral("INSERT INTO AlbumTOC (Title, NamesLeft, Rectangle) VALUES (?, 1, 0)"),
            {QString::fromLatin1(marker)});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // A SQLite file keeps its page size big-endian in bytes 16 and 17: 0x10 0x00 is 4096, and 1
    // stands for 65536, which two bytes cannot hold.
    int pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    int garbled = 0;
    // The search runs over the bytes read earlier, so pages overwritten meanwhile do not disturb
    // it, and it goes on past the first hit in case the title is stored more than once.
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        ASSERT_GT(at, pageSize) << "never the first page, which holds the catalogue";
        // Integer division rounds down to the start of the page: with 4096-byte pages, offset
        // 10000 gives 8192.
        ASSERT_TRUE(file.seek(at / pageSize * pageSize));
        file.write(QByteArray(pageSize, '\xA5'));
        ++garbled;
    }
    ASSERT_GT(garbled, 0);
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
