/*
 * Implements the static control, which shows text, frames, lines or an icon, and the DrawIcon
 * function that paints icons as simple built-in shapes. StaticProc receives the messages; the type
 * in the window style decides how Paint draws, and two slots in the window's extra bytes hold the
 * font and the image. Handlers that change the text, image or enabled state invalidate the window,
 * and the next paint rebuilds it from style, text and slots. An icon control finds its icon
 * through its own text, on creation and again whenever that text changes.
 */
#include "platform/user/controls/static.h"

#include <cstdlib>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/ascii_case.h"
#include "platform/user/controls/control_paint.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message_queue.h"
#include "platform/user/owner_draw.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

constexpr int kFontSlot = 0;
// Byte offsets into the window's extra bytes. The two slots fill the 8 bytes that
// RegisterStaticClass reserves, so another slot needs a larger cbWndExtra there.
constexpr int kImageSlot = 4;
constexpr int kIconSize = 32;

// The type is a number held in the low bits of the style, not a set of flags, so it is masked out
// and compared as a whole.
UINT TypeOf(HWND hwnd) {
    return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

enum class Shape { Application, Question, Hand, Exclamation, Asterisk };

// Chooses by the icon's name, ignoring case. Names such as "#32514" are the numeric form of the
// Win32 IDI_ identifiers. Any other name, including that of a program's own icon, gets the
// Application shape.
Shape ShapeOf(HICON icon) {
    std::string name = tq::AsciiLower(tq::IconName(icon));
    if (name == "question" || name == "#32514")
        return Shape::Question;
    if (name == "#32513")
        return Shape::Hand;
    if (name == "#32515")
        return Shape::Exclamation;
    if (name == "#32516")
        return Shape::Asterisk;
    return Shape::Application;
}

void GlyphText(HDC dc, const RECT& r, const char* text, COLORREF color) {
    // A negative height asks for a character height of 24 pixels rather than a cell height.
    HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, color);
    // DrawText takes a rectangle it may modify, so it gets a copy.
    RECT box = r;
    DrawText(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, mode);
    // The font has to be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

void Disc(HDC dc, const RECT& r, COLORREF fill, COLORREF edge) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    // The old brush and pen go back first, since GDI objects must not be deleted while selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Does nothing without a parent. The constant 0 lets StaticProc return the call directly as its
// message result.
LRESULT Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) {
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }
    return 0;
}

// The icon a static names in its text: the program's own, else a standard shape.
HICON IconFromText(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    if (length == 0) {
        return nullptr;
    }
    // One extra character leaves room for the terminator that GetWindowText writes; the resize
    // then cuts the string to the length really copied.
    std::string name(static_cast<size_t>(length) + 1, '\0');
    name.resize(static_cast<size_t>(GetWindowText(hwnd, name.data(), length + 1)));
    if (name[0] == '#') {
        int id = std::atoi(name.c_str() + 1);
        // Text such as "#32514" names a system icon, which is loaded without an instance. Numbers
        // outside this range, such as "#101", are looked up by name in the program's own instance
        // below.
        if (id >= 32512 && id <= 32517) {
            return LoadIcon(nullptr, MAKEINTRESOURCE(id));
        }
    }
    return LoadIcon(reinterpret_cast<HINSTANCE>(GetWindowLong(hwnd, GWL_HINSTANCE)), name.c_str());
}

