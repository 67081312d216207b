// Texts from the string resources, copied into new blocks that the caller frees (FreeBlock).
// A missing resource is reported with a box of its own and gives 0.
#pragma once

#include "platform/win_types.h"

LPSTR LoadStringCopy(UINT id);      // at most 511 characters
LPSTR LoadLongString(UINT id);      // a whole "LONGSTRING" resource, any length
LPSTR LoadExpandedString(UINT id);  // LoadStringCopy, then ExpandTemplate
