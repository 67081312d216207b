// The recording side of metafiles: metafile DCs, the records the drawing calls hand them, the
// object table a metafile keeps and writing it to memory or a file. Objects are created in the
// metafile on first selection and forgotten when deleted, as a player of the file expects.

#include "platform/gdi/metafile_dc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_internal.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/handles.h"

namespace tq::gdi {

namespace {

// Turns drawing calls on a metafile DC into a growing run of 16-bit words, and that run into
// finished metafile bits. CreateMetaFile registers a MetaDc in the handle table and in the list of
// live recorders; the recording functions find it by handle, build their parameter words and pass
// them to Append. Selecting an object writes its creation record the first time and gives it a
// slot, whose number stands for it in later records. MetaForgetObject frees slots through the live
// list when objects are deleted. MetaFileFromRecorder serializes the words if asked and takes the
// recorder out of both places.
struct MetaDc {
    std::vector<std::uint16_t> words;  // the records, after the header
    // Empty for a memory metafile; this also decides between the memory and disk type when the
    // recording is closed.
    std::string file;
    // The index is the number written into select and delete records. The vector never shrinks, so
    // its size is the highest number of slots ever needed at once.
    std::vector<HGDIOBJ> slots;  // the metafile's object table; null: free
    // In words. It starts at 3 because Serialize adds the EOF record, 3 words long, without going
    // through Append.
    std::uint32_t maxRecord = 3;
    // The last object of each kind selected here; null means the stock default still stands.
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
};

const kernel::HandleTable<MetaDc>& MetaDcs() {
    static constexpr kernel::HandleTable<MetaDc> table(kernel::HandleKind::MetaDc);
    return table;
}

// Recorders alive, for DeleteObject.
struct LiveRecorders {
    std::mutex mutex;
    // Raw pointers, not owners: an entry must leave this list before the handle table lets go of
    // its recorder, or MetaForgetObject would follow a dead pointer.
    std::vector<MetaDc*> list;
};

LiveRecorders& Live() {
    static LiveRecorders live;
    return live;
}

// The shared pointer keeps the recorder alive for the whole call, even when its handle is removed
// meanwhile.
std::shared_ptr<MetaDc> Find(HDC hdc) {
    return MetaDcs().Find(reinterpret_cast<std::uintptr_t>(hdc));
}

// Writes the size in words, low half first, then the function and the parameters. The size counts
// its own two words and the function word, so two parameter words make a record of size 5.
void Append(MetaDc& m, WORD function, const std::vector<std::uint16_t>& params) {
    const std::uint32_t size = static_cast<std::uint32_t>(params.size() + 3);
    m.words.push_back(static_cast<std::uint16_t>(size));
    m.words.push_back(static_cast<std::uint16_t>(size >> 16));
    m.words.push_back(function);
    m.words.insert(m.words.end(), params.begin(), params.end());
    m.maxRecord = std::max(m.maxRecord, size);
}

// Packs bytes into words, the first byte in the low half. An odd length is padded with a zero
// byte: "abc" becomes 0x6261, 0x0063. The true length has to be recorded elsewhere when it
// matters.
void PushBytes(std::vector<std::uint16_t>& w, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; i += 2)
        w.push_back(static_cast<std::uint16_t>(p[i] | (i + 1 < size ? p[i + 1] << 8 : 0)));
}

// Low word first, the order Record::D reads: 0x00FF8040 becomes 0x8040, 0x00FF.
void Push32(std::vector<std::uint16_t>& w, DWORD v) {
    w.push_back(static_cast<std::uint16_t>(v));
    w.push_back(static_cast<std::uint16_t>(v >> 16));
}

// Keeps the low 16 bits only. -1 becomes 0xFFFF and is read back as -1 by Record::S, but values
// outside the signed 16-bit range do not survive the round trip.
std::uint16_t W(int v) {
    return static_cast<std::uint16_t>(v);
}

// The record that creates the object in the metafile; false for kinds a metafile cannot hold.
bool CreationRecord(const GdiObject& obj, WORD& function, std::vector<std::uint16_t>& p) {
    switch (obj.kind) {
        case ObjKind::Pen:
            function = META_CREATEPENINDIRECT;
            p = {W(static_cast<int>(obj.pen.lopnStyle)), W(obj.pen.lopnWidth.x), W(obj.pen.lopnWidth.y)};
            Push32(p, obj.pen.lopnColor);
            return true;
        case ObjKind::Brush:
            // Both pattern styles are written as a packed 24-bit DIB built from the brush's
            // bitmap, so the record does not depend on any handle.
            if (obj.brush.lbStyle == BS_PATTERN || obj.brush.lbStyle == BS_DIBPATTERN) {
                if (!obj.pattern)
                    return false;
                function = META_DIBCREATEPATTERNBRUSH;
                // These two words come before the DIB; the player therefore looks for the DIB at
                // word 2.
                p = {BS_DIBPATTERN, DIB_RGB_COLORS};
                Bitmap& b = *obj.pattern;
                BITMAPINFOHEADER h{};
                h.biSize = sizeof h;
                h.biWidth = b.width;
                h.biHeight = b.height;
                h.biPlanes = 1;
                h.biBitCount = 24;
                // DIB rows are padded to 4 bytes. A width of 5 needs 120 bits, and (120 + 31) / 32
                // * 4 gives 16 bytes for 15 bytes of colour.
                const std::size_t stride = ((static_cast<std::size_t>(b.width) * 24 + 31) / 32) * 4;
                h.biSizeImage = static_cast<DWORD>(stride * b.height);
                std::vector<std::uint8_t> bytes(sizeof h + h.biSizeImage);
                std::memcpy(bytes.data(), &h, sizeof h);
                // Cairo may hold drawing back, so the surface is flushed before its pixels are
                // read directly.
                cairo_surface_flush(b.surface);
                for (int y = 0; y < b.height; ++y) {
                    // A positive biHeight means a bottom-up DIB: the top row of the bitmap goes to
                    // the last row of the data.
                    std::uint8_t* row = bytes.data() + sizeof h + stride * (b.height - 1 - y);
                    const std::uint32_t* src = b.Row(y);
                    for (int x = 0; x < b.width; ++x) {
                        // A 24-bit DIB stores blue, green, red, which are the low three bytes of
                        // the source pixel in this order; the top byte is dropped.
                        row[x * 3] = static_cast<std::uint8_t>(src[x]);
                        row[x * 3 + 1] = static_cast<std::uint8_t>(src[x] >> 8);
                        row[x * 3 + 2] = static_cast<std::uint8_t>(src[x] >> 16);
                    }
                }
                PushBytes(p, bytes.data(), bytes.size());
                return true;
            }
            function = META_CREATEBRUSHINDIRECT;
            p = {W(static_cast<int>(obj.brush.lbStyle))};
            Push32(p, obj.brush.lbColor);
            p.push_back(W(static_cast<int>(obj.brush.lbHatch)));
            return true;
        case ObjKind::Font: {
            const LOGFONT& f = obj.font;
            function = META_CREATEFONTINDIRECT;
            p = {W(f.lfHeight), W(f.lfWidth), W(f.lfEscapement), W(f.lfOrientation), W(f.lfWeight)};
            // The eight one-byte fields fill four words after the five numeric ones, so the face
            // name starts at word 9, where the player reads it.
            const std::uint8_t bytes[8] = {f.lfItalic,  f.lfUnderline,     f.lfStrikeOut,
                                           f.lfCharSet, f.lfOutPrecision,  f.lfClipPrecision,
                                           f.lfQuality, f.lfPitchAndFamily};
            PushBytes(p, bytes, sizeof bytes);
            char face[LF_FACESIZE] = {};
            // One byte less than the array is copied into zeroed memory, so the name is terminated
            // even if the source is not.
            std::memcpy(face, f.lfFaceName, LF_FACESIZE - 1);
            PushBytes(p, face, sizeof face);
            return true;
        }
        default:
            return false;
    }
}

int SlotOf(MetaDc& m, HGDIOBJ obj) {
    for (std::size_t i = 0; i < m.slots.size(); ++i)
        if (m.slots[i] == obj)
            return static_cast<int>(i);
    return -1;
}

// Takes the lowest free slot, and must: no slot number is stored in a creation record, and
// Player::AddObject finds the place by the same rule. Any other choice would make later select
// records name the wrong object. With slots 0 and 2 taken, the next object gets 1. The table stops
// at 0xFFFF entries because the header holds the count in 16 bits.
int AddSlot(MetaDc& m, HGDIOBJ obj) {
    for (std::size_t i = 0; i < m.slots.size(); ++i) {
        if (!m.slots[i]) {
            m.slots[i] = obj;
            return static_cast<int>(i);
        }
    }
    if (m.slots.size() >= 0xFFFF)
        return -1;
    m.slots.push_back(obj);
    return static_cast<int>(m.slots.size() - 1);
}

// Joins the header, the recorded words and an EOF record. The total is counted in words: an empty
// recording gives 9 + 0 + 3 = 12 words, or 24 bytes. Words are written byte by byte, low byte
// first, whatever the byte order of the machine.
std::vector<std::uint8_t> Serialize(const MetaDc& m, WORD type) {
    const std::uint32_t total = static_cast<std::uint32_t>(9 + m.words.size() + 3);
    METAHEADER h{};
    h.mtType = type;
    h.mtHeaderSize = 9;
    h.mtVersion = 0x0300;
    h.mtSize = total;
    h.mtNoObjects = static_cast<WORD>(m.slots.size());
    h.mtMaxRecord = m.maxRecord;
    std::vector<std::uint8_t> out(sizeof h + (m.words.size() + 3) * 2);
    std::memcpy(out.data(), &h, sizeof h);
    std::uint8_t* p = out.data() + sizeof h;
    for (std::uint16_t w : m.words) {
        *p++ = static_cast<std::uint8_t>(w);
        *p++ = static_cast<std::uint8_t>(w >> 8);
    }
    const std::uint8_t eof[6] = {3, 0, 0, 0, 0, 0};
    std::memcpy(p, eof, sizeof eof);
    return out;
}

}  // namespace