void PaintFrame(HDC dc, const RECT& client, UINT type) {
    switch (type) {
        case SS_BLACKRECT:
            FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
            break;
        case SS_GRAYRECT:
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
            break;
        case SS_WHITERECT:
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            break;
        case SS_BLACKFRAME:
            FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
            break;
        case SS_GRAYFRAME:
            FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
            break;
        case SS_WHITEFRAME:
            FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            break;
        case SS_ETCHEDFRAME:
            tq::DrawEtchedRect(dc, client);
            break;
        case SS_ETCHEDHORZ: {
            // An etched line is one shadow pixel row with a highlight row right below it, at the
            // top of the control however tall it is.
            RECT line{client.left, client.top, client.right, client.top + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            OffsetRect(&line, 0, 1);
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            break;
        }
        case SS_ETCHEDVERT: {
            RECT line{client.left, client.top, client.left + 1, client.bottom};
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            OffsetRect(&line, 1, 0);
            FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            break;
        }
        default:
            break;
    }
}

void Paint(HWND hwnd, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const UINT type = TypeOf(hwnd);
    const LONG_PTR style = GetWindowLong(hwnd, GWL_STYLE);
    // The parent draws the entire control, so nothing is painted here before or after its message.
    // The item lives on this stack frame and is valid only during the call.
    if (type == SS_OWNERDRAW) {
        HWND parent = GetParent(hwnd);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = client;
        if (parent != nullptr) {
            SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        }
        return;
    }
    // The range test relies on the rectangle and frame types having consecutive values, from
    // SS_BLACKRECT to SS_WHITEFRAME.
    if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT ||
        type == SS_ETCHEDFRAME) {
        // The filled rectangles cover the whole client area and need no background. Frames leave
        // their inside open, and since erasing is suppressed in StaticProc, it must be filled
        // here.
        if (type >= SS_BLACKFRAME) {
            HBRUSH background = tq::PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
            FillRect(dc, &client, background);
        }
        PaintFrame(dc, client, type);
        return;
    }
    // WM_CTLCOLORSTATIC is how a parent chooses the colours of a static control, so the background
    // is obtained anew for each paint.
    HBRUSH background = tq::PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, background);
    if (type == SS_ICON) {
        auto icon = reinterpret_cast<HICON>(GetWindowLong(hwnd, kImageSlot));
        if (icon != nullptr) {
            // A client area 100 wide puts the icon at (100 - 32) / 2 = 34. One smaller than the
            // icon gives a negative offset, which cuts both sides about equally.
            int x = (style & SS_CENTERIMAGE) != 0 ? (client.right - kIconSize) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) != 0 ? (client.bottom - kIconSize) / 2 : 0;
            DrawIcon(dc, x, y, icon);
        }
        return;
    }
    if (type == SS_BITMAP || type == SS_ENHMETAFILE) {
        return;  // no images yet
    }
    UINT format = DT_EXPANDTABS;
    switch (type) {
        case SS_CENTER:
            format |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            format |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            format |= DT_SINGLELINE;
            break;
        default:
            format |= DT_WORDBREAK;
            break;
    }
    // DT_VCENTER works only on single-line text, so types that wrap stay at the top.
    if ((style & SS_CENTERIMAGE) != 0 && (format & DT_WORDBREAK) == 0) {
        format |= DT_VCENTER;
    }
    // The ellipsis styles are values of one field, with SS_WORDELLIPSIS using the bits of the
    // other two, so they are compared after masking rather than tested bit by bit.
    switch (style & SS_ELLIPSISMASK) {
        case SS_ENDELLIPSIS:
            format |= DT_END_ELLIPSIS;
            break;
        case SS_PATHELLIPSIS:
            // A path is one line: its blanks are no places to wrap.
            format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_PATH_ELLIPSIS;
            break;
        case SS_WORDELLIPSIS:
            format |= DT_WORD_ELLIPSIS;
            break;
        default:
            break;
    }
    if ((style & SS_EDITCONTROL) != 0) {
        format |= DT_EDITCONTROL;
    }
    HGDIOBJ old = SelectObject(dc, tq::ControlFont(hwnd));
    tq::DrawControlText(hwnd, dc, client, format, IsWindowEnabled(hwnd) != FALSE, (style & SS_NOPREFIX) != 0);
    SelectObject(dc, old);
}

