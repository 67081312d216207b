// The write lock of a dictionary that takes one writer at a time (a SQLite file), and the hold
// of a model by a run where writers work side by side (a PostgreSQL server).
//
// Such a dictionary lets one session write while the others read, and a session that has read
// cannot start writing while another one writes. Two runs that each read first and then both
// wanted to write would wait on each other until one gave up. So a run that will write takes
// the lock as it begins, before it reads anything: the second of two runs waits there for the
// first to end, told in the status bar, stopped by Cancel, and given up after the INI key
// "RowWaitSeconds" (60 by default) with a box that says why. Between its tries it holds
// nothing, so the run it waits for can commit.
//
// Where writers work side by side, a run reads its model's rows once and decides from that copy
// (parents, existence, codes): another user's run committing under it would leave rows naming
// what it deleted, or two objects of one code. So a run that writes to an existing model holds
// the model, one lock keyed by it, from the moment the model is known, before any of its rows
// is read, to the run's end: a second run on the model waits there (told, Cancel, the bound
// "RowWaitSeconds") and then reads what the first committed, as it would have in turn. Runs on
// other models go on side by side; comparisons and extractions hold nothing.
#pragma once

#include "platform/win_types.h"

namespace tq {

// Ends the transaction open before the run (its dialogs' reads) and takes the lock in a new
// one, held until the run commits or rolls back. 1 held (or none needed); 0 when the run must
// stop: cancelled, the bound reached or a database error, each told to the user.
int TakeDictionaryWriteLock(HWND hwnd);

// Holds the model `modelId` (named `modelName` in the words of the wait) until the run's
// transaction ends; 1 held (or none needed: one writer at a time holds the whole dictionary),
// 0 when the run must stop: cancelled, the bound reached, a database error or the model gone
// meanwhile, each told to the user.
int HoldModelForRun(HWND hwnd, LONG modelId, const char* modelName);

}  // namespace tq
