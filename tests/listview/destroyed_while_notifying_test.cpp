// A parent may destroy a control in answer to any of its notifications; the control must
// then unwind without touching its freed state (the sanitizers report any use after free).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/scrollbar.h"
#include "tests/listview/grid_fixture.h"

namespace tq::test {
namespace {

constexpr int kId = 300;

// The control a case is about, the notification code that dooms it, and whether that code arrived.
// The window procedure is handed no pointer to the test, so this reaches it through a global.
struct Victim {
    HWND hwnd = nullptr;
    WORD code = 0;
    bool heard = false;
};
Victim g_victim;

LRESULT CALLBACK DoomingParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The grid fetches its rows through these requests; each is answered with a made-up row, so
    // there are cells to move over, click and edit.
    if (msg >= DTR_ROW && msg <= DTR_PERCENT) {
        auto* request = reinterpret_cast<DataTblRowRequest*>(lParam);
        const std::string row = RowBuffer({"Model " + std::to_string(request->row), "M", "ann", false, 1});
        std::memcpy(request->buffer, row.data(), row.size());
        request->result = 0;
        return 0;
    }
    // Controls notify with WM_COMMAND, scroll bars with WM_HSCROLL/WM_VSCROLL.
    const WORD code = msg == WM_COMMAND && LOWORD(wParam) == kId ? HIWORD(wParam)
                      : msg == WM_HSCROLL || msg == WM_VSCROLL   ? LOWORD(wParam)
                                                                 : 0xFFFF;
    // For both message kinds lParam holds the sending control, and 0xFFFF stands for a message
    // that is no notification. IsWindow blocks a second destruction if the same code comes again,
    // and also an unarmed g_victim, whose null handle would otherwise match a message with lParam
    // 0.
    if (code == g_victim.code && reinterpret_cast<HWND>(lParam) == g_victim.hwnd && IsWindow(g_victim.hwnd)) {
        g_victim.heard = true;
        DestroyWindow(g_victim.hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The geometry is shared by the controls, and the scroll bar clicks rely on the width of 260. For
// a child window the menu argument carries its id, which the parent compares with kId.
HWND MakeChild(HWND parent, const char* cls, DWORD style, const char* text, int height) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 260, height, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kId)), nullptr, nullptr);
}

