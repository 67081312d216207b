/*
 * Tests one symbol row field by field and copies its points into a vector. CheckSymbolRow looks at
 * the plain numbers first and only then opens the memory blocks, each through a LockedBlock that
 * unlocks it on leaving the test. The first failure ends the check, and a missing optional block
 * passes.
 */
#include "diagram/symbols/symbol_row_checks.h"

#include <cstring>

#include "foundation/pictures.h"
#include "platform/gdi/dib.h"
#include "platform/kernel/memory.h"

namespace tq {
namespace {

// Both limits are inclusive. Four such values add up to at most 2^30 in size, which still fits a
// signed 32-bit LONG.
bool InCoordinateRange(LONG value) {
    return value >= -kMaxFileCoordinate && value <= kMaxFileCoordinate;
}

// A block's bytes, locked for the life of the view.
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL handle)
        : handle_(handle),
          data_(handle != nullptr ? GlobalLock(handle) : nullptr),
          size_(data_ != nullptr ? GlobalSize(handle) : 0) {}
    ~LockedBlock() {
        if (data_ != nullptr)
            GlobalUnlock(handle_);
    }
    // A copy would unlock the same block a second time when destroyed.
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    const BYTE* data() const { return static_cast<const BYTE*>(data_); }
    SIZE_T size() const { return size_; }

private:
    // The order of these fields matters: they are initialised in this order, and size_ depends on
    // data_.
    HGLOBAL handle_;
    void* data_;
    SIZE_T size_;
};

bool ReadPoints(const SymbolRowRecord& row, std::vector<POINT>* points) {
    points->clear();
    if (row.nbpt < 0)
        return false;
    if (row.nbpt == 0 || row.lspt == nullptr)
        return true;
    LockedBlock block(row.lspt);
    // Dividing the size avoids an overflow from multiplying the count. At 8 bytes a point, a
    // 20-byte block holds 2 points, so a count of 3 is refused.
    if (block.data() == nullptr || block.size() / (2 * sizeof(std::int32_t)) < static_cast<SIZE_T>(row.nbpt))
        return false;
    points->resize(static_cast<std::size_t>(row.nbpt));
    for (std::size_t i = 0; i < points->size(); ++i) {
        std::int32_t xy[2];
        std::memcpy(xy, block.data() + i * sizeof xy, sizeof xy);
        // A failure here leaves the vector partly filled, so its contents count only when the
        // result is true.
        if (!InCoordinateRange(xy[0]) || !InCoordinateRange(xy[1]))
            return false;
        (*points)[i] = POINT{xy[0], xy[1]};
    }
    return true;
}

}  // namespace

int IsTextBlockTerminated(HGLOBAL text) {
    LockedBlock block(text);
    return block.data() != nullptr && std::memchr(block.data(), 0, block.size()) != nullptr ? 1 : 0;
}

int IsDibBlockSound(HGLOBAL dib) {
    LockedBlock block(dib);
    gdi::DibLayout layout;
    return block.data() != nullptr && gdi::ParseDib(block.data(), block.size(), true, layout) ? 1 : 0;
}

int IsPictureBlockSound(HGLOBAL picture) {
    LockedBlock block(picture);
    if (block.data() == nullptr || block.size() < sizeof(PictureRecord))
        return 0;
    PictureRecord record;
    std::memcpy(&record, block.data(), sizeof record);
    // Called with no buffer, GetMetaFileBitsEx returns the size needed, and 0 means failure.
    return record.metafile != nullptr && GetMetaFileBitsEx(record.metafile, 0, nullptr) > 0 ? 1 : 0;
}

int CheckSymbolRow(const SymbolRowRecord& row, std::vector<POINT>* points) {
    if (row.sid < 0 || row.sid > kMaxFileSymbolId)
        return 0;
    for (LONG value : {row.rcx1, row.rcy1, row.rcx2, row.rcy2}) {
        if (!InCoordinateRange(value))
            return 0;
    }
    if (!ReadPoints(row, points))
        return 0;
    if (row.text != nullptr && !IsTextBlockTerminated(row.text))
        return 0;
    if (row.btmp != nullptr && !IsDibBlockSound(row.btmp))
        return 0;
    if (row.pict != nullptr && !IsPictureBlockSound(row.pict))
        return 0;
    return 1;
}

}  // namespace tq
