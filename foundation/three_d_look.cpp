/*
 * Switches the dialogs' 3-D look on and off and paints it. The option lives in the ini file and in
 * one shared state, and each switch also sets the mode of the shared brush and pens.
 * DialogPreFilter answers a dialog's colour messages from these; on the dialog's own background
 * message it fills the client area and goes through the child windows to draw sunken frames round
 * edits and lists. Two helpers for owner-drawn items stand apart from that state.
 */
#include "foundation/three_d_look.h"
#include "foundation/window_classes.h"

#include <strings.h>

#include "foundation/build_switches.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/ini_profile.h"
#include "foundation/three_d_frames.h"
#include "platform/user/dialog.h"

namespace {

struct Look {
    bool option = true;       // "Dlg3DLook"
    bool registered = false;  // with the platform's 3-D controls library
    HWND framedDialog = nullptr;
};

Look& L() {
    static Look look;
    return look;
}

bool ClassIs(HWND hwnd, const char* name) {
    return tq::IsWindowOfClass(hwnd, name);
}

}  // namespace

int Start3DLook() {
    Stop3DLook();
    Look& l = L();
    l.option = GetAppIniBool("Dlg3DLook", 1) != 0;
    // Before version 4 the look came from the platform's 3-D controls library; there is
    // none here (registering with it would fail), so the program draws the look itself with
    // the frames' tools, which every other 3-D drawing shares.
    Create3DTools();
    // Remakes the tools only when the mode changes. At a first start with the option on, the flat
    // set just made is replaced by one in the button colours.
    Set3DToolsMode(l.option ? 1 : 0);
    return 1;
}

int Stop3DLook() {
    L().registered = false;
    // The tools' mode and the option are kept, and the getters make the tools again on demand.
    Delete3DTools();
    return 1;
}

int Is3DLookOn() {
    LoadDialogOptions();
    return L().option ? 1 : 0;
}

int Set3DLook(int flag) {
    Look& l = L();
    l.option = flag != 0;
    Set3DToolsMode(flag != 0 ? 1 : 0);
    // Has to come before Start3DLook, which reads the option back from the ini file and would
    // otherwise restore the old value.
    WriteAppIniBool("Dlg3DLook", flag != 0 ? 1 : 0);
    if (flag != 0) {
        Start3DLook();
    } else {
        Stop3DLook();
    }
    return 1;
}

// True means the message is answered and *result holds the answer, for colour messages the
// background brush; false leaves the message to the caller. With the option off, the colour
// messages give false.
bool DialogPreFilter(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result == nullptr) {
        return false;
    }
    *result = 0;
    // The look (and with it the tools' mode) starts at the first use of the dialog options.
    LoadDialogOptions();
    Look& l = L();
    if (l.registered && (msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC)) {
        return true;
    }
    auto dc = reinterpret_cast<HDC>(wParam);
    switch (msg) {
        case WM_SYSCOLORCHANGE:
            return true;
        case WM_CTLCOLORBTN:
            if (!l.option) {
                return false;
            }
            SetBkMode(dc, TRANSPARENT);
            *result = reinterpret_cast<LRESULT>(GetFaceBrush3D());
            return true;
        case WM_CTLCOLORDLG: {
            if (!l.option) {
                return false;
            }
            RECT client;
            GetClientRect(dialog, &client);
            // The background is painted here, before the frames, and the null brush returned below
            // keeps the dialog from being filled again over them.
            FillRect(dc, &client, GetFaceBrush3D());
            if (!l.registered) {
                HDC dialogDc = GetDC(dialog);
                if (dialogDc != nullptr) {
                    FrameDialogControls(dialog, dialogDc);
                    ReleaseDC(dialog, dialogDc);
                }
            }
            *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        }
        case WM_CTLCOLORSTATIC:
            if (!l.option) {
                return false;
            }
            if (IsWindowEnabled(reinterpret_cast<HWND>(lParam))) {
                SetBkMode(dc, TRANSPARENT);
                *result = reinterpret_cast<LRESULT>(GetFaceBrush3D());
            } else {
                SetBkMode(dc, OPAQUE);
                *result = 0;
            }
            return true;
        default:
            return false;
    }
}

int FrameDialogControls(HWND dialog, HDC dc) {
    // The callback's one parameter carries the DC, so the dialog travels in the shared state and
    // must be set before the enumeration.
    L().framedDialog = dialog;
    EnumChildWindows(dialog, FrameDialogControl, reinterpret_cast<LPARAM>(dc));
    return 1;
}

BOOL FrameDialogControl(HWND child, LPARAM dcParam) {
    auto dc = reinterpret_cast<HDC>(dcParam);
    HWND dialog = L().framedDialog;
    if (!IsWindowVisible(child)) {
        return TRUE;
    }
    // The enumeration also reports windows nested in controls, while this lookup by id sees only
    // the dialog's direct children. The class is tested on the window found, the rectangle taken
    // from the child.
    HWND control = GetDlgItem(dialog, GetDlgCtrlID(child));
    bool framed = ClassIs(control, "Edit") || ClassIs(control, "ListBox") ||
                  (ClassIs(control, "ComboBox") && GetWindowsMajorVersion() < 4);
    if (!framed) {
        return TRUE;
    }
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    InflateRect(&r, 1, 1);
    // Sunken: shadow along the top and left, light along the bottom and right.
    HGDIOBJ old = SelectObject(dc, GetShadowPen3D());
    // For an edit at {10, 10, 110, 30}, grown to {9, 9, 111, 31}, shadow runs up x = 9 and along y
    // = 9. Light goes on from that end point, down x = 110 and back along y = 30.
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, GetLightPen3D());
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    return TRUE;
}

// A negative inflate shrinks the mark. Without fill, an unselected item is outlined in the window
// colour, which wipes out the black outline of an earlier selection.
void DrawOwnerItemMark(const DRAWITEMSTRUCT* item, int inflate, int fill) {
    if (item == nullptr) {
        return;
    }
    RECT r = item->rcItem;
    InflateRect(&r, inflate, inflate);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (fill != 0) {
        FillRect(item->hDC, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    } else {
        FrameRect(
            item->hDC, &r,
            selected ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetSysColorBrush(COLOR_WINDOW));
    }
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle and inflate removes the
// focus mark.
void DrawOwnerItemFocus(const DRAWITEMSTRUCT* item, int inflate) {
    if (item == nullptr) {
        return;
    }
    RECT r = item->rcItem;
    InflateRect(&r, inflate, inflate);
    DrawFocusRect(item->hDC, &r);
}
