/*
 * Turns keystroke messages into menu commands by matching them against tables of key combinations.
 * Tables come from a program resource or a caller's array, and both kinds live in one handle
 * table, so lookup, copying and destruction treat them alike. For a message, the translation step
 * finds an entry, lets the window bring its menus up to date, and sends the command only if the
 * item is available. Those steps send messages synchronously, so the window's own code runs in the
 * middle of a translation.
 */
#include "platform/user/accelerator.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/resources.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

using AccelTable = std::vector<ACCEL>;
constexpr tq::kernel::HandleTable<AccelTable> kAccelerators(tq::kernel::HandleKind::Accelerator);

struct Tables {
    // Keyed by the lowercased resource name. Destroying a table leaves its entry here, so a handle
    // read from this map has to be looked up again before use.
    std::map<std::string, HACCEL> loaded;  // a resource loads once, as Windows shares it
};

Tables& T() {
    static Tables t;
    return t;
}

const std::vector<ACCEL>* Find(HACCEL h) {
    return kAccelerators.Get(h);
}

HACCEL Store(std::vector<ACCEL> entries) {
    return reinterpret_cast<HACCEL>(kAccelerators.Add(std::make_shared<AccelTable>(std::move(entries))));
}

// Returns the first entry that fits, so order matters when entries overlap. The result points into
// the table and lasts no longer than it does.
const ACCEL* Match(const std::vector<ACCEL>& table, const MSG& msg) {
    const bool virtKey = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    // Bit 29 of lParam records whether Alt was down for a system key message; for the other
    // messages the key state is asked.
    const bool alt = (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR)
                         ? (msg.lParam & (1L << 29)) != 0
                         : GetKeyState(VK_MENU) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    for (const ACCEL& a : table) {
        if (a.key != msg.wParam || ((a.fVirt & FALT) != 0) != alt) {
            continue;
        }
        if (virtKey) {
            // Modifiers must match exactly: an entry for Ctrl+S (FVIRTKEY and FCONTROL) does not
            // fire while Shift is also held.
            if ((a.fVirt & FVIRTKEY) != 0 && ((a.fVirt & FSHIFT) != 0) == shift &&
                ((a.fVirt & FCONTROL) != 0) == ctrl) {
                return &a;
            }
        } else if ((a.fVirt & FVIRTKEY) == 0) {
            return &a;  // a character entry: the character already carries Shift and Ctrl
        }
    }
    return nullptr;
}

// The menu item of cmd on the window's menu bar or system menu, prepared as a click on
// the menu would prepare it; false when the item is there but not available.
bool MenuAllows(HWND hwnd, UINT cmd, bool* isSystem) {
    *isSystem = false;
    std::vector<HMENU> path;
    int pos = -1;
    HMENU bar = GetMenu(hwnd);
    if (!tq::FindMenuCommand(bar, cmd, &path, &pos)) {
        path.clear();
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        if (!tq::FindMenuCommand(sys, cmd, &path, &pos)) {
            // A command found in neither menu has no item that could be greyed, so it goes
            // through.
            return true;
        }
        *isSystem = true;
    }
    // The state is read only after these messages, because their handlers may enable or grey the
    // item.
    if (GetCapture() == nullptr && IsWindowEnabled(hwnd)) {
        SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(path.front()), 0);
        for (size_t i = 1; i < path.size(); ++i) {
            int index = 0;
            // The empty loop finds the popup's position within its parent, which WM_INITMENUPOPUP
            // carries in the low word of lParam.
            for (int n = GetMenuItemCount(path[i - 1]);
                 index < n && GetSubMenu(path[i - 1], index) != path[i]; ++index) {
            }
            SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(path[i]),
                        MAKELPARAM(index, *isSystem));
        }
    }
    UINT state = GetMenuState(path.back(), static_cast<UINT>(pos), MF_BYPOSITION);
    // 0xFFFFFFFF means the item no longer exists, for example because a handler removed it.
    return state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    const tq::res::AcceleratorTable* table = tq::res::FindAccelerators(name);
    if (table == nullptr) {
        return nullptr;
    }
    std::string key = tq::AsciiLower(ResourceName(name));
    auto it = T().loaded.find(key);
    // A remembered handle whose table was destroyed fails this lookup; the resource is then loaded
    // anew and the map entry overwritten.
    if (it != T().loaded.end() && Find(it->second) != nullptr) {
        return it->second;
    }
    std::vector<ACCEL> entries;
    entries.reserve(table->count);
    for (UINT i = 0; i < table->count; ++i) {
        const tq::res::Accelerator& a = table->entries[i];
        entries.push_back(ACCEL{a.fVirt, a.key, a.cmd});
    }
    HACCEL h = Store(std::move(entries));
    T().loaded[key] = h;
    return h;
}

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
    if (entries == nullptr || count <= 0) {
        return nullptr;
    }
    return Store(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return kAccelerators.Remove(table) != nullptr ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count) {
    const std::vector<ACCEL>* t = Find(table);
    if (t == nullptr) {
        return 0;
    }
    if (entries == nullptr) {
        return static_cast<int>(t->size());
    }
    // With five entries, a count of 3 copies three; a negative count copies none and returns 0.
    int n = std::min(count, static_cast<int>(t->size()));
    std::copy_n(t->begin(), std::max(n, 0), entries);
    return std::max(n, 0);
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
    const std::vector<ACCEL>* t = Find(table);
    if (t == nullptr || msg == nullptr || Get(hwnd) == nullptr) {
        return 0;
    }
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR &&
        msg->message != WM_SYSCHAR) {
        return 0;
    }
    // Keys that land in another top-level window (a modeless dialog) are not this one's.
    if (msg->hwnd != nullptr && GetAncestor(msg->hwnd, GA_ROOT) != GetAncestor(hwnd, GA_ROOT)) {
        return 0;
    }
    if (!IsWindowEnabled(hwnd)) {
        return 0;
    }
    const ACCEL* a = Match(*t, *msg);
    if (a == nullptr) {
        return 0;
    }
    // Copied out now, since the messages sent below can run code that destroys the table.
    UINT cmd = a->cmd;
    bool isSystem = false;
    // A menu handler may have destroyed the window, hence the second check.
    if (MenuAllows(hwnd, cmd, &isSystem) && IsWindow(hwnd)) {
        if (isSystem) {
            SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
        } else {
            // The 1 in the high word tells the window that the command came from an accelerator; a
            // menu click sends 0.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
        }
    }
    // The key counts as handled even when its item is greyed, so the caller does not process it as
    // ordinary input.
    return 1;
}
