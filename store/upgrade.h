#pragma once

// The steps that bring a family file of an older version to the current
// layout, each named after the version whose layout it produces. They run
// only inside OpenFamilyFile, on cnnFamilyFile and catFamilyFile, inside its
// transaction, and let every error pass to it.

#include "store/familyfile.h"

#include <QString>
#include <QTime>

namespace store {

void UpgradeTo_2_1();
void UpgradeTo_2_1_2();
void UpgradeTo_2_2();
void UpgradeTo_2_2_9900();
void UpgradeTo_2_2_9910();
void UpgradeTo_2_2_9920();
void UpgradeTo_2_2_9930();
void UpgradeTo_2_2_9940();

// The eight steps with their bounds, in the order they run. OpenFamilyFile
// starts with this chain installed.
UpgradeChain DefaultUpgradeChain();

// The copy the 2.1.2 step makes: the file's folder, its name without the
// extension, ".", and the time of day with "_" for ":" (family.14_05_33).
QString TimeStampedCopyPath(const QString &familyFilePath, const QTime &time);

// The 2.2 step's rewrite of an item record: "Yes" goes in as the new fourth
// field. A record of one TAB gets it after its first field; one of two TABs
// or none stays as it is.
QString InsertShowInTree(const QString &itemValue);

} // namespace store
