// The OBJT rows of the models a run writes, read a model at a time. A run over an earlier
// version of a model asks, for each of its objects, for the row's stamp (did someone change
// it after the file was extracted?) or, matched by key, for the row of a code or a name: a
// statement per object, each a round trip to a server, unchanged objects included. While a
// scope lives, the first ask about a model reads all its rows with one statement (a read per
// class would go through the model's rows once for each class) and every later ask is
// answered from them.
//
// The rows stay what the dictionary holds for the run: the run's own inserts, updates and
// deletes of OBJT rows (all made here, in generic_objects.cpp) are applied to them. What
// another user changes after the read is not seen here; the run catches it where it writes,
// by reading the row it is about to update (UpdateObjectIfStamped).
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/date_time.h"
#include "platform/win_types.h"

namespace tq {

struct RunObjectRow {
    std::int32_t id = 0;
    char name[31] = {};
    char code[31] = {};
    TimeValue modified = 0;
    std::int32_t modifiedBy = 0;
    std::int32_t annotation = 0;  // long-text ids, 0 for none
    std::int32_t description = 0;
    std::int32_t numr = 0;
};

// While one lives, the look-ups below answer. Scopes nest; the rows go with the last. The rows
// are read with their stamps unless the first scope's `withoutStamps`, asked as a model's rows
// are read, says otherwise: the stamps are then read once one is asked for
// (FindRunObjectStamp). A run matched by key compares rows and never asks for a stamp.
class RunObjectRowsScope {
public:
    explicit RunObjectRowsScope(std::function<bool()> withoutStamps = {});
    ~RunObjectRowsScope();
    RunObjectRowsScope(const RunObjectRowsScope&) = delete;
    RunObjectRowsScope& operator=(const RunObjectRowsScope&) = delete;
};

// Unanswered outside a scope or when the model's rows could not be read: the caller then
// runs its own statement, as it would without a scope.
enum class RunRowAnswer { Unanswered, Found, NotFound };

// The row of the id, when it is of the model and class; its stamp (modified, modifiedBy) is 0
// where the rows were read without, for FindRunObjectStamp to give.
RunRowAnswer FindRunObjectRow(HWND hwnd, LONG modelId, LONG classId, LONG objectId, RunObjectRow* row);
RunRowAnswer FindRunObjectStamp(HWND hwnd, LONG modelId, LONG classId, LONG objectId, RunObjectRow* row);
// The first row of the model's class with the code, or the name (cut to 30 characters, as
// the column holds them).
RunRowAnswer FindRunObjectRowByCode(HWND hwnd, LONG modelId, LONG classId, const char* code,
                                    RunObjectRow* row);
RunRowAnswer FindRunObjectRowByName(HWND hwnd, LONG modelId, LONG classId, const char* name,
                                    RunObjectRow* row);

// The lowest and highest ids of the model's rows of the class, for a read of their class
// rows by a range of keys; false when there is none or the rows are not known here.
bool FindRunObjectIdRange(HWND hwnd, LONG modelId, LONG classId, LONG* low, LONG* high);

// The run wrote the row (inserted or updated it) with these values.
void NoteRunObjectWritten(LONG modelId, LONG classId, const RunObjectRow& row);
void NoteRunObjectDeleted(LONG objectId);
// Every row of the model went (the model is deleted).
void ForgetRunObjectRows(LONG modelId);
// Whether a scope lives.
bool InRunObjectRowsScope();
// Whether the run, under the scope, inserted, updated or deleted the object's row.
bool WasRunObjectTouched(LONG objectId);

// What other layers keep of a run's rows goes with them: `forget` is called with the model
// whose rows went, or 0 when the last scope ends. Registered once; called in order.
void AddRunObjectRowsListener(void (*forget)(LONG modelId));

}  // namespace tq
