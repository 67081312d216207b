/*
 * Drives the list box control as a program and a user would, through window messages and simulated
 * mouse and keyboard input, and checks the replies, the item order, the selection and what the
 * parent is told. Tests build their box with Make, fill it with Add, and take click points from
 * Centre. Simulated input is followed by PumpMessages before its effects are checked. Notification
 * checks read a log shared by all controls of the top window, so it is cleared before each step
 * whose codes are counted.
 */
#include <gtest/gtest.h>

#include "tests/platform/control_test_support.h"

namespace tq::test {
namespace {

using ListBoxTest = ControlTest;
namespace automation = tq::automation;

// Reads the whole list back in display order through the same messages a program would use; an
// empty list gives an empty vector.
std::vector<std::string> Items(HWND lb) {
    std::vector<std::string> out;
    const auto n = SendMessage(lb, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN leaves out the terminating null but LB_GETTEXT writes it, so the buffer is
        // one longer and is trimmed afterwards: "beta" reports 4, is read into 5 bytes and ends as
        // 4. Without the trim, comparisons with plain strings would fail.
        std::string s(static_cast<size_t>(SendMessage(lb, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                      '\0');
        SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(s.size() - 1);
        out.push_back(s);
    }
    return out;
}

// Returns the index where the item landed, which in a sorted list depends on the text, or a
// negative error code.
LRESULT Add(HWND lb, const char* text) {
    return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The centre of item i, in the list box's client coordinates.
std::pair<int, int> Centre(HWND lb, int i) {
    RECT rc{};
    SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc));
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

TEST_F(ListBoxTest, SortedListsFollowWindowsOrderAndKeepItemData) {
    HWND lb = Make("ListBox", LBS_SORT | WS_VSCROLL, 20, 10, 10, 150, 120);
    // The accented letter is a literal of its own because a hex escape takes every hex digit that
    // follows, and the "c" of "clair" would be read as part of it.
    const char* texts[] = {"zeta",
                           "\xC9"
                           "clair",
                           "ezra",
                           "beta",
                           "eclair",
                           "Alpha",
                           "co-op",
                           "coop"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto at = Add(lb, texts[i]);
        ASSERT_GE(at, 0);
        // The data records the order of adding on top of a base wider than 32 bits, so a control
        // that cut item data to 32 bits would be caught. It is set at once, while the returned
        // index is still right; a later sorted insertion may shift the item.
        SendMessage(lb, LB_SETITEMDATA, static_cast<WPARAM>(at),
                    static_cast<LPARAM>(0x1234567890LL + static_cast<LONG_PTR>(i)));
    }
    // Case does not count, accents count after the letters, hyphens hardly at all.
    const std::vector<std::string> expected = {"Alpha",
                                               "beta",
                                               "coop",
                                               "co-op",
                                               "eclair",
                                               "\xC9"
                                               "clair",
                                               "ezra",
                                               "zeta"};
    const auto items = Items(lb);
    EXPECT_EQ(items, expected);
    for (LRESULT i = 0; i < static_cast<LRESULT>(items.size()); ++i) {
        const auto data = SendMessage(lb, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        const size_t added = static_cast<size_t>(data - 0x1234567890LL);
        // Wrong data would give an index outside the array, possibly a huge one after the unsigned
        // cast, so this has to stop the test before texts[added] is read.
        ASSERT_LT(added, std::size(texts));
        EXPECT_EQ(items[static_cast<size_t>(i)], texts[added]) << "data travels with its item";
    }
    // Deleting keeps the other items' data; insertion at an index does not sort.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    // "Alpha" is gone and "beta" has moved up to index 0. It was added as texts[3], hence the 3.
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 0x1234567890LL + 3);  // "beta"
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);
    EXPECT_EQ(Items(lb).front(), "zzz");
    // The list holds eight items again, so 99 lies past the end and is refused rather than treated
    // as an append.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);
}

TEST_F(ListBoxTest, FindsByPrefixAndExactlyWrappingAfterTheStart) {
    HWND lb = Make("ListBox", 0, 20, 10, 10, 150, 120);
    for (const char* t : {"Customer", "customer_id", "Order", "cust", "Product"})
        Add(lb, t);
    struct Case {
        UINT msg;
        WPARAM start;
        const char* text;
        LRESULT found;
    };
    // The search begins with the item after start and wraps round to end with start itself, so -1
    // begins at item 0. "cust" from 3 tries "Product" at 4, wraps and finds "Customer" at 0. The
    // exact search for "CUST" passes over items 0 and 1, which only begin with it, and stops at 3.
    const Case cases[] = {
        {LB_FINDSTRING, static_cast<WPARAM>(-1), "CUST", 0},
        {LB_FINDSTRING, 0, "cust", 1},
        {LB_FINDSTRING, 1, "cust", 3},
        {LB_FINDSTRING, 3, "cust", 0},
        {LB_FINDSTRING, static_cast<WPARAM>(-1), "x", LB_ERR},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "CUST", 3},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "Custo", LB_ERR},
        {LB_FINDSTRINGEXACT, 3, "customer", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(lb, c.msg, c.start, reinterpret_cast<LPARAM>(c.text)), c.found)
            << c.text << " from " << static_cast<LONG_PTR>(c.start);
    }
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pro")), 4);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
    // A search that finds nothing must leave the earlier selection alone, unlike LB_SETCURSEL with
    // a bad index.
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("nothing")),
              LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, SetCurSelPastTheEndFailsAndClears) {
    HWND lb = Make("ListBox", 0, 20, 10, 10, 150, 120);
    for (const char* t : {"a", "b", "c"})
        Add(lb, t);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 1, 0), 1);
    // The last index is 2, so 3 is just past the end: the call fails and also drops the selection
    // of item 1.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    // Clearing with -1 returns LB_ERR even though it works, so the return value cannot tell
    // success from failure; the next query does.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), LB_ERR);  // single selection
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    // Removing "a" moves the selected "c" from index 2 to 1.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);  // the selection follows its item
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, UserActionsNotifyAndProgramChangesDoNot) {
    HWND lb = Make("ListBox", LBS_NOTIFY | WS_VSCROLL, 20, 10, 10, 150, 100);
    // Without LBS_NOTIFY this box should select as usual but send its parent nothing.
    HWND quiet = Make("ListBox", 0, 21, 170, 10, 100, 100);
    for (const char* t : {"apple", "banana", "cherry", "grape", "guava"}) {
        Add(lb, t);
        Add(quiet, t);
    }
    ClearLog();
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(Notes(20).empty());

    auto [x, y] = Centre(lb, 2);
    automation::Click(lb, x, y);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    // The click gives the box the focus before it selects, and the order of the two codes is part
    // of the check.
    EXPECT_EQ(Notes(20), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));

    ClearLog();
    automation::PressKey(VK_DOWN);
    // VK_DOWN has moved the caret from "cherry" to "grape" at 3. The search starts after the
    // caret, so "g" goes on to "guava" at 4 instead of staying put.
    automation::TypeText("g");  // the next item after the caret starting with g
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(Notes(20), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE}));

    ClearLog();
    auto [x1, y1] = Centre(lb, 1);
    automation::DoubleClick(lb, x1, y1);
    automation::PumpMessages();
    // Only the presence of the code is checked, since a double click begins with an ordinary click
    // that may notify as well.
    EXPECT_TRUE(Has(Notes(20), LBN_DBLCLK));
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);

    ClearLog();
    auto [qx, qy] = Centre(quiet, 3);
    automation::Click(quiet, qx, qy);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 3);
    EXPECT_TRUE(Notes(21).empty());
    // The click on the other box took the focus away, and this box, having LBS_NOTIFY, reports the
    // loss.
    EXPECT_EQ(Notes(20), (std::vector<int>{LBN_KILLFOCUS}));
}

