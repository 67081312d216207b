/*
 * Edits grid cells by keys, clicks and messages, and checks the stored bytes, the order of the
 * notifications and where the editor and the focus end up. MakeKinds builds three rows with eight
 * columns of different kinds; Go selects a cell and clears the notification log, so later checks
 * see only what the test's own input caused. A stored edit reports DTN_EDITSTARTING, DTN_EDITENDED
 * and DTN_EDITDONE in that order, while one that is cancelled, unchanged or vetoed stops after the
 * first. Rows are packed byte strings, which is why many expected values are spelled out as bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/listview/grid_fixture.h"

namespace tq::test {
namespace {

// Row of the TestAllKinds configuration: Text(11) Upper(6) Short(2) Long(4) Float(4) C(1)
// On(4) Pick(5).
struct KindsRow {
    std::string text, upper;
    short small = 0;
    LONG large = 0;
    float real = 0;
    char ch = 0;
    LONG on = 0;
    std::string pick;
};
constexpr int kOffsets[] = {0, 11, 17, 19, 23, 27, 28, 32};
// Widths in column order. They add up to 37, the size of the buffer KindsBuffer builds, with no
// padding between the fields.
constexpr int kLengths[] = {11, 6, 2, 4, 4, 1, 4, 5};

std::string KindsBuffer(const KindsRow& r) {
    // The zeros end the strings and fill out their columns: "alpha" is followed by six of them.
    // The copies below are not bounded by the column, so a text longer than its column would run
    // into the next one.
    std::string b(37, '\0');
    std::memcpy(b.data(), r.text.c_str(), r.text.size());
    std::memcpy(b.data() + 11, r.upper.c_str(), r.upper.size());
    std::memcpy(b.data() + 17, &r.small, 2);
    std::memcpy(b.data() + 19, &r.large, 4);
    std::memcpy(b.data() + 23, &r.real, 4);
    b[27] = r.ch;
    std::memcpy(b.data() + 28, &r.on, 4);
    std::memcpy(b.data() + 32, r.pick.c_str(), r.pick.size());
    return b;
}

// Copies rather than casts, as a string's bytes hold no T object and may not be aligned for one.
// There must be at least sizeof(T) of them.
template <typename T>
T As(const std::string& bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

class GridEditingTest : public GridTest {
protected:
    void MakeKinds() {
        rows = {KindsBuffer({"alpha", "AB", 7, 70000, 1.5f, 'x', 0, "UPDT"}),
                KindsBuffer({"beta", "CD", -3, 5, 0.25f, 'y', 1, "READ"}),
                KindsBuffer({"gamma", "EF", 0, 0, 0, 0, 0, ""})};
        MakeGrid("TestAllKinds", 8, 8, 420, 200);
        Send(DTM_SETROWCOUNT, 0, 3);
        SetFocus(grid);
        automation::PumpMessages();
        notes.clear();
    }
    // Returns the cell at its full width, trailing zeros included. Tests that care only for the
    // text cut it at the first zero with c_str().
    std::string KindsCell(int column, LONG row) { return Cell(column, row, kLengths[column]); }
    // Simulated keys need the grid focused, so it gets the focus back here; notifications caused
    // by the move itself are dropped.
    void Go(int column, LONG row) {
        Send(DTM_SETCURCELL, static_cast<WPARAM>(column), row);
        SetFocus(grid);
        automation::PumpMessages();
        notes.clear();
    }
    HWND Editor() { return reinterpret_cast<HWND>(Send(DTM_GETEDITWINDOW)); }
    std::string EditorText() {
        char text[64] = {};
        GetWindowText(Editor(), text, sizeof text);
        return text;
    }
};

TEST_F(GridEditingTest, F2EditsTheCellAndEnterStoresIt) {
    MakeKinds();
    Go(0, 1);
    Key(VK_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(GetFocus(), Editor());
    EXPECT_EQ(EditorText(), "beta");
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING}));
    EXPECT_EQ(notes[0].row, 1);

    automation::TypeText("delta");  // the whole text was selected: typing replaces it
    automation::PumpMessages();
    Key(VK_RETURN);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING, DTN_EDITENDED, DTN_EDITDONE}));
    EXPECT_EQ(notes[1].row, 1);
    // The edited column can still be asked for after the edit has ended.
    EXPECT_EQ(Send(DTM_GETEDITCOL), 0);
    EXPECT_EQ(KindsCell(0, 1).c_str(), std::string("delta"));
    EXPECT_EQ(Send(DTM_GETCURROW), 1);
}

TEST_F(GridEditingTest, EscapeCancelsAndAnUnchangedValueIsNotReported) {
    MakeKinds();
    Go(0, 0);
    Key(VK_F2);
    automation::TypeText("zzz");
    automation::PumpMessages();
    Key(VK_ESCAPE);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(0, 0).c_str(), std::string("alpha"));
    Key(VK_F2);
    Key(VK_RETURN);
    // One start for each F2 and nothing more: neither the cancelled edit nor the one confirmed
    // with the same text reports an end.
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING, DTN_EDITSTARTING}));
}

TEST_F(GridEditingTest, TypingStartsAnEditWithWhatWasTyped) {
    MakeKinds();
    Go(1, 2);
    // The q opens the editor and is its first character; the r goes into the open editor.
    automation::TypeText("qr");
    automation::PumpMessages();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(EditorText(), "QR") << "an upper-case column";
    Key(VK_TAB);  // stores and goes to the next cell
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(1, 2).c_str(), std::string("QR"));
    EXPECT_EQ(Send(DTM_GETCURCOL), 2);
    EXPECT_EQ(Send(DTM_GETCURROW), 2);

    // Backspace empties the cell into an edit.
    Go(0, 1);
    Key(VK_BACK);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(EditorText(), "");
    Key(VK_RETURN);
    // All 11 bytes are compared, so no remainder of "beta" may be left behind the first zero.
    EXPECT_EQ(KindsCell(0, 1), std::string(11, '\0'));
}

TEST_F(GridEditingTest, TypedTextBecomesTheColumnsBytes) {
    MakeKinds();
    // A text keeps its last byte for the terminator: 10 characters and a zero in 11 bytes. Numbers
    // are stored little-endian: -1234 is 0xFB2E, hence 2E FB, and 100000 is 0x000186A0, hence A0
    // 86 01 00. An empty number is stored as 0.
    struct Case {
        int column;
        const char* typed;
        std::string bytes;
    } cases[] = {
        {0, "a long text cut", std::string("a long tex\0", 11)},
        {2, "-1234", std::string("\x2e\xfb", 2)},
        {2, "", std::string("\0\0", 2)},
        {3, "100000", std::string("\xa0\x86\x01\x00", 4)},
        {5, "k", "k"},
    };
    for (const Case& c : cases) {
        Go(c.column, 0);
        Key(VK_F2);
        ASSERT_NE(Editor(), nullptr) << c.column;
        SetWindowText(Editor(), c.typed);
        Key(VK_RETURN);
        EXPECT_EQ(KindsCell(c.column, 0), c.bytes) << "column " << c.column << " typed " << c.typed;
    }
    Go(4, 0);
    Key(VK_F2);
    SetWindowText(Editor(), "2.75");
    Key(VK_RETURN);
    // 2.75 has an exact binary form, so an exact comparison is possible.
    EXPECT_EQ(As<float>(KindsCell(4, 0)), 2.75f);
}

TEST_F(GridEditingTest, ANumberOutOfRangeKeepsTheEditOpen) {
    MakeKinds();
    Go(2, 0);
    Key(VK_F2);
    automation::TypeText("4a");  // letters are refused as they are typed
    automation::PumpMessages();
    EXPECT_EQ(EditorText(), "4");
    // 40000 consists of digits but exceeds 32767, so it is refused only when Enter tries to store
    // it.
    SetWindowText(Editor(), "40000");
    Key(VK_RETURN);
    EXPECT_NE(Editor(), nullptr) << "40000 is no 16-bit number";
    EXPECT_EQ(As<short>(KindsCell(2, 0)), 7);
    Key(VK_ESCAPE);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING}));
}

// OK and New reached by their keys leave the cell editor open and ask it to end (DTM_ENDEDIT)
// before they act: a text that is no value of the number column refuses that with a beep, and
// stays in the editor for the person to correct, the cell as it was; it is never dropped.
TEST_F(GridEditingTest, ATextNoNumberHoldsRefusesTheEndOfTheEditAndStaysInTheEditor) {
    MakeKinds();
    // A sign without digits, a sign in the wrong place, a number past the range of its column, and
    // an exponent without digits for the float column.
    const struct {
        int column;
        const char* typed;
    } cases[] = {{2, "-"}, {2, "+"}, {2, "40000"}, {2, "1-2"}, {3, "--5"}, {3, "2147483648"}, {4, "1e"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = KindsCell(c.column, 0);
        Go(c.column, 0);
        Key(VK_F2);
        ASSERT_NE(Editor(), nullptr);
        SetWindowText(Editor(), c.typed);
        // Earlier beeps may still be in the list, so only the growth during the attempt is
        // counted.
        const std::size_t beeps = automation::Beeps().size();
        EXPECT_EQ(Send(DTM_ENDEDIT), FALSE) << "the edit does not end";
        EXPECT_EQ(automation::Beeps().size() - beeps, 1u) << "with a beep";
        ASSERT_NE(Editor(), nullptr) << "the editor stays open";
        EXPECT_EQ(EditorText(), c.typed) << "holding what was typed";
        EXPECT_EQ(GetFocus(), Editor());
        EXPECT_EQ(KindsCell(c.column, 0), before) << "the cell as it was";
        Key(VK_ESCAPE);
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(KindsCell(c.column, 0), before);
    }
}

// The bounds of a 16-bit and a 32-bit cell are stored; one past them is refused with a
// beep, the edit open and the cell as it was, never stored wrapped round.
TEST_F(GridEditingTest, ANumberCellTakesItsBoundsAndRefusesOnePast) {
    MakeKinds();
    struct Case {
        int column;
        const char* typed;
        bool stored;
        LONG value;  // when stored
    };
    // The lowest 32-bit value is written as -2147483647 - 1, since the minus sign is applied to
    // the literal 2147483648, which is too large for a 32-bit type.
    const Case cases[] = {
        {2, "32767", true, 32767},
        {2, "32768", false, 0},
        {2, "-32768", true, -32768},
        {2, "-32769", false, 0},
        {3, "2147483647", true, 2147483647},
        {3, "2147483648", false, 0},
        {3, "-2147483648", true, -2147483647 - 1},
        {3, "-2147483649", false, 0},
    };
    auto cell = [&](int column) {
        return column == 2 ? static_cast<LONG>(As<short>(KindsCell(2, 0))) : As<LONG>(KindsCell(3, 0));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from what the last stored one left. For 32768 that is 32767, while a
        // wrapped store would leave -32768, so wrapping would be noticed.
        const LONG before = cell(c.column);
        Go(c.column, 0);
        Key(VK_F2);
        ASSERT_NE(Editor(), nullptr);
        SetWindowText(Editor(), c.typed);
        const std::size_t beeps = automation::Beeps().size();
        Key(VK_RETURN);
        EXPECT_EQ(Editor() == nullptr, c.stored);
        EXPECT_EQ(automation::Beeps().size() - beeps, c.stored ? 0u : 1u);
        EXPECT_EQ(cell(c.column), c.stored ? c.value : before);
        // A refused edit is still open and has to be closed before the next case starts its own.
        if (Editor() != nullptr) {
            Key(VK_ESCAPE);
        }
    }
}

TEST_F(GridEditingTest, TheParentRefusesAnEditByTurningTheStateOff) {
    MakeKinds();
    // Runs while the grid is announcing the edit, so turning the state off here vetoes it before
    // an editor opens.
    onNote = [&](WORD code) {
        if (code == DTN_EDITSTARTING)
            Send(DTM_STATE, DT_STATE_OFF);
    };
    Go(0, 0);
    Key(VK_F2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Send(DTM_STATE, DT_STATE_QUERY), 1) << "the grid turns its state back on";
    Go(6, 0);
    Key(VK_SPACE);
    EXPECT_EQ(As<LONG>(KindsCell(6, 0)), 0) << "a check mark is an edit too";
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING}));

    // No edit starts while the program has the state off.
    onNote = nullptr;
    // With the state already off the parent is not even asked: no DTN_EDITSTARTING arrives.
    Send(DTM_STATE, DT_STATE_OFF);
    Go(0, 0);
    Key(VK_F2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(notes.empty());
}

TEST_F(GridEditingTest, CheckMarksToggleWithSpaceAndClicks) {
    MakeKinds();
    Go(6, 0);
    Key(VK_SPACE);
    EXPECT_EQ(As<LONG>(KindsCell(6, 0)), 1);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING, DTN_EDITENDED, DTN_EDITDONE}));
    EXPECT_EQ(Send(DTM_GETEDITCOL), 6);
    notes.clear();
    // A single click both moves to row 1 and toggles its mark from 1 to 0; the row change is
    // reported before the edit.
    ClickCell(6, 1);
    EXPECT_EQ(As<LONG>(KindsCell(6, 1)), 0);
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_ROWCHANGED, DTN_SELCHANGED, DTN_EDITSTARTING, DTN_EDITENDED,
                                          DTN_EDITDONE}));
}

TEST_F(GridEditingTest, ChoicesComeFromADropDown) {
    MakeKinds();
    Go(7, 0);
    Key(VK_F4);
    HWND combo = Editor();
    ASSERT_NE(combo, nullptr);
    char name[32] = {};
    GetClassName(combo, name, sizeof name);
    EXPECT_STREQ(name, "ComboBox");
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    // Row 0 holds UPDT, which is choice 1, so one Down reaches READ.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "the cell's value is chosen";
    Key(VK_DOWN);
    Key(VK_RETURN);  // closes the list
    Key(VK_RETURN);  // ends the edit
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(7, 0), std::string("READ\0", 5));

    // Typing a letter picks the first choice that begins with it.
    automation::TypeText("a");
    automation::PumpMessages();
    ASSERT_NE(Editor(), nullptr);
    Key(VK_TAB);
    EXPECT_EQ(KindsCell(7, 0), std::string("ADMN\0", 5));

    EXPECT_EQ(Send(DTM_GETCURROW), 0) << "Tab from the last column leaves the row, not for the next one";
    Go(7, 0);
    // Alt+Down opens the list as F4 does. Nothing is chosen before the two Escapes, so the cell
    // keeps ADMN.
    Key(VK_DOWN, automation::kAlt);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(SendMessage(Editor(), CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_ESCAPE);  // closes the list
    Key(VK_ESCAPE);  // ends the edit
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(7, 0), std::string("ADMN\0", 5));
}

TEST_F(GridEditingTest, ClickingElsewhereStoresTheEdit) {
    MakeKinds();
    HWND button = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 240, 80, 24, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDOK)), nullptr, nullptr);
    Go(0, 2);
    Key(VK_F2);
    automation::TypeText("omega");
    automation::PumpMessages();
    // The button is no part of the grid; clicking it ends and stores the edit with the same
    // notifications as Enter.
    automation::Click(button, 10, 10);
    automation::PumpMessages();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(0, 2).c_str(), std::string("omega"));
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING, DTN_EDITENDED, DTN_EDITDONE}));

    // A click on the current cell edits it; a click on another row ends that edit first.
    notes.clear();
    ClickCell(0, 2);
    ClickCell(0, 2);
    ASSERT_NE(Editor(), nullptr);
    SetWindowText(Editor(), "psi");
    ClickCell(0, 0);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(KindsCell(0, 2).c_str(), std::string("psi"));
    // The edit is finished before the row changes, so a parent hearing DTN_EDITDONE has not yet
    // been told of the new row.
    EXPECT_EQ(Codes(), (std::vector<WORD>{DTN_EDITSTARTING, DTN_EDITENDED, DTN_EDITDONE, DTN_ROWCHANGED,
                                          DTN_SELCHANGED}));
}

TEST_F(GridEditingTest, ReadOnlyColumnsAreNotEdited) {
    MakeSubModels(3);
    Send(DTM_SETCURCELL, 4, 1);  // N
    SetFocus(grid);
    notes.clear();
    // Neither F2 nor typing opens an editor here, and the parent hears nothing, not even
    // DTN_EDITSTARTING.
    Key(VK_F2);
    automation::TypeText("5");
    automation::PumpMessages();
    EXPECT_EQ(reinterpret_cast<HWND>(Send(DTM_GETEDITWINDOW)), nullptr);
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace tq::test
