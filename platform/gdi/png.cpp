#include "platform/gdi/png.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace tq::gdi {

namespace {

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

// Written to a new temporary file beside the target and renamed over it, so a reader never
// sees half a picture.
bool WritePng(cairo_surface_t* surface, const std::string& path) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    const bool written =
        cairo_surface_write_to_png_stream(surface, WriteToFile, file) == CAIRO_STATUS_SUCCESS;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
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
    if (dc->kind == DcKind::Memory)
        return SaveBitmapPng(dc->s.hBitmap, path);
    const int w = t.bounds.right - t.bounds.left, h = t.bounds.bottom - t.bounds.top;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(part);
    cairo_set_source_surface(cr, t.surface, -(t.bounds.left + t.origin.x), -(t.bounds.top + t.origin.y));
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool ok = WritePng(part, path);
    cairo_surface_destroy(part);
    return ok;
}

}  // namespace tq::gdi
