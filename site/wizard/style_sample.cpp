#include "site/wizard/style_sample.h"

#include "platform/app/program.h"
#include "platform/forms/ui.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace site::wizard {

QUrl StyleSampleUrl(int position)
{
    const QString style = position == 0   ? QStringLiteral("OldBook")
                          : position == 1 ? QStringLiteral("Memories")
                                          : QString();
    return QUrl::fromLocalFile(platform::app::programFolder() + QStringLiteral("/BgDemo/") + style +
                               QStringLiteral("/tree.html"));
}

StyleSampleWindow::StyleSampleWindow(const QUrl &url, QWidget *parent) : QDialog(parent), m_url(url)
{
    setWindowTitle(QStringLiteral("View Sample"));
    resize(900, 640);
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void StyleSampleWindow::showEvent(QShowEvent *event)
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        layout()->addWidget(m_view);
        m_view->load(m_url);
    }
    QDialog::showEvent(event);
}

void ShowStyleSample(QWidget *owner, const QUrl &url)
{
    StyleSampleWindow window(url, owner);
    platform::ui().showModal(&window, owner);
}

} // namespace site::wizard
