// The edit control driven by messages, keys, the mouse and the clipboard: limits, selection,
// undo, multi-line queries and wrapping, styles and notifications. The wiped text under a
// password field is checked through an allocator that keeps every freed buffer, so a text
// left behind in memory shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/controls/wiped_text.h"
#include "tests/platform/control_test_support.h"

namespace tq::test {
namespace {

using EditTest = ControlTest;
namespace automation = tq::automation;

// Positions are read through the two pointers because the message's return value packs them into
// 16 bits each.
std::pair<DWORD, DWORD> Sel(HWND edit) {
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
}

// Class names are looked up without regard to case, and GetClassName answers with the registered
// spelling, not the one asked for.
TEST_F(EditTest, ClassNamesOfTheStandardControls) {
    struct Case {
        const char* asked;
        const char* answered;
    };
    const Case cases[] = {
        {"edit", "Edit"}, {"LISTBOX", "ListBox"}, {"ComboBox", "ComboBox"}, {"scrollbar", "ScrollBar"}};
    for (const Case& c : cases) {
        HWND h = Make(c.asked, 0, 1);
        ASSERT_NE(h, nullptr) << c.asked;
        char name[32] = {};
        GetClassName(h, name, sizeof name);
        EXPECT_STREQ(name, c.answered);
        DestroyWindow(h);
    }
}

// The field's former window procedure, to which HandsFocusOn forwards every message. It has to be
// set before the field gets input.
WNDPROC g_editProc = nullptr;
HWND g_focusAfterChar = nullptr;

// An edit that hands the focus on after each character it takes.
LRESULT CALLBACK HandsFocusOn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The edit handles the message first, so the character lands in this field before the focus
    // moves away.
    LRESULT result = CallWindowProc(g_editProc, hwnd, msg, wParam, lParam);
    if (msg == WM_CHAR)
        SetFocus(g_focusAfterChar);
    return result;
}

// The three keys are queued while the first field has the focus. "a" goes there and moves the
// focus, so "b" and "c" must follow to the second field; a target fixed at queuing time would give
// "abc" to the first.
TEST_F(EditTest, TypedCharactersGoWhereTheFocusIsWhenEachArrives) {
    HWND first = Make("Edit", 0, 10, 10, 10);
    HWND second = Make("Edit", 0, 11, 10, 40);
    g_focusAfterChar = second;
    // SetWindowLongPtr returns the procedure it replaces, which is kept for forwarding before the
    // focus and the keys bring messages.
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HandsFocusOn)));
    SetFocus(first);
    automation::TypeText("abc");
    automation::PumpMessages();
    EXPECT_EQ(Text(first), "a");
    EXPECT_EQ(Text(second), "bc");
}

TEST_F(EditTest, LimitRefusesTypingAndPastingPastIt) {
    HWND edit = Make("Edit", WS_BORDER, 10);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 5);
    SetFocus(edit);
    automation::TypeText("abcdefg");
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "abcde");
    EXPECT_TRUE(Has(Notes(10), EN_MAXTEXT));

    ClearLog();
    ASSERT_TRUE(tq::SetClipboardText(nullptr, "XYZ", 3));
    // Replacing "ab" leaves 3 of 5 characters, so there is room for two: "XY" goes in, "Z" is
    // dropped, and the parent is told with EN_MAXTEXT.
    SendMessage(edit, EM_SETSEL, 0, 2);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "XYcde");  // only what the limit leaves room for
    EXPECT_TRUE(Has(Notes(10), EN_MAXTEXT));

    // A limit of 0 means the largest the control allows, not an empty field.
    SendMessage(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_GT(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFF0);
}

