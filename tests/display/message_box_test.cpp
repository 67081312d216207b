// On a display nobody scripts the answers: a message box shows its text and buttons and waits
// for the person, whose click, Enter or Escape gives the answer.

#include "platform/windows.h"
// Last: they bring Xlib's macros.
#include <X11/keysym.h>

#include <functional>

#include "platform/user/automation.h"
#include "tests/display/display_fixture.h"

namespace tq::test {
namespace {

// Puts up real message boxes and answers them with synthetic input, checking the button id
// MessageBox returns. Strict automation is off for the length of each test. Since MessageBox
// blocks, a Script started before it finds the box, waits until it is viewable and then clicks or
// presses a key.
class MessageBoxOnDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        automation::SetStrict(false);
    }
    void TearDown() override {
        // Set back before the base tear-down, so that later tests in the same process find it on.
        automation::SetStrict(true);
        DisplayTest::TearDown();
    }
};

TEST_F(MessageBoxOnDisplayTest, ThePersonAnswersByClickEnterOrEscape) {
    struct Case {
        const char* how;
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {"a click on No", MB_YESNOCANCEL, IDNO},
        {"Enter takes the default", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"Escape cancels", MB_OKCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string how = c.how;
        // The first step fills this in and the second one uses it.
        HWND box = nullptr;
        Script script;
        script.steps = {
            {"the box to show",
             [&] {
                 box = FindWindow(kMessageBoxClass, "Question");
                 return box != nullptr && Viewable(box);
             }},
            [&] {
                Settle();
                // The table's text also picks the action, so both must change together: an
                // unmatched text falls through to Enter.
                if (how == "a click on No") {
                    HWND no = GetDlgItem(box, IDNO);
                    RECT r{};
                    GetWindowRect(no, &r);
                    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                    // GetWindowRect gives screen coordinates, while the point is passed on
                    // relative to the box.
                    ScreenToClient(box, &centre);
                    PointAt(box, centre.x, centre.y);
                    Click();
                } else {
                    GiveFocus(box);
                    // MB_DEFBUTTON2 makes the second button of Yes/No the default, so Enter gives
                    // IDNO.
                    Tap(how == "Escape cancels" ? XK_Escape : XK_Return);
                }
                return true;
            },
        };
        script.Run();
        EXPECT_EQ(MessageBox(nullptr,
                             "Install the dictionary tables now? A long question wraps onto "
                             "several lines and the box grows to show it whole.",
                             "Question", c.type),
                  c.expected);
        script.Stop();
        EXPECT_TRUE(script.Done());
    }
}

}  // namespace
}  // namespace tq::test
