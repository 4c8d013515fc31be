#include "platform/app/program.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace platform::app {

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString title()
{
    return QStringLiteral("Zaltren Kelvoran");
}

QString supportAddress()
{
    return QStringLiteral("support@kelvoran.example");
}

int versionMajor()
{
    return KELVORAN_VERSION_MAJOR;
}

int versionMinor()
{
    return KELVORAN_VERSION_MINOR;
}

int versionRevision()
{
    return KELVORAN_VERSION_REVISION;
}

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision());
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    programFolderOverride() = f;
}

QStringList commandLineArguments()
{
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args;
}

QString tempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir || !dir->isValid())
        dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

} // namespace platform::app
