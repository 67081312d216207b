// The upgrade of a dictionary made by an older release to metamodel release 4202, in place
// and keeping its data: a fixed sequence of steps, each gated by the stored release. The
// login runs it when the stored release is older and the user agrees.
#pragma once

#include "platform/win_types.h"

// 1 upgraded; 0 refused or failed. Where the DBMS undoes table changes on rollback the
// whole upgrade is one transaction, so a failure or a killed process leaves the dictionary
// exactly as it was; elsewhere each completed step stays.
BOOL UpgradeDictionary(HWND hwnd);

namespace tq {

// Makes the login offer the upgrade to an older dictionary.
void UseDictionaryUpgrade();

}  // namespace tq
