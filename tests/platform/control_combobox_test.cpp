#include <gtest/gtest.h>

#include "tests/platform/control_test_support.h"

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
    for (const char* t : {"PostgreSQL", "sqlite", "Oracle", "\xC9tude", "db2"})
        Add(cb, t);
    SendMessage(cb, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(cb));
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 5);
    char text[32] = {};
    SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "db2");
    SendMessage(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\xC9tude");
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 4, 0), 6);
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 5, 0), CB_ERR);

    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(cb), "");
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("POST")), 3);
    EXPECT_EQ(Text(cb), "PostgreSQL");
    EXPECT_EQ(
        SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("SQLITE")), 4);
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")), CB_ERR);
    SendMessage(cb, CB_SETITEMDATA, 2, static_cast<LPARAM>(0x7FFFFFFFFFLL));
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 2, 0), 0x7FFFFFFFFFLL);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(cb, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(Text(cb), "Oracle");
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 5, 0), CB_ERR);  // no edit to limit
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
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_DOWN);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(40), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));

    ClearLog();
    automation::PressKey(VK_F4);
    automation::PumpMessages();
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    COMBOBOXINFO info{sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    EXPECT_TRUE(IsWindowVisible(info.hwndList));
    automation::PressKey(VK_DOWN);
    automation::PressKey(VK_RETURN);
    automation::PumpMessages();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(Text(cb), "three");
    EXPECT_EQ(Notes(40), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // Escape takes back what was chosen in the dropped list.
    ClearLog();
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
    SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    ClearLog();
    automation::Click(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), cb);
    const auto notes = Notes(40);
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
    SendMessage(cb, CB_LIMITTEXT, 4, 0);
    ClearLog();
    SetFocus(cb);
    EXPECT_EQ(GetFocus(), info.hwndItem);
    automation::TypeText("gammas");
    automation::PumpMessages();
    EXPECT_EQ(Text(cb), "gamm");
    const auto notes = Notes(41);
    EXPECT_EQ(notes.front(), CBN_SETFOCUS);
    EXPECT_TRUE(Has(notes, CBN_EDITUPDATE));
    EXPECT_TRUE(Has(notes, CBN_EDITCHANGE));
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(cb), "beta");
    DWORD a = 0, b = 0;
    SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 4u);
    SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    ClearLog();
    SetFocus(top);
    EXPECT_EQ(Notes(41), (std::vector<int>{CBN_KILLFOCUS}));
}

}  // namespace
}  // namespace tq::test
