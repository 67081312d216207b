/*
 * Maps logical units, 7200 to the inch, to device pixels and back, and passes drawing state on to
 * the port's context. SetViewOrigin measures the device and sizes logicalWindow to match;
 * RebuildViewMatrices then derives toDevice and toLogical from that window, the zoom and
 * deviceRect. Code that changes one of these must rebuild, or the matrices go stale. The matrix
 * functions return the out pointer even when a missing argument made them do nothing, so that
 * result is no sign of success.
 */
#include "diagram/views/view_port.h"

#include <cmath>

#include "foundation/colors.h"
#include "foundation/context_text.h"
#include "foundation/memory_block.h"

namespace {

// Computed in double, narrowed to float, rounded half away from zero.
LONG Round(double value) {
    return RoundFloatToLong(static_cast<float>(value));
}

LONG CentreOf(LONG a, LONG b) {
    // The sum is taken in 64 bits so that large coordinates cannot overflow. The shift rounds
    // down, also below zero: -3 and 0 give -2.
    return static_cast<LONG>((static_cast<long long>(a) + b) >> 1);
}

constexpr float kPi = 3.1415927f;

Matrix2x3* SetRotationRadians(Matrix2x3* out, const POINT* centre, float theta) {
    const float cx = centre != nullptr ? static_cast<float>(centre->x) : 0.0f;
    const float cy = centre != nullptr ? static_cast<float>(centre->y) : 0.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    // The last two terms keep the centre in place. A quarter turn about (10, 0) has tx 10 and ty
    // -10, so (10, 0) stays and (20, 0) goes to (10, 10).
    return SetMatrix(out, c, s, -s, c, cx - cx * c + cy * s, cy - cx * s - cy * c);
}

// The angle of p about the centre, in radians.
float AngleAbout(const POINT& centre, const POINT& p) {
    // A point straight above or below the centre would divide by zero. The arctangent covers only
    // the right half of the circle, so points on the left get half a turn added. Results may
    // differ by a full turn, which the sine and cosine do not notice.
    if (p.x == centre.x)
        return p.y < centre.y ? 4.71238905f : 1.57079635f;
    const float angle = std::atan(static_cast<float>(p.y - centre.y) / static_cast<float>(p.x - centre.x));
    return p.x < centre.x ? angle + kPi : angle;
}

constexpr int kStackDepth = 9;
// One stack for the whole process, not one per view port. stackDepth is both the number of entries
// and the next free slot.
struct ViewPortState {
    Matrix2x3 stack[kStackDepth];
    SHORT stackDepth = 0;
};

ViewPortState& State() {
    static ViewPortState state;
    return state;
}

}  // namespace

// --- life cycle ---------------------------------------------------------------------

ViewPort* CreateViewPort(HWND window, const DrawingContext* copy) {
    // The block is plain memory, so it is given default values before use. It must go back through
    // FreeBlock, not delete.
    auto* view = static_cast<ViewPort*>(AllocBlock(sizeof(ViewPort)));
    if (view == nullptr)
        return nullptr;
    *view = ViewPort{};
    if (!InitViewPort(view, window, copy)) {
        FreeBlock(view);
        return nullptr;
    }
    return view;
}

int InitViewPort(ViewPort* view, HWND window, const DrawingContext* copy) {
    if (view == nullptr)
        return 0;
    view->window = window;
    // A context passed in is taken over as it stands, with no set-up for the window; otherwise a
    // new one is prepared.
    if (copy != nullptr) {
        view->context = *copy;
    } else {
        InitDrawingContext(&view->context, window);
    }
    return ResetViewPort(view);
}

// Needs a context that is already set up, because SetViewOrigin measures it at the end. The window
// and the context themselves are left alone.
int ResetViewPort(ViewPort* view) {
    if (view == nullptr)
        return 0;
    view->ownerWindow = nullptr;
    view->zoom = 3200.0f;
    ClearLogRect(&view->logicalWindow);
    ClearLogRect(&view->deviceRect);
    SetIdentityMatrix(&view->toDevice);
    SetIdentityMatrix(&view->toLogical);
    SetViewOrigin(view, nullptr);
    return 1;
}

