/*
 * Builds the splash window, centred on the primary screen, and takes it down in two ways. A key
 * press or a click on the bare frame goes through Close(), which hides the window at once and
 * unloads it later. UnloadSplash() and ReleaseSplashFromTop() reach it from outside through the
 * form registry and do nothing once it is unloaded.
 */
#include "album/frmSplash.h"
#include "ui_frmSplash.h"

#include "album/startup.h"
#include "platform/app/program.h"
#include "platform/forms/registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace album {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_form(std::make_unique<Ui::frmSplash>())
{
    InitResources();
    m_form->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(size());
    // Without this the frame's mouse presses would not pass through eventFilter().
    m_form->Frame1->installEventFilter(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    m_form->lblVersion->setText(QStringLiteral("Version ") + platform::app::versionText());
    m_form->lblCopyright->setText(strCredits);
}

void frmSplash::PlaceOnTop(bool onTop)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window flag makes Qt hide the window, so visibility and position are noted first
    // and put back afterwards.
    const bool shown = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    move(place);
    if (shown)
        show();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    Close();
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // Only the frame's own surface closes the window, not its labels or the
    // logo: their ignored clicks reach the frame too, so look under the pointer.
    if (watched == m_form->Frame1 && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (m_form->Frame1->childAt(at) == nullptr)
            Close();
        // The press ends here even over a label; only the bare surface closes the window.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::Close()
{
    // Not inside its own event handler.
    QTimer::singleShot(0, qApp, [] { platform::forms::Unload<frmSplash>(); });
    // The unload waits for the event loop; hiding now makes the window vanish without that delay.
    hide();
}

void UnloadSplash()
{
    if (!platform::forms::IsLoaded<frmSplash>())
        return;
    platform::forms::Get<frmSplash>().PlaceOnTop(false);
    platform::forms::Unload<frmSplash>();
}

void ReleaseSplashFromTop()
{
    if (platform::forms::IsLoaded<frmSplash>())
        platform::forms::Get<frmSplash>().PlaceOnTop(false);
}

} // namespace album
