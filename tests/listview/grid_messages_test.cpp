/*
 * Sends the grid its messages directly and checks the answers, the rows it asks the parent for and
 * the notifications it sends. The usual path is this: a row count is set, painting or DTM_REFRESH
 * makes the grid ask for the rows shown, it holds them, and the tests read them back through the
 * access cell. Changes made by message go to the held rows, not to the parent's vector. Further
 * tests load and unload the library, and have the parent destroy the grid or drop rows in the
 * middle of a callback.
 */
#include <gtest/gtest.h>

#include "tests/listview/grid_fixture.h"

namespace tq::test {
namespace {

TEST(GridLibraryTest, MissingLibraryGivesNoModule) {
    EXPECT_EQ(LoadLibrary("TQDTBL99.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(GridTest, LoadingRegistersTheClassAndUnloadingUnregistersIt) {
    WNDCLASS wc{};
    EXPECT_TRUE(GetClassInfo(nullptr, TQ_DATATBL_CLASS, &wc));
    ASSERT_TRUE(FreeLibrary(library));
    // Cleared so that TearDownTestSuite does not free the module a second time if the reload below
    // fails.
    library = nullptr;
    EXPECT_FALSE(GetClassInfo(nullptr, TQ_DATATBL_CLASS, &wc));
    EXPECT_EQ(CreateWindow(TQ_DATATBL_CLASS, "DICListProj", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                           nullptr),
              nullptr);
    library = LoadLibrary(TQ_DATATBL_LIBRARY);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(GetClassInfo(nullptr, TQ_DATATBL_CLASS, &wc));
}

TEST_F(GridTest, ColumnsComeFromTheConfigurationNamedByTheText) {
    // The row length is the sum of the columns with no padding: 31 + 31 + 2 = 64 for DICListProj.
    // DTSbmList has the column names of DICListSubm but a last column of 4 bytes, so its rows take
    // 101 bytes and not 99. An unknown configuration still gives a window, with no columns and
    // rows of 0 bytes.
    struct Case {
        const char* config;
        std::vector<std::string> names;
        int rowBytes;
    } cases[] = {
        {"DICListProj", {"NAME", "CODE", "nn"}, 31 + 31 + 2},
        {"DICListModl", {"NAME", "CODE", "nn"}, 31 + 31 + 2},
        {"DICListSubm", {"NAME", "CODE", "nauthor", "np", "nn"}, kSubModelRowBytes},
        {"DTSbmList", {"NAME", "CODE", "nauthor", "np", "nn"}, 31 * 3 + 4 + 4},
        {"DICListUser", {"NAME", "nFullName", "nProfile", "nl"}, 31 + 81 + 5 + 4},
        {"NoSuchConfig", {}, 0},
    };
    for (const Case& c : cases) {
        MakeGrid(c.config);
        EXPECT_EQ(Send(DTM_GETCOLUMNCOUNT), static_cast<LRESULT>(c.names.size())) << c.config;
        EXPECT_EQ(Send(DTM_GETROWBYTES), c.rowBytes) << c.config;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            char name[32] = {};
            EXPECT_EQ(Send(DTM_GETCOLUMNNAME, i, reinterpret_cast<LPARAM>(name)),
                      static_cast<LRESULT>(c.names[i].size()));
            EXPECT_EQ(name, c.names[i]) << c.config << " column " << i;
        }
        DestroyWindow(grid);
    }
    MakeGrid("DICListSubm");
    EXPECT_EQ(Send(DTM_GETCOLUMNCODE, 2), DT_CODE_BOUND_FIELD);
    EXPECT_EQ(Send(DTM_GETCOLUMNCODE, 0), 0);
}

TEST_F(GridTest, RowsAreAskedOfTheParentOnceAndHeld) {
    MakeSubModels(30);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 30);
    EXPECT_EQ(Send(DTM_GETCURROW), 0);
    Send(DTM_REFRESH);
    ASSERT_FALSE(requested.empty());
    // Only the rows shown are asked for.
    for (LONG row : requested)
        EXPECT_LT(row, 15);
    std::size_t asked = requested.size();
    InvalidateRect(grid, nullptr, FALSE);
    UpdateWindow(grid);
    EXPECT_EQ(requested.size(), asked) << "held rows are not asked for again";

    EXPECT_EQ(TextCell(0, 3), "Model 3");
    EXPECT_EQ(TextCell(1, 3), "M3");
    std::string p = Cell(3, 3, 4);
    // The length is given because the text has zeros in it: a LONG of 1, low byte first, as row 3
    // is odd and so checked. The number in column 4 is 3 + 1 = 4.
    EXPECT_EQ(p, std::string("\1\0\0\0", 4));
    std::string n = Cell(4, 3, 2);
    EXPECT_EQ(n, std::string("\4\0", 2));

    // A refresh drops what is held: the parent's rows are read again.
    rows[3] = RowBuffer({"Renamed", "R3", "ann", false, 4});
    // The grid still answers from its held copy; the changed vector is not looked at before
    // DTM_REFRESH.
    EXPECT_EQ(TextCell(0, 3), "Model 3");
    LRESULT shown = Send(DTM_REFRESH);
    EXPECT_GE(shown, 8);
    EXPECT_EQ(TextCell(0, 3), "Renamed");
}

TEST_F(GridTest, ProgramRowChangesAreHeldAndAnnounced) {
    MakeSubModels(3);
    // Replacing the current row and the access row
    std::string row = RowBuffer({"Current", "C", "x", true, 9});
    EXPECT_TRUE(Send(DTM_SETROWDATA, DT_CURRENTROW, reinterpret_cast<LPARAM>(row.data())));
    EXPECT_EQ(TextCell(0, 0), "Current");
    row = RowBuffer({"Second", "S", "x", true, 9});
    Send(DTM_SETACCESS, 0, 1);
    EXPECT_TRUE(Send(DTM_SETROWDATA, DT_ACCESSROW, reinterpret_cast<LPARAM>(row.data())));
    EXPECT_EQ(TextCell(0, 1), "Second");

    // Inserting past the end and in the middle: DTN_ROWINSERTED with the new row's number.
    Send(DTM_SETCURCELL, 0, 2);
    notes.clear();
    row = RowBuffer({"Appended", "A", "x", false, 4});
    Send(DTM_SETACCESS, 0, DT_PASTEND);
    EXPECT_TRUE(Send(DTM_INSERTROW, 0, reinterpret_cast<LPARAM>(row.data())));
    row = RowBuffer({"Inserted", "I", "x", false, 5});
    // Inserting at 1 pushes the current record from row 2 to 3 and the appended row from 3 to 4.
    Send(DTM_SETACCESS, 0, 1);
    EXPECT_TRUE(Send(DTM_INSERTROW, 0, reinterpret_cast<LPARAM>(row.data())));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].code, DTN_ROWINSERTED);
    EXPECT_EQ(notes[0].row, 3);
    EXPECT_EQ(notes[1].row, 1);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 5);
    EXPECT_EQ(Send(DTM_GETCURROW), 3) << "the current row keeps its record";
    EXPECT_EQ(TextCell(0, 1), "Inserted");
    EXPECT_EQ(TextCell(0, 4), "Appended");

    // Setting one cell; a text shorter than its column is fine.
    Send(DTM_SETACCESS, 1, 4);
    EXPECT_TRUE(Send(DTM_SETCELL, 0, reinterpret_cast<LPARAM>("NEW")));
    EXPECT_EQ(TextCell(1, 4), "NEW");
    EXPECT_EQ(TextCell(0, 4), "Appended");

    // Deleting: DTN_ROWDELETING, then the row is gone.
    notes.clear();
    Send(DTM_SETACCESS, 0, 1);
    // Removes "Inserted" at row 1, which brings the current row from 3 to 2; the second delete
    // therefore announces 2. Left are "Current", "Second" and "Appended".
    EXPECT_TRUE(Send(DTM_DELETEROW, DT_ACCESSROW));
    EXPECT_TRUE(Send(DTM_DELETEROW, DT_CURRENTROW));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].code, DTN_ROWDELETING);
    EXPECT_EQ(notes[0].row, 1);
    EXPECT_EQ(notes[1].row, 2);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 3);
    EXPECT_EQ(TextCell(0, 2), "Appended");
    Send(DTM_SETACCESS, 0, 7);
    EXPECT_FALSE(Send(DTM_DELETEROW, DT_ACCESSROW));
}

