/*
 * Follows one object from its parent check to its class row. The parents are copied and checked,
 * then the generic layer runs while two scopes lend it this class's row check and look-ups. What
 * it leaves in the object's status picks the insert, update or delete; another status writes no
 * class row and lets the run go on.
 */
#include "repository/class_engine/class_consolidate.h"

#include "foundation/string_utils.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_run_rows.h"
#include "repository/object_designation.h"

namespace tq {

int ConsolidateClassObject(const ClassDescription& d, HWND hwnd, RunContext* run, LONG modelId,
                           ObjectHeader* object, MatchCallback match, const LONG* parents, int describeKind) {
    if (run == nullptr || object == nullptr) {
        return 0;
    }
    // Slots past the class's parentCount stay 0, so three parents can be passed on for any class.
    LONG p[kMaxParents] = {};
    for (int i = 0; i < d.parentCount && i < kMaxParents; ++i) {
        p[i] = parents ? parents[i] : 0;
        if ((d.requiredParents & (1u << i)) && p[i] == 0) {
            return 0;
        }
    }
    if (d.nameIsCode && object->code[0] == '\0') {
        CopyStringN(object->code, object->name, 30);
    }
    struct Check {
        const ClassDescription* d;
        const LONG* parents;
    } check{&d, p};
    const auto holds = [](const void* context, HWND window, LONG model, const ObjectHeader* found, LONG id) {
        const auto* c = static_cast<const Check*>(context);
        return ClassRowHolds(*c->d, window, model, found, c->parents, id);
    };
    {
        // Both scopes end before the class row is written. The row check is given a bare pointer
        // to check, which points at d and p, so all three must outlive this block.
        const ClassRowCheckScope scope({holds, &check});
        const ClassLookupScope lookups(d);
        if (!ConsolidateObject(hwnd, run, modelId, object, match, p[0], p[1], p[2])) {
            return 0;
        }
    }
    if (run->mode == kRunModeCompare) {
        return 1;
    }
    LogObjectOperation(hwnd, run, object, p[0], p[1], p[2], describeKind);
    switch (object->status) {
        case OBJECT_STATUS_CREATED:
            return InsertClassRow(d, hwnd, modelId, object, p, nullptr);
        case OBJECT_STATUS_MODIFIED:
            return UpdateClassRow(d, hwnd, modelId, object, p);
        case OBJECT_STATUS_DELETED:
            return DeleteClassRow(d, hwnd, object->id);
        default:
            return 1;
    }
}

}  // namespace tq
