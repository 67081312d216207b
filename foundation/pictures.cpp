/*
 * Converts pictures between placeable metafiles, held in resources or files, hexadecimal text and
 * a global memory block with a PictureRecord. Loading takes the size from the placeable header,
 * makes a metafile of the bits after it and wraps both through NewPicture; saving rebuilds the
 * header from the stored extents. Extents are in hundredths of a millimetre, 2540 to the inch. The
 * record owns its metafile, so a picture is released through DeletePicture and not by freeing the
 * block alone.
 */
#include "foundation/pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/string_utils.h"

namespace {

constexpr int kHeaderLineChars = 127;
constexpr int kHexLineChars = 255;

// Multiplies in 64 bits before dividing and drops the fraction: 100 units at 720 per inch give
// 352. `unitsPerInch` must not be 0, which PictureFromPlaceable checks.
LONG ExtentFromUnits(int units, unsigned unitsPerInch) {
    return static_cast<LONG>(static_cast<long long>(units) * 2540 / static_cast<long long>(unitsPerInch));
}

std::int16_t UnitsFromExtent(LONG extent) {
    // Rounds to the nearest unit, so 352 goes back to 100. An extent of 32000, the cap in
    // SetCappedExtents, gives 9071, which fits the 16-bit header field.
    return static_cast<std::int16_t>(static_cast<int>(extent * 720.0 / 2540.0 + 0.5));
}

// Takes over the metafile even when it fails, in which case it deletes it, so callers must not
// delete it themselves. A null metafile makes a picture that has only a size.
HGLOBAL NewPicture(LONG xExt, LONG yExt, HMETAFILE metafile) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(PictureRecord));
    auto* p = h ? static_cast<PictureRecord*>(GlobalLock(h)) : nullptr;
    if (!p) {
        if (h)
            GlobalFree(h);
        if (metafile)
            DeleteMetaFile(metafile);
        return nullptr;
    }
    *p = PictureRecord{MM_ANISOTROPIC, xExt, yExt, metafile};
    GlobalUnlock(h);
    return h;
}

// The placeable header of a picture (720 units per inch).
void HeaderOf(const PictureRecord& p, BYTE* out) {
    tq::gdi::BuildPlaceableHeader({0, 0, UnitsFromExtent(p.xExt), UnitsFromExtent(p.yExt), 720}, out);
}

std::vector<BYTE> HexBytes(const char* line, int n) {
    std::vector<BYTE> out;
    // Takes digits in pairs and ignores an odd one at the end: "1A2" gives the single byte 0x1A.
    for (int i = 0; i + 1 < n; i += 2)
        out.push_back(
            static_cast<BYTE>(tq::HexDigitValue(line[i], 0) << 4 | tq::HexDigitValue(line[i + 1], 0)));
    return out;
}

}  // namespace

namespace tq {

HGLOBAL PictureFromPlaceable(const BYTE* header, const BYTE* bits, std::size_t size) {
    tq::gdi::PlaceableHeader h;
    // A header without units per inch has no size: refused rather than divided by.
    if (!tq::gdi::ParsePlaceableHeader(header, tq::gdi::kPlaceableHeaderSize, h) || h.unitsPerInch == 0)
        return nullptr;
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(size), bits);
    if (!mf)
        return nullptr;
    return NewPicture(ExtentFromUnits(h.right - h.left, h.unitsPerInch),
                      ExtentFromUnits(h.bottom - h.top, h.unitsPerInch), mf);
}

void SkipHexContinuation(FileStream* stream) {
    // Only the marks matter, and they are read at each line's real end.
    char line[kHexLineChars + 1];
    while (!tq::IsStreamAtEnd(stream)) {
        LineEnd end{};
        ReadWholeLine(stream, line, sizeof line, 0, &end);
        // The line without a mark is the last of the value and has been read by now, so the stream
        // stands at the next value.
        if (end.marks == 0)
            break;
    }
}

int ReadHexHeaderLine(FileStream* stream, char* line, int max, bool* continued) {
    LineEnd end{};
    int n = ReadWholeLine(stream, line, max, 0, &end);
    *continued = end.marks > 0;
    // Only the length is shortened. The mark itself stays in `line`, so callers must go by the
    // returned count.
    if (n > 0 && end.marksKept > 0)
        --n;
    return n;
}

HGLOBAL NewPictureRecord(LONG xExt, LONG yExt, HMETAFILE metafile) {
    return NewPicture(xExt, yExt, metafile);
}

}  // namespace tq

