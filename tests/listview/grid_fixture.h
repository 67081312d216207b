// A parent window for the grid of the list-view library: it answers the grid's row requests
// from a vector of rows, writes down the notifications it gets, and refuses what a test asks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "listview/datatbl.h"
#include "platform/user/automation.h"
#include "platform/windows.h"

namespace tq::test {

// A row of the sub-model grids (DICListSubm): Name, Code, Author, P (check), N (16-bit).
struct SubModelRow {
    std::string name, code, author;
    bool p = false;
    short n = 0;
};

// Comes to 99 bytes, packed without padding: three texts of 30 characters and a terminator at 0,
// 31 and 62, a 4-byte check value at 93 and the 16-bit number at 97.
inline constexpr int kSubModelRowBytes = 31 * 3 + 4 + 2;

// Starts from a zeroed buffer and copies at most 30 bytes of each text, so a terminator always
// follows, even where a longer text is cut. The numbers go in with memcpy because offsets 93 and
// 97 are not aligned for their types.
inline std::string RowBuffer(const SubModelRow& r) {
    std::string b(kSubModelRowBytes, '\0');
    std::memcpy(b.data(), r.name.c_str(), std::min<std::size_t>(r.name.size(), 30));
    std::memcpy(b.data() + 31, r.code.c_str(), std::min<std::size_t>(r.code.size(), 30));
    std::memcpy(b.data() + 62, r.author.c_str(), std::min<std::size_t>(r.author.size(), 30));
    LONG p = r.p ? 1 : 0;
    std::memcpy(b.data() + 93, &p, 4);
    std::memcpy(b.data() + 97, &r.n, 2);
    return b;
}

// One notification as the parent saw it. The rows are read back from the grid while it is still
// notifying, so they show its state at that moment and not after the message is done.
struct Note {
    WORD code;
    LONG row;  // DTM_GETNOTIFYROW when it came
    LONG current;
};

class GridTest : public ::testing::Test {
protected:
    static constexpr int kGridId = 100;
    static constexpr const char* kParentClass = "GridTestParent";

    static void SetUpTestSuite() { library = LoadLibrary(TQ_DATATBL_LIBRARY); }
    static void TearDownTestSuite() {
        if (library)
            FreeLibrary(library);
        library = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the grid library did not load";
        automation::Reset();
        current = this;
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = kParentClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_BTNFACE + 1));
        RegisterClass(&wc);
        parent = CreateWindow(kParentClass, "Sub-models", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 460, 320,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // Goes before the pointer is cleared: destroying the parent takes the child grid with it,
        // and messages sent on the way still reach this test. The class can be unregistered only
        // once its windows are gone.
        if (IsWindow(parent))
            DestroyWindow(parent);
        UnregisterClass(kParentClass, nullptr);
        current = nullptr;
        automation::Reset();
    }

    // A grid of the given configuration, holding `count` rows made by `make`.
    HWND MakeGrid(const char* config, int x = 8, int y = 8, int width = 300, int height = 200) {
        grid = CreateWindow(TQ_DATATBL_CLASS, config, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, x, y,
                            width, height, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kGridId)),
                            nullptr, nullptr);
        return grid;
    }
    // Fills rows before the grid exists, so requests can be answered as soon as they come. Odd
    // rows are checked and row i has the number i + 1: row 3 is "Model 3", "M3", checked, 4. The
    // notes and requests of the set-up are dropped at the end, so a test sees what it causes
    // itself.
    HWND MakeSubModels(int count) {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.push_back(RowBuffer({"Model " + std::to_string(i), "M" + std::to_string(i), "ann",
                                      i % 2 == 1, static_cast<short>(i + 1)}));
        MakeGrid("DICListSubm");
        Send(DTM_SETROWCOUNT, 0, count);
        automation::PumpMessages();
        notes.clear();
        requested.clear();
        return grid;
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(grid, msg, w, l); }
    std::vector<WORD> Codes() const {
        std::vector<WORD> out;
        for (const Note& n : notes)
            out.push_back(n.code);
        return out;
    }
    // The access cell's bytes.
    std::string Cell(int column, LONG row, int length) {
        // Moves the grid's access cell and leaves it there; a test that relies on that cell must
        // set it again afterwards.
        Send(DTM_SETACCESS, column, row);
        std::string out(static_cast<std::size_t>(length), '\0');
        EXPECT_EQ(Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(out.data())), length);
        return out;
    }
    std::string TextCell(int column, LONG row) {
        std::string bytes = Cell(column, row, 31);
        return bytes.c_str();
    }
    RECT CellRect(int column, LONG row) {
        // The row goes in through the rectangle's top; the cell's rectangle comes back in the same
        // structure.
        RECT rc{0, row, 0, 0};
        EXPECT_TRUE(Send(DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }
    void Key(int vk, UINT modifiers = 0) {
        automation::PressKey(vk, modifiers);
        automation::PumpMessages();
    }
    void ClickCell(int column, LONG row, UINT keys = 0) {
        RECT rc = CellRect(column, row);
        int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
        // The keys stay down until the queue has been pumped, so the grid finds them pressed
        // whenever it handles the click.
        if (keys & MK_SHIFT)
            automation::SetKeyDown(VK_SHIFT, true);
        if (keys & MK_CONTROL)
            automation::SetKeyDown(VK_CONTROL, true);
        automation::Click(grid, x, y);
        automation::PumpMessages();
        automation::ResetKeyboard();
    }

    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        GridTest* t = current;
        if (!t)
            return DefWindowProc(hwnd, msg, wParam, lParam);
        if (msg >= DTR_ROW && msg <= DTR_PERCENT) {
            auto* request = reinterpret_cast<DataTblRowRequest*>(lParam);
            t->requested.push_back(request->row);
            // Runs before the bounds check, so a callback that shrinks rows changes the answer to
            // this very request.
            if (t->onRequest)
                t->onRequest(request->row);
            if (msg == DTR_ROW && request->row >= 0 && request->row < static_cast<LONG>(t->rows.size())) {
                const std::string& row = t->rows[static_cast<std::size_t>(request->row)];
                std::memcpy(request->buffer, row.data(), row.size());
                request->result = 0;
            } else {
                request->result = DT_ROW_PAST_END;
            }
            return 0;
        }
        // The null test keeps a command without a control, whose lParam is 0, from matching a grid
        // not yet made.
        if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == t->grid && t->grid) {
            WORD code = HIWORD(wParam);
            EXPECT_EQ(LOWORD(wParam), kGridId);
            t->notes.push_back(Note{code, static_cast<LONG>(SendMessage(t->grid, DTM_GETNOTIFYROW, 0, 0)),
                                    static_cast<LONG>(SendMessage(t->grid, DTM_GETCURROW, 0, 0))});
            if (t->onNote)
                t->onNote(code);
            if (t->refuse.count(code))
                SendMessage(t->grid, DTM_REFUSE, 0, 1);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }

    static inline HMODULE library = nullptr;
    static inline GridTest* current = nullptr;
    HWND parent = nullptr;
    HWND grid = nullptr;
    // Source for DTR_ROW. Inserts and deletes in the grid do not change it, so after them its
    // indexes need not match the grid's rows.
    std::vector<std::string> rows;
    std::vector<LONG> requested;
    std::vector<Note> notes;
    std::set<WORD> refuse;
    std::function<void(WORD)> onNote;
    std::function<void(LONG)> onRequest;
};

}  // namespace tq::test
