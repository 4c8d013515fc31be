#pragma once

// How long work (an import, a site build) reports while it runs and how it
// ends. The default report drives the shared progress window and asks
// through the prompt seam; a bench or a test passes one of its own.

#include "platform/ui/prompts.h"

#include <QString>

namespace store {

class WorkReport {
public:
    virtual ~WorkReport() = default;

    // A whole percentage of the task, 0 to 100.
    virtual void progress(int percent);
    // A message the user only confirms.
    virtual void warn(const QString &message, int style = platform::mb::Exclamation | platform::mb::OKOnly,
                      const QString &title = {});
    // A question; the answer is the button chosen.
    virtual platform::Answer ask(const QString &question, int style, const QString &title = {});
};

// The report through the progress window and the prompt seam.
WorkReport &PromptReport();

struct WorkResult {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    // Why it failed, or what the user was told about a finished run.
    QString message;
    // The runtime error behind a failure; 0 when none.
    int errorNumber = 0;

    bool done() const { return outcome == Outcome::Done; }
};

} // namespace store
