/*
 * Shows local pages in an embedded web view with its own Back, Forward and Close buttons.
 * ShowWebBrowser hands a start page to NavigateStart, which remembers it in m_startPage; until the
 * view's history has reached that page, both history buttons stay disabled. The page's urlChanged
 * and loadFinished signals lead to endStartIfCommitted, which then drops the older history, and
 * after it to webWindow_CommandStateChange, which reads the result. That order matters, because
 * the buttons depend on whether m_startPage is still set.
 */
#include "site/wizard/frmWebBrowser.h"
#include "ui_frmWebBrowser.h"

#include "platform/app/browser_engine.h"
#include "platform/app/program.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"

#include <QAction>
#include <QEventLoop>
#include <QIcon>
#include <QStyle>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>

namespace site::wizard {

using platform::forms::PixelsToTwips;
using platform::forms::TwipsToPixels;

namespace {

// An engine without its sandbox fetches the program's own pages from disk
// and what they hold, nothing from the network.
class LocalPagesOnly : public QWebEngineUrlRequestInterceptor {
public:
    explicit LocalPagesOnly(QObject *parent) : QWebEngineUrlRequestInterceptor(parent)
    {
        // keepToLocalPages finds an installed interceptor by this name, so the two strings must
        // stay the same.
        setObjectName(QStringLiteral("localPagesOnly"));
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // QUrl gives the scheme in lower case, so a plain comparison is enough. A "file" request
        // passes untouched, while "https" is blocked.
        static const QStringList local = {QStringLiteral("file"), QStringLiteral("data"),
                                          QStringLiteral("blob"), QStringLiteral("about"),
                                          QStringLiteral("qrc")};
        if (!local.contains(info.requestUrl().scheme()))
            info.block(true);
    }
};

void keepToLocalPages(QWebEngineProfile *profile)
{
    // A profile can outlive this window and serve a later one, so the search for the named child
    // keeps a second interceptor from being installed. It searches by the base class because
    // LocalPagesOnly has no Q_OBJECT of its own.
    if (!platform::app::browserSandboxOff() ||
        profile->findChild<QWebEngineUrlRequestInterceptor *>(QStringLiteral("localPagesOnly")))
        return;
    // The profile does not take ownership of an interceptor it is given; making it the parent is
    // what frees the object along with the profile.
    profile->setUrlRequestInterceptor(new LocalPagesOnly(profile));
}

} // namespace

frmWebBrowser::frmWebBrowser(QWidget *parent) : QWidget(parent), m_form(std::make_unique<Ui::frmWebBrowser>())
{
    // Called ahead of setupUi, which creates the web view.
    platform::app::noteBrowserEngineStart();
    m_form->setupUi(this);
    Ui::frmWebBrowser &f = *m_form;
    setWindowIcon(QIcon(QStringLiteral(":/icons/kelvoran.png")));
    f.cmdBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    f.cmdFwd->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    f.cmdBack->setEnabled(false);
    f.cmdFwd->setEnabled(false);
    connect(f.cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(f.cmdFwd, &QPushButton::clicked, this, [this] { cmdFwd_Click(); });
    connect(f.cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    QWebEnginePage *page = f.webWindow->page();
    keepToLocalPages(page->profile());
    // A built site is a frame set of local pages.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // The start is ended first: the button update that follows keeps both buttons disabled as long
    // as m_startPage is set.
    connect(page, &QWebEnginePage::urlChanged, this, [this] {
        endStartIfCommitted();
        webWindow_CommandStateChange();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { webWindow_LoadFinished(); });
    // A page inside a frame changes neither the address nor the page's load,
    // but the engine's own Back and Forward follow every step of the history.
    for (const QWebEnginePage::WebAction step : {QWebEnginePage::Back, QWebEnginePage::Forward})
        connect(page->action(step), &QAction::changed, this, [this] { webWindow_CommandStateChange(); });
    // The engine sends an empty text when the pointer leaves a link, which clears the status line
    // again.
    connect(page, &QWebEnginePage::linkHovered, f.lblStatusLine, &QLabel::setText);
}

frmWebBrowser::~frmWebBrowser() = default;

QWebEngineView *frmWebBrowser::webWindow() const
{
    return m_form->webWindow;
}

void frmWebBrowser::Navigate(const QUrl &url)
{
    m_form->webWindow->load(url);
}

void frmWebBrowser::NavigateStart(const QUrl &url)
{
    // Set before the load begins, so that a signal raised on the way already finds the start page.
    // The update at the end disables Back and Forward at once, without waiting for the engine.
    m_startPage = url;
    Navigate(url);
    webWindow_CommandStateChange();
}

void frmWebBrowser::endStartIfCommitted()
{
    // The history is cleared once the start page is its current step: a load
    // that ends before (the page it replaced) would leave the old page behind
    // it, and waiting for the start page's own load to end would never end
    // when a link is followed first.
    if (m_startPage.isEmpty())
        return;
    QWebEngineHistory *history = m_form->webWindow->history();
    // With A and B in the history and H as start page, nothing happens while B is current. Once H
    // is current, clear leaves H alone, so Back has nowhere to go. Emptying m_startPage makes
    // later signals pass by and gives the buttons back to the history.
    if (history->currentItem().url() == m_startPage) {
        history->clear();
        m_startPage.clear();
    }
}

void frmWebBrowser::webWindow_LoadFinished()
{
    endStartIfCommitted();
    webWindow_CommandStateChange();
}

void frmWebBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmWebBrowser::Form_Resize()
{
    Ui::frmWebBrowser &f = *m_form;
    const int innerWidth = PixelsToTwips(width());
    const int innerHeight = PixelsToTwips(height());
    // Without any size there is nothing to lay out, and the controls keep their places.
    if (innerWidth == 0 && innerHeight == 0)
        return;
    // A window smaller than its margins gets empty controls, never negative
    // sizes.
    const int statusHeight = PixelsToTwips(f.lblStatusLine->height());
    // In twips: a height of 6000 and a status line of 300 put its top at 5670. With the browser's
    // top at 600, the view becomes 5670 - 600 - 30 = 5040 high. At a height of 800 the top would
    // be 470, so the view gets height 0 and the status line stops at 600.
    const int statusTop = innerHeight - statusHeight - 30;
    const int browserTop = PixelsToTwips(f.webWindow->y());
    f.webWindow->resize(TwipsToPixels(std::max(innerWidth - 120, 0)),
                        TwipsToPixels(std::max(statusTop - browserTop - 30, 0)));
    f.lblStatusLine->move(f.lblStatusLine->x(), TwipsToPixels(std::max(statusTop, browserTop)));
    const int closeWidth = PixelsToTwips(f.cmdClose->width());
    // The Close button keeps a right margin of 120 twips: a width of 9000 and a button of 1200 put
    // its left edge at 7680.
    f.cmdClose->move(TwipsToPixels(std::max(innerWidth - 120 - closeWidth, 0)), f.cmdClose->y());
}

void frmWebBrowser::webWindow_CommandStateChange()
{
    Ui::frmWebBrowser &f = *m_form;
    QWebEngineHistory *history = f.webWindow->history();
    const bool starting = !m_startPage.isEmpty();
    // While the start page is on its way the history still holds the earlier pages, so what it
    // says about Back and Forward does not count yet.
    f.cmdFwd->setEnabled(!starting && history->canGoForward());
    f.cmdBack->setEnabled(!starting && history->canGoBack());
    setWindowTitle(QStringLiteral("Web Browser - ") + f.webWindow->url().toString());
}

void frmWebBrowser::cmdBack_Click()
{
    m_form->webWindow->back();
}

void frmWebBrowser::cmdFwd_Click()
{
    m_form->webWindow->forward();
}

void frmWebBrowser::cmdClose_Click()
{
    // Hiding keeps the form and its web view loaded for the next opening.
    hide();
}

frmWebBrowser &WebBrowser()
{
    return platform::forms::Get<frmWebBrowser>();
}

void ShowWebBrowser(const QUrl &url, QWidget *owner, bool modal)
{
    frmWebBrowser &browser = WebBrowser();
    // Navigation has to come before the showing, because a modal showing returns only when the
    // window is done.
    browser.NavigateStart(url);
    // A window already on screen is not shown a second time, so modal and owner have no effect
    // here.
    if (browser.isVisible()) {
        browser.raise();
        browser.activateWindow();
        return;
    }
    // showModal is given only the window and its owner, so the maximized state is set beforehand.
    browser.setWindowState(browser.windowState() | Qt::WindowMaximized);
    if (modal) {
        platform::ui().showModal(&browser, owner);
        return;
    }
    browser.showMaximized();
}

void ShowHelp(QWidget *owner)
{
    ShowWebBrowser(QUrl::fromLocalFile(platform::app::programFolder() + QStringLiteral("/help/default.htm")),
                   owner, false);
}

int CheckBrowser()
{
    ShowHelp(nullptr);
    QEventLoop loop;
    bool loaded = false;
    // The load runs asynchronously and reports through the event loop, so connecting after
    // ShowHelp is still in time. With loop as the context object, the connection ends when this
    // function does, and the captured locals are not used after that.
    QObject::connect(WebBrowser().webWindow(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    loop.exec();
    // Unloads the window instead of leaving it hidden; the result has already been copied into
    // loaded.
    platform::forms::Unload<frmWebBrowser>();
    return loaded ? 0 : 1;
}

} // namespace site::wizard