bool IsMetaFileDC(HDC hdc) {
    // The kind in the handle answers for every other DC without taking a lock.
    return MetaDcs().Get(hdc) != nullptr;
}

BOOL MetaRecord(HDC hdc, WORD function, std::initializer_list<int> params) {
    auto m = Find(hdc);
    if (!m)
        return FALSE;
    std::vector<std::uint16_t> p;
    p.reserve(params.size());
    for (int v : params)
        p.push_back(W(v));
    Append(*m, function, p);
    return TRUE;
}

// No colour is kept in the recorder, so the return value is a fixed default: white for the
// background, black otherwise.
COLORREF MetaRecordColor(HDC hdc, WORD function, COLORREF color) {
    auto m = Find(hdc);
    if (!m)
        return CLR_INVALID;
    std::vector<std::uint16_t> p;
    Push32(p, color);
    Append(*m, function, p);
    return function == META_SETBKCOLOR ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

HGDIOBJ MetaSelectObject(HDC hdc, HGDIOBJ obj) {
    auto m = Find(hdc);
    ObjPtr o = FindObject(obj);
    if (!m || !o)
        return nullptr;
    // Only pens, brushes and fonts can be selected here; for other kinds nothing is recorded and
    // null is returned.
    HGDIOBJ* current = o->kind == ObjKind::Pen     ? &m->pen
                       : o->kind == ObjKind::Brush ? &m->brush
                       : o->kind == ObjKind::Font  ? &m->font
                                                   : nullptr;
    if (!current)
        return nullptr;
    int slot = SlotOf(*m, obj);
    if (slot < 0) {
        WORD function = 0;
        std::vector<std::uint16_t> p;
        // The record is built before a slot is taken, so an object that cannot be stored leaves
        // the table unchanged.
        if (!CreationRecord(*o, function, p))
            return nullptr;
        slot = AddSlot(*m, obj);
        if (slot < 0)
            return nullptr;
        Append(*m, function, p);
    }
    // Recorded on every selection, even when the object already has its slot; only the creation
    // record is written once.
    Append(*m, META_SELECTOBJECT, {W(slot)});
    HGDIOBJ previous = *current;
    if (!previous)
        previous = GetStockObject(o->kind == ObjKind::Pen     ? BLACK_PEN
                                  : o->kind == ObjKind::Brush ? WHITE_BRUSH
                                                              : SYSTEM_FONT);
    *current = obj;
    return previous;
}

// DeleteObject knows no DC, so all live recorders are searched.
void MetaForgetObject(HGDIOBJ obj) {
    // Null marks a free slot, so searching for it would match one and record a deletion that never
    // happened.
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(Live().mutex);
    for (MetaDc* m : Live().list) {
        const int slot = SlotOf(*m, obj);
        if (slot < 0)
            continue;
        Append(*m, META_DELETEOBJECT, {W(slot)});
        m->slots[static_cast<std::size_t>(slot)] = nullptr;
        // Without this a later selection would return the deleted handle as the previous object;
        // now it returns the stock default.
        for (HGDIOBJ* s : {&m->pen, &m->brush, &m->font})
            if (*s == obj)
                *s = nullptr;
    }
}

// The count comes first, then the points as x, y in call order, unlike the reversed parameters of
// most records.
BOOL MetaPoly(HDC hdc, WORD function, const POINT* points, int count) {
    auto m = Find(hdc);
    if (!m || !points || count < 0 || count > 0x7FFF)
        return FALSE;
    std::vector<std::uint16_t> p{W(count)};
    for (int i = 0; i < count; ++i) {
        p.push_back(W(points[i].x));
        p.push_back(W(points[i].y));
    }
    Append(*m, function, p);
    return TRUE;
}

BOOL MetaPolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
    auto m = Find(hdc);
    if (!m || !points || !counts || polygons <= 0 || polygons > 0x7FFF)
        return FALSE;
    std::vector<std::uint16_t> p{W(polygons)};
    // At most 0x7FFF polygons of 0x7FFF points each give 1073676289, which still fits a 32-bit
    // long.
    long total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0 || counts[i] > 0x7FFF)
            return FALSE;
        p.push_back(W(counts[i]));
        total += counts[i];
    }
    for (long i = 0; i < total; ++i) {
        p.push_back(W(points[i].x));
        p.push_back(W(points[i].y));
    }
    Append(*m, META_POLYPOLYGON, p);
    return TRUE;
}

