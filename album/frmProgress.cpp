#include "album/frmProgress.h"
#include "ui_frmProgress.h"

#include "album/frmAlbum.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"

#include <algorithm>

namespace album {

namespace {

constexpr Qt::WindowFlags ToolWindow =
    Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;

frmProgress &window()
{
    return platform::forms::Get<frmProgress>();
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
    QWidget *ownerWindow = nullptr;
    if (owner == store::ProgressOwner::MainWindow && platform::forms::IsLoaded<frmAlbum>())
        ownerWindow = &platform::forms::Get<frmAlbum>();
    if (w.parentWidget() != ownerWindow) {
        const QPoint place = w.pos();
        w.setParent(ownerWindow, ToolWindow);
        w.move(place);
    }
    w.show();
    w.raise();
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
