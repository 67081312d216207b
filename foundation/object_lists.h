// Lists of model objects (pointer lists of records that begin with an ObjectHeader): walks
// that skip deleted objects unless the include-deleted switch is on, sorting, copying, and
// lists written as lines of file object numbers and read back.
#pragma once

#include "foundation/object_header.h"
#include "foundation/pointer_list.h"

void SetIncludeDeletedObjects(int flag);
int GetIncludeDeletedObjects();

// Walks with the list's own cursor; null at the end (the cursor is then rewound).
ObjectHeader* NextLiveObject(PointerList* list);
ObjectHeader* NextLiveObjectOfClass(PointerList* list, LONG classId);
ObjectHeader* PrevLiveObject(PointerList* list);
ObjectHeader* PrevLiveObjectOfClass(PointerList* list, LONG classId);
ObjectHeader* GetNthObject(PointerList* list, LONG index);

int AppendObjectPointer(PointerList* list, void* object);
int InsertObjectPointer(PointerList* list, LONG index, void* object);
// Shell sort on the names (or codes) in upper case with accents folded.
int SortObjectsByNameOrCode(PointerList* list, int byName);
// A new list of the live objects, in order; the caller destroys it.
PointerList* CopyLiveObjectList(PointerList* list);
// The file object numbers of the live objects, one per line, CR LF between lines;
// a global text handle, 0 when there is none.
HGLOBAL ObjectIdsToText(PointerList* list);
// The live objects that load id map 1 knows under the numbers of the text; null for none.
PointerList* ObjectListFromIdText(HGLOBAL text);

namespace tq {

// Deleted objects are left out of lists again.
void ResetObjectListState();

}  // namespace tq
