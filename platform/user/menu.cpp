// Menu bars and pop-up menus: building from resources, finding items by command or position,
// changing them, and tracking a pop-up. Menus live in handle slots like windows, so a
// destroyed menu's handle is refused; a pop-up's handle doubles as its command id, as callers
// of the menu functions expect.

#include "platform/user/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/resources.h"
#include "platform/user/automation.h"
#include "platform/user/menu_paint.h"
#include "platform/user/menu_tracking.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

// Bits of an item that describe it; the rest of a call's flags say how to find it.
constexpr UINT kItemBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW | MF_POPUP |
                           MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_HILITE | MF_HELP | MF_DEFAULT;
// Doubles as an argument: InsertMenu takes it as "at the end" and SetMenuDefaultItem as "no
// default item".
constexpr UINT kNotFound = 0xFFFFFFFFu;

// One entry of a menu. The flags decide which fields count: sub for a pop-up, id for a command,
// and at most one of bitmap, data and text, as MakeItem fills them.
struct Item {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    HMENU sub = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
};

// Items refer to their sub-menus by handle only, so freeing a Menu does not free the pop-ups below
// it; DestroyRecursive has to walk them.
struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// A pop-up's handle doubles as its command id (a UINT), which the window manager's narrow
// handles fit.
constexpr tq::kernel::HandleTable<Menu> kMenus(tq::kernel::HandleKind::Menu);

// The pointer belongs to the handle table and must not be kept past the menu's removal. Null means
// the handle names no live menu, which callers check first.
Menu* GetMenuObject(HMENU h) {
    return kMenus.Get(h);
}

HMENU NewMenu(bool popup) {
    auto m = std::make_shared<Menu>();
    m->popup = popup;
    return reinterpret_cast<HMENU>(kMenus.Add(std::move(m)));
}

// Names an item by menu and index. Inserting or erasing in that menu shifts the items, so a
// Location is good only until the next such change.
struct Location {
    Menu* menu = nullptr;
    size_t index = 0;
};

// Checks the whole level before going down, so a command here wins over the same id in a sub-menu.
// Plain separators never match, which keeps id 0 from finding one. The depth limit ends the search
// in a menu that contains itself, and *out is written only on success.
bool FindByCommand(HMENU h, UINT id, Location* out, int depth = 0) {
    Menu* m = GetMenuObject(h);
    if (m == nullptr || depth > 32) {
        return false;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        // A pop-up's handle doubles as its command id.
        bool match = (it.flags & MF_POPUP) != 0 ? reinterpret_cast<UINT_PTR>(it.sub) == id
                                                : it.id == id && (it.flags & MF_SEPARATOR) == 0;
        if (match) {
            *out = Location{m, i};
            return true;
        }
    }
    for (const Item& it : m->items) {
        if ((it.flags & MF_POPUP) != 0 && FindByCommand(it.sub, id, out, depth + 1)) {
            return true;
        }
    }
    return false;
}

// By position only this menu is looked at; by command the search also enters sub-menus, so
// out->menu can be a different menu from the one passed in.
bool Locate(HMENU h, UINT item, UINT flags, Location* out) {
    if ((flags & MF_BYPOSITION) != 0) {
        Menu* m = GetMenuObject(h);
        if (m == nullptr || item >= m->items.size()) {
            return false;
        }
        *out = Location{m, item};
        return true;
    }
    return FindByCommand(h, item, out);
}

// The meaning of the arguments follows the flags: newId is a pop-up's handle under MF_POPUP and a
// command id otherwise, while newItem is a bitmap handle, owner-draw data or a string that is
// copied. Separators ignore newItem. Flags that only say how to find an item, such as
// MF_BYPOSITION, are masked off and not stored.
Item MakeItem(UINT flags, UINT_PTR newId, LPCSTR newItem) {
    Item it;
    it.flags = flags & kItemBits;
    if ((flags & MF_POPUP) != 0) {
        it.sub = reinterpret_cast<HMENU>(newId);
        // Attaching a menu makes it a pop-up, even one that came from CreateMenu.
        if (Menu* sub = GetMenuObject(it.sub)) {
            sub->popup = true;
        }
    } else {
        it.id = newId;
    }
    if ((flags & MF_SEPARATOR) != 0) {
        it.id = 0;
    } else if ((flags & MF_BITMAP) != 0) {
        it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
    } else if ((flags & MF_OWNERDRAW) != 0) {
        it.data = reinterpret_cast<ULONG_PTR>(newItem);
    } else if (newItem != nullptr) {
        it.text = newItem;
    }
    return it;
}

