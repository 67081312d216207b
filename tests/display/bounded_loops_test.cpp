// The bounds of the display tests' waits: a wait that a menu, a box or a dialog outlasts ends
// it and fails saying what it waited for, in its time and not the suite's.

#include <gtest/gtest-spi.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/user/menu_tracking.h"
#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

using std::chrono::milliseconds;

// Sets a menu, a modal dialog and a message box against waits that cannot succeed, then checks
// that each loop ended and what the failure said. The expected failures are raised inside
// FailuresOf, which keeps them from the test's own result, and Says looks through their texts. The
// menu is ended by the bound of PumpUntil, the dialog and the box by a Script. Its timer is
// dispatched by the very loop it has to end, so Run comes before the blocking call and Stop after
// it.
class BoundedLoopsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        automation::SetStrict(false);  // nobody answers: the bounds do
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "TqBoundedOwner";
        RegisterClass(&wc);
    }
    void TearDown() override {
        // gtest calls TearDown even after a SetUp that returned early, so strictness is set again
        // on that path too.
        automation::SetStrict(true);
        DisplayTest::TearDown();
    }

    HWND MakeOwner() {
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 101, "&Open");
        HMENU bar = CreateMenu();
        // With MF_POPUP the id argument carries the submenu's handle.
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        HWND w = Keep(CreateWindowEx(0, "TqBoundedOwner", "Bounded", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200,
                                     nullptr, bar, nullptr, nullptr));
        ShowAndWait(w);
        GiveFocus(w);
        EXPECT_TRUE(PumpUntil("the owner to be active", [&] { return GetActiveWindow() == w; }));
        return w;
    }

    // The failures a piece of the test reported, kept from the test's own result.
    template <typename F>
    static std::vector<std::string> FailuresOf(F&& piece) {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // The reporter catches only this thread's failures, which include those from timer
            // ticks dispatched by a loop inside `piece`. It goes at the end of the block, so later
            // expectations count for the test again.
            piece();
        }
        std::vector<std::string> out;
        for (int i = 0; i < results.size(); ++i) {
            out.push_back(results.GetTestPartResult(i).message());
        }
        return out;
    }
};

bool Says(const std::vector<std::string>& failures, const std::string& part) {
    for (const std::string& f : failures) {
        if (f.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(BoundedLoopsTest, AWaitThatAMenuOutlastsClosesItAndSaysWhatItWaitedFor) {
    MakeOwner();
    Tap(XK_F10);
    Tap(XK_Down);
    bool returned = false;
    const auto start = std::chrono::steady_clock::now();
    const auto failures = FailuresOf([&] {
        returned = PumpUntil(
            "something the open menu never lets happen", [] { return false; }, 300);
    });
    EXPECT_FALSE(returned);
    // 300 ms were asked for and kWaitBound is 10000, so staying under 5000 shows that the wait's
    // own time was used.
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
    EXPECT_TRUE(Says(failures, "gave up after 300 ms waiting for something the open menu never lets happen"));
    EXPECT_FALSE(user::InMenuLoop()) << "the menu was closed";
}

TEST_F(BoundedLoopsTest, AStepThatWaitsInVainCancelsTheDialogItsCommandOpened) {
    static const res::DialogControl controls[] = {
        {"BUTTON", "OK", false, IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 10, 10, 40, 14},
    };
    const res::DialogTemplate t = MakeDialogTemplate("Waiting", 80, 40, controls, WS_SYSMENU | DS_MODALFRAME);
    Script script;
    script.steps = {{"a window that never comes", [] { return false; }, milliseconds(300)}};
    INT_PTR result = 0;
    const auto failures = FailuresOf([&] {
        script.Run();
        // The dialog procedure never calls EndDialog, so this returns only because the script's
        // tick cancels the dialog.
        result = DialogBoxIndirectParam(
            nullptr, &t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        script.Stop();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(script.GaveUp());
    // A step that gives up does not advance `next`, hence step 0.
    EXPECT_TRUE(Says(failures, "gave up after 300 ms waiting for a window that never comes (step 0 of 1)"));
}

TEST_F(BoundedLoopsTest, ABoxLeftOpenAfterTheLastStepGetsItsCancellingAnswer) {
    Script script;
    script.steps = {[] { return true; }};  // a click that reaches nothing
    // The first tick takes the only step and clears the clock; the next tick starts it again, and
    // the 300 ms count from there.
    script.afterLastStep = milliseconds(300);
    int answer = 0;
    const auto failures = FailuresOf([&] {
        script.Run();
        answer = MessageBox(nullptr, "Nobody clicks here.", "Question", MB_YESNO);
        script.Stop();
    });
    // MB_YESNO has no Cancel button, so the cancelling answer is No.
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(Says(failures, "what the last step did to end the loops it drove"));
}

}  // namespace
}  // namespace tq::test
