/*
 * Holds the dialogs' shared state in a function-local static, made on first use, so every caller
 * here works on the same instance.
 */
#include "diagram/object_list_state.h"

namespace tq {

ObjectListDialogState& ObjectListState() {
    static ObjectListDialogState state;
    return state;
}

void ClearObjectListRequest() {
    ObjectListDialogState& s = ObjectListState();
    s.classId = 0;
    s.captionId = 0;
    s.multiple = 0;
    s.objects = nullptr;
    s.excluded = nullptr;
    s.parentObject = nullptr;
}

void ResetObjectListDialogState() {
    ObjectListDialogState& s = ObjectListState();
    // The list is released first, since the fresh state below overwrites its pointer.
    DestroyArray(s.selected);
    s = ObjectListDialogState{};
}

void SetObjectListHelpHandler(HelpTopicHandler handler) {
    ObjectListState().help = handler;
}

}  // namespace tq
