// The program's own start, not a test main, decides how the browser engine
// runs: as root the help page still loads, the program ends normally and
// says once why the engine runs without its sandbox, and the engine's own
// start-up lines stay off standard error.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct CheckBrowserRun {
    int exitCode = -1;
    QString errors;
};

// The program's --check-browser run as a user starts it, with only the
// given logging rules of the user's own.
CheckBrowserRun runCheckBrowser(const QString &userLoggingRules)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing from this test program's own start may decide for it.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!userLoggingRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), userLoggingRules);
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
    CheckBrowserRun run;
    EXPECT_TRUE(program.waitForFinished(150000));
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << run.errors.toStdString();
    run.exitCode = program.exitCode();
    return run;
}

const QString ProgramLine = QStringLiteral(
    "kelvoran: running as root, the browser window shows the program's own pages without the browser "
    "engine's sandbox\n");
const QString EngineSandboxLine = QStringLiteral("Sandboxing disabled by user.");
const QString EngineContextLine = QStringLiteral("qt.webenginecontext:");

TEST(ProgramAsRoot, HelpBrowserStartsAndSaysSoOnceWithoutTheEnginesOwnLines)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the root user";
    const CheckBrowserRun run = runCheckBrowser(QString());
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << errors;
    EXPECT_FALSE(run.errors.contains(QStringLiteral("--no-sandbox"))) << errors;
    EXPECT_EQ(run.errors.count(ProgramLine), 1) << errors;
    EXPECT_FALSE(run.errors.contains(EngineSandboxLine)) << errors;
    EXPECT_FALSE(run.errors.contains(EngineContextLine)) << errors;
}

TEST(ProgramAsRoot, TheUsersOwnLoggingRulesStillBringTheEnginesLinesBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the root user";
    const CheckBrowserRun run =
        runCheckBrowser(QStringLiteral("qt.webenginecontext.info=true\ndefault.info=true"));
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << errors;
    EXPECT_EQ(run.errors.count(ProgramLine), 1) << errors;
    EXPECT_TRUE(run.errors.contains(EngineSandboxLine)) << errors;
    EXPECT_TRUE(run.errors.contains(EngineContextLine)) << errors;
}

} // namespace
