// The Name and Code dialog run as a user meets it: the two rule sets, the case boxes, the
// built-in values, and what OK and Cancel leave in the rules and the INI.
#include "diagram/name_code_rules_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/dialogs/dialog_controls.h"
#include "resources/diagram_ids.h"
#include "tests/diagram/object_list_fixture.h"
#include "tests/foundation/box_log.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Distance from the id of a name rule control to the id of the same control for code rules.
// IDC_NAME_UPPERCASE + kCodeSet, for example, is the uppercase box of the code set, so one group
// of constants serves both sets.
constexpr int kCodeSet = IDC_CODE_RULES_OFFSET;

// Reads the file again on each call, so a check made after the dialog closes sees what is on disk
// then. A key that was not written shows up as npos in a find.
std::string Ini() {
    return ReadFile(SettingsDir() + "/TQBLV.INI");
}

// Last topic NoteHelp received. It outlives a single test, so the help test sets it back to 0
// before it starts.
DWORD g_helpTopic = 0;
int NoteHelp(HWND, DWORD topic) {
    g_helpTopic = topic;
    return 1;
}

// Starts each test with the built-in rules in memory and no INI file from an earlier run, because
// both would otherwise carry over from one test to the next.
class NameCodeRulesDialog : public ObjectListFixture {
protected:
    void SetUp() override {
        ObjectListFixture::SetUp();
        // The tests look for keys that must be absent after Cancel, and a leftover file could
        // contain them. The result is ignored, since having no file to remove is fine.
        std::remove((SettingsDir() + "/TQBLV.INI").c_str());
        SetDefaultNameRules();
        SetDefaultCodeRules();
    }
    void TearDown() override {
        tq::ResetNameCodeRulesState();
        ObjectListFixture::TearDown();
    }
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    static void Click(HWND dialog, int id) { SendDlgItemMessage(dialog, id, BM_CLICK, 0, 0); }
    static std::string Text(HWND dialog, int id) {
        char text[128] = "";
        GetDlgText(dialog, id, text, 127);
        return text;
    }
    // The set of rule controls at offset: "shown" when every one is visible and enabled,
    // "hidden" when none is visible or enabled, else "mixed".
    static std::string SetState(HWND dialog, int offset) {
        int shown = 0, total = 0;
        // Relies on the ids from IDC_NAME_USE_DEFAULTS to IDC_NAME_NO_ACCENTS being consecutive
        // and all belonging to rule controls. A new control id placed in that range is counted
        // too.
        for (int id = IDC_NAME_USE_DEFAULTS; id <= IDC_NAME_NO_ACCENTS; ++id, ++total) {
            HWND item = GetDlgItem(dialog, id + offset);
            shown += IsWindowVisible(item) && IsWindowEnabled(item);
            // A control that is only visible or only enabled settles the answer at once. After the
            // loop each control is therefore fully on or fully off, and comparing shown with total
            // is enough. IsWindowVisible also depends on the parent windows, so "shown" needs a
            // visible dialog.
            if ((IsWindowVisible(item) != 0) != (IsWindowEnabled(item) != 0))
                return "mixed";
        }
        return shown == total ? "shown" : shown == 0 ? "hidden" : "mixed";
    }
};

