// The dialog manager on one small dialog with labels, check boxes, a radio group and buttons:
// dialog units, modal and modeless dialogs, the keyboard interface, item text and numbers,
// colours and rendering. A modal dialog nobody answers is cancelled at once and reported as
// a failure, so no case can wait for a person.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/static.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_automation.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

using res::DialogControl;
using res::DialogTemplate;

// A row that uses plain WS_CHILD instead makes a hidden control, as row 206 of kControls does.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A dialog with a label, two check boxes, a radio group, a hidden default button, OK and
// Cancel: enough for tab order, groups, mnemonics and the default button.
const DialogControl kControls[] = {
    {"STATIC", "&Options:", false, 200, kChild | SS_LEFT, 0, 0, 4, 4, 60, 8},
    {"BUTTON", "&Alpha", false, 201, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, 0, 4, 14, 60, 10},
    {"BUTTON", "&Beta", false, 202, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, 0, 0, 4, 26, 60, 10},
    {"BUTTON", "&Red", false, 203, kChild | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 70, 14, 50, 10},
    {"BUTTON", "&Green", false, 204, kChild | BS_AUTORADIOBUTTON, 0, 0, 70, 26, 50, 10},
    {"BUTTON", "B&lue", false, 205, kChild | BS_AUTORADIOBUTTON, 0, 0, 70, 38, 50, 10},
    {"BUTTON", "Hidden", false, 206, WS_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 4, 60, 40,
     14},
    {"BUTTON", "OK", false, IDOK, kChild | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 70, 60, 40, 14},
    {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 114, 60, 40, 14},
};

// The template keeps the pointers it is given, so the control array and caption must outlive each
// dialog made from it. Position and size are in dialog units, not pixels. The style leaves out
// WS_VISIBLE, so a modeless dialog stays hidden until somebody shows it.
DialogTemplate MakeTemplate(const DialogControl* controls, UINT count, const char* caption = "Test options") {
    DialogTemplate t{};
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.x = 10;
    t.y = 10;
    t.cx = 160;
    t.cy = 80;
    t.caption = caption;
    t.class_name = "";
    t.menu = "";
    t.font_name = "MS Sans Serif";
    t.font_size = 8;
    t.controls = controls;
    t.control_count = count;
    return t;
}

// Works both ways: a test sets the last three fields to steer RecordingDialogProc, and reads back
// the first two to see what the procedure was sent.
struct Seen {
    std::vector<int> commands;
    LPARAM initParam = 0;
    bool initResult = true;
    int focusId = 0;  // set by the procedure at WM_INITDIALOG when initResult is false
    // A value of -1 matches no command, because the id compared with it is a 16-bit word. IDCANCEL
    // ends the dialog whatever is set here.
    int endOn = 0;    // a command that ends the dialog with its id
};
// Dialog procedures here get at the running test's record through this pointer. It is valid only
// between SetUp and TearDown.
Seen* g_seen = nullptr;

// Reads g_seen on WM_INITDIALOG and WM_COMMAND without a null check, so it may serve a dialog only
// while a DialogTest is running.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            g_seen->initParam = lParam;
            if (!g_seen->initResult && g_seen->focusId != 0) {
                SetFocus(GetDlgItem(dialog, g_seen->focusId));
            }
            // FALSE tells the dialog manager to leave the focus where the procedure put it; TRUE
            // lets it choose the first tab stop.
            return g_seen->initResult ? TRUE : FALSE;
        case WM_COMMAND:
            // Only the id is kept, not the notification code. A field's own notifications are
            // therefore recorded just like button clicks, and tests with an edit count one id
            // instead of comparing the whole list.
            g_seen->commands.push_back(LOWORD(wParam));
            if (LOWORD(wParam) == g_seen->endOn || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
            }
            return TRUE;
        default:
            return FALSE;
    }
}

class DialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_seen = &seen;
    }
    void TearDown() override {
        // After this no dialog may send RecordingDialogProc a command. A test whose controls can
        // still notify while they are destroyed destroys its dialog itself.
        g_seen = nullptr;
        UserTest::TearDown();
    }

    // Passes 77 as the init parameter, which the focus test looks for. Returns null if the dialog
    // cannot be made, so the caller has to check.
    HWND Modeless(const DialogTemplate& t, HWND owner = nullptr) {
        HWND dialog = CreateDialogIndirectParam(nullptr, &t, owner, RecordingDialogProc, 77);
        if (dialog != nullptr) {
            ShowWindow(dialog, SW_SHOW);
        }
        return dialog;
    }
    // Runs the queue through the dialog manager, as a modeless dialog's loop does.
    void Pump(HWND dialog) { automation::PumpMessages(dialog); }
    // The pump after the press lets the dialog manager act on the key, so focus, check marks and
    // commands can be checked as soon as Key returns.
    void Key(HWND dialog, int vk, UINT modifiers = 0) {
        automation::PressKey(vk, modifiers);
        Pump(dialog);
    }
    int FocusId() { return GetDlgCtrlID(GetFocus()); }

    Seen seen;
};

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    ASSERT_NE(dialog, nullptr);
    SIZE base = DialogBaseUnitsOf(reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
    // An 8-point sans serif measures about 6 x 13 pixels, as on Windows.
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 7);
    EXPECT_GE(base.cy, 12);
    EXPECT_LE(base.cy, 15);
    // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the base
    // height. With a base of 6 x 13, the rectangle 4, 8, 160, 80 becomes 6, 13, 240, 130.
    RECT r{4, 8, 160, 80};
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(r.left, base.cx);
    EXPECT_EQ(r.top, base.cy);
    EXPECT_EQ(r.right, 40 * base.cx);
    EXPECT_EQ(r.bottom, 10 * base.cy);
    RECT client;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area; caption and frame are added around it.
    // MakeTemplate's 160 x 80 units must therefore equal the right and bottom mapped above.
    EXPECT_EQ(client.right, r.right);
    EXPECT_EQ(client.bottom, r.bottom);
    EXPECT_NE(GetDialogBaseUnits(), 0);

    char name[32];
    GetClassName(dialog, name, sizeof name);
    // "#32770" is the class name that Windows gives its dialogs.
    EXPECT_STREQ(name, "#32770");
    GetClassName(GetDlgItem(dialog, 201), name, sizeof name);
    // The template says "BUTTON", but the name read back is the class's registered spelling, as
    // class lookup ignores case.
    EXPECT_STREQ(name, "Button");
    GetClassName(GetDlgItem(dialog, 200), name, sizeof name);
    EXPECT_STREQ(name, "Static");
}

TEST_F(DialogTest, AModalDialogReturnsWhatEndDialogGaveAndFreesItsOwner) {
    HWND owner = MakeTop();
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    // Makes RecordingDialogProc end the dialog when the OK command arrives; without it the press
    // would only be recorded.
    seen.endOn = IDOK;
    bool ownerDisabledMeanwhile = false;
    // A dialog made from a template in memory has no resource id, and these tests register its
    // callback under 0.
    automation::OnDialogOpen(0, [&](HWND dialog) {
        // The owner is disabled only while the modal dialog is up, so this must be sampled inside
        // the callback; after the call it is enabled again.
        ownerDisabledMeanwhile = !IsWindowEnabled(owner) && IsWindowVisible(dialog);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner, RecordingDialogProc, 1234), IDOK);
    EXPECT_EQ(seen.initParam, 1234);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_FALSE(automation::Prompts().empty());
    EXPECT_EQ(automation::Prompts().back().kind, "Dialog");
    EXPECT_EQ(automation::Prompts().back().answer, IDOK);
    EXPECT_TRUE(failures.empty());
}

TEST_F(DialogTest, NestedModalDialogsEachEndWithTheirOwnResult) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    seen.endOn = IDOK;
    INT_PTR inner = 0;
    automation::OnDialogOpen(0, [&](HWND outerDialog) {
        // Registered while the outer callback is already running, so it serves the next dialog to
        // open, the inner one.
        automation::OnDialogOpen(0, [](HWND innerDialog) { EndDialog(innerDialog, 42); });
        inner = DialogBoxIndirectParam(nullptr, &t, outerDialog, RecordingDialogProc, 0);
        // The inner call has returned but the outer dialog is still open: its own window must be
        // usable again by now.
        EXPECT_TRUE(IsWindowEnabled(outerDialog));
        // The two results, 42 and 7, differ so that one loop returning the other's value would be
        // noticed.
        EndDialog(outerDialog, 7);
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), 7);
    EXPECT_EQ(inner, 42);
    EXPECT_TRUE(failures.empty());
}

