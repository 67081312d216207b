// The picture button: window procedure, painting and mouse handling in one file, since the
// button's whole state is its style bits and one data slot. Bitmaps come from a shared cache
// and go back to it when the button drops them; a bitmap handed in by the caller stays the
// caller's.

#include "foundation/bitmap_button.h"
#include "foundation/window_classes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/application.h"
#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/three_d_frames.h"

namespace {

constexpr char kClassName[] = "QelBmpBtn";

// The style word is the button's live state: checked, captured and inside are bits of it, beside
// the system's WS_DISABLED. A value kept in a local is a snapshot that later bit changes do not
// reach.
DWORD Style(HWND button) {
    return static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
}

// Posted rather than sent, so the parent acts only after the call has returned and cannot destroy
// the button in the middle of it. The id goes into the low word and the code into the high word,
// as for a standard control. A button without an id has controlId -1, which arrives as 65535.
void Notify(HWND button, BitmapButtonData* data, WORD code, LONG id) {
    PostMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                reinterpret_cast<LPARAM>(button));
    (void)data;
}

// Gives up the bitmap the way it was obtained.
void DropBitmap(BitmapButtonData* data) {
    if (data->bitmap != nullptr) {
        if (data->bitmapOwned) {
            DeleteObject(data->bitmap);
        } else {
            ReleaseBitmap(data->bitmap);
        }
    }
    if (data->palette != nullptr) {
        DeleteObject(data->palette);
    }
    // With the fields cleared, a second call finds nothing to release, and a load that follows and
    // fails leaves the button without a picture instead of with a dead handle.
    data->bitmap = nullptr;
    data->palette = nullptr;
    data->bitmapOwned = FALSE;
}

// Records the picture's own size, which the painting later uses as the source size. Without a
// bitmap, 16 by 15 stands in.
void TakeBitmapSize(BitmapButtonData* data) {
    BITMAP bm{};
    if (data->bitmap != nullptr && GetObject(data->bitmap, sizeof bm, &bm) != 0) {
        data->bitmapWidth = static_cast<short>(bm.bmWidth);
        data->bitmapHeight = static_cast<short>(bm.bmHeight);
    } else {
        data->bitmapWidth = 16;
        data->bitmapHeight = 15;
    }
}

// A leading digit makes the text a resource id: "104" asks for bitmap 104, and "12up" for 12, as
// atoi stops at the first letter. The cast is needed because isdigit is undefined for negative
// char values.
HBITMAP CachedBitmap(const char* text) {
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        return AcquireBitmapById(std::atoi(text));
    }
    return AcquireBitmapByName(text);
}

// The digit test comes before the extension test, so "3d.bmp" is never opened as a file but taken
// as id 3. Only a bitmap read from a file is marked as owned; null or empty text leaves the button
// without a picture.
void LoadFromText(HWND button, BitmapButtonData* data, const char* text) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && HasFileExtension(text, nullptr)) {
        data->bitmap = ReadBmpFile(button, text, &data->palette);
        data->bitmapOwned = data->bitmap != nullptr;
    } else {
        data->bitmap = CachedBitmap(text);
    }
}