LRESULT OnCreate(UINT type, HWND hwnd) {
    if (type == SS_ICON) {
        SetWindowLong(hwnd, kImageSlot, reinterpret_cast<LONG_PTR>(IconFromText(hwnd)));
        // Unless the style asks for centring or the real size, an icon control takes the size of
        // its icon whatever size it was created with.
        if ((GetWindowLong(hwnd, GWL_STYLE) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) == 0) {
            SetWindowPos(hwnd, nullptr, 0, 0, kIconSize, kIconSize,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return 0;
}

LRESULT OnSetText(UINT type, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The new text has to be stored first, because IconFromText reads it back from the window.
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    if (type == SS_ICON) {
        SetWindowLong(hwnd, kImageSlot, reinterpret_cast<LONG_PTR>(IconFromText(hwnd)));
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

LRESULT OnEnable(HWND hwnd, WPARAM wParam) {
    InvalidateRect(hwnd, nullptr, TRUE);
    if ((GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) != 0) {
        Notify(hwnd, wParam != 0 ? STN_ENABLE : STN_DISABLE);
    }
    return 0;
}

LRESULT OnSetImage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == STM_SETIMAGE && wParam != IMAGE_ICON && wParam != IMAGE_BITMAP) {
        return 0;
    }
    // STM_SETICON carries the handle in wParam, while STM_SETIMAGE uses wParam for the image type
    // and lParam for the handle.
    LONG_PTR image = msg == STM_SETICON ? static_cast<LONG_PTR>(wParam) : lParam;
    LONG_PTR old = SetWindowLong(hwnd, kImageSlot, image);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The previous handle goes back to the sender; this function does not destroy it.
    return old;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const UINT type = TypeOf(hwnd);
    switch (msg) {
        case WM_CREATE:
            return OnCreate(type, hwnd);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // Without SS_NOTIFY the control is transparent to the mouse, so a click on a label
            // reaches the window beneath it.
            return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) != 0 ? Notify(hwnd, STN_CLICKED) : 0;
        case WM_LBUTTONDBLCLK:
            return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) != 0 ? Notify(hwnd, STN_DBLCLK) : 0;
        case WM_ERASEBKGND:
            // Paint fills the background itself, so a separate erase would only cause flicker.
            return 1;
        case WM_PAINT:
            return tq::controls::PaintWhole(hwnd, Paint);
        case WM_SETFONT:
        case WM_GETFONT:
            return tq::controls::FontMessage(hwnd, kFontSlot, msg, wParam, lParam);
        case WM_SETTEXT:
            return OnSetText(type, hwnd, wParam, lParam);
        case WM_ENABLE:
            return OnEnable(hwnd, wParam);
        case STM_SETICON:
        case STM_SETIMAGE:
            return OnSetImage(hwnd, msg, wParam, lParam);
        case STM_GETICON:
        case STM_GETIMAGE:
            return GetWindowLong(hwnd, kImageSlot);
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Paints in a fixed square of 32 pixels with its top left corner at x, y, and fails only when the
// DC or the icon is null.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (dc == nullptr || icon == nullptr) {
        return FALSE;
    }
    // Keeps the discs one pixel inside the square: at 0, 0 they span 1 to 31.
    RECT r{x + 1, y + 1, x + kIconSize - 1, y + kIconSize - 1};
    switch (ShapeOf(icon)) {
        case Shape::Question:
            Disc(dc, r, RGB(255, 255, 255), RGB(0, 0, 0));
            GlyphText(dc, r, "?", RGB(0, 0, 128));
            break;
        case Shape::Asterisk:
            Disc(dc, r, RGB(255, 255, 255), RGB(0, 0, 0));
            GlyphText(dc, r, "i", RGB(0, 0, 128));
            break;
        case Shape::Hand:
            Disc(dc, r, RGB(255, 0, 0), RGB(128, 0, 0));
            GlyphText(dc, r, "X", RGB(255, 255, 255));
            break;
        case Shape::Exclamation: {
            POINT triangle[3] = {{x + kIconSize / 2, y + 1},
                                 {x + kIconSize - 2, y + kIconSize - 3},
                                 {x + 1, y + kIconSize - 3}};
            HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
            HGDIOBJ old = SelectObject(dc, brush);
            Polygon(dc, triangle, 3);
            SelectObject(dc, old);
            DeleteObject(brush);
            // The text box starts 6 pixels down because the triangle is narrow at the top, which
            // moves the mark into its wider part.
            GlyphText(dc, RECT{x, y + 6, x + kIconSize, y + kIconSize - 2}, "!", RGB(0, 0, 0));
            break;
        }
        case Shape::Application: {
            // A small window stands for any icon without a shape of its own. At 0, 0 the frame
            // runs from 2, 4 to 30, 28, with a caption bar 5 pixels high just inside its top edge.
            RECT frame{x + 2, y + 4, x + kIconSize - 2, y + kIconSize - 4};
            FillRect(dc, &frame, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            RECT bar{frame.left + 1, frame.top + 1, frame.right - 1, frame.top + 6};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
            break;
        }
    }
    return TRUE;
}

namespace tq {

void RegisterStaticClass() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all, and so for STN_DBLCLK to be
    // sent.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Static";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace tq
