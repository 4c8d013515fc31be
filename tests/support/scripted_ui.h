#pragma once

// A prompt seam for tests: every message box, input box, dialog and modal
// window is answered from a queue, in order, and recorded. A prompt nobody
// scripted, or one of another kind than the next scripted answer, fails the
// test.

#include "platform/forms/ui.h"

#include <QColor>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace testsupport {

struct Prompt {
    enum Kind { MsgBox, InputBox, OpenFile, SaveFile, Color, Folder, Modal, Beep };
    Kind kind;
    QString text; // the message, the input prompt or the dialog's title
    QString title;
    int style = 0;                    // message box style as given
    platform::FileDialogRequest file; // for the file dialogs
    QWidget *window = nullptr;        // for modal windows

    int buttons() const { return platform::mb::buttonsOf(style); }
    int icon() const { return platform::mb::iconOf(style); }
    int defaultButton() const { return platform::mb::defaultButtonOf(style); }
};

class ScriptedUi final : public platform::Ui {
public:
    using WindowScript = std::function<void(QWidget *)>;

    // `meanwhile` runs while the message box is up, as the user could act.
    ScriptedUi &answer(platform::Answer a, std::function<void()> meanwhile = {});
    ScriptedUi &input(const QString &text); // "" answers as a cancel does
    ScriptedUi &openFile(std::optional<QString> path);
    ScriptedUi &saveFile(std::optional<QString> path);
    ScriptedUi &color(std::optional<QColor> c);
    ScriptedUi &folder(std::optional<QString> path);
    // Runs against the window shown modally; the caller goes on afterwards.
    ScriptedUi &modal(WindowScript script);

    const std::vector<Prompt> &prompts() const { return m_prompts; }
    const Prompt &last() const;
    // The texts of the message boxes shown so far.
    QStringList messages() const;
    int pending() const { return static_cast<int>(m_queue.size()); }
    int beeps() const;
    void clear();

    platform::Answer msgBox(const QString &prompt, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &preset) override;
    std::optional<QString> openFile(const platform::FileDialogRequest &request) override;
    std::optional<QString> saveFile(const platform::FileDialogRequest &request) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override;
    std::optional<QString> chooseFolder(const QString &initial, const QString &title) override;
    void showModal(QWidget *window, QWidget *owner) override;
    void beep() override;

private:
    struct Step {
        Prompt::Kind kind;
        platform::Answer answer = platform::Answer::OK;
        std::optional<QString> text;
        std::optional<QColor> color;
        WindowScript script;
    };
    std::optional<Step> next(Prompt::Kind kind, const Prompt &prompt);

    std::deque<Step> m_queue;
    std::vector<Prompt> m_prompts;
};

// Installs a ScriptedUi for the scope's lifetime and checks at its end that
// every scripted answer was used.
class ScriptedUiScope {
public:
    ScriptedUiScope();
    ~ScriptedUiScope();
    ScriptedUiScope(const ScriptedUiScope &) = delete;
    ScriptedUiScope &operator=(const ScriptedUiScope &) = delete;

    ScriptedUi &operator*() { return *m_ui; }
    ScriptedUi *operator->() { return m_ui; }

private:
    ScriptedUi *m_ui;
    std::unique_ptr<platform::Ui> m_previous;
};

} // namespace testsupport
