#pragma once

// Per-user string settings by section and key, kept under the program's
// title. Nothing is ever deleted; a missing value reads as "".

#include <QString>

namespace platform::app {

QString GetSetting(const QString &section, const QString &key);
void SaveSetting(const QString &section, const QString &key, const QString &value);

// The one switch kept outside the program's title:
// application "Wizards", section "ExportWizard", key "ConfirmScreen".
QString GetSetting(const QString &application, const QString &section, const QString &key);
void SaveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value);

} // namespace platform::app