// Only for ports from CreateViewPort, since it frees the block itself; a port embedded in another
// structure, as in ViewData, must not come here.
void DeleteViewPort(ViewPort* view) {
    if (view == nullptr)
        return;
    DetachDrawingContext(&view->context);
    if (view->context.zoomedFonts != nullptr)
        DestroyZoomedFontList(view->context.zoomedFonts);
    view->context.zoomedFonts = nullptr;
    FreeBlock(view);
}

// --- geometry -----------------------------------------------------------------------

int UpdateViewDeviceRect(ViewPort* view) {
    if (view == nullptr)
        return 0;
    RECT bounds{0, 0, 0, 0};
    GetContextBounds(&view->context, &bounds);
    SetLogRect(&view->deviceRect, bounds.left, bounds.top, bounds.right, bounds.bottom);
    return 1;
}

int SetViewOrigin(ViewPort* view, const POINT* origin) {
    if (view == nullptr)
        return 0;
    UpdateViewDeviceRect(view);
    // The swap turns the sign of the signed height, and with it the vertical scale of both
    // matrices. UpdateViewDeviceRect alone stores the rectangle unswapped, so a rebuild for a
    // downward context has to come through here.
    if (view->context.downward)
        SwapLogRectTopBottom(&view->deviceRect);
    const LONG width = GetLogRectWidth(&view->deviceRect);
    const LONG height = GetLogRectHeight(&view->deviceRect);
    const float dpiX = GetContextDpiX(&view->context);
    const float dpiY = GetContextDpiY(&view->context);
    // The window's size at zoom 3200: 960 pixels at 96 dpi give 72000 units. The product is formed
    // in double because a 32-bit LONG would overflow beyond about 298000 pixels.
    const LONG logicalWidth =
        static_cast<LONG>(static_cast<float>(static_cast<double>(width) * 7200) / dpiX + 0.5f);
    const LONG logicalHeight =
        static_cast<LONG>(static_cast<float>(static_cast<double>(height) * 7200) / dpiY + 0.5f);
    const POINT centre = origin != nullptr ? *origin : POINT{0, 0};
    // The centre goes first, because the two size calls keep whatever centre they find.
    MoveLogRectCentreTo(&view->logicalWindow, &centre);
    SetLogRectWidthAboutCentre(&view->logicalWindow, logicalWidth);
    SetLogRectHeightAboutCentre(&view->logicalWindow, logicalHeight);
    return RebuildViewMatrices(view);
}

// logicalWindow keeps its size for zoom 3200, and the zoom is applied to a copy about the centre.
// At 6400 the visible part is twice as wide and high, so things look half as large. The context's
// own zoom is not touched here; that is the work of ApplyViewZoomToContext.
int RebuildViewMatrices(ViewPort* view) {
    if (view == nullptr)
        return 0;
    LogRect visible = view->logicalWindow;
    if (view->zoom != 3200.0f) {
        POINT centre;
        GetLogRectCentre(&centre, &view->logicalWindow);
        Matrix2x3 scale;
        const float factor = view->zoom / 3200.0f;
        SetScaleAboutPointMatrix(&scale, &centre, factor, factor);
        // The result is still in logical units; the function applies whatever matrix it is given.
        TransformRectToDevice(&visible, &view->logicalWindow, &scale);
    }
    // Both matrices come from the same two rectangles, so each undoes the other apart from
    // rounding. Neither rectangle may have a width or height of 0, as each serves once as divisor.
    SetRectToRectMatrix(&view->toDevice, &visible, &view->deviceRect);
    SetRectToRectMatrix(&view->toLogical, &view->deviceRect, &visible);
    return 1;
}

void ApplyViewZoomToContext(ViewPort* view) {
    if (view == nullptr)
        return;
    // The context counts the other way round, as magnification: a zoom of 6400 becomes 0.5.
    SetContextZoom(&view->context, view->zoom == 3200.0f ? 1.0f : 3200.0f / view->zoom);
}

