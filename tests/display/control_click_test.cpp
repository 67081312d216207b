// Real clicks: the pointer moved and pressed through XTEST on the private X server, on the
// buttons of the running program's windows, each doing what the button does: a list
// dialog's New makes a row and its Describe opens the text editor, whose OK takes the text
// back and closes it; the Messages window's Save opens the save dialog and saves the log.
// The clicks go where a user's go, through the window manager's hit test, which the tests
// that press buttons through automation never ask.

#include <chrono>
#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/messages/messages_window.h"
#include "listview/datatbl.h"
#include "repository/projects.h"
#include "resources/dialogs_ids.h"
#include "resources/messages_window_ids.h"
#include "resources/shell_ids.h"
#include "resources/text_editing_ids.h"
// Last: they bring Xlib's macros.
#include "tests/display/pointer_reach.h"
#include "tests/display/program_on_display.h"

namespace tq::test {
namespace {

class ProgramClickTest : public ProgramOnDisplay {
protected:
    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A person answers the dialogs, on the server.
        automation::SetStrict(false);
    }

    // The pointer moves to the middle of the control, as the server shows it, and clicks.
    void ClickOn(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        XTestFakeMotionEvent(peer_, DefaultScreen(peer_), (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                             CurrentTime);
        XSync(peer_, False);
        Click();
    }

    // Shown on the server and painted, ready for a click.
    bool Ready(HWND dialog) { return dialog != nullptr && IsWindow(dialog) && Viewable(dialog); }

    // The Messages window's Save: the save dialog opens, and OK there saves the log.
    void SaveTheMessages() {
        Choose(IDM_MESSAGES);
        HWND messages = GetMessagesDialog();
        ASSERT_NE(messages, nullptr);
        ClearMessagesWindow();
        AppendTextToMessagesEdit("Consolidation of Orders");
        AppendTextToMessagesEdit("Done");
        ASSERT_TRUE(PumpUntil("the Messages window to show", [&] { return Ready(messages); }));
        Settle();

        const std::string path = root_ + "/messages.txt";
        HWND saveDialog = nullptr;
        automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) { saveDialog = dialog; });
        Script script;
        script.steps = {
            {"the save dialog",
             [&] {
                 if (!Ready(saveDialog)) {
                     return false;
                 }
                 SetDlgItemText(saveDialog, IDC_FILE_NAME, path.c_str());
                 ClickOn(GetDlgItem(saveDialog, IDOK));
                 return true;
             }},
        };
        script.Run();
        ClickOn(GetDlgItem(messages, IDC_MESSAGES_SAVE));
        EXPECT_TRUE(PumpUntil(
            "a click on Save to open the save dialog, and a click on its OK to close it",
            [&] { return script.Done() && saveDialog != nullptr && !IsWindow(saveDialog); },
            static_cast<int>(2 * kWaitBound.count())));
        script.Stop();
        EXPECT_NE(saveDialog, nullptr) << "the click on Save reached no button";
        EXPECT_EQ(ReadFile(path), "Consolidation of Orders\r\nDone\r\n");  // each line ends with CR LF
    }

    // The projects list's New makes a row, its Describe opens the description editor, the
    // editor's OK takes the text back and closes it, and the list's OK stores the row.
    void DescribeANewProject() {
        HWND list = nullptr, editor = nullptr;
        automation::OnDialogOpen(IDD_PROJECTS_LIST, [&](HWND dialog) { list = dialog; });
        automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) { editor = dialog; });
        bool editorClosed = false;
        auto grid = [&] { return GetDlgItem(list, IDC_PROJ_GRID); };
        Script script;
        script.steps = {
            {"the projects list",
             [&] {
                 if (!Ready(list)) {
                     return false;
                 }
                 ClickOn(GetDlgItem(list, IDC_LIST_NEW));
                 return true;
             }},
            {"a new row from New",
             [&] {
                 if (SendMessage(grid(), DTM_GETROWCOUNT, 0, 0) != 1) {
                     return false;
                 }
                 // A click into the new row's name cell, then its name typed.
                 RECT cell{0, static_cast<LONG>(SendMessage(grid(), DTM_GETCURROW, 0, 0)), 0, 0};
                 SendMessage(grid(), DTM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&cell));
                 POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
                 ClientToScreen(grid(), &centre);
                 XTestFakeMotionEvent(peer_, DefaultScreen(peer_), centre.x, centre.y, CurrentTime);
                 XSync(peer_, False);
                 Click();
                 return true;
             }},
            [&] {
                automation::TypeText("Sales");
                automation::PressKey(VK_RETURN);
                ClickOn(GetDlgItem(list, IDC_LIST_DESCRIBE));
                return true;
            },
            {"the description editor from Describe",
             [&] {
                 if (!Ready(editor)) {
                     return false;
                 }
                 SetDlgItemText(editor, IDC_TEXT_EDIT, "Orders and invoices");
                 ClickOn(GetDlgItem(editor, IDC_TEXT_OK));
                 return true;
             }},
            {"the editor closed by its OK",
             [&] {
                 if (IsWindow(editor)) {
                     return false;
                 }
                 editorClosed = true;
                 ClickOn(GetDlgItem(list, IDOK));
                 return true;
             }},
        };
        script.Run();
        Choose(IDM_PROJECTS);  // returns when the list is closed
        script.Stop();
        EXPECT_NE(list, nullptr);
        EXPECT_TRUE(editorClosed) << "a click on the editor's OK closes it";
        // The list's OK stored the row and its description.
        DbCursor cursor = OpenProjectsCursor(window_);
        ProjectRecord project{};
        std::string names, description;
        while (cursor != 0 && FetchProject(window_, cursor, &project, 1)) {
            names += std::string(project.name) + " ";
            if (project.description != nullptr) {
                const auto* text = static_cast<const char*>(GlobalLock(project.description));
                description = text != nullptr ? text : "";
                GlobalUnlock(project.description);
            }
        }
        RollbackTransaction(window_);
        EXPECT_EQ(names, "Sales ");
        EXPECT_EQ(description, "Orders and invoices");
    }
};

// One start of the program on a fresh machine for every sample, one after another.
TEST_F(ProgramClickTest, RealClicksOnItsButtonsDoWhatTheButtonsDo) {
    {
        SCOPED_TRACE("a list dialog's buttons and the text editor's OK");
        DescribeANewProject();
    }
    {
        SCOPED_TRACE("the Messages window's Save");
        SaveTheMessages();
    }
}

}  // namespace
}  // namespace tq::test
