// Shared insides of the GDI layer: the object and device-context tables and the
// rendering helpers the drawing files use. Not for callers outside platform/gdi/.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/rect.h"
#include "platform/kernel/file_replace.h"

namespace tq::gdi {

enum class ObjKind : std::uint8_t { Pen = 1, Brush, Font, Bitmap, Region, Palette };

// A bitmap keeps its pixels in a Cairo image surface (x8r8g8b8); a 1-bit bitmap holds
// only black and white pixels there and remembers that it is monochrome.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPixel = 32;
    cairo_surface_t* surface = nullptr;

    Bitmap(int w, int h, int bpp);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    std::uint32_t* Row(int y) {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                static_cast<std::size_t>(y) *
                                                    cairo_image_surface_get_stride(surface));
    }
    bool Mono() const { return bitsPixel == 1; }
};

// Device-coordinate rectangles that never overlap.
struct Region {
    std::vector<RECT> rects;
};

struct GdiObject {
    ObjKind kind;
    bool stock = false;
    int selectCount = 0;  // how many device contexts have it selected right now
    LOGPEN pen{};
    LOGBRUSH brush{};
    std::shared_ptr<Bitmap> pattern;  // a pattern brush's own copy of its bitmap
    LOGFONT font{};
    std::shared_ptr<Bitmap> bitmap;
    Region region;
    std::vector<DWORD> palette;  // PALETTEENTRY values, red in the low byte
};
using ObjPtr = std::shared_ptr<GdiObject>;

HGDIOBJ AddObject(ObjPtr obj);
ObjPtr FindObject(HGDIOBJ h);
ObjPtr FindObject(HGDIOBJ h, ObjKind kind);
bool RemoveObject(HGDIOBJ h);