TEST_F(EditTest, PasswordShowsStarsButKeepsItsTextAndRefusesCopying) {
    // The same field drawn once with a password and once with stars typed in: not one
    // pixel may differ, so nothing of the real text reaches the screen.
    HWND secret =
        Make("Edit", ES_PASSWORD | ES_AUTOHSCROLL, 11, 10, 10, 160, 24, "Wolfgang", WS_EX_CLIENTEDGE);
    HWND stars = Make("Edit", ES_AUTOHSCROLL, 12, 10, 50, 160, 24, "********", WS_EX_CLIENTEDGE);
    HWND plain = Make("Edit", ES_AUTOHSCROLL, 13, 10, 90, 160, 24, "Wolfgang", WS_EX_CLIENTEDGE);
    // RDW_UPDATENOW paints at once; without it the pixels below could be read before the fields
    // are drawn.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC a = GetDC(secret), b = GetDC(stars), c = GetDC(plain);
    int differStars = 0, differPlain = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 150; ++x) {
            differStars += GetPixel(a, x, y) != GetPixel(b, x, y);
            differPlain += GetPixel(a, x, y) != GetPixel(c, x, y);
        }
    }
    ReleaseDC(secret, a);
    ReleaseDC(stars, b);
    ReleaseDC(plain, c);
    EXPECT_EQ(differStars, 0);
    // Guards the check above: if the text were not drawn at all, the password and the stars would
    // also match. The plain field must differ clearly.
    EXPECT_GT(differPlain, 20);

    EXPECT_EQ(Text(secret), "Wolfgang");
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
    // A known text goes on the clipboard first, so a copy or cut that slipped through would
    // replace it and show.
    tq::SetClipboardText(nullptr, "before", 6);
    SendMessage(secret, EM_SETSEL, 0, -1);
    SendMessage(secret, WM_COPY, 0, 0);
    SendMessage(secret, WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(Text(secret), "Wolfgang");
}

TEST_F(EditTest, SetSelSelectsRemovesAndOrdersTheSelection) {
    HWND edit = Make("Edit", 0, 10, 10, 10, 120, 24, "abcdefgh");
    struct Case {
        LONG start, end;
        DWORD a, b;
    };
    // Ends past the text are cut to its length, 8, and reversed ends are swapped. The order of the
    // cases matters: a start of -1 only drops the selection, and the caret stays at 8 where the
    // case before, 6 to 100, left it.
    const Case cases[] = {
        {0, -1, 0, 8}, {2, 4, 2, 4}, {4, 2, 2, 4}, {0, 32767, 0, 8}, {6, 100, 6, 8}, {-1, 0, 8, 8},
    };
    for (const Case& c : cases) {
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Sel(edit), std::make_pair(c.a, c.b)) << c.start << "," << c.end;
    }
    // Positions 3 to 5 are "de"; "XYZ" takes their place and the caret ends behind it, at 3 + 3 =
    // 6.
    SendMessage(edit, EM_SETSEL, 3, 5);
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(Text(edit), "abcXYZfgh");
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD{6}, DWORD{6}));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, UndoTakesBackTheLastChangeAndUndoesItself) {
    HWND edit = Make("Edit", 0, 10, 10, 10, 120, 24, "start ");
    SetFocus(edit);
    // The caret goes behind the six characters of "start ", so the typing is appended.
    SendMessage(edit, EM_SETSEL, 6, 6);
    automation::TypeText("typed");
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "start typed");
    ASSERT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(edit), "start ");  // the typed characters undo as one
    // There is one level of undo, and undoing is itself a change that can be undone: the second
    // EM_UNDO brings the typing back.
    EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(edit), "start typed");
    automation::PressKey('Z', MK_CONTROL);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "start ");

    // Removes "start" and leaves the blank. This new change takes the place of the earlier one in
    // the undo buffer.
    SendMessage(edit, EM_SETSEL, 0, 5);
    SendMessage(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), " ");
    SendMessage(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "start ");
    // After this nothing is left to undo, and EM_UNDO reports failure instead of changing the
    // text.
    SendMessage(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessage(edit, EM_UNDO, 0, 0));
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard) {
    HWND edit = Make("Edit", 0, 10, 10, 10, 160, 24, "hello world");
    SendMessage(edit, EM_SETSEL, 0, 5);
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "hello");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // Copying left "hello" selected, so the cut removes the same five characters.
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), " world");
    SendMessage(edit, EM_SETSEL, 6, 6);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), " worldhello");

    // The same by keys.
    SetFocus(edit);
    automation::PressKey(VK_HOME);
    automation::PressKey(VK_RIGHT, MK_CONTROL | MK_SHIFT);  // " worldhello" has a leading blank
    automation::PressKey('X', MK_CONTROL);
    automation::PressKey(VK_END);
    // The blank cut from the front comes back behind the text, which turns " worldhello" into
    // "worldhello ".
    automation::PressKey('V', MK_CONTROL);
    automation::PumpMessages();
    EXPECT_EQ(Clipboard(), " ");
    EXPECT_EQ(Text(edit), "worldhello ");

    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    // The whole text is selected and the clipboard holds one blank, so a cut would empty a field
    // that was not read-only and a paste would leave just " ".
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_CUT, 0, 0);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "worldhello ");
}