TEST_F(GridTest, RowCountSetsTheCurrentRowAndSelection) {
    // Made without MakeSubModels to see the state before a count is set. The parent has no rows
    // here, yet the count alone makes row 0 current and selected.
    MakeGrid("DICListProj");
    EXPECT_EQ(Send(DTM_GETCURROW), DT_NOROW);
    EXPECT_LT(Send(DTM_GETFIRSTSEL), 0);
    Send(DTM_SETROWCOUNT, 0, 4);
    EXPECT_EQ(Send(DTM_GETCURROW), 0);
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 0);
    EXPECT_FALSE(Send(DTM_HASMULTISEL));
    Send(DTM_SETROWCOUNT, 0, 0);
    EXPECT_EQ(Send(DTM_GETCURROW), DT_NOROW);
}

TEST_F(GridTest, SettingTheCurrentCellNotifiesARowChangeThatMayBeRefused) {
    MakeSubModels(10);
    // The program knows it moved the selection: only the row change is announced.
    EXPECT_TRUE(Send(DTM_SETCURCELL, 1, 4));
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED}));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 4);
    EXPECT_EQ(notes[0].row, 0) << "the row left";
    // The grid has already moved when it notifies; that is why a refusal has to bring back both
    // the row and the selection.
    EXPECT_EQ(notes[0].current, 4);
    EXPECT_EQ(Send(DTM_GETCURCOL), 1);

    notes.clear();
    Send(DTM_SETCURCELL, 2, 4);
    EXPECT_TRUE(notes.empty()) << "same row, no notification";

    refuse = {DTN_ROWCHANGED};
    EXPECT_FALSE(Send(DTM_SETCURCELL, 0, 7));
    EXPECT_EQ(Send(DTM_GETCURROW), 4);
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 4);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED}));
}

