/*
 * Sizes bitmaps and plays pictures through a view port's matrices, and records drawing by putting
 * a metafile in place of the device context inside the port. While a recording runs, gRecording
 * holds what is needed to undo this, and a set view pointer marks it as busy. The frame must be
 * set between begin and end, since begin clears it and end takes the picture's extent from it.
 */
#include "diagram/views/view_pictures.h"

#include <algorithm>

#include "foundation/context_text.h"
#include "foundation/font_table.h"

namespace {

// The one recording under way: the view port's context as it was, the zoom it had when
// the recording changed it, and the frame.
struct Recording {
    ViewPort* view = nullptr;
    DrawingContext savedContext{};
    bool zoomChanged = false;
    float savedZoom = 3200.0f;
    LogRect frame{};
};
Recording gRecording;

}  // namespace

int GetBitmapDeviceSize(ViewPort* view, HBITMAP bitmap, LogRect* rect) {
    BITMAP bm{};
    if (view == nullptr || bitmap == nullptr || rect == nullptr || !GetObject(bitmap, sizeof bm, &bm))
        return 0;
    POINT size{bm.bmWidth, bm.bmHeight};
    // toLogical grows with the zoom, so this division cancels it and the size is the same at any
    // zoom. At 96 dpi and zoom 6400, 100 pixels become 50, each worth 150 units: 7500, as at 3200.
    if (view->zoom != 3200.0f) {
        size.x = static_cast<LONG>(size.x * 3200.0f / view->zoom + 0.5f);
        size.y = static_cast<LONG>(size.y * 3200.0f / view->zoom + 0.5f);
    }
    TransformVectorRounded(&size, &size, &view->toLogical);
    SetLogRectWidthAboutCentre(rect, size.x);
    SetLogRectHeightAboutCentre(rect, size.y);
    return 1;
}

void PlayPictureInView(ViewPort* view, HGLOBAL picture, const LogRect* rect) {
    if (view == nullptr || picture == nullptr || rect == nullptr || view->context.dc == nullptr)
        return;
    LogRect device;
    TransformRectToDevice(&device, rect, &view->toDevice);
    RECT where{device.x1, device.y1, device.x2, device.y2};
    PlayPictureInRect(view->context.dc, picture, &where);
}

int BeginPictureRecording(ViewPort* view, const char* fileName) {
    if (view == nullptr || gRecording.view != nullptr)
        return 0;
    // Created before the view port is touched, so a failure leaves it as it was. A null file name
    // keeps the metafile in memory.
    HDC metafile = CreateMetaFile(fileName);
    if (metafile == nullptr)
        return 0;
    DrawingContext& ctx = view->context;
    gRecording = Recording{};
    gRecording.view = view;
    gRecording.savedContext = ctx;
    // The screen's zoomed fonts mean nothing in the metafile; the context makes new ones.
    DeleteFontList(ctx.zoomedFonts);
    if (ctx.zoom != 1.0f) {
        // The view's own zoom lies outside the saved context, so it is kept separately.
        gRecording.zoomChanged = true;
        gRecording.savedZoom = view->zoom;
        view->zoom = 3200.0f;
        ctx.zoom = 1.0f;
        RebuildViewMatrices(view);
    }
    ctx.ownsDc = 1;
    ctx.metafile = 1;
    ctx.dc = metafile;
    ResetDrawingContext(&ctx);
    return 1;
}

void SetPictureFrame(ViewPort* view, const LogRect* frame) {
    if (view == nullptr || frame == nullptr || view->context.dc == nullptr)
        return;
    LogRect device;
    TransformRectToDevice(&device, frame, &view->toDevice);
    // A flipped axis can swap the converted corners, so they are sorted before the extents are
    // taken.
    const LONG left = std::min(device.x1, device.x2), right = std::max(device.x1, device.x2);
    const LONG top = std::min(device.y1, device.y2), bottom = std::max(device.y1, device.y2);
    SetWindowOrgEx(view->context.dc, left, top, nullptr);
    // Both edge pixels count: 10 to 109 gives an extent of 100.
    SetWindowExtEx(view->context.dc, right - left + 1, bottom - top + 1, nullptr);
    if (gRecording.view == view)
        gRecording.frame = *frame;
}

HGLOBAL EndPictureRecording(ViewPort* view) {
    if (view == nullptr || gRecording.view != view)
        return nullptr;
    DeleteMetafileFont();
    HMETAFILE metafile = CloseMetaFile(view->context.dc);
    if (gRecording.zoomChanged) {
        view->zoom = gRecording.savedZoom;
        RebuildViewMatrices(view);
    }
    // Closing the metafile ends its device context, so the saved one must return even when closing
    // failed.
    view->context = gRecording.savedContext;
    const LogRect frame = gRecording.frame;
    gRecording = Recording{};
    if (metafile == nullptr)
        return nullptr;
    HGLOBAL picture = tq::NewPictureRecord(0, 0, metafile);
    SetPictureExtentFromLogicalRect(view, picture, &frame);
    return picture;
}
