// The drawing context: a window's, printer's or metafile's device context together with the
// pen, brush, display settings and zoom the caller chose, the primitives drawn with them, the
// inverted selection marks and the device's measures. Keeping them together lets a drawing
// routine take one argument whatever the device. Text drawing lives in context_text.cpp.

#include "foundation/drawing_context.h"

#include <algorithm>
#include <cmath>

#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/colors.h"
#include "foundation/display_metrics.h"
#include "foundation/memory_block.h"
#include "foundation/printer_state.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

// Used on the one UI thread only.
struct MarkState {
    int markHalfHeight = -1;  // of handle marks, in device units; measured on first use
};

MarkState& State() {
    static MarkState state;
    return state;
}

// Swaps the sides in the caller's own rectangle, so after a drawing call that uses this the caller
// sees it ordered.
void OrderRect(RECT* r) {
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

// The printer flag wins over the screen flag. The colour queries and density conversions use the
// display's values only when this holds.
bool IsScreen(const DrawingContext* ctx) {
    return ctx->printer == 0 && ctx->screen != 0;
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The result is cut to 16 bits, so
// the value has to lie within -32768 to 32767.
int Round16(double value) {
    return static_cast<SHORT>(std::lround(value));
}

// Makes a mark look square: three units to each side are converted to the same length vertically.
// At 96 dpi across and 72 down, 3 becomes 2.25 and so 2. The result is kept for later calls.
int MarkHalfHeight(DrawingContext* ctx) {
    if (State().markHalfHeight < 0)
        State().markHalfHeight = ConvertContextXToY(ctx, 3);
    return State().markHalfHeight;
}

}  // namespace

// A DC passed in stays the caller's to release. Without one the window's DC is fetched, and the
// context releases it when detached. Returns null when no memory is left; otherwise
// FreeDrawingContext ends the context.
DrawingContext* CreateDrawingContext(HWND window, HDC dc) {
    auto* ctx = static_cast<DrawingContext*>(AllocBlock(sizeof(DrawingContext)));
    if (ctx == nullptr)
        return nullptr;
    // Has to come before attaching, which looks at the DC already in the context to decide whether
    // to save it.
    InitDrawingContext(ctx, window);
    AttachDrawingContext(ctx, window, dc);
    return ctx;
}

namespace tq {

DrawingContext* CreatePrinterDrawingContext(HDC printerDc) {
    if (printerDc == nullptr)
        return nullptr;
    auto* ctx = static_cast<DrawingContext*>(AllocBlock(sizeof(DrawingContext)));
    if (ctx == nullptr)
        return nullptr;
    InitDrawingContext(ctx, nullptr);
    // Set before attaching, because the reset done there reads the printer flag to choose a white
    // background and to leave the display's colour mode aside.
    ctx->printer = 1;
    ctx->screen = 0;
    AttachDrawingContext(ctx, nullptr, printerDc);
    return ctx;
}

}  // namespace tq

// Overwrites every field without releasing anything, so it suits a new context, not one that still
// holds a DC, brush or fonts.
void InitDrawingContext(DrawingContext* ctx, HWND window) {
    if (ctx == nullptr)
        return;
    *ctx = DrawingContext{};
    ctx->window = window;
    ctx->zoom = 1.0f;
    ctx->color = 1;
    ctx->screen = 1;
    ctx->downward = 1;
    ctx->backColor = tq::DisplayBackColor();
}

// Makes dc the context's target, or the window's own DC when dc is null, and then puts pen, brush
// and colours back to their defaults. With neither a DC nor a window, the current DC stays and
// only the reset takes place.
int AttachDrawingContext(DrawingContext* ctx, HWND window, HDC dc) {
    if (ctx == nullptr)
        return 0;
    ctx->window = window;
    HDC attach = dc;
    DWORD owns = 0;
    if (attach == nullptr && window != nullptr) {
        attach = GetDC(window);
        owns = 1;
    }
    if (attach != nullptr) {
        // The DC in use steps aside together with its ownership flag, and DetachDrawingContext
        // brings both back. There is room for one such DC.
        if (ctx->dc != nullptr) {
            ctx->savedDc = ctx->dc;
            ctx->savedOwnsDc = ctx->ownsDc;
        }
        ctx->dc = attach;
        ctx->ownsDc = owns;
    }
    ResetDrawingContext(ctx);
    return 1;
}

// Fetches the window's DC only when it is first needed. A context that has one keeps its pen,
// brush and colours, since no reset takes place.
void EnsureContextDC(DrawingContext* ctx) {
    if (ctx != nullptr && ctx->dc == nullptr)
        AttachDrawingContext(ctx, ctx->window, nullptr);
}

// Undoes one attach: a fetched DC is released, one that was passed in is left to its owner, and
// the saved DC, if there is one, takes its place. The colours and the recorded pen and brush are
// not put back.
void DetachDrawingContext(DrawingContext* ctx) {
    if (ctx == nullptr)
        return;
    if (ctx->dc != nullptr && ctx->ownsDc)
        ReleaseDC(ctx->window, ctx->dc);
    ctx->dc = ctx->savedDc;
    ctx->ownsDc = ctx->savedOwnsDc;
    ctx->savedDc = nullptr;
    ctx->savedOwnsDc = 0;
}

void FreeDrawingContext(DrawingContext* ctx) {
    if (ctx == nullptr)
        return;
    DetachDrawingContext(ctx);
    // Detaching moves the saved DC into place and clears the saved slot, so this ends after one
    // more round at the latest.
    while (ctx->dc != nullptr)
        DetachDrawingContext(ctx);
    if (ctx->zoomedFonts != nullptr)
        DestroyZoomedFontList(ctx->zoomedFonts);
    ctx->zoomedFonts = nullptr;
    if (ctx->backBrush != nullptr)
        ReleaseBrush(ctx->backBrush);
    ctx->backBrush = nullptr;
    FreeBlock(ctx);
}

// Brings the DC and the context to a known start: opaque background, copying pen mode, text
// aligned top left, black pen and text, and a brush of the background colour. It needs no DC;
// without one the colours and the background brush are still set.
void ResetDrawingContext(DrawingContext* ctx) {
    if (ctx == nullptr)
        return;
    LoadDisplaySettings();
    if (ctx->dc != nullptr) {
        SetBkMode(ctx->dc, OPAQUE);
        SetROP2(ctx->dc, R2_COPYPEN);
        SetTextAlign(ctx->dc, TA_TOP | TA_LEFT);
    }
    // Colour is settled before any pen, brush or text colour is chosen, because those calls read
    // it. A metafile follows the export flag and a screen the display mode, while a printer keeps
    // the value it has.
    if (ctx->metafile) {
        ctx->color = GetExportColorFlag() ? 1 : 0;
    } else if (ctx->screen && !ctx->printer) {
        ctx->color = GetDisplayColorMode() ? 1 : 0;
    }
    // The pens and brushes a context picks for itself keep their reference to the end of
    // the program, so no later release of another holder can delete one still selected.
    HPEN black = AcquirePen(1, 0, 0);
    SelectContextPen(ctx, black);
    SetContextTextColor(ctx, 0);
    // Paper counts as white whatever background the display uses.
    if (ctx->printer)
        ctx->backColor = 0xFFFFFF;
    HBRUSH back = AcquireBrush(1, ctx->backColor, 0);
    SelectContextBrush(ctx, back);
    // Takes a reference of its own for backBrush, which is released when the colour changes,
    // unlike the reference held for the selected brush above.
    SetContextBackColor(ctx, ctx->backColor);
}

// Silhouette comes first and makes every pen black; after that the colour flag decides. Only a pen
// selected in colour is recorded in the context, so EndContextInvertedDrawing can return to it.
void SelectContextPen(DrawingContext* ctx, HPEN pen) {
    if (ctx == nullptr || ctx->dc == nullptr || pen == nullptr)
        return;
    if (ctx->silhouette) {
        SelectObject(ctx->dc, GetStockObject(BLACK_PEN));
    } else if (ctx->color) {
        SelectObject(ctx->dc, pen);
        ctx->pen = pen;
    } else {
        PenRecord r{};
        HGDIOBJ use = GetStockObject(BLACK_PEN);
        // Without colour a pen keeps its style and width and turns black. Style 1, or a pen that
        // cannot be described, gets the stock black pen.
        if (DescribePen(pen, &r) && r.style != 1) {
            HPEN black = AcquirePen(static_cast<int>(r.style), 0, r.width);
            if (black != nullptr)
                use = black;
        }
        SelectObject(ctx->dc, use);
    }
}

// Follows the same order as SelectContextPen, but without colour every brush becomes white, so
// filled shapes show as outlines on paper.
void SelectContextBrush(DrawingContext* ctx, HBRUSH brush) {
    if (ctx == nullptr || ctx->dc == nullptr || brush == nullptr)
        return;
    if (ctx->silhouette) {
        SelectObject(ctx->dc, GetStockObject(BLACK_BRUSH));
    } else if (ctx->color) {
        SelectObject(ctx->dc, brush);
        ctx->brush = brush;
    } else {
        SelectObject(ctx->dc, GetStockObject(WHITE_BRUSH));
    }
}

// Goes past the silhouette and colour rules of SelectContextBrush and records the black brush as
// the context's own.
void SelectContextBlackBrush(DrawingContext* ctx) {
    if (ctx == nullptr || ctx->dc == nullptr)
        return;
    HBRUSH black = AcquireBrush(1, 0, 0);
    if (black == nullptr)
        return;
    SelectObject(ctx->dc, black);
    ctx->brush = black;
}

void SetContextBackBrush(DrawingContext* ctx, HBRUSH brush) {
    if (ctx == nullptr)
        return;
    if (brush == ctx->backBrush)
        return;
    // The context takes its own reference, so the caller still has to release the one it holds.
    // The brush already in place is left alone above, which keeps the count at one per context.
    AddBrushReference(brush);
    if (ctx->backBrush != nullptr)
        ReleaseBrush(ctx->backBrush);
    ctx->backBrush = brush;
}

void SetContextTextColor(DrawingContext* ctx, DWORD color) {
    if (ctx == nullptr)
        return;
    // Without colour the text is black, and black is also what gets recorded. The colour asked for
    // is not remembered, so it has to be set again once colour is on.
    ctx->textColor = ctx->color ? color : 0;
    if (ctx->dc != nullptr)
        SetTextColor(ctx->dc, ColorToColorRef(ctx->textColor));
}

void SetContextBackColor(DrawingContext* ctx, DWORD color) {
    if (ctx == nullptr)
        return;
    // The new brush is acquired before the old one is released, so setting the same colour again
    // never leaves that brush without a holder. The background colour is used as given, even
    // without colour.
    HBRUSH brush = AcquireBrush(1, color, 0);
    if (ctx->backBrush != nullptr)
        ReleaseBrush(ctx->backBrush);
    ctx->backBrush = brush;
    ctx->backColor = color;
    if (ctx->dc != nullptr)
        SetBkColor(ctx->dc, ColorToColorRef(color));
}

void SetContextBackMode(DrawingContext* ctx, int mode) {
    if (ctx != nullptr && ctx->dc != nullptr)
        SetBkMode(ctx->dc, mode);
}

void SetContextDrawMode(DrawingContext* ctx, int rop2) {
    if (ctx != nullptr && ctx->dc != nullptr)
        SetROP2(ctx->dc, rop2);
}

// The same zoom again changes nothing and keeps the fonts. A new zoom drops those made for the old
// one.
void SetContextZoom(DrawingContext* ctx, float zoom) {
    if (ctx == nullptr || ctx->zoom == zoom)
        return;
    ctx->zoom = zoom;
    DeleteFontList(ctx->zoomedFonts);
}

void BeginContextInvertedDrawing(DrawingContext* ctx) {
    if (ctx == nullptr || ctx->dc == nullptr)
        return;
    // R2_NOT flips the pixels under the shape whatever the pen's colour, so drawing the same shape
    // a second time restores them.
    SetROP2(ctx->dc, R2_NOT);
    HPEN pen = AcquirePen(1, 0, 0);
    HBRUSH brush = AcquireBrush(1, 0xFFFFFF, 0);
    // Selected directly rather than through SelectContextPen and SelectContextBrush, so the
    // context's recorded pen and brush stay intact for EndContextInvertedDrawing.
    if (pen != nullptr)
        SelectObject(ctx->dc, pen);
    if (brush != nullptr)
        SelectObject(ctx->dc, brush);
}

void EndContextInvertedDrawing(DrawingContext* ctx) {
    if (ctx == nullptr || ctx->dc == nullptr)
        return;
    // Returns to plain copying, not to the mode in force before; a mode set with
    // SetContextDrawMode has to be set again.
    SetROP2(ctx->dc, R2_COPYPEN);
    // Goes through SelectContextPen, so the silhouette and colour rules apply to the restored pen
    // as well.
    if (ctx->pen != nullptr)
        SelectContextPen(ctx, ctx->pen);
    if (ctx->brush != nullptr)
        SelectContextBrush(ctx, ctx->brush);
}

void FillContextRect(DrawingContext* ctx, RECT* rect, HBRUSH brush) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || brush == nullptr)
        return;
    // The rectangle may come with its corners in any order, as from a mouse drag. The brush is
    // used as given, without the silhouette or colour rules.
    OrderRect(rect);
    FillRect(ctx->dc, rect, brush);
}