TEST_F(GridTest, StateOffStopsPaintingAndOnRepaints) {
    MakeSubModels(10);
    UpdateWindow(grid);
    // DTM_STATE answers the state from before the call: turning off answers 1, the query then 0,
    // and turning on 0 again.
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 1);
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_OFF), 1);
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 0);
    // Drops the held rows, so a paint would have to ask for them; the empty list after
    // UpdateWindow then shows that no row was painted.
    Send(DTM_REFRESH);
    requested.clear();
    UpdateWindow(grid);
    EXPECT_TRUE(requested.empty()) << "no rows are asked for while the program changes them";
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_ON), 0);
    UpdateWindow(grid);
    EXPECT_FALSE(requested.empty());
}

TEST_F(GridTest, RowHeightsAndTopRow) {
    MakeSubModels(40);
    LRESULT text = Send(DTM_GETROWHEIGHT);
    EXPECT_GE(text, 11);
    EXPECT_LE(text, 20);
    Send(DTM_SETACCESS, 0, DT_ALLROWS);
    Send(DTM_SETROWHEIGHT, 0, text + 2);
    EXPECT_EQ(Send(DTM_GETROWHEIGHT), text) << "the text height, not the row's";
    Send(DTM_SETTOPROW, 12);
    EXPECT_EQ(Send(DTM_GETTOPROW), 12);
    // Row 1000 does not exist: the grid stops at its last possible top row, the same one SB_BOTTOM
    // reaches below.
    Send(DTM_SETTOPROW, 1000);
    LRESULT last = Send(DTM_GETTOPROW);
    EXPECT_GT(last, 12);
    EXPECT_LT(last, 40);
    SendMessage(grid, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Send(DTM_GETTOPROW), 0);
    SendMessage(grid, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Send(DTM_GETTOPROW), last);
    SendMessage(grid, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 9), 0);
    EXPECT_EQ(Send(DTM_GETTOPROW), 9);
    SendMessage(grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Send(DTM_GETTOPROW), 9 + Send(DTM_REFRESH));
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, UnreadableConfigurationsLeaveTheGridWithoutColumns) {
    for (const char* config : {"TestBadKind", "TestBadLength"}) {
        MakeGrid(config);
        EXPECT_EQ(Send(DTM_GETCOLUMNCOUNT), 0) << config;
        Send(DTM_SETROWCOUNT, 0, 3);
        UpdateWindow(grid);
        EXPECT_TRUE(requested.empty()) << "nothing to ask for without columns";
        DestroyWindow(grid);
    }
}

TEST_F(GridTest, RowsTheParentDoesNotHaveStayEmpty) {
    MakeSubModels(2);
    Send(DTM_SETROWCOUNT, 0, 5);  // three more than the parent has
    UpdateWindow(grid);
    Send(DTM_SETACCESS, 0, 4);
    char cell[31] = {};
    // Sent directly because Cell expects the full length, and a row the parent answered with
    // DT_ROW_PAST_END yields 0 bytes.
    EXPECT_EQ(Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell)), 0);
    EXPECT_EQ(TextCell(0, 1), "Model 1");
}

