#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/memory_block.h"
#include "platform/user/automation.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "tests/support/stand_in_dialog.h"

namespace {

constexpr int kList = 200;
constexpr int kSorted = 201;
constexpr int kMulti = 202;
constexpr int kCombo = 203;

class ListControls : public ::testing::Test {
protected:
    // The control classes are registered before the children are made, since CreateChildControl
    // asks for them by class name.
    void SetUp() override {
        tq::automation::Reset();
        tq::RegisterStandardControls();
        dialog = tq::test::CreateStandInDialog("TestListDialog", "Lists", 400, 300);
        Child("Edit", 1, 0, 0);  // the dialog's control 1
        Child("ListBox", kList, 0, 30);
        Child("ListBox", kSorted, LBS_SORT, 130);
        Child("ListBox", kMulti, LBS_EXTENDEDSEL, 230);
        Child("ComboBox", kCombo, CBS_DROPDOWNLIST | CBS_SORT, 30, 200);
        // Plain edits serve as the move buttons, for the tests look at nothing but their enabled
        // state and focus. The loop relies on the ids from IDC_LIST_NEXT to IDC_LIST_DOWN being
        // consecutive.
        for (int id = IDC_LIST_NEXT; id <= IDC_LIST_DOWN; ++id)
            Child("Edit", id, 0, 0, 250);
        SetActiveWindow(dialog);
    }
    void TearDown() override {
        tq::test::DestroyStandInDialog(dialog, "TestListDialog");
        tq::automation::Reset();
    }
    HWND Child(const char* cls, int id, DWORD style, int y, int x = 10) {
        return tq::test::CreateChildControl(dialog, cls, id, style, x, y, 100, 90);
    }
    void Fill(int id, std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            ListBoxAddString(dialog, id, t);
    }
    // Gives the enabled move buttons in ascending id order; expected lists must be written in that
    // order, because the vectors are compared element by element.
    std::vector<int> Enabled() {
        std::vector<int> out;
        for (int id = IDC_LIST_NEXT; id <= IDC_LIST_DOWN; ++id) {
            if (IsWindowEnabled(GetDlgItem(dialog, id)))
                out.push_back(id);
        }
        return out;
    }
    HWND dialog = nullptr;
};

TEST_F(ListControls, ItemTextsRespectTheMaximumLength) {
    Fill(kList, {"12345", "123456"});
    // A null text adds no item, so the count stays 2 and index 2 below is past the end.
    ListBoxAddString(dialog, kList, nullptr);
    EXPECT_EQ(ListBoxGetCount(dialog, kList), 2);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The maximum leaves out the closing zero: 5 admits "12345", which fills six bytes. The
    // largest maximum this 8-byte buffer can take is therefore 7.
    EXPECT_TRUE(ListBoxGetItemText(dialog, kList, 0, buffer, 5));
    EXPECT_STREQ(buffer, "12345");
    std::strcpy(buffer, "keep");
    // A text above the maximum is refused whole rather than cut, and the buffer keeps what it
    // held.
    EXPECT_FALSE(ListBoxGetItemText(dialog, kList, 1, buffer, 5));
    EXPECT_STREQ(buffer, "keep");
    EXPECT_FALSE(ListBoxGetItemText(dialog, kList, 2, buffer, 7));
    EXPECT_FALSE(ListBoxGetItemText(dialog, kList, 0, nullptr, 7));
    EXPECT_FALSE(ListBoxGetItemText(dialog, kList, 0, buffer, 0));
    EXPECT_TRUE(ListBoxContainsText(dialog, kList, "123456", 6));
    // The item is in the list, but its six characters exceed the maximum of 5, so it does not
    // count as found.
    EXPECT_FALSE(ListBoxContainsText(dialog, kList, "123456", 5));
    EXPECT_FALSE(ListBoxContainsText(dialog, kList, nullptr, 5));
}

TEST_F(ListControls, SelectionFailsPastTheEndAndKeepsTheFormerOne) {
    Fill(kList, {"a", "b", "c"});
    EXPECT_TRUE(ListBoxSetCurSel(dialog, kList, 1));
    EXPECT_FALSE(ListBoxSetCurSel(dialog, kList, 3));
    EXPECT_EQ(ListBoxGetCurSel(dialog, kList), 1);
    char text[4];
    EXPECT_TRUE(ListBoxGetSelText(dialog, kList, text, 3));
    EXPECT_STREQ(text, "b");
    EXPECT_TRUE(ListBoxReplaceSelText(dialog, kList, "B"));
    EXPECT_TRUE(ListBoxGetItemText(dialog, kList, 1, text, 3));
    EXPECT_STREQ(text, "B");
    // LB_GETSELCOUNT answers LB_ERR for a single-selection list; the helper turns that into 0, and
    // no block of indexes is made.
    EXPECT_EQ(ListBoxGetSelCount(dialog, kList), 0);  // single selection
    EXPECT_EQ(ListBoxGetSelItems(dialog, kList), nullptr);
}

TEST_F(ListControls, PrefixSelectionTakesTheFirstItemFromTheTop) {
    Fill(kList, {"ORDER", "ORDER_LINE", "order_total"});
    ListBoxSetCurSel(dialog, kList, 2);
    // All three items match, as case is ignored. The answer 0 shows that the search starts at the
    // top and not after the selected item 2.
    EXPECT_EQ(ListBoxSelectPrefix(dialog, kList, "order"), 0);
    EXPECT_EQ(ListBoxSelectPrefix(dialog, kList, "ORDER_T"), 2);
    // Without a match the selection stays where the previous call put it, and that index is
    // returned.
    EXPECT_EQ(ListBoxSelectPrefix(dialog, kList, "zzz"), 2);
}

TEST_F(ListControls, ReplacingKeepsThePlaceEvenInASortedList) {
    Fill(kSorted, {"apple", "cherry", "melon"});
    // Added in the normal way, "zucchini" would sort to the end. A replacement has to stay at
    // index 0, even though the list is then out of order.
    EXPECT_TRUE(ListBoxReplaceString(dialog, kSorted, 0, "zucchini"));
    char text[16];
    ListBoxGetItemText(dialog, kSorted, 0, text, 15);
    EXPECT_STREQ(text, "zucchini");
    EXPECT_FALSE(ListBoxReplaceString(dialog, kSorted, 3, "x"));
    EXPECT_FALSE(ListBoxReplaceString(dialog, kSorted, 0, nullptr));
    EXPECT_TRUE(ListBoxReplaceStringNoRedraw(dialog, kSorted, 1, "banana"));
    SendMessage(GetDlgItem(dialog, kSorted), WM_SETREDRAW, TRUE, 0);
    ListBoxGetItemText(dialog, kSorted, 1, text, 15);
    EXPECT_STREQ(text, "banana");
}

TEST_F(ListControls, MultipleSelectionComesBackAsABlockOfIndexes) {
    Fill(kMulti, {"a", "b", "c", "d", "e"});
    HWND multi = GetDlgItem(dialog, kMulti);
    SendMessage(multi, LB_SETSEL, TRUE, 1);
    SendMessage(multi, LB_SETSEL, TRUE, 3);
    SendMessage(multi, LB_SETSEL, TRUE, 4);
    EXPECT_EQ(ListBoxGetSelCount(dialog, kMulti), 3);
    LONG* sel = ListBoxGetSelItems(dialog, kMulti);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel[0], 1);
    EXPECT_EQ(sel[1], 3);
    EXPECT_EQ(sel[2], 4);
    // The index block belongs to the caller, who releases it with FreeBlock.
    FreeBlock(sel);
}

