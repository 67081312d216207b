/*
 * Reads and changes the check mark and the enabled state of single menu items, found by command id
 * and not by position. The toggle is built from the query and the two setters.
 */
#include "foundation/menu_items.h"

#include "platform/user/menu.h"

UINT IsMenuItemChecked(HMENU menu, UINT id) {
    if (menu == nullptr)
        return 0;
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    // An unknown id yields -1, which has every bit set and would otherwise pass for checked.
    return state == static_cast<UINT>(-1) ? 0 : state & MF_CHECKED;
}

void CheckMenuItemOn(HMENU menu, UINT id) {
    if (menu != nullptr)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
}

void UncheckMenuItem(HMENU menu, UINT id) {
    if (menu != nullptr)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
}

// With a null menu the query gives 0 and the setter then does nothing.
void ToggleMenuItemCheck(HMENU menu, UINT id) {
    if (IsMenuItemChecked(menu, id))
        UncheckMenuItem(menu, id);
    else
        CheckMenuItemOn(menu, id);
}

void EnableMenuItemOn(HMENU menu, UINT id) {
    if (menu != nullptr)
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
}

void DisableMenuItem(HMENU menu, UINT id) {
    if (menu != nullptr)
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

void EnableSaveMenuItems(HMENU menu) {
    EnableMenuItemOn(menu, 21023);
    EnableMenuItemOn(menu, 21024);
}
