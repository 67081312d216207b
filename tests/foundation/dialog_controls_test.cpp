#include <gtest/gtest.h>

#include <string>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/memory_block.h"
#include "foundation/template_variables.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "tests/foundation/box_log.h"
#include "tests/support/stand_in_dialog.h"

namespace {

constexpr int kField = 101;
constexpr int kOther = 102;
constexpr int kList = 103;

// A window standing in for a dialog: an OK button place-holder (id 1), two fields and a list.
class DialogControls : public ::testing::Test {
protected:
    // The control classes must be registered before the children are created from them. The ids
    // 101 to 103 are consecutive because one test addresses them as a range.
    void SetUp() override {
        tq::automation::Reset();
        tq::RegisterStandardControls();
        dialog = tq::test::CreateStandInDialog("TestFieldDialog", "Fields", 300, 200);
        ok = Child("Edit", 1, 0);
        Child("Edit", kField, 30);
        Child("Edit", kOther, 60);
        Child("ListBox", kList, 90);
        SetActiveWindow(dialog);
    }
    // Window, template variables and automation state are all released here, so that nothing a
    // test left behind reaches the next one.
    void TearDown() override {
        tq::test::DestroyStandInDialog(dialog, "TestFieldDialog");
        FreeVariables();
        tq::automation::Reset();
    }
    HWND Child(const char* cls, int id, int y) {
        return tq::test::CreateChildControl(dialog, cls, id, WS_TABSTOP, 10, y, 100, 22);
    }
    // Reads the control itself rather than any helper's result, so a test sees what a helper
    // really left there. Text beyond 63 characters would be cut off.
    std::string Field(int id = kField) {
        char text[64] = {};
        GetWindowText(GetDlgItem(dialog, id), text, sizeof text);
        return text;
    }
    HWND dialog = nullptr;
    HWND ok = nullptr;
};

// One row of the validator table: the entry goes into the field, validate runs on it, and the
// remaining members say what must follow.
struct ValidateCase {
    const char* what;
    int (*validate)(HWND, int, FieldCheckFlags);
    const char* entry;
    int accepted;
    const char* box;    // the error shown, "" for none
    const char* after;  // the field afterwards
};

// The adapters share one signature to fit ValidateCase::validate. They ignore the flags passed in
// and supply their own. Here both limits are accepted values: 1 and 10 pass, 0 and 11 do not.
int Int1To10(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, FCF_MIN | FCF_MAX, 1, 10);
}
// A range whose ends coincide is reported with its own wording, "equal to 5", instead of "between
// 5 and 5".
int IntEqual5(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, FCF_RANGE, 5, 5);
}
// FCF_NEGATIVE accompanies the range because a minus sign is refused without it, as the IntPlain
// case with -3 shows.
int IntRange(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, FCF_RANGE | FCF_NEGATIVE, -5, 20);
}
int IntRequired(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, FCF_REQUIRED, 0, 0);
}
// With no flags an empty field passes, yet letters and a minus sign are still refused.
int IntPlain(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, 0, 0, 0);
}
int IntNegative(HWND d, int id, FieldCheckFlags) {
    return ValidateIntField(d, id, FCF_NEGATIVE, 0, 0);
}
int Long0To100(HWND d, int id, FieldCheckFlags) {
    return ValidateLongField(d, id, FCF_MIN | FCF_MAX, 0, 100);
}
// The long validator is more lenient than the int one: " 42xyz" is cut down to 42 and accepted,
// where the int validator refuses "12abc" and leaves it in the field.
int LongBig(HWND d, int id, FieldCheckFlags) {
    return ValidateLongField(d, id, FCF_MAX, 0, 1000);
}
// An accepted value is written back with two decimals, so 2.5 becomes 2.50. The entry 0.00 counts
// as a number and fails on the range, while 0.000 is not taken as a number at all.
int Float(HWND d, int id, FieldCheckFlags) {
    return ValidateFloatField(d, id, FCF_RANGE, 0.5f, 9.5f);
}