TEST_F(DialogTest, AnUnansweredModalDialogFailsAtOnceAndIsCancelled) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls), "Nobody answers");
    // IDCANCEL alone would look like a person's cancel; the failure, which carries the caption, is
    // what shows that nobody answered.
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), IDCANCEL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Nobody answers"), std::string::npos);

    failures.clear();
    // A dialog from the resources is reported with its id, so the message is searched for the
    // number instead of a caption.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(20031), nullptr, RecordingDialogProc, 0), IDCANCEL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("20031"), std::string::npos);

    // A callback that leaves the dialog open does not make the run hang either.
    failures.clear();
    automation::OnDialogOpen(0, [](HWND) {});
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), IDCANCEL);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(DialogTest, ADialogThatCannotBeMadeGivesMinusOne) {
    // No dialog opens at all, so there is nothing to answer and no failure is recorded; -1 is the
    // only sign.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(31999), nullptr, RecordingDialogProc), -1);
    const DialogControl unknown[] = {{"NoSuchClass", "", false, 1, kChild, 0, 0, 0, 0, 10, 10}};
    DialogTemplate t = MakeTemplate(unknown, 1);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), -1);
    // With this style a control that cannot be created no longer stops the dialog. The same
    // template now opens and returns the callback's 5.
    t.style |= DS_NOFAILCREATE;
    automation::OnDialogOpen(0, [](HWND dialog) { EndDialog(dialog, 5); });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), 5);
    EXPECT_TRUE(failures.empty());
}

TEST_F(DialogTest, InitDialogDecidesWhereTheFocusStarts) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    // The label 200 comes first in the template but has no WS_TABSTOP, so the check box after it
    // gets the focus.
    EXPECT_EQ(FocusId(), 201);  // the first tab stop
    DestroyWindow(dialog);

    // Now the procedure sets the focus to Cancel itself and returns FALSE, and the dialog manager
    // must not move it back to 201.
    seen.initResult = false;
    seen.focusId = IDCANCEL;
    dialog = Modeless(t);
    EXPECT_EQ(FocusId(), IDCANCEL);
    EXPECT_EQ(seen.initParam, 77);
}

TEST_F(DialogTest, TabAndShiftTabVisitTheUsableTabStopsInTemplateOrder) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    ASSERT_EQ(FocusId(), 201);
    // 202 is disabled, 204/205 are no tab stops, 206 is hidden.
    std::vector<int> forward;
    for (int i = 0; i < 4; ++i) {
        Key(dialog, VK_TAB);
        forward.push_back(FocusId());
    }
    // From 201 the walk skips 202 to 203, skips 204, 205 and 206 to OK, goes on to Cancel, and the
    // fourth Tab wraps round to 201.
    EXPECT_EQ(forward, (std::vector<int>{203, IDOK, IDCANCEL, 201}));
    std::vector<int> backward;
    for (int i = 0; i < 2; ++i) {
        Key(dialog, VK_TAB, MK_SHIFT);
        backward.push_back(FocusId());
    }
    // Starting at 201 again, the first step back wraps to the last tab stop, Cancel, and the
    // second reaches OK.
    EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK}));
    // With no starting control, searching backwards gives the dialog's last tab stop.
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), GetDlgItem(dialog, IDCANCEL));
}

TEST_F(DialogTest, ArrowsMoveInsideARadioGroupAndCheckAutomaticRadios) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    CheckRadioButton(dialog, 203, 205, 203);
    SetFocus(GetDlgItem(dialog, 203));
    Key(dialog, VK_DOWN);
    EXPECT_EQ(FocusId(), 204);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 204), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 203), BST_UNCHECKED);
    Key(dialog, VK_DOWN);
    Key(dialog, VK_DOWN);  // wraps to the group's first
    // Two presses from 204: the first goes to 205, the second past the end of the group and back
    // to 203.
    EXPECT_EQ(FocusId(), 203);
    Key(dialog, VK_UP);
    // Up from the first radio button wraps the other way, to the last one.
    EXPECT_EQ(FocusId(), 205);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 205), BST_CHECKED);
    // BST_UNCHECKED is 0, so a sum of 0 means that neither of the other two is still marked.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 203) + IsDlgButtonChecked(dialog, 204), 0u);
    // The group ends at the next WS_GROUP: the hidden button is not reached.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 205), FALSE), GetDlgItem(dialog, 203));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonEvenWhenItIsHidden) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    // The low word is the id of the default button and the high word the flag that there is one.
    // 206 counts although it is hidden.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(206, DC_HASDEFID));
    // The focus goes to a check box, as a focused push button would take Enter for itself and the
    // default button would not be tested.
    SetFocus(GetDlgItem(dialog, 201));
    Key(dialog, VK_RETURN);
    ASSERT_FALSE(seen.commands.empty());
    EXPECT_EQ(seen.commands.back(), 206);

    // A push button with the focus is the one Enter presses, and looks like the default.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
    // The reply may hold other bits as well, so the default-button bit is masked out before the
    // comparison.
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON);
    seen.commands.clear();
    seen.endOn = -1;
    Key(dialog, VK_RETURN);
    ASSERT_FALSE(seen.commands.empty());
    EXPECT_EQ(seen.commands.back(), IDCANCEL);
}

