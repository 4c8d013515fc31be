#include "site/wizard/frmConfirm.h"
#include "site/wizard/numbered_texts.h"
#include "ui_frmConfirm.h"

#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmWebBrowser.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace site::wizard {

frmConfirm::frmConfirm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmConfirm>())
{
    m_form->setupUi(this);
    ApplyResourceCaptions(this);
    setFixedSize(size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_form->Image1->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    QPalette palette = m_form->lblConfirm_2->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    m_form->lblConfirm_2->setPalette(palette);
    connect(m_form->cmdBrowser, &QPushButton::clicked, this, [this] { cmdBrowser_Click(); });
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

frmConfirm::~frmConfirm() = default;

void frmConfirm::cmdBrowser_Click()
{
    ShowWebBrowser(QUrl::fromLocalFile(m_form->lblConfirm_2->text() + QStringLiteral("/index.html")), this,
                   true);
}

void frmConfirm::cmdOK_Click()
{
    accept();
}

void ShowConfirm(const QString &outputFolder)
{
    using namespace platform::forms;
    Unload<frmConfirm>();
    frmConfirm &window = Get<frmConfirm>();
    window.form()->lblConfirm_2->setText(outputFolder);
    platform::ui().showModal(&window, nullptr);
    Unload<frmConfirm>();
}

} // namespace site::wizard
