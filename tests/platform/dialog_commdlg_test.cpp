/*
 * Runs the open, save and colour dialogs with no person present, through the automation layer. A
 * test first queues an answer or a callback, then calls the dialog function, which returns once
 * the dialog has ended. The fixture supplies a scratch folder with known files and a request that
 * points into its own members, so request and fixture must live together. Outcomes are read from
 * the request, the name buffer, the extended error and the base fixture's failures. An accepted
 * file moves the process's current folder, so the fixture saves that folder and restores it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog_automation.h"
#include "resources/dialogs_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class CommonDialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Answers are held outside the fixture, so one left by an earlier test could be taken by
        // the first dialog opened here.
        automation::ClearCommonDialogAnswers();
        char cwd[4096];
        // getcwd gives null when the path does not fit or the folder is gone; "/" then still gives
        // TearDown a folder to go to.
        saved = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
        dir = MakeScratchDir();
        WriteFile(dir + "/alpha.txt", "a");
        // This file must not match "*.txt": the counts for the two file types differ by it.
        WriteFile(dir + "/beta.cdm", "b");
        std::filesystem::create_directories(dir + "/sub");
        WriteFile(dir + "/sub/gamma.txt", "c");
    }
    void TearDown() override {
        (void)chdir(saved.c_str());
        automation::ClearCommonDialogAnswers();
        UserTest::TearDown();
    }

    // The request borrows file and dir and copies neither. It does not clear file either, so a
    // second request in one test starts with the name the first one left there.
    OPENFILENAME Ofn(DWORD flags = 0) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        // Pairs of label and pattern. Each string has its own NUL, and the literal's implied one
        // after the last "\0" makes the double NUL that ends the list.
        ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All files\0*.*\0";
        // The index counts from 1: 1 is the text filter, 2 is all files.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.Flags = flags;
        return ofn;
    }

    std::string saved;
    std::string dir;
    char file[1024] = {};
};

TEST_F(CommonDialogTest, AnAnsweredOpenDialogReturnsTheFullPathAndItsParts) {
    automation::AnswerNextFileDialog("alpha.txt");
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // The scratch path may lead through a symbolic link while the dialog reports the resolved
    // folder, so the expected path is resolved too.
    const std::string expected = std::filesystem::canonical(dir).string() + "/alpha.txt";
    EXPECT_EQ(std::string(file), expected);
    // Both offsets index into the full path: for "/tmp/x/alpha.txt" the name starts at 7 and the
    // extension, after its dot, at 13.
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "alpha.txt");
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "txt");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The current folder is left where the file was chosen.
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), std::filesystem::canonical(dir).string());
    ASSERT_FALSE(automation::Prompts().empty());
    EXPECT_EQ(automation::Prompts().back().kind, "FileDialog");
    EXPECT_EQ(automation::Prompts().back().text, expected);
    EXPECT_TRUE(failures.empty());
}

TEST_F(CommonDialogTest, CancelLeavesTheNameAndTheFolderAlone) {
    automation::CancelNextFileDialog();
    std::strcpy(file, "untouched");
    OPENFILENAME ofn = Ofn();
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "untouched");
    // A cancel and a failure both return FALSE; only the zero error code tells that this was a
    // cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), saved);
    EXPECT_TRUE(failures.empty());
}

TEST_F(CommonDialogTest, AMissingFileIsRefusedWhenItMustExist) {
    automation::AnswerNextFileDialog("missing.txt");
    // The box answer is matched by its text. It closes only the box, and with the one file answer
    // used up the dialog has nothing more to end it.
    automation::AnswerMessageBox("File not found", IDOK);
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // The dialog stayed open after the box, so the run reports it instead of waiting.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("left open"), std::string::npos);
}

TEST_F(CommonDialogTest, SavingAddsTheDefaultExtensionAndAsksBeforeReplacing) {
    // No "report.txt" exists in the folder, so this first save needs no answer for the overwrite
    // question.
    automation::AnswerNextFileDialog("report");
    OPENFILENAME ofn = Ofn(OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = "txt";
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::filesystem::path(file).filename(), "report.txt");

    automation::AnswerNextFileDialog(dir + "/alpha.txt");
    // Queued before the call, because the box opens while GetSaveFileName is still running.
    automation::AnswerMessageBox("already exists", IDYES);
    ofn = Ofn(OFN_OVERWRITEPROMPT);
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::filesystem::path(file).filename(), "alpha.txt");
    // An empty queue proves the overwrite box really appeared and took its answer; the returned
    // name alone would not show that.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_TRUE(failures.empty());
}

TEST_F(CommonDialogTest, APathLongerThanTheBufferIsAnErrorNeverCut) {
    automation::AnswerNextFileDialog("alpha.txt");
    OPENFILENAME ofn = Ofn();
    // Too small for any result here: "/alpha.txt" with its NUL already takes 11 bytes.
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    const size_t need = std::filesystem::canonical(dir).string().size() + std::strlen("/alpha.txt") + 1;
    // The needed size, NUL included, comes back in the first two bytes, low byte first: 300 is
    // stored as 44 and 1, and 44 + 1 * 256 gives 300. The unsigned casts keep a byte above 127
    // from turning negative.
    EXPECT_EQ(static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8), need);
}

// A hook is a plain function with no context of its own, so what it sees has to go through a
// global.
UINT_PTR g_hookInitLParam = 0;
UINT_PTR CALLBACK RecordingHook(HWND, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        g_hookInitLParam = static_cast<UINT_PTR>(lParam);
        return 1;
    }
    return 0;
}

TEST_F(CommonDialogTest, TheDialogListsFilesOfTheChosenTypeAndFolders) {
    OPENFILENAME ofn = Ofn(OFN_ENABLEHOOK | OFN_HIDEREADONLY);
    ofn.lpfnHook = RecordingHook;
    // Starting at -1 makes the later checks fail if the callback never runs, as no count can be
    // -1.
    int files = -1, dirs = -1, filesAll = -1, types = -1;
    bool readOnlyHidden = false, helpHidden = false;
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        files = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
        dirs = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_GETCOUNT, 0, 0));
        types = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCOUNT, 0, 0));
        readOnlyHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_FILE_READONLY));
        helpHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_FILE_HELP));
        // CB_SETCURSEL changes the selection without notifying the parent, so the next line sends
        // the CBN_SELCHANGE that a person's choice would cause. The folder list's double click
        // below is sent by hand for the same reason.
        SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_TYPES, CBN_SELCHANGE), 0);
        filesAll = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("file_dialog.png")));
        // Into the sub-folder by a double click, then the file by name.
        int sub =
            static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_FINDSTRINGEXACT,
                                                static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("sub")));
        SendDlgItemMessage(dialog, IDC_FILE_DIRS, LB_SETCURSEL, static_cast<WPARAM>(sub), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_DIRS, LBN_DBLCLK), 0);
        automation::SetField(dialog, IDC_FILE_NAME, "gamma.txt");
        automation::PressButton(dialog, IDOK);
    });
    // Written after the callback is registered but before the dialog opens, so the callback's
    // first count includes it.
    WriteFile(dir + "/DELTA.TXT", "d");  // the filter "*.txt" takes it too
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(g_hookInitLParam, reinterpret_cast<UINT_PTR>(&ofn));
    EXPECT_EQ(files, 2);     // alpha.txt, DELTA.TXT
    EXPECT_EQ(filesAll, 3);  // alpha.txt, beta.cdm, DELTA.TXT
    EXPECT_EQ(dirs, 2);      // .., sub
    EXPECT_EQ(types, 2);
    // The request started with 1; the callback chose row 1 of a list counted from 0, which is
    // filter 2.
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_TRUE(readOnlyHidden);
    EXPECT_TRUE(helpHidden);
    EXPECT_EQ(std::filesystem::path(file).filename(), "gamma.txt");
    EXPECT_EQ(std::filesystem::path(file).parent_path().filename(), "sub");
    EXPECT_TRUE(failures.empty());
}

// A person at the keyboard reaches another folder: Enter on the folder selected in the folder
// list, the folder's name or path typed, or a path ending in a pattern, whose folder is then
// listed by that pattern. Each time the dialog stays open on the folder, ready for a name.
TEST_F(CommonDialogTest, AFolderOpensByEnterInTheFolderListOrItsPathTyped) {
    WriteFile(dir + "/sub/delta.cdm", "d");
    const std::string sub = std::filesystem::canonical(dir).string() + "/sub";
    const struct {
        const char* name;
        std::string typed;  // empty: the folder is chosen in the folder list
        const char* field;
        const char* files;
    } cases[] = {
        {"Enter in the folder list", "", "*.txt", "gamma.txt "},
        {"the folder's name", "sub", "*.txt", "gamma.txt "},
        {"the folder's path", dir + "/sub", "*.txt", "gamma.txt "},
        {"a path ending in a pattern", "sub/*.cdm", "*.cdm", "delta.cdm "},
    };
    // Each case opens a new dialog, moves to the folder, reads the label, name field and file
    // list, and only then cancels, since the controls go away with the dialog.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder, field, files;
        bool listKeptTheKeys = false;
        automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
            if (c.typed.empty()) {
                SetFocus(GetDlgItem(dialog, IDC_FILE_DIRS));
                for (int vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {  // "..", then "sub"
                    automation::PressKey(vk);
                    automation::PumpMessages(dialog);
                }
            } else {
                SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
                automation::SetField(dialog, IDC_FILE_NAME, c.typed);
                automation::PressKey(VK_RETURN);
                automation::PumpMessages(dialog);
            }
            // Read before Cancel is pressed, while the focus is still where opening the folder
            // left it.
            listKeptTheKeys = GetFocus() == GetDlgItem(dialog, IDC_FILE_DIRS);
            char text[1024] = "";
            GetDlgItemText(dialog, IDC_FILE_DIR_TEXT, text, sizeof text);
            folder = text;
            GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
            field = text;
            const int n = static_cast<int>(SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                // Every name gets a trailing space, so one comparison checks names, order and
                // count together.
                files += std::string(text) + " ";
            }
            automation::PressButton(dialog, IDCANCEL);
        });
        OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
        // FALSE comes from the Cancel above. TRUE would mean that the folder had been accepted as
        // a file.
        EXPECT_FALSE(GetOpenFileName(&ofn)) << "the dialog stayed open on the folder";
        EXPECT_EQ(folder, sub);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(listKeptTheKeys, c.typed.empty())
            << "the folder list keeps the keys it opened a folder with";
        EXPECT_TRUE(failures.empty());
    }
}

TEST_F(CommonDialogTest, TheFolderLabelOfALongPathShowsItsLastFoldersAfterAnEllipsis) {
    const std::string deep = dir + "/a rather long folder name/and another long one/models/library";
    std::filesystem::create_directories(deep);
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
    ofn.lpstrInitialDir = deep.c_str();
    std::string label;
    bool same = false;
    automation::OnDialogOpen(IDD_FILE_DIALOG, [&](HWND dialog) {
        HWND folder = GetDlgItem(dialog, IDC_FILE_DIR_TEXT);
        char text[1024] = "";
        GetWindowText(folder, text, sizeof text);
        label = text;
        // Beside it, a label showing just what the folder label should show.
        RECT r{};
        GetWindowRect(folder, &r);
        // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
        // coordinates; the 2 converts both corners of the rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        // "\x85" is the ellipsis in the Windows Western code page. The label has the folder
        // label's size, and sits 40 pixels below it so that neither covers the other.
        HWND shown = CreateWindow("STATIC", "\x85/models/library",
                                  WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, r.left, r.bottom + 40,
                                  r.right - r.left, r.bottom - r.top, dialog, nullptr, nullptr, nullptr);
        // With another font the pixels would differ even for the same text.
        SendMessage(shown, WM_SETFONT, static_cast<WPARAM>(SendMessage(folder, WM_GETFONT, 0, 0)), 0);
        // Both labels must be painted at once, as the pixel comparison follows directly.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        same = ClientPixels(folder) == ClientPixels(shown);
        DestroyWindow(shown);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(label, std::filesystem::canonical(deep).string()) << "the label keeps the whole path";
    EXPECT_TRUE(same) << "the label draws \"\x85/models/library\"";
    EXPECT_TRUE(failures.empty());
}

TEST_F(CommonDialogTest, AnUnansweredFileDialogFailsTheRunAtOnce) {
    OPENFILENAME ofn = Ofn();
    EXPECT_FALSE(GetOpenFileName(&ofn));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Open"), std::string::npos);
}

TEST_F(CommonDialogTest, TheColourDialogGivesTheAnsweredColour) {
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(255, 0, 0);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    std::string red;
    automation::OnDialogOpen(IDD_COLOR_DIALOG, [&](HWND dialog) {
        char text[8];
        GetDlgItemText(dialog, IDC_COLOR_RED, text, sizeof text);
        red = text;
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("color_dialog.png")));
        // A click on the fifth basic colour chooses it.
        automation::ClickControl(dialog, IDC_COLOR_BOX_FIRST + 4);
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(red, "255");
    EXPECT_EQ(cc.rgbResult, RGB(128, 255, 255));

    automation::AnswerNextColorDialog(RGB(1, 2, 3));
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    automation::CancelNextColorDialog();
    EXPECT_FALSE(ChooseColor(&cc));
    // The cancelled call leaves the colour of the answered call before it.
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace tq::test