TEST_F(DialogTest, EnterWithoutADefaultButtonSendsIdOk) {
    const DialogControl controls[] = {
        {"BUTTON", "&Check", false, 301, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 4, 4, 60, 10},
        {"BUTTON", "OK", false, IDOK, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 4, 20, 40, 14},
    };
    DialogTemplate t = MakeTemplate(controls, 2);
    HWND dialog = Modeless(t);
    // OK is a plain push button here, so the dialog has no default and the reply lacks even the
    // DC_HASDEFID flag.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), 0);
    Key(dialog, VK_RETURN);
    EXPECT_EQ(seen.commands, (std::vector<int>{IDOK}));
    // Once a default id is set, Enter sends that id instead of the IDOK fallback, even though 301
    // is a check box.
    SendMessage(dialog, DM_SETDEFID, 301, 0);
    Key(dialog, VK_RETURN);
    EXPECT_EQ(seen.commands.back(), 301);
}

TEST_F(DialogTest, EscapeAndTheCloseCommandSendCancel) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    // Has no effect on IDCANCEL, which RecordingDialogProc passes to EndDialog in any case. Both
    // cancels must still arrive as commands.
    seen.endOn = -1;
    HWND dialog = Modeless(t);
    Key(dialog, VK_ESCAPE);
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(seen.commands, (std::vector<int>{IDCANCEL, IDCANCEL}));

    // A disabled Cancel button cannot be pressed, by Escape neither.
    seen.commands.clear();
    // A new dialog, since the first one has already been through EndDialog.
    dialog = Modeless(t);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    Key(dialog, VK_ESCAPE);
    EXPECT_TRUE(seen.commands.empty());
}

TEST_F(DialogTest, MnemonicsClickButtonsAndLabelsHandOverToTheNextControl) {
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = Modeless(t);
    // Starts away from 201, so that the focus arriving there can only come from the mnemonic.
    SetFocus(GetDlgItem(dialog, IDOK));
    Key(dialog, 'A', automation::kAlt);  // Alt+A: the "&Alpha" check box
    EXPECT_EQ(FocusId(), 201);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 201), BST_CHECKED);
    // Without edits a plain letter is a mnemonic too.
    Key(dialog, 'G');
    EXPECT_EQ(FocusId(), 204);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 204), BST_CHECKED);
    // A disabled control's mnemonic does nothing; a label's goes to what follows it.
    Key(dialog, 'B');
    // 202 is the disabled "&Beta" box; had the letter pressed it, the mark would be set.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 202), BST_UNCHECKED);
    // "&Options:" is a label and takes no focus, so the letter leads to the next control, 201. The
    // focus was on 204 before, so the move can be seen.
    Key(dialog, 'O', automation::kAlt);
    EXPECT_EQ(FocusId(), 201);
}

TEST_F(DialogTest, ALetterThatSeveralControlsShareMovesTheFocusAmongThemAndPressesNone) {
    const DialogControl controls[] = {
        {"STATIC", "Data &source:", false, 500, kChild | SS_LEFT, 0, 0, 4, 4, 50, 8},
        {"EDIT", "", false, 501, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 56, 4, 60, 12},
        {"BUTTON", "&Save the password", false, 502, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 4, 20, 80,
         10},
        {"BUTTON", "&Keep", false, 503, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 4, 32, 80, 10},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 70, 60, 40, 14},
    };
    DialogTemplate t = MakeTemplate(controls, std::size(controls));
    seen.endOn = -1;
    HWND dialog = Modeless(t);
    SetFocus(GetDlgItem(dialog, 501));
    // Each Alt+S goes on to the next control the letter leads to, and ticks nothing.
    for (int expected : {502, 501, 502}) {
        Key(dialog, 'S', automation::kAlt);
        EXPECT_EQ(FocusId(), expected);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 502), BST_UNCHECKED);
    }
    // Only 502 is counted, because the field's notifications are recorded in the same list.
    EXPECT_EQ(std::count(seen.commands.begin(), seen.commands.end(), 502), 0) << "the box was not clicked";
    // The letter of one control presses it.
    Key(dialog, 'K', automation::kAlt);
    EXPECT_EQ(FocusId(), 503);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 503), BST_CHECKED);
    // What a field holds is the user's text, no mnemonic.
    SetDlgItemText(dialog, 501, "R&D");
    SetFocus(GetDlgItem(dialog, IDOK));
    Key(dialog, 'D', automation::kAlt);
    EXPECT_EQ(FocusId(), IDOK);
    DestroyWindow(dialog);  // its field's notifications go to the test's recording
}

