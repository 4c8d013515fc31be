#pragma once

// What the benches share: the offscreen platform, per-user folders of their
// own, the prompts that need no answer, the family file they work in, a
// count of rows and the peak memory.

#include "platform/ado/ado.h"
#include "platform/ui/prompts.h"
#include "store/familyfile.h"
#include "store/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

// Before the QApplication: nobody watches a bench, unless asked to.
inline void useOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Before the QApplication: settings, caches and temporary files go below
// folder, so that a bench leaves the user's own settings alone.
inline void useUserFoldersIn(const QString &folder)
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(variable);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    const QString runtime = folder + QStringLiteral("/XDG_RUNTIME_DIR");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

// Before the QApplication: the offscreen platform unless another is asked
// for, and the user's folders in scratch; false when scratch is not there.
inline bool startIn(const QTemporaryDir &scratch)
{
    useOffscreenByDefault();
    if (!scratch.isValid())
        return false;
    useUserFoldersIn(scratch.path());
    return true;
}

// The peak resident memory of the process in MB, as the kernel counts it
// since the start or since the last resetPeakResident().
inline double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Lets the next peakResidentMB() count from the present use only.
inline bool resetPeakResident()
{
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// Every prompt but the message box comes back empty; each bench answers
// its messages in its own way.
class ConsoleUiBase : public platform::Ui {
public:
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> openFile(const platform::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const platform::FileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &) override { return std::nullopt; }
    void showModal(QWidget *, QWidget *) override {}
    void beep() override {}
};

// The answer of a run nobody watches: No to a question, OK to the rest.
inline platform::Answer declineQuestions(int style)
{
    switch (platform::mb::buttonsOf(style)) {
    case platform::mb::YesNo:
    case platform::mb::YesNoCancel:
        return platform::Answer::No;
    default:
        return platform::Answer::OK;
    }
}

// Every prompt goes to the standard output; questions get No (or OK).
class ConsoleUiAnsweringNo final : public ConsoleUiBase {
public:
    platform::Answer msgBox(const QString &prompt, int style, const QString &title) override
    {
        std::printf("[%s] %s\n", qPrintable(title), qPrintable(QString(prompt).replace(u'\r', u' ')));
        std::fflush(stdout);
        return declineQuestions(style);
    }
};

// Opens the family file at path, made first when it does not exist, as the
// one the program works in.
inline bool openFamilyFile(const QString &path)
{
    store::session().strFamilyFilePath = path;
    const bool opened = QFileInfo::exists(path) ? store::OpenFamilyFile(path) : store::CreateFamilyFile(path);
    if (!opened)
        return false;
    store::session().blnFamilyFileOpen = true;
    return true;
}

inline qint64 countRows(const QString &table)
{
    platform::ado::Recordset rows;
    rows.open(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table, store::session().cnnFamilyFile);
    const qint64 n = rows.value(QStringLiteral("N")).toLongLong();
    rows.close();
    return n;
}

} // namespace bench
