#pragma once

// What the import benches share: the offscreen platform, the prompts that
// need no answer, the family file they work in and a count of rows.

#include "platform/ado/ado.h"
#include "platform/forms/ui.h"
#include "store/familyfile.h"
#include "store/globals.h"

#include <QFileInfo>
#include <QString>

namespace bench {

// Before the QApplication: nobody watches a bench, unless asked to.
inline void useOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

// Opens the family file at path, made first when it does not exist, as the
// one the program works in.
inline bool openFamilyFile(const QString &path)
{
    store::strFamilyFilePath = path;
    const bool opened = QFileInfo::exists(path) ? store::OpenFamilyFile(path) : store::CreateFamilyFile(path);
    if (!opened)
        return false;
    store::blnFamilyFileOpen = true;
    return true;
}

inline qint64 countRows(const QString &table)
{
    platform::ado::Recordset rows;
    rows.open(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table, store::cnnFamilyFile);
    const qint64 n = rows.value(QStringLiteral("N")).toLongLong();
    rows.close();
    return n;
}

} // namespace bench
