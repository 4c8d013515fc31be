/*
 * Drives the setup list, the new-setup dialog and the wizard through scripts that run while each
 * window is shown modally, and checks or alters the outcome with SQL on the open family file.
 * Scripts nest: the list's script queues the one for the dialog, which queues the one for the
 * wizard. A script has to be queued before the click that opens its window, because that click
 * returns only when the window closes.
 */
#include "tests/site/test_wizard_fixture.h"

#include "site/wizard/setups.h"
#include "platform/ado/ado.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "store/session.h"
#include "store/name_index.h"

#include <QPushButton>

namespace sitetest {

using namespace site::wizard;

void WizardTest::SetUp()
{
    SiteTest::SetUp();
    store::session().blnFamilyFileOpen = true;
    addPerson(1, {{QStringLiteral("Surname"), QStringLiteral("Elm")},
                  {QStringLiteral("GivenName"), QStringLiteral("John")}});
    addPerson(2, {{QStringLiteral("Surname"), QStringLiteral("Oak")},
                  {QStringLiteral("GivenName"), QStringLiteral("Mary")}});
}

void WizardTest::TearDown()
{
    // The windows go first, then the shared recordsets and the name index behind them, and the
    // base fixture last.
    platform::forms::UnloadAll();
    for (platform::ado::Recordset *rst : {rstWebSiteInfo.get(), rstTreeHeads.get(), rstSelectedItems.get()})
        CloseIfOpen(*rst);
    store::CloseNameIndex();
    strWizardMode.clear();
    strEmblemFile.clear();
    SiteTest::TearDown();
}

void WizardTest::showList(const ListScript &script)
{
    // The cast is unchecked, so the next modal window must really be the one this script was
    // written for.
    ui->modal([script](QWidget *w) { script(*static_cast<frmSetups *>(w)); });
    // Stands in for the person picker. Each showing takes the front answer, and a negative id
    // leaves the name empty, as for Cancel. With no answers left, the assertion leaves only this
    // lambda and the selection stays as it was.
    ShowSetups(nullptr, [this](QWidget *) {
        ++peopleShown;
        ASSERT_FALSE(people.empty());
        store::lngSelIndiId = people.front().first;
        store::strSelIndiName = people.front().first < 0 ? QString() : people.front().second;
        people.pop_front();
    });
}

void WizardTest::onNewSetup(const NewScript &script)
{
    ui->modal([script](QWidget *w) { script(*static_cast<frmNewSetup *>(w)); });
}

void WizardTest::onWizard(const WizardScript &script)
{
    ui->modal([script](QWidget *w) { script(*static_cast<frmSiteWizard *>(w)); });
}

void WizardTest::editSetup(const QString &name, const WizardScript &script)
{
    // The script captures by reference, so it has to run before showList returns.
    showList([&](frmSetups &list) {
        choose(&list, name);
        onWizard(script);
        click(&list, "cmdEditRun");
        click(&list, "cmdClose");
    });
}

void WizardTest::newSetup(const QString &name, const QString &cloneOf, const WizardScript &script)
{
    showList([&](frmSetups &list) {
        onNewSetup([&](frmNewSetup &dialog) {
            control<QLineEdit>(&dialog, "txtSetupName")->setText(name);
            // An empty cloneOf leaves the check box alone, and the setup starts from the defaults.
            if (!cloneOf.isEmpty()) {
                control<QCheckBox>(&dialog, "chkClone")->click();
                auto *setups = control<platform::forms::DataList>(&dialog, "dblSetups");
                ASSERT_TRUE(setups->setText(cloneOf));
            }
            onWizard(script);
            click(&dialog, "cmdOK");
        });
        click(&list, "cmdNew");
        click(&list, "cmdClose");
    });
}

void click(QWidget *window, const char *button)
{
    QPushButton *b = control<QPushButton>(window, button);
    // A click on a disabled button does nothing in Qt, so this turns a silent miss into a failure.
    // It ends only this function; the calling script goes on.
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
}

void choose(QWidget *window, const QString &name)
{
    auto *list = control<platform::forms::DataList>(window, "dblSetups");
    ASSERT_TRUE(list->setText(name)) << name.toStdString();
    // Emitted by hand so that the handlers of a user's click run as well as the selection.
    emit list->click();
}

QVariant WizardTest::stored(const QString &setup, const QString &column) const
{
    platform::ado::Recordset rst;
    // A column name cannot be a bound parameter and is put into the text; the setup name is bound.
    rst.open(QStringLiteral("SELECT %1 FROM WebSiteInfo WHERE SetupName = ?").arg(column),
             store::session().cnnFamilyFile, platform::ado::CursorType::Static,
             platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {setup});
    // The marker tells a missing setup from a column that holds null.
    return rst.eof() ? QVariant(QStringLiteral("<no setup>")) : rst.value(column);
}

int WizardTest::rowsOf(const QString &table, const QString &setup) const
{
    platform::ado::Recordset rst;
    rst.open(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE SetupName = ?").arg(table),
             store::session().cnnFamilyFile, platform::ado::CursorType::Static,
             platform::ado::LockType::ReadOnly, platform::ado::Source::Text, {setup});
    // COUNT gives one row even when nothing matches, so no end-of-rows test is needed.
    return rst.value(QStringLiteral("N")).toInt();
}

void WizardTest::setStored(const QString &setup, const QString &column, const QVariant &value)
{
    store::session().cnnFamilyFile->execute(
        QStringLiteral("UPDATE WebSiteInfo SET %1 = ? WHERE SetupName = ?").arg(column), {value, setup});
}

} // namespace sitetest
