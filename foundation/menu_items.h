// Small operations on menu items by command id; a null menu is left alone.
#pragma once

#include "platform/windows.h"

UINT IsMenuItemChecked(HMENU menu, UINT id);  // the check-mark bit, 0 for a null menu
void CheckMenuItemOn(HMENU menu, UINT id);
void UncheckMenuItem(HMENU menu, UINT id);
void ToggleMenuItemCheck(HMENU menu, UINT id);
void EnableMenuItemOn(HMENU menu, UINT id);
void DisableMenuItem(HMENU menu, UINT id);
// Enables Save and Save As (21023, 21024).
void EnableSaveMenuItems(HMENU menu);
