/*
 * Checks that resetting a repository module undoes whatever was left in its global state. A table
 * gives each module a step that disturbs the state, a probe that tells whether the start state
 * holds, and the reset itself, and a shared helper is handed the whole table. Some probes change
 * state while looking, so they put it back themselves or rely on the reset that ends the test.
 */
#include <gtest/gtest.h>

#include "repository/class_registry.h"
#include "repository/consolidate_object.h"
#include "repository/consolidation_options.h"
#include "repository/generic_objects.h"
#include "repository/id_maps.h"
#include "repository/resource_id_map.h"
#include "repository/run_context.h"
#include "repository/run_drivers.h"
#include "repository/selection_set.h"
#include "tests/support/module_state_cases.h"

namespace {

ClassRecord AnyClass() {
    ClassRecord r;
    InitClassRecord(&r);
    r.classId = 4;
    r.obeysSelection = 1;
    return r;
}

// Whether an object of the filtered class 4 numbered 1 passes the filter.
bool FirstObjectPasses() {
    // The filter is asked about a class the registry knows, so class 4 is registered first and
    // stays registered; the caller has to clear the registry.
    ClassRecord r = AnyClass();
    RegisterClassRecord(&r);
    RunContext run;
    InitRunContext(&run);
    ObjectHeader o{};
    o.classId = 4;
    o.fileNumber = 1;
    return IsObjectSelected(nullptr, &run, &o);
}

int DisplayNothing(HWND, void*) {
    return 0;
}

// Each module's reset brings back the state it had when the program started, whatever a
// test before left in it.
TEST(RepositoryModuleState, EachResetBringsBackTheStartState) {
    const tq::test::ModuleStateCase cases[] = {
        {"class_registry",
         [] {
             ClassRecord r = AnyClass();
             RegisterClassRecord(&r);
         },
         [] { return tq::RegisteredClassCount() == 0 && FindClassRecord(4) == nullptr; },
         tq::ResetClassRegistryState},
        {"id_maps", [] { AddIdMapping(1, 4, "N", "C", 1, 2, 3, 0, 0, 0); },
         [] { return FindIdMappingByFileNumber(1, 0) == nullptr; }, tq::ResetIdMapState},
        {"selection_set",
         [] {
             AddToSelection(1);
             SetSelectionFilter(0);
         },
         [] {
             // The answer is taken before the registry is reset, because the reset removes the
             // class 4 that the probe itself registered.
             bool passes = FirstObjectPasses();
             tq::ResetClassRegistryState();
             return !passes;
         },
         tq::ResetSelectionState},
        {"generic_objects",
         [] {
             SetObjectLogging(0);
             StartConsolidationRun(nullptr, 0);
             tq::NextProvisionalId();
         },
         [] {
             // Drawing an id uses it up, so this probe can hold only once after a reset.
             return tq::IsObjectLoggingOn() == 1 && tq::CurrentRunStamp().time == 0 &&
                    tq::NextProvisionalId() == kFirstProvisionalId;
         },
         tq::ResetGenericObjectState},
        {"consolidate_object", [] { tq::SetObjectDisplayHandler(DisplayNothing); },
         [] {
             // The current handler can be read only as the setter's return value, so it is swapped
             // out and put back at once.
             UpdateDisplayProc handler = tq::SetObjectDisplayHandler(nullptr);
             tq::SetObjectDisplayHandler(handler);
             return handler == nullptr;
         },
         tq::ResetConsolidateObjectState},
        {"resource_id_map", [] { AddResourceIdMapping(nullptr, kResourcePen, 3, 40); },
         [] { return FindResourceIdMapping(nullptr, kResourcePen, 3) == -1; }, tq::ResetResourceIdMapState},
        {"consolidation_options", [] { tq::StoredConsolidationOptions()->PrivateNewSubmodel = 1; },
         [] { return tq::StoredConsolidationOptions()->PrivateNewSubmodel == 0; },
         tq::ResetConsolidationOptionsState},
        {"run_drivers", [] { tq::RunDriverStepsOf().ensureConnected = [](HWND, BOOL, BOOL) { return 1; }; },
         [] { return tq::RunDriverStepsOf().ensureConnected == nullptr; }, tq::ResetRunDriverState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
    // The generic_objects probe has drawn the first provisional id, so one more reset leaves the
    // start state to later tests.
    tq::ResetGenericObjectState();
}

}  // namespace