// The menu leaves the table before its items are visited, so a menu that leads back to itself
// finds its handle gone and the walk ends. The local shared_ptr keeps the items alive meanwhile. A
// handle that was already destroyed is passed over.
void DestroyRecursive(HMENU h, int depth) {
    std::shared_ptr<Menu> m = kMenus.Remove(h);
    if (m == nullptr) {
        return;
    }
    if (depth < 32) {
        for (const Item& it : m->items) {
            if ((it.flags & MF_POPUP) != 0) {
                DestroyRecursive(it.sub, depth + 1);
            }
        }
    }
}

// A sub-menu is built completely before it is attached, because its handle is what AppendMenu
// stores in the parent's item. Template flags outside kItemBits, such as markers of the resource
// format, are dropped.
HMENU BuildMenu(const tq::res::MenuItem* items, UINT count, bool popup) {
    HMENU h = NewMenu(popup);
    for (UINT i = 0; i < count; ++i) {
        const tq::res::MenuItem& src = items[i];
        if ((src.flags & tq::res::kMenuPopup) != 0) {
            HMENU sub = BuildMenu(src.items, src.item_count, true);
            AppendMenu(h, (src.flags & kItemBits) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), src.text);
        } else {
            AppendMenu(h, src.flags & kItemBits, src.id,
                       (src.flags & MF_SEPARATOR) != 0 ? nullptr : src.text);
        }
    }
    return h;
}

}  // namespace

namespace tq::user {
void DestroyMenuTree(HMENU menu) {
    DestroyRecursive(menu, 0);
}
}  // namespace tq::user

HMENU CreateMenu() {
    return NewMenu(false);
}
HMENU CreatePopupMenu() {
    return NewMenu(true);
}

