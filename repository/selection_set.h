// The selection set of a run: the file numbers of the objects of the chosen sub-models.
// With the filter on, objects of classes that obey the selection pass only when their
// number is in the set; a membership test takes constant time however many are selected.
// Between runs the filter is on and the set does not exist.
#pragma once

#include "foundation/object_header.h"
#include "platform/win_types.h"

struct RunContext;

// Creates the set (and switches the filter on) when it does not exist; 1 when it exists.
int EnsureSelectionSet(HWND hwnd);
int SetSelectionFilter(int flag);
int AddToSelection(LONG fileNumber);
// The filter goes back on; 1 when a set existed and was freed.
int FreeConsolidationSelection();
// Passes with the filter off, for a run that creates its model, for a registered class
// that does not obey the selection, and otherwise when the number is in the set (outside a
// run, with no set, nothing filtered passes).
bool IsObjectSelected(HWND hwnd, const RunContext* run, const ObjectHeader* object);
// Whether the run holds objects back for the user's choice of sub-models: the filter on with a
// set, in a run that does not create its model.
bool IsRunRestricted(const RunContext* run);

namespace tq {

void ResetSelectionState();

}  // namespace tq
