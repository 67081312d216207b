// The dictionary row of an object, written after its generic OBJT row: insert, update,
// delete and the cascade over what depends on a deleted object, for any class that a
// ClassDescription describes. Results are 1 or 0; the database layer has reported the
// error, and the caller rolls the run back (nothing here commits).
#pragma once

#include <span>

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"

namespace tq {

// The object's dictionary id is already set. parents holds parentCount ids (null when the
// class has none); a required parent of 0 is refused before anything is written. textIds
// holds one id per long text: a non-zero id is used as it stands (the texts were stored
// already), 0 stores the record's text now. A null handle or an empty text gives 0; a text
// that cannot be stored fails the insert.
int InsertClassRow(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents, const LONG* textIds);
// Classes with long texts fail when the row cannot be read, then replace the texts; every
// class inserts the row when the update finds none (with the texts just stored).
int UpdateClassRow(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents);
// Deletes the row with its long texts, then runs the cascade. A class with long texts
// whose row is already gone succeeds without the cascade. Id 0 gives 0.
int DeleteClassRow(const ClassDescription& d, HWND hwnd, LONG objectId);
// 1 for a class without a cascade; id 0 gives 0.
int CascadeClassDelete(const ClassDescription& d, HWND hwnd, LONG objectId);

// Releases the record's long texts (the class's own, not the header's) in their order;
// each set handle once. 0 without a record.
int FreeClassRecordTexts(const ClassDescription& d, ObjectHeader* object);
// The same for texts released in another order than the row's.
int FreeRecordTexts(ObjectHeader* object, std::span<const RecordField> texts);

}  // namespace tq
