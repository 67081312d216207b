/*
 * Tests message boxes that take their answers from a script, and the hooks that fill in dialogs
 * the same way. Answers are queued first; MessageBox then picks one that matches, logs the prompt
 * and returns the button. In strict mode a box without a usable answer reports a failure and
 * returns its cancelling button, while outside strict mode it takes its default button. A box runs
 * its own message loop, so messages posted before the call are handled while it is open.
 */
#include <gtest/gtest.h>

#include "tests/platform/user_test_support.h"

namespace tq::test {
namespace {

using MessageBoxTest = UserTest;

TEST_F(MessageBoxTest, AScriptedBoxReturnsItsAnswerAndIsLogged) {
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case& c : {Case{MB_YESNO | MB_ICONQUESTION, IDNO}, Case{MB_OKCANCEL, IDCANCEL},
                          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDYES}, Case{MB_ABORTRETRYIGNORE, IDIGNORE},
                          Case{MB_RETRYCANCEL, IDRETRY}, Case{MB_OK | MB_ICONSTOP, IDOK}}) {
        // Each answer serves one box, so one is queued per turn. Several differ from the default
        // button, such as IDNO for a plain Yes/No box, which shows that the script decides.
        automation::AnswerNextMessageBox(c.answer);
        EXPECT_EQ(MessageBox(nullptr, "Go on?", " Demo - Confirmation ", c.type), c.answer) << c.type;
    }
    ASSERT_EQ(automation::Prompts().size(), 6u);
    const automation::Prompt& p = automation::Prompts()[0];
    EXPECT_EQ(p.kind, "MessageBox");
    EXPECT_EQ(p.text, "Go on?");
    // The blanks at both ends of the caption must be logged unchanged.
    EXPECT_EQ(p.caption, " Demo - Confirmation ");
    EXPECT_EQ(p.answer, IDNO);
    EXPECT_TRUE(p.scripted);
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessageBoxTest, AnswersAreMatchedByTextAndCaption) {
    automation::AnswerMessageBox("overwrite", IDNO);
    automation::AnswerMessageBox("", IDYES, "Install");
    // Takes the answer queued second, because the first asks for "overwrite" in the text. Answers
    // are picked by match and not by order, and a part of the text is enough.
    EXPECT_EQ(MessageBox(nullptr, "Create the tables?", "Install", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "File exists: overwrite it?", "Save", MB_YESNO), IDNO);
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_F(MessageBoxTest, AnUnansweredBoxFailsClearlyAndTakesTheCancellingAnswer) {
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case& c : {Case{MB_OKCANCEL, IDCANCEL}, Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_YESNO, IDNO},
                          Case{MB_OK, IDOK}, Case{MB_ABORTRETRYIGNORE, IDABORT}}) {
        // Starts each row with an empty list so that exactly one failure can be expected. A box
        // with a Cancel button returns that; Yes/No falls back to No, Abort/Retry/Ignore to Abort,
        // and a lone OK to OK.
        failures.clear();
        EXPECT_EQ(MessageBox(nullptr, "Drop the dictionary?", "Caption", c.type), c.answer) << c.type;
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("Drop the dictionary?"), std::string::npos);
        EXPECT_NE(failures[0].find("Caption"), std::string::npos);
    }
}

TEST_F(MessageBoxTest, AScriptedAnswerThatIsNoButtonOfTheBoxFails) {
    automation::AnswerNextMessageBox(IDOK);
    // A Yes/No box has no OK button, so the scripted answer is reported and the box ends as if
    // unanswered.
    EXPECT_EQ(MessageBox(nullptr, "Really?", "Q", MB_YESNO), IDNO);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no button"), std::string::npos);
}

TEST_F(MessageBoxTest, OutsideStrictModeABoxTakesItsDefaultButton) {
    automation::SetStrict(false);
    // The flag makes the second button the default; without such a flag, as in the next call, it
    // is the first.
    EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    automation::SetStrict(true);
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessageBoxTest, TheBoxIsModalToItsOwnerAndRunsTheQueue) {
    HWND owner = MakeTop("Main");
    HWND box = nullptr;
    bool ownerDisabledDuringBox = false;
    // Runs while the box is open, the only time at which its window can be found and the owner
    // seen disabled.
    rec().handler = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (h == owner && msg == WM_USER) {
            box = FindWindow(kMessageBoxClass, "Busy");
            ownerDisabledDuringBox = !IsWindowEnabled(owner);
        }
        return false;
    };
    PostMessage(owner, WM_USER, 0, 0);  // dispatched by the box's own loop
    automation::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(MessageBox(owner, "Working", "Busy", MB_OK), IDOK);
    EXPECT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);  // gone by now
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(ownerDisabledDuringBox);
    // Once the call returns, the owner must be usable and active again.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(MessageBoxTest, AQuitDuringTheBoxReachesTheOuterLoop) {
    automation::AnswerNextMessageBox(IDYES);
    // The quit is already waiting when the box opens. The box must still give its answer and leave
    // the quit, with its code 3, for the loop outside; swallowed here, it would never end the
    // program.
    PostQuitMessage(3);
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Exit", MB_YESNO), IDYES);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageBoxTest, DialogCallbacksRunOnceForTheirTemplate) {
    HWND dialog = MakeTop("Dialog", WS_POPUP | WS_VISIBLE);
    HWND edit = MakeChild(dialog, 1001);
    HWND disabled = MakeChild(dialog, 2, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    int calls = 0;
    // The hook belongs to template 627. Opening 628 leaves it pending, the first 627 uses it up,
    // and a second 627 finds nothing.
    automation::OnDialogOpen(627, [&](HWND d) {
        ++calls;
        EXPECT_TRUE(automation::SetField(d, 1001, "ADMIN"));
        EXPECT_FALSE(automation::PressButton(d, 2));  // disabled
        EXPECT_TRUE(automation::PressButton(d, IDOK));
    });
    EXPECT_FALSE(automation::RunDialogOpenHook(628, dialog));
    EXPECT_EQ(automation::PendingAnswers().size(), 1u);
    EXPECT_TRUE(automation::RunDialogOpenHook(627, dialog));
    EXPECT_FALSE(automation::RunDialogOpenHook(627, dialog));
    EXPECT_EQ(calls, 1);
    char text[16];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "ADMIN");
    auto commands = rec().Only({WM_COMMAND});
    // One command means that only the OK press came through and the disabled button sent nothing.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(rec().Last(WM_COMMAND)->wParam, static_cast<WPARAM>(IDOK));
    (void)disabled;
}

TEST_F(MessageBoxTest, BeepsAreCounted) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBeep(0);
    // Beeps are kept with their type and in order, not just as a number.
    EXPECT_EQ(automation::Beeps(), (std::vector<UINT>{MB_ICONEXCLAMATION, 0}));
}

}  // namespace
}  // namespace tq::test
