// Texts from the string resources, copied into new blocks that the caller frees (FreeBlock).
// A missing resource is reported with a box of its own and gives 0.
#pragma once

#include <string>

#include "platform/windows.h"

LPSTR LoadStringCopy(UINT id);      // at most 511 characters
LPSTR LoadLongString(UINT id);      // a whole "LONGSTRING" resource, any length
LPSTR LoadExpandedString(UINT id);  // LoadStringCopy, then ExpandTemplate

// Sets a dialog's caption (controlId 0) or one of its items to an expanded string; a
// missing string leaves the text as it was.
void SetExpandedText(HWND dialog, int controlId, UINT stringId);

namespace tq {

// LoadExpandedString's text into out, for callers that only pass it on; false when the
// string is missing (reported as there).
bool LoadExpandedText(UINT id, std::string& out);

}  // namespace tq
