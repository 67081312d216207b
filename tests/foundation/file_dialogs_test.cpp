/*
 * Runs the file, folder and colour dialogs without a user and checks what they show and return.
 * Since a dialog call does not return until the dialog closes, each test first queues an answer or
 * a callback that runs when the dialog opens, and looks at the results afterwards. The path buffer
 * carries the starting folder and suggested name in and the choice out. Dialogs change the working
 * folder and some settings are process-wide, so the fixture and the tests put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/color_chooser.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/modal_dialogs.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog_automation.h"
#include "resources/dialogs_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Gives each test a scratch folder with one file and one subfolder whose name holds a blank.
// Queued dialog answers are cleared before and after, so an unused one cannot answer a dialog of
// the next test.
class FileDialogsTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        automation::ClearCommonDialogAnswers();
        char cwd[4096];
        saved = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
        // The folder is stored with links resolved, because getcwd reports the resolved path and
        // the tests compare the two as text.
        dir = std::filesystem::canonical(MakeScratchDir()).string();
        WriteFile(dir + "/notes.txt", "n");
        std::filesystem::create_directories(dir + "/My Models");
    }
    // Going back to the saved folder matters because the working folder belongs to the whole
    // process and later tests would inherit the scratch folder.
    void TearDown() override {
        (void)chdir(saved.c_str());
        automation::ClearCommonDialogAnswers();
        UserTest::TearDown();
    }
    std::string Cwd() {
        char cwd[4096];
        return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    }

    std::string saved;
    std::string dir;
    // Input and output of the dialog calls: a folder ending in a slash starts there without a
    // suggested name, and a cancelled dialog leaves it empty.
    char path[kPathChars] = {};
};

TEST_F(FileDialogsTest, TheFileTypeGivesTheExtensionOfATypedName) {
    struct Case {
        const char* description;
        const char* extension;
    };
    // The pattern counts, in parentheses or alone, and of several the first one wins:
    // "*.txt;*.doc" gives txt. A wildcard extension or a text without a pattern gives an empty
    // string.
    for (const Case& c :
         {Case{"Model files (*.cdm)", "cdm"}, Case{"*.txt", "txt"}, Case{"Text (*.txt;*.doc)", "txt"},
          Case{"*.*", ""}, Case{"All files (*.*)", ""}, Case{"No pattern", ""}}) {
        EXPECT_EQ(ExtensionOfFileType(c.description), c.extension) << c.description;
    }
}

TEST_F(FileDialogsTest, ANameTypedWithoutExtensionTakesTheSelectedTypes) {
    struct Case {
        const char* typed;
        const char* chosen;
    };
    for (const Case& c : {Case{"report", "report.txt"}, Case{"report.dat", "report.dat"}}) {
        // The path is written again for each case, because the run before replaced it with the
        // chosen file.
        std::snprintf(path, sizeof path, "%s/", dir.c_str());
        automation::AnswerNextFileDialog(c.typed);
        // The list holds pairs of description and pattern. The first pair is the one selected at
        // the start, so "report" becomes "report.txt", while "report.dat" keeps its own extension.
        ASSERT_EQ(RunFileDialog(nullptr, 0, "*.txt|*.txt|*.*|*.*|", path), 1) << c.typed;
        EXPECT_EQ(std::string(path), dir + "/" + c.chosen);
    }
    EXPECT_TRUE(failures.empty());
}

// A folder's name typed without an extension is the folder, opened by OK; the type's
// extension goes only on a file's name typed in it afterwards.
TEST_F(FileDialogsTest, AFolderTypedWithoutExtensionIsOpenedNotNamed) {
    std::snprintf(path, sizeof path, "%s/", dir.c_str());
    std::string shown;
    // The first OK opens the folder and the dialog stays up, so the callback can read the name
    // field and type again. The second OK ends the dialog with a file inside the opened folder.
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        automation::SetField(dialog, IDC_FILE_NAME, "My Models");
        automation::PressButton(dialog, IDOK);
        char text[256] = "";
        GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
        shown = text;
        automation::SetField(dialog, IDC_FILE_NAME, "report");
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(RunFileDialog(nullptr, 0, "*.txt|*.txt|*.*|*.*|", path), 1);
    EXPECT_EQ(std::string(path), dir + "/My Models/report.txt");
    EXPECT_EQ(shown, "*.txt") << "the folder opened shows the type's files";
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileDialogsTest, TheSuggestedNameShowsUnderscoresAndItsFolderBecomesCurrent) {
    // The blank and the comma of the suggested name are each shown as an underscore, giving
    // my_model_v2.txt.
    std::snprintf(path, sizeof path, "%s/my model,v2.txt", dir.c_str());
    std::string shown, title, folder;
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        char text[256];
        GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
        shown = text;
        GetWindowText(dialog, text, sizeof text);
        title = text;
        // Read while the dialog is open, since the folder part of the suggested path must be
        // current by then.
        folder = Cwd();
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunFileDialog(nullptr, 0, "*.txt|*.txt|", path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(shown, "my_model_v2.txt");
    EXPECT_EQ(title, "Choose a File");
    EXPECT_EQ(folder, dir);
    // Without a list of file types the call returns 0, the same result as a cancelled dialog.
    EXPECT_EQ(RunFileDialog(nullptr, 0, nullptr, path), 0);
}

// The help handler is a plain function pointer and cannot capture a test's variables, so it
// reports through these globals. The test resets the counter before use.
int g_helpShown = 0;
DWORD g_helpContextShown = 0;
int RecordHelp(HWND, DWORD context) {
    ++g_helpShown;
    g_helpContextShown = context;
    return 1;
}

TEST_F(FileDialogsTest, HelpAndF1ShowTheOneShotHelpContext) {
    SetFileDialogHelpHandler(RecordHelp);
    g_helpShown = 0;
    SetFileDialogHelp(20016);
    bool helpVisible = false;
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        helpVisible = IsWindowVisible(GetDlgItem(dialog, IDC_FILE_HELP)) != FALSE;
        automation::PressButton(dialog, IDC_FILE_HELP);
        automation::PressKey(VK_F1);
        // Posted, so the Cancel waits in the message queue while the callback finishes.
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunFileDialog(nullptr, 0, "*.txt|*.txt|", path), 0);
    EXPECT_TRUE(helpVisible);
    EXPECT_EQ(g_helpContextShown, 20016u);
    // The key arrives after the posted Cancel; the Help button counted at least once.
    EXPECT_GE(g_helpShown, 1);
    // The context was for that dialog only.
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        // No help context was set for this second dialog, so its Help button must be hidden.
        helpVisible = IsWindowVisible(GetDlgItem(dialog, IDC_FILE_HELP)) != FALSE;
        automation::PressButton(dialog, IDCANCEL);
    });
    RunFileDialog(nullptr, 0, "*.txt|*.txt|", path);
    EXPECT_FALSE(helpVisible);
    // The handler is process-wide and would stay installed for later tests.
    SetFileDialogHelpHandler(nullptr);
}

UINT_PTR g_oneShotCalls = 0;
// Counts the messages and passes each one to the standard hook, so the dialog still behaves as
// usual while it is observed.
UINT_PTR CALLBACK CountingHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++g_oneShotCalls;
    return FileDialogHookProc(dialog, msg, wParam, lParam);
}

TEST_F(FileDialogsTest, TheOneShotHookServesTheNextDialogOnly) {
    g_oneShotCalls = 0;
    SetNextFileDialogHook(CountingHook);
    automation::CancelNextFileDialog();
    RunFileDialog(nullptr, 0, "*.txt|*.txt|", path);
    UINT_PTR first = g_oneShotCalls;
    // Without a count above zero, the equal counts after the second dialog would also be met by a
    // hook that was not called at all.
    EXPECT_GT(first, 0u);
    automation::CancelNextFileDialog();
    RunFileDialog(nullptr, 0, "*.txt|*.txt|", path);
    EXPECT_EQ(g_oneShotCalls, first);
}

TEST_F(FileDialogsTest, TheFolderChooserReturnsTheFolderWalkedTo) {
    std::snprintf(path, sizeof path, "%s/", dir.c_str());
    bool filesHidden = false;
    std::string shown;
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        // The folder chooser uses the same dialog template as the file dialog, so the controls for
        // files have to be hidden or disabled.
        filesHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_FILE_LIST)) &&
                      !IsWindowVisible(GetDlgItem(dialog, IDC_FILE_NAME)) &&
                      !IsWindowEnabled(GetDlgItem(dialog, IDC_FILE_TYPES));
        char text[64];
        GetWindowText(dialog, text, sizeof text);
        shown = text;
        // Paints what is still pending, so the saved picture shows the finished dialog.
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("folder_dialog.png")));
        // The user picks the folder in the list and presses OK.
        int sub = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_FINDSTRINGEXACT,
                                                      static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>("My Models")));
        SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_SETCURSEL, static_cast<WPARAM>(sub), 0);
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_EQ(ChooseDirectory(nullptr, 0, path), 1);
    // The folder keeps its case and its blank: Linux names are case-sensitive.
    EXPECT_EQ(std::string(path), dir + "/My Models");
    EXPECT_TRUE(filesHidden);
    EXPECT_EQ(shown, "Choose a Directory");

    // The path still holds the subfolder from the first run. The typed full path must replace it
    // rather than be joined to it.
    automation::AnswerNextFileDialog(dir);
    ASSERT_EQ(ChooseDirectory(nullptr, 0, path), 1);
    EXPECT_EQ(std::string(path), dir);
    automation::CancelNextFileDialog();
    EXPECT_EQ(ChooseDirectory(nullptr, 0, path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileDialogsTest, TextFilesWithoutAPathAreNamedThroughTheDialog) {
    // An empty path makes both calls ask for a name. The typed "saved" has no extension and is
    // stored as saved.txt, the name the load then asks for.
    automation::AnswerNextFileDialog(dir + "/saved");
    char text[] = "first line\r\nsecond line";
    ASSERT_EQ(SaveTextFile(nullptr, text, ""), 1);
    EXPECT_NE(ReadFile(dir + "/saved.txt").find("second line"), std::string::npos);
    automation::AnswerNextFileDialog(dir + "/saved.txt");
    char* loaded = LoadTextFile(nullptr, "");
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(std::string(loaded).find("first line"), std::string::npos);
    // The loaded text is a memory block that belongs to the caller.
    FreeBlock(loaded);
    automation::CancelNextFileDialog();
    EXPECT_EQ(SaveTextFile(nullptr, text, ""), 0);
    ASSERT_GE(automation::Prompts().size(), 2u);
    // The last prompt belongs to the cancelled save, so its caption is the one for saving.
    EXPECT_EQ(automation::Prompts().back().caption, "Choose the Name of the File to be Saved");
    EXPECT_TRUE(failures.empty());
}

// The library keeps red in the high byte and Windows keeps it in the low byte, so the value is
// converted both ways. 0xFF0000 must fill the red field with 255, and the answer RGB(0x12, 0x34,
// 0x56), numerically 0x563412, must come back as 0x123456.
TEST_F(FileDialogsTest, TheColourChooserWorksOnLibraryColours) {
    automation::AnswerNextColorDialog(RGB(0x12, 0x34, 0x56));  // a Windows colour value
    DWORD color = 0xFF0000;                                    // red, as the library keeps it
    COLORREF initial = 0;
    automation::OnDialogOpen(IDD_COLOR_DIALOG, [&](HWND dialog) {
        initial = RGB(GetDlgItemInt(dialog, IDC_COLOR_RED, nullptr, FALSE),
                      GetDlgItemInt(dialog, IDC_COLOR_GREEN, nullptr, FALSE),
                      GetDlgItemInt(dialog, IDC_COLOR_BLUE, nullptr, FALSE));
    });
    ASSERT_EQ(ChooseColorDialog(nullptr, &color), 1);
    EXPECT_EQ(initial, RGB(255, 0, 0));
    EXPECT_EQ(color, 0x123456u);
    automation::CancelNextColorDialog();
    EXPECT_EQ(ChooseColorDialog(nullptr, &color), 0);
    // A cancelled dialog leaves the caller's colour as it was.
    EXPECT_EQ(color, 0x123456u);
    EXPECT_EQ(ChooseColorDialog(nullptr, nullptr), 0);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace tq::test
