#pragma once

// The sample page of a page style, in a plain browser window.

#include <QDialog>
#include <QUrl>

class QWebEngineView;

namespace site::wizard {

// BgDemo/{style}/tree.html beside the program: "OldBook" for list position
// 0, "Memories" for 1, no style folder otherwise.
QUrl StyleSampleUrl(int position);

class StyleSampleWindow : public QDialog {
    Q_OBJECT

public:
    explicit StyleSampleWindow(const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    QWebEngineView *view() const { return m_view; }

protected:
    // The browser engine starts only when the window is really shown.
    void showEvent(QShowEvent *event) override;

private:
    QUrl m_url;
    QWebEngineView *m_view = nullptr;
};

// Shows the page modally over owner.
void ShowStyleSample(QWidget *owner, const QUrl &url);

} // namespace site::wizard