BOOL MetaTextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    auto m = Find(hdc);
    if (!m || (!text && count > 0) || count < 0 || count > 0x7FFF)
        return FALSE;
    std::vector<std::uint16_t> p{W(count)};
    // The text is padded to whole words and followed by y and x. Five characters take words 1 to
    // 3, so y is word 4 and x word 5.
    PushBytes(p, text, static_cast<std::size_t>(count));
    p.push_back(W(y));
    p.push_back(W(x));
    Append(*m, META_TEXTOUT, p);
    return TRUE;
}

BOOL MetaExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                    const INT* dx) {
    auto m = Find(hdc);
    if (!m || (!text && count > 0) || count > 0x7FFF)
        return FALSE;
    std::vector<std::uint16_t> p{W(y), W(x), W(static_cast<int>(count)), W(static_cast<int>(options))};
    // The player decides from the options alone whether a rectangle follows. With either flag set,
    // four words are written even without a rectangle, or the text would be read from the wrong
    // place.
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
        p.insert(p.end(), {W(r.left), W(r.top), W(r.right), W(r.bottom)});
    }
    PushBytes(p, text, count);
    // Spacing is optional and has no flag of its own; the player tells its presence from the
    // length of the record.
    if (dx)
        for (UINT i = 0; i < count; ++i)
            p.push_back(W(dx[i]));
    Append(*m, META_EXTTEXTOUT, p);
    return TRUE;
}

