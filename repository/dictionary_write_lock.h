// The write lock of a dictionary that takes one writer at a time (a SQLite file).
//
// Such a dictionary lets one session write while the others read, and a session that has read
// cannot start writing while another one writes. Two runs that each read first and then both
// wanted to write would wait on each other until one gave up. So a run that will write takes
// the lock as it begins, before it reads anything: the second of two runs waits there for the
// first to end, told in the status bar, stopped by Cancel, and given up after the INI key
// "RowWaitSeconds" (60 by default) with a box that says why. Between its tries it holds
// nothing, so the run it waits for can commit. A DBMS where writers work side by side needs
// none of it: its runs wait on rows and keys instead.
#pragma once

#include "platform/win_types.h"

namespace tq {

// Ends the transaction open before the run (its dialogs' reads) and takes the lock in a new
// one, held until the run commits or rolls back. 1 held (or none needed); 0 when the run must
// stop: cancelled, the bound reached or a database error, each told to the user.
int TakeDictionaryWriteLock(HWND hwnd);

}  // namespace tq
