/*
 * Shares GDI brushes and pens: asking twice for one description gives the same handle with a
 * higher count, and the last release deletes it. Both kinds run on one table template, with a
 * table each, and the public functions are mostly thin fronts to it. A record also carries a
 * running id and a file id, which is -1 until set. The walk's position is kept in the table, so
 * rewind before going through the records.
 */
#include "foundation/brush_pen_tables.h"

#include <algorithm>
#include <vector>

#include "foundation/application_closing.h"
#include "foundation/colors.h"
#include "platform/gdi/objects.h"

namespace {

// What brushes and pens share: records keyed by a description, each with its handle,
// numbering and count. Record is BrushRecord or PenRecord; Handle() reads its handle.
template <typename Record>
struct SharedTable {
    // Find and Next hand out pointers into this vector. Adding or erasing a record can leave them
    // dangling, so keep none across an acquire or a release.
    std::vector<Record> records;
    bool made = false;
    size_t cursor = 0;

    static auto Handle(const Record& r) {
        if constexpr (std::is_same_v<Record, BrushRecord>) {
            return r.brush;
        } else {
            return r.pen;
        }
    }

    // The room is a first reservation, not a limit. Free clears made, so the next acquire sets the
    // table up again.
    bool Make(size_t room) {
        if (!made) {
            records.reserve(room);
            made = true;
        }
        return true;
    }

    template <typename H>
    Record* Find(H handle) {
        if (handle == nullptr)
            return nullptr;
        for (Record& r : records) {
            if (Handle(r) == handle)
                return &r;
        }
        return nullptr;
    }

    // The id a new record gets: above every id in the table.
    LONG NextId() const {
        // Ids 1, 2 and 5 give 6; had 5 been erased first, the result would be 3, so ids can come
        // back.
        LONG id = 1;
        for (const Record& r : records)
            id = std::max(id, r.id + 1);
        return id;
    }

    // Returns 1 only when the last reference went and the object was deleted. While the
    // application is closing nothing is counted down, and deletion is left to Free.
    template <typename H>
    int Release(H handle) {
        if (!made || handle == nullptr || IsApplicationClosing())
            return 0;
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (Handle(*it) != handle)
                continue;
            if (--it->references >= 1)
                return 0;
            DeleteObject(handle);
            records.erase(it);
            return 1;
        }
        return 0;
    }

    // Returns the handle to hold from now on. A null or unchanged new handle alters no count, and
    // one the table doesn't know is returned uncounted.
    template <typename H>
    H Replace(H oldHandle, H newHandle) {
        if (newHandle == nullptr || newHandle == oldHandle)
            return oldHandle;
        if (Record* r = Find(newHandle))
            ++r->references;
        if (oldHandle != nullptr)
            Release(oldHandle);
        return newHandle;
    }

    void ClearFileIds() {
        for (Record& r : records)
            r.fileId = -1;
    }

    template <typename H>
    int SetFileId(H handle, LONG fileId) {
        Record* r = fileId >= 0 ? Find(handle) : nullptr;
        if (r == nullptr)
            return 0;
        r->fileId = fileId;
        return 1;
    }

    // Adds no reference. If two records have the same file id, the first in the table wins.
    auto FindByFileId(LONG fileId) -> decltype(Handle(std::declval<Record>())) {
        // Without this test, -1 would match a record that has no file id.
        if (fileId < 0)
            return nullptr;
        for (const Record& r : records) {
            if (r.fileId == fileId)
                return Handle(r);
        }
        return nullptr;
    }

    // Ignores the counts, so handles still held elsewhere are dead afterwards.
    void Free() {
        for (const Record& r : records) {
            if (Handle(r) != nullptr)
                DeleteObject(Handle(r));
        }
        std::vector<Record>().swap(records);
        made = false;
        cursor = 0;
    }

    // Don't release during a walk: with the cursor at 2, erasing record 0 moves the next record to
    // 1, and the walk skips it.
    const Record* Next() {
        if (cursor >= records.size())
            return nullptr;
        return &records[cursor++];
    }
};

SharedTable<BrushRecord>& Brushes() {
    static SharedTable<BrushRecord> table;
    return table;
}

SharedTable<PenRecord>& Pens() {
    static SharedTable<PenRecord> table;
    return table;
}

DWORD WindowsBrushStyle(int style) {
    switch (style) {
        case 2:
            return BS_HATCHED;
        case 3:
            return BS_PATTERN;
        case 4:
            return BS_NULL;
        default:
            return BS_SOLID;
    }
}

int WindowsPenStyle(int style) {
    switch (style) {
        case 2:
            return PS_DASH;
        case 3:
        case 6:
            return PS_DOT;
        case 4:
            return PS_DASHDOT;
        case 5:
            return PS_DASHDOTDOT;
        case 7:
            return PS_NULL;
        default:
            return PS_SOLID;
    }
}

}  // namespace

int InitBrushTable() {
    return Brushes().Make(2) ? 1 : 0;
}

int FreeBrushTable() {
    Brushes().Free();
    return 1;
}

