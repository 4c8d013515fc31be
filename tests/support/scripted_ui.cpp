/*
 * Plays the user for code that asks through platform::Ui. A test queues answers with the chaining
 * methods; each later prompt except a beep goes through next(), which records it and takes the
 * front answer if its kind fits. Otherwise the test fails without stopping, and the prompt gets
 * the cancelling choice so that the calling code can run on. ScriptedUiScope puts such a queue in
 * place of the current seam, and at its end checks for leftovers before it puts the previous one
 * back.
 */
#include "tests/support/scripted_ui.h"

#include "platform/forms/ui.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

const char *kindName(Prompt::Kind kind)
{
    switch (kind) {
    case Prompt::MsgBox:
        return "message box";
    case Prompt::InputBox:
        return "input box";
    case Prompt::OpenFile:
        return "open dialog";
    case Prompt::SaveFile:
        return "save dialog";
    case Prompt::Color:
        return "colour dialog";
    case Prompt::Folder:
        return "folder dialog";
    case Prompt::Modal:
        return "modal window";
    case Prompt::Beep:
        return "beep";
    }
    return "?";
}

// What a prompt answers when nobody scripted it: the cancelling choice.
platform::Answer cancellingAnswer(int style)
{
    using platform::Answer;
    // The style carries icon and default button too, so only its button part is compared. A box
    // without Cancel gets its most declining button: No for YesNo, Abort for AbortRetryIgnore. A
    // box with OK alone can end in nothing else.
    switch (platform::mb::buttonsOf(style)) {
    case platform::mb::OKCancel:
    case platform::mb::YesNoCancel:
    case platform::mb::RetryCancel:
        return Answer::Cancel;
    case platform::mb::YesNo:
        return Answer::No;
    case platform::mb::AbortRetryIgnore:
        return Answer::Abort;
    default:
        return Answer::OK;
    }
}

} // namespace

ScriptedUi &ScriptedUi::answer(platform::Answer a, std::function<void()> meanwhile)
{
    WindowScript script;
    // An empty function is not wrapped, or the script would look set and calling it would throw.
    // The wrapper drops the window argument, since a message box passes none.
    if (meanwhile)
        script = [meanwhile = std::move(meanwhile)](QWidget *) { meanwhile(); };
    m_queue.push_back({Prompt::MsgBox, a, {}, {}, std::move(script)});
    return *this;
}

ScriptedUi &ScriptedUi::input(const QString &text)
{
    m_queue.push_back({Prompt::InputBox, platform::Answer::OK, text, {}, {}});
    return *this;
}

ScriptedUi &ScriptedUi::openFile(std::optional<QString> path)
{
    // A path of nullopt is the user cancelling the dialog; the step itself still counts as used.
    m_queue.push_back({Prompt::OpenFile, platform::Answer::OK, std::move(path), {}, {}});
    return *this;
}

ScriptedUi &ScriptedUi::saveFile(std::optional<QString> path)
{
    m_queue.push_back({Prompt::SaveFile, platform::Answer::OK, std::move(path), {}, {}});
    return *this;
}

ScriptedUi &ScriptedUi::color(std::optional<QColor> c)
{
    m_queue.push_back({Prompt::Color, platform::Answer::OK, {}, c, {}});
    return *this;
}

ScriptedUi &ScriptedUi::folder(std::optional<QString> path)
{
    m_queue.push_back({Prompt::Folder, platform::Answer::OK, std::move(path), {}, {}});
    return *this;
}

ScriptedUi &ScriptedUi::modal(WindowScript script)
{
    m_queue.push_back({Prompt::Modal, platform::Answer::OK, {}, {}, std::move(script)});
    return *this;
}

const Prompt &ScriptedUi::last() const
{
    // Static, because a reference to it is returned and must outlive the call. ADD_FAILURE() does
    // not leave the function, so there has to be something to return.
    static const Prompt none{Prompt::Beep, {}, {}, 0, {}, nullptr};
    if (m_prompts.empty()) {
        ADD_FAILURE() << "no prompt was shown";
        return none;
    }
    return m_prompts.back();
}

QStringList ScriptedUi::messages() const
{
    QStringList texts;
    for (const Prompt &p : m_prompts) {
        if (p.kind == Prompt::MsgBox)
            texts << p.text;
    }
    return texts;
}

int ScriptedUi::beeps() const
{
    int n = 0;
    for (const Prompt &p : m_prompts)
        n += p.kind == Prompt::Beep;
    return n;
}

void ScriptedUi::clear()
{
    // Drops unused answers as well as the record, so the check at the scope's end no longer sees
    // them.
    m_queue.clear();
    m_prompts.clear();
}