void DrawBitmapInto(HDC dc, BitmapButtonData* data, const RECT& inner, bool stretch) {
    if (data->bitmap == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, data->bitmap);
    const int w = inner.right - inner.left, h = inner.bottom - inner.top;
    if (stretch) {
        StretchBlt(dc, inner.left, inner.top, w, h, memory, 0, 0, data->bitmapWidth, data->bitmapHeight,
                   SRCCOPY);
    } else {
        // Unstretched, the picture keeps its size and is cut at the right and bottom: 16 by 15 in
        // an area of 20 by 10 copies 16 by 10.
        BitBlt(dc, inner.left, inner.top, std::min<int>(w, data->bitmapWidth),
               std::min<int>(h, data->bitmapHeight), memory, 0, 0, SRCCOPY);
    }
    // The bitmap has to leave the memory DC before it can be deleted or selected into another DC.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Draws entirely from the style bits and the data slot, so whoever changes a bit only has to
// repaint. A tool button shows its bitmap directly and inverts it when checked; the raised kinds
// hand the bitmap to DrawButtonFace with a state number.
void Paint(HWND button, BitmapButtonData* data) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(button, &ps);
    const DWORD style = Style(button);
    RECT r;
    GetClientRect(button, &r);
    if ((style & BMPBTN_BORDER) != 0) {
        HGDIOBJ oldPen = SelectObject(dc, data->pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }
    RECT inner = r;
    // The insets shrink the picture area on both sides: a client area of 24 by 22 with insets of 2
    // leaves 20 by 18 starting at (2, 2). Negative insets make it larger than the button, which is
    // why the clip is intersected with the client area.
    InflateRect(&inner, -data->insetX, -data->insetY);
    RECT clip;
    IntersectRect(&clip, &inner, &r);
    const int kind = static_cast<int>(style & BMPBTN_KIND_MASK);
    const bool enabled = (style & WS_DISABLED) == 0;
    const bool pressedInside =
        (style & (BMPBTN_CAPTURED | BMPBTN_INSIDE)) == (BMPBTN_CAPTURED | BMPBTN_INSIDE);
    const bool checked = (style & BMPBTN_CHECKED) != 0;
    if (kind == BMPBTN_TOOL) {
        if ((style & BMPBTN_FACE) != 0) {
            FillRect(dc, &r, GetFaceBrush3D());
        } else if (data->fill != data->background) {
            // A fill equal to the background needs no drawing here, as WM_ERASEBKGND paints the
            // background.
            FillRectWithColor(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, data->fill);
        }
        // The clip applies to the picture alone; restoring the DC lifts it before the inversion
        // below.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        DrawBitmapInto(dc, data, inner, (style & BMPBTN_STRETCH) != 0);
        RestoreDC(dc, saved);
        if (checked) {
            InvertRect(dc, &clip);
        }
    } else if (kind == BMPBTN_PUSH || kind == BMPBTN_TOGGLE) {
        UINT state;
        if (kind == BMPBTN_PUSH) {
            // Disabled wins over pressed, and pressed counts only while the pointer is inside, so
            // dragging off the button shows it released. A toggle button looks the same pressed
            // whether it is checked or not, and has a checked look of its own for both the enabled
            // and the disabled state.
            state = !enabled ? 4u : pressedInside ? 3u : 2u;
        } else if (enabled) {
            state = pressedInside ? 3u : checked ? 11u : 2u;
        } else {
            state = checked ? 13u : 4u;
        }
        DrawButtonFace(dc, 0, 0, r.right, r.bottom, data->bitmap, data->bitmapWidth, data->bitmapHeight, 0,
                       state);
        if (GetFocus() == button) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
    EndPaint(button, &ps);
}

// UpdateWindow paints at once instead of waiting for the queue to empty, so a press is visible
// immediately. The background is not erased.
void Repaint(HWND button) {
    InvalidateRect(button, nullptr, FALSE);
    UpdateWindow(button);
}

// A raised button let go of where it was pressed (`style` as it was pressed): a toggle button
// turns over, and the parent hears of the click.
void Click(HWND button, BitmapButtonData* data, DWORD style) {
    if ((style & BMPBTN_KIND_MASK) == BMPBTN_TOGGLE) {
        if ((style & BMPBTN_CHECKED) != 0) {
            UncheckBitmapButton(button);
        } else {
            CheckBitmapButton(button);
        }
    } else {
        Repaint(button);
    }
    Notify(button, data, BMPBTN_CLICKED, data->controlId);
}

// A tool button acts on the press itself. A raised button starts a press on button down, follows
// the pointer under mouse capture, and clicks only if it is released inside. `style` is read once
// at the top and keeps the state from before this message, which the comparisons below rely on.
void OnMouse(HWND button, BitmapButtonData* data, UINT msg, int x, int y) {
    DWORD style = Style(button);
    if ((style & WS_DISABLED) != 0) {
        return;
    }
    const int kind = static_cast<int>(style & BMPBTN_KIND_MASK);
    const bool raised = kind == BMPBTN_PUSH || kind == BMPBTN_TOGGLE;
    RECT r;
    GetClientRect(button, &r);
    // The right and bottom edges lie outside: in a button 24 wide, x from 0 to 23 is inside and 24
    // is not.
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (kind == BMPBTN_TOOL) {
                // Pressing a checked tool button again leaves it checked but still notifies the
                // parent. The mouse never unchecks it; that is left to UncheckBitmapButton or
                // BM_SETCHECK.
                CheckBitmapButton(button);
                Notify(button, data, BMPBTN_PRESSED, data->controlId);
            } else if (raised) {
                SetBitmapButtonStyleBits(button, BMPBTN_CAPTURED | BMPBTN_INSIDE);
                Repaint(button);
                SetCapture(button);
                if ((style & BMPBTN_HOVER) != 0) {
                    Notify(button, data, BMPBTN_HOVERED, data->controlId);
                }
            }
            break;
        case WM_MOUSEMOVE:
            if (raised && (style & BMPBTN_CAPTURED) != 0) {
                const bool was = (style & BMPBTN_INSIDE) != 0;
                if (inside) {
                    SetBitmapButtonStyleBits(button, BMPBTN_INSIDE);
                } else {
                    ClearBitmapButtonStyleBits(button, BMPBTN_INSIDE);
                }
                if ((style & BMPBTN_HOVER) != 0) {
                    // Sent for every move during the press, not only on crossing the edge; id 0
                    // tells the parent that the pointer has left the button.
                    Notify(button, data, BMPBTN_HOVERED, inside ? data->controlId : 0);
                }
                if (was != inside) {
                    Repaint(button);
                }
            }
            break;
        case WM_LBUTTONUP:
            if (raised && (style & BMPBTN_CAPTURED) != 0) {
                // The bits go first, so that the repaint in either branch already draws the button
                // released. Click gets the older `style`, whose checked bit decides which way a
                // toggle turns.
                ClearBitmapButtonStyleBits(button, BMPBTN_CAPTURED | BMPBTN_INSIDE);
                ReleaseCapture();
                if (inside) {
                    Click(button, data, style);
                } else {
                    Repaint(button);
                }
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (kind == BMPBTN_TOOL) {
                // The first press of the pair has already posted BMPBTN_PRESSED, so the parent
                // gets that before the double click.
                Notify(button, data, BMPBTN_DOUBLE_CLICKED, data->controlId);
            }
            break;
        default:
            break;
    }
}

bool IsRaised(HWND button) {
    const int kind = GetBitmapButtonKind(button);
    return kind == BMPBTN_PUSH || kind == BMPBTN_TOGGLE;
}

// Space presses a raised button as the mouse does: it looks pressed while the key is down and
// clicks when it comes up.
void OnSpace(HWND button, BitmapButtonData* data, bool down) {
    const DWORD style = Style(button);
    // Both kinds of press set the captured bit, but only the mouse takes the real capture. The bit
    // without the capture therefore means that Space is holding the button down.
    const bool byKey = (style & BMPBTN_CAPTURED) != 0 && GetCapture() != button;
    if (down) {
        // A held key repeats WM_KEYDOWN; only the first one starts the press. Space is also
        // ignored while the mouse holds the button.
        if ((style & BMPBTN_CAPTURED) == 0) {
            SetBitmapButtonStyleBits(button, BMPBTN_CAPTURED | BMPBTN_INSIDE);
            Repaint(button);
        }
        return;
    }
    // A key that went down in another window and comes up here has started no press, so it must
    // not click.
    if (!byKey) {
        return;
    }
    ClearBitmapButtonStyleBits(button, BMPBTN_CAPTURED | BMPBTN_INSIDE);
    Click(button, data, style);
}

// Builds the button's data and stores it in slot 0. Returning -1 makes the window creation fail.
// Until the slot is set, messages find a null pointer there, so the window procedure checks it
// before using the data.
LRESULT OnCreate(HWND button, const CREATESTRUCT* create) {
    auto* data = static_cast<BitmapButtonData*>(AllocBlock(sizeof(BitmapButtonData)));
    if (data == nullptr) {
        return -1;
    }
    std::memset(data, 0, sizeof *data);
    data->background = RGB(255, 255, 255);
    data->fill = RGB(255, 255, 255);
    data->line = RGB(0, 0, 0);
    const auto childId = static_cast<LONG>(reinterpret_cast<INT_PTR>(create->hMenu));
    // The create record counts only for a button without an id. With an id, the colours stay white
    // and black and the insets 0, whatever record was passed.
    if (childId == 0 && create->lpCreateParams != nullptr) {
        const auto* record = static_cast<const BitmapButtonCreateRecord*>(create->lpCreateParams);
        data->background = record->background;
        data->fill = record->fill;
        data->line = record->line;
        data->insetX = record->insetX;
        data->insetY = record->insetY;
    }
    data->controlId = childId != 0 ? childId : -1;
    data->pen = AcquirePen(PS_SOLID, data->line, 0);
    // The reference added here is matched by ReleasePen in WM_DESTROY.
    if (data->pen != nullptr) {
        AddPenReference(data->pen);
    }
    LoadFromText(button, data, create->lpszName);
    TakeBitmapSize(data);
    SetWindowLongPtr(button, 0, reinterpret_cast<LONG_PTR>(data));
    if ((create->style & BMPBTN_KIND_MASK) != BMPBTN_TOOL) {
        SetWindowLong(button, GWL_EXSTYLE, GetWindowLong(button, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
    return 0;
}

}  // namespace

// The class must reserve room for a pointer at offset 0 of the window's extra bytes, because
// OnCreate and the window procedure keep the button's data there.
BOOL RegisterBitmapButtonClass(HINSTANCE instance) {
    return tq::RegisterDataSlotClass(instance, kClassName, BitmapButtonWindowProc);
}

// Registers the class itself, so callers need no separate step. Null text is refused, while empty
// text makes a button without a picture. The record is only read, during WM_CREATE, and need not
// outlive the call.
HWND CreateBitmapButton(const char* bitmapText, int id, const BitmapButtonCreateRecord* record, DWORD style,
                        int x, int y, int width, int height, HWND parent) {
    if (bitmapText == nullptr) {
        return nullptr;
    }
    RegisterBitmapButtonClass(GetAppInstance());
    return CreateWindow(kClassName, bitmapText, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetAppInstance(),
                        const_cast<BitmapButtonCreateRecord*>(record));
}

// The result can be null, and the callers here check it before use.
BitmapButtonData* GetBitmapButtonData(HWND button) {
    return tq::SlotData<BitmapButtonData>(button, kClassName);
}

int GetBitmapButtonKind(HWND button) {
    return static_cast<int>(Style(button) & BMPBTN_KIND_MASK);
}

// Changes the bits without repainting; the caller repaints or inverts when the change should be
// seen.
void SetBitmapButtonStyleBits(HWND button, DWORD bits) {
    SetWindowLong(button, GWL_STYLE, static_cast<LONG>(Style(button) | bits));
}

void ClearBitmapButtonStyleBits(HWND button, DWORD bits) {
    SetWindowLong(button, GWL_STYLE, static_cast<LONG>(Style(button) & ~bits));
}

// True when at least one of `bits` is set. To require several at once, compare the masked style as
// Paint does for captured and inside.
BOOL HasBitmapButtonStyle(HWND button, DWORD bits) {
    return (Style(button) & bits) != 0;
}

// Unlike at creation, the text is never read as a file here; it goes to the bitmap cache as an id
// or a name.
BOOL SetBitmapButtonImage(HWND button, const char* bitmapText) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr || bitmapText == nullptr) {
        return FALSE;
    }
    DropBitmap(data);
    data->bitmap = CachedBitmap(bitmapText);
    Repaint(button);
    return TRUE;
}

// A bitmap the button read from a file is deleted by DropBitmap, so that handle must not be passed
// back in. Null leaves the button without a picture.
BOOL SetBitmapButtonBitmap(HWND button, HBITMAP bitmap) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr) {
        return FALSE;
    }
    DropBitmap(data);
    data->bitmap = bitmap;
    // Not ours: neither deleted nor given back to the cache.
    data->bitmapOwned = FALSE;
    Repaint(button);
    return TRUE;
}

