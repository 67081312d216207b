// The button control: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons. Its state sits in the window's extra bytes, as callers may read them; drawing is
// one function per kind, and clicks and automatic check marks go through one path, so mouse,
// keyboard and BM_CLICK act alike.

#include "platform/user/controls/button.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_paint.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message_queue.h"
#include "platform/user/owner_draw.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

// Turns window messages into check, push and focus bits, pictures and WM_COMMAND notifications.
// ButtonProc reads the type from the style on each message and calls a handler; handlers change
// the state word through SetCheck, SetPushed or SetState and mark the window for repainting, and
// Paint later draws from that word, the style and the enabled flag. A mouse press takes the
// capture and sets the pushed bit, moves update the bit, and the release ends in Click only if it
// is still set. State and font slots lie within the eight extra bytes that RegisterButtonClass
// reserves.
constexpr int kStateSlot = 0;
constexpr int kFontSlot = 4;
constexpr int kBoxSize = 13;  // check box and radio button square, in pixels

// Read afresh from the style on each call, so after BM_SETSTYLE turns a plain push button into the
// default one there is no second record to update.
UINT TypeOf(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}
// One word holds it all: the low two bits are the check value 0 to 2, then come 4 for pushed and 8
// for focus. A state of 13 is checked, pushed and focused.
UINT StateOf(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, kStateSlot));
}
// Only stores the word; a caller that changes the look has to call Repaint as well.
void SetState(HWND hwnd, UINT state) {
    SetWindowLong(hwnd, kStateSlot, static_cast<LONG_PTR>(state));
}

bool IsPush(UINT type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX;
}
bool IsCheck(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(UINT type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Sent, not posted, so the parent's handler has run by the time this returns. The low word of
// wParam is the control id, the high word the code. Without a parent nothing is sent.
void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) {
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }
}

void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the two check bits and keeps the rest: state 13 with check 0 gives 12, still pushed and
// focused. It repaints only on a change, but brings the tab stop below into line even when the
// check value stays the same. The parent is not notified from here.
void SetCheck(HWND hwnd, UINT check) {
    UINT state = StateOf(hwnd);
    UINT newState = (state & ~3u) | (check & 3u);
    if (newState != state) {
        SetState(hwnd, newState);
        Repaint(hwnd);
    }
    // A checked radio button is the one tab stop of its group.
    if (IsRadio(TypeOf(hwnd))) {
        LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
        LONG_PTR wanted =
            (check & 3u) == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (wanted != style) {
            SetWindowLong(hwnd, GWL_STYLE, wanted);
        }
    }
}

// The other automatic radio buttons of the group lose their check mark, whether they are
// enabled or not.
void UncheckGroup(HWND hwnd) {
    // Going back stops at the nearest window with WS_GROUP, the button itself included, or at the
    // first sibling when none has it.
    HWND first = hwnd;
    while ((GetWindowLong(first, GWL_STYLE) & WS_GROUP) == 0) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr) {
            break;
        }
        first = previous;
    }
    for (HWND c = first; c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        // The group ends before the next WS_GROUP. The first window is exempt, as it normally
        // carries that style itself and the walk would stop at once.
        if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP) != 0) {
            break;
        }
        // WM_GETDLGCODE is asked first because the low style bits mean something else in other
        // window classes: a sibling of another class could hold the same value as
        // BS_AUTORADIOBUTTON.
        if (c != hwnd && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0 &&
            TypeOf(c) == BS_AUTORADIOBUTTON) {
            SetCheck(c, BST_UNCHECKED);
        }
    }
}

