/*
 * Asks the drawing context for text measures in device pixels and turns the answers into logical
 * sizes with the linear part of the view's toLogical matrix. Wrapping first takes the width limit
 * the other way, through toDevice, so that lines are broken in pixels. The measures for 100 % get
 * a last correction by the zoom. The view's matrices must therefore be up to date before anything
 * is measured.
 */
#include "diagram/views/view_text.h"

#include "foundation/context_text.h"

namespace {

POINT ToLogicalSize(const ViewPort* view, LONG x, LONG y) {
    POINT v{x, y};
    TransformVectorRounded(&v, &v, &view->toLogical);
    return v;
}

// Back to the size at 100 %: screen measures grow with the zoom, a printer's do not.
LONG AtFullSize(const ViewPort* view, LONG value) {
    // The early return also spares the value a trip through float, which holds every whole number
    // only up to 16777216. Otherwise 101 at zoom 6400 gives 50.5, and the added half makes the cut
    // yield 51. This rounding suits sizes of zero or more, and the zoom must not be 0.
    if (view->context.printer || view->zoom == 3200.0f)
        return value;
    return static_cast<LONG>(static_cast<float>(value) * 3200.0f / view->zoom + 0.5f);
}

void Put(LONG* out, LONG value) {
    if (out != nullptr)
        *out = value;
}

}  // namespace

int GetViewTextMetrics(ViewPort* view, HFONT font, LONG* avgCharWidth, LONG* lineHeight, LONG* ascent,
                       LONG* descent, LONG* externalLeading) {
    if (view == nullptr)
        return 0;
    int avg = 0, line = 0, up = 0, down = 0, leading = 0;
    // Outputs are written only after the context has answered, so a failure leaves the caller's
    // variables untouched.
    if (!GetContextTextMetrics(&view->context, font, &avg, &line, &up, &down, &leading))
        return 0;
    const POINT size = ToLogicalSize(view, avg, line);
    const POINT heights = ToLogicalSize(view, up, down);
    const POINT extra = ToLogicalSize(view, 0, leading);
    Put(avgCharWidth, size.x);
    Put(lineHeight, size.y);
    Put(ascent, heights.x);
    Put(descent, heights.y);
    Put(externalLeading, extra.y);
    return 1;
}

int GetViewTextExtent(ViewPort* view, HFONT font, LPCSTR text, LONG* width, LONG* height) {
    if (view == nullptr || text == nullptr)
        return 0;
    int w = 0, h = 0;
    if (!GetContextTextExtent(&view->context, font, text, &w, &h))
        return 0;
    const POINT size = ToLogicalSize(view, w, h);
    Put(width, size.x);
    Put(height, size.y);
    return 1;
}

int LayoutViewText(ViewPort* view, HFONT font, LPCSTR text, LONG* width, LONG* height) {
    if (view == nullptr || text == nullptr)
        return 0;
    int w = 0, h = 0;
    if (!GetContextUnzoomedTextExtent(&view->context, font, text, &w, &h))
        return 0;
    const POINT size = ToLogicalSize(view, w, h);
    // The conversion to logical units comes first and the zoom correction second, each with its
    // own rounding.
    Put(width, AtFullSize(view, size.x));
    Put(height, AtFullSize(view, size.y));
    return 1;
}

LONG GetViewTextBlockHeight(ViewPort* view, HFONT font, LPCSTR text) {
    if (view == nullptr)
        return 0;
    return ToLogicalSize(view, 0, GetContextTextBlockHeight(&view->context, font, text)).y;
}

LONG GetViewUnzoomedTextBlockHeight(ViewPort* view, HFONT font, LPCSTR text) {
    if (view == nullptr)
        return 0;
    return AtFullSize(
        view, ToLogicalSize(view, 0, GetContextUnzoomedTextBlockHeight(&view->context, font, text)).y);
}

namespace {

using LayoutFn = int (*)(DrawingContext*, HFONT, LPCSTR, int, int*, int*);

int Wrap(ViewPort* view, HFONT font, LPCSTR text, LONG width, LONG* outWidth, LONG* outHeight,
         LayoutFn layout, bool fullSize) {
    if (view == nullptr || text == nullptr)
        return 0;
    POINT limit{width, 0};
    // The limit is converted at the view's current zoom for both kinds of wrapping; they differ
    // only in the layout function and in the correction of the results.
    TransformVectorRounded(&limit, &limit, &view->toDevice);
    int w = 0, h = 0;
    if (!layout(&view->context, font, text, limit.x, &w, &h))
        return 0;
    const POINT size = ToLogicalSize(view, w, h);
    Put(outWidth, fullSize ? AtFullSize(view, size.x) : size.x);
    Put(outHeight, fullSize ? AtFullSize(view, size.y) : size.y);
    return 1;
}

}  // namespace

int WrapViewText(ViewPort* view, HFONT font, LPCSTR text, LONG width, LONG* outWidth, LONG* outHeight) {
    return Wrap(view, font, text, width, outWidth, outHeight, LayoutContextText, false);
}

int WrapViewUnzoomedText(ViewPort* view, HFONT font, LPCSTR text, LONG width, LONG* outWidth,
                         LONG* outHeight) {
    return Wrap(view, font, text, width, outWidth, outHeight, LayoutContextUnzoomedText, true);
}
