#pragma once

// A scratch program folder, scripted prompts and a clean start for every
// test of the main window: no file open, no settings, an empty command line.

#include "album/frmAlbum.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace albumtest {

class AlbumTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new family file in the scratch folder, closed again.
    QString newFamilyFile(const QString &name = QStringLiteral("family.kvx"));
    // The program started, as a user starts it, on a copy of the family file
    // in the scratch folder; returns the copy.
    QString startProgramOnCopyOf(const QString &familyFile);
    // Adds picture records through a connection of the test's own.
    static void addPictures(const QString &path, int count);
    static QVariant scalar(const QString &path, const QString &sql);
    static void execute(const QString &path, const QString &sql, const QList<QVariant> &params = {});
    // Overwrites the first page of the picture table with garbage, as a
    // damaged disk leaves it; the other tables stay readable.
    static void damagePictureTable(const QString &path);

    // The main window as the program loads it, without its load.
    static album::frmAlbum &window();
    static QString setting(const QString &key);
    static void setSetting(const QString &key, const QString &value);

    testsupport::ScratchDir scratch;
    testsupport::ScriptedUiScope ui;
};

} // namespace albumtest
