// The generic OBJT row that every model object has, whatever its class: look-ups by code
// and by name within a model and class, the stamp of a row, insert, update and delete
// (with the object's texts, sub-model memberships and extended attribute values), and the
// run stamp that gives every row written in one run the same user and date.
#pragma once

#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/object_header.h"
#include "platform/win_types.h"

// Provisional ids of a comparison start here: an id at or above it is a file object that
// is not in the dictionary.
inline constexpr LONG kFirstProvisionalId = 1000000000;

// Sets the run stamp (acting user, now) and restarts the provisional ids. Always 1.
int StartConsolidationRun(HWND hwnd, LONG ignored);
int SetObjectLogging(int flag);  // the previous flag

// 1 with *id = 0 when no row matches, 0 on an error (and for an empty code or name, or a
// missing pointer). name and code buffers hold 31 bytes.
int FindObjectByCode(HWND hwnd, LONG modelId, LONG classId, const char* code, LONG* id, char* name);
int FindObjectByName(HWND hwnd, LONG modelId, LONG classId, const char* name, LONG* id, char* code);
// 1 when the row exists; the time and user may be null.
int ReadObjectStamp(HWND hwnd, LONG modelId, LONG classId, LONG objectId, char* name, char* code,
                    TimeValue* modified, LONG* modifiedBy);
// Draws a new id into the object and inserts its row with its texts.
int InsertObject(HWND hwnd, LONG modelId, ObjectHeader* object);
// The OBJT rows inserted so far in this process.
long InsertedObjectCount();
// Replaces the row's texts by the object's (a text the object lost leaves 0) and its name,
// code, number and modification stamp. 1 only when the row was written: a row that is gone
// gives 0, as an error does.
int UpdateObject(HWND hwnd, LONG modelId, ObjectHeader* object);
int DeleteObject(HWND hwnd, LONG objectId);
// Deletes every object whose id the statement (one 32-bit parameter) selects, calling back
// with each id after its row went; nothing is deleted unless the whole list was read. Within a
// run that writes, the deletion waits for the run to have read its objects (run_deletions.h).
using DeleteObjectCallback = int (*)(HWND hwnd, LONG objectId);
int DeleteDictionaryObjectsBySelect(HWND hwnd, UINT stringId, LONG parameter, DeleteObjectCallback callback);

namespace tq {

// Instead of writing, the row was found otherwise than the run had read it.
inline constexpr int kObjectRowChanged = 2;  // another stamp: someone changed it since
inline constexpr int kObjectRowGone = 3;     // no row: someone deleted it since
// UpdateObject: 1 written, 0 on an error, kObjectRowGone with nothing written when there is no
// row (someone deleted it after the run found it), which the run then forgets.
int UpdateObjectIfPresent(HWND hwnd, LONG modelId, ObjectHeader* object);
// UpdateObject, when the row still carries the stamp the run read of it (*modified and
// *modifiedBy): 1 written, 0 on an error, else kObjectRowChanged with the row's stamp now in
// *modified and *modifiedBy, or kObjectRowGone; either with nothing written. Where runs write
// side by side, the row is held from the read on, so that another user's run that changed it
// and has not ended is waited for and what it committed is what the stamp tells.
int UpdateObjectIfStamped(HWND hwnd, LONG modelId, ObjectHeader* object, TimeValue* modified,
                          LONG* modifiedBy);
// DeleteObject; kObjectRowGone, with nothing done, when there is no row to delete.
int DeleteObjectIfPresent(HWND hwnd, LONG objectId);

struct RunStamp {
    std::int32_t userId;
    TimeValue time;
};
RunStamp CurrentRunStamp();
int IsObjectLoggingOn();
// The next provisional id of the run.
LONG NextProvisionalId();
void ResetGenericObjectState();

}  // namespace tq
