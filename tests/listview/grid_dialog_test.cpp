#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/window_dc.h"
#include "tests/listview/grid_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// The grid in a dialog of its own, driven as a person would, with the dialog's keyboard
// handling in the loop.
class GridDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = LoadLibrary(TQ_DATATBL_LIBRARY); }
    static void TearDownTestSuite() { FreeLibrary(library); }

    void SetUp() override {
        ASSERT_NE(library, nullptr);
        automation::Reset();
        current = this;
        for (int i = 0; i < 12; ++i)
            rows.push_back(RowBuffer({"Sub-model " + std::to_string(i + 1), "SM" + std::to_string(i + 1),
                                      i % 3 ? "anna" : "bert", i % 4 == 1, static_cast<short>(i + 1)}));
        dialog = CreateDialogParam(nullptr, "ListviewTestDialog", nullptr, DialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        grid = GetDlgItem(dialog, 100);
        ASSERT_NE(grid, nullptr);
        // As the program sets its grids up.
        LOGFONT lf{};
        lf.lfHeight = 8;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = 1;
        lf.lfClipPrecision = 2;
        lf.lfQuality = 1;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        SendMessage(grid, DTM_SETFONT, 0, reinterpret_cast<LPARAM>(&lf));
        SendMessage(grid, DTM_SETROWCOUNT, 0, static_cast<LPARAM>(rows.size()));
        SendMessage(grid, DTM_SETACCESS, 0, DT_ALLROWS);
        SendMessage(grid, DTM_SETROWHEIGHT, 0, SendMessage(grid, DTM_GETROWHEIGHT, 0, 0) + 4);
        SetFocus(grid);
        Pump();
        commands.clear();
    }
    void TearDown() override {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        current = nullptr;
        automation::Reset();
    }

    void Pump() { automation::PumpMessages(dialog); }
    void Key(int vk, UINT modifiers = 0) {
        automation::PressKey(vk, modifiers);
        Pump();
    }
    HWND Editor() { return reinterpret_cast<HWND>(SendMessage(grid, DTM_GETEDITWINDOW, 0, 0)); }
    LRESULT Row() { return SendMessage(grid, DTM_GETCURROW, 0, 0); }
    LRESULT Column() { return SendMessage(grid, DTM_GETCURCOL, 0, 0); }

    static INT_PTR CALLBACK DialogProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
        GridDialogTest* t = current;
        if (!t)
            return FALSE;
        if (msg == DTR_ROW) {
            auto* request = reinterpret_cast<DataTblRowRequest*>(lParam);
            if (request->row >= 0 && request->row < static_cast<LONG>(t->rows.size())) {
                std::memcpy(request->buffer, t->rows[static_cast<std::size_t>(request->row)].data(),
                            kSubModelRowBytes);
                request->result = 0;
            }
            return TRUE;
        }
        if (msg == WM_COMMAND) {
            t->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    }
    bool Commanded(int id, WORD code = 0) const {
        for (const auto& [i, c] : commands)
            if (i == id && c == code)
                return true;
        return false;
    }

    static inline HMODULE library = nullptr;
    static inline GridDialogTest* current = nullptr;
    HWND dialog = nullptr;
    HWND grid = nullptr;
    std::vector<std::string> rows;
    std::vector<std::pair<int, WORD>> commands;
};

TEST_F(GridDialogTest, TheGridKeepsItsKeysInADialog) {
    // Arrows and Tab move within the grid; Enter commits the row rather than the dialog.
    Key(VK_DOWN);
    Key(VK_TAB);
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Column(), 1);
    EXPECT_EQ(GetFocus(), grid);
    Key(VK_RETURN);
    EXPECT_TRUE(Commanded(100, DTN_ROWCOMMIT));
    EXPECT_FALSE(Commanded(IDOK));

    // Escape ends an edit, not the dialog; outside an edit it is the dialog's.
    Key(VK_F2);
    ASSERT_NE(Editor(), nullptr);
    Key(VK_ESCAPE);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(Commanded(IDCANCEL));
    EXPECT_EQ(GetFocus(), grid);
    Key(VK_ESCAPE);
    EXPECT_TRUE(Commanded(IDCANCEL));
}

TEST_F(GridDialogTest, TabWalksTheCurrentRowThenLeavesTheGrid) {
    // From a row in the middle of the list: its cells, then the dialog's next control, in as
    // many keys as the row has cells, however many rows follow.
    const int columns = static_cast<int>(SendMessage(grid, DTM_GETCOLUMNCOUNT, 0, 0));
    ASSERT_GT(columns, 1);
    SendMessage(grid, DTM_SETCURCELL, 0, 5);
    for (int column = 1; column < columns; ++column) {
        Key(VK_TAB);
        EXPECT_EQ(Row(), 5);
        EXPECT_EQ(Column(), column);
        EXPECT_EQ(GetFocus(), grid);
    }
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101)) << "on to the next control";
    EXPECT_EQ(Row(), 5) << "the current row stays";
    Key(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetFocus(), grid);
    SendMessage(grid, DTM_SETCURCELL, 0, 5);
    Key(VK_TAB, MK_SHIFT);
    EXPECT_NE(GetFocus(), grid) << "back out from the row's first cell";
    EXPECT_EQ(Row(), 5);

    // An edit ended by Tab in the row's last editable cell goes on out of the grid as well.
    SetFocus(grid);
    SendMessage(grid, DTM_SETCURCELL, 2, 5);
    Key(VK_F2);
    ASSERT_NE(Editor(), nullptr);
    for (int column = 2; column < columns; ++column) {
        Key(VK_TAB);
    }
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_NE(GetFocus(), grid);
    EXPECT_EQ(Row(), 5);
}

