/*
 * Hands out menu handles loaded from the program's own module and keeps one entry per loaded
 * handle in a function-local static list. A load first looks for an entry of that name and adds a
 * reference; otherwise it loads the menu, turns its marked items into pictures and stores it with
 * one reference. A release searches by handle instead. Copying a popup works on plain menu handles
 * and does not touch the list.
 */
#include "foundation/menu_cache.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/bitmaps.h"
#include "platform/user/menu.h"

namespace {

struct MenuCacheEntry {
    std::string name;  // whole: names are never cut to fit
    HMENU menu = nullptr;
    // At least 1 while the entry is in the list; the release that brings it to 0 removes the
    // entry.
    WORD references = 0;
};

// Used on the one UI thread only; tests start over with tq::ResetMenuCacheState().
struct MenuCacheState {
    std::vector<MenuCacheEntry> entries;
};

MenuCacheState& State() {
    static MenuCacheState state;
    return state;
}

std::string ItemText(HMENU menu, int pos) {
    // The first call, without a buffer, only asks for the length. "Open" gives 4, so the buffer
    // gets 5 characters with the terminator, and the text is cut back to 4 at the end.
    int length = GetMenuString(menu, static_cast<UINT>(pos), nullptr, 0, MF_BYPOSITION);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    GetMenuString(menu, static_cast<UINT>(pos), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

bool HasBitmapPrefix(const std::string& text) {
    static constexpr char kPrefix[] = "#bmp ";
    if (text.size() < sizeof kPrefix - 1)
        return false;
    // Only the item's text is lowered, so the prefix constant must stay in lower case.
    for (std::size_t i = 0; i < sizeof kPrefix - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kPrefix[i])
            return false;
    return true;
}

}  // namespace

namespace tq {

int CachedMenuCount() {
    return static_cast<int>(State().entries.size());
}

// A handle given out before this is unknown afterwards, so its next release destroys the menu at
// once, whoever else still uses it.
void ResetMenuCacheState() {
    State() = MenuCacheState{};
}

}  // namespace tq

HMENU LoadCachedMenu(LPCSTR name) {
    if (name == nullptr)
        return nullptr;
    auto& entries = State().entries;
    for (MenuCacheEntry& entry : entries) {
        // A full 16-bit count would wrap to 0 on the next reference. The search passes over such
        // an entry, and a second one with the same name and its own handle is loaded.
        if (entry.name == name && entry.references < 0xFFFF) {
            ++entry.references;
            return entry.menu;
        }
    }
    LPCSTR resource = name;
    // The first character alone decides: "131" becomes resource number 131, while a name that
    // starts with a letter is looked up as text.
    if (std::isdigit(static_cast<unsigned char>(name[0])))
        resource = MAKEINTRESOURCE(static_cast<WORD>(std::strtoul(name, nullptr, 10)));
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), resource);
    if (menu == nullptr)
        return nullptr;
    // Done before the entry is stored, so later users of the shared handle get the pictures
    // without another conversion.
    ConvertBitmapMenuItems(menu);
    entries.push_back(MenuCacheEntry{name, menu, 1});
    return menu;
}

HMENU LoadMenuByNumber(int id) {
    return LoadCachedMenu(std::to_string(id).c_str());
}

int ReleaseCachedMenu(HMENU menu) {
    if (menu == nullptr)
        return 0;
    auto& entries = State().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->menu != menu)
            continue;
        if (--it->references == 0) {
            // The erase ends the iterator's validity, so the loop must not go on; the handle
            // itself is still at hand in the parameter.
            entries.erase(it);
            DestroyMenu(menu);
        }
        return 1;
    }
    DestroyMenu(menu);
    return 1;
}

int ConvertBitmapMenuItems(HMENU menu) {
    for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
        const UINT byPos = static_cast<UINT>(pos);
        UINT state = GetMenuState(menu, byPos, MF_BYPOSITION);
        std::string text = ItemText(menu, pos);
        // Popup titles stay text even with the prefix; only the items below them are converted, by
        // recursion.
        if ((state & (MF_POPUP | MF_SEPARATOR)) != 0 || text.empty()) {
            if (HMENU sub = GetSubMenu(menu, pos))
                ConvertBitmapMenuItems(sub);
            continue;
        }
        if (!HasBitmapPrefix(text))
            continue;
        HBITMAP bitmap = AcquireBitmapByName(text.c_str() + 5);
        if (bitmap == nullptr)
            continue;
        // Id and state are read before the delete, since afterwards this position belongs to the
        // next item.
        const UINT id = GetMenuItemID(menu, pos);
        const UINT kept = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
        DeleteMenu(menu, byPos, MF_BYPOSITION);
        InsertMenu(menu, byPos, MF_BYPOSITION | MF_BITMAP | kept, id, reinterpret_cast<LPCSTR>(bitmap));
    }
    return 1;
}

bool CopyPopupMenu(HMENU target, HMENU source, int sourcePos, int insertPos, bool asPopup) {
    if (target == nullptr || source == nullptr)
        return false;
    HMENU popup = GetSubMenu(source, sourcePos);
    if (popup == nullptr)
        return false;
    HMENU into = target;
    std::string title;
    if (asPopup) {
        into = CreatePopupMenu();
        if (into == nullptr)
            return false;
        title = ItemText(source, sourcePos);
    }
    // Items go in from the last to the first at one place, so that they keep their order.
    const int at = asPopup ? 0 : insertPos;
    for (int pos = GetMenuItemCount(popup) - 1; pos >= 0; --pos) {
        // A nested popup is copied as a popup whatever the caller chose for the outer one.
        if (GetSubMenu(popup, pos) != nullptr) {
            CopyPopupMenu(into, popup, pos, at, true);
            continue;
        }
        const UINT state = GetMenuState(popup, static_cast<UINT>(pos), MF_BYPOSITION);
        const UINT id = GetMenuItemID(popup, pos);
        if ((state & MF_BITMAP) != 0) {
            HBITMAP bitmap = tq::GetMenuItemBitmap(popup, static_cast<UINT>(pos), MF_BYPOSITION);
            InsertMenu(into, static_cast<UINT>(at), MF_BYPOSITION | state, id,
                       reinterpret_cast<LPCSTR>(bitmap));
        } else {
            std::string text = ItemText(popup, pos);
            InsertMenu(into, static_cast<UINT>(at), MF_BYPOSITION | state, id, text.c_str());
        }
    }
    // The new popup is attached only once it is filled; from then on it is destroyed together with
    // the target.
    if (asPopup)
        InsertMenu(target, static_cast<UINT>(insertPos), MF_BYPOSITION | MF_POPUP,
                   reinterpret_cast<UINT_PTR>(into), title.c_str());
    return true;
}

void RemoveAllMenuItems(HMENU menu) {
    // Backwards, because each deletion moves the later items down by one.
    for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos)
        DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION);
}
