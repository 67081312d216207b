/*
 * Implements a child-window button as handler functions that the window-class framework calls for
 * each decoded message. WmfButtonClassInit puts them in the class's handler table, OnCreate fills
 * a per-window WmfButtonData, and OnDestroy gives back what it holds. The captured, inside and
 * checked states live in the window's style bits, not in the data block, so handlers change the
 * bits first and redraw afterwards, and OnPaint picks the face from them. Tool buttons act on the
 * press and stay checked until told otherwise; push and toggle buttons capture the mouse and act
 * on a release inside.
 */
#include "foundation/wmf_button.h"
#include "foundation/window_classes.h"

#include <cctype>
#include <cstdlib>

#include "foundation/application.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/drawing_context.h"
#include "foundation/input_queries.h"
#include "foundation/pictures.h"
#include "foundation/three_d_frames.h"

namespace {

// Registers the class and also identifies its windows in GetWmfButtonData, so both uses must share
// this string.
constexpr char kClassName[] = "QelWmfBtn";
constexpr DWORD kWhite = 0x00FFFFFF;
constexpr DWORD kBlack = 0x00000000;
// Each state adds to the one before: the checked face is the pressed face plus dithering.
constexpr UINT kFaceUp = BUTTON_FACE_IMAGE | BUTTON_FACE_NO_IMAGE;
constexpr UINT kFacePressed = kFaceUp | BUTTON_FACE_DOWN;
constexpr UINT kFaceChecked = kFacePressed | BUTTON_FACE_DITHERED;

DWORD Style(HWND button) {
    return static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
}

// The kind is a number in the low four bits, not a set of flags, so compare it for equality.
// Values 3 to 15 match no kind, and such a button ignores clicks.
int KindOf(DWORD style) {
    return static_cast<int>(style & WMFBTN_KIND_MASK);
}

bool IsRaised(int kind) {
    return kind == WMFBTN_PUSH || kind == WMFBTN_TOGGLE;
}

WmfButtonData* DataOf(HandlerEvent* event) {
    return static_cast<WmfButtonData*>(event->data);
}

// Posted, not sent, so the handler finishes without waiting for the parent. Id 7 with code 514
// gives wParam 0x02020007; a button without an id holds -1, which arrives as 0xFFFF.
void Notify(HWND button, WmfButtonData* data, WORD code) {
    PostMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(data->controlId), code),
                reinterpret_cast<LPARAM>(button));
}

// UpdateWindow has WM_PAINT handled before this returns, so the style bits and the picture must be
// final when it is called.
void Repaint(HWND button) {
    InvalidateRect(button, nullptr, FALSE);
    UpdateWindow(button);
}

// Text that starts with a digit is a resource number, anything else a resource name: "12" loads
// picture 12, and so does "12abc", because atoi stops at the first non-digit. Null or empty text
// means no picture.
HGLOBAL PictureFromText(const char* text) {
    if (text == nullptr || *text == '\0') {
        return nullptr;
    }
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        return LoadPictureResourceById(static_cast<WORD>(std::atoi(text)));
    }
    return LoadPictureResource(text);
}

void DropPicture(WmfButtonData* data) {
    if (data->picture != nullptr) {
        DeletePicture(data->picture);
        data->picture = nullptr;
    }
}

