// The combo box control: the selection field, the list it owns and the drop-down that shows
// it. The list, and the edit where the field is one, are real child controls, so list and
// edit messages are forwarded to them and this file keeps layout, dropping and closing, and
// the notifications the owner sees as coming from the combo box itself.

#include "platform/user/controls/combobox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls/control_state.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/list_internal.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/scrollbar.h"
#include "platform/user/user.h"

namespace tq {

namespace {

// Runs a combo box as a parent window around a list window and, except for CBS_DROPDOWNLIST, an
// edit window. ComboProc finds the window's ComboControl and passes each message to a handler;
// requests to the list go through ToList, and what the two children report comes back as
// WM_COMMAND to OnCommand. Drop and Close are a pair: Drop remembers the selection and text, Close
// restores them or takes the highlighted item. An owner may destroy the window while it handles a
// notification, which is why destroyed is tested after many of them.
constexpr int kEditId = 1001;
// Used for the list of the simple kind; the drop-down list is a popup, not a child, and gets no
// id.
constexpr int kListId = 1000;

// One per window, attached in OnNcCreate and detached at WM_NCDESTROY. Handlers still read
// destroyed after the window may have gone, so the state has to stay alive until the Hold in
// ComboProc ends.
struct ComboControl : controls::KeptState {
    HWND hwnd = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    // Null stands for the default font. The handle belongs to whoever sent WM_SETFONT; nothing
    // here deletes it.
    HFONT font = nullptr;
    int fieldHeight = 21;
    // Field and list together: Drop subtracts fieldHeight, so 100 with a field of 21 leaves 79 for
    // the list.
    int droppedHeight = 100;
    int selectionAtDrop = -1;
    int shownSelection = -1;  // the item the field and the owner were last told of
    std::string textAtDrop;   // the field's text when the list dropped, for Escape
    // Set while the combo box itself writes into the edit, so OnCommand can tell that from typing.
    bool fillingField = false;
    bool dropped = false;
    bool focused = false;
    // When set, a plain Down key opens the list instead of moving the selection.
    bool extendedUI = false;
    bool buttonDown = false;
    // Set around the control's own SetWindowPos, so OnSize does not take that size for a new
    // dropped height.
    bool sizing = false;
};

using Hold = controls::StateHold<ComboControl>;

DWORD Style(const ComboControl* c) {
    return static_cast<DWORD>(GetWindowLong(c->hwnd, GWL_STYLE));
}
// The kind is a number in the low two bits: 1 simple, 2 drop-down, 3 drop-down list. Compare it
// whole, since 3 contains the bits of both others.
DWORD Kind(const ComboControl* c) {
    return Style(c) & 3u;
}
bool IsSimple(const ComboControl* c) {
    return Kind(c) == CBS_SIMPLE;
}
bool IsDropList(const ComboControl* c) {
    return Kind(c) == CBS_DROPDOWNLIST;
}

// Answers CB_ERR while there is no list, that is during creation and once OnDestroy has let go of
// the popup. LB_ERR and CB_ERR are both -1, so a failure in the list can be returned as the combo
// box's own.
LRESULT ToList(const ComboControl* c, UINT msg, WPARAM wParam, LPARAM lParam) {
    return c->list != nullptr ? SendMessage(c->list, msg, wParam, lParam) : CB_ERR;
}
int CurSel(const ComboControl* c) {
    return static_cast<int>(ToList(c, LB_GETCURSEL, 0, 0));
}

RECT Client(const ComboControl* c) {
    RECT rc{};
    GetClientRect(c->hwnd, &rc);
    return rc;
}
RECT FieldRect(const ComboControl* c) {
    RECT rc = Client(c);
    rc.bottom = std::min<LONG>(rc.bottom, c->fieldHeight);
    return rc;
}
// Empty for the simple kind, so no click can hit it. In a field 100 pixels wide with a scroll bar
// width of 16 the button runs from 82 to 98.
RECT ButtonRect(const ComboControl* c) {
    if (IsSimple(c))
        return RECT{0, 0, 0, 0};
    RECT f = FieldRect(c);
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{std::max<LONG>(f.left + 2, f.right - 2 - w), f.top + 2, f.right - 2, f.bottom - 2};
}
// Three pixels in from the field, two of which Paint leaves to the sunken edge. With the button
// starting at 82 the item area ends at 81. The 6 in OnGetItemHeight and OnSetItemHeight is the
// margin of 3 above and below.
RECT ItemRectOf(const ComboControl* c) {
    RECT f = FieldRect(c);
    RECT b = ButtonRect(c);
    return RECT{f.left + 3, f.top + 3, (IsSimple(c) ? f.right - 2 : b.left) - 1, f.bottom - 3};
}

// LB_GETTEXT writes a closing zero, so the buffer is one byte longer than the text and is cut back
// afterwards. An index without an item, -1 included, gives an empty string.
std::string ItemText(const ComboControl* c, int index) {
    const auto len = ToList(c, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len < 0)
        return {};
    std::string s(static_cast<size_t>(len) + 1, '\0');
    ToList(c, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

// Needs an edit, so callers test c->edit first. GetWindowText returns the number of characters
// copied, and the string is cut to that.
std::string FieldText(const ComboControl* c) {
    std::string s(static_cast<size_t>(std::max(0, GetWindowTextLength(c->edit))) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowText(c->edit, s.data(), static_cast<int>(s.size()))));
    return s;
}

// The edit reports changes while SetWindowText runs; fillingField keeps OnCommand from passing
// them to the owner as typing. Selecting the whole text lets the next key replace it.
void SetFieldText(ComboControl* c, const std::string& text) {
    c->fillingField = true;
    SetWindowText(c->edit, text.c_str());
    c->fillingField = false;
    SendMessage(c->edit, EM_SETSEL, 0, -1);
}

// The field shows the selected item: the edit gets its text, selected whole.
void ShowSelectionInField(ComboControl* c) {
    // Recording the selection here lets Close see later whether the highlight has moved on since.
    // With nothing selected the edit keeps its text.
    const int sel = CurSel(c);
    c->shownSelection = sel;
    if (c->edit != nullptr) {
        if (sel >= 0) {
            SetFieldText(c, ItemText(c, sel));
        }
    } else {
        InvalidateRect(c->hwnd, nullptr, FALSE);
    }
}

// The dropped list highlights the item the field names, or that begins with what was typed
// there, without telling anyone: it is what Enter will choose. Nothing matches: nothing is
// highlighted, and Enter keeps the typed text.
void HighlightFieldText(ComboControl* c) {
    const std::string text = FieldText(c);
    int sel = CurSel(c);
    // A selection that already names the text stays. This matters with duplicates in the list,
    // where a search from the top would jump to the first of them.
    if (sel >= 0 && ItemText(c, sel) == text) {
        return;
    }
    sel = -1;
    if (!text.empty()) {
        const auto key = reinterpret_cast<LPARAM>(text.c_str());
        // The exact match goes first: with "abc" listed before "ab", a prefix search for "ab"
        // would stop at "abc". Start index -1 makes the search begin at the first item.
        sel = static_cast<int>(ToList(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), key));
        if (sel < 0) {
            sel = static_cast<int>(ToList(c, LB_FINDSTRING, static_cast<WPARAM>(-1), key));
        }
    }
    // shownSelection stays as it was, and by that difference Close recognises a highlight the
    // owner has not been told of. A value of -1 clears the selection.
    ToList(c, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

// Moves the children only; the window's own size is up to the callers. A very small field would
// give negative sizes, so they are held at 0 or more.
void Layout(ComboControl* c) {
    const RECT item = ItemRectOf(c);
    if (c->edit != nullptr) {
        MoveWindow(c->edit, item.left, item.top, std::max<LONG>(0, item.right - item.left),
                   std::max<LONG>(0, item.bottom - item.top), TRUE);
    }
    if (IsSimple(c) && c->list != nullptr) {
        const RECT rc = Client(c);
        MoveWindow(c->list, 0, c->fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - c->fieldHeight), TRUE);
    }
}

void Drop(ComboControl* c) {
    if (c->dropped || IsSimple(c) || c->list == nullptr)
        return;
    HWND hwnd = c->hwnd;
    // CBN_DROPDOWN goes out first, since an owner may fill the list in answer to it; selection,
    // count and item height are read afterwards.
    controls::Notify(hwnd, CBN_DROPDOWN);
    if (c->destroyed)
        return;
    // Recorded before HighlightFieldText moves the selection, or Escape would return to the
    // highlight instead of the item chosen before.
    c->selectionAtDrop = c->shownSelection = CurSel(c);
    if (c->edit != nullptr) {
        c->textAtDrop = FieldText(c);
        HighlightFieldText(c);
    }
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    const int count = static_cast<int>(ToList(c, LB_GETCOUNT, 0, 0));
    const int itemHeight = static_cast<int>(ToList(c, LB_GETITEMHEIGHT, 0, 0));
    const int wanted = std::max(1, count) * std::max(1, itemHeight) + 2;
    // With a field of 21, a dropped height of 100 and rows of 16, three items want 3 * 16 + 2 = 50
    // and get it; thirty want 482 and are held to 79, the rest being scrolled to. An empty list
    // still gets one row, 18. The 2 covers the border above and below.
    const int height = std::max(itemHeight + 2, std::min(wanted, c->droppedHeight - c->fieldHeight));
    c->dropped = true;
    // The popup is placed in screen coordinates right under the field. SWP_NOACTIVATE leaves the
    // activation where it is, so the owner's window stays the active one.
    SetWindowPos(c->list, HWND_TOP, wr.left, wr.bottom, wr.right - wr.left, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    const int sel = CurSel(c);
    if (sel >= 0)
        ToList(c, LB_SETTOPINDEX, static_cast<WPARAM>(sel), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Does nothing when the list is not dropped, so Enter and Escape may call it at any time. The
// owner hears CBN_SELCHANGE if a new item is taken over, then CBN_SELENDOK or CBN_SELENDCANCEL,
// then CBN_CLOSEUP.
void Close(ComboControl* c, bool accept) {
    if (!c->dropped)
        return;
    HWND hwnd = c->hwnd;
    // Cleared before the list is hidden, so a nested Close, from a focus change for instance,
    // returns at once and the notifications go out once.
    c->dropped = false;
    ShowWindow(c->list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (!accept) {
        // Escape takes back what the list changed: the selection, and the field as it was.
        if (CurSel(c) != c->selectionAtDrop) {
            // LB_SETCURSEL sends no LBN_SELCHANGE, so an owner that was told of changes while the
            // list was down gets no CBN_SELCHANGE for the way back; CBN_SELENDCANCEL is its sign.
            ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c->selectionAtDrop), 0);
            c->shownSelection = c->selectionAtDrop;
            if (c->edit == nullptr)
                InvalidateRect(hwnd, nullptr, FALSE);
        }
        if (c->edit != nullptr && FieldText(c) != c->textAtDrop)
            SetFieldText(c, c->textAtDrop);
    } else if (CurSel(c) >= 0 && CurSel(c) != c->shownSelection) {
        // The item under the pointer, or the one matching the typed text, was highlighted
        // without telling anyone: taking it is a change of selection like any other.
        ShowSelectionInField(c);
        // Comes after the field is filled, so a handler that reads the text gets the new item. If
        // typing highlighted item 4 while shownSelection is 1, the field now holds item 4's full
        // text and this is the first the owner hears of it.
        controls::Notify(hwnd, CBN_SELCHANGE);
        if (c->destroyed)
            return;
    } else if (CurSel(c) >= 0 && c->edit != nullptr && FieldText(c) != ItemText(c, CurSel(c))) {
        // The highlighted item is chosen even when it was already the selection: its text
        // replaces what was typed over it.
        ShowSelectionInField(c);
    }
    controls::Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!c->destroyed)
        controls::Notify(hwnd, CBN_CLOSEUP);
}

// Closing by the button, F4 or Alt with an arrow keeps the highlighted item; Escape and loss of
// focus are what cancel.
void ToggleDrop(ComboControl* c) {
    if (c->dropped) {
        Close(c, true);
    } else {
        Drop(c);
    }
}

// Draws the frame for each kind and the arrow where there is one, but item content only for the
// drop-down list kind; in the others the edit window covers that area.
void Paint(ComboControl* c) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(c->hwnd, &ps);
    if (dc != nullptr) {
        const bool enabled = IsWindowEnabled(c->hwnd) != FALSE;
        const RECT field = FieldRect(c);
        HBRUSH brush = controls::ControlColors(c->hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                               enabled ? COLOR_WINDOW : COLOR_3DFACE, COLOR_WINDOWTEXT);
        // Read after ControlColors, as the owner may set the text colour while answering the
        // colour message. A disabled field is grey whatever colour was set.
        const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        RECT inner = field;
        InflateRect(&inner, -2, -2);
        FillRect(dc, &inner, brush);
        controls::DrawSunkenEdge(dc, field);
        if (!IsSimple(c)) {
            DrawArrowButton(dc, ButtonRect(c), ArrowDirection::Down, enabled, c->buttonDown);
        }
        if (IsDropList(c)) {
            const RECT item = ItemRectOf(c);
            const int sel = CurSel(c);
            const DWORD style = Style(c);
            if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
                // ODS_COMBOBOXEDIT tells the owner that it draws the field, not a row of the list.
                // With no selection itemID is -1 turned unsigned and the item data is 0, so the
                // owner must test for that before looking an item up.
                UINT state = ODS_COMBOBOXEDIT;
                if (c->focused && !c->dropped)
                    state |= ODS_SELECTED | ODS_FOCUS;
                if (!enabled)
                    state |= ODS_DISABLED;
                DRAWITEMSTRUCT dis{
                    ODT_COMBOBOX,
                    static_cast<UINT>(GetDlgCtrlID(c->hwnd)),
                    static_cast<UINT>(sel),
                    ODA_DRAWENTIRE,
                    state,
                    c->hwnd,
                    dc,
                    item,
                    sel >= 0 ? static_cast<ULONG_PTR>(ToList(c, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0))
                             : 0};
                SendMessage(GetParent(c->hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            } else {
                HGDIOBJ oldFont = SelectObject(dc, c->font != nullptr ? c->font : controls::DefaultFont());
                SetBkMode(dc, TRANSPARENT);
                // While the list is dropped it shows the highlight itself, and the field is drawn
                // plain.
                const bool highlight = c->focused && !c->dropped && enabled;
                if (highlight) {
                    FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
                    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                } else {
                    SetTextColor(dc, textColor);
                }
                if (sel >= 0) {
                    const std::string text = ItemText(c, sel);
                    // An item area from 3 to 18 and a font height of 13 give 3 + (15 - 13) / 2 =
                    // 4.
                    const int y =
                        item.top + (item.bottom - item.top - controls::MetricsOf(c->font).height) / 2;
                    RECT clip = item;
                    ExtTextOut(dc, item.left + 2, y, ETO_CLIPPED, &clip, text.data(),
                               static_cast<UINT>(text.size()), nullptr);
                }
                if (highlight)
                    DrawFocusRect(dc, &item);
                SelectObject(dc, oldFont);
            }
        }
    }
    EndPaint(c->hwnd, &ps);
}

// Keys of the closed or dropped combo box (also those its edit passes on).
void KeyDown(ComboControl* c, WPARAM vk, bool alt) {
    // Alt with an arrow toggles the list whatever extendedUI says.
    if (alt && (vk == VK_DOWN || vk == VK_UP)) {
        ToggleDrop(c);
        return;
    }
    switch (vk) {
        case VK_F4:
            ToggleDrop(c);
            return;
        case VK_RETURN:
            Close(c, true);
            return;
        case VK_ESCAPE:
            Close(c, false);
            return;
        case VK_DOWN:
            if (c->extendedUI && !c->dropped && !IsSimple(c)) {
                Drop(c);
                return;
            }
            [[fallthrough]];
        case VK_UP:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            // In a kind with an edit, Home and End are caret keys and must not move the list's
            // selection.
            if ((vk == VK_HOME || vk == VK_END) && !IsDropList(c))
                return;
            // The list moves its selection and tells us with LBN_SELCHANGE.
            ToList(c, WM_KEYDOWN, vk, 0);
            return;
        default:
            return;
    }
}

LRESULT OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The state must be attached before anything else: until then ComboProc finds none and gives
    // other messages to DefWindowProc.
    auto* s = new ComboControl;
    s->hwnd = hwnd;
    Hold::Attach(hwnd, s);
    // Scroll bar styles are meant for the list: the field itself never shows one.
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if ((style & (WS_VSCROLL | WS_HSCROLL)) != 0)
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL)));
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}

