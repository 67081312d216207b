/*
 * Runs a one-line child window whose text, saved text and font sit in a StatusBarData block, kept
 * in the window's data slot from WM_CREATE to WM_DESTROY. A new text is stored there and drawn at
 * once through a window DC, while WM_PAINT draws the frames and then the same text. The shared
 * state only remembers which bar is current: the text functions do not look it up, so callers
 * fetch it with GetStatusBarWindow and pass it in. On a window without data they do nothing.
 */
#include "foundation/status_bar.h"
#include "foundation/window_classes.h"

#include <cstring>

#include "foundation/font_table.h"
#include "foundation/memory_block.h"
#include "foundation/three_d_frames.h"

namespace {

constexpr char kClassName[] = "QelStatusBar";
constexpr size_t kTextChars = 160;

// Cuts at 160 characters, so out needs 161 bytes; a text of 200 ends with its NUL at out[160].
// Null gives an empty text.
void CopyText(char* out, const char* text) {
    const size_t n = text != nullptr ? strnlen(text, kTextChars) : 0;
    std::memcpy(out, text != nullptr ? text : "", n);
    out[n] = '\0';
}

HFONT AcquireBarFont() {
    FontDescriptor desc{};
    lstrcpyn(desc.face, "MS Sans Serif", sizeof desc.face);
    desc.size = 8;
    HFONT font = AcquireFont(&desc);
    if (font == nullptr) {
        lstrcpyn(desc.face, "Helv", sizeof desc.face);
        font = AcquireFont(&desc);
    }
    // This reference belongs to the bar and is given back by ReleaseFont in WM_DESTROY.
    if (font != nullptr) {
        AddFontReference(font);
    }
    return font;
}

// Used on the one UI thread only; tests start over with tq::ResetStatusBarState().
struct StatusBarState {
    HWND current = nullptr;  // the bar every writer addresses
    int textDraws = 0;
};

StatusBarState& State() {
    static StatusBarState state;
    return state;
}

// On a client area of 640 by 22 the dark line takes row 0, the raised frame rows 1 to 21, the
// sunken panel runs from (4,3) to (636,20), and DrawStatusText fills (8,4) to (632,19) inside it.
// BeginPaint and EndPaint run even without data, or the area would stay invalid and WM_PAINT would
// keep coming.
void Paint(HWND bar, StatusBarData* data) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    RECT client;
    GetClientRect(bar, &client);
    RECT line{0, 0, client.right, 1};
    Draw3DHorizontalLine(bar, dc, &line, LOOK_FLAT | LOOK_BLACK_DARK);
    RECT raised{0, 1, client.right, client.bottom};
    Draw3DFrame(bar, dc, &raised, LOOK_RAISED);
    RECT panel{4, 3, client.right - 4, client.bottom - 2};
    Draw3DFrame(bar, dc, &panel, LOOK_SUNKEN);
    if (data != nullptr) {
        DrawStatusText(bar, data, dc);
    }
    EndPaint(bar, &ps);
}

}  // namespace

BOOL RegisterStatusBarClass(HINSTANCE instance) {
    return tq::RegisterDataSlotClass(instance, kClassName, StatusBarWindowProc);
}

// The new window becomes the current bar at once; if creation fails, no bar is current.
// SizeStatusBarToParent later replaces the position and width but keeps the height.
HWND CreateStatusBarWindow(HINSTANCE instance, HWND parent, DWORD style) {
    RegisterStatusBarClass(instance);
    State().current = CreateWindow(kClassName, "", style | WS_CHILD | WS_VISIBLE, 0, 440, 640, 22, parent,
                                   nullptr, instance, nullptr);
    return State().current;
}

HWND GetStatusBarWindow() {
    return State().current;
}

HWND SetCurrentStatusBar(HWND bar) {
    State().current = bar;
    return bar;
}

StatusBarData* GetStatusBarData(HWND bar) {
    return tq::SlotData<StatusBarData>(bar, kClassName);
}

// Saving comes before the comparison, so the old text is kept even when the new one equals it.
// There is one saved text: a second save overwrites the first.
void SetStatusBarText(HWND bar, const char* text, BOOL save) {
    StatusBarData* data = GetStatusBarData(bar);
    if (data == nullptr) {
        return;
    }
    if (save) {
        CopyText(data->savedText, data->text);
    }
    char next[kTextChars + 1];
    CopyText(next, text);
    // Compares the cut copy, so repeating a text longer than 160 characters does not draw again
    // either.
    if (std::strcmp(next, data->text) == 0) {
        return;
    }
    std::memcpy(data->text, next, sizeof next);
    RedrawStatusText(bar, data);
}