TEST_F(GridTest, AParentMayDestroyTheGridWhileItIsNotified) {
    MakeSubModels(5);
    SetFocus(grid);
    const WORD codes[] = {DTN_ROWCHANGED, DTN_EDITSTARTING, DTN_INSERTREQUEST, DTN_ROWDELETING};
    for (WORD doomed : codes) {
        if (!IsWindow(grid))
            MakeSubModels(5);
        SetFocus(grid);
        // Destroys the window inside the grid's own notification to the parent, so the grid's
        // handler goes on after its window is gone.
        onNote = [&, doomed](WORD code) {
            if (code == doomed)
                DestroyWindow(grid);
        };
        // Together the steps have to raise all four codes: Down changes the row, F2 starts an
        // edit, Down on the last row, 4, asks for a new one, and Delete removes a row. Steps after
        // the destruction go to a window that no longer exists and must do nothing.
        Key(VK_DOWN);
        Key(VK_F2);
        Send(DTM_SETCURCELL, 0, 4);
        Key(VK_DOWN);
        Key(VK_DELETE);
        EXPECT_FALSE(IsWindow(grid)) << "code " << doomed;
        onNote = nullptr;
    }
}

TEST_F(GridTest, ScrollBarAndWheelScrollWithoutMovingTheCurrentRow) {
    MakeSubModels(50);
    RECT client;
    GetClientRect(grid, &client);
    // The down arrow of the scroll bar, at the foot of the bar beside the client area.
    int x = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    automation::Click(grid, x, client.bottom - 4);
    automation::PumpMessages();
    EXPECT_EQ(Send(DTM_GETTOPROW), 1);
    // The wheel distance is in the high word; -120 is one notch towards the user, which moves
    // three rows, from 1 to 4.
    SendMessage(grid, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(Send(DTM_GETTOPROW), 4);
    EXPECT_EQ(Send(DTM_GETCURROW), 0);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(grid, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 4);
    EXPECT_EQ(info.nMax, 49);
}

TEST_F(GridTest, DownInAnEmptyGridAsksForTheFirstRow) {
    MakeSubModels(0);
    SetFocus(grid);
    Key(VK_DOWN);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_INSERTREQUEST, DTN_ROWINSERTED}));
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 1);
    EXPECT_EQ(Send(DTM_GETCURROW), 0);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, ADisabledGridGreysItsText) {
    MakeSubModels(4);
    // Pixels of a cell's text darker than the grey of disabled text, and any not white.
    auto ink = [&](int& dark, int& marked) {
        UpdateWindow(grid);
        RECT rc = CellRect(0, 2);
        HDC dc = GetDC(grid);
        dark = marked = 0;
        for (int x = rc.left + 1; x < rc.right - 2; ++x)
            for (int y = rc.top + 1; y < rc.bottom - 2; ++y) {
                COLORREF c = GetPixel(dc, x, y);
                dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
                marked += c != RGB(255, 255, 255);
            }
        ReleaseDC(grid, dc);
    };
    int dark, marked;
    ink(dark, marked);
    EXPECT_GT(dark, 5);
    EnableWindow(grid, FALSE);
    ink(dark, marked);
    // No dark pixel may be left, but enough marked ones show that the text is still drawn, only
    // paler.
    EXPECT_EQ(dark, 0);
    EXPECT_GT(marked, 10);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, ACellValueForAllRowsAndTheChosenCellShown) {
    MakeSubModels(40);
    Send(DTM_REFRESH);
    const LONG one = 1;
    Send(DTM_SETACCESS, 3, DT_ALLROWS);
    EXPECT_TRUE(Send(DTM_SETCELL, 0, reinterpret_cast<LPARAM>(&one)));
    // Rows 0 and 2 were unchecked before, so they show the change; row 5 was checked and stays so.
    for (LONG row : {0, 2, 5})
        EXPECT_EQ(Cell(3, row, 4), std::string("\1\0\0\0", 4)) << row;

    EXPECT_EQ(Send(DTM_GETTOPROW), 0);
    Send(DTM_CELLCHOSEN, 0, 35);
    LONG top = static_cast<LONG>(Send(DTM_GETTOPROW));
    EXPECT_LE(top, 35);
    EXPECT_GT(top + Send(DTM_REFRESH), 35);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, AParentMayDropRowsWhileAnsweringForOne) {
    MakeSubModels(12);
    onRequest = [&](LONG row) {
        // The parent shrinks to two rows while the grid is waiting for row 4. ParentProc then
        // finds 4 past the end of the vector and answers DT_ROW_PAST_END, for a row the grid no
        // longer counts.
        if (row == 4) {
            onRequest = nullptr;
            rows.resize(2);
            Send(DTM_SETROWCOUNT, 0, 2);
        }
    };
    Send(DTM_SETTOPROW, 0);
    UpdateWindow(grid);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 2);
    UpdateWindow(grid);
    EXPECT_EQ(TextCell(0, 1), "Model 1");
}

}  // namespace
}  // namespace tq::test
