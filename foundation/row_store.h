// Memory of a record table's rows. A model file brings tens of thousands of rows, one
// record each: they are cut from a few large blocks that the table's store owns instead of
// being allocated one by one, and a freed row's place is handed to the next row of its size.
//
// The store lives as long as its table or its last row, whichever goes last: a row may
// be freed after its table was reset or destroyed. Once no row is left, the blocks go back
// to the system (but a small one, for a table that makes and frees one row at a time).
#pragma once

#include <cstddef>

struct RecordTable;

namespace tq {

struct RowStore;

// A new row of `bytes` bytes for the table, zero-filled and aligned like malloc's; null when
// the memory is not there.
void* AllocTableRow(RecordTable* table, std::size_t bytes);
// Frees a row made by AllocTableRow; null is ignored.
void FreeTableRow(void* row);
// Where a row made by AllocTableRow is the newest place of its store and the store's block has
// room, its place grows so that `more` bytes follow its first `bytes`, to be freed with it:
// their address, zero-filled; else null. A row just read from a file keeps its texts so,
// without a place of their own and the head each place costs.
void* GrowNewestTableRow(void* row, std::size_t bytes, std::size_t more);
// Whether `p` lies in the place of a row made by AllocTableRow (its bytes, or what it grew by).
bool IsInTableRow(const void* row, const void* p);
// Whether a row (or a row's text block) made for the table is still alive.
bool HasLiveTableRows(const RecordTable* table);
// The table lets go of its store: the rows still alive keep it until the last is freed,
// and the table's next row starts a new one.
void DetachRowStore(RecordTable* table);

}  // namespace tq