TEST_F(ListControls, MoveButtonsFollowTheSelection) {
    struct Case {
        int items, selected;
        std::vector<int> enabled;
    };
    // At the first item the three backward buttons go off, at the last item the three forward
    // ones. A single item is both first and last, so nothing stays on; with no selection (-1) all
    // six stay on.
    const Case cases[] = {
        {1, 0, {}},
        {3, 0, {IDC_LIST_NEXT, IDC_LIST_LAST, IDC_LIST_DOWN}},
        {3, 2, {IDC_LIST_PREV, IDC_LIST_FIRST, IDC_LIST_UP}},
        {3, 1, {IDC_LIST_NEXT, IDC_LIST_PREV, IDC_LIST_FIRST, IDC_LIST_LAST, IDC_LIST_UP, IDC_LIST_DOWN}},
        {3, -1, {IDC_LIST_NEXT, IDC_LIST_PREV, IDC_LIST_FIRST, IDC_LIST_LAST, IDC_LIST_UP, IDC_LIST_DOWN}},
    };
    for (const Case& c : cases) {
        SendMessage(GetDlgItem(dialog, kList), LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < c.items; ++i)
            ListBoxAddString(dialog, kList, std::to_string(i).c_str());
        // The plain message is used because LB_SETCURSEL with -1 clears the selection, which the
        // last case needs.
        SendMessage(GetDlgItem(dialog, kList), LB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        UpdateMoveButtons(dialog, kList);
        EXPECT_EQ(Enabled(), c.enabled) << c.items << " items, selected " << c.selected;
    }
    // A disabled button that had the focus passed it to control 1.
    SendMessage(GetDlgItem(dialog, kList), LB_SETCURSEL, 2, 0);
    // The list still has the three items of the last case, so index 2 is the last one. That case
    // left IDC_LIST_NEXT enabled, which lets it take the focus before the update disables it.
    SetFocus(GetDlgItem(dialog, IDC_LIST_NEXT));
    UpdateMoveButtons(dialog, kList);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
}

TEST_F(ListControls, MoveListSelectionStepsThroughTheList) {
    Fill(kList, {"a", "b", "c"});
    struct Step {
        int command;
        int moved;
        int after;
    };
    // The steps share one list, each starting from the selection the former one left; the first
    // starts with none. `moved` is 1 just when the selection changed: NEXT from nothing selects
    // item 0, while LAST on the last item gives 0.
    const Step steps[] = {
        {IDC_LIST_PREV, 0, -1}, {IDC_LIST_NEXT, 1, 0}, {IDC_LIST_NEXT, 1, 1},  {IDC_LIST_LAST, 1, 2},
        {IDC_LIST_NEXT, 0, 2},  {IDC_LIST_LAST, 0, 2}, {IDC_LIST_FIRST, 1, 0}, {IDC_LIST_UP, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(MoveListSelection(dialog, kList, s.command), s.moved) << s.command;
        EXPECT_EQ(ListBoxGetCurSel(dialog, kList), s.after) << s.command;
    }
}

TEST_F(ListControls, ComboOperationsFindAndSelectExactly) {
    for (const char* t : {"Vellum", "Marrowdb", "marrowdb", "a-very-long-name"})
        ComboAddString(dialog, kCombo, t);
    ComboAddString(dialog, kCombo, nullptr);
    // The sorted order is "a-very-long-name", "Marrowdb", "marrowdb", "Vellum". A search that
    // ignored case would stop at 1, so 2 proves an exact comparison.
    EXPECT_EQ(ComboSelectExact(dialog, kCombo, "marrowdb", 10), 2);
    EXPECT_EQ(ComboGetCurSel(dialog, kCombo), 2);
    char text[32];
    EXPECT_TRUE(ComboGetSelText(dialog, kCombo, text, 31));
    EXPECT_STREQ(text, "marrowdb");
    // The text has 16 characters against a maximum of 10, so it is not matched although it is item
    // 0.
    EXPECT_EQ(ComboSelectExact(dialog, kCombo, "a-very-long-name", 10), -1);
    EXPECT_TRUE(ComboContainsText(dialog, kCombo, "Vellum", 10));
    EXPECT_FALSE(ComboContainsText(dialog, kCombo, "vellum", 10));
    EXPECT_FALSE(ComboSetCurSel(dialog, kCombo, 7));
    // Neither the failed search nor the refused index 7 has disturbed the selection.
    EXPECT_EQ(ComboGetCurSel(dialog, kCombo), 2);
    EXPECT_TRUE(ComboGetItemText(dialog, kCombo, 0, text, 31));
    EXPECT_STREQ(text, "a-very-long-name");
}

}  // namespace
