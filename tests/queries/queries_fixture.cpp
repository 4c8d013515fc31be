/*
 * Sets up and clears away the family file that each query test works on, and answers the dialogs
 * that open along the way. The session and the selected person are global, so SetUp and TearDown
 * reset them for each test. Answers are queued before the step that opens the dialog, and run once
 * it is shown. The query helpers write and check rows through the session's connection, and type
 * and erase send real key events to a box.
 */
#include "tests/queries/queries_fixture.h"

#include "platform/app/program.h"
#include "platform/app/settings.h"
#include "platform/forms/registry.h"
#include "store/defaults.h"
#include "store/familyfile.h"
#include "store/session.h"
#include "store/name_index.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>

namespace queriestest {

using namespace platform::ado;

void QueriesTest::answerDate(bool ok, const QString &qualifier, const QString &year)
{
    // The arguments are captured by value because the answer runs after this function has
    // returned. What the dialog shows is noted before anything is entered, with blank parts left
    // out, so an empty day and month give "Abt. 1905".
    ui->modal([this, ok, qualifier, year](QWidget *date) {
        QStringList shown;
        for (const char *name : {"cboPrecision", "cboDay", "cboMonth"}) {
            const QString text = control<QComboBox>(date, name)->currentText();
            if (!text.isEmpty())
                shown << text;
        }
        QLineEdit *yearBox = control<QLineEdit>(date, "mskYear");
        if (!yearBox->text().isEmpty())
            shown << yearBox->text();
        datesShown << shown.join(QLatin1Char(' '));
        if (!ok) {
            control<QPushButton>(date, "cmdCancel")->click();
            return;
        }
        control<QComboBox>(date, "cboPrecision")->setCurrentText(qualifier);
        // Day and month go to their first entry, so values the dialog opened with do not mix with
        // the new year.
        control<QComboBox>(date, "cboDay")->setCurrentIndex(0);
        control<QComboBox>(date, "cboMonth")->setCurrentIndex(0);
        yearBox->setText(year);
        control<QPushButton>(date, "cmdOK")->click();
    });
}

void QueriesTest::answerPicker(const QString &typed)
{
    ui->modal([this, typed](QWidget *picker) {
        // Counts cancelled pickers too. As "" stands for Cancel, OK on an empty name cannot be
        // asked for here.
        ++pickersShown;
        if (typed.isEmpty()) {
            control<QPushButton>(picker, "cmdCancel")->click();
            return;
        }
        control<QLineEdit>(picker, "txtName")->setText(typed);
        control<QPushButton>(picker, "cmdOK")->click();
    });
}

void QueriesTest::SetUp()
{
    // The program folder is moved to the scratch folder before the family file is made there.
    platform::app::setProgramFolder(scratch.path());
    const QString path = scratch.file(QStringLiteral("family.kvx"));
    ASSERT_TRUE(store::CreateFamilyFile(path));
    store::session().strOpenFamilyFilePath = path;
    store::lngSelIndiId = -1;
    store::strSelIndiName.clear();
}

void QueriesTest::TearDown()
{
    // Windows go first, as they may still use the recordsets, then the recordsets, and last the
    // connection these were opened on.
    platform::forms::UnloadAll();
    store::CloseNameIndex();
    album.rstPicListQueries.close();
    album.rstAlbumTOC.close();
    if (store::session().cnnFamilyFile->isOpen())
        store::session().cnnFamilyFile->close();
    store::session().strOpenFamilyFilePath.clear();
    // Clears the default query, so that one test's choice does not carry over into the next.
    platform::app::SaveSetting(QStringLiteral("PicListQueries"), QStringLiteral("DefaultPicListQuery"),
                               QString());
}

void QueriesTest::addQuery(const QString &name, const std::function<void(Recordset &)> &change)
{
    Recordset rst;
    rst.open(QStringLiteral("PicListQueries"), store::session().cnnFamilyFile, CursorType::Static,
             LockType::Optimistic, Source::Table);
    rst.addNew();
    // The defaults are filled in before change runs, so change can override any of them, and
    // nothing is stored until update.
    store::SetDefaultQueryFields(rst, name);
    if (change)
        change(rst);
    rst.update();
    rst.close();
}

void QueriesTest::openQueries(const QString &current)
{
    // A test may call this again to see rows added since, and an open recordset has to be closed
    // first.
    if (album.rstPicListQueries.isOpen())
        album.rstPicListQueries.close();
    album.rstPicListQueries.open(QStringLiteral("SELECT * FROM PicListQueries ORDER BY QueryName"),
                                 store::session().cnnFamilyFile, CursorType::Static, LockType::Optimistic);
    album.rstPicListQueries.moveFirst();
    // If no query has this name the helper stops here, and query2Run keeps its old value.
    ASSERT_TRUE(album.rstPicListQueries.find(Criterion::equals(QStringLiteral("QueryName"), current)));
    album.query2Run = current;
}

QStringList QueriesTest::storedNames() const
{
    Recordset rst;
    rst.open(QStringLiteral("SELECT QueryName FROM PicListQueries ORDER BY QueryName"),
             store::session().cnnFamilyFile);
    QStringList names;
    for (; !rst.eof(); rst.moveNext())
        names << rst.value(QStringLiteral("QueryName")).toString();
    rst.close();
    return names;
}

QVariant QueriesTest::stored(const QString &queryName, const QString &column) const
{
    // Uses a recordset of its own, so the current row of the album's recordset does not move. The
    // name is passed as a parameter and may contain quotes. If there is no such query, the result
    // is an invalid QVariant.
    Recordset rst;
    rst.open(QStringLiteral("SELECT * FROM PicListQueries WHERE QueryName = ?"),
             store::session().cnnFamilyFile, CursorType::Static, LockType::ReadOnly, Source::Text,
             {queryName});
    const QVariant value = rst.eof() ? QVariant() : rst.value(column);
    rst.close();
    return value;
}

void QueriesTest::execute(const QString &sql, const QList<QVariant> &params)
{
    store::session().cnnFamilyFile->execute(sql, params);
}

void type(QLineEdit *box, const QString &text)
{
    for (const QChar c : text) {
        // QLineEdit inserts the text of the event, so the key code can stay 0. Characters go in at
        // the cursor, after any text already there, and one the validator refuses is dropped while
        // the rest still follow.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void erase(QLineEdit *box)
{
    // Backspace removes what is before the cursor, so the cursor must be at the end. The loop ends
    // only when the box is empty, so the box has to accept each shorter text on the way.
    box->end(false);
    while (!box->text().isEmpty()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
}

} // namespace queriestest