void FillContextBackground(DrawingContext* ctx, const RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || ctx->backBrush == nullptr)
        return;
    // The rectangle is const and is not put in order, so the caller passes it ordered.
    FillRect(ctx->dc, rect, ctx->backBrush);
}

void MoveContextPenTo(DrawingContext* ctx, const POINT* pt) {
    if (ctx == nullptr || ctx->dc == nullptr || pt == nullptr)
        return;
    MoveToEx(ctx->dc, pt->x, pt->y, nullptr);
}

void DrawContextLine(DrawingContext* ctx, const POINT* from, const POINT* to) {
    if (ctx == nullptr || ctx->dc == nullptr || from == nullptr || to == nullptr)
        return;
    MoveToEx(ctx->dc, from->x, from->y, nullptr);
    // LineTo leaves out the last pixel, the one at "to", and moves the current position there, so
    // a following line can carry on from it.
    LineTo(ctx->dc, to->x, to->y);
}

void DrawContextRectangle(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    // Ordering comes first and changes the caller's rectangle. The outline uses the selected pen
    // and the inside the selected brush.
    OrderRect(rect);
    Rectangle(ctx->dc, rect->left, rect->top, rect->right, rect->bottom);
}

void DrawContextEllipse(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    OrderRect(rect);
    Ellipse(ctx->dc, rect->left, rect->top, rect->right, rect->bottom);
}