TEST_F(EditTest, MultiLineQueriesCountCrLfLines) {
    HWND edit = Make("Edit", ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 10, 10, 10, 200, 100,
                     "one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 4);
    struct Case {
        int line;
        LRESULT index, length;
        const char* text;
    };
    // CR LF counts as two characters in the index but not in the line's length: "two" starts at 3
    // + 2 = 5, the empty line at 10, and "four" at 12.
    const Case cases[] = {{0, 0, 3, "one"}, {1, 5, 3, "two"}, {2, 10, 0, ""}, {3, 12, 4, "four"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, c.line, 0), c.index) << c.line;
        EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(c.index), 0), c.length) << c.line;
        EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index), 0), c.line) << c.line;
        char buffer[32] = {};
        // EM_GETLINE takes the buffer's size from its first WORD and then overwrites it with the
        // text. No terminating zero is promised, so the string below is built from the returned
        // count.
        const WORD size = sizeof buffer - 1;
        std::memcpy(buffer, &size, sizeof size);
        const auto n =
            SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(c.line), reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.text) << c.line;
    }
    // Four lines have the indexes 0 to 3; a line that does not exist gives -1.
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 4, 0), -1);

    // Enter and Ctrl+Enter break the line with CR LF; Backspace takes the break away whole.
    SetFocus(edit);
    // The caret stands behind "one", so two breaks there add two empty lines before "two".
    SendMessage(edit, EM_SETSEL, 3, 3);
    automation::PressKey(VK_RETURN);
    automation::PressKey(VK_RETURN, MK_CONTROL);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "one\r\n\r\n\r\ntwo\r\n\r\nfour");
    automation::PressKey(VK_BACK);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "one\r\n\r\ntwo\r\n\r\nfour");
}

TEST_F(EditTest, MultiLineWrapsAtBlanksWithoutChangingTheText) {
    const char* text = "alpha beta gamma delta epsilon zeta eta theta";
    HWND edit = Make("Edit", ES_MULTILINE, 10, 10, 10, 90, 120, text);
    const auto lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    ASSERT_GT(lines, 2);
    for (LRESULT l = 1; l < lines; ++l) {
        // Wrapping adds no characters to the text, so a line's index can be used directly in the
        // original string. A start above 0 also keeps text[start - 1] inside it.
        const auto start = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
        ASSERT_GT(start, 0);
        EXPECT_EQ(text[start - 1], ' ') << "line " << l << " starts inside a word";
    }
    EXPECT_EQ(Text(edit), text);
    // Without wrapping (ES_AUTOHSCROLL) the same text is one line.
    HWND wide = Make("Edit", ES_MULTILINE | ES_AUTOHSCROLL, 11, 10, 140, 90, 60, text);
    EXPECT_EQ(SendMessage(wide, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, AppendsAtTheEndKeepLinesAndScrollToTheCaret) {
    HWND edit = Make("Edit", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 10, 10, 10, 200, 80);
    for (int i = 0; i < 500; ++i) {
        const std::string line = "Line " + std::to_string(i) + "\r\n";
        const auto len = GetWindowTextLength(edit);
        // An empty selection at the end makes the replacement below an append.
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(len), len);
        SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    }
    // Each of the 500 appends ends in CR LF, so one empty line follows the last: 501.
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 501);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 499, 0), GetWindowTextLength(edit) - 10);
    const auto first = SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(first, 490);  // the last lines are in view
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    // The scroll range counts lines from 0, so 501 lines end at 500, and the position is the first
    // visible line.
    EXPECT_EQ(si.nMax, 500);
    EXPECT_EQ(si.nPos, first);
}