TEST_F(ListBoxTest, ExtendedSelectionGrowsWithShiftAndTogglesWithCtrl) {
    HWND lb = Make("ListBox", LBS_EXTENDEDSEL | LBS_NOTIFY, 20, 10, 10, 150, 160);
    for (int i = 0; i < 8; ++i)
        Add(lb, ("item " + std::to_string(i)).c_str());
    // The modifier keys are held until the messages have been pumped, then released so that the
    // next click does not inherit them.
    auto click = [&](int i, UINT mods) {
        auto [x, y] = Centre(lb, i);
        automation::SetKeyDown(VK_SHIFT, (mods & MK_SHIFT) != 0);
        automation::SetKeyDown(VK_CONTROL, (mods & MK_CONTROL) != 0);
        automation::Click(lb, x, y);
        automation::PumpMessages();
        automation::ResetKeyboard();
    };
    // Works only on a box with multiple or extended selection: a single-selection box answers
    // LB_GETSELCOUNT with LB_ERR, which would become an enormous vector size.
    auto selected = [&] {
        std::vector<int> sel(static_cast<size_t>(SendMessage(lb, LB_GETSELCOUNT, 0, 0)));
        SendMessage(lb, LB_GETSELITEMS, sel.size(), reinterpret_cast<LPARAM>(sel.data()));
        return sel;
    };
    click(1, 0);
    // The plain click on 1 set the anchor, and the shifted click selects everything from there to
    // 3.
    click(3, MK_SHIFT);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    click(5, MK_CONTROL);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 5}));
    click(2, MK_CONTROL);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3, 5}));
    // Ctrl took item 2 out of the selection, yet the caret still moves to it: caret and selection
    // are separate.
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 2);
    click(6, 0);
    EXPECT_EQ(selected(), (std::vector<int>{6}));
    automation::PressKey(VK_DOWN, MK_SHIFT);
    automation::PressKey(VK_DOWN, MK_SHIFT);
    automation::PumpMessages();
    EXPECT_EQ(selected(), (std::vector<int>{6, 7}));  // the end stops it

    // An index of -1 applies the change to every item.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    // The low word is the first item and the high word the last, both included.
    SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 4));
    EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
    // LB_SETCURSEL is for single-selection boxes only, so even a valid index is refused here.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesOnClickAndSpace) {
    HWND lb = Make("ListBox", LBS_MULTIPLESEL, 20, 10, 10, 150, 120);
    for (const char* t : {"a", "b", "c", "d"})
        Add(lb, t);
    auto [x, y] = Centre(lb, 1);
    // Each click flips the item, so three of them go on, off, on and leave it selected.
    automation::Click(lb, x, y);
    automation::Click(lb, x, y);
    automation::Click(lb, x, y);
    automation::PumpMessages();
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 1, 0), 1);
    automation::PressKey(VK_DOWN);  // moves the caret only
    automation::PressKey(VK_SPACE);
    automation::PumpMessages();
    // Item 1 kept its selection while the caret moved to 2, and the space bar added item 2.
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 2, 0), 1);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
    std::vector<DRAWITEMSTRUCT> drawn;
    UINT measuredFor = 0;
    // The handler must be in place before the box is made, because a fixed-height box asks for its
    // item height while it is being created.
    rec().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measuredFor = mis->CtlID;
            mis->itemHeight = 19;
            *result = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            // The structure belongs to the sender and is copied to outlast the message. Its device
            // context is not to be used afterwards; the checks read only plain fields.
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            *result = TRUE;
            return true;
        }
        return false;
    };
    HWND lb = Make("ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 30, 10, 10, 150, 120);
    EXPECT_EQ(measuredFor, 30u);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 19);
    Add(lb, "one");
    SendMessage(lb, LB_SETITEMDATA, 0, 77);
    Add(lb, "two");
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    // Drops the drawing caused by adding and selecting, so the forced repaint below accounts for
    // exactly two records, one per item.
    drawn.clear();
    RedrawWindow(lb, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[0].itemData, 77u);
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    // At 19 pixels an item, the second one runs from 19 to 38.
    EXPECT_EQ(drawn[1].rcItem.top, 19);
    EXPECT_EQ(drawn[1].rcItem.bottom, 38);
}