HGLOBAL LoadPictureResource(const char* name) {
    HRSRC res = FindResource(nullptr, name, "METAFILE");
    if (!res)
        return nullptr;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
    const DWORD size = SizeofResource(nullptr, res);
    // A header with no bits after it is not a picture, so the size has to exceed the header's.
    if (!bytes || size <= tq::gdi::kPlaceableHeaderSize)
        return nullptr;
    return tq::PictureFromPlaceable(bytes, bytes + tq::gdi::kPlaceableHeaderSize,
                                    size - tq::gdi::kPlaceableHeaderSize);
}

HGLOBAL LoadPictureResourceById(WORD id) {
    return LoadPictureResource(MAKEINTRESOURCE(id));
}

HGLOBAL ReadPlaceableMetafile(HWND owner, const char* path) {
    if (!path || !*path)
        return nullptr;
    DWORD size = 0;
    auto* bytes = static_cast<BYTE*>(ReadWholeFile(owner, path, &size));
    if (!bytes)
        return nullptr;
    HGLOBAL picture = nullptr;
    if (size > tq::gdi::kPlaceableHeaderSize)
        picture = tq::PictureFromPlaceable(bytes, bytes + tq::gdi::kPlaceableHeaderSize,
                                           size - tq::gdi::kPlaceableHeaderSize);
    // Freed whether or not a picture came out of it.
    FreeBlock(bytes);
    return picture;
}

int WritePlaceableMetafile(HWND owner, HGLOBAL picture, const char* path) {
    if (!picture || !path || !*path)
        return 0;
    auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
    if (!p)
        return 0;
    // The first call, without a buffer, only asks for the size; the second one below fills the
    // space after the header.
    const UINT size = GetMetaFileBitsEx(p->metafile, 0, nullptr);
    std::vector<BYTE> file(tq::gdi::kPlaceableHeaderSize + size);
    HeaderOf(*p, file.data());
    GetMetaFileBitsEx(p->metafile, size, file.data() + tq::gdi::kPlaceableHeaderSize);
    // The bits are already copied into `file`, so the picture need not stay locked during the
    // write.
    GlobalUnlock(picture);
    return WriteWholeFile(owner, path, file.data(), static_cast<DWORD>(file.size())) ? 1 : 0;
}

HGLOBAL CopyPicture(HGLOBAL picture) {
    auto* p = picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return nullptr;
    // A null file name makes the copy in memory. Each picture then has a metafile of its own, and
    // deleting one leaves the other intact.
    HMETAFILE copy = p->metafile ? CopyMetaFile(p->metafile, nullptr) : nullptr;
    HGLOBAL h = NewPicture(p->xExt, p->yExt, copy);
    GlobalUnlock(picture);
    return h;
}

void DeletePicture(HGLOBAL picture) {
    auto* p = picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return;
    // The metafile's handle is stored in the block, so it is deleted before the block is freed.
    if (p->metafile)
        DeleteMetaFile(p->metafile);
    GlobalUnlock(picture);
    GlobalFree(picture);
}

void PlayPictureInRect(HDC hdc, HGLOBAL picture, RECT* rect) {
    if (!rect)
        return;
    // Swaps the edges in the caller's own rectangle, which stays ordered afterwards, even when the
    // picture cannot be locked.
    if (rect->left > rect->right)
        std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom)
        std::swap(rect->top, rect->bottom);
    auto* p = picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return;
    // Playing a metafile can change the device context's settings as well as the mapping set here;
    // RestoreDC puts them all back.
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetViewportOrgEx(hdc, rect->left, rect->top, nullptr);
    // The right and bottom edges are part of the rectangle: from 10 to 109 is 100 wide.
    SetViewportExtEx(hdc, rect->right - rect->left + 1, rect->bottom - rect->top + 1, nullptr);
    if (p->metafile)
        PlayMetaFile(hdc, p->metafile);
    RestoreDC(hdc, saved);
    GlobalUnlock(picture);
}

namespace {

// Extents of n units of which `perInch` make an inch, the larger kept to 32000 in proportion.
void SetCappedExtents(PictureRecord* p, double nx, double ny, double perInchX, double perInchY) {
    // Sizes beyond any device stop at the largest extent rather than wrap.
    auto extent = [](double n, double perInch) {
        return static_cast<LONG>(std::min(n * 2540.0 / perInch + 0.5, 2147483647.0));
    };
    LONG x = extent(nx, perInchX), y = extent(ny, perInchY);
    const LONG larger = std::max(x, y);
    if (larger > 32000) {
        // One factor for both sides keeps the proportions: 64000 by 1000 gives 0.5 and becomes
        // 32000 by 500.
        const float f = 32000.0f / static_cast<float>(larger);
        // The factor is single precision, the products are not: 35278 becomes 31999.
        x = static_cast<LONG>(static_cast<double>(x) * f);
        y = static_cast<LONG>(static_cast<double>(y) * f);
    }
    p->xExt = x;
    p->yExt = y;
}

}  // namespace

