/*
 * Drives the grid with simulated keys and mouse input and checks where the current cell and the
 * selection end up and which notifications the parent got, in order. The GridKeyboardTest cases
 * fill the grid with MakeSubModels and then call Start, which needs that grid, places the current
 * cell, gives the grid the focus and empties the notes, so that what Codes returns afterwards
 * comes from the input alone. Refusals are set after Start. The last tests read drawn colours and
 * cell rectangles to check focus, column sizing and sideways scrolling.
 */
#include <gtest/gtest.h>

#include "tests/listview/grid_fixture.h"
#include "tests/support/picture_probes.h"

namespace tq::test {
namespace {

struct Pos {
    LONG row;
    int column;
    bool operator==(const Pos&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pos& c) {
    return out << "(row " << c.row << ", column " << c.column << ")";
}

class GridKeyboardTest : public GridTest {
protected:
    Pos Current() {
        return {static_cast<LONG>(Send(DTM_GETCURROW)), static_cast<int>(LOWORD(Send(DTM_GETCURCOL)))};
    }
    // The notes are cleared last because the move itself may notify. Call it before filling
    // refuse, or a refused DTN_ROWCHANGED would keep the cell from getting to its start.
    void Start(Pos at) {
        Send(DTM_SETCURCELL, static_cast<WPARAM>(at.column), at.row);
        SetFocus(grid);
        automation::PumpMessages();
        notes.clear();
    }
};

TEST_F(GridKeyboardTest, KeysMoveTheCurrentCell) {
    MakeSubModels(40);
    // DTM_REFRESH answers how many rows are shown, used here as the page size: with 10, Page Down
    // from row 5 gives 15 and Page Up from row 20 gives 10. The table holds for pages of 3 to 20
    // rows; outside that, some of the expected rows would be wrong.
    const LONG page = Send(DTM_REFRESH);
    struct Case {
        Pos from;
        int vk;
        UINT modifiers;
        Pos to;
    } cases[] = {
        {{5, 1}, VK_DOWN, 0, {6, 1}},
        {{5, 1}, VK_UP, 0, {4, 1}},
        {{0, 1}, VK_UP, 0, {0, 1}},
        {{5, 1}, VK_RIGHT, 0, {5, 2}},
        {{5, 4}, VK_RIGHT, 0, {5, 4}},
        {{5, 1}, VK_LEFT, 0, {5, 0}},
        {{5, 0}, VK_LEFT, 0, {5, 0}},
        {{5, 2}, VK_HOME, 0, {5, 0}},
        {{5, 2}, VK_END, 0, {5, 4}},
        {{5, 2}, VK_HOME, MK_CONTROL, {0, 2}},
        {{5, 2}, VK_END, MK_CONTROL, {39, 2}},
        {{5, 2}, VK_NEXT, 0, {5 + page, 2}},
        {{38, 2}, VK_NEXT, 0, {39, 2}},
        {{20, 2}, VK_PRIOR, 0, {20 - page, 2}},
        {{3, 2}, VK_PRIOR, 0, {0, 2}},
        {{5, 2}, VK_TAB, 0, {5, 3}},
        {{5, 3}, VK_TAB, MK_SHIFT, {5, 2}},
        // Past the row's last (first) cell Tab (Shift+Tab) leaves the grid; rows are the arrows'.
        {{5, 4}, VK_TAB, 0, {5, 4}},
        {{5, 0}, VK_TAB, MK_SHIFT, {5, 0}},
    };
    for (const Case& c : cases) {
        Start(c.from);
        Key(c.vk, c.modifiers);
        EXPECT_EQ(Current(), c.to) << "key " << c.vk << " from " << c.from;
        if (c.to.row != c.from.row) {
            // Only the first note is checked, as a DTN_SELCHANGED may follow it. The row it
            // carries is the one left, not the one reached.
            ASSERT_FALSE(notes.empty());
            EXPECT_EQ(notes[0].code, DTN_ROWCHANGED);
            EXPECT_EQ(notes[0].row, c.from.row);
        } else {
            EXPECT_TRUE(notes.empty()) << "key " << c.vk << ": no row change, no notification";
        }
        // The current row is always shown.
        LONG top = static_cast<LONG>(Send(DTM_GETTOPROW));
        EXPECT_LE(top, c.to.row);
        EXPECT_LT(c.to.row, top + page);
    }
}

TEST_F(GridKeyboardTest, RefusedRowChangeMovesBack) {
    MakeSubModels(10);
    Start({3, 1});
    refuse = {DTN_ROWCHANGED};
    Key(VK_DOWN);
    EXPECT_EQ(Current(), (Pos{3, 1}));
    // Moving back is silent: no second DTN_ROWCHANGED, and no DTN_SELCHANGED since the selection
    // ends where it was.
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED}));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 3);

    // A parent that puts the cell back itself, on another column, keeps its choice.
    refuse.clear();
    onNote = [&](WORD code) {
        if (code == DTN_ROWCHANGED && Send(DTM_GETNOTIFYROW) == 3) {
            onNote = nullptr;
            Send(DTM_SETCURCELL, 0, 3);
            Send(DTM_REFUSE, 0, 1);
        }
    };
    Key(VK_DOWN);
    // The grid's own move back would give column 1, where the key was pressed; column 0 shows that
    // the parent's DTM_SETCURCELL stood.
    EXPECT_EQ(Current(), (Pos{3, 0}));
}

