// The edit control: its state, text edits with one level of undo, caret movement, painting
// and scrolling, then one handler per message. The text may be a password, so it and the undo
// record are kept in wiped storage and zeroed however the field goes; line layout is
// measured lazily from the first changed position, so typing in a long text stays cheap.

#include "platform/user/controls/edit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/text.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls/control_state.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/edit_layout.h"
#include "platform/user/controls/wiped_text.h"
#include "platform/user/user.h"
#include "platform/user/window_internal.h"

namespace tq {

namespace {

// The starting limit in bytes for a field without ES_MULTILINE; EM_LIMITTEXT can change it later.
constexpr size_t kSingleLineLimit = 32767;
// Kept below the largest int, because line counts and run lengths are cast to int. EM_LIMITTEXT
// with zero also selects this value.
constexpr size_t kMaxLimit = 0x7FFFFFFE;

// Describes an edit as a splice, so undoing it puts `removed` back over the `inserted` bytes at
// `pos`. Replacing "bc" in "abcd" with "X" records pos 1, removed "bc" and inserted 1.
struct UndoRecord {
    bool valid = false;
    size_t pos = 0;
    WipedText removed;    // what the change took away
    size_t inserted = 0;  // how much it put in at pos
};

// One per window, found through the window's extra word and held for the length of each message.
// Handlers test `destroyed` after calling out to the parent, since the window may be gone by then.
struct EditControl : controls::KeptState {
    HWND hwnd = nullptr;
    WipedText text;  // may be a password: see wiped_text.h
    // Anchor and caret are byte offsets no greater than the text's size. The anchor stays put
    // while the caret extends the selection, so either may be the larger; equal means nothing is
    // selected.
    size_t anchor = 0;
    size_t caret = 0;
    HFONT font = nullptr;
    // Borrowed from the MetricsOf cache, whose entries stay for the run, so it is never freed
    // here. It is set before the state is attached and so is never null in a handler.
    const controls::FontMetrics* fm = nullptr;
    size_t limit = kSingleLineLimit;
    bool modified = false;
    bool focused = false;
    // True from a button press in the text until the release or the loss of capture; mouse moves
    // extend the selection only meanwhile.
    bool selecting = false;
    bool typing = false;  // consecutive typed characters undo as one
    bool inCombo = false;
    // Gates Repaint only; the text, layout and scroll position still follow every change.
    bool redraw = true;
    char password = 0;
    UndoRecord undo;
    controls::EditLines lines;
    // Index of the first line shown. The offset below it is the number of pixels the text is
    // shifted to the left.
    int top = 0;
    int xOffset = 0;
    int tabWidth = 0;
    int leftMargin = 2;
    int rightMargin = 2;
    // The values last given to the scroll bar, compared by UpdateScrollBars to skip calls that
    // would change nothing.
    SCROLLINFO shownV{};
    bool shownVValid = false;
    // The window's style, read as each message arrives: one message asks for it a dozen
    // times, and a change of style is itself a message.
    DWORD style = 0;
    // The client rectangle, read once a message: every line appended asks for it several
    // times. Anything that may move or resize the window meanwhile (a message to it, the
    // parent's answer to a notification) makes it read again.
    mutable RECT client{};
    mutable bool clientKnown = false;