TEST_F(EditTest, KeyboardMovesSelectsAndDeletesByCharacterAndWord) {
    HWND edit = Make("Edit", 0, 10, 10, 10, 200, 24);
    SetFocus(edit);
    automation::TypeText("hello big world");
    struct Step {
        int vk;
        UINT mods;
    };
    // Home goes to 0, Ctrl+Right to 6 before "big", and with Shift added it selects "big " up to
    // 10, which Delete removes. A word step takes the blank after the word along.
    const Step steps[] = {
        {VK_HOME, 0}, {VK_RIGHT, MK_CONTROL}, {VK_RIGHT, MK_CONTROL | MK_SHIFT}, {VK_DELETE, 0}};
    for (const Step& s : steps)
        automation::PressKey(s.vk, s.mods);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "hello world");
    automation::PressKey(VK_END);
    automation::PressKey(VK_LEFT, MK_SHIFT);
    automation::PressKey(VK_LEFT, MK_SHIFT);
    automation::PumpMessages();
    // The caret started at 11, the end of "hello world", and went two to the left, but the smaller
    // position is reported first.
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD{9}, DWORD{11}));
    // Backspace removes the selected "ld" and not the character before it; Home and Delete then
    // take the "h".
    automation::PressKey(VK_BACK);
    automation::PressKey(VK_HOME);
    automation::PressKey(VK_DELETE);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), "ello wor");
}

TEST_F(EditTest, CaseAndNumberStylesFilterInput) {
    HWND upper = Make("Edit", ES_UPPERCASE, 10);
    HWND lower = Make("Edit", ES_LOWERCASE, 11, 10, 40);
    HWND number = Make("Edit", ES_NUMBER, 12, 10, 70);
    SetFocus(upper);
    automation::TypeText("d\xE9j\xE0 vu");
    // Pumped before the focus moves on, because waiting keys would go to whichever field has the
    // focus when they arrive.
    automation::PumpMessages();
    SetFocus(lower);
    automation::TypeText("\xC9T\xC9");
    automation::PumpMessages();
    SetFocus(number);
    automation::TypeText("12a3");
    automation::PumpMessages();
    // Accented letters change case too, \xE9 to \xC9 and \xE0 to \xC0, while the blank passes
    // through.
    EXPECT_EQ(Text(upper), "D\xC9J\xC0 VU");
    EXPECT_EQ(Text(lower), "\xE9t\xE9");
    // Only the "a" is refused; the digits after it still arrive.
    EXPECT_EQ(Text(number), "123");
}

