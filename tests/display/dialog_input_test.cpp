// Dialogs driven by a person through the X server: a combo box's list chosen from by click
// and by keys, Escape in a dropped list, clicks that move the focus through the group box
// around a control, a wrapped question shown whole and Enter in the file dialog's name field.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/resources.h"
#include "platform/user/automation.h"
#include "platform/user/controls/static.h"
#include "platform/windows.h"
#include "resources/dialogs_ids.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/display_fixture.h"
#include "tests/support/dialog_template.h"

namespace tq::test {
namespace {

namespace fs = std::filesystem;
using res::DialogControl;
using res::DialogTemplate;

// The tests find controls by these ids and look them up again in the recorded WM_COMMANDs, so they
// must differ from IDOK and IDCANCEL, which land in the same record.
constexpr int kCombo = 300, kList = 301, kEdit = 302, kRadioA = 303, kRadioB = 304;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Shaped like the Extraction dialog: a drop-down with a field, a list, and a group box made
// before the edit and the radio buttons it frames, so it lies above them.
const DialogControl kControls[] = {
    {"COMBOBOX", "", false, kCombo, kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0,
     8, 8, 100, 80},
    {"LISTBOX", "", false, kList, kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 120, 8, 70,
     30},
    {"BUTTON", " File ", false, -1, kChild | BS_GROUPBOX, 0, 0, 4, 44, 190, 44},
    {"EDIT", "", false, kEdit, kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 10, 56, 90, 12},
    {"BUTTON", "&CDM", false, kRadioA, kChild | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 110, 56, 40,
     10},
    {"BUTTON", "&PDM", false, kRadioB, kChild | BS_AUTORADIOBUTTON, 0, 0, 110, 70, 40, 10},
    {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 90, 94, 50, 14},
    {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 144, 94, 50, 14},
};

// One WM_COMMAND, split as Win32 packs it into wParam: the control's id in the low word, the
// notification code in the high word. CBN_SELCHANGE (1) from the combo box (300) arrives as
// 0x0001012C and is kept as {300, 1}.
struct Command {
    int id;
    int code;
};
// A static because RecordingProc is a plain callback with no fixture to write to. It outlives a
// test, so SetUp empties it, and so does a loop that opens several dialogs.
std::vector<Command>& Commands() {
    static std::vector<Command> seen;
    return seen;
}

INT_PTR CALLBACK RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // TRUE leaves the first focus to the dialog manager.
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        Commands().push_back(Command{LOWORD(wParam), HIWORD(wParam)});
        return TRUE;  // the dialog stays for the test
    }
    return FALSE;
}

class DialogInputTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The setting outlasts the test, so TearDown turns it back on.
        automation::SetStrict(false);
        Commands().clear();
    }

    void TearDown() override {
        automation::SetStrict(true);
        DisplayTest::TearDown();
    }

    // Opens a fresh dialog from kControls, fills both lists and returns once it is the active
    // window, so that keys sent next have somewhere to go. The combo box starts on "Alpha"; the
    // list box starts with nothing selected.
    HWND OpenDialog() {
        const DialogTemplate t =
            MakeDialogTemplate("Choices", 200, 114, kControls, WS_SYSMENU | DS_MODALFRAME);
        HWND dialog = Keep(CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingProc, 0));
        EXPECT_NE(dialog, nullptr);
        dialog_ = dialog;
        // Neither list has a sort style, so the order of adding fixes the indexes the tests count
        // on: Alpha 0, Bravo 1, Charlie 2.
        for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
            SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, 0, 0);
        ShowAndWait(dialog);
        GiveFocus(dialog);
        EXPECT_TRUE(PumpUntil("the dialog to be active", [&] { return GetActiveWindow() == dialog; }));
        return dialog;
    }

    // Takes root window coordinates. XSync returns only when the server has processed the motion,
    // so the pointer is in place before the caller goes on.
    void MoveTo(POINT screen) {
        XTestFakeMotionEvent(peer_, DefaultScreen(peer_), screen.x, screen.y, CurrentTime);
        XSync(peer_, False);
    }
    // The rectangle is in hwnd's client coordinates and the result is in screen coordinates, as
    // MoveTo needs. {0, 0, 100, 20} gives the client point (50, 10), which is then shifted by the
    // client area's place on the screen.
    static POINT CentreOf(HWND hwnd, RECT client) {
        POINT pt{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        ClientToScreen(hwnd, &pt);
        return pt;
    }
    static POINT CentreOf(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        return CentreOf(hwnd, r);
    }
    // This clicks a place, not a window: hwnd gets the click only if nothing lying over its centre
    // takes it. The group box test depends on that.
    void ClickOn(HWND hwnd) {
        MoveTo(CentreOf(hwnd));
        Click();
    }

    // A negative code matches any notification. Zero could not mean that, because BN_CLICKED is 0,
    // and recorded codes come from HIWORD, so they are never negative. The whole record since the
    // last clear is searched, so a match says nothing about order.
    static bool Commanded(int id, int code = -1) {
        for (const Command& c : Commands()) {
            if (c.id == id && (code < 0 || c.code == code)) {
                return true;
            }
        }
        return false;
    }

    static std::string TextOf(HWND hwnd) {
        char text[256] = "";
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }

    // Drops the combo box's list with a click on its button.
    void DropByClick(HWND combo) {
        // GetComboBoxInfo needs cbSize filled in first. The rcButton it returns is in the combo
        // box's client coordinates, which is what CentreOf expects.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        MoveTo(CentreOf(combo, info.rcButton));
        Click();
        ASSERT_TRUE(PumpUntil("the click to drop the list",
                              [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }));
        // The combo box's own state is one thing and its list window being on the screen another;
        // a click on an item needs the second, so both are waited for.
        ASSERT_TRUE(PumpUntil("the dropped list to show", [&] { return Viewable(info.hwndList); }));
        Settle();
    }
};

