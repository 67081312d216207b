// Consolidating one object of any described class: the generic layer decides what becomes
// of it (with the class's matching, if any) and writes its OBJT row; then, outside a
// comparison, its line goes to the Messages window and its class row is created, updated
// or deleted to follow. 1 go on, 0 stop the run (the caller rolls it back).
#pragma once

#include "foundation/object_header.h"
#include "platform/win_types.h"
#include "repository/class_engine/class_description.h"
#include "repository/consolidate_object.h"
#include "repository/run_context.h"

namespace tq {

// parents holds the class's parentCount dictionary ids (null without parents); a
// required parent of 0 is refused before anything is written. describeKind is the count
// of parents the Messages-window line names (-1: those given).
int ConsolidateClassObject(const ClassDescription& d, HWND hwnd, RunContext* run, LONG modelId,
                           ObjectHeader* object, MatchCallback match, const LONG* parents, int describeKind);

}  // namespace tq