// A dialog whose field, combo box and "?" button each may be where the person was when a box
// or a dialog opened on top, as the program's pickers and choosers do.
const DialogControl kOpenerControls[] = {
    {"STATIC", "&Name:", false, 600, kChild | SS_LEFT, 0, 0, 4, 6, 30, 8},
    {"EDIT", "Mediatheque", false, 601, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 36, 4, 80,
     12},
    {"COMBOBOX", "", false, 602, kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0, 36,
     20, 80, 60},
    {"BUTTON", "?", false, 603, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 120, 4, 14, 12},
    {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 70, 60, 40, 14},
    {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 114, 60, 40, 14},
};

// Each case opens the outer dialog, puts the focus on one control, and opens and closes a box or
// an inner dialog on top. All of that happens inside the outer callback, so the state before and
// after is read while the outer dialog is still open.
TEST_F(DialogTest, WhenANestedDialogOrABoxClosesTheFocusIsBackAsThePersonLeftIt) {
    enum class Nested { EndedByItsProcedure, EscapedByAKey, MessageBox };
    struct Case {
        const char* name;
        int focusId;
        Nested nested;
    };
    const Case cases[] = {
        {"the button that opened a dialog ended by its procedure", 603, Nested::EndedByItsProcedure},
        {"the button that opened a dialog the person escaped", 603, Nested::EscapedByAKey},
        {"the button that opened a box", 603, Nested::MessageBox},
        {"a field, its caret and selection, under a dialog", 601, Nested::EndedByItsProcedure},
        {"a field, its caret and selection, under a box", 601, Nested::MessageBox},
        {"a combo box's field under a dialog", 602, Nested::EscapedByAKey},
    };
    const DialogTemplate outerTemplate = MakeTemplate(kOpenerControls, std::size(kOpenerControls), "Outer");
    const DialogTemplate innerTemplate = MakeTemplate(kControls, std::size(kControls), "Inner");
    HWND owner = MakeTop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the whole test; without this, one case's failure would be counted
        // against the later ones too.
        failures.clear();
        HWND focusBefore = nullptr, focusAfter = nullptr;
        DWORD selection[2] = {}, selectionAfter[2] = {};
        bool outerEnabled = false, outerActive = false;
        automation::OnDialogOpen(0, [&](HWND outer) {
            SendMessage(outer, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(outer, c.focusId)), TRUE);
            // Asks for the real focus instead of using the control's id: in a drop-down combo box
            // the focus is on the edit field inside it.
            focusBefore = GetFocus();
            // The person moved the caret into the word and selected two letters.
            SendMessage(focusBefore, EM_SETSEL, 4, 6);
            SendMessage(focusBefore, EM_GETSEL, reinterpret_cast<WPARAM>(&selection[0]),
                        reinterpret_cast<LPARAM>(&selection[1]));
            if (c.nested == Nested::MessageBox) {
                // Must be queued first, as MessageBox does not return until it is answered.
                automation::AnswerNextMessageBox(IDOK);
                MessageBox(outer, "The name is used.", "Box", MB_OK);
            } else {
                automation::OnDialogOpen(0, [&](HWND inner) {
                    if (c.nested == Nested::EndedByItsProcedure) {
                        EndDialog(inner, IDOK);
                    } else {
                        // Only presses the key. The inner dialog's own loop turns it into
                        // IDCANCEL, on which RecordingDialogProc ends that dialog.
                        automation::PressKey(VK_ESCAPE);
                    }
                });
                DialogBoxIndirectParam(nullptr, &innerTemplate, outer, RecordingDialogProc, 0);
            }
            // Taken straight after the nested window closes and before EndDialog takes the outer
            // one away.
            focusAfter = GetFocus();
            SendMessage(focusAfter, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionAfter[0]),
                        reinterpret_cast<LPARAM>(&selectionAfter[1]));
            outerEnabled = IsWindowEnabled(outer) != FALSE;
            outerActive = GetActiveWindow() == outer;
            EndDialog(outer, IDOK);
        });
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, &outerTemplate, owner, RecordingDialogProc, 0), IDOK);
        ASSERT_NE(focusBefore, nullptr);
        EXPECT_EQ(focusAfter, focusBefore) << "the control the person was on has the focus again";
        EXPECT_EQ(selectionAfter[0], selection[0]) << "with the caret and selection as they were";
        EXPECT_EQ(selectionAfter[1], selection[1]);
        EXPECT_TRUE(outerEnabled);
        EXPECT_TRUE(outerActive);
        // front() is evaluated only when the check fails, and then the list has at least one
        // entry.
        EXPECT_TRUE(failures.empty()) << failures.front();
    }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndCtrlEnterBreaksTheLineOfAMultiLineEdit) {
    const DialogControl controls[] = {
        {"EDIT", "", false, 701, kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 4, 4,
         150, 40},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 70, 60, 40, 14},
    };
    DialogTemplate t = MakeTemplate(controls, std::size(controls));
    seen.endOn = -1;
    HWND dialog = Modeless(t);
    HWND edit = GetDlgItem(dialog, 701);
    SetFocus(edit);
    automation::TypeText("first");
    Pump(dialog);
    // Ctrl+Enter puts a carriage return and line feed into the field, which is why the text below
    // reads "first\r\nsecond".
    Key(dialog, VK_RETURN, MK_CONTROL);
    automation::TypeText("second");
    Pump(dialog);
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "first\r\nsecond");
    EXPECT_EQ(std::count(seen.commands.begin(), seen.commands.end(), IDOK), 0)
        << "Ctrl+Enter pressed no button";
    Key(dialog, VK_RETURN);
    // Exactly one: the plain Enter reached the default button, although a multi-line edit had the
    // focus.
    EXPECT_EQ(std::count(seen.commands.begin(), seen.commands.end(), IDOK), 1);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "first\r\nsecond") << "Enter typed nothing";
    DestroyWindow(dialog);
}