TEST_F(DialogInputTest, AnItemChosenFromTheDroppedListReachesTheFieldAndTheDialog) {
    struct Case {
        const char* how;
        bool byClick;  // else Down then Enter
        const char* expected;
    };
    const Case cases[] = {
        {"a click on the third item, after the pointer passed over it", true, "Charlie"},
        {"Down then Enter", false, "Bravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Without this the CBN_SELCHANGE recorded in the first case would satisfy the check in the
        // second.
        Commands().clear();
        HWND dialog = OpenDialog();
        HWND combo = GetDlgItem(dialog, kCombo);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        DropByClick(combo);
        if (c.byClick) {
            RECT item{};
            // Index 2 is "Charlie". The rectangle is in the list window's client coordinates, not
            // the combo box's, so it is converted through info.hwndList.
            SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
            MoveTo(CentreOf(info.hwndList, item));
            Settle();
            Click();
        } else {
            // Selection starts at index 0, "Alpha", so one Down reaches index 1, "Bravo", and
            // Return accepts it.
            Tap(XK_Down);
            Tap(XK_Return);
        }
        ASSERT_TRUE(PumpUntil("the choice to close the list",
                              [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }));
        Settle();
        // The field is a child edit with its own text; the combo box is asked separately because
        // both must agree.
        EXPECT_EQ(TextOf(info.hwndItem), c.expected) << "the field shows the chosen item";
        EXPECT_EQ(TextOf(combo), c.expected);
        EXPECT_TRUE(Commanded(kCombo, CBN_SELCHANGE)) << "the dialog heard of the new selection";
        EXPECT_TRUE(Commanded(kCombo, CBN_SELENDOK));
        EXPECT_FALSE(Commanded(IDOK)) << "Enter in a dropped list only closes the list";
        EXPECT_TRUE(IsWindow(dialog));
        DestroyWindow(dialog);
        // The window is gone, so the fixture must not keep its handle while the next case opens
        // another.
        dialog_ = nullptr;
    }
}

// Shows that Escape is used up by the list while it is dropped and reaches the dialog only once it
// is closed.
TEST_F(DialogInputTest, EscapeInADroppedListClosesOnlyTheList) {
    HWND dialog = OpenDialog();
    HWND combo = GetDlgItem(dialog, kCombo);
    DropByClick(combo);
    // Moves off "Alpha" first, so that the later check for "Alpha" proves the move was undone.
    Tap(XK_Down);
    Tap(XK_Escape);
    ASSERT_TRUE(PumpUntil("Escape to close the list",
                          [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }));
    // Gives a stray IDCANCEL time to arrive; the check that there was none would otherwise run too
    // early to mean anything.
    Settle();
    EXPECT_FALSE(Commanded(IDCANCEL)) << "the dialog was not cancelled";
    EXPECT_TRUE(Commanded(kCombo, CBN_SELENDCANCEL));
    EXPECT_EQ(TextOf(combo), "Alpha") << "the choice made before dropping stands";
    // A second Escape, with the list closed, is the dialog's.
    Tap(XK_Escape);
    EXPECT_TRUE(PumpUntil("the second Escape to cancel the dialog", [&] { return Commanded(IDCANCEL); }));
}

TEST_F(DialogInputTest, AClickGivesTheControlUnderAGroupBoxTheFocusAndActs) {
    HWND dialog = OpenDialog();
    HWND list = GetDlgItem(dialog, kList);
    HWND edit = GetDlgItem(dialog, kEdit);
    HWND radio = GetDlgItem(dialog, kRadioB);
    // Puts the focus on a control outside the group box, so that only the next click can explain
    // the edit having it.
    ClickOn(list);
    ASSERT_TRUE(PumpUntil("the click to focus the list", [&] { return GetFocus() == list; }));
    ClickOn(edit);
    EXPECT_TRUE(
        PumpUntil("the click to focus the edit inside the group box", [&] { return GetFocus() == edit; }));
    // Takes the focus out of the group box again, so the radio button has to gain it by its own
    // click.
    ClickOn(list);
    ASSERT_TRUE(PumpUntil("the click to focus the list again", [&] { return GetFocus() == list; }));
    ClickOn(radio);
    EXPECT_TRUE(PumpUntil("the click to check the radio button inside the group box",
                          [&] { return IsDlgButtonChecked(dialog, kRadioB) == BST_CHECKED; }));
    EXPECT_EQ(GetFocus(), radio);
    EXPECT_TRUE(Commanded(kRadioB, BN_CLICKED));
}

TEST_F(DialogInputTest, ADoubleClickInAnEditSelectsTheWordUnderThePointer) {
    HWND dialog = OpenDialog();
    HWND edit = GetDlgItem(dialog, kEdit);
    SetWindowText(edit, "one two three");
    // The middle of "two": the text starts at the edit's left margin.
    HDC dc = GetDC(edit);
    // Measure with the edit's own font; a fresh DC holds another one and the widths would miss the
    // word. The old font goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0)));
    SIZE before{}, word{};
    GetTextExtentPoint32(dc, "one ", 4, &before);
    GetTextExtentPoint32(dc, "two", 3, &word);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    const LRESULT margins = SendMessage(edit, EM_GETMARGINS, 0, 0);
    RECT r{};
    GetClientRect(edit, &r);
    // With a left margin of 2, "one " 24 wide and "two" 21 wide, x is 2 + 24 + 10 = 36, inside the
    // word.
    POINT at{LOWORD(margins) + before.cx + word.cx / 2, (r.top + r.bottom) / 2};
    ClientToScreen(edit, &at);
    MoveTo(at);
    // Nothing comes between the two clicks: they must share a spot and fall within the
    // double-click time.
    Click();
    Click();
    DWORD start = 0, end = 0;
    EXPECT_TRUE(PumpUntil("the double click to select", [&] {
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // A bare caret gives equal offsets, so a difference means that something is selected.
        return start != end;
    }));
    // The word and the spaces after it, as Windows' edits take it.
    EXPECT_EQ(start, 4u);
    // In "one two three" the word starts at offset 4 and the space after it is at 7; the end is
    // exclusive, hence 8.
    EXPECT_EQ(end, 8u);
}

class WrappedQuestionTest : public DialogInputTest {};

TEST_F(WrappedQuestionTest, AWrappedQuestionShowsItsLastLine) {
    // The question with project names of every length up to a few words more: wherever the
    // last word breaks, its line is shown.
    std::vector<std::string> cases{"A short question?"};
    // Names of 1 to 40 characters, "M", "ME", "MEE" and so on, move the break along one letter at
    // a time. With the short question that makes 41 boxes.
    for (std::string project = "M"; project.size() <= 40; project += "E") {
        cases.push_back(
            "The model 'Mediatheque', 'MEDIATHEQUE' does not exist.  Do you want to create it in "
            "the project '" +
            project + "', 'MEDIATHEQUE'?");
    }
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        HWND box = nullptr, label = nullptr;
        RECT labelRect{}, textRect{}, buttonRect{};
        int lineHeight = 0;
        Pixels shown;
        Script script;
        script.steps = {
            {"the question to show",
             [&] {
                 box = FindWindow(kMessageBoxClass, "Dictionary");
                 return box != nullptr && Viewable(box);
             }},
            [&] {
                Settle();
                label = FindWindowEx(box, nullptr, "STATIC", nullptr);
                GetWindowRect(label, &labelRect);
                // Into the box's client coordinates, so that label, buttons and screenshot can be
                // compared. A RECT is mapped as two points.
                MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&labelRect), 2);
                GetWindowRect(GetDlgItem(box, IDNO), &buttonRect);
                MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&buttonRect), 2);
                HDC dc = GetDC(label);
                HGDIOBJ old =
                    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(label, WM_GETFONT, 0, 0)));
                // With DT_CALCRECT nothing is drawn: the width stays the label's and bottom grows
                // to the height that the wrapped text needs.
                textRect = RECT{0, 0, labelRect.right - labelRect.left, 0};
                DrawText(dc, text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
                TEXTMETRIC tm{};
                GetTextMetrics(dc, &tm);
                lineHeight = tm.tmHeight;
                SelectObject(dc, old);
                ReleaseDC(label, dc);
                shown = Screenshot(box);
                // Posted after the screenshot, because it ends the box. Its IDNO is what
                // MessageBox returns below.
                PostMessage(box, WM_COMMAND, IDNO, 0);
                return true;
            },
        };
        // Must come before MessageBox, which does not return until a step has closed the box.
        script.Run();
        EXPECT_EQ(MessageBox(nullptr, text.c_str(), "Dictionary", MB_YESNO | MB_ICONQUESTION), IDNO);
        script.Stop();
        ASSERT_TRUE(script.Done());
        EXPECT_LE(textRect.bottom, labelRect.bottom - labelRect.top) << "the label holds every line";
        EXPECT_LE(labelRect.bottom, buttonRect.top) << "the buttons stay below the text";
        // The last line is on the screen: ink in its band of the label.
        bool ink = false;
        // With the label's top at 10, text 48 high and lines of 16, the band is rows 42 to 57.
        // Rows outside the picture are passed over by the inner loop's condition.
        for (int y = labelRect.top + textRect.bottom - lineHeight; y < labelRect.top + textRect.bottom; ++y) {
            for (int x = labelRect.left; x < labelRect.right && y >= 0 && y < shown.height; ++x) {
                ink = ink || shown.DarkAt(x, y);
            }
        }
        EXPECT_TRUE(ink) << "the last line of the question is drawn";
    }
}

