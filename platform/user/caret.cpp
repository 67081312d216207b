/*
 * Keeps the state of a single caret, replaced as a whole by CreateCaret and cleared by
 * DestroyCaret or when its owner is destroyed. Showing, hiding and moving first pass through Owns,
 * so they fail without a live owner. A new caret needs one ShowCaret before IsCaretShown reports
 * it.
 */
#include "platform/user/caret.h"

#include "platform/user/window_internal.h"

using namespace tq::user;

namespace {

struct Caret {
    HWND owner = nullptr;
    POINT pos{};
    SIZE size{};
    // The caret shows at zero. HideCaret on a new caret makes this 2, and two ShowCaret calls are
    // then needed.
    int hideCount = 1;  // a new caret starts hidden
    UINT blinkMs = 530;
};

Caret g_caret;

bool Owns(HWND hwnd) {
    // A null window means the caller's own caret, which is the only one here.
    return g_caret.owner != nullptr && Get(g_caret.owner) != nullptr &&
           (hwnd == nullptr || hwnd == g_caret.owner);
}

}  // namespace

namespace tq::user {
void OnWindowDestroyedCaret(HWND hwnd) {
    if (g_caret.owner == hwnd) {
        // The blink time is a setting that outlives the caret, so it is carried over.
        g_caret = Caret{nullptr, {}, {}, 1, g_caret.blinkMs};
    }
}
}  // namespace tq::user

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (Get(hwnd) == nullptr) {
        return FALSE;
    }
    g_caret = Caret{hwnd, {}, {width, height}, 1, g_caret.blinkMs};
    return TRUE;
}

BOOL DestroyCaret() {
    if (g_caret.owner == nullptr) {
        return FALSE;
    }
    g_caret = Caret{nullptr, {}, {}, 1, g_caret.blinkMs};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    // Refusing at zero keeps the count from going negative, where a later HideCaret would fail to
    // hide.
    if (!Owns(hwnd) || g_caret.hideCount == 0) {
        return FALSE;
    }
    --g_caret.hideCount;
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!Owns(hwnd)) {
        return FALSE;
    }
    ++g_caret.hideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!Owns(nullptr)) {
        return FALSE;
    }
    g_caret.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
    if (point == nullptr || !Owns(nullptr)) {
        return FALSE;
    }
    *point = g_caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return g_caret.blinkMs;
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
    g_caret.blinkMs = milliseconds;
    return TRUE;
}

namespace tq {
HWND CaretWindow() {
    return Owns(nullptr) ? g_caret.owner : nullptr;
}
bool IsCaretShown() {
    return Owns(nullptr) && g_caret.hideCount == 0;
}
}  // namespace tq
