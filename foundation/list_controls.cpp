/*
 * Wraps list box and combo box messages in calls addressed by dialog and control id. Calls go
 * through Send, which turns a missing control into an ordinary error result, and shared helpers
 * take a table of message numbers so that one body serves both kinds of control. The list box
 * count and selection calls first check for a grid and use its own calls instead. The move
 * functions at the end build on that count and selection, so they work on grids as well.
 */
#include "foundation/list_controls.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_grid.h"
#include "listview/datatbl.h"
#include "platform/kernel/text.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace {

HWND Item(HWND dialog, int id) {
    return dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
}

// A missing dialog or control answers LB_ERR (-1), the same value as CB_ERR, so callers need only
// one test for a negative result.
LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND item = Item(dialog, id);
    return item != nullptr ? SendMessage(item, msg, wParam, lParam) : LB_ERR;
}

bool IsGrid(HWND dialog, int id) {
    return IsGridControl(dialog, id) != 0;
}

int GridCurrentRow(HWND dialog, int id) {
    const int row = GetGridCurrentRow(dialog, id);
    return row < 0 ? -1 : row;
}

// The messages that have a list box and a combo box form. A helper must be given the table
// matching the control, since the numbers differ between the two classes.
struct ListMessages {
    UINT getCount, getTextLen, getText, getCurSel, setCurSel, add, insert;
};
const ListMessages kList{LB_GETCOUNT,  LB_GETTEXTLEN, LB_GETTEXT,     LB_GETCURSEL,
                         LB_SETCURSEL, LB_ADDSTRING,  LB_INSERTSTRING};
const ListMessages kCombo{CB_GETCOUNT,  CB_GETLBTEXTLEN, CB_GETLBTEXT,   CB_GETCURSEL,
                          CB_SETCURSEL, CB_ADDSTRING,    CB_INSERTSTRING};

// Copies an item only if it fits whole: maxLength leaves out the NUL, so with maxLength 9 the
// buffer needs 10 bytes, and a 10-character item answers 0 with the buffer untouched. An empty
// item is a success.
int ItemText(HWND dialog, int id, int index, LPSTR buffer, int maxLength, const ListMessages& m, int count) {
    if (buffer == nullptr || maxLength <= 0 || index < 0 || index >= count)
        return 0;
    // The length is asked first because the get-text message takes no buffer size and would write
    // past the end for a longer item.
    const LRESULT length = Send(dialog, id, m.getTextLen, static_cast<WPARAM>(index));
    if (length < 0 || length > maxLength)
        return 0;
    return Send(dialog, id, m.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)) >= 0 ? 1
                                                                                                          : 0;
}

int SetCurSel(HWND dialog, int id, int index, const ListMessages& m) {
    // Remembered beforehand, because a failed set clears the selection. Index -1 also answers
    // LB_ERR, so it puts the former selection back and gives 0 rather than clearing it.
    const LRESULT former = Send(dialog, id, m.getCurSel);
    if (Send(dialog, id, m.setCurSel, static_cast<WPARAM>(index)) != LB_ERR)
        return 1;
    if (former >= 0)
        Send(dialog, id, m.setCurSel, static_cast<WPARAM>(former));
    return 0;
}

// Compares whole texts, case included. Items longer than maxLength are passed over, so with
// maxLength 3 an item "abcd" is never found. A missing control counts -1 and the loop does not
// run.
int ContainsText(HWND dialog, int id, LPCSTR text, int maxLength, const ListMessages& m) {
    if (text == nullptr || maxLength < 0)
        return 0;
    const int count = static_cast<int>(Send(dialog, id, m.getCount));
    std::string item(static_cast<size_t>(maxLength) + 1, '\0');
    for (int i = 0; i < count; ++i) {
        if (ItemText(dialog, id, i, item.data(), maxLength, m, count) && std::strcmp(item.c_str(), text) == 0)
            return 1;
    }
    return 0;
}

// Deletes the item and inserts a new one, so item data attached to the old one is not carried
// over. Replacing the last of three items works too: after the deletion, index 2 equals the count
// and the insertion appends.
int ReplaceString(HWND dialog, int id, int index, LPCSTR text, bool redrawAfter) {
    if (text == nullptr || index < 0 || index >= ListBoxGetCount(dialog, id))
        return 0;
    // Drawing is off during the deletion so that the shortened list is not shown; it comes back
    // before the insertion, which then paints the result. In the other variant the caller must
    // send WM_SETREDRAW with TRUE after its batch.
    Send(dialog, id, WM_SETREDRAW, FALSE);
    Send(dialog, id, LB_DELETESTRING, static_cast<WPARAM>(index));
    if (redrawAfter)
        Send(dialog, id, WM_SETREDRAW, TRUE);
    // Inserted at the index, not sorted: the item keeps its place even in a sorted list.
    Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return 1;
}