TEST_F(EditTest, NotifiesItsParentAndAnswersDialogCodes) {
    HWND edit = Make("Edit", 0, 10);
    HWND multi = Make("Edit", ES_MULTILINE, 11, 10, 40, 120, 60);
    HWND wantReturn = Make("Edit", ES_MULTILINE | ES_WANTRETURN, 12, 10, 110, 120, 60);
    // ES_MULTILINE alone does not change the answer; only ES_WANTRETURN adds the claim to all
    // keys, which keeps Enter from a dialog's default button.
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessage(multi, WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessage(wantReturn, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);

    ClearLog();
    SetFocus(edit);
    automation::TypeText("a");
    automation::PumpMessages();
    SetFocus(multi);
    // EN_UPDATE comes before EN_CHANGE for the one character, and EN_KILLFOCUS only when the other
    // field takes the focus.
    EXPECT_EQ(Notes(10), (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));
    EXPECT_EQ(Notes(11), (std::vector<int>{EN_SETFOCUS}));
}

TEST_F(EditTest, MouseClickPlacesTheCaretDragSelectsAndDoubleClickTakesAWord) {
    HWND edit = Make("Edit", 0, 10, 10, 10, 300, 24, "first second third");
    const auto at = [&](int index) {
        // The answer packs x and y into two words. They are read as signed because a character
        // scrolled out of view can lie at a negative position; the 3 moves y from the line's top
        // edge into the line.
        const auto p = SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        return std::make_pair(static_cast<int>(static_cast<SHORT>(LOWORD(p))),
                              static_cast<int>(static_cast<SHORT>(HIWORD(p))) + 3);
    };
    auto [x6, y] = at(6);
    automation::Click(edit, x6, y);
    automation::PumpMessages();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD{6}, DWORD{6}));

    auto [x12, y2] = at(12);
    // Button down at 6, a move and button up at 12 select exactly "second".
    automation::MouseButton(edit, x6, y, WM_LBUTTONDOWN);
    automation::MouseMove(edit, x12, y2);
    automation::MouseButton(edit, x12, y2, WM_LBUTTONUP);
    automation::PumpMessages();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD{6}, DWORD{12}));

    // Position 14 lies inside "third", so the double click must reach out both ways, to 13 and 18.
    auto [x14, y3] = at(14);
    automation::DoubleClick(edit, x14, y3);
    automation::PumpMessages();
    EXPECT_EQ(Sel(edit), std::make_pair(DWORD{13}, DWORD{18}));
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

// An allocator that keeps a copy of every buffer as it was when given back.
std::vector<std::string>& FreedBuffers() {
    // One list for all the allocator's types, created at first use. A test clears it before each
    // run, or buffers of the run before would count.
    static std::vector<std::string> freed;
    return freed;
}

