// Keys a person types in the running program's windows, through the X server: in the Messages
// window between runs they are the window's own (Ctrl+C copies the log, Enter presses OK,
// Escape cancels), never the main window's accelerators; F1 in the Connect dialog's editable
// combo box opens the dialog's page.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/help.h"
#include "resources/messages_window_ids.h"
#include "shell/connection_dialogs.h"
// Last: they bring Xlib's macros.
#include "tests/display/program_on_display.h"

namespace tq::test {
namespace {

std::string ClipboardText() {
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const auto* p = static_cast<const char*>(GlobalLock(data))) {
                text = p;
            }
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

class ProgramKeysTest : public ProgramOnDisplay {
protected:
    // The Messages window showing the log given, active, its edit focused with the characters
    // from selStart to selEnd selected, and the X focus on it.
    HWND MessagesWithFocus(const std::string& log, int selStart, int selEnd) {
        if (HWND open = GetMessagesDialog()) {
            SetDlgItemText(open, IDC_MESSAGES_EDIT, "");
        }
        AppendToMessagesWindow(window_, log.c_str());
        HWND messages = GetMessagesDialog();
        EXPECT_NE(messages, nullptr);
        if (messages == nullptr) {
            return nullptr;
        }
        HWND edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
        EXPECT_TRUE(PumpUntil("the Messages window to show", [&] { return Viewable(messages); }));
        SetActiveWindow(messages);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(selStart), selEnd);
        EXPECT_TRUE(
            PumpUntil("the X focus on the Messages window", [&] { return XFocus() == XWindow(messages); }));
        Settle();
        return messages;
    }

    // The program's own message loop, as it runs between commands, while the script's steps
    // type; the last step ends the loop. No key may open a prompt but of the kinds expected.
    void RunProgramLoop(Script& script, const std::vector<std::string>& expected = {}) {
        script.steps.push_back([] {
            PostQuitMessage(0);
            return true;
        });
        script.quitLoop = true;
        automation::ClearPrompts();
        script.Run();
        EXPECT_EQ(RunMessageLoop(), 0);
        script.Stop();
        for (const automation::Prompt& p : automation::Prompts()) {
            if (std::find(expected.begin(), expected.end(), p.kind) == expected.end()) {
                ADD_FAILURE() << "a key opened " << p.kind << " \"" << p.text << "\"";
            }
        }
    }
};

TEST_F(ProgramKeysTest, TheMessagesWindowsKeysAreItsOwnBetweenRuns) {
    const std::string log = "first line\r\nsecond line";
    CloseMessagesWindow(false);
    ClearMessagesWindow();  // nothing kept from an earlier test of the process
    // Ctrl+C copies the selection; no consolidation starts.
    HWND messages = MessagesWithFocus(log, 12, 23);
    ASSERT_NE(messages, nullptr);
    EmptyTheClipboard();
    {
        Script script;
        script.steps = {[&] {
                            Tap(XK_c, {XK_Control_L});
                            return true;
                        },
                        {"Ctrl+C to copy", [] { return !ClipboardText().empty(); }},
                        // What the key may still bring has its time.
                        Pause(std::chrono::milliseconds(300))};
        RunProgramLoop(script);
    }
    EXPECT_EQ(ClipboardText(), "second line");
    EXPECT_EQ(GetMessagesDialog(), messages) << "Ctrl+C leaves the window open";

    // Enter presses OK: the window closes, its text kept.
    {
        Script script;
        script.steps = {[&] {
                            Tap(XK_Return);
                            return true;
                        },
                        {"Enter to close the window", [] { return GetMessagesDialog() == nullptr; }}};
        RunProgramLoop(script);
    }
    EXPECT_EQ(GetMessagesDialog(), nullptr) << "Enter closes the window";
    EXPECT_STREQ(KeptMessagesText(), log.c_str()) << "with its text kept, no line break typed";

    // Escape cancels: the line written since is not kept.
    ASSERT_TRUE(OpenMessagesWindow(window_));
    messages = MessagesWithFocus(log + "\r\nthird line", 0, 0);
    ASSERT_NE(messages, nullptr);
    {
        Script script;
        script.steps = {[&] {
                            Tap(XK_Escape);
                            return true;
                        },
                        {"Escape to close the window", [] { return GetMessagesDialog() == nullptr; }}};
        RunProgramLoop(script);
    }
    EXPECT_EQ(GetMessagesDialog(), nullptr) << "Escape closes the window";
    EXPECT_STREQ(KeptMessagesText(), log.c_str()) << "without keeping what it showed";
}

TEST_F(ProgramKeysTest, CtrlEnterBreaksTheLineAndSpaceOnAPictureButtonPressesIt) {
    CloseMessagesWindow(false);
    ClearMessagesWindow();
    // The window opens with the focus in its text.
    Choose(IDM_MESSAGES);
    HWND messages = GetMessagesDialog();
    ASSERT_NE(messages, nullptr);
    HWND edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
    EXPECT_EQ(GetFocus(), edit);
    CloseMessagesWindow(false);

    messages = MessagesWithFocus("first line", 10, 10);
    ASSERT_NE(messages, nullptr);
    edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
    {
        Script script;
        script.steps = {[&] {
                            Tap(XK_Return, {XK_Control_L});
                            Tap(XK_x);
                            return true;
                        },
                        {"the typed x", [&] { return GetWindowTextLength(edit) > 10; }}};
        RunProgramLoop(script);
    }
    ASSERT_EQ(GetMessagesDialog(), messages) << "Ctrl+Enter leaves the window open";
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "first line\r\nx") << "it made a line break";

