/*
 * Checks the program's identity, its folders and its settings store against real process state and
 * real files. The folder test changes a value the whole process shares and puts it back before it
 * ends. The settings tests save a value and read it back, and expect each key to be empty
 * beforehand, so they need a config folder that holds nothing from an earlier run.
 */
#include "platform/app/program.h"
#include "platform/app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace platform::app;

TEST(Program, NamesItselfAndItsVersion)
{
    EXPECT_EQ(title(), QStringLiteral("Zaltren Kelvoran"));
    EXPECT_EQ(versionText(), QStringLiteral("3.0.2"));
    EXPECT_EQ(versionMajor(), 3);
    EXPECT_EQ(versionMinor(), 0);
    EXPECT_EQ(versionRevision(), 2);
}

TEST(Program, FolderCanBeSetWithoutTrailingSlash)
{
    const QString before = programFolder();
    setProgramFolder(QStringLiteral("/opt/kelvoran/"));
    EXPECT_EQ(programFolder(), QStringLiteral("/opt/kelvoran"));
    // A null string drops the folder set above, so the one seen at the start comes back for later
    // tests.
    setProgramFolder(QString());
    EXPECT_EQ(programFolder(), before);
}

TEST(Program, TempFolderIsPrivateAndStable)
{
    const QString folder = tempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(tempFolder(), folder);
    // Both sides are cleaned, so a trailing slash alone cannot make the shared temp folder look
    // like a different one.
    EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(QDir::tempPath()));
}

TEST(Settings, RoundTripInTheScratchConfigFolder)
{
    EXPECT_EQ(GetSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile")), QString());
    SaveSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile"),
                QStringLiteral("/home/ann/Family Album.kvx"));
    EXPECT_EQ(GetSetting(QStringLiteral("OpenCreateFamFile"), QStringLiteral("LastFamilyFile")),
              QStringLiteral("/home/ann/Family Album.kvx"));

    // The settings file must live under the test's scratch config folder.
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // With the variable unset, the path below would start at the root of the file system.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral("/Zaltren Kelvoran/Zaltren Kelvoran.ini")));
}

TEST(Settings, TheSwitchOutsideTheTitleIsKeptApart)
{
    const QString wizards = QStringLiteral("Wizards");
    EXPECT_EQ(GetSetting(wizards, QStringLiteral("ExportWizard"), QStringLiteral("ConfirmScreen")),
              QString());
    SaveSetting(wizards, QStringLiteral("ExportWizard"), QStringLiteral("ConfirmScreen"),
                QStringLiteral("1"));
    EXPECT_EQ(GetSetting(wizards, QStringLiteral("ExportWizard"), QStringLiteral("ConfirmScreen")),
              QStringLiteral("1"));
    // The value saved under "Wizards" must not show when the same section and key are read without
    // it.
    EXPECT_EQ(GetSetting(QStringLiteral("ExportWizard"), QStringLiteral("ConfirmScreen")), QString());
}
