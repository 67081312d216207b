// The three-dimensional look drawn by hand: button faces, etched and raised lines, frames and
// group boxes, and the QelFrame control that shows one of them. The brushes and pens of the
// look are made once and shared; every shape is drawn from the same few line and face
// helpers so that the look stays the same everywhere.

#include "foundation/three_d_frames.h"

#include <algorithm>
#include <cstdint>

#include "platform/user/dialog.h"

namespace {

// Button faces use these fixed colours, while lines and frames take system colours.
// CreateButtonImageMask compares strip pixels with kFace and kLight, so a strip's background must
// be exactly kFace to drop out.
constexpr COLORREF kFrame = 0x000000;
constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kShadow = 0x808080;
constexpr COLORREF kLight = 0xFFFFFF;
constexpr char kFrameClass[] = "QelFrame";

struct ButtonFaceObjects {
    HDC image = nullptr;
    HDC mask = nullptr;
    HBRUSH dither = nullptr;
};

ButtonFaceObjects g_faces;

// The brush and pens depend on mode, so a change of mode has to remake them. The mode itself
// survives Delete3DTools.
struct Tools {
    int mode = 0;
    bool made = false;
    HBRUSH face = nullptr;
    HPEN light = nullptr;
    HPEN shadow = nullptr;
};

Tools g_tools;

void MakeToolsOnce() {
    if (!g_tools.made)
        Create3DTools();
}

// The look as drawn: without the black-dark bit, and flat in the flat mode.
int EffectiveLook(int look) {
    // The bit only picks a pen, so it goes before looks are compared: 0x1100 gives 256
    // (LOOK_BUMPED) in the 3-D mode and 1024 (LOOK_FLAT) in the flat one.
    int l = look & ~LOOK_BLACK_DARK;
    if (!Get3DToolsMode() && l != LOOK_NONE)
        l = LOOK_FLAT;
    return l;
}

// Needs the caller's look, since EffectiveLook's result has lost the bit tested here. Either pen
// is shared and must not be deleted.
HPEN DarkPen(int look) {
    return (look & LOOK_BLACK_DARK) ? static_cast<HPEN>(GetStockObject(BLACK_PEN)) : GetShadowPen3D();
}

// LineTo leaves out the end pixel, so 0 to 100 draws columns 0 to 99, matching a RECT's exclusive
// right and bottom.
void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// Rectangle also fills the inside with the DC's current brush, so Draw3DFrame selects the hollow
// brush before calling this.
void Frame(HDC dc, HPEN pen, int left, int top, int right, int bottom) {
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, old);
}

// Paints `brush` where the mask is 0 and keeps the destination where it is 1 (or the
// reverse, by the raster operation).
BOOL BlitMaskWithBrush(HDC dc, int x, int y, int w, int h, HBRUSH brush, DWORD rop) {
    // The copy turns the mask's 0 bits into the DC's text colour and its 1 bits into the
    // background colour. DrawButtonFace sets these to black and white beforehand so that the
    // raster operation sees a plain mask.
    HGDIOBJ old = SelectObject(dc, brush);
    const BOOL done = BitBlt(dc, x, y, w, h, g_faces.mask, 0, 0, rop);
    SelectObject(dc, old);
    return done;
}

}  // namespace

int InitButtonFaceDrawing() {
    return CreateButtonFaceObjects() ? 1 : 0;
}

int FreeButtonFaceDrawing() {
    DeleteButtonFaceObjects();
    return 1;
}

int InitButtonFaceModule(HINSTANCE) {
    return 1;
}

// Leaves either the whole set or nothing: a partial set is deleted before a new attempt and after
// a failed one. A full set returns at once, so DrawButtonFace can call this on each drawing.
bool CreateButtonFaceObjects() {
    if (g_faces.image != nullptr && g_faces.mask != nullptr && g_faces.dither != nullptr)
        return true;
    DeleteButtonFaceObjects();
    g_faces.image = CreateCompatibleDC(nullptr);
    g_faces.mask = CreateCompatibleDC(nullptr);
    if (HBITMAP pattern = CreateDitherBitmap(kFace, kLight)) {
        g_faces.dither = CreatePatternBrush(pattern);
        // The brush has its own copy of the pattern, so the bitmap can go.
        DeleteObject(pattern);
    }
    if (g_faces.image == nullptr || g_faces.mask == nullptr || g_faces.dither == nullptr) {
        DeleteButtonFaceObjects();
        return false;
    }
    return true;
}