// The height asked for at creation is the dropped height, and except for the simple kind the
// window then shrinks to its field: cy 120 with a field of 21 leaves up to 99 for the list.
// Returning -1 makes the creation of the window fail.
LRESULT OnCreate(ComboControl* c, HWND hwnd, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    const DWORD style = static_cast<DWORD>(cs->style);
    c->fieldHeight = controls::MetricsOf(nullptr).height + 8;
    // At least twice the field, so that a cy of 0 still leaves room for a list.
    c->droppedHeight = std::max(cs->cy, c->fieldHeight * 2);
    DWORD listStyle = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL | WS_BORDER;
    if ((style & CBS_SORT) != 0)
        listStyle |= LBS_SORT;
    if ((style & CBS_OWNERDRAWFIXED) != 0)
        listStyle |= LBS_OWNERDRAWFIXED;
    if ((style & CBS_OWNERDRAWVARIABLE) != 0)
        listStyle |= LBS_OWNERDRAWVARIABLE;
    if ((style & CBS_HASSTRINGS) != 0)
        listStyle |= LBS_HASSTRINGS;
    if ((style & CBS_DISABLENOSCROLL) != 0)
        listStyle |= LBS_DISABLENOSCROLL;
    // Makes the list take exactly the height that Drop or Layout gives it instead of rounding down
    // to full rows.
    listStyle |= LBS_NOINTEGRALHEIGHT;
    HWND list;
    if ((style & 3u) == CBS_SIMPLE) {
        list = CreateWindowEx(0, kComboListClass, "", listStyle | WS_CHILD | WS_VISIBLE, 0, c->fieldHeight,
                              cs->cx, std::max(0, cs->cy - c->fieldHeight), hwnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, hwnd);
    } else {
        // A popup is not clipped to the combo box or the dialog around it. Its owner is the root
        // window rather than the combo box, so OnDestroy has to destroy it explicitly.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        list = CreateWindowEx(WS_EX_TOOLWINDOW, kComboListClass, "", listStyle | WS_POPUP, 0, 0, cs->cx,
                              c->droppedHeight, top != nullptr ? top : hwnd, nullptr, nullptr, hwnd);
    }
    if (c->destroyed || list == nullptr)
        return -1;
    // Set only now, so anything the list sends while it is being created matches no child in
    // OnCommand and is passed over.
    c->list = list;
    if ((style & 3u) != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE;
        if ((style & CBS_AUTOHSCROLL) != 0)
            editStyle |= ES_AUTOHSCROLL;
        if ((style & CBS_UPPERCASE) != 0)
            editStyle |= ES_UPPERCASE;
        if ((style & CBS_LOWERCASE) != 0)
            editStyle |= ES_LOWERCASE;
        // The size of 10 by 10 is provisional; Layout sets the real one below. The title of the
        // combo box becomes the first text, and reports the edit sends during its creation are
        // ignored because c->edit is still null.
        HWND edit = CreateWindowEx(0, kEditClass, cs->lpszName, editStyle, 0, 0, 10, 10, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
        if (c->destroyed || edit == nullptr)
            return -1;
        c->edit = edit;
    }
    if ((style & 3u) != CBS_SIMPLE) {
        c->sizing = true;
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, c->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (c->destroyed)
            return -1;
        c->sizing = false;
    }
    Layout(c);
    return 0;
}

