#include "tests/site/browser_support.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace sitetest {

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                           int line, const QString &source)
{
    if (level == ErrorMessageLevel)
        errors << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
}

QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

QString waitFor(QWebEnginePage &page, const QString &script)
{
    for (int i = 0; i < 100; ++i) {
        const QString text = evaluate(page, script).toString();
        if (!text.isEmpty())
            return text;
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return {};
}

bool loadPage(QWebEnginePage &page, const QUrl &url)
{
    std::optional<bool> loaded;
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    page.load(url);
    loop.exec();
    return loaded.value_or(false);
}

} // namespace sitetest