// Takes its memory from the standard allocator and adds only the record. The copies are ordinary
// strings, so keeping them does not record anything in turn.
template <class T>
struct RecordingAllocator {
    using value_type = T;
    RecordingAllocator() = default;
    // Lets containers and wrapping allocators convert it to another element type, as the allocator
    // rules require.
    template <class U>
    RecordingAllocator(const RecordingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        // Copied before the memory is released, and over all n elements, not just up to the text's
        // end, so characters left behind a shortened text are caught as well.
        FreedBuffers().emplace_back(reinterpret_cast<const char*>(p), n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
    // It holds no state, so memory taken through one object may be given back through another.
    friend bool operator==(const RecordingAllocator&, const RecordingAllocator&) { return true; }
};

using PlainText = std::basic_string<char, std::char_traits<char>, RecordingAllocator<char>>;
using WipedRecordedText =
    std::basic_string<char, std::char_traits<char>, WipingAllocator<char, RecordingAllocator<char>>>;

// At 28 characters it is too long for the small buffer inside a string object, so it passes
// through the allocator and can be recorded.
constexpr char kSecret[] = "correct horse battery staple";

// Each record is searched over its full size, past any zeros, so a remnant behind a terminator is
// found.
bool AnyFreedBufferHolds(const char* secret) {
    return std::any_of(FreedBuffers().begin(), FreedBuffers().end(),
                       [&](const std::string& b) { return b.find(secret) != std::string::npos; });
}

// Grows, shrinks and drops a text the way an edit control does.
template <class Text>
void TypeDeleteAndDrop(void (*replace)(Text&, std::size_t, std::size_t, const char*, std::size_t)) {
    Text text;
    for (const char* c = kSecret; *c != '\0'; ++c)
        text.push_back(*c);                 // grows through reallocations
    // An ordinary replace writes "x" and a terminator at the front and leaves the rest of the
    // secret in the buffer.
    replace(text, 0, text.size(), "x", 1);  // all replaced by one character
    // 200 more characters do not fit, so the text moves to a new buffer and the old one reaches
    // the recording allocator.
    text.append(200, 'y');                  // the buffer is given back
}

template <class Text>
void PlainReplace(Text& t, std::size_t pos, std::size_t n, const char* s, std::size_t len) {
    t.replace(pos, n, s, len);
}

// Has the same signature as PlainReplace, so TypeDeleteAndDrop can run with either and only the
// replacement differs.
template <class Text>
void Wiped(Text& t, std::size_t pos, std::size_t n, const char* s, std::size_t len) {
    ReplaceWiped(t, pos, n, s, len);
}

TEST(WipedText, FreedBuffersAndDroppedCharactersKeepNothingOfTheText) {
    FreedBuffers().clear();
    TypeDeleteAndDrop<PlainText>(PlainReplace<PlainText>);
    // Shows that the recorder can find a leftover at all; without this the two checks below could
    // pass for no reason.
    ASSERT_TRUE(AnyFreedBufferHolds("horse")) << "an ordinary string leaves its text behind";

    FreedBuffers().clear();
    // The allocator here does not wipe, so the result rests on ReplaceWiped clearing the
    // characters it drops.
    TypeDeleteAndDrop<PlainText>(Wiped<PlainText>);
    EXPECT_FALSE(AnyFreedBufferHolds("horse")) << "dropped characters are zeroed where they lay";

    FreedBuffers().clear();
    // The other way round: an ordinary replace with the wiping allocator, which must zero each
    // buffer before passing it on to the recorder.
    TypeDeleteAndDrop<WipedRecordedText>(PlainReplace<WipedRecordedText>);
    // With no buffers recorded the loop below would check nothing and pass.
    EXPECT_FALSE(FreedBuffers().empty());
    for (const std::string& b : FreedBuffers())
        EXPECT_EQ(b.find_first_not_of('\0'), std::string::npos) << "a buffer is zeroed before it is freed";
}

TEST(WipedText, WipingZeroesTheWholeBufferOfShortAndLongTexts) {
    // The short text usually lies inside the string object, where no allocator ever sees it, and
    // the long one in allocated memory, so WipeText has both places to handle.
    for (const char* secret : {"pin", kSecret}) {
        WipedText text(secret);
        WipeText(text);
        EXPECT_TRUE(text.empty());
        text.resize(text.capacity());
        EXPECT_EQ(text.find_first_not_of('\0'), WipedText::npos) << secret;
    }
}

TEST_F(EditTest, APasswordFieldKeepsWorkingOverItsWipedText) {
    HWND edit = Make("Edit", ES_PASSWORD | ES_AUTOHSCROLL, 11, 10, 10, 160, 24, "", WS_EX_CLIENTEDGE);
    SetFocus(edit);
    automation::TypeText(kSecret);
    automation::PumpMessages();
    EXPECT_EQ(Text(edit), kSecret);
    // Positions 7 to 13 are " horse", the blank included, so one blank remains between the
    // neighbours.
    SendMessage(edit, EM_SETSEL, 7, 13);
    SendMessage(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), "correct battery staple");
    // Undo must still bring the removed part back, so wiping may not reach the copy kept for undo.
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), kSecret);
    // A much shorter text replaces the long one, and the reported length has to follow it.
    SetWindowText(edit, "pin");
    EXPECT_EQ(Text(edit), "pin");
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 3);
    DestroyWindow(edit);
}

}  // namespace
}  // namespace tq::test