    // The text may be a password: it is zeroed however the field goes.
    ~EditControl() {
        WipeText(text);
        WipeText(undo.removed);
    }
};

using Hold = controls::StateHold<EditControl>;

DWORD Style(const EditControl* e) {
    return e->style;
}
bool Multi(const EditControl* e) {
    return (Style(e) & ES_MULTILINE) != 0;
}
// A multi-line field wraps unless a style lets it scroll sideways.
bool Wraps(const EditControl* e) {
    const DWORD s = Style(e);
    return (s & ES_MULTILINE) != 0 && (s & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
}
bool ReadOnly(const EditControl* e) {
    return (Style(e) & ES_READONLY) != 0;
}
// Password characters only hide single-line fields, as in Windows.
char Mask(const EditControl* e) {
    return Multi(e) ? 0 : e->password;
}

// Built afresh on each call, so a new font, tab width or password character takes effect without
// further bookkeeping.
controls::EditMeasure Measure(const EditControl* e) {
    return controls::EditMeasure{e->fm, e->tabWidth, Mask(e)};
}
// Callers pass as x the offset from the start of the line, because the width of a tab depends on
// where it begins.
int CharWidth(const EditControl* e, unsigned char c, int x) {
    return Measure(e).CharWidth(c, x);
}
int TextWidth(const EditControl* e, size_t from, size_t to) {
    return Measure(e).TextWidth(e->text, from, to);
}

RECT Client(const EditControl* e) {
    if (!e->clientKnown) {
        e->client = RECT{};
        GetClientRect(e->hwnd, &e->client);
        e->clientKnown = true;
    }
    return e->client;
}

// Tells the parent; what it does in reply may move or resize the field.
void NotifyParent(EditControl* e, WORD code) {
    controls::Notify(e->hwnd, code);
    e->clientKnown = false;
}

// At least 1, because VisibleLines and PosFromPoint divide by it.
int LineHeight(const EditControl* e) {
    return std::max(1, e->fm->height);
}
// A single line is centred: a client height of 21 with a line height of 13 gives (21 - 13) / 2 =
// 4. A client too low for the line gives 0.
int TextTop(const EditControl* e) {
    if (Multi(e))
        return 1;
    RECT rc = Client(e);
    return std::max(0, (rc.bottom - rc.top - LineHeight(e)) / 2);
}
// Counts whole lines and never returns 0, so page steps and scroll limits stay usable in a tiny
// window. A height of 100 with top 1 and lines of 13 gives 99 / 13 = 7.
int VisibleLines(const EditControl* e) {
    RECT rc = Client(e);
    return std::max(1, (rc.bottom - rc.top - TextTop(e)) / LineHeight(e));
}
int TextAreaWidth(const EditControl* e) {
    RECT rc = Client(e);
    return std::max(0, static_cast<int>(rc.right - rc.left) - e->leftMargin - e->rightMargin);
}

// Marks the line layout stale from this position on. It does not touch the screen; that is
// Repaint's part.
void Invalidate(EditControl* e, size_t from) {
    e->lines.Changed(e->text, from);
}
// Must run after a text or measure change and before Count, LineOf or LineEnd is relied on. A
// width of 0 stands for no wrapping.
void EnsureLayout(EditControl* e) {
    e->lines.Ensure(e->text, Multi(e), Wraps(e) ? TextAreaWidth(e) : 0, Measure(e));
}
size_t LineOf(const EditControl* e, size_t pos) {
    return e->lines.LineOf(pos);
}
size_t LineEnd(const EditControl* e, size_t line) {
    return e->lines.LineEnd(e->text, line);
}

size_t SelStart(const EditControl* e) {
    return std::min(e->anchor, e->caret);
}
size_t SelEnd(const EditControl* e) {
    return std::max(e->anchor, e->caret);
}

// Asks for no background erase, since Paint fills the whole client area itself.
void Repaint(EditControl* e) {
    if (e->redraw)
        InvalidateRect(e->hwnd, nullptr, FALSE);
}

// The range runs to the last line's index, which together with the page size matches MaxTop: 10
// lines with 4 visible give range 0 to 9, page 4 and a furthest position of 6.
void UpdateScrollBars(EditControl* e) {
    if ((Style(e) & WS_VSCROLL) == 0 || !Multi(e))
        return;
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  static_cast<int>(e->lines.Count()) - 1,
                  static_cast<UINT>(VisibleLines(e)),
                  e->top,
                  0};
    if (e->shownVValid && si.nMax == e->shownV.nMax && si.nPage == e->shownV.nPage &&
        si.nPos == e->shownV.nPos)
        return;
    e->shownV = si;
    e->shownVValid = true;
    SetScrollInfo(e->hwnd, SB_VERT, &si, FALSE);
    // The call may affect the frame, so the client rectangle is read again when next needed.
    e->clientKnown = false;
}

int MaxTop(EditControl* e) {
    return std::max(0, static_cast<int>(e->lines.Count()) - VisibleLines(e));
}

// Moves the view just far enough to show the caret's line, and sideways when the lines do not
// wrap. It brings the layout up to date first, so callers may use it straight after an edit.
void ScrollCaret(EditControl* e) {
    EnsureLayout(e);
    const size_t line = LineOf(e, e->caret);
    if (Multi(e)) {
        const int vis = VisibleLines(e);
        if (static_cast<int>(line) < e->top) {
            e->top = static_cast<int>(line);
        } else if (static_cast<int>(line) >= e->top + vis) {
            e->top = static_cast<int>(line) - vis + 1;
        }
    }
    // Wrapped lines are laid out to the text width, so they need no sideways scrolling.
    if (!Wraps(e)) {
        // Under a mask every character has the same width, so a multiplication is enough and the
        // character passed does not matter.
        const int cx = Mask(e) ? static_cast<int>(e->caret - e->lines[line]) * CharWidth(e, 0, 0)
                               : TextWidth(e, e->lines[line], e->caret);
        const int avail = std::max(1, TextAreaWidth(e));
        if (cx < e->xOffset) {
            // Jumps a third of the width beyond the caret, so that moving on does not scroll at
            // every character. With 90 pixels of room, offset 100 and the caret at 80, the new
            // offset is 50.
            e->xOffset = std::max(0, cx - avail / 3);
        } else if (cx > e->xOffset + avail) {
            // The same margin on the right: the caret at 200 with 90 pixels of room gives offset
            // 140, which shows it 60 pixels in.
            e->xOffset = cx - avail + avail / 3;
        }
    }
    UpdateScrollBars(e);
}

// A template so that it serves both the wiped field text and an ordinary string. The change is
// made in place and keeps the length; upper case wins if both styles are set.
template <class Text>
void ChangeCase(const EditControl* e, Text& s) {
    const DWORD style = Style(e);
    if (s.empty())
        return;
    if ((style & ES_UPPERCASE) != 0) {
        CharUpperBuff(s.data(), static_cast<DWORD>(s.size()));
    } else if ((style & ES_LOWERCASE) != 0) {
        CharLowerBuff(s.data(), static_cast<DWORD>(s.size()));
    }
}

// Single-line fields keep what comes before the first line break.
void KeepFirstLine(const EditControl* e, std::string_view& s) {
    if (Multi(e))
        return;
    const size_t cr = s.find_first_of("\r\n");
    if (cr != std::string_view::npos)
        s = s.substr(0, cr);
}

// The old record's text is zeroed before the new one takes its place.
void SetUndo(EditControl* e, UndoRecord&& record) {
    WipeText(e->undo.removed);
    e->undo = std::move(record);
}

// Replaces the selection with ins. Limited input is cut to what the limit leaves room
// for (EN_MAXTEXT tells the parent). Returns false when nothing could be inserted.
bool ReplaceSelection(EditControl* e, std::string_view ins, bool limited, bool undoable, bool typed) {
    const size_t a = SelStart(e), b = SelEnd(e);
    // The text goes in as given; a copy is made only when the field changes its case.
    std::string cased;
    if ((Style(e) & (ES_UPPERCASE | ES_LOWERCASE)) != 0 && !ins.empty()) {
        cased.assign(ins);
        ChangeCase(e, cased);
        ins = cased;
    }
    // Cut to the first line before the limit is applied, so text that would be dropped anyway does
    // not count as overflow.
    KeepFirstLine(e, ins);
    bool full = false;
    if (limited) {
        // The selection is about to go, so its length counts as free room. Limit 10, text 9 and 2
        // selected keep 7 and leave room for 3.
        const size_t kept = e->text.size() - (b - a);
        // The text can already exceed the limit, since SetText does not apply it and the limit can
        // be lowered later. The test keeps the unsigned subtraction from wrapping.
        const size_t room = kept >= e->limit ? 0 : e->limit - kept;
        if (ins.size() > room) {
            size_t cut = room;
            if (cut > 0 && ins[cut - 1] == '\r' && ins[cut] == '\n')
                --cut;  // never half a line break
            ins = ins.substr(0, cut);
            full = true;
        }
    }
    // With a selection the edit still goes on when nothing fits, because the selected text is
    // removed; the parent hears EN_MAXTEXT at the end.
    if (full && ins.empty() && a == b) {
        NotifyParent(e, EN_MAXTEXT);
        return false;
    }
    if (undoable) {
        // A typed character that directly follows the last recorded insertion extends that record.
        // Typing three characters at 5 leaves pos 5 and inserted 3, so one undo removes them all.
        // A selection or a moved caret starts a new record.
        if (typed && e->typing && e->undo.valid && a == b && e->undo.pos + e->undo.inserted == a) {
            e->undo.inserted += ins.size();
        } else {
            SetUndo(e, UndoRecord{true, a, e->text.substr(a, b - a), ins.size()});
        }
    }
    // Set on every edit, so a paste, line break or deletion ends the run and the next typed
    // character starts its own record.
    e->typing = typed;
    ReplaceWiped(e->text, a, b - a, ins.data(), ins.size());
    e->anchor = e->caret = a + ins.size();
    e->modified = true;
    // The text before the selection is unchanged, so the layout is kept up to there.
    Invalidate(e, a);
    // EN_UPDATE goes out before the view is scrolled and repainted, EN_CHANGE after.
    NotifyParent(e, EN_UPDATE);
    // The parent may have destroyed the window in its handler. The state is still held, but
    // nothing more may be done to the window.
    if (e->destroyed)
        return true;
    ScrollCaret(e);
    Repaint(e);
    NotifyParent(e, EN_CHANGE);
    if (full && !e->destroyed)
        NotifyParent(e, EN_MAXTEXT);
    return true;
}

// Replaces everything and starts afresh: no selection, no scrolling, nothing to undo, not
// modified. A null pointer gives an empty text, and the length limit is not applied.
void SetText(EditControl* e, const char* text) {
    WipeText(e->text);
    e->text.assign(text != nullptr ? text : "");
    ChangeCase(e, e->text);
    e->anchor = e->caret = 0;
    e->top = 0;
    e->xOffset = 0;
    SetUndo(e, UndoRecord{});
    e->typing = false;
    e->modified = false;
    // No position in the old layout applies to the new text.
    e->lines.ChangedAll();
    EnsureLayout(e);
    UpdateScrollBars(e);
    Repaint(e);
    // Only single-line fields report a text set by message.
    if (!Multi(e)) {
        NotifyParent(e, EN_UPDATE);
        if (!e->destroyed)
            NotifyParent(e, EN_CHANGE);
    }
}

// Refuses when there is no record or the field is read-only, so callers need not test either. True
// means the text was changed.
bool Undo(EditControl* e) {
    if (!e->undo.valid || ReadOnly(e))
        return false;
    UndoRecord u = std::move(e->undo);
    // An edit made without undo leaves an older record in place, so its range may no longer fit
    // and is cut to the text. With 10 characters, pos 8 and inserted 5, only 2 are taken.
    const size_t inserted = std::min(u.inserted, e->text.size() - std::min(u.pos, e->text.size()));
    const size_t pos = std::min(u.pos, e->text.size());
    // Undoing is itself undone by the next undo, as in Windows.
    SetUndo(e, UndoRecord{true, pos, e->text.substr(pos, inserted), u.removed.size()});
    // After "bc" became "X" in "abcd", this swaps the one character at 1 for "bc" again, while the
    // new record holds "X" and a length of 2.
    ReplaceWiped(e->text, pos, inserted, u.removed.data(), u.removed.size());
    WipeText(u.removed);
    e->anchor = pos;
    e->caret = pos + u.removed.size();
    e->typing = false;
    e->modified = true;
    Invalidate(e, pos);
    NotifyParent(e, EN_UPDATE);
    if (e->destroyed)
        return true;
    ScrollCaret(e);
    Repaint(e);
    NotifyParent(e, EN_CHANGE);
    return true;
}

// Returns true only when the clipboard took the text. The cut paths delete the selection on that
// result, so a failed copy loses nothing.
bool Copy(EditControl* e) {
    if (e->password != 0 && !Multi(e))
        return false;  // a password never leaves the field
    const size_t a = SelStart(e), b = SelEnd(e);
    if (a == b)
        return false;
    return SetClipboardText(e->hwnd, e->text.data() + a, b - a);
}

void Clear(EditControl* e) {
    if (ReadOnly(e) || SelStart(e) == SelEnd(e))
        return;
    // Nothing is inserted, so no limit applies; the removal is recorded and can be undone.
    ReplaceSelection(e, {}, false, true, false);
}

void Paste(EditControl* e) {
    if (ReadOnly(e))
        return;
    std::string s;
    if (!GetClipboardText(e->hwnd, &s) || s.empty())
        return;
    // The clipboard text obeys the limit, the case styles and the single-line rule like other
    // input, and the whole paste is one undo step.
    ReplaceSelection(e, s, true, true, false);
}

// ---- caret movement ----

size_t NextChar(const EditControl* e, size_t p) {
    if (p >= e->text.size())
        return e->text.size();
    // A line break is stepped over as a unit, so the caret does not stop between its two
    // characters: in "a\r\nb" position 1 goes to 3.
    return controls::IsBreakAt(e->text, p) ? p + 2 : p + 1;
}
size_t PrevChar(const EditControl* e, size_t p) {
    if (p == 0)
        return 0;
    return p >= 2 && controls::IsBreakAt(e->text, p - 2) ? p - 2 : p - 1;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Passes the rest of the current word and then the blanks after it: in "ab  cd" position 0 goes to
// 4. Line breaks count as blanks, so the move can cross lines.
size_t NextWord(const EditControl* e, size_t p) {
    const WipedText& t = e->text;
    while (p < t.size() && !IsBlank(t[p]))
        ++p;
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    return p;
}
// The mirror of NextWord, skipping blanks first and then the word: in "ab  cd" position 6 goes to
// 4, and 4 goes to 0.
size_t PrevWord(const EditControl* e, size_t p) {
    const WipedText& t = e->text;
    while (p > 0 && IsBlank(t[p - 1]))
        --p;
    while (p > 0 && !IsBlank(t[p - 1]))
        --p;
    return p;
}

// The position in a line nearest to x (text coordinates, before scrolling).
size_t PosInLine(const EditControl* e, size_t line, int x) {
    const size_t start = e->lines[line], end = LineEnd(e, line);
    int cx = 0;
    for (size_t i = start; i < end; ++i) {
        const int w = CharWidth(e, static_cast<unsigned char>(e->text[i]), cx);
        // The middle of a character decides the side. With characters 6 wide, x 2 stays before the
        // first and x 3 goes after it.
        if (x < cx + w / 2)
            return i;
        cx += w;
    }
    return end;
}

// Measured from the start of the line, without margin or scroll offset, which are the coordinates
// PosInLine takes. The layout must be current.
int XOf(const EditControl* e, size_t pos) {
    const size_t line = LineOf(e, pos);
    return TextWidth(e, e->lines[line], pos);
}

size_t PosFromPoint(EditControl* e, int x, int y) {
    EnsureLayout(e);
    int line = e->top + (y - TextTop(e)) / LineHeight(e);
    // Integer division rounds toward zero, so a point just above the text would count as the first
    // visible line. Picking the line before it lets a drag above the field scroll upwards.
    if (y < TextTop(e))
        line = e->top - 1;
    // Points above or below the text fall on its first or last line.
    line = std::clamp(line, 0, static_cast<int>(e->lines.Count()) - 1);
    return PosInLine(e, static_cast<size_t>(line), x - e->leftMargin + e->xOffset);
}

// The way keys and the mouse move the caret. Without `extend` the selection collapses to the new
// place. It also ends the typing run, so characters typed afterwards undo separately.
void MoveCaret(EditControl* e, size_t pos, bool extend) {
    e->caret = std::min(pos, e->text.size());
    if (!extend)
        e->anchor = e->caret;
    e->typing = false;
    ScrollCaret(e);
    Repaint(e);
}

// Takes the word at pos, else the word ending just before it, else one character that is not
// blank, and then the spaces and tabs that follow. In "foo bar" position 1 selects 0 to 4, which
// is "foo " with its space.
void SelectWordAt(EditControl* e, size_t pos) {
    const WipedText& t = e->text;
    size_t a = std::min(pos, t.size()), b = a;
    auto wordChar = [](char c) { return IsCharAlphaNumeric(c) || c == '_'; };
    if (b < t.size() && wordChar(t[b])) {
        while (a > 0 && wordChar(t[a - 1]))
            --a;
        while (b < t.size() && wordChar(t[b]))
            ++b;
    } else if (a > 0 && wordChar(t[a - 1])) {
        while (a > 0 && wordChar(t[a - 1]))
            --a;
    } else if (b < t.size() && !IsBlank(t[b])) {
        ++b;
    }
    while (b < t.size() && (t[b] == ' ' || t[b] == '\t'))
        ++b;
    e->anchor = a;
    e->caret = b;
    ScrollCaret(e);
    Repaint(e);
}

// Shift extends the selection and Ctrl widens the step to a word or to the whole text. The layout
// is refreshed first because the line keys use line numbers.
void KeyDown(EditControl* e, WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    EnsureLayout(e);
    const size_t line = LineOf(e, e->caret);
    switch (vk) {
        case VK_LEFT:
            MoveCaret(e, ctrl ? PrevWord(e, e->caret) : PrevChar(e, e->caret), shift);
            break;
        case VK_RIGHT:
            MoveCaret(e, ctrl ? NextWord(e, e->caret) : NextChar(e, e->caret), shift);
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            // With a single line, up and page up act as left, down and page down as right.
            if (!Multi(e)) {
                const bool back = vk == VK_UP || vk == VK_PRIOR;
                MoveCaret(e, back ? PrevChar(e, e->caret) : NextChar(e, e->caret), shift);
                break;
            }
            // A page keeps one line of overlap: 7 visible lines move by 6.
            const int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(e) - 1);
            const int dir = (vk == VK_UP || vk == VK_PRIOR) ? -1 : 1;
            const int target =
                std::clamp(static_cast<int>(line) + dir * step, 0, static_cast<int>(e->lines.Count()) - 1);
            // The view moves by the same step as the caret, so the caret keeps its row on the
            // screen; MoveCaret corrects the view near the ends.
            if (vk == VK_PRIOR || vk == VK_NEXT)
                e->top = std::clamp(e->top + dir * step, 0, MaxTop(e));
            // Keeps the horizontal place by pixels rather than by character count, since widths
            // differ.
            MoveCaret(e, PosInLine(e, static_cast<size_t>(target), XOf(e, e->caret)), shift);
            break;
        }
        case VK_HOME:
            MoveCaret(e, ctrl ? 0 : e->lines[line], shift);
            break;
        case VK_END:
            MoveCaret(e, ctrl ? e->text.size() : LineEnd(e, line), shift);
            break;
        case VK_DELETE:
            if (ReadOnly(e))
                break;
            // Shift+Delete is a cut, and deletes only after the copy has succeeded.
            if (shift) {
                if (Copy(e))
                    Clear(e);
            } else {
                // With no selection the caret steps over the next character, which selects it for
                // the removal below. At the end of the text nothing gets selected and nothing
                // happens.
                if (SelStart(e) == SelEnd(e))
                    e->caret = NextChar(e, e->caret);
                if (SelStart(e) != SelEnd(e))
                    ReplaceSelection(e, {}, false, true, false);
            }
            break;
        case VK_INSERT:
            if (ctrl) {
                Copy(e);
            } else if (shift) {
                Paste(e);
            }
            break;
        default:
            break;
    }
}

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as the characters 3, 22, 24 and 26, and Backspace as 8.
// Undo and Paste test for a read-only field themselves; the other changing cases do so here.
void Char(EditControl* e, WPARAM ch) {
    switch (ch) {
        case 3:
            Copy(e);
            return;
        case 22:
            Paste(e);
            return;
        case 24:
            if (!ReadOnly(e) && Copy(e))
                Clear(e);
            return;
        case 26:
            Undo(e);
            return;
        case 8:
            if (ReadOnly(e))
                return;
            // Moves the anchor back over one character or line break, so the removal below treats
            // it as a selection. At position 0 nothing gets selected.
            if (SelStart(e) == SelEnd(e))
                e->anchor = PrevChar(e, e->caret);
            if (SelStart(e) != SelEnd(e))
                ReplaceSelection(e, {}, false, true, false);
            return;
        case '\r':
        case '\n':
            // Either key code inserts the two-character break the layout counts as one, as an undo
            // step of its own.
            if (Multi(e) && !ReadOnly(e))
                ReplaceSelection(e, "\r\n", true, true, false);
            return;
        case '\t':
            // A tab counts as typed, so it joins the characters around it in one undo step.
            if (Multi(e) && !ReadOnly(e))
                ReplaceSelection(e, "\t", true, true, true);
            return;
        default:
            break;
    }
    // Control characters not handled above and codes beyond one byte are dropped.
    if (ch < ' ' || ch == 0x7F || ch > 0xFF || ReadOnly(e))
        return;
    // ES_NUMBER filters typed characters only; Paste does not pass through here.
    if ((Style(e) & ES_NUMBER) != 0 && (ch < '0' || ch > '9')) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(e, std::string(1, static_cast<char>(ch)), true, true, true);
}

// ---- painting ----

void DrawRun(EditControl* e, HDC dc, size_t from, size_t to, int lineX0, int y, int* x) {
    // Runs are drawn between tabs so that positions match the widths used everywhere else.
    const WipedText& t = e->text;
    const char mask = Mask(e);
    // *x is the pen position and is moved past what is drawn, so the caller can chain pieces of a
    // line. lineX0 is where the line begins, and subtracting it gives the offset that tab widths
    // depend on.
    size_t i = from;
    while (i < to) {
        size_t j = i;
        int w = 0;
        // Under a mask a tab is drawn as one more mask character, so it does not split the run.
        while (j < to && (mask != 0 || t[j] != '\t')) {
            w += CharWidth(e, static_cast<unsigned char>(t[j]), *x - lineX0 + w);
            ++j;
        }
        if (j > i) {
            if (mask != 0) {
                std::string stars(j - i, mask);
                TextOut(dc, *x, y, stars.data(), static_cast<int>(stars.size()));
            } else {
                TextOut(dc, *x, y, t.data() + i, static_cast<int>(j - i));
            }
            *x += w;
        }
        if (j < to) {  // a tab
            *x += CharWidth(e, '\t', *x - lineX0);
            ++j;
        }
        i = j;
    }
}

// Adds up widths as DrawRun does, so the highlight and the caret line up with the text. xInLine is
// where the run starts in its line, which tabs need.
int RunWidth(EditControl* e, size_t from, size_t to, int xInLine) {
    int w = 0;
    for (size_t i = from; i < to; ++i)
        w += CharWidth(e, static_cast<unsigned char>(e->text[i]), xInLine + w);
    return w;
}

void Paint(EditControl* e) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(e->hwnd, &ps);
    if (dc != nullptr) {
        EnsureLayout(e);
        const bool enabled = IsWindowEnabled(e->hwnd) != FALSE;
        // Disabled and read-only fields ask for colours as a static control and default to the
        // button face colour.
        const bool grey = !enabled || ReadOnly(e);
        HBRUSH brush = controls::ControlColors(e->hwnd, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                               grey ? COLOR_3DFACE : COLOR_WINDOW, COLOR_WINDOWTEXT);
        // The parent was just sent a message and may have resized the field.
        e->clientKnown = false;
        // Grey replaces the parent's text colour when the field is disabled, but not when it is
        // only read-only.
        const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        RECT rc = Client(e);
        FillRect(dc, &rc, brush);
        IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
        HGDIOBJ oldFont = SelectObject(dc, e->font != nullptr ? e->font : controls::DefaultFont());
        // The background and the highlight are filled separately, so the text must not paint over
        // them; ControlColors left the mode opaque.
        SetBkMode(dc, TRANSPARENT);
        const size_t sa = SelStart(e), sb = SelEnd(e);
        const bool showSel = sa < sb && (e->focused || (Style(e) & ES_NOHIDESEL) != 0);
        const int lh = LineHeight(e), y0 = TextTop(e), x0 = e->leftMargin - e->xOffset;
        // One line more than the whole ones, for a line partly visible at the bottom.
        const int last = std::min<int>(static_cast<int>(e->lines.Count()), e->top + VisibleLines(e) + 1);
        for (int line = e->top; line < last; ++line) {
            const size_t ls = e->lines[line], le = LineEnd(e, line);
            const int y = y0 + (line - e->top) * lh;
            int x = x0;
            const size_t s1 = showSel ? std::clamp(sa, ls, le) : le;
            const size_t s2 = showSel ? std::clamp(sb, ls, le) : le;
            SetTextColor(dc, textColor);
            DrawRun(e, dc, ls, s1, x0, y, &x);
            if (s2 > s1) {
                RECT hl{x, y, x + RunWidth(e, s1, s2, x - x0), y + lh};
                FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                DrawRun(e, dc, s1, s2, x0, y, &x);
                SetTextColor(dc, textColor);
            }
            DrawRun(e, dc, s2, le, x0, y, &x);
        }
        // The caret is part of the painted picture, one inverted pixel column, so every caret move
        // needs a Repaint to show.
        if (e->focused) {
            const size_t line = LineOf(e, e->caret);
            const int cl = static_cast<int>(line) - e->top;
            if (cl >= 0 && cl < VisibleLines(e) + 1) {
                const int cx = x0 + RunWidth(e, e->lines[line], e->caret, 0);
                const int cy = y0 + cl * lh;
                RECT caretRect{cx, cy, cx + 1, cy + lh};
                InvertRect(dc, &caretRect);
            }
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(e->hwnd, &ps);
}

// Handles the scroll bar, the wheel and EM_SCROLL alike. `thumb` is a line number and counts only
// for the two thumb codes; other callers pass 0.
void Scroll(EditControl* e, int code, int thumb) {
    EnsureLayout(e);
    const int vis = VisibleLines(e);
    int top = e->top;
    switch (code) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= std::max(1, vis - 1);
            break;
        case SB_PAGEDOWN:
            top += std::max(1, vis - 1);
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = MaxTop(e);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = thumb;
            break;
        default:
            return;
    }
    top = std::clamp(top, 0, MaxTop(e));
    // Already at the end: no repaint and no EN_VSCROLL.
    if (top == e->top)
        return;
    e->top = top;
    UpdateScrollBars(e);
    Repaint(e);
    NotifyParent(e, EN_VSCROLL);
}

LRESULT LineFromChar(EditControl* e, WPARAM index) {
    EnsureLayout(e);
    // A negative index asks for the line where the selection starts; one beyond the text counts as
    // its end.
    const size_t pos =
        static_cast<LONG_PTR>(index) < 0 ? SelStart(e) : std::min<size_t>(index, e->text.size());
    return static_cast<LRESULT>(LineOf(e, pos));
}

// Builds the state before any other message can use it. The text gets its case here, but the first
// layout waits for WM_CREATE.
LRESULT OnNcCreate(HWND hwnd, LPARAM lParam) {
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    auto* s = new EditControl;
    s->hwnd = hwnd;
    s->fm = &controls::MetricsOf(nullptr);
    const auto style = static_cast<DWORD>(cs->style);
    s->style = style;
    if ((style & ES_MULTILINE) != 0)
        s->limit = kMaxLimit;
    if ((style & ES_PASSWORD) != 0)
        s->password = '*';
    char cls[16] = {};
    if (cs->hwndParent != nullptr && GetClassName(cs->hwndParent, cls, sizeof cls) > 0) {
        // Remembered because a field inside a combo box hands its list keys to that parent.
        s->inCombo = lstrcmpi(cls, "ComboBox") == 0;
    }
    // The name may be a resource number instead of a pointer, and must not be read as text then.
    if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName))
        s->text = cs->lpszName;
    // From here on the window's extra word leads later messages to this state.
    Hold::Attach(hwnd, s);
    ChangeCase(s, s->text);
    s->lines.ChangedAll();
    return TRUE;
}