void DeleteButtonFaceObjects() {
    if (g_faces.image != nullptr)
        DeleteDC(g_faces.image);
    if (g_faces.mask != nullptr)
        DeleteDC(g_faces.mask);
    if (g_faces.dither != nullptr)
        DeleteObject(g_faces.dither);
    g_faces = ButtonFaceObjects{};
}

HBITMAP CreateDitherBitmap(COLORREF color0, COLORREF color1) {
    // Colour pixels rather than a one-bit bitmap, so that the pattern keeps its own colours
    // whatever text and background colours the DC has.
    auto pixel = [](COLORREF c) {
        // COLORREF has red in the low byte and a 32-bit pixel has blue there, so the two change
        // places: 0x0000FF becomes 0xFF0000.
        return static_cast<std::uint32_t>(GetRValue(c)) << 16 |
               static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
    };
    std::uint32_t bits[8 * 8];
    for (int y = 0; y < 8; ++y) {
        const unsigned row = (y % 2 == 0) ? 0xAA : 0x55;
        for (int x = 0; x < 8; ++x) {
            bits[y * 8 + x] = pixel((row & (0x80u >> x)) ? color1 : color0);
        }
    }
    return CreateBitmap(8, 8, 1, 32, bits);
}

// Fills without a brush, as the opaque background of an empty text. The DC's background colour
// stays changed; DrawButtonFace undoes that with RestoreDC.
int FillRectWithColor(HDC dc, int x, int y, int width, int height, COLORREF color) {
    if (dc == nullptr)
        return 0;
    SetBkColor(dc, color);
    const RECT r{x, y, x + width, y + height};
    return ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// Works on the shared DCs: the caller must first select the strip into g_faces.image and a one-bit
// bitmap of width x height into g_faces.mask. The mask starts as all ones, which is also the
// result for BUTTON_FACE_NO_IMAGE.
int CreateButtonImageMask(int imageIndex, int width, int height, int imageWidth, int imageHeight, int xOffset,
                          int yOffset, UINT state) {
    BOOL result = PatBlt(g_faces.mask, 0, 0, width, height, WHITENESS);
    if (state & BUTTON_FACE_NO_IMAGE)
        return result;
    // Copying colour to one bit gives 1 where a pixel equals the source DC's background colour,
    // here kFace, and 0 elsewhere. Image 2 of a strip of 16-pixel images starts at column 32.
    SetBkColor(g_faces.image, kFace);
    result = BitBlt(g_faces.mask, xOffset, yOffset, imageWidth, imageHeight, g_faces.image,
                    imageWidth * imageIndex, 0, SRCCOPY);
    // 10 is BUTTON_FACE_IMAGE with BUTTON_FACE_DITHERED. In the other states kLight pixels are
    // added as ones, leaving 0 only for the remaining colours.
    if (state != 10) {
        SetBkColor(g_faces.image, kLight);
        result = BitBlt(g_faces.mask, xOffset, yOffset, imageWidth, imageHeight, g_faces.image,
                        imageWidth * imageIndex, 0, SRCPAINT);
    }
    // 13 is down, disabled and dithered together. Combining the mask with itself shifted by one
    // pixel spreads its zeros right and down, where a disabled image has its white copy.
    if (state == 13)
        result = BitBlt(g_faces.mask, 1, 1, width - 1, height - 1, g_faces.mask, 0, 0, SRCAND);
    return result;
}

// Paints frame, face, edges, image and dither, each over the one before. A null strip is accepted
// only with BUTTON_FACE_NO_IMAGE. The strip stays the caller's and must not be selected into
// another DC meanwhile.
int DrawButtonFace(HDC dc, int x, int y, int w, int h, HBITMAP strip, int imgW, int imgH, int index,
                   UINT state) {
    if (dc == nullptr || !CreateButtonFaceObjects())
        return 0;
    if (strip == nullptr && !(state & BUTTON_FACE_NO_IMAGE))
        return 0;
    // Too small for a frame and a face.
    if (w < 3 || h < 3)
        return 0;
    const int iw = w - 2;
    const int ih = h - 2;
    const int saved = SaveDC(dc);
    HBITMAP maskBitmap = CreateBitmap(iw, ih, 1, 1, nullptr);
    if (maskBitmap == nullptr) {
        RestoreDC(dc, saved);
        return 0;
    }
    HGDIOBJ oldMask = SelectObject(g_faces.mask, maskBitmap);

    // The four sides leave out the corner pixels, which keep what was there before, so the button
    // looks slightly rounded.
    FillRectWithColor(dc, x + 1, y, iw, 1, kFrame);
    FillRectWithColor(dc, x + 1, y + h - 1, iw, 1, kFrame);
    FillRectWithColor(dc, x, y + 1, 1, ih, kFrame);
    FillRectWithColor(dc, x + w - 1, y + 1, 1, ih, kFrame);
    FillRectWithColor(dc, x + 1, y + 1, iw, ih, kFace);

    // For a 24 x 22 button and a 16 x 15 image, iw = 22 and ih = 20 give dx = 3 and dy = 1.
    // Pressed, they become 4 and 2, so the image moves one pixel right and down.
    int dx = (iw - imgW) >> 1;
    int dy = ((ih - imgH) >> 1) - 1;
    const bool large = iw > 40 || ih > 40;
    if (state & BUTTON_FACE_DOWN) {
        FillRectWithColor(dc, x + 1, y + 1, 1, ih, kShadow);
        FillRectWithColor(dc, x + 1, y + 1, iw, 1, kShadow);
        if (large) {
            FillRectWithColor(dc, x + 2, y + 2, 1, h - 3, kShadow);
            FillRectWithColor(dc, x + 2, y + 2, w - 3, 1, kShadow);
        }
        dx += 1;
        dy = (ih - imgH) >> 1;
    } else {
        // The light lines end one pixel early and leave the far corners to the shadow. The shadow
        // is two pixels thick at either size, the light only on a large button.
        FillRectWithColor(dc, x + 1, y + 1, 1, h - 3, kLight);
        FillRectWithColor(dc, x + 1, y + 1, w - 3, 1, kLight);
        if (large) {
            FillRectWithColor(dc, x + 2, y + 2, 1, h - 4, kLight);
            FillRectWithColor(dc, x + 2, y + 2, w - 4, 1, kLight);
        }
        FillRectWithColor(dc, x + iw, y + 1, 1, ih, kShadow);
        FillRectWithColor(dc, x + 1, y + ih, iw, 1, kShadow);
        FillRectWithColor(dc, x + iw - 1, y + 2, 1, h - 4, kShadow);
        FillRectWithColor(dc, x + 2, y + ih - 1, w - 4, 1, kShadow);
    }

    HGDIOBJ oldStrip = strip != nullptr ? SelectObject(g_faces.image, strip) : nullptr;
    const bool image = strip != nullptr && !(state & BUTTON_FACE_NO_IMAGE);
    if ((state & BUTTON_FACE_IMAGE) && image) {
        BitBlt(dc, x + 1 + dx, y + 1 + dy, imgW, imgH, g_faces.image, imgW * index, 0, SRCCOPY);
    }
    // A disabled image is its mask painted twice, in white one pixel right and down and then in
    // the shadow colour in place, which looks engraved. State 10 gets the shadow pass alone.
    if (((state & BUTTON_FACE_DISABLED) || state == 10) && image) {
        CreateButtonImageMask(index, iw, ih, imgW, imgH, dx, dy, 0);
        SetTextColor(dc, 0x000000);
        SetBkColor(dc, 0xFFFFFF);
        if (state & BUTTON_FACE_DISABLED) {
            HBRUSH white = CreateSolidBrush(kLight);
            BlitMaskWithBrush(dc, x + 2, y + 2, w - 4, h - 4, white, 0xB8074A);
            DeleteObject(white);
        }
        HBRUSH shadow = CreateSolidBrush(kShadow);
        BlitMaskWithBrush(dc, x + 1, y + 1, w - 4, h - 4, shadow, 0xB8074A);
        DeleteObject(shadow);
    }
    if (state & BUTTON_FACE_DITHERED) {
        // The mask is built one pixel up and left because it is drawn from (x + 2, y + 2), not
        // from the face's origin (x + 1, y + 1); the shifts cancel.
        CreateButtonImageMask(index, iw, ih, imgW, imgH, dx - 1, dy - 1, state);
        SetTextColor(dc, 0x000000);
        SetBkColor(dc, 0xFFFFFF);
        // 10 and 26 are raised states, so the dither must stop before the two shadow lines: with
        // iw = 22 it covers x + 2 to x + 20. Otherwise it reaches the last inside column, x + 22.
        const int k = (state == 10 || state == 26) ? 3 : 1;
        BlitMaskWithBrush(dc, x + 2, y + 2, iw - k, ih - k, g_faces.dither, 0xE20746);
    }

    // The bitmaps must leave the shared DCs here: the caller may select the strip elsewhere, and
    // the mask cannot be deleted while selected.
    if (oldStrip != nullptr)
        SelectObject(g_faces.image, oldStrip);
    SelectObject(g_faces.mask, oldMask);
    DeleteObject(maskBitmap);
    RestoreDC(dc, saved);
    return 1;
}

// Changes the caller's rectangle in the 3-D mode: {10, 10, 50, 30} comes back as {9, 9, 51, 31},
// so repeating the call with it draws one pixel further out.
int DrawSunkenRectFrame(HDC dc, RECT* rect) {
    if (!Get3DToolsMode() || dc == nullptr || rect == nullptr)
        return 1;
    InflateRect(rect, 1, 1);
    HPEN shadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    if (shadow == nullptr)
        return 0;
    HGDIOBJ old = SelectObject(dc, shadow);
    MoveToEx(dc, rect->left, rect->top, nullptr);
    LineTo(dc, rect->right, rect->top);
    MoveToEx(dc, rect->left, rect->top, nullptr);
    LineTo(dc, rect->left, rect->bottom);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, rect->right - 1, rect->bottom - 1, nullptr);
    LineTo(dc, rect->left - 1, rect->bottom - 1);
    MoveToEx(dc, rect->right - 1, rect->bottom - 1, nullptr);
    LineTo(dc, rect->right - 1, rect->top);
    SelectObject(dc, old);
    DeleteObject(shadow);
    return 1;
}

