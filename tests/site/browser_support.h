#pragma once

// The browser engine of the program's own viewer, for tests: a page that
// keeps its script errors, and scripts run and waited for. Include in one
// source file of a test program (it defines the sanitizer options).

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The browser engine's own code deletes with a size of its own choosing
// when a page goes; that is not ours to mend, everything else is checked.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
// Nor are the engine's and the system libraries' allocations kept for the
// whole run.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore\nleak:libudev\nleak:libfontconfig\nleak:libglib\nleak:libdbus\n";
}
#endif

namespace sitetest {

class ConsolePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList errors;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel)
            errors << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
    }
};

inline QVariant evaluate(QWebEnginePage &page, const QString &script,
                         quint32 world = QWebEngineScript::MainWorld)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page.runJavaScript(script, world, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls until the script gives a non-empty text or time runs out.
inline QString waitFor(QWebEnginePage &page, const QString &script)
{
    for (int i = 0; i < 100; ++i) {
        const QString text = evaluate(page, script).toString();
        if (!text.isEmpty())
            return text;
        pause(100);
    }
    return {};
}

// Sets the page into the view, lets it read local files, loads the URL and
// waits for the load to end; whether it loaded.
inline bool loadInto(QWebEngineView &view, ConsolePage &page, const QUrl &url)
{
    view.setPage(&page);
    page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view.resize(1280, 800);
    std::optional<bool> loaded;
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    view.load(url);
    loop.exec();
    return loaded.value_or(false);
}

} // namespace sitetest