TEST_F(GridDialogTest, PictureOfADozenRowsWithOneCellInEdit) {
    // Rows 2 to 4 selected, the author of row 4 in edit.
    SendMessage(grid, DTM_SETCURCELL, 2, 2);
    Key(VK_DOWN, MK_SHIFT);
    Key(VK_DOWN, MK_SHIFT);
    automation::TypeText("carl");
    Pump();
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const std::string path = MakeScratchDir() + "/grid_dialog.png";
    ASSERT_TRUE(tq::gdi::SaveWindowPng(dialog, path));
    std::printf("picture: %s\n", path.c_str());

    RECT client;
    GetClientRect(grid, &client);
    auto cell = [&](int column, LONG row) {
        RECT rc{0, row, 0, 0};
        EXPECT_TRUE(
            SendMessage(grid, DTM_GETCELLRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rc)));
        return rc;
    };
    // A dozen rows shown, with room to spare.
    RECT last = cell(0, 11);
    EXPECT_LE(last.bottom, client.bottom);
    HDC dc = GetDC(grid);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF line = RGB(192, 192, 192);
    // Title row: raised button face over the whole width.
    RECT title = cell(0, 0);
    EXPECT_EQ(GetPixel(dc, client.right - 6, title.top / 2), face);
    EXPECT_EQ(GetPixel(dc, client.right - 6, 0), white);
    EXPECT_NE(GetPixel(dc, client.right - 6, title.top - 1), face) << "shadow under the titles";
    // Titles written on it.
    int ink = 0;
    for (int x = 2; x < 60; ++x)
        for (int y = 2; y < title.top - 2; ++y)
            ink += GetPixel(dc, x, y) != face;
    EXPECT_GT(ink, 10);
    // Grid lines between cells of an unselected row, the window colour inside them.
    RECT plain = cell(1, 7);
    EXPECT_EQ(GetPixel(dc, plain.right - 1, (plain.top + plain.bottom) / 2), line);
    EXPECT_EQ(GetPixel(dc, plain.right - 4, plain.bottom - 1), line);
    EXPECT_EQ(GetPixel(dc, plain.right - 4, plain.top + 2), window);
    // Selected rows in the highlight colour.
    RECT selected = cell(1, 3);
    EXPECT_EQ(GetPixel(dc, selected.right - 4, selected.top + 3), highlight);
    RECT unselected = cell(1, 5);
    EXPECT_EQ(GetPixel(dc, unselected.right - 4, unselected.top + 3), window);
    // Below the last row, the empty window.
    EXPECT_EQ(GetPixel(dc, 10, client.bottom - 3), window);
    // A ticked check box (row 1) differs from an empty one (row 0).
    RECT ticked = cell(3, 1), empty = cell(3, 0);
    int tickInk = 0, emptyInk = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            int cx = (ticked.left + ticked.right) / 2 + dx;
            tickInk += GetPixel(dc, cx, (ticked.top + ticked.bottom) / 2 + dy) == RGB(0, 0, 0);
            emptyInk += GetPixel(dc, cx, (empty.top + empty.bottom) / 2 + dy) == RGB(0, 0, 0);
        }
    EXPECT_GT(tickInk, 5);
    EXPECT_EQ(emptyInk, 0);
    ReleaseDC(grid, dc);

    // The edit box sits in the edited cell, white, with the typed text in it.
    RECT edited = cell(2, 4);
    RECT box;
    GetWindowRect(editor, &box);
    POINT corner{box.left, box.top};
    ScreenToClient(grid, &corner);
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_GE(corner.x, edited.left);
    EXPECT_GE(corner.y, edited.top);
    EXPECT_LE(corner.x + (box.right - box.left), edited.right);
    char text[16] = {};
    GetWindowText(editor, text, sizeof text);
    EXPECT_STREQ(text, "carl");
    HDC edc = GetDC(editor);
    RECT inside;
    GetClientRect(editor, &inside);
    EXPECT_EQ(GetPixel(edc, inside.right - 2, inside.bottom / 2), window);
    int typed = 0;
    for (int x = 0; x < inside.right; ++x)
        for (int y = 0; y < inside.bottom; ++y)
            typed += GetPixel(edc, x, y) == RGB(0, 0, 0);
    EXPECT_GT(typed, 10);
    ReleaseDC(editor, edc);

    // Out of the edit, the current cell stands out of the selection in the window's colours.
    Key(VK_ESCAPE);
    ASSERT_EQ(Editor(), nullptr);
    UpdateWindow(grid);
    ASSERT_TRUE(tq::gdi::SaveWindowPng(dialog, MakeScratchDir() + "/grid_dialog_current.png"));
    dc = GetDC(grid);
    RECT beside = cell(1, 4);
    EXPECT_EQ(GetPixel(dc, edited.right - 4, edited.top + 4), window);
    EXPECT_EQ(GetPixel(dc, beside.right - 4, beside.top + 4), highlight);
    EXPECT_EQ(GetPixel(dc, edited.left, edited.top + 4), RGB(0, 0, 0)) << "framed";
    ReleaseDC(grid, dc);
}

}  // namespace
}  // namespace tq::test