// The corner sizes count without their sign. Both are used when given; when one is 0 it is derived
// from the other so that the corner looks round on a device with unequal densities. When both are
// 0 they come from the rectangle.
void DrawContextRoundRect(DrawingContext* ctx, RECT* rect, int cornerWidth, int cornerHeight) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    OrderRect(rect);
    int w = std::abs(cornerWidth);
    int h = std::abs(cornerHeight);
    if (w == 0 && h == 0) {
        // A quarter of the shorter side sets the corner. For 0,0 to 99,39 the quarters are 25 and
        // 10; 10 is the smaller, so w becomes 10 converted to horizontal units, which is again 10
        // at equal densities.
        w = (rect->right - rect->left + 1) / 4;
        h = (rect->bottom - rect->top + 1) / 4;
        if (h < w) {
            w = ConvertContextYToX(ctx, h);
        } else {
            h = ConvertContextXToY(ctx, w);
        }
    } else if (w == 0) {
        w = ConvertContextYToX(ctx, h);
    } else if (h == 0) {
        h = ConvertContextXToY(ctx, w);
    }
    // A rectangle under four units on its shorter side gives a quarter of 0 and is drawn with
    // square corners.
    if (w != 0 && h != 0) {
        RoundRect(ctx->dc, rect->left, rect->top, rect->right, rect->bottom, w, h);
    } else {
        Rectangle(ctx->dc, rect->left, rect->top, rect->right, rect->bottom);
    }
}

