// Id sequences: named counters in table SEQN handing out ids in blocks reserved inside the
// caller's transaction (30 first, doubling within the transaction up to a bound); ids not
// handed out are given back at commit, so a committed counter is always the next free id.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct SequenceCacheEntry {
    std::int32_t idsLeft;
    std::int32_t blockStart;
    std::int32_t nextId;
    char name[12];
};

// The next id of the counter, or 0 when none could be had.
std::int32_t NextSequenceId(HWND hwnd, const char* name);
// The transaction-end callback: code 1 (commit) writes the unused ids back.
BOOL WriteBackSequences(HWND hwnd, int code);
BOOL InsertSequenceRow(HWND hwnd, const char* name);

namespace tq {

int SequenceCacheCount();

// Forgets the cached blocks without writing them back.
void ResetSequenceState();

}  // namespace tq