HBRUSH AcquireBrush(int style, DWORD color, ULONG_PTR hatch) {
    auto& table = Brushes();
    if (!table.Make(2))
        return nullptr;
    const DWORD winStyle = WindowsBrushStyle(style);
    for (BrushRecord& r : table.records) {
        // The key holds the Windows style, so styles 0 and 1 share a solid brush. The hatch must
        // match too, even where the style is solid.
        if (r.style == winStyle && r.color == color && r.hatch == hatch) {
            ++r.references;
            return r.brush;
        }
    }
    const LOGBRUSH lb{winStyle, ColorToColorRef(color), hatch};
    HBRUSH brush = CreateBrushIndirect(&lb);
    if (brush == nullptr)
        return nullptr;
    table.records.push_back(BrushRecord{winStyle, color, hatch, brush, table.NextId(), -1, 1});
    return brush;
}

int AddBrushReference(HBRUSH brush) {
    BrushRecord* r = Brushes().Find(brush);
    if (r == nullptr)
        return 0;
    ++r->references;
    return 1;
}

// Unlike ReleaseBrush this never deletes: at a count of 0 the record stays, and AcquireBrush can
// find it again.
int DecrementBrushReference(HBRUSH brush) {
    BrushRecord* r = Brushes().Find(brush);
    if (r == nullptr)
        return 0;
    --r->references;
    return 1;
}

int ReleaseBrush(HBRUSH brush) {
    return Brushes().Release(brush);
}

HBRUSH ReplaceBrushReference(HBRUSH oldBrush, HBRUSH newBrush) {
    return Brushes().Replace(oldBrush, newBrush);
}

// Hands out a copy, which outlasts changes to the table; on failure out is untouched.
int DescribeBrush(HBRUSH brush, BrushRecord* out) {
    const BrushRecord* r = Brushes().Find(brush);
    if (r == nullptr || out == nullptr)
        return 0;
    *out = *r;
    return 1;
}

// An unknown handle gives 0xFFFFFF, which a real record may hold too, so the result doesn't prove
// the brush is in the table.
DWORD GetBrushColor(HBRUSH brush) {
    const BrushRecord* r = Brushes().Find(brush);
    return r != nullptr ? r->color : 0xFFFFFF;
}

LONG GetBrushId(HBRUSH brush) {
    const BrushRecord* r = Brushes().Find(brush);
    return r != nullptr ? r->id : -1;
}

int SetBrushFileId(HBRUSH brush, LONG fileId) {
    return Brushes().SetFileId(brush, fileId);
}
void ClearBrushFileIds() {
    Brushes().ClearFileIds();
}
HBRUSH FindBrushByFileId(LONG fileId) {
    return Brushes().FindByFileId(fileId);
}
void RewindBrushTable() {
    Brushes().cursor = 0;
}
const BrushRecord* NextBrushRecord() {
    return Brushes().Next();
}

int InitPenTable() {
    return Pens().Make(4) ? 1 : 0;
}

int FreePenTable() {
    Pens().Free();
    return 1;
}

HPEN AcquirePen(int style, DWORD color, int width) {
    auto& table = Pens();
    // Capped before the search, so widths 12 and 10 find the same pen.
    width = std::min(width, 10);
    if (!table.Make(4))
        return nullptr;
    for (PenRecord& r : table.records) {
        // Unlike brushes, pens are keyed by the caller's style: 3 and 6 both draw dots but get
        // separate records.
        if (r.style == static_cast<DWORD>(style) && r.color == color && r.width == width) {
            ++r.references;
            return r.pen;
        }
    }
    // CreatePen gives dashes and dots only up to width 1; wider pens of those styles come out
    // solid.
    HPEN pen = CreatePen(WindowsPenStyle(style), width, ColorToColorRef(color));
    if (pen == nullptr)
        return nullptr;
    table.records.push_back(PenRecord{static_cast<DWORD>(style), color, width, pen, table.NextId(), -1, 1});
    return pen;
}

int AddPenReference(HPEN pen) {
    PenRecord* r = Pens().Find(pen);
    if (r == nullptr)
        return 0;
    ++r->references;
    return 1;
}

int DecrementPenReference(HPEN pen) {
    PenRecord* r = Pens().Find(pen);
    if (r == nullptr)
        return 0;
    --r->references;
    return 1;
}

int ReleasePen(HPEN pen) {
    return Pens().Release(pen);
}

HPEN ReplacePenReference(HPEN oldPen, HPEN newPen) {
    return Pens().Replace(oldPen, newPen);
}

int DescribePen(HPEN pen, PenRecord* out) {
    const PenRecord* r = Pens().Find(pen);
    if (r == nullptr || out == nullptr)
        return 0;
    *out = *r;
    return 1;
}

DWORD GetPenColor(HPEN pen) {
    const PenRecord* r = Pens().Find(pen);
    return r != nullptr ? r->color : 255;
}

// -1 can't be a real id, since NextId starts at 1.
LONG GetPenId(HPEN pen) {
    const PenRecord* r = Pens().Find(pen);
    return r != nullptr ? r->id : -1;
}

int SetPenFileId(HPEN pen, LONG fileId) {
    return Pens().SetFileId(pen, fileId);
}
void ClearPenFileIds() {
    Pens().ClearFileIds();
}
HPEN FindPenByFileId(LONG fileId) {
    return Pens().FindByFileId(fileId);
}
void RewindPenTable() {
    Pens().cursor = 0;
}
const PenRecord* NextPenRecord() {
    return Pens().Next();
}