int Get3DToolsMode() {
    return g_tools.mode;
}

// A real change deletes and remakes the tools, so handles fetched earlier become invalid; setting
// the same mode again keeps them.
void Set3DToolsMode(int flag) {
    const int mode = flag != 0 ? 1 : 0;
    if (mode == g_tools.mode)
        return;
    g_tools.mode = mode;
    Create3DTools();
}

// Like the two pen getters, makes the tools when there are none. They stay owned here: fetch them
// for each drawing and do not delete them.
HBRUSH GetFaceBrush3D() {
    MakeToolsOnce();
    return g_tools.face;
}

HPEN GetLightPen3D() {
    MakeToolsOnce();
    return g_tools.light;
}

HPEN GetShadowPen3D() {
    MakeToolsOnce();
    return g_tools.shadow;
}

// Reads the system colours once, at this call. In the flat mode the three tools take the window
// colour, so light and shadow lines vanish on a window background.
int Create3DTools() {
    Delete3DTools();
    const bool threeD = g_tools.mode != 0;
    g_tools.face = CreateSolidBrush(GetSysColor(threeD ? COLOR_BTNFACE : COLOR_WINDOW));
    g_tools.light = CreatePen(PS_SOLID, 0, GetSysColor(threeD ? COLOR_BTNHIGHLIGHT : COLOR_WINDOW));
    g_tools.shadow = CreatePen(PS_SOLID, 0, GetSysColor(threeD ? COLOR_BTNSHADOW : COLOR_WINDOW));
    g_tools.made = true;
    return 1;
}