// Takes the rectangle as it is, without ordering it, and may move the caller's end point by one
// unit.
void DrawContextArc(DrawingContext* ctx, RECT* rect, const POINT* start, POINT* end) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || start == nullptr || end == nullptr)
        return;
    // An end point on the start radial would close the arc into a full circle.
    if (end->x == rect->left) {
        // The step leads away from the rectangle's top: with top at 10, an end at y 30 moves to
        // 31, and one at y 10 or above moves up by one.
        end->y += end->y <= rect->top ? -1 : 1;
    } else if (end->y == rect->top) {
        end->x += end->x <= rect->left ? -1 : 1;
    }
    // A box of three units or less in either direction is too small for a curve and gets a
    // straight line from start to end.
    if (std::abs(rect->right - rect->left) > 3 && std::abs(rect->bottom - rect->top) > 3) {
        Arc(ctx->dc, rect->left, rect->top, rect->right, rect->bottom, start->x, start->y, end->x, end->y);
    } else {
        MoveToEx(ctx->dc, start->x, start->y, nullptr);
        LineTo(ctx->dc, end->x, end->y);
    }
}

// Closes the arc with a straight line and fills it with the selected brush. Unlike DrawContextArc
// it orders the rectangle and leaves both points alone.
void DrawContextChord(DrawingContext* ctx, RECT* rect, const POINT* start, const POINT* end) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr || start == nullptr || end == nullptr)
        return;
    OrderRect(rect);
    Chord(ctx->dc, rect->left, rect->top, rect->right, rect->bottom, start->x, start->y, end->x, end->y);
}

