#pragma once

// The program's own browser window: the built site, the help page and the
// style samples. Loaded at its first use and only hidden afterwards; each
// opening on a start page begins a history of its own there.

#include <QUrl>
#include <QWidget>

#include <memory>

namespace Ui {
class frmWebBrowser;
}

class QWebEngineView;

namespace site::wizard {

class frmWebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit frmWebBrowser(QWidget *parent = nullptr);
    ~frmWebBrowser() override;

    Ui::frmWebBrowser *form() const { return m_form.get(); }
    QWebEngineView *webWindow() const;

    void Navigate(const QUrl &url);
    // Navigates to url as the first page of a new history: Back leads to
    // nothing shown before it, neither another site nor help.
    void NavigateStart(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Resize();
    void webWindow_CommandStateChange();
    void webWindow_LoadFinished();
    void endStartIfCommitted();
    void cmdBack_Click();
    void cmdFwd_Click();
    void cmdClose_Click();

    std::unique_ptr<Ui::frmWebBrowser> m_form;
    // The start page whose load ends the history before it; empty when none
    // is on its way.
    QUrl m_startPage;
};

// The loaded browser window, loading it when it is not.
frmWebBrowser &WebBrowser();

// Navigates the browser window to url and shows it maximized. Modal: over
// owner until its Close. A window that is already showing (without
// blocking, from Help) is brought to the front with the new page and the
// call returns at once.
void ShowWebBrowser(const QUrl &url, QWidget *owner, bool modal);

// The program's help page in the browser window, without blocking.
void ShowHelp(QWidget *owner);

// The program's --check-browser run: Help's road into the browser window,
// until the help page has loaded. 0 when it loaded, 1 when it did not.
int CheckBrowser();

} // namespace site::wizard
