// The program's own start, not a test main, decides how the browser engine
// runs: as root the help page still loads, the program ends normally and
// says once why the engine runs without its sandbox.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProgramAsRoot, HelpBrowserStartsAndSaysSoOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the root user";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing from this test program's own start may decide for it.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#if defined(__SANITIZE_ADDRESS__)
    // The engine's own mismatched deletes and kept allocations are not ours
    // to check; the program's code is checked inside the test programs.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":new_delete_type_mismatch=0:detect_leaks=0"));
#endif

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(KV_PROGRAM), {QStringLiteral("--check-browser")});
    ASSERT_TRUE(program.waitForFinished(150000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("--no-sandbox"))) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("kelvoran: running as root, the browser window shows the program's "
                                          "own pages without the browser engine's sandbox\n")),
              1)
        << errors.toStdString();
}

} // namespace