class FileDialogOnDisplayTest : public DialogInputTest {
protected:
    void SetUp() override {
        DialogInputTest::SetUp();
        // A writable array, because mkdtemp puts the name it made in place of the X's.
        char pattern[] = "/tmp/tq-filedlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "sub");
        std::ofstream(dir_ / "notes.dat") << "n";
        std::ofstream(dir_ / "readme.txt") << "r";
        std::ofstream(dir_ / "sub" / "model.txt") << "m";
        cwd_ = fs::current_path();
    }
    void TearDown() override {
        // Steps out of the scratch folder before it is deleted, since a file dialog may change the
        // current directory. The error_code form of remove_all reports failure without throwing,
        // so the base TearDown still runs.
        fs::current_path(cwd_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        DialogInputTest::TearDown();
    }
    fs::path dir_, cwd_;
};

TEST_F(FileDialogOnDisplayTest, EnterInTheNameFieldActsAsOk) {
    HWND dialog = nullptr;
    int filesAfterPattern = -1;
    std::string folderAfterName;
    // Each step types into the name field and presses Enter there, as a person does.
    auto enter = [&](const char* text) {
        // The text is set by message, replacing what was there; only Return is a key press, and it
        // needs the focus in the field.
        SetDlgItemText(dialog, IDC_FILE_NAME, text);
        SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
        Tap(XK_Return);
    };
    Script script;
    script.steps = {
        {"the file dialog to show and be active",
         [&] {
             dialog = FindWindow(nullptr, "Open a file");
             return dialog != nullptr && Viewable(dialog) && GetActiveWindow() == dialog;
         }},
        [&] {
            GiveFocus(dialog);
            enter("*.dat");
            return true;
        },
        {"the typed pattern to filter the list",
         [&] {
             const auto n = SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCOUNT, 0, 0);
             if (n != 1) {
                 return false;
             }
             filesAfterPattern = static_cast<int>(n);
             enter("sub");
             return true;
         }},
        {"the typed folder's name to open it",
         [&] {
             char folder[512] = "";
             GetDlgItemText(dialog, IDC_FILE_DIR_TEXT, folder, sizeof folder);
             // The dialog's folder line shows when it has moved; only its last part is compared
             // here, the whole path after the dialog closes.
             if (fs::path(folder).filename() != "sub") {
                 return false;
             }
             folderAfterName = folder;
             // This file exists only in "sub", so with OFN_FILEMUSTEXIST it can be chosen only if
             // the step before really changed the folder.
             enter("model.txt");
             return true;
         }},
    };
    script.Run();
    // Empty on entry, so no name is suggested; on success it holds the chosen file's full path.
    char file[512] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // Pairs of label and pattern, ended by an empty string: the literal's own terminator supplies
    // the second null at the end.
    ofn.lpstrFilter = "Text files\0*.txt\0All files\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Open a file";
    // A named string, because lpstrInitialDir only points into it and it has to live through the
    // call.
    const std::string initial = dir_.string();
    ofn.lpstrInitialDir = initial.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = GetOpenFileName(&ofn);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(filesAfterPattern, 1) << "a typed pattern filters the list";
    EXPECT_EQ(fs::path(folderAfterName), dir_ / "sub") << "a folder's name opens it";
    ASSERT_TRUE(chosen) << "a file's name chooses it";
    EXPECT_EQ(fs::path(file), dir_ / "sub" / "model.txt");
}

}  // namespace
}  // namespace tq::test