TEST_F(GridKeyboardTest, ShiftArrowsSelectSeveralRows) {
    MakeSubModels(10);
    Start({2, 0});
    Key(VK_DOWN, MK_SHIFT);
    Key(VK_DOWN, MK_SHIFT);
    EXPECT_TRUE(Send(DTM_HASMULTISEL));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 2);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED, DTN_SELCHANGED, DTN_ROWCHANGED, DTN_SELCHANGED}));
    // Without Shift the move drops the range 2 to 4 and selects just the row reached, 3.
    Key(VK_UP);
    EXPECT_FALSE(Send(DTM_HASMULTISEL));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 3);
}

TEST_F(GridKeyboardTest, DownPastTheLastRowAsksForANewRow) {
    MakeSubModels(3);
    Start({2, 1});
    refuse = {DTN_INSERTREQUEST};
    Key(VK_DOWN);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_INSERTREQUEST}));
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 3);

    refuse.clear();
    notes.clear();
    Key(VK_DOWN);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_INSERTREQUEST, DTN_ROWINSERTED}));
    // The request carries the current row, 2; the announcement carries the new row's number, 3.
    EXPECT_EQ(notes[0].row, 2);
    EXPECT_EQ(notes[1].row, 3);
    EXPECT_EQ(notes[1].current, 3) << "the new row is current when the parent hears of it";
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 4);
    // TextCell also checks that all 31 bytes come back, so the grid holds an empty row of its own
    // here; the parent's vector still ends at row 2.
    EXPECT_EQ(TextCell(0, 3), "");

    // Insert puts the new row at the current one.
    Start({1, 0});
    Key(VK_INSERT);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_INSERTREQUEST, DTN_ROWINSERTED}));
    EXPECT_EQ(notes[1].row, 1);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 5);
    EXPECT_EQ(TextCell(0, 1), "");
    EXPECT_EQ(TextCell(0, 2), "Model 1");
}

TEST_F(GridKeyboardTest, DeleteKeyDeletesTheSelectedRowsUnlessRefused) {
    MakeSubModels(8);
    Start({2, 0});
    Key(VK_DOWN, MK_SHIFT);
    Key(VK_DOWN, MK_SHIFT);  // rows 2, 3, 4
    notes.clear();
    refuse = {DTN_DELETEREQUEST};
    Key(VK_DELETE);
    // The selection is asked about once, not row by row, so one refusal keeps all three rows.
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_DELETEREQUEST}));
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 8);

    refuse.clear();
    notes.clear();
    Key(VK_DELETE);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_DELETEREQUEST, DTN_ROWDELETING, DTN_ROWDELETING,
                                          DTN_ROWDELETING, DTN_SELCHANGED}));
    // From the last up: each number is the row's own when the parent hears of it.
    EXPECT_EQ(notes[1].row, 4);
    EXPECT_EQ(notes[2].row, 3);
    EXPECT_EQ(notes[3].row, 2);
    EXPECT_EQ(Send(DTM_GETROWCOUNT), 5);
    // With 2, 3 and 4 gone, "Model 5" moves up three places to row 2.
    EXPECT_EQ(TextCell(0, 2), "Model 5");
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), Send(DTM_GETCURROW));
}

TEST_F(GridKeyboardTest, KeysThatAskTheParent) {
    MakeSubModels(5);
    struct Case {
        int vk;
        UINT modifiers;
        WORD code;
    } cases[] = {
        {VK_RETURN, 0, DTN_ROWCOMMIT},
        {'D', MK_CONTROL, DTN_DERIVE},
        {VK_F4, 0, DTN_CHOOSEVALUE},
    };
    for (const Case& c : cases) {
        Start({3, 1});
        Key(c.vk, c.modifiers);
        ASSERT_EQ(Codes(), (std::vector<WORD>{c.code})) << "key " << c.vk;
        EXPECT_EQ(notes[0].row, 3);
    }
    // A double-click on a row outside an edit (its first click makes the row current).
    Start({2, 0});
    RECT rc = CellRect(0, 3);
    automation::DoubleClick(grid, rc.left + 5, rc.top + 5);
    automation::PumpMessages();
    // The first click moves the row and the selection from 2 to 3; the second adds DTN_DERIVE for
    // the row now current.
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED, DTN_SELCHANGED, DTN_DERIVE}));
    EXPECT_EQ(notes[2].row, 3);
}