int SetPictureExtentFromDeviceRect(void*, HGLOBAL picture, const RECT* rect) {
    auto* p = picture && rect ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return 0;
    // A memory device context compatible with the screen is enough to ask for its resolution.
    const HDC screen = CreateCompatibleDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    // Widened before subtracting so that far-apart edges cannot overflow, and correct for edges in
    // either order. From 0 to 95 is 96 pixels, which at 96 per inch makes an extent of 2540.
    const double w = std::llabs(static_cast<long long>(rect->right) - rect->left) + 1;
    const double h = std::llabs(static_cast<long long>(rect->bottom) - rect->top) + 1;
    SetCappedExtents(p, w, h, dpiX, dpiY);
    GlobalUnlock(picture);
    return 1;
}

int SetPictureExtentFromLogicalRect(const void*, HGLOBAL picture, const LogRect* rect) {
    auto* p = picture && rect ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return 0;
    // Ordered in a copy, so the caller's rectangle is not changed.
    LogRect ordered = *rect;
    NormalizeLogRect(&ordered);
    const double w = static_cast<double>(ordered.x2) - ordered.x1 + 1;
    const double h = static_cast<double>(ordered.y2) - ordered.y1 + 1;
    SetCappedExtents(p, w, h, 7200.0, 7200.0);
    GlobalUnlock(picture);
    return 1;
}

int GetPictureSizeRect(HGLOBAL picture, LogRect* rect) {
    auto* p = picture && rect ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return 0;
    // The reverse of SetPictureExtentFromLogicalRect's scale, 7200 units to the inch: an extent of
    // 2540 gives 7200. The rectangle passed in supplies the centre and receives the new size about
    // it.
    const LONG width = static_cast<LONG>(p->xExt * 7200.0 / 2540.0 + 0.5);
    const LONG height = static_cast<LONG>(p->yExt * 7200.0 / 2540.0 + 0.5);
    GlobalUnlock(picture);
    SetLogRectWidthAboutCentre(rect, width);
    SetLogRectHeightAboutCentre(rect, height);
    return 1;
}

int WritePictureBitsAsHex(FileStream* stream, HGLOBAL picture, int continuation) {
    auto* p = stream && picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return 0;
    // A picture without bits writes nothing and still counts as success.
    const UINT size = p->metafile ? GetMetaFileBitsEx(p->metafile, 0, nullptr) : 0;
    int ok = 1;
    if (size) {
        std::vector<BYTE> bits(size);
        GetMetaFileBitsEx(p->metafile, size, bits.data());
        ok = WriteHexLines(stream, bits.data(), size, continuation);
    }
    GlobalUnlock(picture);
    return ok ? 1 : 0;
}

int WritePictureHex(FileStream* stream, HGLOBAL picture) {
    auto* p = stream && picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return 0;
    BYTE header[tq::gdi::kPlaceableHeaderSize];
    HeaderOf(*p, header);
    GlobalUnlock(picture);
    // The backslash after the header is the mark by which ReadPictureHex knows that bits follow.
    // The first step that fails stops the rest.
    return WriteHexLines(stream, header, sizeof header, 0) && WriteTextLine("\\", stream, 0, 1) &&
           WritePictureBitsAsHex(stream, picture, 1);
}

HGLOBAL ReadPictureHex(FileStream* stream) {
    if (!stream)
        return nullptr;
    char line[kHeaderLineChars + 1];
    bool continued = false;
    const int n = tq::ReadHexHeaderLine(stream, line, kHeaderLineChars, &continued);
    // An empty line that carries the mark goes on to the header check, where it fails and its
    // continuation lines are skipped.
    if (n <= 0 && !continued)
        return nullptr;
    const std::vector<BYTE> header = HexBytes(line, n);
    tq::gdi::PlaceableHeader h;
    if (header.size() < tq::gdi::kPlaceableHeaderSize ||
        !tq::gdi::ParsePlaceableHeader(header.data(), header.size(), h)) {
        // The refused value's bits must not be taken for the values after it.
        if (continued)
            tq::SkipHexContinuation(stream);
        return nullptr;
    }
    // Without its mark the header line has no bits after it; the next line is another value.
    if (!continued)
        return nullptr;
    HGLOBAL block = ReadHexBlock(stream);
    if (!block)
        return nullptr;
    HGLOBAL picture = nullptr;
    if (const auto* bits = static_cast<const BYTE*>(GlobalLock(block))) {
        picture = tq::PictureFromPlaceable(header.data(), bits, GlobalSize(block));
        GlobalUnlock(block);
    }
    // The block held only the raw bits, so it is released whether or not a picture was made.
    FreeGlobalHandle(block);
    return picture;
}
