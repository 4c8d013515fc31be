/*
 * Sends the default reporting of a long task to the shared progress window and the message
 * prompts; PromptReport hands out one instance for the whole program.
 */
#include "store/work.h"

#include "store/progress.h"

namespace store {

void WorkReport::progress(int percent)
{
    store::progress().setValue(percent);
}

void WorkReport::warn(const QString &message, int style, const QString &title)
{
    platform::MsgBox(message, style, title);
}

platform::Answer WorkReport::ask(const QString &question, int style, const QString &title)
{
    return platform::MsgBox(question, style, title);
}

WorkReport &PromptReport()
{
    static WorkReport prompts;
    return prompts;
}

} // namespace store