void DrawContextPolyline(DrawingContext* ctx, const POINT* points, int count) {
    if (ctx == nullptr || ctx->dc == nullptr || points == nullptr || count <= 0)
        return;
    // The count is passed on as 16 bits, so a single call takes up to 32767 points. The line is
    // not closed.
    Polyline(ctx->dc, points, static_cast<SHORT>(count));
}

void DrawContextPolygon(DrawingContext* ctx, const POINT* points, int count) {
    if (ctx == nullptr || ctx->dc == nullptr || points == nullptr || count <= 0)
        return;
    // The last point is joined to the first and the inside is filled by the DC's fill mode. The
    // 16-bit limit on the count applies here too.
    Polygon(ctx->dc, points, static_cast<SHORT>(count));
}

void DrawContextBitmap(DrawingContext* ctx, HBITMAP bitmap, HPALETTE palette, const RECT* dest,
                       const RECT* clip, int stretch) {
    // Nothing is drawn into a metafile context, so pictures have to reach a metafile by another
    // way.
    if (ctx == nullptr || ctx->metafile)
        return;
    BlitBitmapWithPalette(ctx->window, ctx->dc, bitmap, palette, dest, clip, stretch, ctx->printer ? 1 : 0);
}

// Calling this twice with the same points draws the line and then removes it, so nothing
// underneath has to be saved. The caller keeps track of whether the line is showing.
void DrawContextInvertedLine(DrawingContext* ctx, const POINT* from, const POINT* to) {
    if (ctx == nullptr || from == nullptr || to == nullptr)
        return;
    BeginContextInvertedDrawing(ctx);
    DrawContextLine(ctx, from, to);
    EndContextInvertedDrawing(ctx);
}

// The inside is inverted along with the border, since a solid brush is selected.
// DrawInvertedRectangleOutline leaves the inside alone.
void DrawInvertedRectangle(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || rect == nullptr)
        return;
    BeginContextInvertedDrawing(ctx);
    DrawContextRectangle(ctx, rect);
    EndContextInvertedDrawing(ctx);
}

void DrawInvertedRectangleOutline(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    BeginContextInvertedDrawing(ctx);
    // Has to follow the call above, which selects a solid brush of its own. The hollow one keeps
    // the inside untouched, and ending the inverted drawing puts the context's brush back.
    SelectObject(ctx->dc, GetStockObject(HOLLOW_BRUSH));
    DrawContextRectangle(ctx, rect);
    EndContextInvertedDrawing(ctx);
}

void DrawInvertedEllipseOutline(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    BeginContextInvertedDrawing(ctx);
    SelectObject(ctx->dc, GetStockObject(HOLLOW_BRUSH));
    DrawContextEllipse(ctx, rect);
    EndContextInvertedDrawing(ctx);
}

void DrawInvertedRoundRectOutline(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || ctx->dc == nullptr || rect == nullptr)
        return;
    BeginContextInvertedDrawing(ctx);
    SelectObject(ctx->dc, GetStockObject(HOLLOW_BRUSH));
    // With 0 for both corner sizes they are worked out from the rectangle, so a second call with
    // the same rectangle hits the same pixels and removes the outline.
    DrawContextRoundRect(ctx, rect, 0, 0);
    EndContextInvertedDrawing(ctx);
}

void DrawInvertedPolyline(DrawingContext* ctx, const POINT* points, int count) {
    if (ctx == nullptr || points == nullptr || count <= 0)
        return;
    BeginContextInvertedDrawing(ctx);
    DrawContextPolyline(ctx, points, count);
    EndContextInvertedDrawing(ctx);
}

