// The one main() of every test program: headless Qt, scratch per-user folders.

#include "platform/app/browser_engine.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's guess at the bounds of a loaded plugin's thread-local block
// (the JPEG codec's) reads garbage when the block starts 16 bytes into a page
// and the exit check dies; the block is still scanned as ld.so's allocation.
extern "C" const char *__lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace {

void pointAt(const char *variable, const QString &folder, QFile::Permissions permissions = {})
{
    QDir().mkpath(folder);
    if (permissions)
        QFile::setPermissions(folder, permissions);
    qputenv(variable, QFile::encodeName(folder));
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Set here rather than in CTest: the test discovery passes on only the
    // first variable of an environment list.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::app::prepareBrowserEngine();

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    pointAt("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    pointAt("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
    pointAt("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    pointAt("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pointAt("TMPDIR", home.filePath(QStringLiteral("tmp")));

    QApplication app(argc, argv);
    // No real dialog may ever block a test: a prompt outside a test's own
    // script fails that test.
    platform::installUi(std::make_unique<testsupport::ScriptedUi>());
    return RUN_ALL_TESTS();
}
