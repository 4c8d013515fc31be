#pragma once

// A scratch family file, a stand-in for the main window and scripted prompts
// for every test of the query windows and the export.

#include "queries/album_host.h"
#include "tests/support/scratch.h"
#include "tests/support/scripted_ui.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace queriestest {

// The main window's side: its two recordsets and the hand-back variables.
class FakeAlbum final : public queries::AlbumHost {
public:
    QWidget *window() override { return nullptr; }
    platform::ado::Recordset &PicListQueries() override { return rstPicListQueries; }
    platform::ado::Recordset &PicList() override { return rstAlbumTOC; }
    QString strQuery2Run() const override { return query2Run; }
    void setQuery2Run(const QString &name) override { query2Run = name; }
    int intNumItems2Display() const override { return numItems2Display; }

    platform::ado::Recordset rstPicListQueries;
    platform::ado::Recordset rstAlbumTOC;
    QString query2Run;
    int numItems2Display = 0;
};

class QueriesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a saved query with the defaults; change(rst) adjusts it first.
    void addQuery(const QString &name, const std::function<void(platform::ado::Recordset &)> &change = {});
    // Opens the saved queries as the main window does, on the named row.
    void openQueries(const QString &current = QStringLiteral("Initial"));
    // QueryName of every stored query, in name order.
    QStringList storedNames() const;
    // A column of a stored query.
    QVariant stored(const QString &queryName, const QString &column) const;
    static void execute(const QString &sql, const QList<QVariant> &params = {});

    // Answers the next date dialog: notes the date it shows, then Cancel
    // (ok false) or OK on the qualifier and year entered ("" for none).
    void answerDate(bool ok, const QString &qualifier = {}, const QString &year = {});
    // Answers the next person picker: OK on the name typed, or Cancel for "".
    void answerPicker(const QString &typed);
    QStringList datesShown; // as the dialog showed them: "Abt. 5 Mar 1905"
    int pickersShown = 0;

    testsupport::ScratchDir scratch;
    testsupport::ScriptedUiScope ui;
    FakeAlbum album;
};

// Types text into a box key by key, as the user does; its validator has the
// last word.
void type(QLineEdit *box, const QString &text);
// Deletes the box's text key by key.
void erase(QLineEdit *box);

// The control of a window by its name; fails the test when it is missing.
template<typename T> T *control(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace queriestest