TEST_F(DialogControls, ValidatorsReportTheirErrorsWithTheLimitsFilledIn) {
    const ValidateCase cases[] = {
        {"below the minimum", Int1To10, "0", 0, "Value must be greater than 1.", "0"},
        {"the minimum itself", Int1To10, "1", 1, "", "1"},
        {"the maximum itself", Int1To10, "10", 1, "", "10"},
        {"above the maximum", Int1To10, "11", 0, "Value must be less than 10.", "11"},
        {"blanks around a number", Int1To10, " 7 ", 1, "", "7"},
        {"equal limits want equality", IntEqual5, "5", 1, "", "5"},
        {"equal limits refuse others", IntEqual5, "6", 0, "Value must be equal to 5.", "6"},
        {"outside a range", IntRange, "21", 0, "Value must be between -5 and 20.", "21"},
        {"negative inside a range", IntRange, "-3", 1, "", "-3"},
        {"required and empty", IntRequired, "", 0, "Numeric value must be entered.", ""},
        {"optional and empty", IntPlain, "", 1, "", ""},
        {"negative refused", IntPlain, "-3", 0, "Value must be positive.", "-3"},
        {"negative allowed", IntNegative, "-3", 1, "", "-3"},
        {"integer with letters", IntPlain, "12abc", 0, "Value must be a number.", "12abc"},
        {"long takes the leading number", LongBig, " 42xyz", 1, "", "42"},
        {"long refuses 00", LongBig, "00", 0, "Value must be a number.", "00"},
        {"long refuses -0", Long0To100, "-0", 0, "Value must be a number.", "-0"},
        {"long is cleaned before refusing", Long0To100, "150abc", 0, "Value must be less than 100.", "150"},
        {"long zero", Long0To100, "0", 1, "", "0"},
        {"float with two decimals", Float, "2.5", 1, "", "2.50"},
        {"float zero forms", Float, "0.00", 0, "Value must be between 0.500000 and 9.500000.", "0.00"},
        {"float refuses 0.000", Float, "0.000", 0, "Value must be a number.", "0.000"},
    };
    for (const ValidateCase& c : cases) {
        SetWindowText(GetDlgItem(dialog, kField), c.entry);
        // The focus starts on the other field, so finding it on kField later proves that the
        // validator moved it.
        SetFocus(GetDlgItem(dialog, kOther));
        // Starting at -1, which no row expects, shows up a validator that was not run.
        int accepted = -1;
        const auto boxes = tq::test::BoxesShownBy([&] { accepted = c.validate(dialog, kField, 0); });
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (*c.box == '\0') {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0].text);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, c.box) << c.what;
            // The bad field takes the focus with all its text selected.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kField)) << c.what;
            // The seeds of 9 match no expected selection, so an unanswered EM_GETSEL fails. The
            // end is compared with the text after cleaning: "150abc" is cut to "150", so the
            // selection must run from 0 to 3, not to 6.
            DWORD a = 9, b = 9;
            SendMessage(GetDlgItem(dialog, kField), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                        reinterpret_cast<LPARAM>(&b));
            EXPECT_EQ(a, 0u) << c.what;
            EXPECT_EQ(b, std::string(c.after).size()) << c.what;
        }
        EXPECT_EQ(Field(), c.after) << c.what;
    }
}