// --- matrices -----------------------------------------------------------------------

Matrix2x3* SetMatrix(Matrix2x3* out, float a, float b, float c, float d, float tx, float ty) {
    // The order fixes the meaning: the new x is a*x + c*y + tx and the new y is b*x + d*y + ty.
    if (out != nullptr)
        *out = Matrix2x3{a, b, c, d, tx, ty};
    return out;
}

Matrix2x3* SetIdentityMatrix(Matrix2x3* out) {
    return SetMatrix(out, 1, 0, 0, 1, 0, 0);
}

Matrix2x3* SetTranslationBetweenPointsMatrix(Matrix2x3* out, const POINT* from, const POINT* to) {
    if (from == nullptr || to == nullptr)
        return out;
    return SetMatrix(out, 1, 0, 0, 1, static_cast<float>(to->x - from->x),
                     static_cast<float>(to->y - from->y));
}

Matrix2x3* SetRectToRectMatrix(Matrix2x3* out, const LogRect* from, const LogRect* to) {
    if (out == nullptr || from == nullptr || to == nullptr)
        return out;
    // Signed sizes let a swapped rectangle give a negative scale, which is a flip. Mapping y from
    // -100..100 to 200..0 gives a scale of -1 and a shift of 100, so -100 lands on 200.
    const float a =
        static_cast<float>(GetLogRectSignedWidth(to)) / static_cast<float>(GetLogRectSignedWidth(from));
    const float d =
        static_cast<float>(GetLogRectSignedHeight(to)) / static_cast<float>(GetLogRectSignedHeight(from));
    // The shift carries centre to centre.
    const float tx =
        static_cast<float>(CentreOf(to->x1, to->x2)) - static_cast<float>(CentreOf(from->x1, from->x2)) * a;
    const float ty =
        static_cast<float>(CentreOf(to->y1, to->y2)) - static_cast<float>(CentreOf(from->y1, from->y2)) * d;
    return SetMatrix(out, a, 0, 0, d, tx, ty);
}

// The shift holds the centre still: with centre 100 and factor 2 it is -100, so 100 stays and 110
// goes to 120. Without a centre the scaling is about the origin.
Matrix2x3* SetScaleAboutPointMatrix(Matrix2x3* out, const POINT* centre, float sx, float sy) {
    const float cx = centre != nullptr ? static_cast<float>(centre->x) : 0.0f;
    const float cy = centre != nullptr ? static_cast<float>(centre->y) : 0.0f;
    return SetMatrix(out, sx, 0, 0, sy, (1 - sx) * cx, (1 - sy) * cy);
}

Matrix2x3* SetRotationMatrix(Matrix2x3* out, const POINT* centre, float degrees) {
    return SetRotationRadians(out, centre, degrees * kPi / 180.0f);
}

Matrix2x3* SetRotationBetweenPointsMatrix(Matrix2x3* out, const POINT* centre, const POINT* from,
                                          const POINT* to) {
    if (centre == nullptr || from == nullptr || to == nullptr)
        return out;
    // Only the directions from the centre count; the distances of the two points have no effect.
    return SetRotationRadians(out, centre, AngleAbout(*centre, *to) - AngleAbout(*centre, *from));
}

// Mirrors about the line y0: with y0 at 100, 130 goes to 70.
Matrix2x3* SetVerticalFlipMatrix(Matrix2x3* out, LONG y0) {
    return SetMatrix(out, 1, 0, 0, -1, 0, 2.0f * static_cast<float>(y0));
}

Matrix2x3* SetHorizontalFlipMatrix(Matrix2x3* out, LONG x0) {
    return SetMatrix(out, -1, 0, 0, 1, 2.0f * static_cast<float>(x0), 0);
}

Matrix2x3* CopyMatrix(Matrix2x3* out, const Matrix2x3* matrix) {
    if (out != nullptr && matrix != nullptr)
        *out = *matrix;
    return out;
}

