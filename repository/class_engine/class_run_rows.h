// The class rows of the models a run by key writes, read a class at a time, so that an object
// the dictionary already holds as the file has it is left alone: no update of its row, no
// text stored again, no new modification stamp. The first ask of a model's class reads the
// columns its insert writes, of all its rows, with one statement; the texts they name are
// compared through the run's texts (RunTextsScope).
//
// The rows stay what the run read. An object the run wrote since is not answered for (the
// caller sees that through WasRunObjectTouched), and once the run deletes a class row, whose
// cascade may change rows of other objects, nothing more is answered. The rows go with the
// run's OBJT rows (RunObjectRowsScope).
#pragma once

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"

namespace tq {

// Whether the class row of the dictionary object foundId holds what an update of the object
// with these parents (parentCount ids) would write. False when it cannot be told: no row, a
// class whose insert is not of the plain shape "INSERT INTO T(C1,...) VALUES(:1,...)", rows not
// readable.
bool ClassRowHolds(const ClassDescription& d, HWND hwnd, LONG modelId, const ObjectHeader* object,
                   const LONG* parents, LONG foundId);

// The run deleted a class row: the rows read no longer answer.
void NoteRunClassRowDeleted();

// While one lives, in a run that writes, the object being consolidated is of this class: a
// look-up of the model's rows that joins the class's table with OBJT by its key alone is
// answered from the class's rows, read once for it and for ClassRowHolds, and from the run's
// OBJT rows (model_lookups.h), instead of reading the class's table a second time. Scopes nest.
class ClassLookupScope {
public:
    explicit ClassLookupScope(const ClassDescription& d);
    ~ClassLookupScope();
    ClassLookupScope(const ClassLookupScope&) = delete;
    ClassLookupScope& operator=(const ClassLookupScope&) = delete;

private:
    const ClassDescription* previous_;
};

}  // namespace tq
