// Plays metafile records onto a DC. Every record's size and parameter count is checked
// before its parameters are read; records that are not known or too short are skipped.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/mapping.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"

namespace tq::gdi {

namespace {

// Checks a metafile's bits and replays its records one after another as GDI calls on a DC.
// PlayMetaFile copies the bits, walks the records and hands each to Player::Play as a Record,
// which is a view into that copy. Play tests the parameter count and then reads the words through
// the accessors. The Player keeps the object table that create, select and delete records share,
// and the number of DC states the metafile has saved. The DC is restored before the Player is
// destroyed, because its objects can be freed only once the DC has let go of them.
struct Record {
    WORD function;
    const std::uint8_t* params;
    std::size_t count;  // 16-bit parameters

    // Sign-extends a word, as coordinates may be negative: 0xFFFF gives -1.
    int S(std::size_t i) const { return static_cast<std::int16_t>(U(i)); }
    // No bounds check in any of these accessors: the caller must have compared the index with
    // count. Reading bytes also avoids any demand on alignment.
    unsigned U(std::size_t i) const {
        return static_cast<unsigned>(params[i * 2] | (params[i * 2 + 1] << 8));
    }
    // Takes two words, low one first, so index i + 1 must be within count too.
    DWORD D(std::size_t i) const { return U(i) | (static_cast<DWORD>(U(i + 1)) << 16); }
    const std::uint8_t* Bytes(std::size_t i) const { return params + i * 2; }
};

struct Slot {
    HGDIOBJ obj = nullptr;
    // True for objects made during playback, which the player has to delete.
    bool owned = false;
};

class Player {
public:
    Player(HDC hdc, WORD objects) : hdc_(hdc), slots_(objects) {}

    // Must run after the DC has been restored: deleting fails for an object that is still
    // selected. PlayMetaFile restores inside the player's scope for this reason.
    ~Player() {
        for (Slot& s : slots_)
            if (s.owned)
                DeleteObject(s.obj);
        for (HGDIOBJ h : pending_)
            DeleteObject(h);
    }

    void Play(const Record& r);

private:
    // Uses the first empty slot, the same rule as the recorder's AddSlot, so slot numbers in
    // select and delete records meet the objects they were written for.
    void AddObject(HGDIOBJ obj, bool owned) {
        for (Slot& s : slots_) {
            if (!s.obj) {
                s = Slot{obj, owned};
                return;
            }
        }
        // A full table: the object has no place, as in Windows.
        if (owned && obj)
            DeleteObject(obj);
    }