// The text and the undo record are zeroed at once, without waiting for the last hold on the state
// to end.
LRESULT OnNcDestroy(EditControl* e, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    WipeText(e->text);
    WipeText(e->undo.removed);
    Hold::Detach(hwnd);
    return DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
}

LRESULT OnGetDlgCode(EditControl* e, HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (Multi(e) && (Style(e) & ES_WANTRETURN) != 0)
        code |= DLGC_WANTALLKEYS;
    // Enter presses the dialog's default button; Ctrl+Enter makes a line break in a multi-line edit.
    if (const auto* m = reinterpret_cast<const MSG*>(lParam);
        Multi(e) && m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
        GetKeyState(VK_CONTROL) < 0)
        code |= DLGC_WANTALLKEYS;
    // While its combo box's list is dropped, Enter and Escape close the list, not the dialog.
    if (e->inCombo && SendMessage(GetParent(hwnd), CB_GETDROPPEDSTATE, 0, 0) != FALSE)
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT OnGetText(EditControl* e, WPARAM wParam, LPARAM lParam) {
    auto* buffer = reinterpret_cast<LPSTR>(lParam);
    if (buffer == nullptr || wParam == 0)
        return 0;
    // wParam counts the terminating zero: a size of 5 for "hello" copies "hell" and returns 4.
    const size_t n = std::min(e->text.size(), static_cast<size_t>(wParam) - 1);
    std::memcpy(buffer, e->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// The font stays the sender's and is not deleted here. All widths change with it, so the whole
// layout is dropped.
LRESULT OnSetFont(EditControl* e, WPARAM wParam, LPARAM lParam) {
    e->font = reinterpret_cast<HFONT>(wParam);
    e->fm = &controls::MetricsOf(e->font);
    e->lines.ChangedAll();
    if (lParam)
        Repaint(e);
    return 0;
}

LRESULT OnSize(EditControl* e) {
    // Makes UpdateScrollBars set the bar again even if its values come out the same.
    e->shownVValid = false;
    EnsureLayout(e);
    // A taller or wider field may need less scrolling, so the old first line can lie beyond the
    // new maximum.
    e->top = std::clamp(e->top, 0, MaxTop(e));
    UpdateScrollBars(e);
    Repaint(e);
    return 0;
}

LRESULT OnSetFocus(EditControl* e) {
    e->focused = true;
    Repaint(e);
    NotifyParent(e, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(EditControl* e) {
    e->focused = false;
    // Typing after the field regains the focus starts a new undo step.
    e->typing = false;
    Repaint(e);
    NotifyParent(e, EN_KILLFOCUS);
    return 0;
}

LRESULT OnLButtonDown(EditControl* e, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (controls::HandleClickOutsideClient(hwnd, lParam))
        return 0;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // SetFocus runs the focus handlers of both windows and their parents before it returns, and
    // one of them may destroy this field.
    if (e->destroyed)
        return 0;
    const size_t pos = PosFromPoint(e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    MoveCaret(e, pos, (wParam & MK_SHIFT) != 0);
    e->selecting = true;
    // With the capture, moves outside the window still arrive and can extend the selection and
    // scroll the text.
    SetCapture(hwnd);
    return 0;
}

LRESULT OnLButtonDblClk(EditControl* e, HWND hwnd, LPARAM lParam) {
    if (controls::HandleClickOutsideClient(hwnd, lParam))
        return 0;
    SelectWordAt(e, PosFromPoint(e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return 0;
}

LRESULT OnMouseMove(EditControl* e, HWND hwnd, LPARAM lParam) {
    // A drag of the frame's scroll thumb comes first, since it uses the same capture as selecting.
    if (controls::HandleNcScrollDrag(hwnd, WM_MOUSEMOVE, lParam))
        return 0;
    if (e->selecting && GetCapture() == hwnd) {
        MoveCaret(e, PosFromPoint(e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
    }
    return 0;
}

LRESULT OnLButtonUp(EditControl* e, HWND hwnd, LPARAM lParam) {
    if (controls::HandleNcScrollDrag(hwnd, WM_LBUTTONUP, lParam))
        return 0;
    if (e->selecting) {
        e->selecting = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    return 0;
}

LRESULT OnNcLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (controls::HandleNcScrollClick(hwnd, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
}

LRESULT OnMouseWheel(EditControl* e, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (Multi(e)) {
        // One wheel notch is 120 and scrolls three lines: a delta of 240 is two notches, so six
        // lines up. Negative deltas scroll down.
        const int notches = static_cast<SHORT>(HIWORD(wParam)) / 120;
        for (int i = 0; i < 3 * std::abs(notches); ++i)
            Scroll(e, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        return 0;
    }
    return DefWindowProc(hwnd, WM_MOUSEWHEEL, wParam, lParam);
}

// Moves by an average character or by the text width. The offset is kept at 0 or more, and codes
// not listed are ignored.
LRESULT OnHScroll(EditControl* e, WPARAM wParam) {
    const int step = e->fm->averageWidth;
    int x = e->xOffset;
    switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            x -= step;
            break;
        case SB_LINERIGHT:
            x += step;
            break;
        case SB_PAGELEFT:
            x -= TextAreaWidth(e);
            break;
        case SB_PAGERIGHT:
            x += TextAreaWidth(e);
            break;
        case SB_LEFT:
            x = 0;
            break;
        default:
            return 0;
    }
    e->xOffset = std::max(0, x);
    Repaint(e);
    NotifyParent(e, EN_HSCROLL);
    return 0;
}

LRESULT OnKeyDown(EditControl* e, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // These keys work the list, so the combo box gets them instead of the caret code.
    if (e->inCombo && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR ||
                       wParam == VK_NEXT || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        return SendMessage(GetParent(hwnd), WM_KEYDOWN, wParam, lParam);
    }
    KeyDown(e, wParam);
    return 0;
}

LRESULT OnSysKeyDown(EditControl* e, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (e->inCombo && (wParam == VK_DOWN || wParam == VK_UP)) {
        return SendMessage(GetParent(hwnd), WM_SYSKEYDOWN, wParam, lParam);
    }
    return DefWindowProc(hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT OnChar(EditControl* e, WPARAM wParam) {
    // OnKeyDown has already given the Enter and Escape presses to the combo box, so their
    // characters are swallowed here.
    if (e->inCombo && (wParam == '\r' || wParam == 27))
        return 0;
    Char(e, wParam);
    return 0;
}

LRESULT OnEmptyUndoBuffer(EditControl* e) {
    e->undo = UndoRecord{};
    e->typing = false;
    return 0;
}

LRESULT OnGetSel(EditControl* e, WPARAM wParam, LPARAM lParam) {
    const auto a = static_cast<DWORD>(SelStart(e)), b = static_cast<DWORD>(SelEnd(e));
    if (wParam != 0)
        *reinterpret_cast<LPDWORD>(wParam) = a;
    if (lParam != 0)
        *reinterpret_cast<LPDWORD>(lParam) = b;
    // The return value has 16 bits for each end, so larger positions are capped: 70000 reads as
    // 65535. The pointers above receive the full values.
    return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
}

// The first position becomes the anchor and the second the caret, in either order. The view is not
// scrolled; EM_SCROLLCARET does that.
LRESULT OnSetSel(EditControl* e, WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
    const size_t n = e->text.size();
    const size_t anchor = e->anchor, caret = e->caret;
    if (start < 0) {
        e->anchor = e->caret;  // no selection; the caret stays
    } else {
        e->anchor = std::min<size_t>(static_cast<size_t>(start), n);
        // A negative end means the end of the text, so 0 and -1 select everything.
        e->caret = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
    }
    e->typing = false;
    // Placing the caret where it is, as a log does before each line, changes nothing shown.
    if (e->anchor != anchor || e->caret != caret)
        Repaint(e);
    return 0;
}

// wParam tells whether the change can be undone. The limit applies, but a read-only field is
// changed too, since that test sits in the user's input paths and not in ReplaceSelection.
LRESULT OnReplaceSel(EditControl* e, WPARAM wParam, LPARAM lParam) {
    auto* text = reinterpret_cast<LPCSTR>(lParam);
    ReplaceSelection(e, text != nullptr ? text : "", true, wParam != 0, false);
    return 0;
}

LRESULT OnLineIndex(EditControl* e, WPARAM wParam) {
    EnsureLayout(e);
    const auto line = static_cast<LONG_PTR>(wParam);
    // -1 asks for the start of the line holding the caret; a line past the last gives -1 below.
    if (line < 0)
        return static_cast<LRESULT>(e->lines[LineOf(e, e->caret)]);
    if (static_cast<size_t>(line) >= e->lines.Count())
        return -1;
    return static_cast<LRESULT>(e->lines[static_cast<size_t>(line)]);
}

// wParam is a character position, not a line number, and the length leaves out the line break.
LRESULT OnLineLength(EditControl* e, WPARAM wParam) {
    EnsureLayout(e);
    const auto index = static_cast<LONG_PTR>(wParam);
    if (index < 0) {
        // The characters of the selection's lines that are not selected.
        const size_t l1 = LineOf(e, SelStart(e)), l2 = LineOf(e, SelEnd(e));
        // With lines starting at 0 and 10, the second ending at 18, and 4 to 13 selected, this
        // gives 4 before plus 5 after, so 9.
        return static_cast<LRESULT>((SelStart(e) - e->lines[l1]) + (LineEnd(e, l2) - SelEnd(e)));
    }
    const size_t line = LineOf(e, std::min<size_t>(static_cast<size_t>(index), e->text.size()));
    return static_cast<LRESULT>(LineEnd(e, line) - e->lines[line]);
}

LRESULT OnGetLine(EditControl* e, WPARAM wParam, LPARAM lParam) {
    EnsureLayout(e);
    auto* buffer = reinterpret_cast<LPSTR>(lParam);
    if (buffer == nullptr)
        return 0;
    // The buffer's first word holds its capacity on entry. It is read before the copy overwrites
    // it, by memcpy because the buffer need not be aligned.
    WORD size = 0;
    std::memcpy(&size, buffer, sizeof size);
    const size_t line = Multi(e) ? static_cast<size_t>(wParam) : 0;
    if (line >= e->lines.Count())
        return 0;
    const size_t start = e->lines[line];
    const size_t n = std::min<size_t>(LineEnd(e, line) - start, size);
    // No terminating zero is added; the returned count gives the length.
    std::memcpy(buffer, e->text.data() + start, n);
    return static_cast<LRESULT>(n);
}

LRESULT OnSetReadOnly(EditControl* e, HWND hwnd, WPARAM wParam) {
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The copy in the state is changed along with the window's own style, since it was read before
    // this message and Repaint's later callers rely on it.
    e->style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(e->style));
    Repaint(e);
    return TRUE;
}

LRESULT OnSetPasswordChar(EditControl* e, HWND hwnd, WPARAM wParam) {
    e->password = static_cast<char>(wParam);
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    e->style = wParam ? (style | ES_PASSWORD) : (style & ~static_cast<DWORD>(ES_PASSWORD));
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(e->style));
    // The mask changes the width of every character, so nothing measured before still holds.
    e->lines.ChangedAll();
    Repaint(e);
    return 0;
}

LRESULT OnLineScroll(EditControl* e, WPARAM wParam, LPARAM lParam) {
    if (Multi(e)) {
        EnsureLayout(e);
        e->top = std::clamp(e->top + static_cast<int>(lParam), 0, MaxTop(e));
        // Wrapped text has no sideways offset; otherwise wParam counts average character widths.
        e->xOffset = Wraps(e) ? 0 : std::max(0, e->xOffset + static_cast<int>(wParam) * e->fm->averageWidth);
        UpdateScrollBars(e);
        Repaint(e);
    }
    return TRUE;
}

LRESULT OnScroll(EditControl* e, WPARAM wParam) {
    if (!Multi(e))
        return FALSE;
    const int before = e->top;
    Scroll(e, static_cast<int>(wParam), 0);
    // Returns the lines really moved, which is fewer than asked for near either end and 0 when
    // already there.
    return MAKELRESULT(static_cast<WORD>(e->top - before), TRUE);
}

LRESULT OnPosFromChar(EditControl* e, WPARAM wParam) {
    EnsureLayout(e);
    const size_t pos = std::min<size_t>(wParam, e->text.size());
    const size_t line = LineOf(e, pos);
    // Client coordinates: the margin is added and the scroll offset taken off, so a position
    // scrolled out of view can come out negative.
    const int x = e->leftMargin - e->xOffset + XOf(e, pos);
    const int y = TextTop(e) + (static_cast<int>(line) - e->top) * LineHeight(e);
    return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
}

LRESULT OnSetMargins(EditControl* e, WPARAM wParam, LPARAM lParam) {
    if ((wParam & EC_LEFTMARGIN) != 0)
        e->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 2 : LOWORD(lParam);
    if ((wParam & EC_RIGHTMARGIN) != 0)
        e->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 2 : HIWORD(lParam);
    // The margins set the width at which lines wrap.
    e->lines.ChangedAll();
    Repaint(e);
    return 0;
}

LRESULT OnGetRect(EditControl* e, LPARAM lParam) {
    if (lParam != 0) {
        RECT rc = Client(e);
        rc.left += e->leftMargin;
        rc.right -= e->rightMargin;
        rc.top += TextTop(e);
        *reinterpret_cast<LPRECT>(lParam) = rc;
    }
    return 0;
}

LRESULT OnSetTabStops(EditControl* e, WPARAM wParam, LPARAM lParam) {
    // Tab stops in dialog units: a quarter of the average character width each.
    const auto* stops = reinterpret_cast<const INT*>(lParam);
    // Only the first stop is used, as an even spacing for all tabs; no stops given means 32 units.
    const int dlu = wParam == 0 ? 32 : (stops != nullptr ? stops[0] : 32);
    // With an average width of 6 the default 32 units make 32 * 6 / 4 = 48 pixels. The minimum of
    // 1 keeps a tab from having no width.
    e->tabWidth = std::max(1, dlu * e->fm->averageWidth / 4);
    e->lines.ChangedAll();
    Repaint(e);
    return TRUE;
}

// The field's state, held for the message, with its window's style: one look-up of the
// window, for each of the messages a line appended to a log takes.
Hold HoldState(HWND hwnd) {
    user::Window* w = user::Get(hwnd);
    if (w == nullptr)
        return Hold(hwnd);  // sets the error GetWindowLong sets
    LONG_PTR* word = user::WindowWord(w, 0);
    // Before WM_NCCREATE has attached a state the word yields no state, and the hold is empty.
    Hold hold(word != nullptr ? reinterpret_cast<EditControl*>(*word) : nullptr);
    if (hold) {
        hold->style = w->style;
        hold->clientKnown = false;
    }
    return hold;
}

// Routes each message to its handler. The hold lives until the return, so the state outlasts a
// handler whose notification makes the parent destroy the window.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Hold hold = HoldState(hwnd);
    EditControl* e = hold.get();
    // Without a state only WM_NCCREATE can be handled, since it makes one; other messages get the
    // default treatment.
    if (e == nullptr && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            return OnNcCreate(hwnd, lParam);
        case WM_NCDESTROY:
            return OnNcDestroy(e, hwnd, wParam, lParam);
        case WM_CREATE:
            EnsureLayout(e);
            UpdateScrollBars(e);
            return 0;
        case WM_GETDLGCODE:
            return OnGetDlgCode(e, hwnd, lParam);
        case WM_SETTEXT:
            SetText(e, reinterpret_cast<LPCSTR>(lParam));
            return TRUE;
        case WM_GETTEXT:
            return OnGetText(e, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(e->text.size());
        case WM_SETFONT:
            return OnSetFont(e, wParam, lParam);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(e->font);
        case WM_SIZE:
            return OnSize(e);
        case WM_SETREDRAW:
            // Painting waits while the owner fills the field; the window stays visible.
            e->redraw = wParam != 0;
            // Switching drawing back on shows all that changed meanwhile; when it is switched off
            // this call does nothing.
            Repaint(e);
            return 0;
        case WM_STYLECHANGED:
            // The style decides wrapping and masking, so the layout is dropped.
            e->lines.ChangedAll();
            Repaint(e);
            return 0;
        case WM_ENABLE:
            Repaint(e);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as done, because Paint fills it; erasing first would flicker.
            return 1;
        case WM_PAINT:
            Paint(e);
            return 0;
        case WM_SETFOCUS:
            return OnSetFocus(e);
        case WM_KILLFOCUS:
            return OnKillFocus(e);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(e, hwnd, wParam, lParam);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(e, hwnd, lParam);
        case WM_MOUSEMOVE:
            return OnMouseMove(e, hwnd, lParam);
        case WM_LBUTTONUP:
            return OnLButtonUp(e, hwnd, lParam);
        case WM_CAPTURECHANGED:
            // Another window took the mouse, so the release may never arrive here.
            e->selecting = false;
            return 0;
        case WM_NCLBUTTONDOWN:
            return OnNcLButtonDown(hwnd, wParam, lParam);
        case WM_VSCROLL:
            Scroll(e, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
            return 0;
        case WM_MOUSEWHEEL:
            return OnMouseWheel(e, hwnd, wParam, lParam);
        case WM_HSCROLL:
            return OnHScroll(e, wParam);
        case WM_KEYDOWN:
            return OnKeyDown(e, hwnd, wParam, lParam);
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(e, hwnd, wParam, lParam);
        case WM_CHAR:
            return OnChar(e, wParam);
        case WM_CUT:
            if (!ReadOnly(e) && Copy(e))
                Clear(e);
            return 0;
        case WM_COPY:
            Copy(e);
            return 0;
        case WM_PASTE:
            Paste(e);
            return 0;
        case WM_CLEAR:
            Clear(e);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            return Undo(e) ? TRUE : FALSE;
        case EM_CANUNDO:
            return e->undo.valid ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            return OnEmptyUndoBuffer(e);
        case EM_GETSEL:
            return OnGetSel(e, wParam, lParam);
        case EM_SETSEL:
            return OnSetSel(e, wParam, lParam);
        case EM_REPLACESEL:
            return OnReplaceSel(e, wParam, lParam);
        case EM_SCROLLCARET:
            ScrollCaret(e);
            Repaint(e);
            return TRUE;
        case EM_GETMODIFY:
            return e->modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            e->modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            EnsureLayout(e);
            return static_cast<LRESULT>(e->lines.Count());
        case EM_LINEINDEX:
            return OnLineIndex(e, wParam);
        case EM_LINELENGTH:
            return OnLineLength(e, wParam);
        case EM_GETLINE:
            return OnGetLine(e, wParam, lParam);
        case EM_LINEFROMCHAR:
            return LineFromChar(e, wParam);
        case EM_LIMITTEXT:
            // Applies to later input only; text already in the field is not shortened.
            e->limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit);
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(e->limit);
        case EM_SETREADONLY:
            return OnSetReadOnly(e, hwnd, wParam);
        case EM_SETPASSWORDCHAR:
            return OnSetPasswordChar(e, hwnd, wParam);
        case EM_GETPASSWORDCHAR:
            return static_cast<unsigned char>(e->password);
        case EM_GETFIRSTVISIBLELINE:
            return Multi(e) ? e->top : 0;
        case EM_LINESCROLL:
            return OnLineScroll(e, wParam, lParam);
        case EM_SCROLL:
            return OnScroll(e, wParam);
        case EM_POSFROMCHAR:
            return OnPosFromChar(e, wParam);
        case EM_CHARFROMPOS: {
            const size_t pos = PosFromPoint(e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // PosFromPoint has just refreshed the layout, so the line look-up is current.
            return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(LineOf(e, pos)));
        }
        case EM_SETMARGINS:
            return OnSetMargins(e, wParam, lParam);
        case EM_GETMARGINS:
            return MAKELRESULT(e->leftMargin, e->rightMargin);
        case EM_GETRECT:
            return OnGetRect(e, lParam);
        case EM_SETTABSTOPS:
            return OnSetTabStops(e, wParam, lParam);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASS wc{};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, which selects a word; CS_GLOBALCLASS
    // lets other modules create the control.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = EditProc;
    // Room for the state pointer, which HoldState reads at offset 0.
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = kEditClass;
    RegisterClass(&wc);
}

}  // namespace tq
