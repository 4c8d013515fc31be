#pragma once

// Written pages in the browser engine of the program's own viewer: a page
// that keeps the script errors, and scripts run to their answer.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEnginePage>

class QUrl;

namespace sitetest {

class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList errors;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
};

QVariant evaluate(QWebEnginePage &page, const QString &script);
// Polls until the script gives a non-empty text or time runs out.
QString waitFor(QWebEnginePage &page, const QString &script);
// Loads the file and waits for the end of loading; false when it failed or
// took too long.
bool loadPage(QWebEnginePage &page, const QUrl &url);

} // namespace sitetest