Matrix2x3* MultiplyMatrices(Matrix2x3* out, const Matrix2x3* first, const Matrix2x3* second) {
    if (out == nullptr || first == nullptr || second == nullptr)
        return out;
    // The result applies first and then second, so the order matters: a shift by 10 followed by a
    // scale of 2 has a tx of 20. The copies let out be one of the inputs.
    const Matrix2x3 m1 = *first, m2 = *second;
    return SetMatrix(out, m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d, m1.c * m2.a + m1.d * m2.c,
                     m1.c * m2.b + m1.d * m2.d, m1.tx * m2.a + m1.ty * m2.c + m2.tx,
                     m1.tx * m2.b + m1.ty * m2.d + m2.ty);
}

int OffsetMatrix(Matrix2x3* matrix, float dx, float dy) {
    if (matrix == nullptr)
        return 0;
    // The offset is added after the mapping, so it is in the units of the matrix's output, pixels
    // for toDevice.
    matrix->tx += dx;
    matrix->ty += dy;
    return 1;
}

// A full stack of nine refuses the matrix and gives 0. The caller must then leave out the matching
// pop, which would take someone else's entry.
int PushMatrix(const Matrix2x3* matrix) {
    if (matrix == nullptr || State().stackDepth >= kStackDepth)
        return 0;
    State().stack[State().stackDepth++] = *matrix;
    return 1;
}

// Gives 0 and leaves out as it was when the stack is empty.
int PopMatrix(Matrix2x3* out) {
    if (out == nullptr || State().stackDepth == 0)
        return 0;
    *out = State().stack[--State().stackDepth];
    return 1;
}

// --- applying a matrix --------------------------------------------------------------

POINT* TransformPointToDevice(POINT* out, const POINT* point, const Matrix2x3* matrix) {
    if (out == nullptr || point == nullptr || matrix == nullptr)
        return out;
    // The coordinates are read before anything is written, so out and point may be the same. The
    // direction depends on the matrix alone: toLogical leads back from pixels.
    const double x = point->x, y = point->y;
    const LONG nx = Round(x * matrix->a + y * matrix->c + matrix->tx);
    const LONG ny = Round(x * matrix->b + y * matrix->d + matrix->ty);
    *out = POINT{nx, ny};
    return out;
}

// Converts just two opposite corners, which suits scaling, shifting and flipping; after a rotation
// the result is not the bounding box. A flip leaves the corners in reversed order, so callers that
// need them sorted must normalize.
LogRect* TransformRectToDevice(LogRect* out, const LogRect* rect, const Matrix2x3* matrix) {
    if (out == nullptr || rect == nullptr || matrix == nullptr)
        return out;
    POINT first{rect->x1, rect->y1}, second{rect->x2, rect->y2};
    TransformPointToDevice(&first, &first, matrix);
    TransformPointToDevice(&second, &second, matrix);
    *out = LogRect{first.x, first.y, second.x, second.y};
    return out;
}

// Leaves out the shift, so it is for sizes and distances rather than positions.
POINT* TransformVector(POINT* out, const POINT* vector, const Matrix2x3* matrix) {
    if (out == nullptr || vector == nullptr || matrix == nullptr)
        return out;
    const double x = vector->x, y = vector->y;
    const LONG nx = Round(x * matrix->a + y * matrix->c);
    const LONG ny = Round(x * matrix->b + y * matrix->d);
    *out = POINT{nx, ny};
    return out;
}

POINT* TransformVectorRounded(POINT* out, const POINT* vector, const Matrix2x3* matrix) {
    // The inputs are tested again because TransformVector also returns out when it wrote nothing.
    if (TransformVector(out, vector, matrix) == nullptr || vector == nullptr || matrix == nullptr)
        return out;
    // Signs are dropped so that a size stays positive under a flipped axis.
    out->x = GetAbsoluteValue(out->x);
    out->y = GetAbsoluteValue(out->y);
    return out;
}

// --- the view's device context --------------------------------------------------------

