// What the object list dialogs share: the request of the dialog that runs (one at a time,
// on the user-interface thread) and the choice of the last multiple selection, which the
// caller reads after the dialog has gone.
#pragma once

#include "diagram/model_objects.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/pointer_list.h"

struct ObjectListDialogState {
    DWORD classId = 0;   // 0 while no dialog runs
    UINT captionId = 0;  // 0: the dialog's default caption
    int multiple = 0;
    PointerList* objects = nullptr;   // shown instead of the model's; the caller's
    PointerList* excluded = nullptr;  // never shown; the caller's
    GraphicObject* parentObject = nullptr;
    PointerList* selected = nullptr;      // owned; the last multiple choice
    PointerList* selection = nullptr;     // Select Objects: the list given, then the list made
    tq::HelpTopicHandler help = nullptr;  // installed by the application
};

namespace tq {

ObjectListDialogState& ObjectListState();
// The request forgotten after a dialog; the selection stays.
void ClearObjectListRequest();
// Frees the kept selection and forgets the help handler, as at start-up.
void ResetObjectListDialogState();
void SetObjectListHelpHandler(HelpTopicHandler handler);

}  // namespace tq
