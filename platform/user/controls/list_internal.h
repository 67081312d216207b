// Between a combo box and its list: the list tells the combo that the user chose an item
// with the mouse (a WM_COMMAND notification only the combo box receives).
#pragma once

#include "platform/win_types.h"

namespace tq {
inline constexpr WORD kComboListChosen = 0x7F01;
}  // namespace tq
