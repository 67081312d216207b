/*
 * Saves a bitmap or the visible area of a device context as a PNG file. Both entry points find a
 * cairo surface and pass it to WritePng, which streams it into a replacement file and commits that
 * only after cairo reports success. Vector targets are refused.
 */
#include "platform/gdi/png.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/file_replace.h"

namespace tq::gdi {

namespace {

// Cairo calls this for each piece of the PNG; an error status ends the stream, and WritePng then
// abandons the replacement.
cairo_status_t WriteToReplacement(void* closure, const unsigned char* data, unsigned int length) {
    return static_cast<tq::FileReplacement*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                           : CAIRO_STATUS_WRITE_ERROR;
}

// The picture takes the file's place only when complete, so a reader never sees half of it.
bool WritePng(cairo_surface_t* surface, const std::string& path) {
    tq::FileReplacement replacement;
    if (!replacement.Begin(path))
        return false;
    if (cairo_surface_write_to_png_stream(surface, WriteToReplacement, &replacement) !=
        CAIRO_STATUS_SUCCESS) {
        replacement.Abandon();
        return false;
    }
    return replacement.Commit();
}

}  // namespace

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path) {
    ObjPtr obj = FindObject(bitmap, ObjKind::Bitmap);
    if (!obj || !obj->bitmap)
        return false;
    cairo_surface_flush(obj->bitmap->surface);
    return WritePng(obj->bitmap->surface, path);
}

bool SaveDcPng(HDC hdc, const std::string& path) {
    Dc* dc = FindDc(hdc);
    Target t;
    if (!dc || !GetTarget(*dc, t) || t.vector)
        return false;
    // A memory context is saved as its whole selected bitmap, without regard to the target's
    // bounds.
    if (dc->kind == DcKind::Memory)
        return SaveBitmapPng(dc->s.hBitmap, path);
    const int w = t.bounds.right - t.bounds.left, h = t.bounds.bottom - t.bounds.top;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(part);
    // The negative offset brings the area's corner to 0,0: with bounds.left 10 and origin.x 100,
    // surface column 110 lands in column 0.
    cairo_set_source_surface(cr, t.surface, -(t.bounds.left + t.origin.x), -(t.bounds.top + t.origin.y));
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool ok = WritePng(part, path);
    cairo_surface_destroy(part);
    return ok;
}

}  // namespace tq::gdi
