/*
 * Tells the user that the site is built and offers to open its index.html. ShowConfirm drives it:
 * it makes a fresh window, hands it the folder through setFolder and waits in showModal until OK
 * is pressed. setFolder breaks the path into lines and stretches the fixed-size window around
 * them, starting from the label height that the constructor noted.
 */
#include "site/wizard/frmConfirm.h"
#include "site/wizard/numbered_texts.h"
#include "ui_frmConfirm.h"

#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "site/wizard/frmWebBrowser.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace site::wizard {

namespace {

// The text in lines no wider than width: broken after a separator where one
// fits, anywhere inside a name too long for a line.
QStringList wrapped(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // The width must be set before the line's length is read: it decides how many characters the
    // line takes, and the next createLine carries on after them.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

void centre(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
}

} // namespace

frmConfirm::frmConfirm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmConfirm>())
{
    m_form->setupUi(this);
    ApplyResourceCaptions(this);
    setFixedSize(size());
    centre(this);
    // Noted before setFolder can resize the label, since this is the least height the label goes
    // back to.
    m_folderHeight = m_form->lblConfirm_2->height();
    m_form->Image1->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    QPalette palette = m_form->lblConfirm_2->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    m_form->lblConfirm_2->setPalette(palette);
    connect(m_form->cmdBrowser, &QPushButton::clicked, this, [this] { cmdBrowser_Click(); });
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

frmConfirm::~frmConfirm() = default;

void frmConfirm::setFolder(const QString &folder)
{
    m_folder = folder;
    QLabel *label = m_form->lblConfirm_2;
    label->setText(wrapped(folder, label->font(), label->width()).join(QLatin1Char('\n')));
    // The growth is measured from the label's present height, so a second call can also shrink the
    // window. With a designed height of 40, a path needing 52 gives grow 12; a short path after it
    // gives 40 - 52 = -12 and everything moves back up.
    const int height = std::max(m_folderHeight, label->heightForWidth(label->width()));
    const int grow = height - label->height();
    label->resize(label->width(), height);
    for (QWidget *below : {static_cast<QWidget *>(m_form->lblConfirm_3), static_cast<QWidget *>(m_form->cmdOK)})
        below->move(below->x(), below->y() + grow);
    setFixedSize(width(), this->height() + grow);
    centre(this);
}

void frmConfirm::cmdBrowser_Click()
{
    ShowWebBrowser(QUrl::fromLocalFile(m_folder + QStringLiteral("/index.html")), this, true);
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
    window.setFolder(outputFolder);
    platform::ui().showModal(&window, nullptr);
    Unload<frmConfirm>();
}

} // namespace site::wizard