int SelText(HWND dialog, int id, LPSTR buffer, int maxLength, bool combo) {
    if (buffer == nullptr)
        return 0;
    // Emptied first, so no selection or a text that is too long leaves an empty string. The buffer
    // therefore needs at least one byte even when maxLength is 0.
    buffer[0] = '\0';
    const int sel = combo ? ComboGetCurSel(dialog, id) : ListBoxGetCurSel(dialog, id);
    if (sel < 0)
        return 0;
    return combo ? ComboGetItemText(dialog, id, sel, buffer, maxLength)
                 : ListBoxGetItemText(dialog, id, sel, buffer, maxLength);
}

}  // namespace

void ListBoxAddString(HWND dialog, int id, LPCSTR text) {
    if (text != nullptr)
        Send(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Unlike adding, this ignores the list's sort order; index -1 appends at the end.
void ListBoxInsertString(HWND dialog, int id, int index, LPCSTR text) {
    if (text != nullptr)
        Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

int ListBoxGetItemText(HWND dialog, int id, int index, LPSTR buffer, int maxLength) {
    return ItemText(dialog, id, index, buffer, maxLength, kList, ListBoxGetCount(dialog, id));
}

int ListBoxReplaceString(HWND dialog, int id, int index, LPCSTR text) {
    return ReplaceString(dialog, id, index, text, true);
}

int ListBoxReplaceStringNoRedraw(HWND dialog, int id, int index, LPCSTR text) {
    return ReplaceString(dialog, id, index, text, false);
}

int ListBoxReplaceSelText(HWND dialog, int id, LPCSTR text) {
    const int sel = ListBoxGetCurSel(dialog, id);
    return sel < 0 ? 0 : ListBoxReplaceString(dialog, id, sel, text);
}

int ListBoxGetCount(HWND dialog, int id) {
    // A grid has its own row count message, so it must be recognised before any list box message
    // is sent.
    if (IsGrid(dialog, id))
        return std::max(0, static_cast<int>(Send(dialog, id, DTM_GETROWCOUNT)));
    const LRESULT n = Send(dialog, id, LB_GETCOUNT);
    return n < 0 ? 0 : static_cast<int>(n);
}

int ListBoxGetCurSel(HWND dialog, int id) {
    if (IsGrid(dialog, id))
        return GridCurrentRow(dialog, id);
    const LRESULT sel = Send(dialog, id, LB_GETCURSEL);
    return sel < 0 ? -1 : static_cast<int>(sel);
}

int ListBoxSetCurSel(HWND dialog, int id, int index) {
    if (IsGrid(dialog, id)) {
        // The result of the move is not checked: for a grid the answer is 1 whatever the index.
        MoveGridRow(dialog, id, index);
        return 1;
    }
    return SetCurSel(dialog, id, index, kList);
}

int ListBoxSelectPrefix(HWND dialog, int id, LPCSTR text) {
    // The search starts at the top and matches the beginning of an item, ignoring case. If nothing
    // matches, the selection stays as it was, so the index returned may be that of an earlier
    // selection.
    if (text != nullptr)
        Send(dialog, id, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    return ListBoxGetCurSel(dialog, id);
}

int ListBoxContainsText(HWND dialog, int id, LPCSTR text, int maxLength) {
    return ContainsText(dialog, id, text, maxLength, kList);
}

// A single-selection list box answers LB_ERR to this message, which becomes 0 here, so
// ListBoxGetSelItems gives null for it.
int ListBoxGetSelCount(HWND dialog, int id) {
    const LRESULT n = Send(dialog, id, LB_GETSELCOUNT);
    return n < 0 ? 0 : static_cast<int>(n);
}

// The block carries no length; the caller gets the number of entries from ListBoxGetSelCount,
// before the selection changes.
LONG* ListBoxGetSelItems(HWND dialog, int id) {
    const int n = ListBoxGetSelCount(dialog, id);
    if (n <= 0)
        return nullptr;
    auto* block = static_cast<LONG*>(AllocBlock(sizeof(LONG) * static_cast<SIZE_T>(n)));
    if (block == nullptr)
        return nullptr;
    // LB_GETSELITEMS writes INT values straight into the LONG block, so the two sizes must agree.
    static_assert(sizeof(LONG) == sizeof(INT), "list box indexes are 32-bit");
    if (Send(dialog, id, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(block)) == LB_ERR) {
        FreeBlock(block);
        return nullptr;
    }
    return block;
}

int ListBoxGetSelText(HWND dialog, int id, LPSTR buffer, int maxLength) {
    return SelText(dialog, id, buffer, maxLength, false);
}

// Enables only the directions that lead somewhere. With 5 items, index 0 leaves the forward
// buttons, index 4 the backward ones, and index 2 all six. No selection (-1) also enables all six.
// Call it again after each change of selection or count.
void UpdateMoveButtons(HWND dialog, int listId) {
    const int n = ListBoxGetCount(dialog, listId), s = ListBoxGetCurSel(dialog, listId);
    static const int kAll[] = {IDC_LIST_NEXT, IDC_LIST_PREV, IDC_LIST_FIRST,
                               IDC_LIST_LAST, IDC_LIST_UP,   IDC_LIST_DOWN};
    static const int kForward[] = {IDC_LIST_NEXT, IDC_LIST_LAST, IDC_LIST_DOWN};
    static const int kBackward[] = {IDC_LIST_PREV, IDC_LIST_FIRST, IDC_LIST_UP};
    if (n < 2) {
        for (int b : kAll)
            DisableDlgItem(dialog, b);
    } else if (s == 0) {
        for (int b : kForward)
            EnableDlgItem(dialog, b);
        for (int b : kBackward)
            DisableDlgItem(dialog, b);
    } else if (s == n - 1) {
        for (int b : kBackward)
            EnableDlgItem(dialog, b);
        for (int b : kForward)
            DisableDlgItem(dialog, b);
    } else {
        for (int b : kAll)
            EnableDlgItem(dialog, b);
    }
}

int MoveListSelection(HWND dialog, int listId, int commandId) {
    // This check relies on the ids of the four navigation commands lying between IDC_LIST_NEXT and
    // IDC_LIST_LAST; any other id inside the range reaches the default case and moves nothing.
    if (commandId < IDC_LIST_NEXT || commandId > IDC_LIST_LAST)
        return 0;
    // With 3 items and no selection, s is -1: next and first go to 0, last goes to 2, and previous
    // does nothing.
    const int n = ListBoxGetCount(dialog, listId), s = ListBoxGetCurSel(dialog, listId);
    if (n < 2)
        return 0;
    int to = -1;
    switch (commandId) {
        case IDC_LIST_NEXT:
            if (s < n - 1)
                to = s + 1;
            break;
        case IDC_LIST_PREV:
            if (s > 0)
                to = s - 1;
            break;
        case IDC_LIST_FIRST:
            if (s != 0)
                to = 0;
            break;
        case IDC_LIST_LAST:
            if (s != n - 1)
                to = n - 1;
            break;
        default:
            break;
    }
    if (to < 0)
        return 0;
    // Setting a list box selection by message sends the dialog no selection-change notice, so the
    // caller should use the answer 1 to refresh what depends on it, such as the move buttons.
    ListBoxSetCurSel(dialog, listId, to);
    return 1;
}

void ComboAddString(HWND dialog, int id, LPCSTR text) {
    if (text != nullptr)
        Send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void ComboInsertString(HWND dialog, int id, int index, LPCSTR text) {
    if (text != nullptr)
        Send(dialog, id, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

int ComboGetItemText(HWND dialog, int id, int index, LPSTR buffer, int maxLength) {
    // Counted with the combo message, since ListBoxGetCount would send a list box one.
    const LRESULT n = Send(dialog, id, CB_GETCOUNT);
    return ItemText(dialog, id, index, buffer, maxLength, kCombo, n < 0 ? 0 : static_cast<int>(n));
}

int ComboGetCurSel(HWND dialog, int id) {
    const LRESULT sel = Send(dialog, id, CB_GETCURSEL);
    return sel < 0 ? -1 : static_cast<int>(sel);
}

int ComboSetCurSel(HWND dialog, int id, int index) {
    return SetCurSel(dialog, id, index, kCombo);
}

int ComboContainsText(HWND dialog, int id, LPCSTR text, int maxLength) {
    return ContainsText(dialog, id, text, maxLength, kCombo);
}

// Selects the first item whose whole text matches, case included, and returns its index: "Item 1"
// does not pick "Item 10". Without a match it returns -1 and leaves the selection alone.
int ComboSelectExact(HWND dialog, int id, LPCSTR text, int maxLength) {
    if (text == nullptr || maxLength < 0)
        return -1;
    const LRESULT count = Send(dialog, id, CB_GETCOUNT);
    std::string item(static_cast<size_t>(maxLength) + 1, '\0');
    for (int i = 0; i < count; ++i) {
        if (ComboGetItemText(dialog, id, i, item.data(), maxLength) && std::strcmp(item.c_str(), text) == 0) {
            ComboSetCurSel(dialog, id, i);
            return i;
        }
    }
    return -1;
}

int ComboGetSelText(HWND dialog, int id, LPSTR buffer, int maxLength) {
    return SelText(dialog, id, buffer, maxLength, true);
}