LRESULT OnDestroy(ComboControl* c) {
    // The drop-down list is a popup: it goes with its combo box.
    if (c->list != nullptr && !IsSimple(c)) {
        HWND list = c->list;
        // Cleared before DestroyWindow, so requests that arrive meanwhile get CB_ERR from ToList
        // instead of reaching a window on its way out. The list of a simple combo box is a child
        // and goes with its parent.
        c->list = nullptr;
        DestroyWindow(list);
    }
    return 0;
}

// If the owner sets a height of 150 and the field is 21, droppedHeight becomes 150 and the window
// shrinks back to 21. The nested WM_SIZE finds sizing set and only lays out the children.
LRESULT OnSize(ComboControl* c, HWND hwnd, LPARAM lParam) {
    if (!c->sizing && !IsSimple(c) && HIWORD(lParam) != c->fieldHeight) {
        // A new height is the dropped height; the field keeps its own.
        c->droppedHeight = std::max<int>(HIWORD(lParam), c->fieldHeight * 2);
        c->sizing = true;
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (c->destroyed)
            return 0;
        c->sizing = false;
    }
    Layout(c);
    return 0;
}

LRESULT OnSetFont(ComboControl* c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    c->font = reinterpret_cast<HFONT>(wParam);
    // The field follows the font: a height of 13 gives 21. droppedHeight stays as it is, so a
    // larger font leaves the list less room.
    c->fieldHeight = controls::MetricsOf(c->font).height + 8;
    if (c->edit != nullptr)
        SendMessage(c->edit, WM_SETFONT, wParam, lParam);
    if (c->list != nullptr)
        SendMessage(c->list, WM_SETFONT, wParam, lParam);
    if (!IsSimple(c)) {
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        c->sizing = true;
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (c->destroyed)
            return 0;
        c->sizing = false;
    }
    Layout(c);
    if (lParam)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSetRedraw(ComboControl* c, HWND hwnd, WPARAM wParam) {
    // The list is what fills up; the combo box itself stays visible.
    ToList(c, WM_SETREDRAW, wParam, 0);
    if (wParam)
        InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// The children are windows of their own and do not take over the parent's enabled flag, so each is
// told.
LRESULT OnEnable(ComboControl* c, HWND hwnd, WPARAM wParam) {
    if (c->edit != nullptr)
        EnableWindow(c->edit, static_cast<BOOL>(wParam));
    if (c->list != nullptr)
        EnableWindow(c->list, static_cast<BOOL>(wParam));
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnSetText(ComboControl* c, HWND hwnd, LPARAM lParam) {
    if (c->edit != nullptr)
        return SetWindowText(c->edit, reinterpret_cast<LPCSTR>(lParam));
    {
        // Without an edit the text can only name an item: an exact match is selected, while no
        // match or a null pointer clears the selection and returns CB_ERR.
        const LRESULT i =
            lParam != 0 ? ToList(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam) : CB_ERR;
        ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return i == CB_ERR ? CB_ERR : TRUE;
    }
}

LRESULT OnGetText(ComboControl* c, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (c->edit != nullptr)
        return SendMessage(c->edit, msg, wParam, lParam);
    const int sel = CurSel(c);
    const std::string text = sel >= 0 ? ItemText(c, sel) : std::string();
    if (msg == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    auto* buffer = reinterpret_cast<LPSTR>(lParam);
    // With wParam 0 the subtraction below would wrap around to a huge count.
    if (buffer == nullptr || wParam == 0)
        return 0;
    // One place is kept for the zero: "Paris" into a buffer of 4 gives "Par" and returns 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// With an edit the focus goes on to it, and its EN_SETFOCUS informs the owner by way of OnCommand.
// The focused flag keeps CBN_SETFOCUS from going out twice for one stay.
LRESULT OnSetFocus(ComboControl* c, HWND hwnd) {
    if (c->edit != nullptr) {
        SetFocus(c->edit);
        if (!c->destroyed)
            SendMessage(c->edit, EM_SETSEL, 0, -1);
        return 0;
    }
    if (!c->focused) {
        c->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        controls::Notify(hwnd, CBN_SETFOCUS);
    }
    return 0;
}

LRESULT OnKillFocus(ComboControl* c, HWND hwnd, WPARAM wParam) {
    const auto to = reinterpret_cast<HWND>(wParam);
    // A focus that moves to the own edit or list has not left the combo box, so the list stays
    // down and the owner hears nothing.
    if (to != nullptr && (to == c->edit || to == c->list))
        return 0;
    if (c->edit != nullptr)
        return 0;  // the edit's EN_KILLFOCUS speaks for us
    Close(c, false);
    if (c->destroyed)
        return 0;
    c->focused = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    controls::Notify(hwnd, CBN_KILLFOCUS);
    return 0;
}

LRESULT OnCommand(ComboControl* c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    const auto from = reinterpret_cast<HWND>(lParam);
    // The null test matters: a menu command comes with lParam 0, which would otherwise equal the
    // edit that a drop-down list does not have.
    if (from == c->edit && from != nullptr) {
        switch (code) {
            case EN_CHANGE:
                // The field showing a chosen item is no edit of the person's: only typing is
                // told, and it moves the dropped list's highlight along.
                if (c->fillingField)
                    break;
                if (c->dropped)
                    HighlightFieldText(c);
                controls::Notify(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!c->fillingField)
                    controls::Notify(hwnd, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                if (!c->focused) {
                    c->focused = true;
                    controls::Notify(hwnd, CBN_SETFOCUS);
                }
                break;
            case EN_KILLFOCUS:
                // Focus on the combo box itself is no loss, as OnSetFocus hands it straight back
                // to the edit.
                if (GetFocus() == hwnd)
                    break;
                Close(c, false);
                if (c->destroyed)
                    break;
                c->focused = false;
                controls::Notify(hwnd, CBN_KILLFOCUS);
                break;
            default:
                break;
        }
    } else if (from == c->list && from != nullptr) {
        switch (code) {
            case LBN_SELCHANGE:
                // The field comes first, as the owner may read the text in its handler. Recording
                // the selection here also keeps Close from announcing the same item again.
                ShowSelectionInField(c);
                controls::Notify(hwnd, CBN_SELCHANGE);
                break;
            case LBN_DBLCLK:
                controls::Notify(hwnd, CBN_DBLCLK);
                break;
            case kComboListChosen:
                // A row chosen in the list takes the same path as Enter.
                Close(c, true);
                break;
            default:
                break;
        }
    }
    return 0;
}

LRESULT OnLButtonDown(ComboControl* c, HWND hwnd, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The focus moves before the list opens, and the handlers that run on the way may destroy the
    // window, hence the test below.
    if (GetFocus() != hwnd && GetFocus() != c->edit) {
        SetFocus(hwnd);
        if (c->destroyed)
            return 0;
    }
    const RECT button = ButtonRect(c);
    const RECT field = FieldRect(c);
    // Without an edit the whole field works as the button.
    if (PtInRect(&button, pt) || (IsDropList(c) && PtInRect(&field, pt))) {
        c->buttonDown = true;
        ToggleDrop(c);
        if (!c->destroyed)
            InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT OnLButtonUp(ComboControl* c, HWND hwnd) {
    if (c->buttonDown) {
        c->buttonDown = false;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT OnSysKeyDown(ComboControl* c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_DOWN || wParam == VK_UP) {
        KeyDown(c, wParam, true);
        return 0;
    }
    // Other Alt keys have to reach DefWindowProc, or system keys such as Alt+F4 would stop working
    // here.
    return DefWindowProc(hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT OnChar(ComboControl* c, WPARAM wParam, LPARAM lParam) {
    // The drop-down list kind has no edit to type into, so characters go to the list.
    if (IsDropList(c))
        ToList(c, WM_CHAR, wParam, lParam);
    return 0;
}

LRESULT OnDeleteString(ComboControl* c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = ToList(c, LB_DELETESTRING, wParam, lParam);
    InvalidateRect(hwnd, nullptr, FALSE);
    return r;
}

LRESULT OnResetContent(ComboControl* c, HWND hwnd) {
    ToList(c, LB_RESETCONTENT, 0, 0);
    // The items are gone, so no index may stay recorded as shown.
    c->shownSelection = -1;
    if (c->edit != nullptr)
        SetWindowText(c->edit, "");
    InvalidateRect(hwnd, nullptr, FALSE);
    return CB_OKAY;
}

LRESULT OnSetCurSel(ComboControl* c, HWND hwnd, WPARAM wParam) {
    const LRESULT r = ToList(c, LB_SETCURSEL, wParam, 0);
    if (r >= 0) {
        // The field follows a selection set by the program, but no CBN_SELCHANGE goes out: the
        // caller already knows.
        ShowSelectionInField(c);
    } else if (c->edit != nullptr && static_cast<LONG_PTR>(wParam) == -1) {
        c->shownSelection = -1;
        SetWindowText(c->edit, "");
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    return r;
}

LRESULT OnSelectString(ComboControl* c, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = ToList(c, LB_SELECTSTRING, wParam, lParam);
    if (r >= 0)
        ShowSelectionInField(c);
    return r;
}

// Index -1 asks for the field instead of a row and gets its inner height: 21 - 6 = 15.
// OnSetItemHeight adds the same 6, so the two have to change together.
LRESULT OnGetItemHeight(ComboControl* c, WPARAM wParam) {
    if (static_cast<LONG_PTR>(wParam) == -1)
        return c->fieldHeight - 6;
    return ToList(c, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT OnSetItemHeight(ComboControl* c, WPARAM wParam, LPARAM lParam) {
    if (static_cast<LONG_PTR>(wParam) == -1) {
        c->fieldHeight = LOWORD(lParam) + 6;
        Layout(c);
        return 0;
    }
    return ToList(c, LB_SETITEMHEIGHT, wParam, lParam);
}

LRESULT OnLimitText(ComboControl* c, WPARAM wParam) {
    if (c->edit == nullptr)
        return CB_ERR;
    SendMessage(c->edit, EM_LIMITTEXT, wParam, 0);
    return TRUE;
}

LRESULT OnSetEditSel(ComboControl* c, LPARAM lParam) {
    if (c->edit == nullptr)
        return CB_ERR;
    // Both halves are signed 16-bit numbers, so 0xFFFF has to become -1, not 65535. An lParam of
    // 0xFFFF0000 thus means 0 to -1, the whole text.
    SendMessage(c->edit, EM_SETSEL,
                static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<SHORT>(LOWORD(lParam)))),
                static_cast<SHORT>(HIWORD(lParam)));
    return TRUE;
}

LRESULT OnGetEditSel(ComboControl* c, WPARAM wParam, LPARAM lParam) {
    if (c->edit == nullptr)
        return CB_ERR;
    return SendMessage(c->edit, EM_GETSEL, wParam, lParam);
}

LRESULT OnShowDropDown(ComboControl* c, WPARAM wParam) {
    if (wParam) {
        Drop(c);
    } else {
        // Hiding the list by message accepts the highlighted item, as Enter does.
        Close(c, true);
    }
    return TRUE;
}

LRESULT OnGetDroppedControlRect(ComboControl* c, HWND hwnd, LPARAM lParam) {
    if (lParam != 0) {
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        // The full dropped height in screen coordinates, whether the list is down or not; a list
        // with few items covers less than this.
        wr.bottom = wr.top + c->droppedHeight;
        *reinterpret_cast<LPRECT>(lParam) = wr;
    }
    return TRUE;
}

LRESULT OnGetComboBoxInfo(ComboControl* c, HWND hwnd, LPARAM lParam) {
    auto* info = reinterpret_cast<PCOMBOBOXINFO>(lParam);
    if (info == nullptr)
        return FALSE;
    info->rcItem = ItemRectOf(c);
    info->rcButton = ButtonRect(c);
    info->stateButton = IsSimple(c) ? STATE_SYSTEM_INVISIBLE : (c->buttonDown ? STATE_SYSTEM_PRESSED : 0);
    info->hwndCombo = hwnd;
    // Without an edit the combo box draws the item itself, so its own handle is reported.
    info->hwndItem = c->edit != nullptr ? c->edit : hwnd;
    info->hwndList = c->list;
    return TRUE;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Taken before the switch and held to the end of the call, since a handler may destroy the
    // window and read its state afterwards. Without state only WM_NCCREATE goes on, because that
    // is what makes it.
    Hold hold(hwnd);
    ComboControl* c = hold.get();
    if (c == nullptr && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            return OnNcCreate(hwnd, wParam, lParam);
        case WM_CREATE:
            return OnCreate(c, hwnd, lParam);
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so no later one will look for the
            // state.
            Hold::Detach(hwnd);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_DESTROY:
            return OnDestroy(c);
        case WM_SIZE:
            return OnSize(c, hwnd, lParam);
        case WM_GETDLGCODE:
            // While the list is dropped all keys are claimed, or a dialog would take Enter and
            // Escape for its own buttons instead of letting KeyDown close the list.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
        case WM_SETFONT:
            return OnSetFont(c, hwnd, wParam, lParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(c->font);
        case WM_SETREDRAW:
            return OnSetRedraw(c, hwnd, wParam);
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint(c);
            return 0;
        case WM_ENABLE:
            return OnEnable(c, hwnd, wParam);
        case WM_SETTEXT:
            return OnSetText(c, hwnd, lParam);
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return OnGetText(c, msg, wParam, lParam);
        case WM_SETFOCUS:
            return OnSetFocus(c, hwnd);
        case WM_KILLFOCUS:
            return OnKillFocus(c, hwnd, wParam);
        case WM_COMMAND:
            return OnCommand(c, hwnd, wParam, lParam);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            // The children ask their parent, the combo box, for colours. Passing the question on
            // lets the owner colour them as it does its other controls.
            return GetParent(hwnd) != nullptr ? SendMessage(GetParent(hwnd), msg, wParam, lParam) : 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLButtonDown(c, hwnd, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(c, hwnd);
        case WM_KEYDOWN:
            KeyDown(c, wParam, false);
            return 0;
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(c, hwnd, wParam, lParam);
        case WM_CHAR:
            return OnChar(c, wParam, lParam);
        case CB_ADDSTRING:
            // The CB_ messages passed on here and below take the same wParam and lParam as their
            // LB_ counterparts, so the arguments go through unchanged.
            return ToList(c, LB_ADDSTRING, wParam, lParam);
        case CB_INSERTSTRING:
            return ToList(c, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING:
            return OnDeleteString(c, hwnd, wParam, lParam);
        case CB_RESETCONTENT:
            return OnResetContent(c, hwnd);
        case CB_INITSTORAGE:
            return ToList(c, LB_INITSTORAGE, wParam, lParam);
        case CB_GETCOUNT:
            return ToList(c, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL:
            return CurSel(c);
        case CB_SETCURSEL:
            return OnSetCurSel(c, hwnd, wParam);
        case CB_SELECTSTRING:
            return OnSelectString(c, wParam, lParam);
        case CB_FINDSTRING:
            return ToList(c, LB_FINDSTRING, wParam, lParam);
        case CB_FINDSTRINGEXACT:
            return ToList(c, LB_FINDSTRINGEXACT, wParam, lParam);
        case CB_GETLBTEXT:
            return ToList(c, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return ToList(c, LB_GETTEXTLEN, wParam, lParam);
        case CB_GETITEMDATA:
            return ToList(c, LB_GETITEMDATA, wParam, lParam);
        case CB_SETITEMDATA:
            return ToList(c, LB_SETITEMDATA, wParam, lParam);
        case CB_GETTOPINDEX:
            return ToList(c, LB_GETTOPINDEX, 0, 0);
        case CB_SETTOPINDEX:
            // Callers of the combo box expect 0 for success, so any other result of the list than
            // LB_ERR is turned into 0.
            return ToList(c, LB_SETTOPINDEX, wParam, 0) == LB_ERR ? CB_ERR : 0;
        case CB_GETITEMHEIGHT:
            return OnGetItemHeight(c, wParam);
        case CB_SETITEMHEIGHT:
            return OnSetItemHeight(c, wParam, lParam);
        case CB_LIMITTEXT:
            return OnLimitText(c, wParam);
        case CB_SETEDITSEL:
            return OnSetEditSel(c, lParam);
        case CB_GETEDITSEL:
            return OnGetEditSel(c, wParam, lParam);
        case CB_SHOWDROPDOWN:
            return OnShowDropDown(c, wParam);
        case CB_GETDROPPEDSTATE:
            return c->dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT:
            return OnGetDroppedControlRect(c, hwnd, lParam);
        case CB_SETEXTENDEDUI:
            c->extendedUI = wParam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return c->extendedUI ? TRUE : FALSE;
        case CB_GETCOMBOBOXINFO:
            return OnGetComboBoxInfo(c, hwnd, lParam);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass() {
    WNDCLASS wc{};
    // With CS_DBLCLKS the second press of a quick pair comes as WM_LBUTTONDBLCLK, which ComboProc
    // treats like a first press. The redraw styles repaint the whole field on a size change, as
    // the arrow button sits at its right edge.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ComboProc;
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kComboBoxClass;
    RegisterClass(&wc);
}

}  // namespace tq

// The answer comes by message from the window's own state. A null pointer or a handle that is no
// window gives FALSE without a message being sent.
BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
    if (info == nullptr || !IsWindow(combo))
        return FALSE;
    return static_cast<BOOL>(SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
