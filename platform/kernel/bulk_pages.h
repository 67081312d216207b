// Pieces of large pages for stores that fill thousands of records in a row (the rows of a
// model's tables, the slots of the handle space). Where fresh memory is dear (virtual
// machines), a 4 kB page costs a fault of its own and a large page costs one fault for 2 MB;
// but a large page costs its whole 2 MB even when a store fills a little of it. Pieces of
// 64 kB cut from shared large pages give each store large pages without one per store: only
// the last large page of the whole process is ever partly used.
//
// Pieces come zero-filled; a piece given back serves the next taker. Large pages are kept
// for the process's life: what one model held is there, already touched, for the next. Once
// a process fills large pages in bulk, a helper thread touches the next one or two ahead of
// need, so that the first touch of fresh memory is paid on another core while a reader fills
// the current page.
#pragma once

#include <cstddef>

namespace tq::kernel {

inline constexpr std::size_t kBulkPieceBytes = std::size_t{64} << 10;

// A zero-filled piece of kBulkPieceBytes, aligned to its size; null when memory ran out.
void* TakeBulkPiece();
// Gives back a piece from TakeBulkPiece; null is ignored.
void GiveBulkPiece(void* piece);
// Tells the pool that about `bytes` of pieces are about to be filled (the rows and texts of a
// model file being read), in place of what it was told before. The helper touches pages
// ahead, several at a time, while that many pieces are still to come, each page only when it
// will be filled whole: the first touches of a large model's memory are paid on another core
// from its start, and a smaller one holds no page it does not fill.
void ExpectBulkBytes(std::size_t bytes);
// The bytes of pieces taken and not given back.
std::size_t BulkBytesInUse();

namespace test_hooks {

// Waits, at most that long, until the helper has `pages` large pages touched and ready ahead
// of the taker; whether it has.
bool WaitForPageAhead(int milliseconds, int pages = 1);

}  // namespace test_hooks

}  // namespace tq::kernel
