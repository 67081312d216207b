/*
 * Checks that the foundation modules in its table return to their start state when reset. A row
 * pairs a module's name with an action that disturbs its state, a predicate that is true in the
 * start state, and the reset function, and ExpectResetsBringBackTheStart works through the rows.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/application_closing.h"
#include "foundation/build_switches.h"
#include "foundation/chunked_array.h"
#include "foundation/dyn_array.h"
#include "foundation/menu_cache.h"
#include "foundation/message_boxes.h"
#include "foundation/name_code_rules.h"
#include "foundation/object_lists.h"
#include "foundation/recent_files.h"
#include "foundation/status_bar.h"
#include "foundation/text_scanner.h"
#include "foundation/tool_bar.h"
#include "tests/support/module_state_cases.h"

namespace {

// Each module's reset brings back the state it had when the program started, whatever
// a test before left in it.
TEST(ModuleState, EachResetBringsBackTheStartState) {
    // The two arrays exist only to give the cursor cases something to push. The lambdas capture
    // them by reference, so they are freed after the cases have run.
    DynArray array{};
    ASSERT_TRUE(InitArray(&array, sizeof(int), 4, 4));
    ChunkedArray chunked{};
    ASSERT_TRUE(InitChunkedArray(&chunked, sizeof(int), 4));
    // An arbitrary non-null value that lets a bar be told from the null start state; no window is
    // created for it.
    const auto someWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));
    // A pop that gives 0 means that no cursor was left on the stack. The beep and the English
    // edition start switched on, so their actions turn them off, while the other flags start at 0
    // and are set to 1.
    const tq::test::ModuleStateCase cases[] = {
        {"dyn_array", [&] { PushArrayCursor(&array); }, [&] { return PopArrayCursor(&array) == 0; },
         tq::ResetDynArrayState},
        {"chunked_array", [&] { PushChunkedCursor(&chunked); },
         [&] { return PopChunkedCursor(&chunked) == 0; }, tq::ResetChunkedArrayState},
        {"text_scanner", [] { SetTextScanPointer("line\n"); }, [] { return GetTextScanPointer() == nullptr; },
         tq::ResetTextScannerState},
        {"application_closing", [] { SetApplicationClosing(1); }, [] { return IsApplicationClosing() == 0; },
         tq::ResetApplicationClosingState},
        {"message_boxes", [] { DisableMessageBeep(); }, [] { return IsMessageBeepOn() == 1; },
         tq::ResetMessageBoxState},
        {"object_lists", [] { SetIncludeDeletedObjects(1); }, [] { return GetIncludeDeletedObjects() == 0; },
         tq::ResetObjectListState},
        {"status_bar", [&] { SetCurrentStatusBar(someWindow); },
         [] { return GetStatusBarWindow() == nullptr; }, tq::ResetStatusBarState},
        {"tool_bar", [&] { SetCurrentToolBar(someWindow); }, [] { return GetCurrentToolBar() == nullptr; },
         tq::ResetToolBarState},
        {"build_switches", [] { tq::SetEnglishEdition(0); }, [] { return IsEnglishEdition() == 1; },
         tq::ResetBuildSwitchState},
        {"menu_cache", [] { LoadCachedMenu("FTBITMAPMENU"); }, [] { return tq::CachedMenuCount() == 0; },
         tq::ResetMenuCacheState},
        {"recent_files",
         [] {
             // The lists are created first, then one is added for a class; after the reset,
             // looking up that class must find nothing.
             CreateRecentFileLists();
             AddRecentFileListForClass("Document");
         },
         [] { return FindRecentFileListByClass("Document") == nullptr; }, tq::ResetRecentFileState},
        {"name_code_rules", [] { SetDefaultNameRules(); },
         [] { return GetNameRules()->maxLength == 0 && GetNameRules()->allowedChars[0] == '\0'; },
         tq::ResetNameCodeRulesState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
    ClearArray(&array);
    FreeChunkedArray(&chunked);
}

}  // namespace