int Delete3DTools() {
    if (g_tools.face != nullptr)
        DeleteObject(g_tools.face);
    if (g_tools.light != nullptr)
        DeleteObject(g_tools.light);
    if (g_tools.shadow != nullptr)
        DeleteObject(g_tools.shadow);
    g_tools.face = nullptr;
    g_tools.light = nullptr;
    g_tools.shadow = nullptr;
    g_tools.made = false;
    return 1;
}

// For {0, 10, 100, 12} an etched line is dark at y = 10 and light at y = 11, a bumped one the
// reverse. Sunken, raised and flat give one black line at y = 10.
void Draw3DHorizontalLine(HWND, HDC dc, const RECT* rect, int look) {
    if (dc == nullptr || rect == nullptr)
        return;
    const int l = EffectiveLook(look);
    if (l == LOOK_NONE)
        return;
    if (l != LOOK_ETCHED && l != LOOK_BUMPED) {
        Line(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)), rect->left, rect->top, rect->right, rect->top);
        return;
    }
    HPEN dark = DarkPen(look);
    HPEN light = GetLightPen3D();
    Line(dc, l == LOOK_ETCHED ? dark : light, rect->left, rect->top, rect->right, rect->top);
    Line(dc, l == LOOK_ETCHED ? light : dark, rect->left, rect->top + 1, rect->right, rect->top + 1);
}

