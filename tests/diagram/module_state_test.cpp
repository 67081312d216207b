#include <gtest/gtest.h>

#include "diagram/point_lists.h"
#include "diagram/symbol.h"
#include "tests/support/module_state_cases.h"

namespace {

// Each module's reset brings back the state it had when the program started.
TEST(DiagramModuleState, EachResetBringsBackTheStartState) {
    const tq::test::ModuleStateCase cases[] = {
        {"symbol ids",
         [] {
             SymbolInstance s{};
             AssignSymbolId(&s, GetLastSymbolId() + 9);
         },
         [] { return GetLastSymbolId() == 0; }, tq::ResetSymbolState},
        {"symbol classes",
         [] {
             SymbolClassRecord r;
             InitSymbolClassDefaults(&r);
             r.classId = 90 + static_cast<DWORD>(GetSymbolClassCount());
             RegisterSymbolClass(&r);
         },
         [] { return GetSymbolClassCount() == 0 && FindSymbolClassRecord(90) == nullptr; },
         FreeSymbolClassTable},
        {"line path updates",
         [] {
             PointListSymbol line{};
             line.head.kind = SYMBOL_KIND_POINT_LIST;
             UpdateLinePath(&line.head);
         },
         [] { return tq::GetLinePathUpdateCount() == 0; }, tq::ResetPointListState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
}

}  // namespace