// Id 0 changes nothing and saves nothing, while an id whose string can't be loaded empties the
// bar.
void SetStatusBarTextById(HWND bar, UINT stringId, BOOL save) {
    if (stringId == 0 || GetStatusBarData(bar) == nullptr) {
        return;
    }
    char text[kTextChars] = {};
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(bar, GWLP_HINSTANCE));
    if (LoadString(instance, stringId, text, sizeof text) <= 0) {
        text[0] = '\0';
    }
    SetStatusBarText(bar, text, save);
}

void SaveStatusBarText(HWND bar) {
    if (StatusBarData* data = GetStatusBarData(bar)) {
        CopyText(data->savedText, data->text);
    }
}

void RestoreStatusBarText(HWND bar) {
    if (StatusBarData* data = GetStatusBarData(bar)) {
        CopyText(data->text, data->savedText);
        // A second restore without a save in between therefore shows an empty bar.
        data->savedText[0] = '\0';
        RedrawStatusText(bar, data);
    }
}

void InvalidateStatusBar(HWND bar) {
    if (bar != nullptr) {
        InvalidateRect(bar, nullptr, FALSE);
    }
}

void SizeStatusBarToParent(HWND bar) {
    StatusBarData* data = GetStatusBarData(bar);
    if (data == nullptr || data->parent == nullptr) {
        return;
    }
    RECT client, own;
    GetClientRect(data->parent, &client);
    GetWindowRect(bar, &own);
    const int height = own.bottom - own.top;
    // A bar 22 high in a parent client area of 800 by 600 goes to (0,578) and becomes 800 wide.
    SetWindowPos(bar, nullptr, 0, client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateStatusBar(bar);
}

void DrawStatusText(HWND bar, StatusBarData* data, HDC dc) {
    if (data == nullptr || dc == nullptr) {
        return;
    }
    RECT r;
    GetClientRect(bar, &r);
    r.left += 8;
    r.right -= 8;
    r.top += 4;
    r.bottom -= 3;
    HGDIOBJ oldFont = data->font != nullptr ? SelectObject(dc, data->font) : nullptr;
    // The fill wipes the previous text; the new one is drawn with a transparent background and
    // would otherwise mix with it.
    FillRect(dc, &r, GetFaceBrush3D());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, data->text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    if (oldFont != nullptr) {
        SelectObject(dc, oldFont);
    }
    ++State().textDraws;
}

// Draws without waiting for WM_PAINT, so progress words appear even while a long operation handles
// no messages.
void RedrawStatusText(HWND bar, StatusBarData* data) {
    if (data == nullptr) {
        return;
    }
    HDC dc = GetDC(bar);
    DrawStatusText(bar, data, dc);
    ReleaseDC(bar, dc);
}

LRESULT CALLBACK StatusBarWindowProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (create == nullptr) {
                // -1 from WM_CREATE makes the window's creation fail, so CreateWindow returns
                // null.
                return -1;
            }
            auto* data = static_cast<StatusBarData*>(AllocBlock(sizeof(StatusBarData)));
            if (data == nullptr) {
                return -1;
            }
            std::memset(data, 0, sizeof *data);
            data->parent = create->hwndParent;
            data->font = AcquireBarFont();
            SetWindowLongPtr(bar, 0, reinterpret_cast<LONG_PTR>(data));
            // A disabled window takes no mouse or keyboard input.
            SetWindowLong(bar, GWL_STYLE, GetWindowLong(bar, GWL_STYLE) | WS_DISABLED);
            return 0;
        }
        case WM_DESTROY:
            if (auto* data = tq::TakeSlotData<StatusBarData>(bar)) {
                if (data->font != nullptr) {
                    ReleaseFont(data->font);
                }
                FreeBlock(data);
            }
            return 0;
        case WM_PAINT:
            Paint(bar, GetStatusBarData(bar));
            return 0;
        default:
            return tq::BarDefWindowProc(bar, msg, wParam, lParam);
    }
}

namespace tq {

int StatusTextDrawCount() {
    return State().textDraws;
}

void ResetStatusBarState() {
    State() = {};
}

}  // namespace tq