void Draw3DVerticalLine(HWND, HDC dc, const RECT* rect, int look) {
    if (dc == nullptr || rect == nullptr)
        return;
    const int l = EffectiveLook(look);
    if (l == LOOK_NONE)
        return;
    if (l != LOOK_ETCHED && l != LOOK_BUMPED) {
        Line(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)), rect->left, rect->top, rect->left,
             rect->bottom);
        return;
    }
    HPEN dark = DarkPen(look);
    HPEN light = GetLightPen3D();
    Line(dc, l == LOOK_ETCHED ? dark : light, rect->left, rect->top, rect->left, rect->bottom);
    Line(dc, l == LOOK_ETCHED ? light : dark, rect->left + 1, rect->top, rect->left + 1, rect->bottom);
}

void Draw3DFrame(HWND, HDC dc, const RECT* rect, int look) {
    if (dc == nullptr || rect == nullptr)
        return;
    const int l = EffectiveLook(look);
    if (l == LOOK_NONE)
        return;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    HPEN dark = DarkPen(look);
    HPEN light = GetLightPen3D();
    const RECT& r = *rect;
    if (l == LOOK_ETCHED || l == LOOK_BUMPED) {
        // Two outlines one pixel apart: in {0, 0, 100, 50} the first has its upright sides at x =
        // 0 and 98, the second at 1 and 99. The second wins where they cross.
        Frame(dc, l == LOOK_ETCHED ? dark : light, r.left, r.top, r.right - 1, r.bottom - 1);
        Frame(dc, l == LOOK_ETCHED ? light : dark, r.left + 1, r.top + 1, r.right, r.bottom);
    } else if (l == LOOK_SUNKEN || l == LOOK_RAISED) {
        HPEN first = l == LOOK_SUNKEN ? dark : light;
        HPEN second = l == LOOK_SUNKEN ? light : dark;
        // The first pair covers the top right and bottom left corner pixels; the second starts one
        // pixel in and leaves them.
        Line(dc, first, r.left, r.top, r.right, r.top);
        Line(dc, first, r.left, r.top, r.left, r.bottom);
        Line(dc, second, r.left + 1, r.bottom - 1, r.right, r.bottom - 1);
        Line(dc, second, r.right - 1, r.top + 1, r.right - 1, r.bottom);
    } else {
        Frame(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)), r.left, r.top, r.right, r.bottom);
    }
    SelectObject(dc, oldBrush);
}