TEST_F(GridKeyboardTest, ClicksMoveAndSelect) {
    MakeSubModels(10);
    Start({0, 0});
    ClickCell(1, 4);
    EXPECT_EQ(Current(), (Pos{4, 1}));
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED, DTN_SELCHANGED}));
    EXPECT_EQ(GetFocus(), grid);

    // Shift extends from the row clicked before, giving 4 to 6; taking 4 out with Ctrl leaves 5 as
    // the first.
    ClickCell(1, 6, MK_SHIFT);
    EXPECT_TRUE(Send(DTM_HASMULTISEL));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 4);
    ClickCell(1, 4, MK_CONTROL);  // takes row 4 out
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 5);
    ClickCell(0, 8);
    EXPECT_FALSE(Send(DTM_HASMULTISEL));
    EXPECT_EQ(Send(DTM_GETFIRSTSEL), 8);

    // Clicks on the titles or below the rows change nothing.
    notes.clear();
    automation::Click(grid, 20, 5);
    RECT client;
    GetClientRect(grid, &client);
    // A new grid with two rows has free space at its foot, and it is made in the same size, so the
    // client rectangle measured before still serves.
    DestroyWindow(grid);
    MakeSubModels(2);
    Start({1, 0});
    automation::Click(grid, 20, client.bottom - 3);
    automation::PumpMessages();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(Current(), (Pos{1, 0}));
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, AnEmptyGridWithTheFocusShowsIt) {
    MakeSubModels(0);
    // With no rows the program leaves the state off; the grid still draws its focus.
    Send(DTM_STATE, DT_STATE_OFF);
    SetFocus(parent);
    // Paints what is pending before the colours are read; otherwise the picture could still show
    // the earlier state.
    UpdateWindow(grid);
    const auto unfocused = WindowPicture(grid).Colours(WindowPicture::Inside(grid, 2));
    SetFocus(grid);
    UpdateWindow(grid);
    EXPECT_NE(WindowPicture(grid).Colours(WindowPicture::Inside(grid, 2)), unfocused);
    SetFocus(parent);
    UpdateWindow(grid);
    EXPECT_EQ(WindowPicture(grid).Colours(WindowPicture::Inside(grid, 2)), unfocused) << "and only with it";
}

TEST_F(GridTest, DraggingATitlesEdgeSizesItsColumn) {
    MakeSubModels(3);
    RECT name = CellRect(0, 0), code = CellRect(1, 0);
    int edge = name.right;
    automation::MouseButton(grid, edge - 1, 8, WM_LBUTTONDOWN);
    automation::MouseMove(grid, edge + 30, 9);
    automation::MouseButton(grid, edge + 40, 9, WM_LBUTTONUP);
    automation::PumpMessages();
    // The press was at edge - 1 and the release at edge + 40, so the width grows by the 41 pixels
    // between them, not by 40.
    EXPECT_EQ(CellRect(0, 0).right, name.right + 41);
    EXPECT_EQ(CellRect(1, 0).left, code.left + 41);
    EXPECT_EQ(CellRect(1, 0).right - CellRect(1, 0).left, code.right - code.left);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Send(DTM_GETCURROW), 0) << "no click on a cell";
    EXPECT_TRUE(notes.empty());

    // Never narrower than a few pixels.
    edge = CellRect(0, 0).right;
    automation::MouseButton(grid, edge, 8, WM_LBUTTONDOWN);
    // Released at the far left without a move in between: the release alone sets the width, which
    // stops at 8.
    automation::MouseButton(grid, 0, 8, WM_LBUTTONUP);
    automation::PumpMessages();
    EXPECT_EQ(CellRect(0, 0).right, 8);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(GridTest, ColumnsWiderThanTheGridScrollSidewaysToTheCurrentOne) {
    // Built by hand instead of with MakeSubModels, which makes the grid in the default width; 130
    // pixels are too few for the five columns.
    rows.clear();
    for (int i = 0; i < 3; ++i)
        rows.push_back(RowBuffer({"Model", "M", "ann", false, static_cast<short>(i)}));
    MakeGrid("DICListSubm", 8, 8, 130, 120);
    Send(DTM_SETROWCOUNT, 0, 3);
    SetFocus(grid);
    RECT client;
    GetClientRect(grid, &client);
    Key(VK_END);
    RECT n = CellRect(4, 0);
    EXPECT_EQ(n.right, client.right) << "the last column shown whole at the right";
    EXPECT_GE(n.left, 0);
    // Clicks land on the columns where they are drawn.
    ClickCell(3, 1);
    EXPECT_EQ(Send(DTM_GETCURCOL), 3);
    Key(VK_HOME);
    EXPECT_EQ(CellRect(0, 0).left, 0);
}

}  // namespace
}  // namespace tq::test