    void PlayDib(const Record& r, std::size_t at, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                 DWORD rop) {
        DibLayout l;
        const std::uint8_t* dib = r.Bytes(at);
        // Checks the DIB against the bytes left in the record before a bitmap is made from it.
        if (!ParseDib(dib, (r.count - at) * 2, true, l))
            return;
        HBITMAP bmp = BitmapFromPackedDib(dib, (r.count - at) * 2, false);
        if (!bmp)
            return;
        if (HDC mem = CreateCompatibleDC(nullptr)) {
            // The bitmap is drawn through a memory DC, which lets StretchBlt do the scaling and
            // apply the raster operation. The old bitmap has to be selected back before the
            // clean-up, as a selected bitmap cannot be deleted.
            HGDIOBJ old = SelectObject(mem, bmp);
            StretchBlt(hdc_, x, y, w, h, mem, xs, ys, ws, hs, rop);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        DeleteObject(bmp);
    }

    HDC hdc_;
    // Sized once from the header's object count; records naming a slot beyond it are ignored.
    std::vector<Slot> slots_;
    std::vector<HGDIOBJ> pending_;  // deleted while selected: freed once the DC lets go
    int depth_ = 0;                 // SaveDC levels the metafile made
};

// Reads n pairs stored as x, y from word at; the caller has checked that they lie within the
// record.
std::vector<POINT> Points(const Record& r, std::size_t at, std::size_t n) {
    std::vector<POINT> pts(n);
    for (std::size_t i = 0; i < n; ++i)
        pts[i] = POINT{r.S(at + i * 2), r.S(at + i * 2 + 1)};
    return pts;
}

// Most records hold the call's parameters in reverse, so the last one is word 0: LineTo(30, 40) is
// stored as 40, 30 and read as S(1), S(0). Each case with parameters tests n before touching a
// word, and a record that is too short leaves the DC as it is. Surplus words are mostly ignored,
// though for bitmap and text records the length also selects the form.
void Player::Play(const Record& r) {
    const std::size_t n = r.count;
    switch (r.function) {
        case META_SETBKCOLOR:
            if (n >= 2)
                SetBkColor(hdc_, r.D(0));
            break;
        case META_SETTEXTCOLOR:
            if (n >= 2)
                SetTextColor(hdc_, r.D(0));
            break;
        case META_SETBKMODE:
            if (n >= 1)
                SetBkMode(hdc_, r.S(0));
            break;
        case META_SETMAPMODE:
            if (n >= 1)
                SetMapMode(hdc_, r.S(0));
            break;
        case META_SETROP2:
            if (n >= 1)
                SetROP2(hdc_, r.S(0));
            break;
        case META_SETPOLYFILLMODE:
            if (n >= 1)
                SetPolyFillMode(hdc_, r.S(0));
            break;
        case META_SETSTRETCHBLTMODE:
            if (n >= 1)
                SetStretchBltMode(hdc_, r.S(0));
            break;
        case META_SETTEXTALIGN:
            if (n >= 1)
                SetTextAlign(hdc_, r.U(0));
            break;
        case META_SETTEXTCHAREXTRA:
            if (n >= 1)
                SetTextCharacterExtra(hdc_, r.S(0));
            break;
        case META_SETWINDOWORG:
            if (n >= 2)
                SetWindowOrgEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_SETWINDOWEXT:
            if (n >= 2)
                SetWindowExtEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_SETVIEWPORTORG:
            if (n >= 2)
                SetViewportOrgEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_SETVIEWPORTEXT:
            if (n >= 2)
                SetViewportExtEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_OFFSETWINDOWORG:
            if (n >= 2)
                OffsetWindowOrgEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_OFFSETVIEWPORTORG:
            if (n >= 2)
                OffsetViewportOrgEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_SCALEWINDOWEXT:
            // Words 0 and 2 are the divisors for y and x; a record with a zero divisor is skipped.
            if (n >= 4 && r.S(0) && r.S(2))
                ScaleWindowExtEx(hdc_, r.S(3), r.S(2), r.S(1), r.S(0), nullptr);
            break;
        case META_SCALEVIEWPORTEXT:
            if (n >= 4 && r.S(0) && r.S(2))
                ScaleViewportExtEx(hdc_, r.S(3), r.S(2), r.S(1), r.S(0), nullptr);
            break;
        case META_MOVETO:
            if (n >= 2)
                MoveToEx(hdc_, r.S(1), r.S(0), nullptr);
            break;
        case META_LINETO:
            if (n >= 2)
                LineTo(hdc_, r.S(1), r.S(0));
            break;
        case META_RECTANGLE:
            if (n >= 4)
                Rectangle(hdc_, r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        case META_ELLIPSE:
            if (n >= 4)
                Ellipse(hdc_, r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        case META_ROUNDRECT:
            if (n >= 6)
                RoundRect(hdc_, r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            if (n < 8)
                break;
            // The three calls take the same eight parameters, so only the function differs.
            auto fn = r.function == META_ARC ? Arc : r.function == META_PIE ? Pie : Chord;
            fn(hdc_, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        }
        case META_EXCLUDECLIPRECT:
            if (n >= 4)
                ExcludeClipRect(hdc_, r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        case META_INTERSECTCLIPRECT:
            if (n >= 4)
                IntersectClipRect(hdc_, r.S(3), r.S(2), r.S(1), r.S(0));
            break;
        // The raster operation fills words 0 and 1, so height, width, y and x follow at words 2 to
        // 5.
        case META_PATBLT:
            if (n >= 6)
                PatBlt(hdc_, r.S(5), r.S(4), r.S(3), r.S(2), r.D(0));
            break;
        case META_SETPIXEL:
            if (n >= 4)
                SetPixelV(hdc_, r.S(3), r.S(2), r.D(0));
            break;
        case META_SAVEDC:
            // Only successful saves count, since the restore case relies on depth_ being exact.
            if (SaveDC(hdc_))
                ++depth_;
            break;
        // Restore counts must be relative. With depth_ at 2, -2 is carried out and leaves 0, while
        // -3 and all positive levels are ignored. Otherwise a metafile could undo the state
        // PlayMetaFile saved and reach the caller's.
        case META_RESTOREDC:
            // Only levels the metafile saved itself: the caller's states stay out of reach.
            if (n >= 1 && r.S(0) < 0 && -r.S(0) <= depth_ && RestoreDC(hdc_, r.S(0)))
                depth_ += r.S(0);
            break;
        case META_POLYGON:
        case META_POLYLINE: {
            if (n < 1)
                break;
            const std::size_t count = r.U(0);
            // Three points need 1 + 3 * 2 = 7 words.
            if (n < 1 + count * 2)
                break;
            const auto pts = Points(r, 1, count);
            if (r.function == META_POLYGON)
                Polygon(hdc_, pts.data(), static_cast<int>(count));
            else
                Polyline(hdc_, pts.data(), static_cast<int>(count));
            break;
        }
        case META_POLYPOLYGON: {
            if (n < 1)
                break;
            const std::size_t polys = r.U(0);
            // Checked in two steps: the table of counts must be within the record before it can be
            // summed, and only the sum tells how many points must follow. Two polygons of 3 and 4
            // points need 1 + 2 + 14 = 17 words.
            if (polys == 0 || n < 1 + polys)
                break;
            std::vector<INT> counts(polys);
            std::size_t total = 0;
            for (std::size_t i = 0; i < polys; ++i)
                total += counts[i] = static_cast<INT>(r.U(1 + i));
            if (n < 1 + polys + total * 2)
                break;
            const auto pts = Points(r, 1 + polys, total);
            PolyPolygon(hdc_, pts.data(), counts.data(), static_cast<int>(polys));
            break;
        }
        case META_TEXTOUT: {
            if (n < 1)
                break;
            const std::size_t len = r.U(0);
            // Text is padded to whole words, so an odd length is rounded up before y and x are
            // located behind it.
            const std::size_t words = (len + 1) / 2;
            if (n < 1 + words + 2)
                break;
            TextOut(hdc_, r.S(1 + words + 1), r.S(1 + words), reinterpret_cast<const char*>(r.Bytes(1)),
                    static_cast<int>(len));
            break;
        }
        case META_EXTTEXTOUT: {
            if (n < 4)
                break;
            const std::size_t len = r.U(2);
            const UINT options = r.U(3);
            std::size_t at = 4;
            RECT rect{};
            const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
            // The rectangle is there only if one of these flags is set, and it moves the text from
            // word 4 to word 8.
            if (hasRect) {
                if (n < at + 4)
                    break;
                rect = RECT{r.S(4), r.S(5), r.S(6), r.S(7)};
                at += 4;
            }
            const std::size_t words = (len + 1) / 2;
            if (n < at + words)
                break;
            const char* text = reinterpret_cast<const char*>(r.Bytes(at));
            std::vector<INT> dx;
            // Spacing counts as present only when there is a word for each character. Otherwise dx
            // stays empty and null is passed, which gives the font's own widths.
            if (n >= at + words + len) {
                dx.resize(len);
                for (std::size_t i = 0; i < len; ++i)
                    dx[i] = r.S(at + words + i);
            }
            ExtTextOut(hdc_, r.S(1), r.S(0), options, hasRect ? &rect : nullptr, text, static_cast<UINT>(len),
                       dx.empty() ? nullptr : dx.data());
            break;
        }
        case META_DIBBITBLT:
            // Exactly nine words is the form without a bitmap: it has one unused word before the
            // height, which shifts the rectangle up by one, and is played as a pattern fill. With
            // a bitmap the DIB starts at word 8, and the source size equals the destination size.
            if (n == 9)
                PatBlt(hdc_, r.S(8), r.S(7), r.S(6), r.S(5), r.D(0));
            else if (n > 8)
                PlayDib(r, 8, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(5), r.S(4), r.D(0));
            break;
        case META_DIBSTRETCHBLT:
            // As above with the two words of source size added: eleven words without a bitmap, or
            // a DIB from word 10.
            if (n == 11)
                PatBlt(hdc_, r.S(10), r.S(9), r.S(8), r.S(7), r.D(0));
            else if (n > 10)
                PlayDib(r, 10, r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.D(0));
            break;
        case META_STRETCHDIB: {
            if (n <= 11)
                break;
            DibLayout l;
            const std::uint8_t* dib = r.Bytes(11);
            if (!ParseDib(dib, (n - 11) * 2, true, l))
                break;
            StretchDIBits(hdc_, r.S(10), r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3),
                          dib + l.headerSize + l.tableSize, reinterpret_cast<const BITMAPINFO*>(dib),
                          DIB_RGB_COLORS, r.D(0));
            break;
        }
        case META_SELECTOBJECT:
            // An empty slot is passed over, so the object selected before stays in use.
            if (n >= 1 && r.U(0) < slots_.size() && slots_[r.U(0)].obj)
                SelectObject(hdc_, slots_[r.U(0)].obj);
            break;
        case META_SELECTPALETTE:
            if (n >= 1 && r.U(0) < slots_.size() && slots_[r.U(0)].obj)
                SelectPalette(hdc_, slots_[r.U(0)].obj, FALSE);
            break;
        case META_REALIZEPALETTE:
            RealizePalette(hdc_);
            break;
        case META_DELETEOBJECT: {
            if (n < 1 || r.U(0) >= slots_.size())
                break;
            Slot& s = slots_[r.U(0)];
            // An object still selected into the DC cannot be deleted yet. It is kept aside for the
            // destructor, while its slot is freed at once so the next creation record can use it
            // as the recorder did.
            if (s.owned && s.obj && !DeleteObject(s.obj))
                pending_.push_back(s.obj);
            s = Slot{};
            break;
        }
        case META_CREATEPENINDIRECT: {
            if (n < 5) {
                AddObject(nullptr, false);
                break;
            }
            // Style, two width words, then the colour at words 3 and 4, as CreationRecord writes
            // them.
            LOGPEN pen{r.U(0), POINT{r.S(1), r.S(2)}, r.D(3)};
            AddObject(CreatePenIndirect(&pen), true);
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            if (n < 4) {
                AddObject(nullptr, false);
                break;
            }
            UINT style = r.U(0);
            // Pattern brushes need their bitmap, which this record does not carry.
            if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
                style = BS_SOLID;
            LOGBRUSH brush{style, r.D(1), r.U(3)};
            AddObject(CreateBrushIndirect(&brush), true);
            break;
        }
        case META_CREATEFONTINDIRECT: {
            // Five numeric words and four words of packed bytes are required; the face name after
            // them may be short or absent.
            if (n < 9) {
                AddObject(nullptr, false);
                break;
            }
            LOGFONT f{};
            f.lfHeight = r.S(0);
            f.lfWidth = r.S(1);
            f.lfEscapement = r.S(2);
            f.lfOrientation = r.S(3);
            f.lfWeight = r.S(4);
            const std::uint8_t* b = r.Bytes(5);
            f.lfItalic = b[0];
            f.lfUnderline = b[1];
            f.lfStrikeOut = b[2];
            f.lfCharSet = b[3];
            f.lfOutPrecision = b[4];
            f.lfClipPrecision = b[5];
            f.lfQuality = b[6];
            f.lfPitchAndFamily = b[7];
            // At most LF_FACESIZE - 1 bytes are copied into the zeroed structure, so the name
            // always ends with a zero.
            const std::size_t faceBytes = std::min<std::size_t>((n - 9) * 2, LF_FACESIZE - 1);
            std::memcpy(f.lfFaceName, r.Bytes(9), faceBytes);
            AddObject(CreateFontIndirect(&f), true);
            break;
        }
        case META_DIBCREATEPATTERNBRUSH: {
            // The first two words are skipped; the packed DIB starts at word 2.
            HBITMAP bmp = n > 2 ? BitmapFromPackedDib(r.Bytes(2), (n - 2) * 2, false) : nullptr;
            HBRUSH brush = bmp ? CreatePatternBrush(bmp) : nullptr;
            // As in GDI, the brush does not need the bitmap handle once it has been created.
            if (bmp)
                DeleteObject(bmp);
            AddObject(brush, brush != nullptr);
            break;
        }
        case META_CREATEPALETTE: {
            HPALETTE pal = nullptr;
            // Word 1 is the number of entries, four bytes or two words each: 16 entries need 2 +
            // 32 = 34 words. The limit of 256 and the length are both checked before the copy.
            if (n >= 2 && r.U(1) <= 256 && n >= 2 + r.U(1) * 2) {
                // LOGPALETTE already contains one entry, so the buffer has room for one more than
                // is copied and is valid for zero entries too.
                std::vector<std::uint8_t> buf(sizeof(LOGPALETTE) + r.U(1) * sizeof(PALETTEENTRY));
                auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
                lp->palVersion = 0x300;
                lp->palNumEntries = static_cast<WORD>(r.U(1));
                std::memcpy(lp->palPalEntry, r.Bytes(2), r.U(1) * sizeof(PALETTEENTRY));
                pal = CreatePalette(lp);
            }
            AddObject(pal, pal != nullptr);
            break;
        }
        // Objects not played still take their place in the table.
        case META_CREATEPATTERNBRUSH:
        case META_CREATEREGION:
            AddObject(nullptr, false);
            break;
        default:
            break;
    }
}

}  // namespace

}  // namespace tq::gdi

using namespace tq::gdi;

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    if (!size)
        return FALSE;
    // Playback works on a copy of its own, which the records point into and which must outlive the
    // player.
    std::vector<std::uint8_t> bits(size);
    GetMetaFileBitsEx(metafile, size, bits.data());
    if (!CheckMetaFileBits(bits.data(), bits.size()))
        return FALSE;
    METAHEADER header;
    std::memcpy(&header, bits.data(), sizeof header);
    // Taken before the first record, so that mapping, colours, clipping and selected objects can
    // all be put back.
    const int saved = SaveDC(hdc);
    {
        Player player(hdc, header.mtNoObjects);
        std::size_t at = sizeof header;
        // At least a record head, 6 bytes, must be left.
        while (at + 6 <= bits.size()) {
            const std::uint8_t* p = bits.data() + at;
            const std::uint32_t words =
                p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            const WORD function = static_cast<WORD>(p[4] | (p[5] << 8));
            // A size below 3 would make words - 3 wrap around, and a size of 0 would never move
            // on. The upper limit divides the bytes left instead of doubling words, so a huge size
            // cannot overflow.
            if (function == META_EOF || words < 3 || words > (bits.size() - at) / 2)
                break;
            // A record of 5 words at offset 18 has 2 parameters, and the next one starts at 28.
            player.Play(Record{function, p + 6, words - 3});
            at += static_cast<std::size_t>(words) * 2;
        }
        // Names the level saved above, so states the metafile saved and never restored are dropped
        // with it. It stays inside this block so that the DC releases the player's objects before
        // the destructor deletes them.
        if (saved)
            RestoreDC(hdc, saved);
    }
    return TRUE;
}
