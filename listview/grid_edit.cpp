// Cell values as text, and editing cells in place through a child edit or combo box.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "listview/grid.h"

namespace tq::datatbl {
namespace {

// The control id is how EditorText and EditorMessage tell the combo box from the plain edit, so
// the two ids must differ.
constexpr int kEditId = 1;
constexpr int kComboId = 2;
// Added to the cell's height when the combo box is placed, because the window height given to a
// drop-down combo box includes its list.
constexpr int kComboListHeight = 120;

// The window procedures that MakeEditor replaced, one for each control class and shared by all
// grids. EditorMessage hands them whatever it does not handle itself.
WNDPROC baseEditProc = nullptr;
WNDPROC baseComboProc = nullptr;

char UpperAnsi(char ch) {
    auto c = static_cast<unsigned char>(ch);
    // The accented small letters lie 0x20 above their capitals, as in ASCII: 0xE9 becomes 0xC9.
    // 0xF7 is the division sign in the middle of that range and must stay as it is.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char>(c - 0x20);
    // These letters have capitals at other distances, so each is mapped by hand; 0x9A goes down by
    // 0x10, 0xFF by 0x60.
    switch (c) {
        case 0x9A:
            return static_cast<char>(0x8A);
        case 0x9C:
            return static_cast<char>(0x8C);
        case 0x9E:
            return static_cast<char>(0x8E);
        case 0xFF:
            return static_cast<char>(0x9F);
        default:
            return ch;
    }
}

// Takes blanks and tabs off both ends. Text of blanks alone comes back empty, which CellBytes then
// stores as zero in a numeric column.
std::string Trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int EditLimit(const Column& column) {
    switch (column.kind) {
        case ColumnKind::Number:
            // Room for the longest value with its sign: "-32768" has 6 characters, "-2147483648"
            // has 11. The limit does not check the range; CellBytes does.
            return column.length == 2 ? 6 : 11;
        case ColumnKind::Float:
            return 24;
        case ColumnKind::Character:
            return 1;
        default:
            // One byte of the cell is kept for the terminator, so a column of 16 bytes takes 15
            // characters.
            return column.length - 1;
    }
}

// Judges one character without its position: "1-2" can be typed and is turned down only by
// CellBytes. Backspace must pass because it reaches the edit control as a character too.
bool AllowedInNumber(const Column& column, char ch) {
    if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '\b')
        return true;
    return column.kind == ColumnKind::Float && (ch == '.' || ch == 'e' || ch == 'E');
}

std::string EditorText(HWND editor) {
    if (GetDlgCtrlID(editor) == kComboId) {
        LRESULT item = SendMessage(editor, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL answers a negative value when no item is chosen; the cell's text is then
        // empty.
        if (item < 0)
            return {};
        // One extra byte takes the terminator that CB_GETLBTEXT writes. The lower bound of 0 keeps
        // an error answer from turning into a huge size.
        std::string text(
            static_cast<std::size_t>(std::max<LRESULT>(0, SendMessage(editor, CB_GETLBTEXTLEN, item, 0))) + 1,
            '\0');
        SendMessage(editor, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    std::string text(static_cast<std::size_t>(GetWindowTextLength(editor)) + 1, '\0');
    GetWindowText(editor, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Whether focus going to `to` stays within the editor (a combo box's own parts).
bool InsideEditor(HWND editor, HWND to) {
    // A null `to`, when no window of this thread gets the focus, counts as leaving the editor.
    return to && (to == editor || IsChild(editor, to) || GetParent(to) == editor ||
                  GetWindow(to, GW_OWNER) == editor);
}

LRESULT EditorMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool combo = GetDlgCtrlID(hwnd) == kComboId;
    WNDPROC base = combo ? baseComboProc : baseEditProc;
    // Held for the whole message: ending the edit notifies the parent, which may destroy the grid
    // while this code still uses it.
    GridHold hold = GridOf(GetParent(hwnd));
    // An editor that is not the active one behaves as a plain control. EndEdit clears g.editor
    // before it hides the window, so the focus loss caused by hiding comes through here and does
    // not end the edit again.
    if (!hold || hold->editor != hwnd || !base)
        return base ? CallWindowProc(base, hwnd, msg, wParam, lParam)
                    : DefWindowProc(hwnd, msg, wParam, lParam);
    Grid& g = *hold;
    switch (msg) {
        case WM_GETDLGCODE:
            // Without this a dialog would take Tab, Enter and Escape for its own navigation before
            // the editor saw them.
            return CallWindowProc(base, hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN: {
            const bool dropped = combo && SendMessage(hwnd, CB_GETDROPPEDSTATE, 0, 0);
            switch (wParam) {
                case VK_RETURN:
                    // While the list is open, Enter and Escape belong to the combo box, and the
                    // edit goes on.
                    if (dropped)
                        break;
                    EndEdit(g, true);
                    return 0;
                case VK_ESCAPE:
                    if (dropped)
                        break;
                    EndEdit(g, false);
                    return 0;
                // These keys store the value and move on. In a closed choice list that holds for
                // Tab and the page keys, while an open list keeps all but Tab.
                case VK_TAB:
                case VK_UP:
                case VK_DOWN:
                case VK_PRIOR:
                case VK_NEXT:
                    // A closed choice list moves through its items with the arrows.
                    if (combo && wParam != VK_TAB && (dropped || wParam == VK_UP || wParam == VK_DOWN))
                        break;
                    // The grid gets the same key once the edit is over and moves the current cell
                    // as it would outside an edit. If the value is refused, the key is dropped and
                    // the editor stays.
                    if (EndEdit(g, true) && !g.destroyed)
                        SendMessage(g.hwnd, WM_KEYDOWN, wParam, lParam);
                    return 0;
                default:
                    break;
            }
            break;
        }
        case WM_CHAR: {
            char ch = static_cast<char>(wParam);
            // The characters belonging to Enter, Escape and Tab, whose work is done at WM_KEYDOWN.
            // They are no cell text and must not reach the control.
            if (ch == '\r' || ch == '\x1b' || ch == '\t')
                return 0;
            const Column& column = g.config.columns[static_cast<std::size_t>(g.editColumn)];
            if (!combo && (column.kind == ColumnKind::Number || column.kind == ColumnKind::Float) &&
                !AllowedInNumber(column, ch)) {
                MessageBeep(MB_OK);
                return 0;
            }
            break;
        }
        case WM_KILLFOCUS: {
            // The control finishes its own focus handling first, as EndEdit hides it. The edit may
            // have ended during that call, so g.editor is compared again afterwards.
            LRESULT r = CallWindowProc(base, hwnd, msg, wParam, lParam);
            if (!InsideEditor(hwnd, reinterpret_cast<HWND>(wParam)) && g.editor == hwnd && !g.destroyed)
                EndEdit(g, true, true);
            return r;
        }
        default:
            break;
    }
    return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return EditorMessage(hwnd, msg, wParam, lParam);
}

// Creates a hidden child at a dummy size; StartEdit places and shows it. The window procedure is
// replaced here so that the editing keys reach EditorMessage.
HWND MakeEditor(Grid& g, const char* className, DWORD style, int id) {
    HWND editor = CreateWindow(className, "", WS_CHILD | style, 0, 0, 10, 10, g.hwnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (!editor)
        return nullptr;
    auto old = reinterpret_cast<WNDPROC>(
        SetWindowLong(editor, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorProc)));
    (id == kComboId ? baseComboProc : baseEditProc) = old;
    if (g.font)
        SendMessage(editor, WM_SETFONT, reinterpret_cast<WPARAM>(g.font), FALSE);
    return editor;
}

}  // namespace

// Looks at the column only. Check columns pass too, so StartEdit and ToggleCheck test the kind
// themselves.
bool Editable(const Grid& g, int column) {
    return g.configured && column >= 0 && column < static_cast<int>(g.config.columns.size()) &&
           !g.config.columns[static_cast<std::size_t>(column)].readOnly;
}

// `row` must be a full row buffer, since the column's offset is used without a check against its
// size.
std::string CellText(const Grid&, const Column& column, const std::string& row) {
    const char* cell = row.data() + column.offset;
    char text[40];
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::Choice:
            // A text that fills its cell may lack a terminator, so the read stops at the column's
            // length.
            return std::string(cell, strnlen(cell, static_cast<std::size_t>(column.length)));
        case ColumnKind::Number:
            if (column.length == 2) {
                SHORT value;
                // Copied rather than read through a pointer, because the column's offset need not
                // suit the alignment of the type.
                std::memcpy(&value, cell, sizeof value);
                std::snprintf(text, sizeof text, "%d", value);
            } else {
                LONG value;
                std::memcpy(&value, cell, sizeof value);
                std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
            }
            return text;
        case ColumnKind::Float: {
            float value;
            std::memcpy(&value, cell, sizeof value);
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
            return text;
        }
        case ColumnKind::Check: {
            LONG value;
            std::memcpy(&value, cell, sizeof value);
            return value ? "1" : "0";
        }
        case ColumnKind::Character:
            return *cell ? std::string(1, *cell) : std::string();
    }
    return {};
}

// On success `bytes` has exactly the column's length, so EndEdit can compare and copy the cell as
// a whole.
bool CellBytes(const Column& column, const std::string& typed, std::string& bytes) {
    bytes.assign(static_cast<std::size_t>(column.length), '\0');
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::Choice: {
            std::size_t n = std::min(typed.size(), static_cast<std::size_t>(column.length - 1));
            for (std::size_t i = 0; i < n; ++i)
                bytes[i] = column.upper ? UpperAnsi(typed[i]) : typed[i];
            // Cutting and refilling leaves only zeros behind the text: "ab", a terminator and "cd"
            // in 6 bytes become "ab" and four zeros. Leftovers would make EndEdit see a change
            // where the text is the same.
            bytes.resize(std::strlen(bytes.c_str()));  // nothing after an embedded terminator
            bytes.resize(static_cast<std::size_t>(column.length), '\0');
            return true;
        }
        case ColumnKind::Number: {
            std::string text = Trimmed(typed);
            long value = 0;
            if (!text.empty()) {
                char* end = nullptr;
                errno = 0;
                value = std::strtol(text.c_str(), &end, 10);
                // `*end` catches anything behind the number, such as "12x", and errno a number too
                // large for long. Blank text skips the parsing and counts as 0.
                if (errno || *end)
                    return false;
            }
            // A value can fit long but not the cell: 40000 is refused in a 2-byte column.
            if (column.length == 2) {
                if (value < -32768 || value > 32767)
                    return false;
                auto v = static_cast<SHORT>(value);
                std::memcpy(bytes.data(), &v, sizeof v);
            } else {
                // Matters where long is wider than 32 bits; otherwise strtol has already reported
                // the overflow through errno.
                if (value < -2147483647L - 1 || value > 2147483647L)
                    return false;
                auto v = static_cast<LONG>(value);
                std::memcpy(bytes.data(), &v, sizeof v);
            }
            return true;
        }
        case ColumnKind::Float: {
            std::string text = Trimmed(typed);
            float value = 0;
            if (!text.empty()) {
                char* end = nullptr;
                errno = 0;
                value = std::strtof(text.c_str(), &end);
                if (errno || *end)
                    return false;
            }
            std::memcpy(bytes.data(), &value, sizeof value);
            return true;
        }
        case ColumnKind::Check: {
            std::string text = Trimmed(typed);
            // Whatever is neither blank nor exactly "0" ticks the mark, so "00" gives 1.
            LONG value = !text.empty() && text != "0";
            std::memcpy(bytes.data(), &value, sizeof value);
            return true;
        }
        case ColumnKind::Character:
            bytes[0] = typed.empty() ? '\0' : typed[0];
            return true;
    }
    return false;
}

void CreateEditors(Grid& g) {
    g.edit = MakeEditor(g, "EDIT", ES_AUTOHSCROLL, kEditId);
    g.combo = MakeEditor(g, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, kComboId);
}

// Asks the parent, brings the cell into view, fills the editor for the column's kind and gives it
// the focus. Notifying, loading the row and moving the focus can all run other code, so the grid's
// state is checked again after each.
bool StartEdit(Grid& g, const char* typed, bool dropDown) {
    // A running edit counts as success and keeps its text; `typed` is not applied to it.
    if (g.editor)
        return true;
    const int column = g.currentColumn;
    if (!g.stateOn || g.current == DT_NOROW || !Editable(g, column) || !g.edit || !g.combo)
        return false;
    const Column& c = g.config.columns[static_cast<std::size_t>(column)];
    // A check mark has no editor; ToggleCheck changes it directly.
    if (c.kind == ColumnKind::Check)
        return false;
    g.notifyRow = g.current;
    g.editedColumn = column;
    bool refused = Notify(g, DTN_EDITSTARTING);
    if (g.destroyed)
        return false;
    // The parent refuses an edit by turning the state off; the grid is then usable again.
    if (!g.stateOn) {
        g.stateOn = true;
        UpdateScrollBar(g);
        Invalidate(g);
        return false;
    }
    // The parent may have moved the current cell while it was notified; the edit must not start in
    // a cell it was not asked about.
    if (refused || g.current == DT_NOROW || g.currentColumn != column)
        return false;
    // Scrolling comes before CellRect so that the editor is placed where the cell ends up.
    EnsureVisible(g, g.current);
    EnsureColumnVisible(g, column);
    const std::string* row = HeldRow(g, g.current);
    if (g.destroyed || g.current == DT_NOROW)
        return false;
    // Without a row from the parent the edit starts empty, and EndEdit creates the row when a
    // changed value is stored.
    std::string value = row ? CellText(g, c, *row) : std::string();
    RECT rc{};
    if (!CellRect(g, column, g.current, rc))
        return false;
    // Kept apart from the current cell, so that EndEdit stores where the edit began even if the
    // current cell has moved since.
    g.editRow = g.current;
    g.editColumn = column;
    if (c.kind == ColumnKind::Choice) {
        SendMessage(g.combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& choice : c.choices)
            SendMessage(g.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
        LRESULT item = SendMessage(g.combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.c_str()));
        // A typed character picks the first choice that starts with it, whatever its case; without
        // a match the cell's own value stays chosen.
        if (typed) {
            LRESULT match =
                SendMessage(g.combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed));
            if (match >= 0)
                item = match;
        }
        SendMessage(g.combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        MoveWindow(g.combo, rc.left + 1, rc.top + 1, rc.right - rc.left - 2,
                   rc.bottom - rc.top - 2 + kComboListHeight, TRUE);
        g.editor = g.combo;
    } else {
        SendMessage(g.edit, EM_LIMITTEXT, static_cast<WPARAM>(EditLimit(c)), 0);
        LONG_PTR style = GetWindowLong(g.edit, GWL_STYLE);
        // One edit control serves all columns, so the style must be cleared as well as set.
        // CellBytes raises the letters once more when storing.
        SetWindowLong(g.edit, GWL_STYLE,
                      c.upper ? (style | ES_UPPERCASE) : (style & ~static_cast<LONG_PTR>(ES_UPPERCASE)));
        SetWindowText(g.edit, typed ? typed : value.c_str());
        MoveWindow(g.edit, rc.left + 2, rc.top + 2, rc.right - rc.left - 4, rc.bottom - rc.top - 4, TRUE);
        g.editor = g.edit;
    }
    // Taking the focus can end this edit or destroy the grid, so the handle is remembered and
    // compared afterwards.
    HWND editor = g.editor;
    ShowWindow(editor, SW_SHOW);
    SetFocus(editor);
    if (g.destroyed || g.editor != editor)
        return false;
    if (editor == g.edit) {
        int end = GetWindowTextLength(editor);
        // After a typed character the caret goes behind it, so the next one is appended. Otherwise
        // the whole value is selected and typing replaces it.
        SendMessage(editor, EM_SETSEL, typed ? end : 0, typed ? end : -1);
    } else if (dropDown) {
        SendMessage(editor, CB_SHOWDROPDOWN, TRUE, 0);
    }
    InvalidateRow(g, g.current);
    return true;
}

// True means that no edit holds the caller back, not that a value was stored: a cancelled edit and
// a forced one with a bad value return true as well.
bool EndEdit(Grid& g, bool commit, bool force) {
    if (!g.editor || g.ending)
        return true;
    HWND editor = g.editor;
    const Column& c = g.config.columns[static_cast<std::size_t>(g.editColumn)];
    std::string bytes;
    // The text is read and converted while the editor is still shown, so a refused value leaves it
    // open for correction. A forced end drops the value instead.
    if (commit && !CellBytes(c, EditorText(editor), bytes)) {
        if (!force) {
            MessageBeep(MB_ICONEXCLAMATION);
            return false;
        }
        commit = false;
    }
    // Hiding the editor and moving the focus send messages; the flag turns a nested EndEdit into a
    // no-op until they are done.
    g.ending = true;
    HWND focus = GetFocus();
    bool hadFocus = focus && (focus == editor || IsChild(editor, focus));
    g.editor = nullptr;
    if (editor == g.combo)
        SendMessage(editor, CB_SHOWDROPDOWN, FALSE, 0);
    ShowWindow(editor, SW_HIDE);
    // The grid takes the focus only if the editor had it. When the user has gone to another
    // window, the focus must stay there.
    if (hadFocus && !g.destroyed)
        SetFocus(g.hwnd);
    g.ending = false;
    if (g.destroyed)
        return true;
    const LONG row = g.editRow;
    bool changed = false;
    // The row is checked against the present count, since rows may have been removed while the
    // edit ran.
    if (commit && row >= 0 && row < RowCount(g)) {
        std::string& data = g.rows[static_cast<std::size_t>(row)].data;
        // A row that is not held gets a zeroed buffer, so that the cell's bytes have a place.
        if (data.empty())
            data.assign(static_cast<std::size_t>(g.config.rowBytes), '\0');
        // Only a real difference is stored and notified; typing the same value again ends the edit
        // silently.
        changed = std::memcmp(data.data() + c.offset, bytes.data(), bytes.size()) != 0;
        if (changed)
            std::memcpy(data.data() + c.offset, bytes.data(), bytes.size());
    }
    InvalidateRow(g, row);
    if (changed) {
        g.notifyRow = row;
        g.editedColumn = g.editColumn;
        Notify(g, DTN_EDITENDED);
        // The first notification may have destroyed the window, in which case the second must not
        // be sent.
        if (!g.destroyed)
            Notify(g, DTN_EDITDONE);
    }
    return true;
}

// Changes a check mark without an editor but with the notifications of an edit, so the parent can
// refuse it beforehand and learns of it afterwards.
void ToggleCheck(Grid& g) {
    const int column = g.currentColumn;
    if (!g.stateOn || g.current == DT_NOROW || !Editable(g, column) ||
        g.config.columns[static_cast<std::size_t>(column)].kind != ColumnKind::Check)
        return;
    g.notifyRow = g.current;
    g.editedColumn = column;
    bool refused = Notify(g, DTN_EDITSTARTING);
    if (g.destroyed)
        return;
    // As in StartEdit, a state turned off by the parent means refusal, and the grid is switched on
    // again.
    if (!g.stateOn) {
        g.stateOn = true;
        UpdateScrollBar(g);
        Invalidate(g);
        return;
    }
    if (refused || g.current == DT_NOROW)
        return;
    const LONG row = g.current;
    // Called so that the parent can supply the row before its bytes are changed. That may move the
    // current row or destroy the grid, hence the check below.
    HeldRow(g, row);
    if (g.destroyed || row != g.current)
        return;
    std::string& data = g.rows[static_cast<std::size_t>(row)].data;
    if (data.empty())
        data.assign(static_cast<std::size_t>(g.config.rowBytes), '\0');
    const Column& c = g.config.columns[static_cast<std::size_t>(column)];
    LONG value;
    std::memcpy(&value, data.data() + c.offset, sizeof value);
    // Any non-zero value counts as ticked: 5 becomes 0, and 0 becomes 1.
    value = value ? 0 : 1;
    std::memcpy(data.data() + c.offset, &value, sizeof value);
    InvalidateRow(g, row);
    // Set again because the parent's handling of the earlier calls may have changed these fields.
    g.notifyRow = row;
    g.editedColumn = column;
    Notify(g, DTN_EDITENDED);
    if (!g.destroyed)
        Notify(g, DTN_EDITDONE);
}

}  // namespace tq::datatbl