// Attached pop-ups go with the menu, so destroying one of them afterwards just returns FALSE. To
// keep a pop-up, detach it with RemoveMenu first.
BOOL DestroyMenu(HMENU menu) {
    if (GetMenuObject(menu) == nullptr) {
        return FALSE;
    }
    DestroyRecursive(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return GetMenuObject(menu) != nullptr ? TRUE : FALSE;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const tq::res::MenuTemplate* tmpl = tq::res::FindMenu(name);
    if (tmpl == nullptr) {
        return nullptr;
    }
    return BuildMenu(tmpl->items, tmpl->item_count, false);
}

HMENU GetMenu(HWND hwnd) {
    Window* w = Get(hwnd);
    if (w == nullptr || (w->style & WS_CHILD) != 0) {
        return nullptr;
    }
    return w->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Get(hwnd);
    if (w == nullptr || (w->style & WS_CHILD) != 0 || (menu != nullptr && GetMenuObject(menu) == nullptr)) {
        return FALSE;
    }
    const bool hadMenu = w->menu != nullptr;
    w->menu = menu;  // the old menu is the caller's to destroy
    // The frame changes only when the window gains or loses its menu bar. Swapping one menu for
    // another skips this and redraws nothing here.
    if (hadMenu != (menu != nullptr)) {
        FrameChanged(w);
    }
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    // Inside a menu loop the redraw is skipped, yet the call still succeeds.
    if (!tq::user::InMenuLoop()) {
        tq::user::RedrawMenuBar(hwnd, -1);
    }
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    Menu* m = GetMenuObject(menu);
    if (m == nullptr || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) {
        return nullptr;
    }
    const Item& it = m->items[static_cast<size_t>(pos)];
    return (it.flags & MF_POPUP) != 0 ? it.sub : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = GetMenuObject(menu);
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

// A pop-up gives kNotFound just as a bad position does, and a separator gives 0, so neither reads
// as a usable command.
UINT GetMenuItemID(HMENU menu, int pos) {
    Menu* m = GetMenuObject(menu);
    if (m == nullptr || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) {
        return kNotFound;
    }
    const Item& it = m->items[static_cast<size_t>(pos)];
    return (it.flags & MF_POPUP) != 0 ? kNotFound : static_cast<UINT>(it.id);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Location loc;
    if (!Locate(menu, item, flags, &loc)) {
        return kNotFound;
    }
    const Item& it = loc.menu->items[loc.index];
    if ((it.flags & MF_POPUP) != 0) {
        Menu* sub = GetMenuObject(it.sub);
        // A pop-up's item count goes in the second byte, capped at 255 to fit, with the low flag
        // byte below it: a grayed pop-up of 5 items gives 0x0511, from 5 << 8, MF_POPUP 0x10 and
        // MF_GRAYED 0x01.
        UINT count = sub != nullptr ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
        return (count << 8) | (it.flags & 0xFF);
    }
    return it.flags & ~static_cast<UINT>(MF_POPUP);
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags) {
    Location loc;
    if (!Locate(menu, item, flags, &loc)) {
        if (buffer != nullptr && bufferSize > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    const std::string& text = loc.menu->items[loc.index].text;
    if (buffer == nullptr || bufferSize <= 0) {
        return static_cast<int>(text.size());
    }
    // One byte is kept for the terminator, and the count returned is what was copied: "&File" into
    // a 4-byte buffer gives "&Fi" and 3. Without a buffer the full length, 5, is returned instead.
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The check argument says both how to find the item and its new state. The result is the former
// MF_CHECKED bit, or kNotFound when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    Location loc;
    if (!Locate(menu, item, check, &loc)) {
        return kNotFound;
    }
    UINT& f = loc.menu->items[loc.index].flags;
    DWORD old = f & MF_CHECKED;
    f = (check & MF_CHECKED) != 0 ? (f | MF_CHECKED) : (f & ~static_cast<UINT>(MF_CHECKED));
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    Location loc;
    if (!Locate(menu, item, enable, &loc)) {
        return -1;
    }
    UINT& f = loc.menu->items[loc.index].flags;
    BOOL old = static_cast<BOOL>(f & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so a call with neither of them enables the item. The former
    // bits are returned, 0 for an item that was enabled.
    f = (f & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    Location loc;
    // The item to check is looked up before anything is cleared, so a bad one leaves the group's
    // present check in place.
    if (!Locate(menu, check, flags, &loc)) {
        return FALSE;
    }
    for (UINT i = first; i <= last; ++i) {
        CheckMenuItem(menu, i, (flags & MF_BYPOSITION) | MF_UNCHECKED);
        // Leaving before the increment matters when last is 0xFFFFFFFF: i would wrap to 0 and the
        // loop would never end.
        if (i == last) {
            break;
        }
    }
    CheckMenuItem(menu, check, (flags & MF_BYPOSITION) | MF_CHECKED);
    return TRUE;
}

// The new item goes in front of the one found. A position past the end is clamped and so appends,
// while an unknown command id fails. By command the item can land in a sub-menu, since the search
// goes down.
BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT_PTR newId, LPCSTR newItem) {
    Menu* m = GetMenuObject(menu);
    if (m == nullptr) {
        return FALSE;
    }
    Location loc{m, m->items.size()};
    if ((flags & MF_BYPOSITION) != 0) {
        loc.index = std::min<size_t>(item, m->items.size());
    } else if (item != kNotFound && !FindByCommand(menu, item, &loc)) {
        return FALSE;
    }
    loc.menu->items.insert(loc.menu->items.begin() + static_cast<std::ptrdiff_t>(loc.index),
                           MakeItem(flags, newId, newItem));
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newId, LPCSTR newItem) {
    // The position kNotFound is clamped by InsertMenu to the item count: in a menu of 3 items the
    // new one gets index 3, the end.
    return InsertMenu(menu, kNotFound, (flags & ~static_cast<UINT>(MF_BYPOSITION)) | MF_BYPOSITION, newId,
                      newItem);
}

BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR newId, LPCSTR newItem) {
    Location loc;
    if (!Locate(menu, item, flags, &loc)) {
        return FALSE;
    }
    Item& old = loc.menu->items[loc.index];
    Item replacement = MakeItem(flags, newId, newItem);
    // The old pop-up is destroyed unless the replacement carries the same handle, as when a call
    // changes only a pop-up's text or flags.
    if ((old.flags & MF_POPUP) != 0 && old.sub != replacement.sub) {
        DestroyRecursive(old.sub, 0);
    }
    old = std::move(replacement);
    return TRUE;
}

namespace {

BOOL Remove(HMENU menu, UINT item, UINT flags, bool destroyPopup) {
    Location loc;
    if (!Locate(menu, item, flags, &loc)) {
        return FALSE;
    }
    // Copied because the erase shifts the items, while the pop-up handle is still needed
    // afterwards.
    Item it = loc.menu->items[loc.index];
    loc.menu->items.erase(loc.menu->items.begin() + static_cast<std::ptrdiff_t>(loc.index));
    if (destroyPopup && (it.flags & MF_POPUP) != 0) {
        DestroyRecursive(it.sub, 0);
    }
    return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    return Remove(menu, item, flags, true);
}
// The removed item's pop-up stays alive, and the caller must attach it elsewhere or destroy it.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    return Remove(menu, item, flags, false);
}

// The menu is built at the first request and kept in the window, so later calls return the same
// handle with the caller's changes. Reverting destroys it and returns null; the next plain call
// builds the standard items afresh.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = Get(hwnd);
    if (w == nullptr || (w->style & WS_CHILD) != 0) {
        return nullptr;
    }
    if (revert) {
        if (w->sysMenu != nullptr) {
            DestroyRecursive(w->sysMenu, 0);
            w->sysMenu = nullptr;
        }
        return nullptr;
    }
    if (w->sysMenu == nullptr) {
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        w->sysMenu = m;
    }
    return w->sysMenu;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos) {
    Menu* m = GetMenuObject(menu);
    if (m == nullptr) {
        return FALSE;
    }
    // Former defaults are cleared before the lookup, so a call that then finds no item leaves the
    // menu without a default.
    for (Item& it : m->items) {
        it.flags &= ~static_cast<UINT>(MF_DEFAULT);
    }
    if (item == kNotFound) {
        return TRUE;
    }
    Location loc;
    // The search by command can end in a sub-menu; such an item is refused, because only this
    // menu's own defaults were cleared.
    if (!Locate(menu, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND, &loc) || loc.menu != m) {
        return FALSE;
    }
    loc.menu->items[loc.index].flags |= MF_DEFAULT;
    return TRUE;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
    Location loc;
    if (!Locate(menu, item, hilite, &loc)) {
        return FALSE;
    }
    UINT& f = loc.menu->items[loc.index].flags;
    f = (hilite & MF_HILITE) != 0 ? (f | MF_HILITE) : (f & ~static_cast<UINT>(MF_HILITE));
    return TRUE;
}

// A scripted answer comes first, then the interactive loop if the root window is visible; with
// neither, the choice stays 0. Whatever the source, the choice is checked against the menu and
// recorded before it is returned or posted.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (GetMenuObject(menu) == nullptr || Get(hwnd) == nullptr) {
        return FALSE;
    }
    const bool notify = (flags & TPM_NONOTIFY) == 0;
    if (notify) {
        SendMessage(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    UINT chosen = 0;
    tq::automation::Prompt prompt{"PopupMenu", "", "", flags, 0, false};
    if (tq::automation::TakePopupMenuAnswer(&chosen)) {
        prompt.scripted = true;
    } else if (tq::user::MenuTrackingAvailable() && IsWindowVisible(GetAncestor(hwnd, GA_ROOT))) {
        chosen = tq::user::TrackPopupLoop(menu, flags, x, y, hwnd);
    } else if (tq::automation::IsStrict()) {
        tq::automation::ReportFailure("unanswered popup menu at " + std::to_string(x) + "," +
                                      std::to_string(y));
    } else {
        std::fprintf(stderr, "[TrackPopupMenu] dismissed: nobody to choose\n");
    }
    if (chosen != 0) {
        std::vector<HMENU> path;
        int pos = -1;
        // The state is read by position in the menu that holds the command, because a lookup by id
        // could match a pop-up's handle instead. An id that is absent, grayed or disabled becomes
        // 0, and is reported as a failure if a script gave it.
        UINT state = tq::FindMenuCommand(menu, chosen, &path, &pos)
                         ? GetMenuState(path.back(), static_cast<UINT>(pos), MF_BYPOSITION)
                         : kNotFound;
        if (state == kNotFound || (state & (MF_GRAYED | MF_DISABLED | MF_POPUP)) != 0) {
            if (prompt.scripted) {
                tq::automation::ReportFailure("popup menu answer " + std::to_string(chosen) +
                                              " is not an enabled command of the menu");
            }
            chosen = 0;
        }
    }
    prompt.answer = static_cast<int>(chosen);
    tq::automation::RecordPrompt(prompt);
    // Handlers that ran during tracking may have destroyed the window, so it is checked again here
    // and before the post below.
    if (notify && IsWindow(hwnd)) {
        SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    // With TPM_RETURNCMD the id itself is the result, 0 for no choice, and no WM_COMMAND is
    // posted. Otherwise TRUE says only that the menu was tracked, even if it was dismissed.
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(chosen);
    }
    if (chosen != 0 && IsWindow(hwnd)) {
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    return TRUE;
}

namespace tq {

HBITMAP GetMenuItemBitmap(HMENU menu, UINT item, UINT flags) {
    Location loc;
    return Locate(menu, item, flags, &loc) ? loc.menu->items[loc.index].bitmap : nullptr;
}

// On success path holds the menus from the outermost to the one with the command, and *pos is the
// index in the last. For a command third in a pop-up of a bar, path is the bar and the pop-up, and
// *pos is 2. A branch without the command takes its own entry off again, so a failed search leaves
// path as it was. The size limit also stops menus that contain themselves.
bool FindMenuCommand(HMENU menu, UINT id, std::vector<HMENU>* path, int* pos) {
    Menu* m = GetMenuObject(menu);
    if (m == nullptr || path == nullptr || pos == nullptr || path->size() > 32) {
        return false;
    }
    path->push_back(menu);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        if ((it.flags & (MF_POPUP | MF_SEPARATOR)) == 0 && it.id == id) {
            *pos = static_cast<int>(i);
            return true;
        }
    }
    for (const Item& it : m->items) {
        if ((it.flags & MF_POPUP) != 0 && FindMenuCommand(it.sub, id, path, pos)) {
            return true;
        }
    }
    path->pop_back();
    return false;
}

}  // namespace tq