void Draw3DGroupBox(HWND window, HDC dc, const RECT* rect, int look) {
    if (dc == nullptr || rect == nullptr)
        return;
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units);
    const int by = HIWORD(units);
    // The base units are the system font's character width and height. With by = 16 the caption
    // starts 2 pixels down and the frame 6, so the frame's top line runs behind the caption.
    const int captionTop = rect->top + by / 8;
    const RECT frame{rect->left, rect->top + 3 * by / 8, rect->right, rect->bottom};
    Draw3DFrame(window, dc, &frame, look & ~LOOK_BLACK_DARK);

    char text[81] = "";
    if (window == nullptr ||
        SendMessage(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)) <= 0 ||
        text[0] == '\0') {
        return;
    }
    HWND parent = GetParent(window);
    // FrameWindowProc stores no font of its own, so the parent's is used, selected before the text
    // is measured.
    HFONT font = parent != nullptr ? reinterpret_cast<HFONT>(SendMessage(parent, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    RECT measure{0, 0, 0, 0};
    DrawText(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    const int t = measure.right - measure.left;
    const int width = rect->right - rect->left;
    // With bx = 8, a 60-pixel caption fits a width of 200: the box starts at left + 8 and is 64
    // wide, the text centred. In a width of 60 it does not: the box runs from left + 4 to left +
    // 56 and cuts the text at its right.
    const bool fits = width - 2 * bx >= t;
    RECT box;
    box.left = fits ? rect->left + bx : rect->left + bx / 2;
    box.right = box.left + (fits ? t + bx / 2 : width - bx);
    box.top = captionTop;
    box.bottom = captionTop + (measure.bottom - measure.top);
    FillRect(dc, &box, GetFaceBrush3D());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &box, DT_SINGLELINE | (fits ? DT_CENTER : 0));
    SetBkMode(dc, oldMode);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}

int RegisterFrameClass(HINSTANCE instance) {
    // Registering the same class twice would fail, so an existing one counts as success.
    WNDCLASS existing{};
    if (GetClassInfo(instance, kFrameClass, &existing))
        return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = kFrameClass;
    return RegisterClass(&wc) != 0 ? 1 : 0;
}

HWND CreateFrameWindow(HINSTANCE instance, HWND parent, DWORD style, int x, int y, int width, int height) {
    // The filled frame paints its whole area; the other kinds are transparent, so that siblings
    // beneath them are painted first.
    const DWORD ex = (style & 0xF) == FRAME_KIND_FILLED_FRAME ? 0 : WS_EX_TRANSPARENT;
    return CreateWindowEx(ex, kFrameClass, "", WS_CHILD | style | WS_DISABLED, x, y, width, height, parent,
                          nullptr, instance, nullptr);
}

int PaintFrameWindow(HWND frame) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    if (dc == nullptr)
        return 1;
    RECT client;
    GetClientRect(frame, &client);
    const auto style = static_cast<DWORD>(GetWindowLong(frame, GWL_STYLE));
    // Style bits 0x0203 give look 512 (LOOK_SUNKEN) and kind 3 (FRAME_KIND_FRAME). LOOK_BLACK_DARK
    // lies outside this mask, so a style cannot ask for it.
    const int look = static_cast<int>(style & 0x0F00);
    RECT r = client;
    switch (style & 0xF) {
        case FRAME_KIND_TOP_LINE:
        case FRAME_KIND_TOP_LINE_B:
            r.bottom = r.top + 2;
            Draw3DHorizontalLine(frame, dc, &r, look);
            break;
        case FRAME_KIND_BOTTOM_LINE:
            r.top = r.bottom - 2;
            Draw3DHorizontalLine(frame, dc, &r, look);
            break;
        case FRAME_KIND_LEFT_LINE:
            r.right = r.left + 2;
            Draw3DVerticalLine(frame, dc, &r, look);
            break;
        case FRAME_KIND_FILLED_FRAME:
            FillRect(dc, &client, GetFaceBrush3D());
            Draw3DFrame(frame, dc, &client, look);
            break;
        case FRAME_KIND_FRAME:
            Draw3DFrame(frame, dc, &client, look);
            break;
        case FRAME_KIND_GROUP_BOX: {
            // The control does not erase its background, so the caption's strip is cleared first,
            // or an earlier caption would show through.
            RECT band{client.left, client.top, client.right, client.top + HIWORD(GetDialogBaseUnits())};
            FillRect(dc, &band, GetFaceBrush3D());
            Draw3DGroupBox(frame, dc, &client, look);
            break;
        }
        default:
            break;
    }
    EndPaint(frame, &ps);
    return 1;
}

LRESULT CALLBACK FrameWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE:
            // Always disabled, from the start: a frame a template draws over controls (without
            // WS_DISABLED in its style) never takes their clicks, even before it is first painted.
            SetWindowLong(window, GWL_STYLE, GetWindowLong(window, GWL_STYLE) | WS_DISABLED);
            return DefWindowProc(window, msg, wParam, lParam);
        case WM_PAINT:
            PaintFrameWindow(window);
            return 0;
        // EnableWindow has already cleared WS_DISABLED when WM_ENABLE arrives. Writing the style
        // bit puts it back without sending another WM_ENABLE.
        case WM_ENABLE:
        case WM_ERASEBKGND:
            // The control never takes input and never erases what lies under it.
            SetWindowLong(window, GWL_STYLE, GetWindowLong(window, GWL_STYLE) | WS_DISABLED);
            return 1;
        default:
            return DefWindowProc(window, msg, wParam, lParam);
    }
}