// Gives the area a mark covers, for drawing it or for testing whether a click falls on it. A null
// centre stands for the origin. With centre 100,50 and a half height of 3 the result is 97,47 to
// 103,53.
void GetContextHandleMarkRect(DrawingContext* ctx, RECT* out, const POINT* centre) {
    if (ctx == nullptr || out == nullptr)
        return;
    const int half = MarkHalfHeight(ctx);
    const LONG x = centre != nullptr ? centre->x : 0;
    const LONG y = centre != nullptr ? centre->y : 0;
    *out = RECT{x - 3, y - half, x + 3, y + half};
}

// With invert set, the mark flips the pixels beneath it and a second call takes it away. Otherwise
// it is painted with the context's own pen and brush and stays.
void DrawContextHandleMark(DrawingContext* ctx, const POINT* centre, int invert) {
    if (ctx == nullptr || centre == nullptr)
        return;
    RECT r;
    GetContextHandleMarkRect(ctx, &r, centre);
    if (invert) {
        DrawInvertedRectangle(ctx, &r);
    } else {
        DrawContextRectangle(ctx, &r);
    }
}

void DrawContextSegmentEndMarks(DrawingContext* ctx, const POINT* a, const POINT* b) {
    if (ctx == nullptr || a == nullptr || b == nullptr)
        return;
    DrawContextHandleMark(ctx, a, 1);
    DrawContextHandleMark(ctx, b, 1);
}

void DrawContextRectHandleMarks(DrawingContext* ctx, RECT* rect) {
    if (ctx == nullptr || rect == nullptr)
        return;
    OrderRect(rect);
    // The middles come from whole-number division, so sides at 0 and 101 put the middle mark at
    // 50.
    const LONG mx = (rect->left + rect->right) / 2;
    const LONG my = (rect->top + rect->bottom) / 2;
    // Clockwise from the top left, corners and side middles in turn.
    const POINT marks[8] = {
        {rect->left, rect->top},     {mx, rect->top},    {rect->right, rect->top},   {rect->right, my},
        {rect->right, rect->bottom}, {mx, rect->bottom}, {rect->left, rect->bottom}, {rect->left, my}};
    for (const POINT& p : marks)
        DrawContextHandleMark(ctx, &p, 1);
}

void DrawContextPointMarks(DrawingContext* ctx, const POINT* points, int count) {
    if (ctx == nullptr || points == nullptr || count <= 0)
        return;
    // The marks are inverted, so two equal points in the list cancel each other out.
    for (int i = 0; i < count; ++i)
        DrawContextHandleMark(ctx, &points[i], 1);
}

int IsPointInContextPolygon(DrawingContext* ctx, const POINT* points, int count, const POINT* pt) {
    if (ctx == nullptr || ctx->dc == nullptr || points == nullptr || count <= 0 || pt == nullptr)
        return 0;
    // Uses the DC's own fill mode, so for a polygon that crosses itself the test agrees with the
    // area that DrawContextPolygon fills.
    HRGN rgn = CreatePolygonRgn(points, count, GetPolyFillMode(ctx->dc));
    if (rgn == nullptr)
        return 0;
    const int inside = PtInRegion(rgn, pt->x, pt->y) ? 1 : 0;
    // The region belongs to this call and would stay allocated otherwise.
    DeleteObject(rgn);
    return inside;
}

// A printer gives its printable area and a screen context the window's client area. In other
// contexts out keeps what the caller put there.
int GetContextBounds(DrawingContext* ctx, RECT* out) {
    if (ctx == nullptr || out == nullptr)
        return 0;
    if (ctx->printer) {
        GetPrintableRectDevice(out);
    } else if (ctx->screen && ctx->window != nullptr) {
        GetClientRect(ctx->window, out);
    }
    return 1;
}

// TRUE has the background erased as well when the window is next painted; nothing is drawn here.
void InvalidateContextWindow(DrawingContext* ctx) {
    if (ctx != nullptr && ctx->window != nullptr)
        InvalidateRect(ctx->window, nullptr, TRUE);
}

void InvalidateContextRect(DrawingContext* ctx, const RECT* rect) {
    // A null rectangle does nothing here, although InvalidateRect itself would take it as the
    // whole window.
    if (ctx != nullptr && ctx->window != nullptr && rect != nullptr)
        InvalidateRect(ctx->window, rect, TRUE);
}

void GetContextClipBox(DrawingContext* ctx, RECT* out) {
    if (ctx != nullptr && ctx->dc != nullptr && out != nullptr)
        GetClipBox(ctx->dc, out);
}

