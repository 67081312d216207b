// The author pickers of the list dialogs: a dictionary user chosen by name.
#pragma once

#include "platform/win_types.h"

namespace tq {

// 1 with the chosen user's name (31 bytes), else 0.
int PickAuthorName(HWND dialog, char* name);

}  // namespace tq