// The script runs while RunNameCodeDialog is still open and only records what it sees; the
// comparison follows once the call returns. The order of the push_back calls must match the seven
// expected strings.
TEST_F(NameCodeRulesDialog, TheRadioButtonsSwitchSetsAndTheCaseBoxesExcludeEachOther) {
    std::vector<std::string> seen;
    automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
        seen.push_back(Caption(dialog));
        seen.push_back(std::string(Checked(dialog, IDC_RULES_FOR_NAME) ? "name" : "code") + " " +
                       SetState(dialog, 0) + " " + SetState(dialog, kCodeSet));
        // The loaded name rules: all characters allowed, the built-in invalid ones.
        seen.push_back(std::string(Checked(dialog, IDC_NAME_ALLOW_ALL) ? "all " : "listed ") +
                       Text(dialog, IDC_NAME_INVALID_CHARS) + " " + Text(dialog, IDC_NAME_MAX_LENGTH));
        // Moving the focus into the field is enough to switch the choice from "allow all" to
        // "allow listed"; nothing is typed. Cancel drops this, as the last check on allowAll
        // shows.
        SetFocus(GetDlgItem(dialog, IDC_NAME_ALLOWED_CHARS));
        seen.push_back(Checked(dialog, IDC_NAME_ALLOW_LISTED) && !Checked(dialog, IDC_NAME_ALLOW_ALL)
                           ? "listed on focus"
                           : "all on focus");

        // CheckRadioButton sets the marks but sends the dialog no click notification, so the press
        // on the next line is what makes it switch sets.
        CheckRadioButton(dialog, IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE, IDC_RULES_FOR_CODE);
        automation::PressButton(dialog, IDC_RULES_FOR_CODE);
        seen.push_back(SetState(dialog, 0) + " " + SetState(dialog, kCodeSet));
        // The code rules start with uppercase on. Clicking lowercase first must therefore clear
        // the other box, giving "-L", and clicking uppercase then reverses that to "U-".
        for (int box : {IDC_NAME_LOWERCASE, IDC_NAME_UPPERCASE}) {
            Click(dialog, box + kCodeSet);
            seen.push_back(std::string(Checked(dialog, IDC_NAME_UPPERCASE + kCodeSet) ? "U" : "-") +
                           (Checked(dialog, IDC_NAME_LOWERCASE + kCodeSet) ? "L" : "-"));
        }
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunNameCodeDialog(nullptr), 0);
    const std::vector<std::string> expected = {
        " Name and Code ", "name shown hidden",  "all \"+-*/\\.,!:;\" 30", "listed on focus",
        "hidden shown",    "-L" /* lowercase */, "U-" /* uppercase */,
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Ini().find("UpprCaseCode"), std::string::npos) << "Cancel writes nothing";
    // The built-in values are still in force, although the boxes and the focus changed them on
    // screen.
    EXPECT_EQ(GetCodeRules()->upperCase, 1u);
    EXPECT_EQ(GetNameRules()->allowAll, 1u);
}

TEST_F(NameCodeRulesDialog, DefaultShowsTheBuiltInRulesWhichAreStoredOnlyAtOk) {
    // Both values differ from the built-in 30 and uppercase, so pressing Default has something to
    // change. They are set once, before the loop: the OK pass also expects "12 -" at opening and
    // so depends on the Cancel pass having stored nothing.
    GetNameRules()->maxLength = 12;
    GetCodeRules()->upperCase = 0;
    for (int button : {IDCANCEL, IDOK}) {
        std::string before, after;
        DWORD heldWhileOpen = 0;
        automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
            before = Text(dialog, IDC_NAME_MAX_LENGTH) +
                     (Checked(dialog, IDC_NAME_UPPERCASE + kCodeSet) ? " U" : " -");
            automation::PressButton(dialog, IDC_RULES_DEFAULT);
            after = Text(dialog, IDC_NAME_MAX_LENGTH) +
                    (Checked(dialog, IDC_NAME_UPPERCASE + kCodeSet) ? " U" : " -");
            // Read while the dialog is open and after Default was pressed, to show that the button
            // fills the controls and leaves the stored rules at 12.
            heldWhileOpen = GetNameRules()->maxLength;
            automation::PressButton(dialog, button);
        });
        EXPECT_EQ(RunNameCodeDialog(nullptr), button == IDOK ? 1 : 0);
        EXPECT_EQ(before, "12 -");
        EXPECT_EQ(after, "30 U");
        EXPECT_EQ(heldWhileOpen, 12u);
        if (button == IDCANCEL) {
            EXPECT_EQ(GetNameRules()->maxLength, 12u);
            EXPECT_EQ(GetCodeRules()->upperCase, 0u);
            EXPECT_EQ(Ini().find("LengthName"), std::string::npos);
        }
    }
    EXPECT_EQ(GetNameRules()->maxLength, 30u);
    EXPECT_EQ(GetCodeRules()->upperCase, 1u);
}

