#pragma once

// The one seam for everything modal: message boxes, input boxes, the common
// dialogs, showing a window modally and the beep. Free of widgets, so the
// store and the importers ask through it without linking any: the program
// installs the Qt implementation (platform/forms/ui.h), tests a scripted one
// that answers in order, the benches one that prints.

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// Message box styles, as numbers so that callers can add them up:
// buttons + icon + default button.
namespace mb {
enum Style : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,

    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,

    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

constexpr int buttonsOf(int style)
{
    return style & 7;
}
constexpr int iconOf(int style)
{
    return style & 0x70;
}
// 1, 2 or 3.
constexpr int defaultButtonOf(int style)
{
    return ((style >> 8) & 3) + 1;
}
} // namespace mb

enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct FileDialogRequest {
    QString title;
    // "Family Files (*.kvx)|*.kvx|All Files (*.*)|*.*": description and
    // pattern pairs joined by '|'.
    QString filter;
    int filterIndex = 1;
    QString defaultExtension; // without the dot
    QString initialFolder;
    QString fileName; // preset name or path
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
    bool hideReadOnly = false;
    // The accept button's text; empty leaves the dialog's own ("Open", "Save").
    QString acceptLabel;
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual Answer msgBox(const QString &prompt, int style = mb::OKOnly, const QString &title = {}) = 0;
    // "" when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title = {},
                             const QString &preset = {}) = 0;
    // The chosen path, or nullopt when cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest &request) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &title = {}) = 0;
    virtual std::optional<QString> chooseFolder(const QString &initial, const QString &title = {}) = 0;
    // Shows one of our own windows modally until it hides itself. A scripted
    // implementation runs the test's script against the window instead.
    virtual void showModal(QWidget *window, QWidget *owner = nullptr) = 0;
    virtual void beep() = 0;
};

// The installed implementation. Until one is installed every prompt is
// logged and gets its default answer.
Ui &ui();
// Installs an implementation and returns the one it replaces.
std::unique_ptr<Ui> installUi(std::unique_ptr<Ui> ui);

// Shorthand for the most common call.
inline Answer MsgBox(const QString &prompt, int style = mb::OKOnly, const QString &title = {})
{
    return ui().msgBox(prompt, style, title);
}

} // namespace platform
