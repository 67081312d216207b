// Id sequences: named counters in table SEQN handing out ids in blocks (30 first, doubling
// within the transaction up to a bound). On a DBMS that takes one writer at a time a block
// is reserved inside the caller's transaction and the ids not handed out go back at commit,
// so a committed counter is always the next free id. Where writers run side by side a block
// is reserved on the id session and committed at once, so that no open transaction keeps
// other programs from drawing ids; what a transaction did not use goes back at its end
// while no other program reserved after it, and otherwise stays a gap.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct SequenceCacheEntry {
    std::int32_t idsLeft;
    std::int32_t blockStart;
    std::int32_t nextId;
    char name[12];
    // Blocks reserved apart: where the last one ends, 0 for none, and the first id of the
    // transaction's ids that lie right below it.
    std::int32_t reservedEnd;
    std::int32_t firstId;
};

// The next id of the counter, or 0 when none could be had.
std::int32_t NextSequenceId(HWND hwnd, const char* name);
// The transaction-end callback: code 1 (commit) writes the unused ids back.
BOOL WriteBackSequences(HWND hwnd, int code);
BOOL InsertSequenceRow(HWND hwnd, const char* name);

namespace tq {

int SequenceCacheCount();

// While one lives, blocks are reserved inside the run's transaction even where an id session
// exists: the installation and the upgrade create SEQN itself in their transaction.
class IdBlocksInRunTransaction {
public:
    IdBlocksInRunTransaction();
    ~IdBlocksInRunTransaction();
    IdBlocksInRunTransaction(const IdBlocksInRunTransaction&) = delete;
    IdBlocksInRunTransaction& operator=(const IdBlocksInRunTransaction&) = delete;
};

// Inserts, with their first value, the counter rows that are missing (installation, upgrade).
BOOL CreateSequenceRows(HWND hwnd);

}  // namespace tq
