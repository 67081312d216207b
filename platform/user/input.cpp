/*
 * Keeps key and mouse button state in two 256-byte tables and turns key codes into characters.
 * NoteInputGiven updates the async table when input is given, and NoteRetrievedInput updates the
 * synced table when a message is retrieved, so GetKeyState can lag behind GetAsyncKeyState.
 * CharForKey reads the modifiers from the synced table, so a Shift press must have been noted
 * before the key it modifies is translated. Text that belongs to a key-down waits in a queue
 * between QueueKeyChars and TakeKeyChars. All of this sits in one shared object.
 */
#include "platform/user/input.h"

#include <cstring>
#include <deque>
#include <string>

#include "platform/user/messages.h"
#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

// Text waiting for one key-down message. Window, time and key code together identify that message
// when TakeKeyChars looks for it.
struct KeyChars {
    HWND hwnd;
    DWORD time;
    WPARAM vk;
    std::string chars;
};

struct KeyboardState {
    BYTE synced[256]{};  // as of the last retrieved message
    BYTE async[256]{};   // as of the last input given
    POINT cursor{};
    std::deque<KeyChars> chars;
    UINT lastPress = 0;  // the last key or button pressed, as retrieved (0 for a button)
};

KeyboardState& K() {
    static KeyboardState k;
    return k;
}

// Bit 0x80 marks a key as held and bit 0x01 is its toggle. Auto-repeat finds 0x80 already set and
// leaves the toggle alone. From 0x00 a press gives 0x81, the release 0x01, the next press 0x80 and
// its release 0x00.
void SetDown(BYTE* table, UINT vk, bool down) {
    vk &= 0xFF;
    if (down) {
        if ((table[vk] & 0x80) == 0) {
            table[vk] ^= 0x01;  // the toggle flips on each press
        }
        table[vk] |= 0x80;
    } else {
        table[vk] &= static_cast<BYTE>(~0x80);
    }
}

// A mouse move carries the buttons held at that moment, which brings the table back in line even
// when a press or release was not retrieved.
void ApplyMouseKeys(BYTE* table, WPARAM mk) {
    SetDown(table, VK_LBUTTON, (mk & MK_LBUTTON) != 0);
    SetDown(table, VK_RBUTTON, (mk & MK_RBUTTON) != 0);
    SetDown(table, VK_MBUTTON, (mk & MK_MBUTTON) != 0);
}

}  // namespace

