// What the common dialogs of this folder share; not for callers outside it.
#pragma once

#include "platform/win_types.h"

namespace tq {

// The code CommDlgExtendedError answers until the next common dialog.
void SetCommDlgError(DWORD code);

}  // namespace tq