// The text has four characters, so the backspace case puts its caret at 4, the end.
HWND MakeField(HWND parent) {
    return MakeChild(parent, kEditClass, ES_AUTOHSCROLL, "text", 24);
}
HWND MakeList(HWND parent) {
    HWND list = MakeChild(parent, kListBoxClass, LBS_NOTIFY | WS_VSCROLL, "", 120);
    for (const char* item : {"alpha", "beta", "gamma"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return list;
}
HWND MakeDropDown(HWND parent) {
    // CBS_DROPDOWN has an edit field to type in, which CBS_DROPDOWNLIST lacks; the CBN_EDITUPDATE
    // and CBN_EDITCHANGE cases need it.
    HWND combo = MakeChild(parent, kComboBoxClass, CBS_DROPDOWN | WS_VSCROLL, "", 120);
    for (const char* item : {"alpha", "beta", "gamma"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return combo;
}
HWND MakeDropList(HWND parent) {
    HWND combo = MakeChild(parent, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL, "", 120);
    for (const char* item : {"alpha", "beta", "gamma"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return combo;
}
HWND MakeScrollBar(HWND parent) {
    HWND bar = MakeChild(parent, "ScrollBar", SBS_HORZ, "", 18);
    // Range 0 to 100, page 10, position 50: a step to the right has room to move the thumb.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    return bar;
}
HWND MakeTable(HWND parent) {
    HWND grid = MakeChild(parent, TQ_DATATBL_CLASS, WS_BORDER, "DICListSubm", 160);
    // Four rows, so Down from the first row and a press on the second both have somewhere to go.
    SendMessage(grid, DTM_SETROWCOUNT, 0, 4);
    automation::PumpMessages();
    return grid;
}

// Sent straight to the window and not queued, so the reaction, the destruction included, has run
// when this returns. The cast keeps characters above 127 from being sign-extended into wParam.
void Char(HWND hwnd, char ch) {
    SendMessage(hwnd, WM_CHAR, static_cast<unsigned char>(ch), 1);
}
void KeyDown(HWND hwnd, int vk) {
    SendMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
}
// A press of the left button on the second item (or row) of a list or grid.
void PressOnSecondLine(HWND hwnd, UINT msg) {
    // DTM_GETCELLRECT takes the row in rc.top, here 1, and overwrites rc with the cell's
    // rectangle. A control that answers 0 is tried as a list box with item index 1; if that fails
    // too, y stays 20.
    RECT rc{0, 1, 0, 0};
    int y = 20;
    if (SendMessage(hwnd, DTM_GETCELLRECT, 0, reinterpret_cast<LPARAM>(&rc)) != 0)
        y = (rc.top + rc.bottom) / 2;
    else if (SendMessage(hwnd, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
        y = (rc.top + rc.bottom) / 2;
    SendMessage(hwnd, msg, 0, MAKELPARAM(20, y));
}
HWND ComboEdit(HWND combo) {
    COMBOBOXINFO info{};
    // GetComboBoxInfo needs cbSize set before the call, or it fails and hwndItem stays null.
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
}

struct Case {
    const char* what;
    HWND (*make)(HWND parent);
    WORD code;  // the notification the parent answers by destroying the control
    std::function<void(HWND)> act;
};

class DestroyedWhileNotifying : public GridTest {};

TEST_F(DestroyedWhileNotifying, TheControlUnwindsWithoutTouchingItsFreedState) {
    const std::vector<Case> cases = {
        {"scroll bar, arrow key, SB_LINEDOWN", MakeScrollBar, SB_LINEDOWN,
         [](HWND h) { KeyDown(h, VK_RIGHT); }},
        {"scroll bar, click on its arrow, SB_LINEDOWN", MakeScrollBar, SB_LINEDOWN,
         [](HWND h) { SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(252, 9)); }},
        {"scroll bar, release after a click, SB_ENDSCROLL", MakeScrollBar, SB_ENDSCROLL,
         [](HWND h) {
             // The press also notifies, but with SB_LINEDOWN, which this case lets pass, so the
             // bar lives until the release. x = 252 is near the right end of the 260 wide bar,
             // over its arrow.
             SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(252, 9));
             SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(252, 9));
         }},
        {"edit, typing, EN_UPDATE", MakeField, EN_UPDATE, [](HWND h) { Char(h, 'x'); }},
        {"edit, typing, EN_CHANGE", MakeField, EN_CHANGE, [](HWND h) { Char(h, 'x'); }},
        {"edit, backspace, EN_UPDATE", MakeField, EN_UPDATE,
         [](HWND h) {
             // Backspace deletes what precedes the caret; at position 0 there would be nothing to
             // change and so nothing to report.
             SendMessage(h, EM_SETSEL, 4, 4);
             Char(h, '\b');
         }},
        {"edit, undo, EN_UPDATE", MakeField, EN_UPDATE,
         [](HWND h) {
             SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("more"));  // not yet doomed
             g_victim.code = EN_CHANGE;
             SendMessage(h, EM_UNDO, 0, 0);
         }},
        {"edit, new text, EN_UPDATE", MakeField, EN_UPDATE, [](HWND h) { SetWindowText(h, "replaced"); }},
        {"edit, focus, EN_SETFOCUS", MakeField, EN_SETFOCUS, [](HWND h) { SetFocus(h); }},
        {"edit, click, EN_SETFOCUS", MakeField, EN_SETFOCUS,
         [](HWND h) { SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }},
        {"list box, click, LBN_SELCHANGE", MakeList, LBN_SELCHANGE,
         [](HWND h) { PressOnSecondLine(h, WM_LBUTTONDOWN); }},
        {"list box, double click, LBN_SELCHANGE", MakeList, LBN_SELCHANGE,
         [](HWND h) { PressOnSecondLine(h, WM_LBUTTONDBLCLK); }},
        {"list box, click, LBN_SETFOCUS", MakeList, LBN_SETFOCUS,
         [](HWND h) { PressOnSecondLine(h, WM_LBUTTONDOWN); }},
        {"list box, arrow key, LBN_SELCHANGE", MakeList, LBN_SELCHANGE, [](HWND h) { KeyDown(h, VK_DOWN); }},
        {"list box, typed letter, LBN_SELCHANGE", MakeList, LBN_SELCHANGE, [](HWND h) { Char(h, 'g'); }},
        {"combo box, F4, CBN_DROPDOWN", MakeDropList, CBN_DROPDOWN, [](HWND h) { KeyDown(h, VK_F4); }},
        {"combo box, click, CBN_DROPDOWN", MakeDropList, CBN_DROPDOWN,
         [](HWND h) { SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 8)); }},
        {"combo box, arrow key, CBN_SELCHANGE", MakeDropList, CBN_SELCHANGE,
         [](HWND h) { KeyDown(h, VK_DOWN); }},
        {"combo box, Enter, CBN_SELENDOK", MakeDropList, CBN_SELENDOK,
         [](HWND h) {
             // Opening the list raises CBN_DROPDOWN, which is not this case's code, so the combo
             // box survives until Enter accepts the choice.
             SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
             KeyDown(h, VK_RETURN);
         }},
        {"combo box, Escape, CBN_SELENDCANCEL", MakeDropList, CBN_SELENDCANCEL,
         [](HWND h) {
             // The list has to be open for Escape to cancel it; as with Enter, opening it does not
             // yet doom the control.
             SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
             KeyDown(h, VK_ESCAPE);
         }},
        {"combo box, focus, CBN_SETFOCUS", MakeDropList, CBN_SETFOCUS, [](HWND h) { SetFocus(h); }},
        {"combo box, typing in its field, CBN_EDITUPDATE", MakeDropDown, CBN_EDITUPDATE,
         [](HWND h) { Char(ComboEdit(h), 'x'); }},
        {"combo box, typing in its field, CBN_EDITCHANGE", MakeDropDown, CBN_EDITCHANGE,
         [](HWND h) { Char(ComboEdit(h), 'x'); }},
        {"grid, arrow key, DTN_ROWCHANGED", MakeTable, DTN_ROWCHANGED, [](HWND h) { KeyDown(h, VK_DOWN); }},
        {"grid, click, DTN_ROWCHANGED", MakeTable, DTN_ROWCHANGED,
         [](HWND h) { PressOnSecondLine(h, WM_LBUTTONDOWN); }},
        {"grid, Shift+click, DTN_SELCHANGED", MakeTable, DTN_SELCHANGED,
         [](HWND h) {
             // PressOnSecondLine sends no key flags in wParam, so Shift has to come from the
             // simulated keyboard. It is reset afterwards, or later cases would run with Shift
             // held.
             automation::SetKeyDown(VK_SHIFT, true);
             PressOnSecondLine(h, WM_LBUTTONDOWN);
             automation::ResetKeyboard();
         }},
        {"grid, F2, DTN_EDITSTARTING", MakeTable, DTN_EDITSTARTING, [](HWND h) { KeyDown(h, VK_F2); }},
        {"grid, typing, DTN_EDITSTARTING", MakeTable, DTN_EDITSTARTING, [](HWND h) { Char(h, 'x'); }},
        {"grid, Insert, DTN_INSERTREQUEST", MakeTable, DTN_INSERTREQUEST,
         [](HWND h) { KeyDown(h, VK_INSERT); }},
        {"grid, Insert, DTN_ROWINSERTED", MakeTable, DTN_ROWINSERTED, [](HWND h) { KeyDown(h, VK_INSERT); }},
        {"grid, Delete, DTN_ROWDELETING", MakeTable, DTN_ROWDELETING, [](HWND h) { KeyDown(h, VK_DELETE); }},
        {"grid, Enter, DTN_ROWCOMMIT", MakeTable, DTN_ROWCOMMIT, [](HWND h) { KeyDown(h, VK_RETURN); }},
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = DoomingParentProc;
    wc.lpszClassName = "DoomingParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    for (const Case& c : cases) {
        HWND owner = CreateWindow("DoomingParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320,
                                  240, nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(owner);
        HWND control = c.make(owner);
        ASSERT_NE(control, nullptr) << c.what;
        // Armed only after the control is built, so that notifications sent during its creation
        // cannot destroy it before the action under test.
        g_victim = Victim{control, c.code, false};
        c.act(control);
        // Handles anything still queued when the control died, so a late touch of freed state
        // surfaces in this case and not in the next.
        automation::PumpMessages();
        EXPECT_TRUE(g_victim.heard) << c.what;
        EXPECT_FALSE(IsWindow(control)) << c.what;
        // Disarmed before the parent goes, so messages sent during its destruction find no victim.
        g_victim = Victim{};
        DestroyWindow(owner);
        automation::PumpMessages();
    }
    // A class can be unregistered only once its last window is destroyed, hence after the loop.
    UnregisterClass("DoomingParent", nullptr);
}

}  // namespace
}  // namespace tq::test