// The early return matters for a tool button: inverting a second time would restore the pixels,
// and the button would look unchecked while its bit says checked.
void CheckBitmapButton(HWND button) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr || HasBitmapButtonStyle(button, BMPBTN_CHECKED)) {
        return;
    }
    SetBitmapButtonStyleBits(button, BMPBTN_CHECKED);
    if (GetBitmapButtonKind(button) == BMPBTN_TOOL) {
        InvertBitmapButtonFrame(button, data);
    } else {
        Repaint(button);
    }
}

void UncheckBitmapButton(HWND button) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr || !HasBitmapButtonStyle(button, BMPBTN_CHECKED)) {
        return;
    }
    ClearBitmapButtonStyleBits(button, BMPBTN_CHECKED);
    if (GetBitmapButtonKind(button) == BMPBTN_TOOL) {
        InvertBitmapButtonFrame(button, data);
    } else {
        Repaint(button);
    }
}

// Sets the source size used for drawing the bitmap, not the size of the window. Zero keeps that
// dimension: (0, 20) changes only the height. Nothing is repainted here.
BOOL SetBitmapButtonSize(HWND button, WORD width, WORD height) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr) {
        return FALSE;
    }
    if (width != 0)
        data->bitmapWidth = static_cast<short>(width);
    if (height != 0)
        data->bitmapHeight = static_cast<short>(height);
    return TRUE;
}

