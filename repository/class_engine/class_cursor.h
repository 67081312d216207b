// Cursors that read a model's objects of one class back from the dictionary, for any class
// that a ClassDescription describes: open (a whole model, or one object of it), fetch
// until 0, close.
//
// Each open cursor owns its row buffer and id variables, so several cursors, of one class
// or of several, may be open at once. A fetch that returns 0 has closed the cursor; the
// database layer's last status then says why (1: no more rows, -1: an error), and a close
// after it, or any second close, does nothing.
#pragma once

#include "dictionary_db/db_types.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"

namespace tq {

// The cursor, or 0 (model id 0, or a database error, with nothing left open).
DbCursor OpenClassCursor(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId);
// 1 with the row copied whole into the record (its size from the description) and each
// parent id stored where a pointer is given. A missing record or cursor, or a missing
// pointer for a parent the class requires, gives 0 and leaves the cursor open. Text
// handles already in the record are the caller's and are not freed; a text id that names
// no readable text gives no handle.
int FetchClassRow(const ClassDescription& d, HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1,
                  LONG* p2, LONG* p3);
void CloseClassCursor(HWND hwnd, DbCursor cursor);

int OpenClassCursorCount();
// Forgets every cursor of this module (their database cursors belong to the database
// layer's own reset).
void ResetClassCursorState();

}  // namespace tq
