// The pointer reaches every control of the program's own windows, each opened as a user
// opens it in the running program: the main window's tool bar and status bar, the Messages
// window, a list dialog and the description editor it opens, the administration and option
// dialogs, the about box and the run dialogs. For every visible, enabled control the window
// manager's hit test at its centre (which the X server's clicks go through) must find it.

#include <string>

#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "listview/datatbl.h"
#include "platform/windows.h"
#include "repository/models.h"
#include "repository/run_context.h"
#include "resources/dialogs_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "resources/text_editing_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/comparison_dialog.h"
#include "shell/consolidation_dialog.h"
// Last: they bring Xlib's macros.
#include "tests/display/pointer_reach.h"
#include "tests/display/program_on_display.h"

namespace tq::test {
namespace {

// The program's windows with controls, each made by the program as a user opens it.
class ProgramReachTest : public ProgramOnDisplay {};

TEST_F(ProgramReachTest, EveryControlOfTheProgramsWindowsTakesThePointer) {
    ReachTable table;
    table.Check(window_, "main window (tool bar and status bar)");
    Choose(IDM_MESSAGES);
    ASSERT_NE(GetMessagesDialog(), nullptr);
    Pump();
    table.Check(GetMessagesDialog(), "Messages window");

    // A list dialog, and the description editor of its new row (a project kept for the
    // other lists).
    table.Modal(
        "Projects list", IDD_PROJECTS_LIST, IDOK, [&] { Choose(IDM_PROJECTS); },
        [&](HWND list) {
            ASSERT_TRUE(automation::PressButton(list, IDC_LIST_NEW));
            automation::PumpMessages();
            HWND grid = GetDlgItem(list, IDC_PROJ_GRID);
            const auto row = static_cast<LONG>(SendMessage(grid, DTM_GETCURROW, 0, 0));
            RECT cell{0, row, 0, 0};
            ASSERT_TRUE(SendMessage(grid, DTM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&cell)));
            automation::Click(grid, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            automation::PumpMessages();
            automation::TypeText("Sales");
            automation::PressKey(VK_RETURN);
            automation::PumpMessages();
            table.Modal("Description editor", IDD_EDIT_DESCRIPTION, IDC_TEXT_OK,
                        [&] { ASSERT_TRUE(automation::PressButton(list, IDC_LIST_DESCRIBE)); });
        });
    table.Modal("Models list", IDD_MODELS_LIST, IDCANCEL, [&] { Choose(IDM_MODELS); });
    table.Modal("Sub-models list", IDD_SUBMODELS_LIST, IDCANCEL, [&] { Choose(IDM_SUBMODELS); });
    table.Modal("Users", IDD_USERS, IDCANCEL, [&] { Choose(IDM_USERS); });
    table.Modal("Consolidation options", IDD_CONSOLIDATION_OPTIONS, IDCANCEL,
                [&] { Choose(IDM_CONSOLIDATION_OPTIONS); });
    table.Modal("Connection data", IDD_CONNECTION_DATA, IDOK, [&] { Choose(IDM_CONNECTION_DATA); });
    table.Modal("Connection options", IDD_CONNECTION_OPTIONS, IDCANCEL,
                [&] { Choose(IDM_CONNECTION_OPTIONS); });
    table.Modal("Password", IDD_CHANGE_PASSWORD, IDCANCEL, [&] { Choose(IDM_PASSWORD); });
    table.Modal("About box", IDD_ABOUT_BOX, IDOK, [&] { Choose(IDM_ABOUT); });
    table.Modal("Extraction", IDD_EXTRACTION, IDCANCEL, [&] { Choose(IDM_EXTRACTION); });

    // The run dialogs of a model file naming the project kept above and a new model.
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, "CDM", 3);
    CopyStringN(run.filePath, (root_ + "/orders.cdm").c_str(), kPathChars - 1);
    ModelFileHeader header{};
    CopyStringN(header.name, "Orders", 30);
    CopyStringN(header.code, "ORD", 30);
    CopyStringN(header.projectName, "Sales", 30);
    CopyStringN(header.projectCode, "SALES", 30);
    header.classId = kConceptualModelClass;
    table.Modal("Consolidation", IDD_CONSOLIDATION, IDCANCEL,
                [&] { RunConsolidationDialog(window_, &run, &header); });
    table.Modal("Comparison", IDD_COMPARISON, IDCANCEL, [&] { RunComparisonDialog(window_, &run, &header); });
    table.Expect();
}

}  // namespace
}  // namespace tq::test
