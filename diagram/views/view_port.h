// The view port: the bridge between the diagram's logical plane (1/7200 inch, y upward) and
// a device. Two 2x3 matrices, built from the logical window, the device rectangle and the
// zoom (3200 = 100 %), convert between them; everything drawn goes through the drawing
// context held inside the view port.
#pragma once

#include "foundation/drawing_context.h"
#include "foundation/log_rect.h"
#include "platform/win_types.h"

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix2x3 {
    float a, b, c, d, tx, ty;
};

struct ViewPort {
    HWND window;
    HWND ownerWindow;
    LogRect logicalWindow;  // the area shown at zoom 3200, centred on the view origin
    LogRect deviceRect;     // pixels; top and bottom exchanged when the context's y axis is flipped
    float zoom;
    Matrix2x3 toDevice;
    Matrix2x3 toLogical;
    HBRUSH backBrush;
    DWORD backColor;
    DrawingContext context;
};

// Life cycle. A view port made with a context to copy shares that context's device context
// and fonts: it is freed as a plain block (FreeBlock), not with DeleteViewPort.
ViewPort* CreateViewPort(HWND window, const DrawingContext* copy);
int InitViewPort(ViewPort* view, HWND window, const DrawingContext* copy);
int ResetViewPort(ViewPort* view);
void DeleteViewPort(ViewPort* view);

// The device context of the view's context: a paint's context lent without ownership, or
// the window's own; DetachViewDC gives back what was taken and restores a saved one.
int AttachViewContext(ViewPort* view, const DrawingContext* paint);
int EnsureViewDC(ViewPort* view);
int DetachViewDC(ViewPort* view);

// Geometry.
int SetViewOrigin(ViewPort* view, const POINT* origin);
int RebuildViewMatrices(ViewPort* view);
int UpdateViewDeviceRect(ViewPort* view);
void ApplyViewZoomToContext(ViewPort* view);
void InvalidateViewWindow(ViewPort* view);
// Ordered in device pixels and grown by 2 on every side, so that thick pens and marks on
// the border are repainted too.
void InvalidateViewRect(ViewPort* view, const LogRect* rect);

// State of the context, forwarded unchanged: these values need no conversion.
void SetViewBackMode(ViewPort* view, int mode);
void SetViewDrawMode(ViewPort* view, int rop2);
void SelectViewPen(ViewPort* view, HPEN pen);
void SelectViewBrush(ViewPort* view, HBRUSH brush);
HGDIOBJ SelectViewFont(ViewPort* view, HFONT font);
HGDIOBJ RestoreViewFont(ViewPort* view);
void SetViewBackBrush(ViewPort* view, HBRUSH brush);
void SetViewTextColor(ViewPort* view, DWORD color);
void SetViewBackColor(ViewPort* view, DWORD color);
void BeginViewInvertedDrawing(ViewPort* view);
void EndViewInvertedDrawing(ViewPort* view);
int GetViewDisplayColorMode();
void SetViewDisplayColorMode(int color);
int GetViewExportColorFlag();
int SetViewExportColorFlag(int flag);

// While the shadow pass is on, every pen and brush selected is black: symbols draw as
// silhouettes, and picture and text symbols leave their content out.
int IsViewShadowPass(const ViewPort* view);
void SetViewShadowPass(ViewPort* view, int flag);

// Matrices; each returns its output, or null for a null output.
Matrix2x3* SetMatrix(Matrix2x3* out, float a, float b, float c, float d, float tx, float ty);
Matrix2x3* SetIdentityMatrix(Matrix2x3* out);
Matrix2x3* SetTranslationBetweenPointsMatrix(Matrix2x3* out, const POINT* from, const POINT* to);
Matrix2x3* SetRectToRectMatrix(Matrix2x3* out, const LogRect* from, const LogRect* to);
Matrix2x3* SetScaleAboutPointMatrix(Matrix2x3* out, const POINT* centre, float sx, float sy);
// Counter-clockwise with y up, about the centre.
Matrix2x3* SetRotationMatrix(Matrix2x3* out, const POINT* centre, float degrees);
Matrix2x3* SetRotationBetweenPointsMatrix(Matrix2x3* out, const POINT* centre, const POINT* from,
                                          const POINT* to);
// Mirrors across the line y = y0, or x = x0.
Matrix2x3* SetVerticalFlipMatrix(Matrix2x3* out, LONG y0);
Matrix2x3* SetHorizontalFlipMatrix(Matrix2x3* out, LONG x0);
Matrix2x3* CopyMatrix(Matrix2x3* out, const Matrix2x3* matrix);
// The first, then the second; the output may be one of the inputs.
Matrix2x3* MultiplyMatrices(Matrix2x3* out, const Matrix2x3* first, const Matrix2x3* second);
int OffsetMatrix(Matrix2x3* matrix, float dx, float dy);
// A stack of 9 matrices for the whole process: 0 when full, or when empty.
int PushMatrix(const Matrix2x3* matrix);
int PopMatrix(Matrix2x3* out);

// Applying a matrix; the output may be the input. Results are rounded half away from zero.
POINT* TransformPointToDevice(POINT* out, const POINT* point, const Matrix2x3* matrix);
// Corner by corner, not reordered.
LogRect* TransformRectToDevice(LogRect* out, const LogRect* rect, const Matrix2x3* matrix);
// The linear part only: TransformVector keeps the signs, TransformVectorRounded gives sizes.
POINT* TransformVector(POINT* out, const POINT* vector, const Matrix2x3* matrix);
POINT* TransformVectorRounded(POINT* out, const POINT* vector, const Matrix2x3* matrix);
