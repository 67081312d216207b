// The project, type and model combo boxes of the models and sub-models lists: filled at
// opening (a given choice pre-selected and fixed), and read back into the dialog's state
// with the ids and owners the rights need.
#pragma once

#include "platform/win_types.h"

namespace tq {

struct ListDialogState;

// projectId, typeId and modelId name the combo boxes; modelId 0 for the models list.
void InitListSelection(HWND dialog, ListDialogState& state, int projectId, int typeId, int modelId);
// Reads the choice after a change in changedId (0 at opening); the model list is filled
// again unless the model itself changed.
void ReadListSelection(HWND dialog, ListDialogState& state, int projectId, int typeId, int modelId,
                       int changedId);

}  // namespace tq