// The background is drawn by WM_ERASEBKGND, so this is the one change here that invalidates with
// erasing. With BMPBTN_FACE set, the face brush is used and the colour does not show.
void SetBitmapButtonColours(HWND button, COLORREF colour) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    if (data == nullptr || GetBitmapButtonKind(button) != BMPBTN_TOOL) {
        return;
    }
    data->background = colour;
    data->fill = colour;
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
}

// A result of 0 is ambiguous: it stands for a missing button and is also the value of black.
COLORREF GetBitmapButtonColour(HWND button) {
    BitmapButtonData* data = GetBitmapButtonData(button);
    return data != nullptr ? data->background : 0;
}

void InvalidateBitmapButton(HWND button) {
    InvalidateRect(button, nullptr, FALSE);
}

// Works directly on the screen, outside WM_PAINT, and undoes itself when called twice. It must
// therefore run exactly once for each change of the checked bit; a later paint derives the
// inversion from the bit again.
void InvertBitmapButtonFrame(HWND button, BitmapButtonData* data) {
    if (data == nullptr) {
        return;
    }
    RECT r;
    GetClientRect(button, &r);
    if (HasBitmapButtonStyle(button, BMPBTN_BORDER)) {
        InflateRect(&r, -data->insetX, -data->insetY);
    }
    HDC dc = GetDC(button);
    InvertRect(dc, &r);
    ReleaseDC(button, dc);
}