int AttachViewContext(ViewPort* view, const DrawingContext* paint) {
    if (view == nullptr || paint == nullptr)
        return 0;
    // A paint context without a device context leaves the present one in place, so the result says
    // whether the view has one at all, not whether paint supplied it.
    if (paint->dc != nullptr)
        AttachDrawingContext(&view->context, view->context.window, paint->dc);
    return view->context.dc != nullptr;
}

int EnsureViewDC(ViewPort* view) {
    if (view == nullptr)
        return 0;
    EnsureContextDC(&view->context);
    return view->context.dc != nullptr;
}

int DetachViewDC(ViewPort* view) {
    if (view == nullptr)
        return 0;
    DetachDrawingContext(&view->context);
    return 1;
}

// --- invalidation -------------------------------------------------------------------

void InvalidateViewWindow(ViewPort* view) {
    if (view != nullptr)
        InvalidateContextWindow(&view->context);
}

void InvalidateViewRect(ViewPort* view, const LogRect* rect) {
    if (view == nullptr || rect == nullptr)
        return;
    LogRect device;
    TransformRectToDevice(&device, rect, &view->toDevice);
    // Must come before the margin: with top 20 and bottom 10 the widening would give 18 and 12, a
    // smaller area instead of a larger one.
    NormalizeLogRect(&device);
    const RECT r{device.x1 - 2, device.y1 - 2, device.x2 + 2, device.y2 + 2};
    InvalidateContextRect(&view->context, &r);
}

// --- state of the context -----------------------------------------------------------

void SetViewBackMode(ViewPort* view, int mode) {
    if (view != nullptr)
        SetContextBackMode(&view->context, mode);
}

void SetViewDrawMode(ViewPort* view, int rop2) {
    if (view != nullptr)
        SetContextDrawMode(&view->context, rop2);
}

// A null pen keeps the current one, and brushes work the same way; fonts and the background brush
// are passed on even when null.
void SelectViewPen(ViewPort* view, HPEN pen) {
    if (view != nullptr && pen != nullptr)
        SelectContextPen(&view->context, pen);
}

void SelectViewBrush(ViewPort* view, HBRUSH brush) {
    if (view != nullptr && brush != nullptr)
        SelectContextBrush(&view->context, brush);
}

HGDIOBJ SelectViewFont(ViewPort* view, HFONT font) {
    return view != nullptr ? SelectContextFont(&view->context, font) : nullptr;
}

HGDIOBJ RestoreViewFont(ViewPort* view) {
    return view != nullptr ? RestoreContextFont(&view->context) : nullptr;
}

void SetViewBackBrush(ViewPort* view, HBRUSH brush) {
    if (view != nullptr)
        SetContextBackBrush(&view->context, brush);
}

void SetViewTextColor(ViewPort* view, DWORD color) {
    if (view != nullptr)
        SetContextTextColor(&view->context, color);
}

void SetViewBackColor(ViewPort* view, DWORD color) {
    if (view != nullptr)
        SetContextBackColor(&view->context, color);
}

void BeginViewInvertedDrawing(ViewPort* view) {
    if (view != nullptr)
        BeginContextInvertedDrawing(&view->context);
}

void EndViewInvertedDrawing(ViewPort* view) {
    if (view != nullptr)
        EndContextInvertedDrawing(&view->context);
}

// This and the next three functions take no view port: the colour settings are not kept per view.
int GetViewDisplayColorMode() {
    return GetDisplayColorMode();
}

void SetViewDisplayColorMode(int color) {
    SetDisplayColorMode(color);
}

int GetViewExportColorFlag() {
    return GetExportColorFlag();
}

int SetViewExportColorFlag(int flag) {
    return SetExportColorFlag(flag);
}

int IsViewShadowPass(const ViewPort* view) {
    return view != nullptr ? static_cast<int>(view->context.silhouette) : 0;
}

void SetViewShadowPass(ViewPort* view, int flag) {
    // The flag lives in the context, so a context copied into another port brings it along, and
    // EndPictureRecording puts back the value from before the recording.
    if (view != nullptr)
        view->context.silhouette = flag != 0 ? 1 : 0;
}
