// Inner state of one grid window, shared by the library's files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "listview/datatbl.h"
#include "listview/datatbl_config.h"
#include "platform/user/controls/control_state.h"
#include "platform/windows.h"

namespace tq::datatbl {

struct RowSlot {
    std::string data;  // the row buffer; empty while the row is not held
    bool selected = false;
};

struct Grid : controls::KeptState {
    HWND hwnd = nullptr;
    Config config;
    bool configured = false;
    std::vector<RowSlot> rows;
    LONG top = 0;
    int scrollX = 0;  // pixels of the columns scrolled out on the left
    LONG current = DT_NOROW;
    int currentColumn = 0;
    LONG anchor = 0;  // where a Shift selection starts
    int accessColumn = 0;
    LONG accessRow = 0;
    LONG notifyRow = DT_NOROW;
    int editedColumn = 0;
    bool stateOn = true;
    bool refused = false;
    HFONT ownFont = nullptr;
    HFONT font = nullptr;
    int rowHeight = 18;
    std::vector<char> requestBuffer = std::vector<char>(kDataTblMaxRowBytes);
    // In-place editing
    HWND edit = nullptr;
    HWND combo = nullptr;
    HWND editor = nullptr;  // the one shown, null when no edit runs
    LONG editRow = DT_NOROW;
    int editColumn = 0;
    bool ending = false;
    // A column whose width the user drags, -1 when none
    int sizing = -1;
    int sizingFromX = 0;
    int sizingFromWidth = 0;
};

// The grid's state, held for as long as the caller works on it: a notification may destroy
// the window, and `destroyed` then says so.
using GridHold = controls::StateHold<Grid>;
GridHold GridOf(HWND hwnd);
// The program's DTM_* messages.
LRESULT GridMessage(Grid& g, UINT msg, WPARAM wParam, LPARAM lParam);
// The program's font for the grid and its editors, raised to a legible height.
void SetFont(Grid& g, const LOGFONT* requested);
LRESULT CALLBACK GridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

inline int ColumnCount(const Grid& g) {
    return static_cast<int>(g.config.columns.size());
}
inline bool Pressed(int vk) {
    return GetKeyState(vk) < 0;
}

// Rows
LONG RowCount(const Grid& g);
inline bool Valid(const Grid& g, LONG row) {
    return row >= 0 && row < RowCount(g);
}
// The row's buffer, asked of the parent when not held; null when the parent has none.
const std::string* HeldRow(Grid& g, LONG row);
std::string CellText(const Grid& g, const Column& column, const std::string& row);
// Text typed into a cell, as its row-buffer bytes; false when it is no value of the column.
bool CellBytes(const Column& column, const std::string& text, std::string& bytes);
// Sends a notification; true when the parent refused it.
bool Notify(Grid& g, WORD code);
void InsertSlot(Grid& g, LONG at, std::string data);
// Drops a row; an edit of it ends unstored.
void EraseSlot(Grid& g, LONG row);
void StoreCell(const Column& column, std::string& row, const char* value);
// A row buffer of the grid's size from `buffer`, zeroed when null.
std::string RowFrom(const Grid& g, const char* buffer);
// The row DT_ACCESSROW, DT_CURRENTROW or DT_NEXTSELECTED names.
LONG RowOf(const Grid& g, WPARAM which);
// Insert or Down past the last row: asks the parent, then adds an empty row.
void UserInsert(Grid& g, bool atEnd);
// Delete: asks the parent, then deletes the selected rows from the last up.
void UserDelete(Grid& g);

// Current cell and selection
LONG FirstSelected(const Grid& g);
LONG SelectedCount(const Grid& g);
bool SelectRange(Grid& g, LONG from, LONG to);
enum class SelectMode { Single, Extend, Toggle };
bool MoveTo(Grid& g, LONG row, int column, SelectMode mode, bool byUser = true);
bool TabTarget(const Grid& g, bool back, LONG& row, int& column);
void MoveRows(Grid& g, LONG by);

// Input
// True when the key was the grid's.
bool KeyDown(Grid& g, int vk);
void Typed(Grid& g, char ch);
bool HitTest(const Grid& g, int x, int y, LONG& row, int& column);
int DividerAt(const Grid& g, int x, int y);
void SizeColumn(Grid& g, int x);
void Click(Grid& g, int x, int y, WPARAM keys);
void VScroll(Grid& g, WPARAM wParam);

// Geometry
int VisibleRows(const Grid& g);  // whole rows only, at least 1
bool CellRect(const Grid& g, int column, LONG row, RECT& rect);
void ClampTop(Grid& g);
// Scrolls so that `top` is the first row shown; an edit running is stored first.
void ScrollTo(Grid& g, LONG top);
void UpdateScrollBar(Grid& g);
void EnsureVisible(Grid& g, LONG row);
void EnsureColumnVisible(Grid& g, int column);
void Invalidate(Grid& g);
void InvalidateRow(Grid& g, LONG row);

// Drawing
void Paint(Grid& g);
int TextHeight(Grid& g);

// Editing
void CreateEditors(Grid& g);
// Starts editing the current cell; `typed` replaces the value, `dropDown` opens a choice list.
bool StartEdit(Grid& g, const char* typed, bool dropDown);
// Ends the edit: commit stores a changed value and notifies; false when the typed text is no
// value of the column (the edit then goes on, unless it was forced to end).
bool EndEdit(Grid& g, bool commit, bool force = false);
void ToggleCheck(Grid& g);
bool Editable(const Grid& g, int column);

}  // namespace tq::datatbl
