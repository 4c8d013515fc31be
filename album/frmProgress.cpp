#include "album/frmProgress.h"
#include "ui_frmProgress.h"

#include "album/frmAlbum.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

namespace album {

namespace {

constexpr Qt::WindowFlags ToolWindow =
    Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;

frmProgress &window()
{
    return platform::forms::Get<frmProgress>();
}

QWidget *widgetOf(const QWindow *handle)
{
    if (!handle)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == handle)
            return top;
    }
    return nullptr;
}

// The window that started the work, or, when it stepped aside for it (the
// wizard hides while it builds), the nearest shown window it stands above:
// a window manager keeps a window above its owner only while the owner is
// shown.
QWidget *ownerOf(store::ProgressOwner owner)
{
    QWidget *starter = nullptr;
    if (owner == store::ProgressOwner::MainWindow && platform::forms::IsLoaded<frmAlbum>())
        starter = &platform::forms::Get<frmAlbum>();
    else if (owner == store::ProgressOwner::SiteWizard)
        starter = platform::forms::WorkOwner::window();
    QWidget *shown = starter;
    while (shown && !shown->isVisible())
        shown = widgetOf(shown->windowHandle() ? shown->windowHandle()->transientParent() : nullptr);
    if (shown)
        return shown;
    // Nothing it stood above is shown: the main window is still there.
    if (starter && platform::forms::IsLoaded<frmAlbum>() && platform::forms::Get<frmAlbum>().isVisible())
        return &platform::forms::Get<frmAlbum>();
    return starter;
}

} // namespace

frmProgress::frmProgress(QWidget *parent)
    : QWidget(parent, ToolWindow), m_form(std::make_unique<Ui::frmProgress>())
{
    m_form->setupUi(this);
    setFixedSize(size());
    move(321, 256); // the designed place, 4815 and 3840 twips
}

frmProgress::~frmProgress() = default;

void ProgressWindow::setCaption(const QString &caption)
{
    window().setWindowTitle(caption);
}

void ProgressWindow::setWhatsOn(const QString &text)
{
    window().form()->lblWhatsOn->setText(text);
}

void ProgressWindow::setNewsFlash(const QString &text)
{
    window().form()->lblNewsFlash->setText(text);
}

void ProgressWindow::setNewsFlashVisible(bool visible)
{
    window().form()->lblNewsFlash->setVisible(visible);
}

void ProgressWindow::setBarVisible(bool visible)
{
    window().form()->cprgProgress->setVisible(visible);
}

void ProgressWindow::setValue(int percent)
{
    window().form()->cprgProgress->setValue(std::clamp(percent, 0, 100));
}

void ProgressWindow::show(store::ProgressOwner owner)
{
    frmProgress &w = window();
    QWidget *ownerWindow = ownerOf(owner);
    if (w.parentWidget() != ownerWindow) {
        const QPoint place = w.pos();
        w.setParent(ownerWindow, ToolWindow);
        w.move(place);
    }
    w.show();
    // In front every time, also when the window manager gave the focus to
    // another window of the program while the work began.
    w.raise();
    w.activateWindow();
}

void ProgressWindow::refresh()
{
    window().repaint();
    platform::forms::DoEvents();
}

void ProgressWindow::unload()
{
    platform::forms::Unload<frmProgress>();
}

} // namespace album
