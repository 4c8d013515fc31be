#pragma once

// The setup windows and the wizard over a family file of the test's own,
// with the person picker answered by the test.

#include "site/wizard/frmNewSetup.h"
#include "site/wizard/frmSetups.h"
#include "site/wizard/frmSiteWizard.h"
#include "tests/site/site_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <utility>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace sitetest {

// The control of a window by its name; fails the test when it is missing.
template<typename T> T *control(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks the button, which must be enabled.
void click(QWidget *window, const char *button);
// The user clicks the entry of that name in the window's setup list.
void choose(QWidget *window, const QString &name);

class WizardTest : public SiteTest {
protected:
    using ListScript = std::function<void(site::wizard::frmSetups &)>;
    using NewScript = std::function<void(site::wizard::frmNewSetup &)>;
    using WizardScript = std::function<void(site::wizard::frmSiteWizard &)>;

    void SetUp() override;
    void TearDown() override;

    // Shows the setup list as the main window's command does.
    void showList(const ListScript &script);
    // Queues the script of the next window shown modally.
    void onNewSetup(const NewScript &script);
    void onWizard(const WizardScript &script);

    // The list's Edit/Run on the named setup.
    void editSetup(const QString &name, const WizardScript &script);
    // The list's New/Run: the name, and a setup to clone or "" for the defaults.
    void newSetup(const QString &name, const QString &cloneOf, const WizardScript &script);

    // A column of the stored setup.
    QVariant stored(const QString &setup, const QString &column) const;
    // Stored rows of a table that name the setup, exactly.
    int rowsOf(const QString &table, const QString &setup) const;
    void setStored(const QString &setup, const QString &column, const QVariant &value);

    // The picker's answers, in order: an id and a name, or -1 for Cancel.
    std::deque<std::pair<qint32, QString>> people;
    int peopleShown = 0;
};

} // namespace sitetest
