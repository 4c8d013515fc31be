#pragma once

// The setup being edited, shared by the setup list, the new-setup dialog,
// the wizard and the build: the open rows and how the wizard was opened.

#include "platform/ado/ado.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace site::wizard {

// Every setup, ordered by name; its current row is the setup being edited.
extern const std::shared_ptr<platform::ado::Recordset> rstWebSiteInfo;
// The setup's trees, batch-optimistic: changes wait for Save or Finish.
extern const std::shared_ptr<platform::ado::Recordset> rstTreeHeads;
// The setup's items; open (batch-optimistic) for a new setup only.
extern const std::shared_ptr<platform::ado::Recordset> rstSelectedItems;
// "New" or "Edit".
extern QString strWizardMode;
// The first-page picture the build copies; "" for none.
extern QString strEmblemFile;

// The person picker over owner, its name box emptied; the index of names is
// open. The choice comes back in store::lngSelIndiId and strSelIndiName.
using PersonPicker = std::function<void(QWidget *owner)>;
extern PersonPicker ShowPeople;

// Opens rstTreeHeads on the setup's trees (static, batch-optimistic).
void OpenTreeHeads(const QString &setupName);
// Opens rstSelectedItems on the setup's items (static, batch-optimistic).
void OpenSelectedItems(const QString &setupName);
void CloseIfOpen(platform::ado::Recordset &rst);

// Drops every pending change of the setup being edited: the setup row's
// edit (a new row altogether), the tree and the item batches.
void DropPendingChanges();

// Whether a setup bears the name, ignoring case; the current row stays.
bool SetupNameInUse(const QString &name);
// The "Duplicate setup name" box.
void ReportDuplicateSetupName(const QString &name);
// A name that would lead its output folder out of its parent.
bool SetupNameLeavesFolder(const QString &name);
void ReportFolderSetupName(const QString &name);

// The output folder of a clone named newName whose source writes to
// sourceFolder.
QString CloneFolder(const QString &sourceFolder, const QString &newName);

// Hides a window that is shown modally without ending its modal run, so
// that it can be shown again as it was; a later hide() still ends the run.
void StepAside(QWidget *window);

// The records of a recordset; 0 when it is closed.
int RowsOf(const platform::ado::Recordset &rst);

// Shows the setup list modally (the main window's "Create Web Pages...").
// The list stays loaded while a build runs; it is unloaded when it closes.
void ShowSetups(QWidget *owner, PersonPicker picker);

} // namespace site::wizard
