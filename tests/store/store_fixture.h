#pragma once

// A scratch program folder, scripted prompts, recorded window hooks and a
// clean shared state for every store test.

#include "platform/ado/ado.h"
#include "store/session.h"
#include "store/progress.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

namespace storetest {

// Every hook call as a word: "unloadSplash", "familyFileClosed", "progress.unload", ...
struct HookLog {
    QStringList calls;
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new family file made by CreateFamilyFile, which leaves it open.
    QString newFamilyFile(const QString &name = QStringLiteral("family.kvx"));
    // The rows of a table read through a connection of the test's own.
    static std::vector<QVariantMap> rows(const QString &path, const QString &table);
    static QVariant versionOf(const QString &path);
    static void setVersion(const QString &path, const QVariant &version);
    static void execute(const QString &path, const QString &sql, const QList<QVariant> &params = {});

    testsupport::ScratchDir scratch;
    testsupport::ScriptedUiScope ui;
    HookLog hooks;
    // Holds the subscriptions to the store's notices while a test runs.
    std::unique_ptr<QObject> notices;
    QString programFolder;
};

} // namespace storetest
