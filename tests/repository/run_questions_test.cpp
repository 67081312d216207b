// The stored consolidation options and the questions a run asks, answered through
// automation as a user would: every button's code, the sticky "to all" answers, the
// update question's Display and Help, and the confirmation dialog sized to its text.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/template_variables.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "repository/consolidation_options.h"
#include "repository/run_context.h"
#include "repository/run_questions.h"
#include "resources/repository_ids.h"
#include "tests/foundation/box_log.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// The options tests remove or write this file directly to set up what a load will find, and read
// it raw to check what a save has written.
std::string AppIniPath() {
    return SettingsDir() + "/TQBLV.INI";
}

// At most 511 characters come back, the rest being cut. A control's text keeps its mnemonic mark,
// so the OK button reads "&OK".
std::string Text(HWND hwnd) {
    char buffer[512];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// Each run starts with both sticky answers at 0, meaning nothing has been answered "to all" yet,
// so its first question does open a dialog.
RunContext FreshRun() {
    RunContext run;
    InitRunContext(&run);
    return run;
}

// Looks through the automation's whole record, so a test that has already opened a dialog must
// call ClearPrompts first to learn about later calls only. Entries of another kind, such as
// message boxes, don't count.
bool AnyDialogShown() {
    for (const auto& prompt : automation::Prompts())
        if (prompt.kind == "Dialog")
            return true;
    return false;
}

// Two different texts, so that a sticky answer can be shown to hold for the run and not just for
// the question it was given to.
constexpr UINT kQuestionA = IDS_ASK_COMMIT_CONSOLIDATION;
constexpr UINT kQuestionB = IDS_ASK_UPDATE_CONSOLIDATED_FILE;
// An id for which the tests expect the string load to fail.
constexpr UINT kMissingText = 64999;

class RunQuestionsTest : public UserTest {
protected:
    // The stored options and the question state outlive a single test, so both are reset here
    // before the window fixture goes down.
    void TearDown() override {
        ResetRunQuestionState();
        ResetConsolidationOptionsState();
        UserTest::TearDown();
    }
    // Must be called before the question is asked: the ask returns only once its dialog has been
    // answered, so the press has to be waiting when the dialog opens. The button is captured by
    // value because the handler runs after this function has returned.
    static void Press(int templateId, int button) {
        automation::OnDialogOpen(templateId,
                                 [button](HWND dialog) { automation::PressButton(dialog, button); });
    }
};

// One letter per option, y for any nonzero value, in the order of the list below. "nynyyn" thus
// means that AutoExtract, Confirmation and UseSubmodelAuthor are off and the other three on.
std::string Flags(const ConsolidationOptions& o) {
    std::string s;
    for (auto f : {o.AutoExtract, o.ConfirmExtraction, o.Confirmation, o.SelectAll, o.PrivateNewSubmodel,
                   o.UseSubmodelAuthor})
        s += f != 0 ? "y" : "n";
    return s;
}

TEST_F(RunQuestionsTest, OptionsTakeTheirDefaultsWhereTheIniSaysNothing) {
    std::remove(AppIniPath().c_str());
    // Set against its default, so the "y" expected first shows that loading without a file
    // overwrites what was in memory.
    StoredConsolidationOptions()->AutoExtract = 0;
    LoadConsolidationOptions();
    EXPECT_EQ(Flags(*StoredConsolidationOptions()), "yyyyny");

    // Covers each way a key can be read: "no" and "off" give n, "YES" gives y despite its
    // capitals, the empty ConsConfirmation falls back to its default y, and so do the two keys
    // that are absent, ConsConfirmExtraction and ConsSelectAll.
    WriteFile(AppIniPath(),
              "[T-Quorvane Dictionary]\r\nConsAutoExtract=no\r\nConsConfirmation=\r\n"
              "ConsPrivateNewSubmodel=YES\r\nConsUseSubmodelAuthor=off\r\n");
    LoadConsolidationOptions();
    EXPECT_EQ(Flags(*StoredConsolidationOptions()), "nyyyyn");
}

TEST_F(RunQuestionsTest, SavedOptionsAreWrittenInOrderAndReadBack) {
    WriteFile(AppIniPath(), "");
    *StoredConsolidationOptions() = ConsolidationOptions{0, 1, 0, 1, 1, 0};
    EXPECT_EQ(SaveConsolidationOptions(), 1);
    EXPECT_EQ(ReadFile(AppIniPath()),
              "[T-Quorvane Dictionary]\r\nConsAutoExtract=no\r\nConsConfirmExtraction=yes\r\n"
              "ConsConfirmation=no\r\nConsSelectAll=yes\r\nConsPrivateNewSubmodel=yes\r\n"
              "ConsUseSubmodelAuthor=no\r\n");
    // Drops the values held in memory, so those compared below have to come from the file.
    ResetConsolidationOptionsState();
    LoadConsolidationOptions();
    EXPECT_EQ(Flags(*StoredConsolidationOptions()), "nynyyn");
}

TEST_F(RunQuestionsTest, EachConfirmationButtonGivesItsCode) {
    struct Case {
        int button;
        int answer, sticky;
    };
    // The codes are the Win32 ones: 6 is IDYES, 7 is IDNO and 2 is IDCANCEL. Only the two "all"
    // buttons also leave their code in the run's confirmAnswer; a plain Yes, No or Cancel leaves
    // it 0, so the next question is asked.
    const Case cases[] = {
        {IDC_CONFIRM_YES, 6, 0},     {IDC_CONFIRM_NO, 7, 0},     {IDCANCEL, 2, 0},
        {IDC_CONFIRM_YES_ALL, 6, 6}, {IDC_CONFIRM_NO_ALL, 7, 7},
    };
    for (const Case& c : cases) {
        RunContext run = FreshRun();
        Press(IDD_CONFIRM_WITH_ALL, c.button);
        EXPECT_EQ(AskConfirmWithAll(nullptr, &run, kQuestionA), c.answer) << c.button;
        EXPECT_EQ(run.confirmAnswer, c.sticky) << c.button;
        EXPECT_EQ(run.updateAnswer, 0) << c.button;
    }
    RunContext run = FreshRun();
    std::string caption, text;
    automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&](HWND dialog) {
        caption = Text(dialog);
        text = Text(GetDlgItem(dialog, IDC_CONFIRM_TEXT));
        // Escape has to count as Cancel, hence the 2 expected below.
        automation::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(AskConfirmWithAll(nullptr, &run, kQuestionA), 2);
    EXPECT_EQ(caption, "T-Quorvane Dictionary - Confirmation");
    EXPECT_EQ(text, "Do you want to commit the consolidation ?");
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunQuestionsTest, AnAnswerToAllHoldsForEveryConfirmationOfTheRunButNotForUpdates) {
    for (int button : {IDC_CONFIRM_YES_ALL, IDC_CONFIRM_NO_ALL}) {
        RunContext run = FreshRun();
        Press(IDD_CONFIRM_WITH_ALL, button);
        const int first = AskConfirmWithAll(nullptr, &run, kQuestionA);
        // Forgets the dialog that took the first answer; otherwise AnyDialogShown would still find
        // it and the check below would fail.
        automation::ClearPrompts();
        EXPECT_EQ(AskConfirmWithAll(nullptr, &run, kQuestionA), first);
        EXPECT_EQ(AskConfirmWithAll(nullptr, &run, kQuestionB), first);
        EXPECT_FALSE(AnyDialogShown());

        // Updates keep their sticky answer in a field of their own, so this question still opens a
        // dialog although every confirmation is settled. Cancel gives 2, a code that the sticky 6
        // or 7 could not have produced.
        Press(IDD_UPDATE_WITH_ALL, IDCANCEL);
        EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kQuestionA, nullptr, nullptr), 2);
        EXPECT_TRUE(AnyDialogShown());
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunQuestionsTest, EachUpdateChoiceGivesItsCodeAndTheAllChoicesStick) {
    struct Case {
        int radio;  // 0: OK with none selected
        int answer, sticky;
    };
    // OK with no choice selected counts as a No for this object alone: it returns 7 but leaves
    // updateAnswer at 0, unlike IDC_UPDATE_NONE, which returns 7 and keeps it.
    const Case cases[] = {
        {IDC_UPDATE_THIS, 6, 0},
        {IDC_UPDATE_NOT_THIS, 7, 0},
        {IDC_UPDATE_EVERY, 6, 6},
        {IDC_UPDATE_NONE, 7, 7},
        {0, 7, 0},
    };
    for (const Case& c : cases) {
        RunContext run = FreshRun();
        automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&](HWND dialog) {
            if (c.radio != 0) {
                EXPECT_TRUE(automation::ClickControl(dialog, c.radio));
            } else {
                // Relies on the four radio ids being consecutive, from IDC_UPDATE_THIS to
                // IDC_UPDATE_NONE.
                for (int id = IDC_UPDATE_THIS; id <= IDC_UPDATE_NONE; ++id)
                    CheckDlgButton(dialog, id, BST_UNCHECKED);
            }
            automation::PressButton(dialog, IDOK);
        });
        EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kQuestionA, nullptr, nullptr), c.answer) << c.radio;
        EXPECT_EQ(run.updateAnswer, c.sticky) << c.radio;
        EXPECT_EQ(run.confirmAnswer, 0) << c.radio;
        // Asked with another text, the same run must return the stored code without opening a
        // dialog.
        if (c.sticky != 0) {
            automation::ClearPrompts();
            EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kQuestionB, nullptr, nullptr), c.sticky);
            EXPECT_FALSE(AnyDialogShown());
        }
    }
    // A new run asks again.
    RunContext next = FreshRun();
    Press(IDD_UPDATE_WITH_ALL, IDCANCEL);
    EXPECT_EQ(AskUpdateWithAll(nullptr, &next, kQuestionA, nullptr, nullptr), 2);
    EXPECT_TRUE(failures.empty());
}

