/*
 * Drives combo boxes by messages, keys and clicks, and compares the selection, the field's text
 * and the notifications sent to the parent. Input is queued first and takes effect when the
 * messages are pumped, so a check on its result must come after the pump. The log of notifications
 * is cleared just before the action under test. The last test puts the combo box in a real dialog,
 * with its own procedure and its own record of commands, to see how Enter is shared with the
 * default button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "tests/platform/control_test_support.h"
#include "tests/support/dialog_template.h"

namespace tq::test {
namespace {

using ComboBoxTest = ControlTest;
namespace automation = tq::automation;

LRESULT Add(HWND cb, const char* text) {
    return SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

TEST_F(ComboBoxTest, DropDownListSortsSearchesAndShowsTheSelection) {
    HWND cb = Make("ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 40, 10, 10, 150, 120);
    ASSERT_NE(cb, nullptr);
    RECT rc{};
    GetWindowRect(cb, &rc);
    EXPECT_LT(rc.bottom - rc.top, 40);  // the field; the given height is the dropped list's
    SendMessage(cb, WM_SETREDRAW, FALSE, 0);
    // Sorted, these become db2, \xC9tude, Oracle, PostgreSQL, sqlite. By plain byte value the
    // capitals would come before db2 and \xC9 would come last, so the order must go by letter,
    // ignoring case.
    for (const char* t : {"PostgreSQL", "sqlite", "Oracle", "\xC9tude", "db2"})
        Add(cb, t);
    SendMessage(cb, WM_SETREDRAW, TRUE, 0);
    // Switching redraw off and on again must not leave the window hidden.
    EXPECT_TRUE(IsWindowVisible(cb));
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 5);
    char text[32] = {};
    SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "db2");
    SendMessage(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\xC9tude");
    // Item 4 is "sqlite", 6 characters; index 5 is one past the end of five items and gives an
    // error.
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 4, 0), 6);
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 5, 0), CB_ERR);

    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(cb), "");
    // A start of -1 searches from the first item. "POST" matches the beginning of PostgreSQL
    // without regard to case, and the answer is its index, 3.
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("POST")), 3);
    EXPECT_EQ(Text(cb), "PostgreSQL");
    EXPECT_EQ(
        SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("SQLITE")), 4);
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")), CB_ERR);
    // The value needs 39 bits, so item data cut down to 32 bits would come back changed.
    SendMessage(cb, CB_SETITEMDATA, 2, static_cast<LPARAM>(0x7FFFFFFFFFLL));
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 2, 0), 0x7FFFFFFFFFLL);
    // An index out of range returns an error and also clears the selection, which was 3 until
    // here.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(cb, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(Text(cb), "Oracle");
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 5, 0), CB_ERR);  // no edit to limit
    // The selection follows its item, not its index: Oracle moves from 2 to 1 when item 0 goes.
    SendMessage(cb, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionAndDropTheList) {
    HWND cb = Make("ComboBox", CBS_DROPDOWNLIST, 40, 10, 10, 150, 120);
    for (const char* t : {"one", "two", "three"})
        Add(cb, t);
    SetFocus(cb);
    ClearLog();
    // With nothing selected the first Down picks item 0 and the second item 1, each with its own
    // CBN_SELCHANGE though the list stays closed.
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_DOWN);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(40), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));

    ClearLog();
    automation::PressKey(VK_F4);
    automation::PumpMessages();
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The structure's size has to be filled in before the call, as GetComboBoxInfo checks it.
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    EXPECT_TRUE(IsWindowVisible(info.hwndList));
    // The selection goes from 1 to 2, "three"; Return then accepts it, so CBN_SELENDOK comes
    // before CBN_CLOSEUP.
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_RETURN);
    automation::PumpMessages();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(Text(cb), "three");
    EXPECT_EQ(Notes(40), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // Escape takes back what was chosen in the dropped list.
    ClearLog();
    // Alt+Down opens the list as F4 does. Up moves from 2 to 1 and is announced; Escape puts 2
    // back without a second CBN_SELCHANGE.
    automation::PressKey(VK_DOWN, tq::automation::kAlt);
    automation::PressKey(VK_UP);
    automation::PressKey(VK_ESCAPE);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notes(40), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, ClickingAnItemOfTheDroppedListChoosesIt) {
    HWND cb = Make("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 40, 10, 10, 150, 150);
    for (const char* t : {"red", "green", "blue", "black"})
        Add(cb, t);
    RECT field{};
    GetClientRect(cb, &field);
    automation::Click(cb, field.right - 5, field.bottom / 2);  // the button
    automation::PumpMessages();
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    GetComboBoxInfo(cb, &info);
    RECT item{};
    // The rectangle is in the list's own client coordinates, so the click below goes to the list
    // window and not to the combo box. Item 2 is "blue".
    SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    ClearLog();
    automation::Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), cb);
    const auto notes = Notes(40);
    // Only the presence of these notes is checked, not their order or number.
    EXPECT_TRUE(Has(notes, CBN_SELCHANGE));
    EXPECT_TRUE(Has(notes, CBN_SELENDOK));
    EXPECT_TRUE(Has(notes, CBN_CLOSEUP));
}

TEST_F(ComboBoxTest, EditableComboTypesLimitsAndNotifies) {
    HWND cb = Make("ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, 41, 10, 10, 150, 120);
    for (const char* t : {"alpha", "beta"})
        Add(cb, t);
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    char cls[16] = {};
    GetClassName(info.hwndItem, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    // The limit holds for typing in the field: of the six letters of "gammas" the first four stay.
    SendMessage(cb, CB_LIMITTEXT, 4, 0);
    ClearLog();
    SetFocus(cb);
    // An editable combo box passes the focus on to its edit child, yet the parent still hears of
    // it as CBN_SETFOCUS from the combo box.
    EXPECT_EQ(GetFocus(), info.hwndItem);
    automation::TypeText("gammas");
    automation::PumpMessages();
    EXPECT_EQ(Text(cb), "gamm");
    const auto notes = Notes(41);
    EXPECT_EQ(notes.front(), CBN_SETFOCUS);
    EXPECT_TRUE(Has(notes, CBN_EDITUPDATE));
    EXPECT_TRUE(Has(notes, CBN_EDITCHANGE));
    // Choosing an item by message fills the field and selects its whole text, hence 0 to 4 for
    // "beta".
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(cb), "beta");
    DWORD a = 0, b = 0;
    SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 4u);
    // Start and end travel together in lParam, 1 in the low word and 3 in the high word.
    SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    ClearLog();
    // The focus leaves the edit child, and the parent must get one CBN_KILLFOCUS and nothing else.
    SetFocus(top);
    EXPECT_EQ(Notes(41), (std::vector<int>{CBN_KILLFOCUS}));
}

// Enter in a dropped list, in a dialog with a default button, as in the Connect dialog: the list
// closes, the field holds the highlighted entry (whatever was typed over it), the owner hears of
// it as Windows tells it, and the default button stays unpressed.
constexpr int kComboId = 300;
// Global because the dialog procedure writes it and the test reads it; the test clears it for each
// case.
std::vector<std::pair<int, int>> g_commands;  // (control id, notification)

// WM_COMMAND is recorded and reported as handled, so even a pressed OK button would not close the
// dialog; it would show up as an IDOK entry instead.
INT_PTR CALLBACK ComboDialogProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(ComboBoxTest, EnterInADroppedListPutsTheHighlightedEntryInTheFieldAndKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        DWORD kind;
        const char* typed;               // typed into the field (a drop-down list searches)
        std::vector<int> keysAfterDrop;  // before Enter
        const char* field;
        // CBN_SELCHANGE is expected once when the entry accepted differs from the one selected at
        // the drop: "br" goes from Alpha to Bravo. In a drop-down list "c" has already selected
        // Charlie before the drop, so none follows.
        std::vector<int> notes;  // from the drop on
    };
    const std::vector<int> none;
    const Case cases[] = {
        {"typed text over the selected entry's beginning, Enter",
         CBS_DROPDOWN,
         "Al",
         none,
         "Alpha",
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
        {"typed text naming another entry, Enter",
         CBS_DROPDOWN,
         "br",
         none,
         "Bravo",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"typed text, Down moves the highlight, Enter",
         CBS_DROPDOWN,
         "Br",
         {VK_DOWN},
         "Charlie",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"typed text at the last entry, Down does not move, Enter",
         CBS_DROPDOWN,
         "Ch",
         {VK_DOWN},
         "Charlie",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"typed text naming no entry, Enter keeps it",
         CBS_DROPDOWN,
         "Zulu",
         none,
         "Zulu",
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
        {"a drop-down list, Enter",
         CBS_DROPDOWNLIST,
         "",
         none,
         "Alpha",
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
        {"a drop-down list searched, Down, Enter",
         CBS_DROPDOWNLIST,
         "b",
         {VK_DOWN},
         "Charlie",
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"a drop-down list at its end, Down, Enter",
         CBS_DROPDOWNLIST,
         "c",
         {VK_DOWN},
         "Charlie",
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const res::DialogControl controls[] = {
            {"COMBOBOX", "", false, kComboId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | c.kind, 0, 0,
             8, 8, 100, 60},
            {"BUTTON", "OK", false, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 20, 40,
             50, 14},
        };
        const res::DialogTemplate t = MakeDialogTemplate("Connect", 140, 60, controls);
        HWND dialog = CreateDialogIndirectParam(nullptr, &t, top, ComboDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        HWND combo = GetDlgItem(dialog, kComboId);
        for (const char* item : {"Alpha", "Bravo", "Charlie"})
            Add(combo, item);
        SendMessage(combo, CB_SETCURSEL, 0, 0);  // as a list of recent names opens
        // The person's keys, through the queue and the dialog manager.
        auto pump = [dialog] { automation::PumpMessages(dialog); };
        auto press = [&](int vk) {
            automation::PressKey(vk);
            pump();
        };
        SetFocus(combo);
        automation::TypeText(c.typed);
        pump();
        // Drops what focus, typing and searching have sent, so the record starts with F4.
        g_commands.clear();
        press(VK_F4);
        ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        for (int vk : c.keysAfterDrop)
            press(vk);
        // While the list is dropped the combo box has to claim Enter for itself, or the dialog
        // manager would turn it into a press of OK.
        press(VK_RETURN);
        EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(Text(combo), c.field);
        std::vector<int> notes;
        bool okPressed = false;
        for (auto [id, code] : g_commands) {
            okPressed = okPressed || id == IDOK;
            // Focus changes are left out, as they say nothing about the list.
            if (id == kComboId && code != CBN_SETFOCUS && code != CBN_KILLFOCUS)
                notes.push_back(code);
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_FALSE(okPressed) << "Enter closed the list only";
        DestroyWindow(dialog);
        g_commands.clear();
    }
}

}  // namespace
}  // namespace tq::test
