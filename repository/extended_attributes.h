// The constants, extended attributes and their values of a model in the dictionary
// (tables CNST, EXAT and EXAV).
#pragma once

#include "platform/win_types.h"

// Deletes them all, in that order, with "Deleting the extended attributes" in the status
// bar; 1 when every deletion ran, 0 at the first that failed.
int DeleteModelExtAttributes(HWND hwnd, LONG modelId);