BOOL MetaStretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop) {
    auto m = Find(hdc);
    if (!m || widthSrc <= 0 || heightSrc <= 0)
        return FALSE;
    // The source part, copied once into a bitmap of its own and taken as a 24-bit DIB.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(widthSrc, heightSrc, 1, 32, nullptr);
    BOOL ok = FALSE;
    if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // Plain copy whatever the caller's operation is: rop is only stored in the record and
        // takes effect at playback.
        if (BitBlt(mem, 0, 0, widthSrc, heightSrc, src, xSrc, ySrc, SRCCOPY)) {
            // GetDIBits requires a bitmap that is not selected into a DC.
            SelectObject(mem, old);
            BITMAPINFOHEADER h{};
            h.biSize = sizeof h;
            h.biBitCount = 24;
            h.biPlanes = 1;
            // A 24-bit DIB has no colour table, so the header alone can stand in for BITMAPINFO.
            auto* info = reinterpret_cast<BITMAPINFO*>(&h);
            // The first call has no buffer and fills in the header; its biSizeImage then sizes the
            // buffer for the second.
            GetDIBits(mem, bmp, 0, static_cast<UINT>(heightSrc), nullptr, info, DIB_RGB_COLORS);
            std::vector<std::uint8_t> bits(h.biSizeImage);
            if (GetDIBits(mem, bmp, 0, static_cast<UINT>(heightSrc), bits.data(), info, DIB_RGB_COLORS) ==
                heightSrc) {
                const bool same = width == widthSrc && height == heightSrc;
                std::vector<std::uint16_t> p;
                Push32(p, rop);
                // Without scaling the source size is left out, so the DIB starts at word 8 instead
                // of word 10. The player counts on exactly these offsets.
                if (!same)
                    p.insert(p.end(), {W(heightSrc), W(widthSrc)});
                // The source origin is zero because the stored DIB holds just the copied part.
                p.insert(p.end(), {0, 0});
                p.insert(p.end(), {W(height), W(width), W(y), W(x)});
                PushBytes(p, &h, sizeof h);
                PushBytes(p, bits.data(), bits.size());
                Append(*m, same ? META_DIBBITBLT : META_DIBSTRETCHBLT, p);
                ok = TRUE;
            }
        } else {
            SelectObject(mem, old);
        }
    }
    if (bmp)
        DeleteObject(bmp);
    if (mem)
        DeleteDC(mem);
    return ok;
}