TEST_F(DialogTest, ItemTextAndIntegersReadBackWithTheTranslatedFlag) {
    const DialogControl controls[] = {{"STATIC", "", false, 400, kChild, 0, 0, 0, 0, 40, 10}};
    DialogTemplate t = MakeTemplate(controls, 1);
    HWND dialog = Modeless(t);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Spaces around a number are allowed, letters after it are not. A minus needs the signed
    // reading. 4294967295 is the largest 32-bit value and one more fails; 2147483648 is one too
    // large for a signed number. Every failure gives 0.
    for (const Case& c : {Case{"123", TRUE, 123, TRUE}, Case{" -45 ", TRUE, static_cast<UINT>(-45), TRUE},
                          Case{"-45", FALSE, 0, FALSE}, Case{"4294967295", FALSE, 4294967295u, TRUE},
                          Case{"4294967296", FALSE, 0, FALSE}, Case{"2147483648", TRUE, 0, FALSE},
                          Case{"12a", TRUE, 0, FALSE}, Case{"", TRUE, 0, FALSE}}) {
        SetDlgItemText(dialog, 400, c.text);
        // Neither TRUE nor FALSE, so the comparison also proves that the call wrote the flag. That
        // flag alone tells a failed conversion from a real 0.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, 400, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // The cast turns -7 into 4294967289; the signed argument is what makes it show as "-7".
    SetDlgItemInt(dialog, 400, static_cast<UINT>(-7), TRUE);
    char text[16];
    EXPECT_EQ(GetDlgItemText(dialog, 400, text, sizeof text), 2u);
    EXPECT_STREQ(text, "-7");
    SetDlgItemInt(dialog, 400, 4000000000u, FALSE);
    GetDlgItemText(dialog, 400, text, sizeof text);
    EXPECT_STREQ(text, "4000000000");
    // No control 999 exists. The buffer still held "4000000000", so the empty string below shows
    // that it was cleared and not left alone.
    EXPECT_EQ(GetDlgItemText(dialog, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
}

TEST_F(DialogTest, ButtonsKeepTheirCheckStatesAndReportClicks) {
    const DialogControl controls[] = {
        {"BUTTON", "Three", false, 501, kChild | BS_AUTO3STATE | WS_TABSTOP, 0, 0, 4, 4, 60, 10},
        {"BUTTON", "Plain", false, 502, kChild | BS_CHECKBOX | WS_TABSTOP, 0, 0, 4, 16, 60, 10},
        {"BUTTON", "Push", false, 503, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 4, 30, 40, 14},
    };
    DialogTemplate t = MakeTemplate(controls, 3);
    seen.endOn = -1;
    HWND dialog = Modeless(t);
    std::vector<UINT> states;
    for (int i = 0; i < 4; ++i) {
        automation::ClickControl(dialog, 501);
        states.push_back(IsDlgButtonChecked(dialog, 501));
    }
    // The first three clicks go through checked, indeterminate and unchecked; the fourth starts
    // the round again.
    EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
    // A plain check box only reports the click; its owner sets the mark.
    automation::ClickControl(dialog, 502);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 502), BST_UNCHECKED);
    CheckDlgButton(dialog, 502, BST_INDETERMINATE);  // not a three-state box: checked
    EXPECT_EQ(IsDlgButtonChecked(dialog, 502), BST_CHECKED);
    // A push button has no check state, so it reports 0.
    EXPECT_EQ(SendDlgItemMessage(dialog, 503, BM_GETCHECK, 0, 0), 0);
    // A real click: press and release inside the button.
    RECT r;
    GetClientRect(GetDlgItem(dialog, 503), &r);
    automation::Click(GetDlgItem(dialog, 503), r.right / 2, r.bottom / 2);
    Pump(dialog);
    // Four clicks on 501 and one each on 502 and 503, in that order: each click gives one command,
    // even on the plain box whose mark did not change.
    EXPECT_EQ(seen.commands, (std::vector<int>{501, 501, 501, 501, 502, 503}));
    EXPECT_EQ(SendDlgItemMessage(dialog, 503, BM_GETSTATE, 0, 0) & BST_FOCUS, BST_FOCUS);
    // Space presses the focused button too.
    Key(dialog, VK_SPACE);
    EXPECT_EQ(seen.commands.back(), 503);
    // Six commands from the clicks plus one for Space: pressing and releasing the key together
    // count as a single press.
    EXPECT_EQ(seen.commands.size(), 7u);
}

LRESULT g_dialogBrushAnswer = 0;
// One entry per colour request: the message, and whether it came with a device context and the
// right window.
std::vector<std::pair<UINT, bool>> g_ctlColorAsks;

INT_PTR CALLBACK ColouringDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The colour messages have consecutive numbers from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, so
    // one range test catches them all.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        // For the dialog's own request lParam must be the dialog; for the others it must be a
        // control directly inside it. Either way wParam, the device context, must not be null.
        g_ctlColorAsks.emplace_back(
            msg,
            wParam != 0 && (msg == WM_CTLCOLORDLG ? reinterpret_cast<HWND>(lParam) == dialog
                                                  : GetParent(reinterpret_cast<HWND>(lParam)) == dialog));
        // For colour messages a dialog procedure returns the brush itself instead of TRUE or
        // FALSE; 0 leaves the default colours.
        return msg == WM_CTLCOLORDLG ? g_dialogBrushAnswer : 0;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(DialogTest, ControlsAskTheirParentForColoursWithTheirDc) {
    g_ctlColorAsks.clear();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    g_dialogBrushAnswer = reinterpret_cast<LRESULT>(red);
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, ColouringDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    // Makes the dialog paint now, as the requests are sent only while something is being drawn.
    UpdateWindow(dialog);
    automation::PumpMessages();
    bool askedDlg = false, askedBtn = false, askedStatic = false, allWithDc = true;
    for (auto [msg, ok] : g_ctlColorAsks) {
        askedDlg |= msg == WM_CTLCOLORDLG;
        askedBtn |= msg == WM_CTLCOLORBTN;
        askedStatic |= msg == WM_CTLCOLORSTATIC;
        allWithDc &= ok;
    }
    EXPECT_TRUE(askedDlg && askedBtn && askedStatic);
    EXPECT_TRUE(allWithDc);
    HDC dc = GetDC(dialog);
    RECT client;
    GetClientRect(dialog, &client);
    // No control reaches this corner: Cancel ends at 154 x 74 units in a dialog of 160 x 80. The
    // pixel therefore shows the background brush alone.
    EXPECT_EQ(GetPixel(dc, client.right - 2, client.bottom - 2), RGB(255, 0, 0));
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    // The brush goes after the dialog, which paints its background with it for as long as it
    // exists.
    DeleteObject(red);
    g_dialogBrushAnswer = 0;
}

std::vector<int> g_filterCodes;
LRESULT CALLBACK RecordingFilter(int code, WPARAM wParam, LPARAM lParam) {
    // By the rule for Windows hooks, a negative code must only be passed on, not acted upon.
    if (code >= 0) {
        g_filterCodes.push_back(code);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DialogTest, TheModalLoopCallsTheMessageFilterWithTheDialogCode) {
    g_filterCodes.clear();
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, RecordingFilter, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
    // Posted, not sent: a sent message would go straight to the procedure, while only one taken
    // from the queue by the modal loop passes the filter.
    automation::OnDialogOpen(0, [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 0), IDCANCEL);
    // Unhooked before the assertion that can leave the test, so the filter does not stay installed
    // for later tests.
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // With no codes recorded the loop below would check nothing and still pass.
    ASSERT_FALSE(g_filterCodes.empty());
    for (int code : g_filterCodes) {
        EXPECT_EQ(code, MSGF_DIALOGBOX);
    }
}

TEST_F(DialogTest, ADialogRendersToAPicture) {
    const DialogControl controls[] = {
        {"STATIC", "&Name of the thing:", false, 600, kChild | SS_LEFT, 0, 0, 6, 6, 70, 8},
        {"STATIC", "Right", false, 601, kChild | SS_RIGHT, 0, 0, 80, 6, 70, 8},
        {"STATIC", "", false, 602, kChild | SS_ETCHEDHORZ, 0, 0, 6, 18, 148, 2},
        {"BUTTON", "Group", false, 603, kChild | BS_GROUPBOX, 0, 0, 6, 22, 80, 44},
        {"BUTTON", "&Checked", false, 604, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 12, 32, 60, 10},
        {"BUTTON", "&Radio", false, 605, kChild | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 0, 12, 46, 60, 10},
        {"STATIC", "#32514", true, 606, kChild | SS_ICON, 0, 0, 96, 26, 20, 20},
        {"STATIC", "", false, 607, kChild | SS_BLACKFRAME, 0, 0, 126, 26, 28, 20},
        {"BUTTON", "OK", false, IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 70, 66, 40, 14},
        {"BUTTON", "Cancel", false, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, 0, 114,
         66, 40, 14},
    };
    DialogTemplate t = MakeTemplate(controls, std::size(controls), "Picture");
    // The buttons end at 66 + 14 = 80 units, which would touch the bottom edge at MakeTemplate's
    // height of 80.
    t.cy = 84;
    HWND dialog = Modeless(t);
    CheckDlgButton(dialog, 604, BST_CHECKED);
    CheckDlgButton(dialog, 605, BST_CHECKED);
    UpdateWindow(dialog);
    automation::PumpMessages();
    std::string path = PngPath("dialog_controls.png");
    ASSERT_TRUE(gdi::SaveWindowPng(dialog, path));
    EXPECT_GT(ReadFile(path).size(), 100u);
    // Every caption shows, the icon and the etched line are drawn, the frame is black.
    const WindowPicture shown(dialog);
    // On a mismatch, comparing with an empty list prints the entries that were not drawn, which a
    // plain true or false would not.
    EXPECT_EQ(shown.Undrawn(dialog), std::vector<std::string>{});
    EXPECT_GT(shown.Ink(GetDlgItem(dialog, 606), 0), 0) << "icon";
    EXPECT_GT(shown.Ink(GetDlgItem(dialog, 602), 0), 0) << "etched line";
    const RECT frame = WindowPicture::Inside(GetDlgItem(dialog, 607));
    // A frame one pixel wide has two rows and two columns, and its four corners lie in both. At 10
    // x 6 that makes 20 + 12 - 4 = 28 black pixels; a filled or broken frame gives another count.
    EXPECT_EQ(shown.Count(frame, RGB(0, 0, 0)),
              2 * (frame.right - frame.left) + 2 * (frame.bottom - frame.top) - 4);
}

TEST_F(DialogTest, AModelessDialogShowsItselfWhenItsTemplateIsVisibleHoweverTheTemplateWasGiven) {
    for (bool visible : {false, true}) {
        DialogTemplate t = MakeTemplate(kControls, std::size(kControls));
        if (visible)
            t.style |= WS_VISIBLE;
        // Called directly and not through Modeless, whose ShowWindow would make both cases
        // visible.
        HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, RecordingDialogProc, 77);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(IsWindowVisible(dialog) != FALSE, visible);
        DestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace tq::test