// Readers differ from validators in taking a default for an empty field and in accepting -12
// without any flag. A null destination makes them return false.
TEST_F(DialogControls, ReadersGiveTheDefaultForEmptyFieldsAndRefuseText) {
    LONG v = 0;
    float f = 0;
    SetWindowText(GetDlgItem(dialog, kField), "");
    EXPECT_TRUE(ReadIntField(dialog, kField, &v, 17));
    EXPECT_EQ(v, 17);
    EXPECT_TRUE(ReadFloatField(dialog, kField, &f, 1.5f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_FALSE(ReadIntField(dialog, kField, nullptr, 1));
    SetWindowText(GetDlgItem(dialog, kField), "x9");
    const auto boxes = tq::test::BoxesShownBy([&] { EXPECT_FALSE(ReadLongField(dialog, kField, &v, 0)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Value must be a number.");
    SetWindowText(GetDlgItem(dialog, kField), "-12");
    EXPECT_TRUE(ReadIntField(dialog, kField, &v, 0));
    EXPECT_EQ(v, -12);
    EXPECT_EQ(Field(), "-12");  // readers leave the field as it is
}

TEST_F(DialogControls, TextsCharactersAndCase) {
    char buffer[16];
    EXPECT_FALSE(GetDlgText(dialog, kField, nullptr, 5));
    SetDlgText(dialog, kField, "abcdefgh");
    // A null text leaves the field alone, which the reads below confirm by still finding
    // "abcdefgh".
    SetDlgText(dialog, kField, nullptr);
    // The count is in characters without the terminator, so a count of 3 needs 4 bytes. A count of
    // -1 takes the whole text, here 8 characters and the terminator in a buffer of 16.
    EXPECT_TRUE(GetDlgText(dialog, kField, buffer, 3));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(GetDlgText(dialog, kField, buffer, -1));
    EXPECT_STREQ(buffer, "abcdefgh");
    CopyDlgText(dialog, kOther, kField);
    EXPECT_EQ(Field(kOther), "abcdefgh");
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    SetDlgLong(dialog, kField, -2147483647 - 1);
    EXPECT_EQ(Field(), "-2147483648");
    // 2.25 is exact in binary and so lies midway between 2.2 and 2.3; the one-decimal text is
    // expected to be 2.2.
    SetDlgFloat(dialog, kField, 2.25f);
    EXPECT_EQ(Field(), "2.2");
    SetDlgChar(dialog, kField, 'Q');
    char ch = 0;
    EXPECT_TRUE(GetDlgChar(dialog, kField, &ch));
    EXPECT_EQ(ch, 'Q');
    SetDlgText(dialog, kField, "");
    // The marker shows that a failed GetDlgChar leaves the caller's character untouched.
    ch = 'z';
    EXPECT_FALSE(GetDlgChar(dialog, kField, &ch));
    EXPECT_EQ(ch, 'z');
    const auto boxes = tq::test::BoxesShownBy([&] { EXPECT_FALSE(CheckFieldNotEmpty(dialog, kField, 1)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Value must be entered.");
    // Bytes above 127 must change case too: E9 becomes C9 and E6 becomes C6. When editing these
    // literals, keep hex digits from following an escape directly, since the compiler would read
    // them as part of it.
    SetDlgText(dialog, kField, "caf\xE9 \xE6sop");
    EXPECT_EQ(UpperCaseField(dialog, kField), 1);
    EXPECT_EQ(Field(), "CAF\xC9 \xC6SOP");
    LowerCaseField(dialog, kField);
    EXPECT_EQ(Field(), "caf\xE9 \xE6sop");
    EXPECT_TRUE(IsEditItem(dialog, kField));
    EXPECT_TRUE(IsListBoxItem(dialog, kList));
    EXPECT_FALSE(IsComboBoxItem(dialog, kList));
    EXPECT_FALSE(IsCheckButton(dialog, kField));
    EXPECT_FALSE(IsEditItem(dialog, 999));
}

// The handle is both input and output. An empty field with no handle gives false; text creates or
// updates the block; an empty field with an existing handle gives true and sets the handle to
// null.
TEST_F(DialogControls, GlobalTextsFollowTheFieldLength) {
    GlobalTextHandle handle = nullptr;
    SetDlgText(dialog, kField, "");
    EXPECT_FALSE(GetDlgTextToGlobal(dialog, kField, &handle));
    EXPECT_EQ(handle, nullptr);
    SetDlgText(dialog, kField, "a longer comment");
    ASSERT_TRUE(GetDlgTextToGlobal(dialog, kField, &handle));
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(handle)), "a longer comment");
    GlobalUnlock(handle);
    SetDlgText(dialog, kField, "short");
    ASSERT_TRUE(GetDlgTextToGlobal(dialog, kField, &handle));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(handle)), "short");
    GlobalUnlock(handle);
    // The block remains the caller's after its text is copied to a field, since the same handle
    // goes into GetDlgTextToGlobal again below.
    EXPECT_TRUE(SetDlgTextFromGlobal(dialog, kOther, handle));
    EXPECT_EQ(Field(kOther), "short");
    EXPECT_FALSE(SetDlgTextFromGlobal(dialog, kOther, nullptr));
    SetDlgText(dialog, kField, "");
    EXPECT_TRUE(GetDlgTextToGlobal(dialog, kField, &handle));
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(GetDlgTextToGlobal(dialog, kField, nullptr));
}

TEST_F(DialogControls, DisablingTheFocusedItemPassesTheFocusToControlOne) {
    HWND field = GetDlgItem(dialog, kField);
    SetFocus(field);
    DisableDlgItem(dialog, kField);
    EXPECT_FALSE(IsWindowEnabled(field));
    EXPECT_EQ(GetFocus(), ok);
    EnableDlgItem(dialog, kField);
    EXPECT_TRUE(IsWindowEnabled(field));
    DisableDlgItem(dialog, 999);  // missing items are skipped
    // Both ends of the range are included: the list, as the last id, is disabled too. With the
    // last argument TRUE, enabling follows showing.
    ShowDlgItemRange(dialog, kField, kList, FALSE, TRUE);
    EXPECT_FALSE(IsWindowVisible(field));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kList)));
    ShowDlgItemRange(dialog, kField, kList, TRUE, TRUE);
    EXPECT_TRUE(IsWindowVisible(field));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kList)));
}

TEST_F(DialogControls, CommandsCarryTheItemAndItsCode) {
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    // The window procedure must be a plain function pointer, so its lambda cannot capture. It
    // reaches this test's vector through a static pointer, set anew on entry.
    static std::vector<std::pair<WPARAM, LPARAM>>* log;
    log = &seen;
    SetWindowLong(dialog, GWL_WNDPROC,
                  reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == WM_COMMAND) {
                          log->emplace_back(w, l);
                          return 42;
                      }
                      return DefWindowProc(h, m, w, l);
                  }));
    // The sent command returns the procedure's own 42 at once. The posted one only reports that it
    // was queued and arrives during PumpMessages, which is why it is second in the log.
    EXPECT_EQ(SendDlgCommand(dialog, kField, EN_CHANGE), 42);
    EXPECT_TRUE(PostDlgCommand(dialog, kList, 2));
    tq::automation::PumpMessages();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, MAKEWPARAM(kField, EN_CHANGE));
    EXPECT_EQ(reinterpret_cast<HWND>(seen[0].second), GetDlgItem(dialog, kField));
    EXPECT_EQ(seen[1].first, MAKEWPARAM(kList, 2));
    SetWindowLong(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProc));
}

}  // namespace