// The coordinates are read as signed shorts because a captured mouse can be left of or above the
// button: 0xFFFB is -5, not 65531. The right and bottom edges count as outside.
bool PointInside(HWND button, LPARAM lParam) {
    RECT r{};
    GetClientRect(button, &r);
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A tool button's background: the face brush, or its own face colour.
void FillToolBackground(HWND button, WmfButtonData* data, DrawingContext* ctx, const RECT* area) {
    if (area == nullptr) {
        return;
    }
    if (HasWmfButtonStyle(button, WMFBTN_FACE)) {
        RECT r = *area;
        FillContextRect(ctx, &r, GetFaceBrush3D());
    } else {
        SetContextBackColor(ctx, data->faceColour);
        FillContextBackground(ctx, area);
    }
}

LRESULT OnCreate(HWND button, HandlerEvent* event) {
    auto* data = static_cast<WmfButtonData*>(AllocWindowData(button, sizeof(WmfButtonData)));
    if (data == nullptr) {
        return 0;
    }
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(event->lParam);
    const DWORD style = create != nullptr ? create->style : Style(button);
    const LONG childId = create != nullptr ? static_cast<LONG>(reinterpret_cast<INT_PTR>(create->hMenu)) : 0;
    data->faceColour = kWhite;
    data->frameColour = kBlack;
    // Push and toggle buttons keep 4 pixels free for the raised edge; a tool button's picture may
    // use the whole area.
    const short inset = IsRaised(KindOf(style)) ? 4 : 0;
    data->insetX = data->insetY = inset;
    // The record counts only when the child id is 0; with an id, the white, black and inset
    // defaults above stand.
    if (childId == 0 && create != nullptr && create->lpCreateParams != nullptr) {
        const auto* record = static_cast<const WmfButtonCreateRecord*>(create->lpCreateParams);
        data->faceColour = record->faceColour;
        data->frameColour = record->frameColour;
        data->insetX = record->insetX;
        data->insetY = record->insetY;
    }
    data->controlId = childId != 0 ? childId : -1;
    // The references taken on the brush and the pen here are given back in OnDestroy, so the two
    // handlers must stay paired.
    data->brush = AcquireBrush(1, data->faceColour, 0);
    if (data->brush != nullptr) {
        AddBrushReference(data->brush);
    }
    data->pen = AcquirePen(1, data->frameColour, 0);
    if (data->pen != nullptr) {
        AddPenReference(data->pen);
    }
    data->picture = PictureFromText(create != nullptr ? create->lpszName : nullptr);
    // WS_EX_TRANSPARENT has Windows paint the siblings beneath first. Push and toggle buttons rely
    // on what is already there, since OnEraseBackground draws nothing for them.
    if (KindOf(style) != WMFBTN_TOOL) {
        SetWindowLong(button, GWL_EXSTYLE, GetWindowLong(button, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
    return 1;
}

// The framework calls this slot for WM_ENDSESSION as well as WM_DESTROY, so each handle is nulled
// once released and a second call finds nothing to free.
LRESULT OnDestroy(HWND, HandlerEvent* event) {
    WmfButtonData* data = DataOf(event);
    DropPicture(data);
    if (data->brush != nullptr) {
        ReleaseBrush(data->brush);
        data->brush = nullptr;
    }
    if (data->pen != nullptr) {
        ReleasePen(data->pen);
        data->pen = nullptr;
    }
    return 1;
}

LRESULT OnEraseBackground(HWND button, HandlerEvent* event) {
    WmfButtonData* data = DataOf(event);
    DrawingContext* ctx = event->paint.context;
    if (KindOf(Style(button)) == WMFBTN_TOOL && data->brush != nullptr && ctx != nullptr) {
        FillToolBackground(button, data, ctx, event->paint.rect);
    }
    return 1;
}

LRESULT OnPaint(HWND button, HandlerEvent* event) {
    WmfButtonData* data = DataOf(event);
    DrawingContext* ctx = event->paint.context;
    if (ctx == nullptr || ctx->dc == nullptr) {
        return 1;
    }
    const DWORD style = Style(button);
    const int kind = KindOf(style);
    RECT r{};
    GetContextBounds(ctx, &r);
    // The hollow brush keeps the rectangle call from filling the interior.
    if ((style & WMFBTN_BORDER) != 0 && data->pen != nullptr) {
        SelectContextPen(ctx, data->pen);
        SelectObject(ctx->dc, GetStockObject(HOLLOW_BRUSH));
        RECT outline = r;
        DrawContextRectangle(ctx, &outline);
    }
    if (kind == WMFBTN_TOOL) {
        InflateRect(&r, -data->insetX, -data->insetY);
        FillToolBackground(button, data, ctx, event->paint.rect);
    } else if (IsRaised(kind)) {
        // Both bits are needed: a captured button whose mouse has slid off shows its unpressed
        // face. Pressed also wins over checked, so a checked toggle gives feedback while held.
        const bool pressed = (style & (WMFBTN_CAPTURED | WMFBTN_INSIDE)) == (WMFBTN_CAPTURED | WMFBTN_INSIDE);
        UINT state = kFaceUp;
        if (pressed) {
            state = kFacePressed;
        } else if (kind == WMFBTN_TOGGLE && (style & WMFBTN_CHECKED) != 0) {
            state = kFaceChecked;
        }
        // The face's content sinks one pixel when pressed.
        if (state == kFacePressed) {
            r.left += 1;
            r.top += 1;
        } else {
            r.right -= 1;
            r.bottom -= 1;
        }
        // Both branches leave the same size. With bounds of 40 by 30 and insets of 4, the face is
        // 39 by 29 either way, and the picture goes to 4,4 to 34,24 when up and 5,5 to 35,25 when
        // pressed.
        DrawButtonFace(ctx->dc, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, 0, state);
        InflateRect(&r, -data->insetX, -data->insetY);
    }
    RECT target{r.left, r.top, r.right - 1, r.bottom - 1};
    if (data->picture != nullptr && target.right > target.left && target.bottom > target.top) {
        PlayPictureInRect(ctx->dc, data->picture, &target);
    }
    // Must come after the picture, so that it is inverted too, and must cover the same rectangle
    // as InvertWmfButtonFace, which later undoes it.
    if (kind == WMFBTN_TOOL && (style & WMFBTN_CHECKED) != 0) {
        DrawInvertedRectangle(ctx, &r);
    }
    return 1;
}

LRESULT OnLeftButtonDown(HWND button, HandlerEvent* event) {
    WmfButtonData* data = DataOf(event);
    const DWORD style = Style(button);
    if ((style & WS_DISABLED) != 0) {
        return 1;
    }
    const int kind = KindOf(style);
    // Pressing a tool that is already checked changes nothing on screen but still notifies the
    // parent. A click never unchecks it; the owner does that.
    if (kind == WMFBTN_TOOL) {
        CheckWmfButton(button);
        Notify(button, data, WMFBTN_PRESSED);
    } else if (IsRaised(kind)) {
        SetWmfButtonStyleBits(button, WMFBTN_CAPTURED | WMFBTN_INSIDE);
        Repaint(button);
        CaptureMouse(button);
    }
    return 1;
}

LRESULT OnLeftButtonUp(HWND button, HandlerEvent* event) {
    WmfButtonData* data = DataOf(event);
    const DWORD style = Style(button);
    const int kind = KindOf(style);
    if ((style & WS_DISABLED) != 0 || !IsRaised(kind) || (style & WMFBTN_CAPTURED) == 0) {
        return 1;
    }
    // The bits are cleared before any redraw below, or the button would paint as pressed. The
    // local style keeps the old value, so the toggle test still sees the checked state from before
    // the click.
    ClearWmfButtonStyleBits(button, WMFBTN_CAPTURED | WMFBTN_INSIDE);
    ReleaseMouse();
    if (!PointInside(button, event->lParam)) {
        Repaint(button);  // back up, and no click
        return 1;
    }
    if (kind == WMFBTN_TOGGLE) {
        if ((style & WMFBTN_CHECKED) != 0) {
            UncheckWmfButton(button);
        } else {
            CheckWmfButton(button);
        }
    } else {
        Repaint(button);
    }
    Notify(button, data, WMFBTN_CLICKED);
    return 1;
}

LRESULT OnLeftDoubleClick(HWND button, HandlerEvent* event) {
    const DWORD style = Style(button);
    if ((style & WS_DISABLED) == 0 && KindOf(style) == WMFBTN_TOOL) {
        Notify(button, DataOf(event), WMFBTN_DOUBLE_CLICKED);
    }
    return 1;
}

// Repaints only when the mouse crosses the edge, not on every move. Leaving does not end the
// press: coming back in sinks the button again.
LRESULT OnDrag(HWND button, HandlerEvent* event) {
    const DWORD style = Style(button);
    if ((style & WMFBTN_CAPTURED) == 0) {
        return 1;
    }
    const bool inside = PointInside(button, event->lParam);
    if (inside != ((style & WMFBTN_INSIDE) != 0)) {
        if (inside) {
            SetWmfButtonStyleBits(button, WMFBTN_INSIDE);
        } else {
            ClearWmfButtonStyleBits(button, WMFBTN_INSIDE);
        }
        Repaint(button);
    }
    return 1;
}

LRESULT OnOther(HWND button, HandlerEvent* event) {
    switch (event->message) {
        case WM_ENABLE:
            Repaint(button);
            return 1;
        case BM_GETCHECK:
            // The 0 for an unchecked button also reads as "not handled" in the framework's terms.
            return HasWmfButtonStyle(button, WMFBTN_CHECKED) ? 1 : 0;
        case BM_SETCHECK:
            // Any nonzero wParam checks the button. A push button takes the bit as well, but
            // OnPaint does not show it.
            if (event->wParam != 0) {
                CheckWmfButton(button);
            } else {
                UncheckWmfButton(button);
            }
            return 1;
        default:
            return 0;
    }
}

}  // namespace

BOOL RegisterWmfButtonClass(HINSTANCE) {
    return RegisterWindowClass(kClassName, nullptr, 0, WmfButtonClassInit) ? TRUE : FALSE;
}

// The picture travels as the window text, which OnCreate turns into a picture. Null text creates
// no window, while empty text gives a button without a picture. The kind and the other WMFBTN bits
// go in style.
HWND CreateWmfButton(const char* pictureText, int id, const WmfButtonCreateRecord* record, DWORD style, int x,
                     int y, int width, int height, HWND parent) {
    if (pictureText == nullptr) {
        return nullptr;
    }
    RegisterWmfButtonClass(GetAppInstance());
    return CreateWindow(kClassName, pictureText, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetAppInstance(),
                        const_cast<WmfButtonCreateRecord*>(record));
}

void WmfButtonClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    if (table == nullptr) {
        return;
    }
    table->create = OnCreate;
    table->destroy = OnDestroy;
    table->eraseBackground = OnEraseBackground;
    table->paint = OnPaint;
    table->lButtonDown = OnLeftButtonDown;
    table->lButtonUp = OnLeftButtonUp;
    table->lButtonDblClk = OnLeftDoubleClick;
    table->mouseDrag = OnDrag;
    table->other = OnOther;
}

// The class is checked before the cast, so the public functions that start here do nothing when
// given a window of another class.
WmfButtonData* GetWmfButtonData(HWND button) {
    if (!tq::IsWindowOfClass(button, kClassName)) {
        return nullptr;
    }
    return static_cast<WmfButtonData*>(GetWindowData(button));
}

int GetWmfButtonKind(HWND button) {
    return KindOf(Style(button));
}

// Changes the bits only; the caller has to redraw.
void SetWmfButtonStyleBits(HWND button, DWORD bits) {
    SetWindowLong(button, GWL_STYLE, static_cast<LONG>(Style(button) | bits));
}

void ClearWmfButtonStyleBits(HWND button, DWORD bits) {
    SetWindowLong(button, GWL_STYLE, static_cast<LONG>(Style(button) & ~bits));
}

// True if any of the given bits is set, not all of them, which is why OnPaint compares the
// captured and inside pair itself.
BOOL HasWmfButtonStyle(HWND button, DWORD bits) {
    return (Style(button) & bits) != 0 ? TRUE : FALSE;
}

BOOL SetWmfButtonPicture(HWND button, const char* pictureText) {
    WmfButtonData* data = GetWmfButtonData(button);
    if (data == nullptr || pictureText == nullptr) {
        return FALSE;
    }
    // The old picture is freed before the new one is loaded, so it is gone even if the load yields
    // nothing. Empty text simply clears the button.
    DropPicture(data);
    data->picture = PictureFromText(pictureText);
    Repaint(button);
    return TRUE;
}

// The button takes ownership: it deletes the picture when another replaces it or the window is
// destroyed, so the caller must not. Null clears the picture.
BOOL SetWmfButtonPictureHandle(HWND button, HGLOBAL picture) {
    WmfButtonData* data = GetWmfButtonData(button);
    if (data == nullptr) {
        return FALSE;
    }
    if (picture != data->picture) {
        DropPicture(data);  // a picture handed in twice is kept, not freed under the button
    }
    data->picture = picture;
    Repaint(button);
    return TRUE;
}

// The early return on an already checked button matters for tools: they are inverted in place, and
// a second inversion would restore the unchecked look while the bit stayed set.
void CheckWmfButton(HWND button) {
    WmfButtonData* data = GetWmfButtonData(button);
    if (data == nullptr || HasWmfButtonStyle(button, WMFBTN_CHECKED)) {
        return;
    }
    SetWmfButtonStyleBits(button, WMFBTN_CHECKED);
    if (GetWmfButtonKind(button) == WMFBTN_TOOL) {
        InvertWmfButtonFace(button, data);
    } else {
        Repaint(button);
    }
}

// Mirrors CheckWmfButton: for a tool, inverting the same pixels again brings the plain face back
// without replaying the picture.
void UncheckWmfButton(HWND button) {
    WmfButtonData* data = GetWmfButtonData(button);
    if (data == nullptr || !HasWmfButtonStyle(button, WMFBTN_CHECKED)) {
        return;
    }
    ClearWmfButtonStyleBits(button, WMFBTN_CHECKED);
    if (GetWmfButtonKind(button) == WMFBTN_TOOL) {
        InvertWmfButtonFace(button, data);
    } else {
        Repaint(button);
    }
}

void InvertWmfButtonFace(HWND button, WmfButtonData* data) {
    if (data == nullptr) {
        return;
    }
    // The rectangle a repaint inverts: inverting the margins too would leave them inverted
    // after the uncheck.
    RECT r{};
    GetClientRect(button, &r);
    InflateRect(&r, -data->insetX, -data->insetY);
    DrawingContext* ctx = CreateDrawingContext(button, nullptr);
    DrawInvertedRectangle(ctx, &r);
    FreeDrawingContext(ctx);
}

// Leaves the painting to the next WM_PAINT, so several changes in a row can share one redraw.
void InvalidateWmfButton(HWND button) {
    InvalidateRect(button, nullptr, FALSE);
}