TEST_F(NameCodeRulesDialog, ALengthOutsideOneToThirtyIsStoredAsThirtyWithEveryKey) {
    // Lengths from 1 to 30 are kept, as 12 and 1 show. Zero, a negative number, 45 and an empty
    // field all become 30. Unlike a malformed character list, a bad length does not hold the
    // dialog open: OK still returns 1.
    const struct {
        const char* typed;
        DWORD stored;
    } cases[] = {{"0", 30}, {"45", 30}, {"12", 12}, {"1", 1}, {"-3", 30}, {"", 30}};
    for (const auto& c : cases) {
        automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
            // Written straight to the control of the code set by its id, without pressing the
            // radio button for code first.
            automation::SetField(dialog, IDC_NAME_MAX_LENGTH + kCodeSet, c.typed);
            automation::PressButton(dialog, IDOK);
        });
        EXPECT_EQ(RunNameCodeDialog(nullptr), 1) << c.typed;
        EXPECT_EQ(GetCodeRules()->maxLength, c.stored) << c.typed;
        EXPECT_NE(Ini().find("LengthCode=" + std::to_string(c.stored)), std::string::npos) << c.typed;
    }
    // Keys of both sets are expected, although only the code length was edited: OK writes the name
    // rules as well.
    for (const char* key : {"DefCheckName", "LengthName", "UpprCaseName", "LowrCaseName", "CaseSensName",
                            "AllowAllName", "AllowChrName", "InvldChrName", "NoAccentName", "DefCheckCode",
                            "UpprCaseCode", "AllowChrCode", "NoAccentCode"})
        EXPECT_NE(Ini().find(std::string(key) + "="), std::string::npos) << key;
}

TEST_F(NameCodeRulesDialog, AMalformedCharacterListIsRefusedOnItsField) {
    // The three ways to be malformed are a range whose last quote is never closed, a range that
    // breaks off after its dash, and characters without quotes.
    const struct {
        int field;
        const char* list;
    } cases[] = {
        {IDC_NAME_ALLOWED_CHARS + kCodeSet, "'a'-'z"},  // in the set not shown: it shows
        {IDC_NAME_INVALID_CHARS, "\"+-\", 'a'-'"},
        {IDC_NAME_ALLOWED_CHARS, "abc"},
    };
    for (const auto& c : cases) {
        int stillOpen = 0;
        HWND focus = nullptr, field = nullptr;
        bool codeShown = false;
        std::string boxes;
        automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
            field = GetDlgItem(dialog, c.field);
            automation::SetField(dialog, c.field, c.list);
            // OK is pressed inside the script so that its message box can be collected. The
            // refused press returns here with the dialog still open, ready for the checks on focus
            // and visible set.
            boxes = BoxTextsShownBy([&] { automation::PressButton(dialog, IDOK); });
            stillOpen = IsWindow(dialog);
            focus = GetFocus();
            codeShown = Checked(dialog, IDC_RULES_FOR_CODE) && SetState(dialog, kCodeSet) == "shown";
            // A refused OK does not end the dialog, so Cancel has to, or RunNameCodeDialog would
            // not return. That is also why its result is 0.
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(RunNameCodeDialog(nullptr), 0) << c.list;
        EXPECT_NE(boxes.find("Invalid value."), std::string::npos) << c.list;
        EXPECT_TRUE(stillOpen);
        // The window is gone by now; the two handles are only compared, not used.
        EXPECT_EQ(focus, field) << c.list;
        // Code set ids lie above the last name control, so this is true for the first case only.
        // There the dialog has to switch to the code rules to show the refused field.
        EXPECT_EQ(codeShown, c.field > IDC_NAME_NO_ACCENTS) << c.list;
    }
    EXPECT_EQ(Ini().find("AllowChrCode"), std::string::npos);

    // A set left open is a well-formed list.
    automation::OnDialogOpen(IDD_NAME_CODE_RULES, [&](HWND dialog) {
        // The double quote is opened and never closed, yet the text is accepted and stored exactly
        // as typed, in contrast to the unclosed single quote in 'a'-'z above.
        automation::SetField(dialog, IDC_NAME_INVALID_CHARS, "\"+-");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(RunNameCodeDialog(nullptr), 1);
    EXPECT_STREQ(GetNameRules()->invalidChars, "\"+-");
}

TEST_F(NameCodeRulesDialog, HelpGoesThroughTheInstalledHandler) {
    g_helpTopic = 0;
    automation::OnDialogOpen(IDD_NAME_CODE_RULES, [](HWND dialog) {
        // Help leaves the dialog open, so each script still has to press Cancel.
        automation::PressButton(dialog, IDC_RULES_HELP);
        automation::PressButton(dialog, IDCANCEL);
    });
    RunNameCodeDialog(nullptr);
    EXPECT_EQ(g_helpTopic, 0u) << "no handler installed: nothing happens";

    tq::SetObjectListHelpHandler(NoteHelp);
    automation::OnDialogOpen(IDD_NAME_CODE_RULES, [](HWND dialog) {
        automation::PressButton(dialog, IDC_RULES_HELP);
        automation::PressButton(dialog, IDCANCEL);
    });
    RunNameCodeDialog(nullptr);
    EXPECT_EQ(g_helpTopic, 20121u);
}

}  // namespace
}  // namespace tq::test