int g_displays = 0;
HWND g_displayWindow = nullptr;
void* g_displayArgument = nullptr;
// Stands in for the caller's Display callback and notes what it was handed, so the test can check
// that it gets the question's own dialog as window and the caller's argument unchanged.
int CountDisplay(HWND dialog, void* argument) {
    ++g_displays;
    g_displayWindow = dialog;
    g_displayArgument = argument;
    return 0;
}

DWORD g_helpContext = 0;
int NoteHelp(HWND, DWORD context) {
    g_helpContext = context;
    return 1;
}

TEST_F(RunQuestionsTest, TheUpdateQuestionOpensWithItsFirstChoiceAndDisplaysWithoutClosing) {
    RunContext run = FreshRun();
    int object = 42;
    SetRunQuestionHelpHandler(NoteHelp);
    HWND shown = nullptr;
    bool firstChecked = false, dialogStayed = false;
    std::string caption, focus;
    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [&](HWND dialog) {
        shown = dialog;
        caption = Text(dialog);
        focus = Text(GetFocus());
        firstChecked = IsDlgButtonChecked(dialog, IDC_UPDATE_THIS) == BST_CHECKED;
        automation::PressButton(dialog, IDC_UPDATE_DISPLAY);
        automation::PressButton(dialog, IDC_UPDATE_HELP);
        // Read after both Display and Help were pressed, so it shows that neither of them ended
        // the dialog.
        dialogStayed = IsWindow(dialog) && IsWindowVisible(dialog);
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("update_with_all.png")));
        // Return presses the default OK button while the first choice is still checked, which is
        // why the answer is 6.
        automation::PressKey(VK_RETURN);
    });
    EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kQuestionA, CountDisplay, &object), 6);
    EXPECT_EQ(caption, "T-Quorvane Dictionary - Update confirmation");
    EXPECT_EQ(focus, "&OK");
    EXPECT_TRUE(firstChecked);
    EXPECT_EQ(g_displays, 1);
    EXPECT_EQ(g_displayWindow, shown);
    EXPECT_EQ(g_displayArgument, &object);
    EXPECT_TRUE(dialogStayed);
    EXPECT_EQ(g_helpContext, 20000u);

    // Without a callback Display does nothing and the dialog still answers.
    automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND dialog) {
        automation::PressButton(dialog, IDC_UPDATE_DISPLAY);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kQuestionA, nullptr, nullptr), 6);
    // Still 1 from the first question: the second Display press had no callback to reach.
    EXPECT_EQ(g_displays, 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunQuestionsTest, AQuestionThatCannotBeAskedAnswersCancel) {
    RunContext run = FreshRun();
    // Text id 0 or a null run gives 2, the Cancel code, so a caller can never take a question that
    // was not asked for a Yes.
    EXPECT_EQ(AskConfirmWithAll(nullptr, &run, 0), 2);
    EXPECT_EQ(AskConfirmWithAll(nullptr, nullptr, kQuestionA), 2);
    EXPECT_EQ(AskUpdateWithAll(nullptr, &run, 0, nullptr, nullptr), 2);
    EXPECT_EQ(AskUpdateWithAll(nullptr, nullptr, kQuestionA, nullptr, nullptr), 2);
    // A text that cannot be loaded is reported by the string layer, then no dialog opens.
    const auto boxes = BoxesShownBy([&] {
        EXPECT_EQ(AskConfirmWithAll(nullptr, &run, kMissingText), 2);
        EXPECT_EQ(AskUpdateWithAll(nullptr, &run, kMissingText, nullptr, nullptr), 2);
    });
    // One box for each of the two calls. The sticky answers checked next stay 0, so a failed
    // question decides nothing for the rest of the run.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(AnyDialogShown());
    EXPECT_EQ(run.confirmAnswer, 0);
    EXPECT_EQ(run.updateAnswer, 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RunQuestionsTest, TheCommitAndRewriteQuestionsAreTrueOnlyForYes) {
    struct Case {
        bool (*ask)(HWND);
        const char* text;
    };
    const Case cases[] = {
        {AskCommitConsolidation, "Do you want to commit the consolidation ?"},
        {AskUpdateConsolidatedFile, "Do you want to update the consolidated file ?"},
    };
    // The caption expected below carries this program name, with a space at either end.
    SetVariable("@PROG", VAR_TEXT, "T-Quorvane Dictionary");
    for (const Case& c : cases) {
        bool answer = false;
        const auto yes = BoxesShownBy([&] { answer = c.ask(nullptr); }, IDYES);
        EXPECT_TRUE(answer) << c.text;
        ASSERT_EQ(yes.size(), 1u);
        EXPECT_EQ(yes[0].text, c.text);
        EXPECT_EQ(yes[0].caption, " T-Quorvane Dictionary - Confirmation ");
        // The low four bits of a message box type hold its button set and the next four its icon,
        // so each is masked out before it is compared.
        EXPECT_EQ(yes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(yes[0].type & 0xF0, static_cast<UINT>(MB_ICONQUESTION));
        // The answer is still true from the Yes above, so only a real false from this call passes
        // the check.
        BoxesShownBy([&] { answer = c.ask(nullptr); }, IDNO);
        EXPECT_FALSE(answer) << c.text;
    }
    EXPECT_TRUE(failures.empty());
}

// Heights are in dialog units, as the geometry test below maps them with MapDialogRect. At a base
// unit of 16, an empty text still gets 8 and one of 100 characters gets 26.
TEST(ConfirmTextHeight, FollowsTheTextLengthAndTheBaseUnit) {
    struct Case {
        int length, baseUnitY, height;
    };
    const Case cases[] = {
        {0, 16, 8},    {100, 16, 26}, {10, 13, 13}, {30, 8, 11},
        {400, 24, 81}, {10, 6, 6},    {10, 0, 0},  // base units below 8 no longer divide by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmTextHeight(c.length, c.baseUnitY), c.height) << c.length << " " << c.baseUnitY;
}

// Rectangles of one shown dialog, all in screen pixels so that they can be compared directly.
struct ConfirmGeometry {
    RECT dialog{}, text{}, cancel{};
    RECT expectedText{};
};

TEST_F(RunQuestionsTest, TheConfirmationDialogGrowsWithItsTextOnly) {
    auto measure = [&](const std::string& text, const char* png) {
        // The question's text takes in this variable, so one string id serves for both the short
        // and the long case.
        SetVariable("@OBJECT", VAR_TEXT, text.c_str());
        ConfirmGeometry g;
        automation::OnDialogOpen(IDD_CONFIRM_WITH_ALL, [&](HWND dialog) {
            GetWindowRect(dialog, &g.dialog);
            GetWindowRect(GetDlgItem(dialog, IDC_CONFIRM_TEXT), &g.text);
            GetWindowRect(GetDlgItem(dialog, IDCANCEL), &g.cancel);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            char shown[512];
            GetDlgItemText(dialog, IDC_CONFIRM_TEXT, shown, sizeof shown);
            // Measured on the text as shown, after the variable has been filled in, because that
            // is the length the height has to follow.
            const int h =
                ConfirmTextHeight(static_cast<int>(std::strlen(shown)), HIWORD(GetDialogBaseUnits()));
            // Built in dialog units with a margin of 5 at the left and top and a width of 260; a
            // height of 26 would give a bottom of 31. MapDialogRect then turns it into client
            // pixels, and the offset by the client origin into screen pixels, which is what
            // GetWindowRect reports.
            g.expectedText = RECT{5, 5, 265, h + 5};
            MapDialogRect(dialog, &g.expectedText);
            OffsetRect(&g.expectedText, origin.x, origin.y);
            UpdateWindow(dialog);
            EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath(png)));
            automation::PressButton(dialog, IDC_CONFIRM_NO);
        });
        RunContext run = FreshRun();
        EXPECT_EQ(AskConfirmWithAll(nullptr, &run, IDS_LOG_UPDATING_OBJECT), 7);
        return g;
    };
    const ConfirmGeometry shortText = measure("the entity 'Client'", "confirm_with_all_short.png");
    const ConfirmGeometry longText = measure(
        "the entity 'Client' of the model 'Sales', changed in the dictionary since the file was "
        "extracted, with its attributes and \"Customer\" rules",
        "confirm_with_all_long.png");
    for (const ConfirmGeometry* g : {&shortText, &longText}) {
        EXPECT_TRUE(EqualRect(&g->text, &g->expectedText));
        // The dialog ends 10 pixels below its Cancel button whatever the text, so the buttons must
        // move down along with the bottom edge.
        EXPECT_EQ(g->dialog.bottom, g->cancel.bottom + 10);
        EXPECT_GT(g->cancel.top, g->text.bottom);
    }
    // Same width and same top for both texts: the extra height goes downwards only.
    EXPECT_EQ(shortText.dialog.right - shortText.dialog.left, longText.dialog.right - longText.dialog.left);
    EXPECT_EQ(shortText.dialog.top, longText.dialog.top);
    EXPECT_GT(longText.text.bottom - longText.text.top, shortText.text.bottom - shortText.text.top);
    EXPECT_GT(longText.dialog.bottom, shortText.dialog.bottom);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace tq::test