// 0x00RRGGBB pixel <-> COLORREF
inline std::uint32_t PixelOf(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ColorOfPixel(std::uint32_t p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
// A colour drawn on a monochrome surface becomes the nearer of black and white.
inline std::uint32_t MonoPixel(std::uint32_t p) {
    const unsigned lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
    return lum >= 128 * 100 ? 0xFFFFFFu : 0u;
}

enum class DcKind { Memory, Info, Surface, Printer };

struct DcState {
    ObjPtr pen, brush, font, bitmap;
    HGDIOBJ hPen = nullptr, hBrush = nullptr, hFont = nullptr, hBitmap = nullptr, hPalette = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    POINT curPos{0, 0};
    POINT brushOrg{0, 0};
    int charExtra = 0;
    bool hasClip = false;
    std::vector<RECT> clip;  // device coordinates
};

// A printed document: pages go to a temporary file that replaces the output only when complete.
// A document being printed: Cairo streams it into the replacement of the output file,
// which takes the file's place at EndDoc. Dropping an unfinished job removes its temporary.
struct PdfJob {
    tq::FileReplacement output;
    cairo_surface_t* surface = nullptr;
    bool pageOpen = false;
    bool pageByEscape = false;  // opened by STARTDOC or NEWFRAME: dropped at the end when blank
    bool bandGiven = false;     // NEXTBAND handed out this page's one band
    int pages = 0;
    std::string title;     // the document name, UTF-8
    std::string spoolDir;  // private folder of a document bound for the spooler

    PdfJob() = default;
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;
    ~PdfJob() {
        // Abandoned first, so the surface's last flush writes nothing.
        output.Abandon();
        if (surface)
            cairo_surface_destroy(surface);
        if (!spoolDir.empty()) {
            ::unlink(output.TargetPath().c_str());
            ::rmdir(spoolDir.c_str());
        }
    }
};

struct Dc {
    DcKind kind = DcKind::Memory;
    DcState s;
    std::vector<DcState> saved;
    int dpiX = 96, dpiY = 96;
    int horzRes = 0, vertRes = 0;  // device size in pixels (dots for printers)
    // Surface DCs: where the DC's (0,0) lies in the surface and what of it is visible.
    cairo_surface_t* surface = nullptr;
    POINT origin{0, 0};
    RECT visible{0, 0, 0, 0};  // DC device coordinates
    HWND hwnd = nullptr;
    // Printer DCs
    std::unique_ptr<PdfJob> pdf;
    std::string output;  // "To a File"; empty for the port
    std::string device;
    std::string folder, queue;  // of the printer's set-up, for port output
    std::string printedFile;    // where the last completed document went; empty for the spooler
    bool banding = false;
    int driverCopies = 1;  // most copies SETCOPYCOUNT grants
    int copyCount = 1;     // copies of each page ended from now on
    ABORTPROC abortProc = nullptr;
    int physWidth = 0, physHeight = 0;

    Dc();
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;
};

HDC AddDc(std::unique_ptr<Dc> dc);
Dc* FindDc(HDC h);
bool RemoveDc(HDC h);

// Objects every new DC starts with.
void InitDcState(Dc& dc);
// Selection bookkeeping shared by SelectObject, SaveDC and RestoreDC.
void Reselect(ObjPtr& slot, HGDIOBJ& hslot, const ObjPtr& obj, HGDIOBJ h);
void ReleaseState(DcState& s);

// What a DC draws on.
struct Target {
    cairo_surface_t* surface = nullptr;  // image surface (raster) or PDF surface (vector)
    bool vector = false;
    bool mono = false;
    POINT origin{0, 0};       // DC device (0,0) in surface pixels
    RECT bounds{0, 0, 0, 0};  // drawable area in DC device coordinates
    double scale = 1.0;       // surface units per device unit (PDF: points per dot)
};
bool GetTarget(Dc& dc, Target& t);
// The clip rectangles in DC device coordinates: the DC's clip region within the drawable area.
std::vector<RECT> EffectiveClip(Dc& dc, const Target& t);

// Mapping
POINT ToDevice(const Dc& dc, int x, int y);
POINT ToLogical(const Dc& dc, int x, int y);
double ScaleX(const Dc& dc);  // device units per logical unit, always > 0
double ScaleY(const Dc& dc);
bool FlipsY(const Dc& dc);
bool FlipsX(const Dc& dc);
RECT RectToDevice(const Dc& dc, int l, int t, int r, int b);  // normalised

// A brush (or plain colour) expanded into a repeatable tile of pixels for one operation.
struct Tile {
    int w = 1, h = 1;
    POINT org{0, 0};  // device origin of the tile pattern
    std::vector<std::uint32_t> px;
    std::vector<std::uint8_t> present;  // 0: leave the destination as it is
    bool Solid() const { return w == 1 && h == 1; }
    bool At(int x, int y, std::uint32_t& out) const;
};
Tile SolidTile(std::uint32_t pixel);
// nullptr or a null brush gives an empty tile (nothing to paint).
bool BrushTile(const Dc& dc, const GdiObject* brush, bool mono, Tile& tile);

std::uint32_t Rop2(int rop2, std::uint32_t pen, std::uint32_t dst);
std::uint32_t Rop3(DWORD rop, std::uint32_t pat, std::uint32_t src, std::uint32_t dst);

// Builds a path in DC device coordinates on the given context.
using PathFn = std::function<void(cairo_t*)>;

struct StrokeStyle {
    double width = 1;
    std::vector<double> dashes;  // empty: solid
    bool roundEnds = false;
    bool fillGaps = false;  // opaque background in the gaps of a styled pen
    std::uint32_t gapPixel = 0;
};

// Fills a path (fill == true) or strokes it, on raster targets through a coverage mask and
// the DC's binary raster operation, on vector targets with Cairo directly.
// `bbox` bounds the shape in device coordinates; `exclude` masks out pixels already owned
// by the outline so that no pixel is combined twice.
struct Coverage {
    RECT box{0, 0, 0, 0};
    std::vector<std::uint8_t> bits;
    bool Has(int x, int y) const {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
               bits[static_cast<std::size_t>(y - box.top) * (box.right - box.left) + (x - box.left)];
    }
};
Coverage Rasterize(const RECT& bbox, const PathFn& path, bool fill, int fillRule, const StrokeStyle* stroke);
void Composite(Dc& dc, const Target& t, const Coverage& cov, const Coverage* exclude, const Tile& tile,
               int rop2);
// Combines every pixel of a device rectangle (within the clip) with the tile.
void CompositeRect(Dc& dc, const Target& t, const RECT& rect, const Tile& tile, int rop2);
void VectorPaint(Dc& dc, const Target& t, const PathFn& path, bool fill, int fillRule,
                 const StrokeStyle* stroke, const Tile& tile);

// Pen details for one operation; false when the pen draws nothing.
bool PenStroke(const Dc& dc, StrokeStyle& style, std::uint32_t& pixel, bool& insideFrame);

void ClipContext(cairo_t* cr, const Target& t, const std::vector<RECT>& clip);

}  // namespace tq::gdi