    // Tab from the text comes round to the Save picture button, which shows the focus; Space
    // presses it and the save dialog opens.
    automation::CancelNextFileDialog();
    HWND save = GetDlgItem(messages, IDC_MESSAGES_SAVE);
    HWND focused = nullptr;
    {
        Script script;
        script.steps = {
            [&] {
                Tap(XK_Tab);
                return true;
            },
            {"Tab to reach Save", [&] { return GetFocus() == save; }},
            [&] {
                focused = GetFocus();
                Tap(XK_space);
                return true;
            },
            {"Space to open the save dialog", [] { return automation::PendingAnswers().empty(); }}};
        RunProgramLoop(script, {"FileDialog", "Dialog"});
    }
    EXPECT_EQ(focused, save);
    EXPECT_TRUE(automation::PendingAnswers().empty()) << "the save dialog took its answer";
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

TEST_F(ProgramKeysTest, F1InTheConnectDialogsComboBoxOpensItsPage) {
    // The dialog's page is there, and goes to a stand-in for the desktop's opener.
    std::filesystem::create_directories(root_ + "/book");
    WriteFile(root_ + "/book/" + std::to_string(HELP_CONNECT) + ".html", "<p>connect</p>");
    WriteAppIniString("HelpFile", (root_ + "/book.hlp").c_str());
    const std::string bin = root_ + "/bin";
    ::mkdir(bin.c_str(), 0700);
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 0\n");
    ::chmod((bin + "/xdg-open").c_str(), 0700);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    automation::SetStrict(false);  // a person answers the dialog
    help::ClearRequests();

    HWND dialog = nullptr;
    bool startsInComboEdit = false;
    Script script;
    script.steps = {
        {"the Connect dialog to show and be active",
         [&] {
             dialog = GetActiveWindow();
             return dialog != nullptr && dialog != window_ && Viewable(dialog);
         }},
        [&] {
            Settle();
            HWND focus = GetFocus();
            char cls[32] = "";
            GetClassName(GetParent(focus), cls, sizeof cls);
            startsInComboEdit = lstrcmpi(cls, "ComboBox") == 0 && GetParent(GetParent(focus)) == dialog;
            Tap(XK_F1);
            return true;
        },
        {"F1 to ask for the help page", [] { return !help::Requests().empty(); }},
        [&] {
            Tap(XK_Escape);
            return true;
        },
    };
    script.Run();
    EXPECT_EQ(RunConnectDialog(window_), 0);
    script.Stop();
    setenv("PATH", savedPath.c_str(), 1);
    automation::SetStrict(true);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(startsInComboEdit) << "the dialog starts in an editable combo box";
    ASSERT_EQ(help::Requests().size(), 1u);
    EXPECT_EQ(help::Requests()[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(help::Requests()[0].data, static_cast<ULONG_PTR>(HELP_CONNECT));
}

}  // namespace
}  // namespace tq::test
