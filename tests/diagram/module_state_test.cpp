/*
 * Checks that the reset functions of the diagram modules undo changes to state that lives as long
 * as the process. Each row of one table gives a label, an action that disturbs a module's state, a
 * predicate that recognises its start state, and the reset under test. The lambdas capture nothing
 * and work only through the modules' own functions and state accessors. The whole table then goes
 * to a shared helper in a single call.
 */
#include <gtest/gtest.h>

#include "diagram/diagram_model.h"
#include "diagram/diagram_sections.h"
#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/graph_calls.h"
#include "diagram/object_list_state.h"
#include "diagram/object_names.h"
#include "diagram/point_lists.h"
#include "diagram/symbol.h"
#include "diagram/text_view/text_view.h"
#include "tests/support/module_state_cases.h"

namespace {

// Lives at namespace scope so that the captureless check lambda can pass its address to
// AddChainEntry.
SymbolInstance gChainSymbol{};

// Each module's reset brings back the state it had when the program started.
TEST(DiagramModuleState, EachResetBringsBackTheStartState) {
    const tq::test::ModuleStateCase cases[] = {
        {"symbol ids",
         [] {
             SymbolInstance s{};
             // The id is relative to the last one given out, so it lies 9 above whatever came
             // before: 9 when the counter is at 0.
             AssignSymbolId(&s, GetLastSymbolId() + 9);
         },
         [] { return GetLastSymbolId() == 0; }, tq::ResetSymbolState},
        {"symbol classes",
         [] {
             SymbolClassRecord r;
             InitSymbolClassDefaults(&r);
             // With an empty table this is 90, the id the check looks up; classes already
             // registered would push it higher.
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
        {"model counter and loading mode",
         [] {
             DiagramModel model{};
             SetDiagramModelId(&model, 40);
             SetModelLoadingMode(1);
         },
         [] { return tq::GetDiagramModelCounter() == 0 && !IsModelLoadingMode(); },
         tq::ResetDiagramModelState},
        {"object classes",
         [] {
             ObjectClassRecord r;
             InitObjectClassRecord(&r);
             r.classId = 90;
             RegisterObjectClass(&r);
         },
         [] { return GetObjectClassCount() == 0 && FindObjectClassRecord(90) == nullptr; },
         StopObjectClassRegistry},
        {"object list dialogs",
         [] {
             tq::ObjectListState().classId = 4;
             tq::ObjectListState().multiple = 1;
             // A lambda without captures converts to a plain function pointer. The handler is part
             // of the dialog state, which is why the check also wants s.help to be null.
             tq::SetObjectListHelpHandler([](HWND, DWORD) { return 1; });
         },
         [] {
             const ObjectListDialogState& s = tq::ObjectListState();
             return s.classId == 0 && s.multiple == 0 && s.selected == nullptr && s.help == nullptr;
         },
         tq::ResetObjectListDialogState},
        {"diagram section reading",
         [] {
             SetAcceptAllGraphRows(1);
             StartChainList();
         },
         [] { return tq::AcceptsAllGraphRows() == 0 && AddChainEntry(1, 2, &gChainSymbol) == 0; },
         tq::ResetDiagramSectionsState},
        {"extended-attribute options",
         [] {
             LoadExaOptions();
             // The start value is 1, so 0 is a visible change. The check also wants the display
             // name option at 1, though this row never sets it itself.
             SetExaSortNameOption(0);
             SetExaDefFileOption("Z", "/kept.exa");
         },
         [] {
             return GetExaSortNameOption() == 1 && GetExaDispNameOption() == 1 &&
                    *GetExaDefFileOption("") == 0;
         },
         tq::ResetExaOptionState},
        {"extended-attribute dialogs",
         [] {
             tq::ExtAttributeDialogState().classFilter = 4;
             tq::ExtAttributeDialogState().objectChoices = CreatePointerList(1, 4);
         },
         [] {
             const ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
             return s.classFilter == 0 && s.objectChoices == nullptr && s.currentObjectType == 0;
         },
         tq::ResetExtAttributeDialogState},
        {"text view bound", [] { tq::TextViewModuleState().maxBlockBytes = 9; },
         [] { return tq::TextViewModuleState().maxBlockBytes == INT32_MAX; }, tq::ResetTextViewState},
    };
    // The start state is not all zeros: the two name options begin at 1 and the text view bound at
    // INT32_MAX, so a reset that merely cleared memory would fail those rows.
    tq::test::ExpectResetsBringBackTheStart(cases);
}

}  // namespace