void ClearContextClip(DrawingContext* ctx) {
    // A null region removes the clipping, so drawing reaches the whole DC again.
    if (ctx != nullptr && ctx->dc != nullptr)
        SelectClipRgn(ctx->dc, nullptr);
}

// Printer measures come from the printer's own device context.
int GetContextWidthMm(DrawingContext* ctx) {
    // Contexts that cannot be measured give 1 rather than 0, so that a caller can divide by the
    // result.
    if (ctx == nullptr)
        return 1;
    if (ctx->printer)
        return ctx->dc != nullptr ? GetDeviceCaps(ctx->dc, HORZSIZE) : 1;
    return ctx->screen ? GetDisplayWidthMm() : 1;
}

int GetContextHeightMm(DrawingContext* ctx) {
    if (ctx == nullptr)
        return 1;
    if (ctx->printer)
        return ctx->dc != nullptr ? GetDeviceCaps(ctx->dc, VERTSIZE) : 1;
    return ctx->screen ? GetDisplayHeightMm() : 1;
}

int GetContextWidthDots(DrawingContext* ctx) {
    if (ctx == nullptr)
        return 1;
    // For a printer this is the whole sheet including the margins it cannot print on, while
    // GetContextWidthMm covers the printable width only.
    if (ctx->printer)
        return ctx->dc != nullptr ? GetDeviceCaps(ctx->dc, PHYSICALWIDTH) : 1;
    return ctx->screen ? GetDisplayWidthPixels() : 1;
}

int GetContextHeightDots(DrawingContext* ctx) {
    if (ctx == nullptr)
        return 1;
    // The full sheet height, as with the width above.
    if (ctx->printer)
        return ctx->dc != nullptr ? GetDeviceCaps(ctx->dc, PHYSICALHEIGHT) : 1;
    return ctx->screen ? GetDisplayHeightPixels() : 1;
}

// A printer answers from its own DC and a screen from the stored display metrics. Where neither
// applies, 72 dots per inch makes one dot equal one point.
float GetContextDpiX(DrawingContext* ctx) {
    if (ctx == nullptr)
        return 72.0f;
    if (ctx->printer)
        return ctx->dc != nullptr ? static_cast<float>(GetDeviceCaps(ctx->dc, LOGPIXELSX)) : 72.0f;
    return ctx->screen ? GetDisplayDpiX() : 72.0f;
}

float GetContextDpiY(DrawingContext* ctx) {
    if (ctx == nullptr)
        return 72.0f;
    if (ctx->printer)
        return ctx->dc != nullptr ? static_cast<float>(GetDeviceCaps(ctx->dc, LOGPIXELSY)) : 72.0f;
    return ctx->screen ? GetDisplayDpiY() : 72.0f;
}

// Speaks about the display only; a printer context gives 0 even if the printer can print in
// colour.
int IsContextColorDisplay(DrawingContext* ctx) {
    return ctx != nullptr && IsScreen(ctx) ? IsColorDisplay() : 0;
}

// Anything but a screen counts as one plane of one bit, here and in GetContextBitsPerPixel.
int GetContextPlanes(DrawingContext* ctx) {
    return ctx != nullptr && IsScreen(ctx) ? GetDisplayPlanes() : 1;
}

int GetContextBitsPerPixel(DrawingContext* ctx) {
    return ctx != nullptr && IsScreen(ctx) ? GetDisplayBitsPerPixel() : 1;
}

// Turns a vertical distance into the horizontal one of equal physical length: at 96 dpi across and
// 72 down, 30 becomes 40. Printer contexts get the value back unchanged.
int ConvertContextYToX(DrawingContext* ctx, int value) {
    // A density of 0 means the display could not be measured; the value then passes through
    // instead of being divided by zero.
    if (ctx == nullptr || !IsScreen(ctx) || GetDisplayDpiY() <= 0)
        return value;
    return Round16(static_cast<double>(value) * GetDisplayDpiX() / GetDisplayDpiY());
}

// The reverse of ConvertContextYToX, apart from rounding: at 96 dpi across and 72 down, 40 becomes
// 30, but 5 becomes 4 (from 3.75) and converts back to 5 (from 5.33).
int ConvertContextXToY(DrawingContext* ctx, int value) {
    if (ctx == nullptr || !IsScreen(ctx) || GetDisplayDpiX() <= 0)
        return value;
    return Round16(static_cast<double>(value) * GetDisplayDpiY() / GetDisplayDpiX());
}
