// Menus from the resources, shared through a cache with reference counts: windows that use
// the same menu share one handle, and the menu is destroyed with its last user. While a
// menu is loaded, items whose text begins with "#bmp " become pictures of that bitmap.
// Also the copying of a popup from one menu into another.
#pragma once

#include "platform/windows.h"

// A menu name, or a number written in decimal ("131" loads resource 131). Names are
// compared whole. Null when the resource does not exist; the cache is then unchanged.
HMENU LoadCachedMenu(LPCSTR name);
HMENU LoadMenuByNumber(int id);
// One reference less; at none the menu is destroyed. A menu the cache does not hold is
// destroyed at once. 0 for a null menu, else 1.
int ReleaseCachedMenu(HMENU menu);
// Turns "#bmp NAME" items (prefix in any case) into bitmap items of the bitmap cache's NAME,
// keeping their id and position; without such a bitmap the item stays text. 1.
int ConvertBitmapMenuItems(HMENU menu);
// Copies the popup at `sourcePos` of `source` into `target` at `insertPos`: with `asPopup`
// as one popup under its title, else its items one by one. Order and nesting are kept.
// false when a menu is null or no popup is there.
bool CopyPopupMenu(HMENU target, HMENU source, int sourcePos, int insertPos, bool asPopup);
void RemoveAllMenuItems(HMENU menu);

namespace tq {

// Entries and references held by the cache now (for tests and leak checks).
int CachedMenuCount();
// Forgets the cache without destroying its menus (between tests).
void ResetMenuCacheState();

}  // namespace tq
