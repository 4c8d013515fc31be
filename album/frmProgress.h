#pragma once

// The shared progress window: a caption, the task, the current item and a
// percentage bar. It has no behaviour of its own; the store, the importers
// and the site build drive it through store::Progress.

#include "store/progress.h"

#include <QWidget>

#include <memory>

namespace Ui {
class frmProgress;
}

namespace album {

class frmProgress : public QWidget {
    Q_OBJECT

public:
    explicit frmProgress(QWidget *parent = nullptr);
    ~frmProgress() override;

    Ui::frmProgress *form() const { return m_form.get(); }

private:
    std::unique_ptr<Ui::frmProgress> m_form;
};

// store::Progress over frmProgress, loading the window on first use.
class ProgressWindow final : public store::Progress {
public:
    void setCaption(const QString &caption) override;
    void setWhatsOn(const QString &text) override;
    void setNewsFlash(const QString &text) override;
    void setNewsFlashVisible(bool visible) override;
    void setBarVisible(bool visible) override;
    void setValue(int percent) override;
    void show(store::ProgressOwner owner) override;
    void refresh() override;
    void unload() override;
};

} // namespace album
