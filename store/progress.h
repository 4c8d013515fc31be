#pragma once

// The shared progress window (caption, task line, item line, percentage bar)
// as the store, the importers and the site build drive it. The window lives
// with the main window, which installs it; until then every call does
// nothing, so the store links no window.

#include <QString>

#include <memory>

namespace store {

enum class ProgressOwner { None, MainWindow, SiteWizard };

class Progress {
public:
    virtual ~Progress() = default;

    virtual void setCaption(const QString &caption) { (void)caption; }
    // lblWhatsOn: the task.
    virtual void setWhatsOn(const QString &text) { (void)text; }
    // lblNewsFlash: the current item; hidden until shown.
    virtual void setNewsFlash(const QString &text) { (void)text; }
    virtual void setNewsFlashVisible(bool visible) { (void)visible; }
    // cprgProgress: a whole percentage from 0 to 100.
    virtual void setBarVisible(bool visible) { (void)visible; }
    virtual void setValue(int percent) { (void)percent; }
    // Shown without waiting.
    virtual void show(ProgressOwner owner) { (void)owner; }
    virtual void refresh() {}
    // Hidden and unloaded; the next user sets every text again.
    virtual void unload() {}
};

// The installed window; a silent one unless the main window installed its own.
Progress &progress();
// Installs a window and returns the one it replaces (nullptr puts the silent one back).
std::unique_ptr<Progress> installProgress(std::unique_ptr<Progress> window);

} // namespace store
