/*
 * Reads and writes string settings through a QSettings opened anew for each call, so nothing is
 * cached here between calls. The overloads without an application name pass title() to the full
 * ones.
 */
#include "platform/app/settings.h"

#include "platform/app/program.h"

#include <QSettings>

namespace platform::app {

namespace {

QSettings store(const QString &application)
{
    // One INI file per application name in the user's config folder.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, application, application);
}

QString keyOf(const QString &section, const QString &key)
{
    // Section "Window" and key "Left" give "Window/Left", which QSettings files as key Left in
    // group Window.
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString &application, const QString &section, const QString &key)
{
    return store(application).value(keyOf(section, key)).toString();
}

void SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value)
{
    QSettings s = store(application);
    s.setValue(keyOf(section, key), value);
    // Writes the value out now instead of leaving it to the destructor.
    s.sync();
}

QString GetSetting(const QString &section, const QString &key)
{
    return GetSetting(title(), section, key);
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    SaveSetting(title(), section, key, value);
}

} // namespace platform::app
