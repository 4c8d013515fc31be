#pragma once

// The browser engine of the program's own viewer in a test: its script
// errors collected, a script run and waited for.

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

// Include it in one source file of a test program: the sanitizer options
// below are that program's own.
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

inline QVariant evaluate(QWebEnginePage &page, const QString &script)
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

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace sitetest