BOOL RecordStretchDib(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                      DWORD rop) {
    auto m = Find(hdc);
    DibLayout l;
    if (!m || !ParseDib(info, std::size_t{1} << 20, false, l))
        return FALSE;
    std::vector<std::uint16_t> p;
    Push32(p, rop);
    p.insert(p.end(), {W(static_cast<int>(usage)), W(srcHeight), W(srcWidth), W(ySrc), W(xSrc), W(destHeight),
                       W(destWidth), W(yDest), W(xDest)});
    // The header with its colour table and the pixels come from separate pointers and are joined
    // into one packed DIB, as the player expects them in a row.
    std::vector<std::uint8_t> dib(l.headerSize + l.tableSize + l.imageSize);
    std::memcpy(dib.data(), info, l.headerSize + l.tableSize);
    std::memcpy(dib.data() + l.headerSize + l.tableSize, bits, l.imageSize);
    PushBytes(p, dib.data(), dib.size());
    Append(*m, META_STRETCHDIB, p);
    return TRUE;
}

// With close false the recording is dropped without producing bits. In both cases the DC handle is
// gone afterwards, even when saving to the file fails.
HMETAFILE MetaFileFromRecorder(HDC hdc, bool close) {
    auto m = Find(hdc);
    if (!m)
        return nullptr;
    HMETAFILE result = nullptr;
    if (close) {
        std::vector<std::uint8_t> bytes = Serialize(*m, m->file.empty() ? 1 : 2);
        result = m->file.empty() ? NewMetaFile(std::move(bytes)) : SaveMetaFile(std::move(bytes), m->file);
    }
    {
        // Off the live list first, then out of the handle table, so that the list never holds a
        // recorder that may already be freed.
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().list.erase(std::remove(Live().list.begin(), Live().list.end(), m.get()), Live().list.end());
    }
    MetaDcs().Remove(reinterpret_cast<std::uintptr_t>(hdc));
    return result;
}

}  // namespace tq::gdi

using namespace tq::gdi;

HDC CreateMetaFile(LPCSTR file) {
    auto m = std::make_shared<MetaDc>();
    if (file)
        m->file = file;
    // Taken before the move below, which empties m.
    MetaDc* raw = m.get();
    HDC h = reinterpret_cast<HDC>(MetaDcs().Add(std::move(m)));
    if (h) {
        std::lock_guard<std::mutex> lock(Live().mutex);
        Live().list.push_back(raw);
    }
    return h;
}

HMETAFILE CloseMetaFile(HDC hdc) {
    return MetaFileFromRecorder(hdc, true);
}
