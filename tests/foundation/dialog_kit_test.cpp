/*
 * Runs dialogs without a user and checks their answers, texts, drawing and keyboard handling,
 * along with the window parameter registry, the dialog options and the 3D look. A modal call
 * blocks, so a test first hands OnDialogOpen a callback that inspects the open dialog and then
 * presses something to end it; the results are checked once the call returns. Other tests create
 * modeless dialogs from templates in memory and pass messages straight to the filter. The help
 * counter, the message filter, the registry and the look are shared state, so tests reset or
 * restore what they change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/dyn_array.h"
#include "foundation/ini_profile.h"
#include "foundation/modal_dialogs.h"
#include "foundation/object_pool.h"
#include "foundation/question_dialog.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "foundation/wmf_button.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/dialogs_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/dialog_template.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using DialogKitTest = UserTest;

std::string Text(HWND hwnd) {
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The return value only tells yes from no, so callers need the flags: plain No and Cancel both
// return 0 and differ in cancel alone. The "all" answers set their flag on top of the ordinary
// result.
TEST_F(DialogKitTest, TheQuestionDialogGivesFiveAnswersAndItsFlags) {
    struct Case {
        int button;
        int result, yesToAll, noToAll, cancel;
    };
    const Case cases[] = {
        {IDC_QUESTION_YES, 1, 0, 0, 0},    {IDC_QUESTION_YES_ALL, 1, 1, 0, 0}, {IDC_QUESTION_NO, 0, 0, 0, 0},
        {IDC_QUESTION_NO_ALL, 0, 0, 1, 0}, {IDC_QUESTION_CANCEL, 0, 0, 0, 1},  {IDCANCEL, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        automation::OnDialogOpen(IDD_QUESTION,
                                 [&](HWND dialog) { automation::PressButton(dialog, c.button); });
        // Starting from -1 proves that all three flags are written, including those that must end
        // as 0.
        int yesToAll = -1, noToAll = -1, cancel = -1;
        EXPECT_EQ(RunQuestionDialog(nullptr, 0, 22101, &yesToAll, &noToAll, &cancel), c.result) << c.button;
        EXPECT_EQ(yesToAll, c.yesToAll) << c.button;
        EXPECT_EQ(noToAll, c.noToAll) << c.button;
        EXPECT_EQ(cancel, c.cancel) << c.button;
    }
    // Null flags are allowed.
    automation::OnDialogOpen(IDD_QUESTION,
                             [](HWND dialog) { automation::PressButton(dialog, IDC_QUESTION_YES_ALL); });
    EXPECT_EQ(RunQuestionDialog(nullptr, 0, 22101, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(DialogKitTest, TheQuestionDialogShowsItsExpandedTextsAndTheKeyboardAnswers) {
    // The question's text holds a reference to this variable, so it must be set before the dialog
    // opens for the path to appear in the text.
    ASSERT_EQ(SetVariable("@FILENAME", VAR_TEXT, "/models/old.cdm"), 1);
    HWND owner = MakeTop("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MoveWindow(owner, 100, 100, 600, 400, TRUE);
    std::string caption, text, focus;
    bool centred = false;
    // The texts are copied out inside the callback because the dialog is gone when
    // RunQuestionDialog returns.
    automation::OnDialogOpen(IDD_QUESTION, [&](HWND dialog) {
        caption = Text(dialog);
        text = Text(GetDlgItem(dialog, IDC_QUESTION_TEXT));
        focus = Text(GetFocus());
        RECT d, o;
        GetWindowRect(dialog, &d);
        GetWindowRect(owner, &o);
        // Comparing the sums of left and right compares the centres without halving. The owner
        // spans 100 to 700, sum 800; a dialog 301 wide placed at 249 gives 249 + 550 = 799, and
        // the tolerance of 1 allows for that odd pixel.
        centred = std::abs((d.left + d.right) - (o.left + o.right)) <= 1 && d.left >= 0 && d.top >= 0;
        automation::PressKey(VK_ESCAPE);  // Escape answers like Cancel
    });
    int cancel = 0;
    EXPECT_EQ(RunQuestionDialog(owner, 0, 22102, nullptr, nullptr, &cancel), 0);
    EXPECT_EQ(cancel, 1);
    EXPECT_NE(caption.find("Confirmation"), std::string::npos) << caption;
    EXPECT_EQ(caption.find('%'), std::string::npos) << caption;
    EXPECT_EQ(text, "Do you really want to delete the file '/models/old.cdm' ?");
    EXPECT_EQ(focus, "&Yes");
    EXPECT_TRUE(centred);

    // Enter presses the default button; a letter presses its mnemonic.
    automation::OnDialogOpen(IDD_QUESTION, [](HWND) { automation::PressKey(VK_RETURN); });
    EXPECT_EQ(RunQuestionDialog(owner, 0, 22102, nullptr, nullptr, nullptr), 1);
    int noToAll = 0;
    // The focus is on a button, which takes no typed characters, so a bare letter works as a
    // mnemonic without Alt.
    automation::OnDialogOpen(IDD_QUESTION, [](HWND) { automation::PressKey('L'); });
    EXPECT_EQ(RunQuestionDialog(owner, 0, 22102, nullptr, &noToAll, nullptr), 0);
    EXPECT_EQ(noToAll, 1);
    EXPECT_TRUE(failures.empty());
}

// OK and Escape are told apart by the result, 1 against 0.
TEST_F(DialogKitTest, TheAboutBoxShowsItsReleaseAndEndsWithOk) {
    std::string caption, release;
    automation::OnDialogOpen(IDD_ABOUT_BOX, [&](HWND dialog) {
        caption = Text(dialog);
        release = Text(GetDlgItem(dialog, IDC_ABOUT_RELEASE));
        // Painting is forced now, so that the saved picture does not miss areas still waiting for
        // a WM_PAINT.
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("about_box.png")));
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(ShowAboutBox(nullptr), 1);
    EXPECT_EQ(caption, "About T-Quorvane Dictionary");
    EXPECT_EQ(release, "Release 4.2.1");
    automation::OnDialogOpen(IDD_ABOUT_BOX, [](HWND) { automation::PressKey(VK_ESCAPE); });
    EXPECT_EQ(ShowAboutBox(nullptr), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(DialogKitTest, TheAboutBoxPictureSitsOnTheDialogsFace) {
    // The look the program starts with, whatever an earlier test left.
    ASSERT_EQ(Start3DLook(), 1);
    // The dialog holds a control of a custom button class, and a control can only be created once
    // its class is registered.
    ASSERT_TRUE(RegisterBitmapButtonClass(nullptr));
    ASSERT_TRUE(RegisterWmfButtonClass(nullptr));
    // An ASSERT inside the callback leaves only the callback, not the test. This flag tells the
    // test whether all the pixel checks were reached.
    bool probed = false;
    automation::OnDialogOpen(IDD_ABOUT_BOX, [&](HWND dialog) {
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("about_box_picture.png")));
        HWND picture = FindWindowEx(dialog, nullptr, "QelBmpBtn", nullptr);
        ASSERT_NE(picture, nullptr);
        const WindowPicture shown(dialog);
        const RECT r = WindowPicture::Inside(picture);
        EXPECT_GT(shown.Ink(r), 0) << "the picture is drawn";
        // Its corners and the middles of its edges lie outside the picture's own pixels
        // (which stand on the face colour too): all are the dialog's face.
        const COLORREF face = GetSysColor(COLOR_3DFACE);
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        // The right and bottom of a RECT lie just outside it, so the last pixels inside are at
        // right - 1 and bottom - 1.
        for (const POINT p : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                              POINT{r.right - 1, r.bottom - 1}, POINT{midX, r.top}, POINT{midX, r.bottom - 1},
                              POINT{r.left, midY}, POINT{r.right - 1, midY}}) {
            EXPECT_EQ(shown.At(p.x, p.y), face) << p.x - r.left << "," << p.y - r.top;
        }
        probed = true;
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(ShowAboutBox(nullptr), 1);
    EXPECT_TRUE(probed);
}

TEST_F(DialogKitTest, TheQuestionDialogRendersCleanly) {
    automation::OnDialogOpen(IDD_QUESTION, [](HWND dialog) {
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("question_dialog.png")));
        // The question, its icon beside it and every button's caption are drawn.
        const WindowPicture picture(dialog);
        const RECT text = WindowPicture::Inside(GetDlgItem(dialog, IDC_QUESTION_TEXT));
        EXPECT_GT(picture.Ink(text), 0) << "question";
        RECT client{};
        GetClientRect(dialog, &client);
        // The rectangles from Inside are in screen coordinates, so the client area is mapped to
        // the screen before the two are combined. The RECT is passed as two points, its top left
        // and bottom right corners.
        MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // The icon has no rectangle of its own here. Any ink in the strip between the dialog's
        // left edge and the question, at the question's height, counts as the icon.
        EXPECT_GT(picture.Ink(RECT{client.left + 1, text.top, text.left - 1, text.bottom}), 0) << "icon";
        for (int id : {IDC_QUESTION_YES, IDC_QUESTION_YES_ALL, IDC_QUESTION_NO, IDC_QUESTION_NO_ALL,
                       IDC_QUESTION_CANCEL}) {
            EXPECT_GT(picture.Ink(GetDlgItem(dialog, id), 5), 0) << "button " << id;
        }
        automation::PressButton(dialog, IDC_QUESTION_NO);
    });
    EXPECT_EQ(RunQuestionDialog(nullptr, 0, 22101, nullptr, nullptr, nullptr), 0);
}

// Dialog procedures are plain functions and cannot capture, so the count is kept at file scope and
// tests set it to 0 before use.
int g_helpCommands = 0;
// Ends the dialog with the help command's id, so the modal result alone shows whether help or a
// button closed it. Other messages keep the ordinary OK and Cancel handling.
INT_PTR CALLBACK HelpCountingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == kHelpCommandId) {
        ++g_helpCommands;
        EndDialog(dialog, kHelpCommandId);
        return TRUE;
    }
    return OkCancelDialogProc(dialog, msg, wParam, lParam);
}

TEST_F(DialogKitTest, F1InAModalDialogAsksItForHelpOnceAndOnlyThere) {
    g_helpCommands = 0;
    automation::OnDialogOpen(IDD_QUESTION, [](HWND) { automation::PressKey(VK_F1); });
    EXPECT_EQ(RunModalDialog(nullptr, HelpCountingProc, IDD_QUESTION), kHelpCommandId);
    EXPECT_EQ(g_helpCommands, 1);

    // Outside RunModalDialog nothing filters F1: the key reaches the focused button.
    g_helpCommands = 0;
    automation::OnDialogOpen(IDD_QUESTION, [](HWND dialog) {
        automation::PressKey(VK_F1);
        // F1 does not end this dialog, so a posted OK must, or the modal call would not return.
        // The result of 1 then shows that OK closed it.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_QUESTION), nullptr, HelpCountingProc), 1);
    EXPECT_EQ(g_helpCommands, 0);
}

// F1 asks the dialog for help from any window inside it: a control, the dialog itself, and the
// edit inside an editable combo box (whose parent is the combo box, not the dialog).
TEST_F(DialogKitTest, F1FromAnyWindowOfADialogReachesTheDialog) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const res::DialogControl controls[] = {
        {"COMBOBOX", "", false, 100, kChild | CBS_DROPDOWN | WS_VSCROLL, 0, 0, 4, 4, 80, 60},
        {"COMBOBOX", "", false, 101, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 4, 20, 80, 60},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON, 0, 0, 4, 40, 40, 12},
    };
    res::DialogTemplate t{};
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 100;
    t.cy = 70;
    t.caption = "Connect";
    t.class_name = "";
    t.menu = "";
    t.font_name = "MS Sans Serif";
    t.font_size = 8;
    t.controls = controls;
    t.control_count = std::size(controls);
    HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, HelpCountingProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The edit inside the combo box has no id in the template, so it is fetched as the combo box's
    // first child.
    HWND comboEdit = GetWindow(GetDlgItem(dialog, 100), GW_CHILD);
    ASSERT_NE(comboEdit, nullptr);
    const struct {
        const char* from;
        HWND target;
    } cases[] = {
        {"the editable combo box's edit", comboEdit},
        {"a drop-down list", GetDlgItem(dialog, 101)},
        {"a button", GetDlgItem(dialog, IDOK)},
        {"the dialog", dialog},
    };
    for (const auto& c : cases) {
        g_helpCommands = 0;
        // The filter is called as the system would call a message hook, with a hand-made MSG
        // behind the LPARAM. A result of 1 means the key was consumed.
        MSG msg{c.target, WM_KEYDOWN, VK_F1, 0, 0, {}};
        EXPECT_EQ(DialogMessageFilter(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(&msg)), 1) << c.from;
        // The help command is counted only after pumping, since the filter may leave it in the
        // queue. One dialog serves all four cases even though the handler calls EndDialog: it is
        // modeless, and DestroyWindow disposes of it at the end.
        automation::PumpMessages();
        EXPECT_EQ(g_helpCommands, 1) << c.from;
    }
    DestroyWindow(dialog);
}

// Installations are counted. Two installs and one removal leave one, so F1 still brings help even
// through plain DialogBox; the second removal takes the filter away.
TEST_F(DialogKitTest, TheFilterStaysUntilTheOutermostDialogEnds) {
    g_helpCommands = 0;
    InstallDialogMessageFilter();
    InstallDialogMessageFilter();
    RemoveDialogMessageFilter();
    automation::OnDialogOpen(IDD_QUESTION, [](HWND) { automation::PressKey(VK_F1); });
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_QUESTION), nullptr, HelpCountingProc), kHelpCommandId);
    RemoveDialogMessageFilter();
    RemoveDialogMessageFilter();  // one too many does no harm
    automation::OnDialogOpen(IDD_QUESTION, [](HWND dialog) {
        automation::PressKey(VK_F1);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_QUESTION), nullptr, HelpCountingProc), 1);
    // The counter was not reset in between, so the 1 comes from the first dialog and shows that
    // the second added nothing.
    EXPECT_EQ(g_helpCommands, 1);
}

// The list class needs no behaviour, since F6 handling is judged by where the focus goes.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// F6 moves the focus to the closest preceding control of the list class, and never wraps round.
TEST_F(DialogKitTest, F6JumpsBackToTheNearestListViewControl) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "TQDataTbl";
    // Must come before the dialog is created, because its template names this class.
    RegisterClass(&wc);
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const res::DialogControl controls[] = {
        {"BUTTON", "First", false, 1, kChild, 0, 0, 4, 4, 40, 12},
        {"TQDataTbl", "", false, 2, kChild, 0, 0, 4, 20, 40, 12},
        {"BUTTON", "Middle", false, 3, kChild, 0, 0, 4, 36, 40, 12},
        {"TQDataTbl", "", false, 4, kChild, 0, 0, 4, 52, 40, 12},
        {"BUTTON", "After", false, 5, kChild, 0, 0, 4, 68, 40, 12},
        {"BUTTON", "Last", false, 6, kChild, 0, 0, 4, 84, 40, 12},
    };
    res::DialogTemplate t{};
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 100;
    t.cy = 100;
    t.caption = "Lists";
    t.class_name = "";
    t.menu = "";
    t.font_name = "MS Sans Serif";
    t.font_size = 8;
    t.controls = controls;
    t.control_count = std::size(controls);
    HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, OkCancelDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int from;
        LRESULT eaten;
        int focusAfter;
    };
    // From 6 the search passes over button 5 and stops at list 4; from 3 it finds list 2. On list
    // 4 itself the key is left alone although list 2 precedes it, and from 1 there is nothing
    // before it to find, so both return 0 and keep the focus.
    for (const Case& c : {Case{6, 1, 4}, Case{5, 1, 4}, Case{3, 1, 2}, Case{4, 0, 4}, Case{1, 0, 1}}) {
        HWND from = GetDlgItem(dialog, c.from);
        SetFocus(from);
        MSG msg{from, WM_KEYDOWN, VK_F6, 0, 0, {}};
        EXPECT_EQ(DialogMessageFilter(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(&msg)), c.eaten) << c.from;
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter) << c.from;
        // Other filter codes and other keys are left alone.
        EXPECT_EQ(DialogMessageFilter(MSGF_MENU, 0, reinterpret_cast<LPARAM>(&msg)), 0);
    }
    DestroyWindow(dialog);
    // A class can be unregistered only when none of its windows exist, hence after DestroyWindow.
    UnregisterClass("TQDataTbl", nullptr);
}

TEST_F(DialogKitTest, TheRegistryKeepsOneEntryPerWindow) {
    // The registry uses handles merely as keys, so made-up values do and no windows are needed.
    auto a = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1001));
    auto b = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1002));
    EXPECT_FALSE(RegisterWindowParams(nullptr, 1, 2));
    EXPECT_TRUE(RegisterWindowParams(a, 10, 20));
    // Registering the same window again replaces its values: 10 and 20 become 11 and 21.
    EXPECT_TRUE(RegisterWindowParams(a, 11, 21));
    SetDialogParam(30);
    SetDialogParam2(40);
    // AttachWindowParam takes the first value from its argument and the second from the pending
    // pair, giving 50 and 40. AttachDialogParams takes the first from the pending pair too, so 50
    // becomes 30.
    EXPECT_TRUE(AttachWindowParam(b, 50));
    EXPECT_EQ(GetWindowParam(a), 11);
    EXPECT_EQ(GetWindowParam2(a), 21);
    EXPECT_EQ(GetWindowParam(b), 50);
    EXPECT_EQ(GetWindowParam2(b), 40);
    EXPECT_TRUE(AttachDialogParams(b));
    EXPECT_EQ(GetWindowParam(b), 30);
    // Opening a dialog does not reset the pending values.
    EXPECT_EQ(GetDialogParam(), 30);
    // Detaching reports 1 when an entry was removed and 0 when there was none. Reading an unknown
    // window gives 0, which looks the same as a stored 0.
    EXPECT_EQ(DetachWindowParams(a), 1);
    EXPECT_EQ(GetWindowParam(a), 0);
    EXPECT_EQ(DetachWindowParams(nullptr), 0);
    FreeWindowParams();
    EXPECT_EQ(GetWindowParam(b), 0);
    EXPECT_EQ(DetachWindowParams(b), 0);
}

// Dialogs still detach while the program shuts its object pools down at exit, and tests
// shut them down between cases: the registry must not go with them.
TEST_F(DialogKitTest, TheRegistryOutlivesTheObjectPools) {
    auto a = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1001));
    auto b = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1002));
    ASSERT_EQ(InitObjectPools(), 1);
    EXPECT_TRUE(RegisterWindowParams(a, 10, 20));
    ShutdownObjectPools();
    ASSERT_EQ(InitObjectPools(), 1);
    // The elements have the size of a registry entry, so that the new array is likely to land on
    // any entry wrongly kept in the old pools.
    DynArray* reuse = CreateArray(sizeof(WindowParamEntry), 4, 4);  // may take the freed memory
    EXPECT_EQ(GetWindowParam(a), 10);
    EXPECT_TRUE(RegisterWindowParams(b, 30, 40));
    EXPECT_EQ(GetWindowParam2(b), 40);
    EXPECT_EQ(DetachWindowParams(a), 1);
    DestroyArray(reuse);
    // The pools go first on purpose: FreeWindowParams must still work without them.
    ShutdownObjectPools();
    FreeWindowParams();
    EXPECT_EQ(GetWindowParam(b), 0);
}

TEST_F(DialogKitTest, DialogOptionsDefaultToYesAndAreWritten) {
    EXPECT_EQ(GetSortByNameOption(), 1);
    EXPECT_EQ(GetDisplayNameOption(), 1);
    EXPECT_NE(SetSortByNameOption(0), 0);
    EXPECT_EQ(GetSortByNameOption(), 0);
    // The fallback is the opposite of the expected value here and below, so the check passes only
    // if the setting was really written.
    EXPECT_EQ(GetAppIniBool("DlgSortName", 1), 0);
    SetSortByNameOption(1);
    EXPECT_EQ(GetAppIniBool("DlgSortName", 0), 1);
}

TEST_F(DialogKitTest, TheFlatLookHandlesOnlyTheColourChange) {
    // Starting at 5 makes it visible that the handled colour change sets the result to 0.
    LRESULT result = 5;
    EXPECT_FALSE(DialogPreFilter(nullptr, WM_CTLCOLORDLG, 0, 0, nullptr));
    Set3DLook(0);
    EXPECT_EQ(Is3DLookOn(), 0);
    for (UINT msg :
         {WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_PAINT}) {
        EXPECT_FALSE(DialogPreFilter(nullptr, msg, 0, 0, &result)) << msg;
    }
    EXPECT_TRUE(DialogPreFilter(nullptr, WM_SYSCOLORCHANGE, 0, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetAppIniBool("Dlg3DLook", 1), 0);
    // The look is shared by the whole program, so it is switched back on for the tests that
    // follow.
    Set3DLook(1);
    EXPECT_EQ(Is3DLookOn(), 1);
}

TEST_F(DialogKitTest, TheThreeDimensionalLookPaintsFaceAndFramesFields) {
    Set3DLook(1);
    HWND dialog = nullptr;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    const res::DialogControl controls[] = {
        {"STATIC", "Enabled", false, 1, kChild, 0, 0, 4, 4, 60, 10},
        {"STATIC", "Disabled", false, 2, kChild | WS_DISABLED, 0, 0, 4, 16, 60, 10},
        {"EDIT", "", false, 3, kChild | WS_BORDER, 0, 0, 4, 30, 60, 12},
        {"EDIT", "", false, 4, WS_CHILD | WS_BORDER, 0, 0, 4, 46, 60, 12},
    };
    const res::DialogTemplate t = MakeDialogTemplate("Look", 100, 70, controls);
    dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, OkCancelDialogProc, 0);
    ASSERT_NE(GetDlgItem(dialog, 3), nullptr) << "the edit control was made";
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    automation::PumpMessages();
    HDC dc = GetDC(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    // This corner is clear of all the controls, so it shows the bare background.
    EXPECT_EQ(GetPixel(dc, client.right - 2, client.bottom - 2), GetSysColor(COLOR_BTNFACE));
    LRESULT result = 0;
    EXPECT_TRUE(DialogPreFilter(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1)), &result));
    EXPECT_NE(result, 0);
    // For the disabled text the filter also returns TRUE but leaves a result of 0, whereas the
    // enabled one gets a non-zero result. Callers must therefore look at both values.
    EXPECT_TRUE(DialogPreFilter(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2)), &result));
    EXPECT_EQ(result, 0);
    // The sunken frame lies one pixel outside the visible edit, none around the hidden one.
    RECT edit;
    GetWindowRect(GetDlgItem(dialog, 3), &edit);
    // The device context counts from the dialog's client corner, so the edit's screen rectangle is
    // mapped there before pixels are read.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&edit), 2);
    EXPECT_EQ(GetPixel(dc, edit.left - 1, edit.top + 3), GetSysColor(COLOR_BTNSHADOW));
    // Since right is already the first column outside the edit, it needs no + 1, unlike the left
    // side's - 1. Three pixels down keeps the sample on the side of the frame, away from its top
    // corner.
    EXPECT_EQ(GetPixel(dc, edit.right, edit.top + 3), GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT hidden;
    GetWindowRect(GetDlgItem(dialog, 4), &hidden);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&hidden), 2);
    EXPECT_EQ(GetPixel(dc, hidden.left - 1, hidden.top + 3), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace tq::test