std::optional<ScriptedUi::Step> ScriptedUi::next(Prompt::Kind kind, const Prompt &prompt)
{
    // Recorded before any check, so that last() and messages() also show a prompt that failed the
    // test.
    m_prompts.push_back(prompt);
    if (m_queue.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << prompt.text.toStdString()
                      << "\" (title \"" << prompt.title.toStdString() << "\")";
        return std::nullopt;
    }
    // The step that does not fit stays at the front. With an input answer queued, a message box
    // fails and is cancelled, but the input box after it still gets its text.
    if (m_queue.front().kind != kind) {
        ADD_FAILURE() << "expected a " << kindName(m_queue.front().kind) << " but got a " << kindName(kind)
                      << ": \"" << prompt.text.toStdString() << "\"";
        return std::nullopt;
    }
    // Taken off the queue before its script runs: a prompt raised from within the script then
    // meets the next answer, not this one again.
    Step step = std::move(m_queue.front());
    m_queue.pop_front();
    return step;
}

platform::Answer ScriptedUi::msgBox(const QString &prompt, int style, const QString &title)
{
    const auto step = next(Prompt::MsgBox, {Prompt::MsgBox, prompt, title, style, {}, nullptr});
    // The script runs before the answer is returned, so the caller finds its effects already made.
    if (step && step->script)
        step->script(nullptr);
    return step ? step->answer : cancellingAnswer(style);
}

QString ScriptedUi::inputBox(const QString &prompt, const QString &title, const QString &preset)
{
    Q_UNUSED(preset);
    const auto step = next(Prompt::InputBox, {Prompt::InputBox, prompt, title, 0, {}, nullptr});
    return step ? step->text.value_or(QString()) : QString();
}

std::optional<QString> ScriptedUi::openFile(const platform::FileDialogRequest &request)
{
    const auto step =
        next(Prompt::OpenFile, {Prompt::OpenFile, request.title, request.title, 0, request, nullptr});
    return step ? step->text : std::nullopt;
}

std::optional<QString> ScriptedUi::saveFile(const platform::FileDialogRequest &request)
{
    const auto step =
        next(Prompt::SaveFile, {Prompt::SaveFile, request.title, request.title, 0, request, nullptr});
    return step ? step->text : std::nullopt;
}

std::optional<QColor> ScriptedUi::chooseColor(const QColor &initial, const QString &title)
{
    Q_UNUSED(initial);
    const auto step = next(Prompt::Color, {Prompt::Color, title, title, 0, {}, nullptr});
    return step ? step->color : std::nullopt;
}

std::optional<QString> ScriptedUi::chooseFolder(const QString &initial, const QString &title)
{
    Q_UNUSED(initial);
    const auto step = next(Prompt::Folder, {Prompt::Folder, title, title, 0, {}, nullptr});
    return step ? step->text : std::nullopt;
}

void ScriptedUi::showModal(QWidget *window, QWidget *owner)
{
    // As the program's seam does, so that a test sees whom the window stands above.
    platform::forms::standAbove(window, owner);
    // A window has no message, so its object name stands as the text and appears in the failure of
    // an unexpected one.
    const QString name = window ? window->objectName() : QString();
    const auto step =
        next(Prompt::Modal, {Prompt::Modal, name, window ? window->windowTitle() : QString(), 0, {}, window});
    // Without a script the window is never shown, and the caller goes on as if it had been closed
    // at once.
    if (!step || !step->script || !window)
        return;
    window->show();
    // No event loop is started here: the window is modal only in that the caller waits for the
    // script to return.
    step->script(window);
}

void ScriptedUi::beep()
{
    // A beep asks nothing, so it is recorded without next() and can neither use up an answer nor
    // fail the test.
    m_prompts.push_back({Prompt::Beep, {}, {}, 0, {}, nullptr});
}

ScriptedUiScope::ScriptedUiScope()
{
    auto ui = std::make_unique<ScriptedUi>();
    // The seam takes over the ownership, so a plain pointer is kept to reach the script while it
    // is installed.
    m_ui = ui.get();
    m_previous = platform::installUi(std::move(ui));
}

ScriptedUiScope::~ScriptedUiScope()
{
    // Must come before installUi(), which gives up the scripted object m_ui points to. EXPECT_EQ
    // does not return, so the previous seam is restored even when answers are left.
    EXPECT_EQ(m_ui->pending(), 0) << "scripted answers left unused";
    platform::installUi(std::move(m_previous));
}

} // namespace testsupport