namespace tq::user {

UINT LastPressRetrieved() {
    return K().lastPress;
}

bool IsInputMessage(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

void NoteRetrievedInput(const MSG& msg) {
    BYTE* t = K().synced;
    // The first range starts above WM_MOUSEMOVE, so moving the mouse keeps the last key, while
    // button messages, releases included, replace it with 0.
    if ((msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MOUSELAST) ||
        (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCMBUTTONDBLCLK)) {
        K().lastPress = 0;
    }
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            SetDown(t, static_cast<UINT>(msg.wParam), true);
            K().lastPress = static_cast<UINT>(msg.wParam);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            SetDown(t, static_cast<UINT>(msg.wParam), false);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetDown(t, VK_LBUTTON, true);
            break;
        case WM_LBUTTONUP:
            SetDown(t, VK_LBUTTON, false);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            SetDown(t, VK_RBUTTON, true);
            break;
        case WM_RBUTTONUP:
            SetDown(t, VK_RBUTTON, false);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            SetDown(t, VK_MBUTTON, true);
            break;
        case WM_MBUTTONUP:
            SetDown(t, VK_MBUTTON, false);
            break;
        case WM_MOUSEMOVE:
            ApplyMouseKeys(t, msg.wParam);
            break;
        default:
            break;
    }
}

// Gives the character a key makes under the synced modifiers, with the punctuation of a US
// keyboard. False means the key makes none, and *ch is then left untouched.
bool CharForKey(UINT vk, WPARAM* ch) {
    const BYTE* t = K().synced;
    const bool shift = (t[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (t[VK_CONTROL] & 0x80) != 0;
    const bool caps = (t[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the codes 1 to 26 whatever Shift and Caps Lock say: Ctrl+C is
        // 'C' - 'A' + 1 = 3. Without Ctrl, Shift and Caps Lock cancel each other, so both together
        // give a small letter.
        if (ctrl) {
            *ch = vk - 'A' + 1;
        } else {
            *ch = (shift != caps) ? vk : vk - 'A' + 'a';
        }
        return true;
    }
    // With Ctrl held only the keys listed here make a character; digits and the remaining
    // punctuation stop at the default case and never reach the tables below.
    if (ctrl) {
        switch (vk) {
            case VK_RETURN:
                *ch = 0x0A;
                return true;
            case VK_BACK:
                *ch = 0x7F;
                return true;
            case VK_ESCAPE:
                *ch = 0x1B;
                return true;
            case VK_OEM_4:
                *ch = 0x1B;
                return true;
            case VK_OEM_5:
                *ch = 0x1C;
                return true;
            case VK_OEM_6:
                *ch = 0x1D;
                return true;
            case VK_SPACE:
                *ch = ' ';
                return true;
            default:
                return false;
        }
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so the string starts with the shifted 0: Shift+2 takes
        // kShifted[2], which is '@'.
        static const char kShifted[] = ")!@#$%^&*(";
        *ch = shift ? static_cast<WPARAM>(kShifted[vk - '0']) : vk;
        return true;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        *ch = '0' + (vk - VK_NUMPAD0);
        return true;
    }
    struct Pair {
        UINT vk;
        char plain;
        char shifted;
    };
    static const Pair kKeys[] = {
        {VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'},  {VK_BACK, '\b', '\b'},
        {VK_TAB, '\t', '\t'},      {VK_ESCAPE, 0x1B, 0x1B},  {VK_OEM_1, ';', ':'},
        {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
        {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
        {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
        {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
    };
    for (const Pair& p : kKeys) {
        if (p.vk == vk) {
            *ch = static_cast<BYTE>(shift ? p.shifted : p.plain);
            return true;
        }
    }
    return false;
}

void QueueKeyChars(const MSG& keyDown, std::string chars) {
    auto& q = K().chars;
    if (q.size() >= 256) {
        q.pop_front();  // key-downs nobody translated
    }
    q.push_back(KeyChars{keyDown.hwnd, keyDown.time, keyDown.wParam, std::move(chars)});
}

// Hands out the first entry that matches and erases it, so its text is delivered once. On false
// *chars is unchanged.
bool TakeKeyChars(const MSG& keyDown, std::string* chars) {
    auto& q = K().chars;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->hwnd == keyDown.hwnd && it->time == keyDown.time && it->vk == keyDown.wParam) {
            *chars = std::move(it->chars);
            q.erase(it);
            return true;
        }
    }
    return false;
}

// Text for a destroyed window would otherwise stay queued, and could match a message for a later
// window with the same handle value.
void OnWindowDestroyedInput(HWND hwnd) {
    auto& q = K().chars;
    std::erase_if(q, [hwnd](const KeyChars& k) { return k.hwnd == hwnd; });
}

}  // namespace tq::user

namespace tq::automation {

// Input given now changes what GetAsyncKeyState says at once.
void NoteInputGiven(UINT msg, WPARAM wParam) {
    BYTE* t = K().async;
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            SetDown(t, static_cast<UINT>(wParam), true);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            SetDown(t, static_cast<UINT>(wParam), false);
            break;
        case WM_LBUTTONDOWN:
            SetDown(t, VK_LBUTTON, true);
            break;
        case WM_LBUTTONUP:
            SetDown(t, VK_LBUTTON, false);
            break;
        case WM_RBUTTONDOWN:
            SetDown(t, VK_RBUTTON, true);
            break;
        case WM_RBUTTONUP:
            SetDown(t, VK_RBUTTON, false);
            break;
        case WM_MBUTTONDOWN:
            SetDown(t, VK_MBUTTON, true);
            break;
        case WM_MBUTTONUP:
            SetDown(t, VK_MBUTTON, false);
            break;
        default:
            break;
    }
}

// Writes both tables, so GetKeyState and GetAsyncKeyState agree at once without any message being
// retrieved. Pressing a key already held does not flip its toggle.
void SetKeyDown(int vk, bool down) {
    SetDown(K().synced, static_cast<UINT>(vk), down);
    SetDown(K().async, static_cast<UINT>(vk), down);
}

// Forgets held keys, toggles, waiting text and the last press; the cursor position is kept.
void ResetKeyboard() {
    std::memset(K().synced, 0, sizeof K().synced);
    std::memset(K().async, 0, sizeof K().async);
    K().chars.clear();
    K().lastPress = 0;
}

}  // namespace tq::automation

// The held bit moves to bit 15, which makes the result negative, and the toggle stays in bit 0: a
// table byte of 0x81 gives 0x8001.
SHORT GetKeyState(int vk) {
    BYTE b = K().synced[vk & 0xFF];
    return static_cast<SHORT>(((b & 0x80) != 0 ? 0x8000 : 0) | (b & 0x01));
}

// Reports only the held bit; the toggle kept in the async table is not passed on.
SHORT GetAsyncKeyState(int vk) {
    BYTE b = K().async[vk & 0xFF];
    return static_cast<SHORT>((b & 0x80) != 0 ? 0x8000 : 0);
}

BOOL GetKeyboardState(LPBYTE state) {
    if (state == nullptr) {
        return FALSE;
    }
    std::memcpy(state, K().synced, 256);
    return TRUE;
}

// Replaces all 256 synced bytes, toggles included. The async table is not touched, so
// GetAsyncKeyState goes on reporting the input given.
BOOL SetKeyboardState(LPBYTE state) {
    if (state == nullptr) {
        return FALSE;
    }
    std::memcpy(K().synced, state, 256);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    *point = K().cursor;
    return TRUE;
}

// Only the stored position changes; no mouse message is sent or posted.
BOOL SetCursorPos(int x, int y) {
    K().cursor = POINT{x, y};
    return TRUE;
}

UINT GetDoubleClickTime() {
    return 500;
}