// The mark changes before the notification, so a parent that sends BM_GETCHECK from its BN_CLICKED
// handler reads the new value. Types without automatic marks are only announced; their mark is
// left for the parent to set.
void Click(HWND hwnd) {
    switch (TypeOf(hwnd)) {
        case BS_AUTOCHECKBOX:
            SetCheck(hwnd, (StateOf(hwnd) & 3u) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Cycles through unchecked 0, checked 1 and indeterminate 2, then back: (2 + 1) % 3 is
            // 0.
            SetCheck(hwnd, ((StateOf(hwnd) & 3u) + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            SetCheck(hwnd, BST_CHECKED);
            UncheckGroup(hwnd);
            break;
        default:
            break;
    }
    Notify(hwnd, BN_CLICKED);
}

// The comparison keeps repeats quiet: auto-repeated key downs and mouse moves inside the button
// neither repaint nor send BN_HILITE again. The new state is stored before the parent hears of it.
void SetPushed(HWND hwnd, bool pushed) {
    UINT state = StateOf(hwnd);
    UINT newState = pushed ? (state | BST_PUSHED) : (state & ~static_cast<UINT>(BST_PUSHED));
    if (newState != state) {
        SetState(hwnd, newState);
        Repaint(hwnd);
        if ((GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) {
            Notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
        }
    }
}

// Vertical centring goes with single-line text only; BS_MULTILINE wraps instead. BS_CENTER is
// 0x0300, the bits of BS_LEFT and BS_RIGHT together, so the field is masked out and compared
// whole. With no alignment set, push types are centred and the others stay left.
UINT TextFormat(LONG_PTR style, UINT type) {
    UINT format = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    UINT align = static_cast<UINT>(style) & BS_CENTER;
    if (align == BS_CENTER || (align == 0 && IsPush(type))) {
        format |= DT_CENTER;
    } else if (align == BS_RIGHT) {
        format |= DT_RIGHT;
    }
    return format;
}

// A default or pressed button gives up one pixel all round to a black frame. A pressed one also
// swaps the raised edge for a flat shadow frame and moves its text one pixel right and down.
void DrawPush(HWND hwnd, HDC dc, const RECT& client, UINT state, LONG_PTR style, bool isDefault) {
    RECT r = client;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    if (isDefault || (state & BST_PUSHED) != 0) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    FillRect(dc, &r, face);
    if ((state & BST_PUSHED) != 0) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        tq::DrawRaisedEdge(dc, r);
    }
    RECT text = client;
    InflateRect(&text, -4, -3);
    if ((state & BST_PUSHED) != 0) {
        OffsetRect(&text, 1, 1);
    }
    tq::DrawControlText(hwnd, dc, text, TextFormat(style, BS_PUSHBUTTON), IsWindowEnabled(hwnd) != FALSE,
                        false);
    if ((state & BST_FOCUS) != 0) {
        RECT focus = client;
        // Inside the black frame the face starts one pixel further in, so the focus rectangle does
        // too, 4 pixels instead of 3.
        InflateRect(&focus, isDefault || (state & BST_PUSHED) != 0 ? -4 : -3,
                    isDefault || (state & BST_PUSHED) != 0 ? -4 : -3);
        DrawFocusRect(dc, &focus);
    }
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // The classic tick: three strokes of a 7-pixel mark.
    int x = box.left + 3;
    // For a box at (0,0) the first stroke runs from (3,5) to (5,7) and up towards (10,2). LineTo
    // leaves out its end point, so columns 3 to 9 are covered. The other two strokes lie one pixel
    // lower each.
    int y = box.top + 5;
    for (int k = 0; k < 3; ++k) {
        MoveToEx(dc, x, y + k, nullptr);
        LineTo(dc, x + 2, y + 2 + k);
        LineTo(dc, x + 7, y - 3 + k);
    }
    // A GDI pen must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawBoxed(HWND hwnd, HDC dc, const RECT& client, UINT state, LONG_PTR style, bool radio) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    RECT box;
    // In a client area 20 pixels high the box starts at (20 - 13) / 2 = 3 and ends at 16.
    box.top = client.top + (client.bottom - client.top - kBoxSize) / 2;
    box.bottom = box.top + kBoxSize;
    box.left = leftText ? client.right - kBoxSize : client.left;
    box.right = box.left + kBoxSize;
    const UINT check = state & 3u;
    const bool pushed = (state & BST_PUSHED) != 0;
    if (radio) {
        HBRUSH fill = GetSysColorBrush(pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, shadow);
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        SelectObject(dc, oldPen);
        DeleteObject(shadow);
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        oldPen = SelectObject(dc, light);
        Arc(dc, box.left, box.top, box.right, box.bottom, box.right, box.top, box.left, box.bottom);
        SelectObject(dc, oldPen);
        DeleteObject(light);
        SelectObject(dc, oldBrush);
        if (check == BST_CHECKED) {
            HBRUSH dot = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            oldBrush = SelectObject(dc, dot);
            // With no outline pen the dot is drawn by the brush alone. Its 5-pixel square leaves 4
            // pixels on either side in the 13-pixel box.
            HGDIOBJ nullPen = SelectObject(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
            SelectObject(dc, nullPen);
            SelectObject(dc, oldBrush);
            DeleteObject(dot);
        }
    } else {
        RECT inner = box;
        tq::DrawSunkenEdge(dc, inner);
        InflateRect(&inner, -2, -2);
        // Indeterminate is a tick in the shadow colour on the face colour, which sets it apart
        // from an enabled check mark; a disabled checked box comes out in the same colours.
        FillRect(dc, &inner,
                 GetSysColorBrush(pushed || !enabled || check == BST_INDETERMINATE ? COLOR_BTNFACE
                                                                                   : COLOR_WINDOW));
        if (check == BST_CHECKED || check == BST_INDETERMINATE) {
            DrawCheckMark(dc, box,
                          GetSysColor(check == BST_CHECKED && enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
        }
    }
    RECT text = client;
    if (leftText) {
        text.right = box.left - 4;
    } else {
        text.left = box.right + 4;
    }
    UINT format = TextFormat(style, TypeOf(hwnd));
    RECT drawn = tq::DrawControlText(hwnd, dc, text, format, enabled, false);
    // The rectangle follows the drawn text, so without text there is nothing to frame. Growing it
    // by a pixel could pass the client edge, hence the intersection.
    if ((state & BST_FOCUS) != 0 && GetWindowTextLength(hwnd) > 0) {
        InflateRect(&drawn, 1, 1);
        IntersectRect(&drawn, &drawn, &client);
        DrawFocusRect(dc, &drawn);
    }
}

void DrawGroupBox(HWND hwnd, HDC dc, const RECT& client, HBRUSH background) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    RECT frame = client;
    // The top line runs through the middle of the caption: a text height of 16 puts it 8 pixels
    // down. The control's font must already be selected, as Paint does, or the metrics belong to
    // another font.
    frame.top += tm.tmHeight / 2;
    RECT outer = frame;
    // One pixel stays free at the right and bottom so that the highlight frame, shifted by one,
    // still fits in the client area. The dark and light lines side by side look engraved.
    outer.right -= 1;
    outer.bottom -= 1;
    FrameRect(dc, &outer, GetSysColorBrush(COLOR_BTNSHADOW));
    OffsetRect(&outer, 1, 1);
    FrameRect(dc, &outer, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    if (GetWindowTextLength(hwnd) > 0) {
        RECT text = client;
        text.left += 8;
        text.right -= 8;
        RECT measured = text;
        tq::MeasureControlText(hwnd, dc, &measured, DT_SINGLELINE);
        // This patch wipes the frame behind the caption. It reaches two pixels past the text on
        // both sides, but not into the margin of 8 at the right.
        measured.right = std::min(measured.right + 2, text.right);
        measured.left -= 2;
        measured.bottom = measured.top + tm.tmHeight;
        FillRect(dc, &measured, background);
        tq::DrawControlText(hwnd, dc, text, DT_SINGLELINE, IsWindowEnabled(hwnd) != FALSE, false);
    }
}

// The parent draws while SendMessage runs; the structure lives on the stack and must not be kept
// by the parent. The pushed state is reported as ODS_SELECTED. Without a parent nothing is drawn.
void DrawOwner(HWND hwnd, HDC dc, const RECT& client, UINT state, UINT action) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) {
        return;
    }
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = action;
    item.itemState = ((state & BST_PUSHED) != 0 ? ODS_SELECTED : 0u) |
                     ((state & BST_FOCUS) != 0 ? ODS_FOCUS : 0u) |
                     (IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const UINT type = TypeOf(hwnd);
    const UINT state = StateOf(hwnd);
    const LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
    if (type == BS_OWNERDRAW) {
        DrawOwner(hwnd, dc, client, state, ODA_DRAWENTIRE);
        return;
    }
    // Measuring and drawing both use the selected font, so it is set before any of the Draw
    // functions runs, and the caller's font goes back at the end.
    HGDIOBJ oldFont = SelectObject(dc, tq::ControlFont(hwnd));
    HBRUSH background = tq::PrepareControlColors(hwnd, dc, WM_CTLCOLORBTN);
    if (IsPush(type)) {
        DrawPush(hwnd, dc, client, state, style, type == BS_DEFPUSHBUTTON);
    } else if (type == BS_GROUPBOX) {
        // A frame only: the controls it surrounds show through whenever it is painted.
        DrawGroupBox(hwnd, dc, client, background);
    } else {
        FillRect(dc, &client, background);
        if (IsCheck(type) || IsRadio(type))
            DrawBoxed(hwnd, dc, client, state, style, IsRadio(type));
    }
    SelectObject(dc, oldFont);
}

// Dialog code learns the kind of button from these bits, and UncheckGroup relies on
// DLGC_RADIOBUTTON to recognise its siblings.
LRESULT OnGetDlgCode(UINT type) {
    switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

LRESULT OnSetText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    Repaint(hwnd);
    return r;
}

LRESULT OnSetFocus(HWND hwnd) {
    SetState(hwnd, StateOf(hwnd) | BST_FOCUS);
    Repaint(hwnd);
    if ((GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) {
        Notify(hwnd, BN_SETFOCUS);
    }
    return 0;
}

// Losing the focus cancels a press without a click. The pushed bit is cleared before
// ReleaseCapture, so a WM_CAPTURECHANGED caused by it finds nothing to change and sends no
// BN_UNHILITE.
LRESULT OnKillFocus(HWND hwnd) {
    UINT state = StateOf(hwnd) & ~static_cast<UINT>(BST_FOCUS | BST_PUSHED);
    SetState(hwnd, state);
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    Repaint(hwnd);
    if ((GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) {
        Notify(hwnd, BN_KILLFOCUS);
    }
    return 0;
}

LRESULT OnLButtonDown(UINT type, HWND hwnd) {
    if (type == BS_GROUPBOX) {
        return 0;
    }
    // The capture brings moves and the release here even after the pointer has left the button;
    // OnMouseMove and OnLButtonUp do nothing without it.
    SetCapture(hwnd);
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    SetPushed(hwnd, true);
    return 0;
}

LRESULT OnLButtonDblClk(UINT type, HWND hwnd) {
    // For these the second press takes no capture and sets no pushed bit, so its release is
    // ignored: a double click gives one BN_CLICKED and one BN_DOUBLECLICKED.
    if (IsRadio(type) || type == BS_OWNERDRAW || (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) {
        Notify(hwnd, BN_DOUBLECLICKED);
        return 0;
    }
    // Other buttons take a double click as a second click.
    return OnLButtonDown(type, hwnd);
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (GetCapture() == hwnd) {
        RECT client;
        GetClientRect(hwnd, &client);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Sliding off the button lifts it and sliding back presses it again, which decides whether
        // the release counts as a click.
        SetPushed(hwnd, PtInRect(&client, pt) != FALSE);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd) {
    if (GetCapture() == hwnd) {
        // Read before ReleaseCapture, because WM_CAPTURECHANGED clears the bit and the click would
        // be lost.
        bool pushed = (StateOf(hwnd) & BST_PUSHED) != 0;
        ReleaseCapture();
        SetPushed(hwnd, false);
        if (pushed) {
            Click(hwnd);
        }
    }
    return 0;
}

// Sets the mark without notifying the parent and without clearing the rest of a radio group, which
// happens only in Click. A two-state type cannot hold BST_INDETERMINATE, so 2 is stored as 1.
// Types without a mark ignore the message.
LRESULT OnSetCheck(UINT type, HWND hwnd, WPARAM wParam) {
    if (IsCheck(type) || IsRadio(type)) {
        UINT check = static_cast<UINT>(wParam);
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) {
            check = BST_CHECKED;
        }
        SetCheck(hwnd, check);
    }
    return 0;
}

LRESULT OnSetStyle(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
    // The low word is replaced, not merged: 0x50010000 with wParam 1 becomes 0x50010001. A caller
    // must pass BS_NOTIFY, BS_MULTILINE and the alignment bits again to keep them.
    LONG_PTR newStyle = (style & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wParam & 0xFFFF);
    if (newStyle != style) {
        SetWindowLong(hwnd, GWL_STYLE, newStyle);
        if (LOWORD(lParam) != 0) {
            Repaint(hwnd);
        }
    }
    return 0;
}

LRESULT OnClick(UINT type, HWND hwnd) {
    if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX) {
        // Pressing and lifting first gives a parent of a BS_NOTIFY button BN_HILITE and
        // BN_UNHILITE before BN_CLICKED, as with the mouse.
        SetPushed(hwnd, true);
        SetPushed(hwnd, false);
        Click(hwnd);
    }
    return 0;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const UINT type = TypeOf(hwnd);
    switch (msg) {
        case WM_CREATE:
            SetState(hwnd, 0);
            return 0;
        case WM_GETDLGCODE:
            return OnGetDlgCode(type);
        case WM_NCHITTEST:
            // Mouse messages pass through a group box to the controls it surrounds.
            return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_PAINT:
            return tq::controls::PaintWhole(hwnd, Paint);
        case WM_SETFONT:
        case WM_GETFONT:
            return tq::controls::FontMessage(hwnd, kFontSlot, msg, wParam, lParam);
        case WM_SETTEXT:
            return OnSetText(hwnd, wParam, lParam);
        case WM_ENABLE:
            Repaint(hwnd);
            return 0;
        case WM_SETFOCUS:
            return OnSetFocus(hwnd);
        case WM_KILLFOCUS:
            return OnKillFocus(hwnd);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(type, hwnd);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(type, hwnd);
        case WM_MOUSEMOVE:
            return OnMouseMove(hwnd, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(hwnd);
        case WM_CAPTURECHANGED:
            // When the capture goes elsewhere the press is cancelled: the bit is cleared and no
            // click follows.
            SetPushed(hwnd, false);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                SetPushed(hwnd, true);
                return 0;
            }
            break;
        case WM_KEYUP:
            // Only a press still in force clicks. OnKillFocus clears the bit, so letting go of the
            // space bar after the focus has moved does nothing.
            if (wParam == VK_SPACE && (StateOf(hwnd) & BST_PUSHED) != 0) {
                SetPushed(hwnd, false);
                Click(hwnd);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == ' ') {
                return 0;
            }
            break;
        case BM_GETCHECK:
            return (IsCheck(type) || IsRadio(type)) ? (StateOf(hwnd) & 3u) : 0;
        case BM_SETCHECK:
            return OnSetCheck(type, hwnd, wParam);
        case BM_GETSTATE:
            // Gives the whole word, pushed and focus bits included, unlike BM_GETCHECK.
            return StateOf(hwnd);
        case BM_SETSTATE:
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            return OnSetStyle(hwnd, wParam, lParam);
        case BM_CLICK:
            return OnClick(type, hwnd);
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

namespace tq {

void RegisterButtonClass() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASS wc{};
    // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive. The redraw styles repaint the whole
    // button when its size changes, as edges and centred text depend on the full client area.
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Button";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace tq