LRESULT CALLBACK BitmapButtonWindowProc(HWND button, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* data = reinterpret_cast<BitmapButtonData*>(GetWindowLongPtr(button, 0));
    switch (msg) {
        case WM_CREATE:
            if (lParam == 0) {
                return -1;
            }
            return OnCreate(button, reinterpret_cast<const CREATESTRUCT*>(lParam));
        case WM_DESTROY:
            if (data != nullptr) {
                DropBitmap(data);
                if (data->pen != nullptr) {
                    ReleasePen(data->pen);
                }
                // The slot is emptied before the block is freed, so messages that still arrive,
                // such as WM_NCDESTROY, do not find a dangling pointer.
                SetWindowLongPtr(button, 0, 0);
                FreeBlock(data);
            }
            return 0;
        case WM_ENABLE:
            // The system has already changed WS_DISABLED when this message arrives, so the repaint
            // picks the right look.
            Repaint(button);
            return 1;
        case WM_ERASEBKGND:
            if (data != nullptr && GetBitmapButtonKind(button) == BMPBTN_TOOL) {
                RECT r;
                GetClientRect(button, &r);
                if (HasBitmapButtonStyle(button, BMPBTN_FACE)) {
                    FillRect(reinterpret_cast<HDC>(wParam), &r, GetFaceBrush3D());
                } else {
                    FillRectWithColor(reinterpret_cast<HDC>(wParam), 0, 0, r.right, r.bottom,
                                      data->background);
                }
            }
            // Reports the background as handled for every kind. The raised kinds are not erased
            // and leave their whole area to Paint.
            return 1;
        case WM_PAINT:
            if (data != nullptr) {
                Paint(button, data);
                return 0;
            }
            // Without data the default procedure has to validate the window, or WM_PAINT would
            // keep coming back.
            break;
        case BM_GETCHECK:
            return HasBitmapButtonStyle(button, BMPBTN_CHECKED) ? 1 : 0;
        case BM_SETCHECK:
            if (wParam != 0) {
                CheckBitmapButton(button);
            } else {
                UncheckBitmapButton(button);
            }
            return 1;
        case WM_GETDLGCODE:
            // A raised button is a push button to the dialog: Tab stops on it, Enter presses it.
            if (IsRaised(button)) {
                return GetBitmapButtonKind(button) == BMPBTN_PUSH ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON
                                                                  : DLGC_BUTTON;
            }
            break;
        case BM_SETSTYLE:
            return 0;  // the dialog's default-button look: the style bits hold the button's state
        case WM_SETFOCUS:
            Repaint(button);
            return 0;
        case WM_KILLFOCUS:
            // A press by the key that the focus leaves is dropped.
            if (HasBitmapButtonStyle(button, BMPBTN_CAPTURED) && GetCapture() != button) {
                ClearBitmapButtonStyleBits(button, BMPBTN_CAPTURED | BMPBTN_INSIDE);
            }
            Repaint(button);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (data != nullptr && wParam == VK_SPACE && IsRaised(button)) {
                OnSpace(button, data, msg == WM_KEYDOWN);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            if (data != nullptr) {
                // Under capture the pointer can be left of or above the button, so the coordinates
                // are signed: a low word of 65531 means -5. Without the cast to short it would
                // count as far to the right.
                OnMouse(button, data, msg, static_cast<short>(LOWORD(lParam)),
                        static_cast<short>(HIWORD(lParam)));
            }
            return 0;
        default:
            break;
    }
    return DefWindowProc(button, msg, wParam, lParam);
}