TEST_F(ListBoxTest, RedrawOffWhileFillingThenScrollsThroughTheItems) {
    HWND lb = Make("ListBox", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 20, 10, 10, 150, 100);
    SendMessage(lb, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 1000; ++i)
        Add(lb, ("row " + std::to_string(i)).c_str());
    SendMessage(lb, WM_SETREDRAW, TRUE, 0);
    // Turning redraw off and on again must leave the window visible.
    EXPECT_TRUE(IsWindowVisible(lb));
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 1000);
    SendMessage(lb, LB_SETCURSEL, 500, 0);
    const auto topIndex = SendMessage(lb, LB_GETTOPINDEX, 0, 0);
    // Selecting item 500 has to scroll it into view, so the top item is at most 500 and, in a box
    // this low, no more than nine rows above it.
    EXPECT_LE(topIndex, 500);
    EXPECT_GT(topIndex, 490);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 999);
    EXPECT_EQ(si.nPos, topIndex);
    SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
    // A notch is 120, so -240 is two notches down and moves six items. The cast to WORD keeps the
    // sign bits within the high word of wParam.
    SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 6);  // three items a notch
    SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 3);
    SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
    // The low word is the nearest item; the high word is zero when the point lies inside the
    // client area.
    const auto item = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 1));
    EXPECT_EQ(LOWORD(item), 0);
    EXPECT_EQ(HIWORD(item), 0);
}

}  // namespace
}  // namespace tq::test
