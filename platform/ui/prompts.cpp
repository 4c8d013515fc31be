/*
 * Holds the one current Ui that all prompts go through, and a fallback that logs message and input
 * boxes and returns at once. ui() creates the fallback on first use if nothing is installed;
 * installUi swaps in another and gives the old one back.
 */
#include "platform/ui/prompts.h"

#include <QtDebug>

namespace platform {

namespace {

// Before the program installs its windows, nobody can answer: every prompt
// is logged and gets the answer of its default button.
class UnattendedUi final : public Ui {
public:
    Answer msgBox(const QString &prompt, int style, const QString &title) override
    {
        qWarning("Unanswered message [%s]: %s", qPrintable(title), qPrintable(prompt));
        // The row is the button style, the column the default button. Style 260 (YesNo, second
        // button) reads row 4, column 1: No. Rows with fewer than three buttons repeat their last
        // answer.
        static constexpr Answer answers[][3] = {
            {Answer::OK, Answer::OK, Answer::OK},           {Answer::OK, Answer::Cancel, Answer::Cancel},
            {Answer::Abort, Answer::Retry, Answer::Ignore}, {Answer::Yes, Answer::No, Answer::Cancel},
            {Answer::Yes, Answer::No, Answer::No},          {Answer::Retry, Answer::Cancel, Answer::Cancel},
        };
        const int buttons = mb::buttonsOf(style);
        // The mask lets 6 and 7 through, which have no row; they get OK.
        return buttons <= mb::RetryCancel ? answers[buttons][mb::defaultButtonOf(style) - 1] : Answer::OK;
    }
    QString inputBox(const QString &prompt, const QString &, const QString &) override
    {
        qWarning("Unanswered input box: %s", qPrintable(prompt));
        return {};
    }
    std::optional<QString> openFile(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString &, const QString &) override { return std::nullopt; }
    void showModal(QWidget *, QWidget *) override {}
    void beep() override {}
};

std::unique_ptr<Ui> &installed()
{
    // Created at the first call, so it is ready even for prompts made during static
    // initialisation.
    static std::unique_ptr<Ui> current;
    return current;
}

} // namespace

// The reference holds only while that implementation lives, so don't keep it across installUi.
Ui &ui()
{
    auto &current = installed();
    if (!current)
        current = std::make_unique<UnattendedUi>();
    return *current;
}

// Passing the returned pointer back restores the earlier state. It is null if nothing was
// installed or asked before, and installing null brings the fallback back at the next ui().
std::unique_ptr<Ui> installUi(std::unique_ptr<Ui> replacement)
{
    auto previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

} // namespace platform
