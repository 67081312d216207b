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

class MessageBoxOnDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        automation::SetStrict(false);
    }
    void TearDown() override {
        automation::SetStrict(true);
        DisplayTest::TearDown();
    }
};

// What the person does once the box is on the screen, run from a timer inside the box's loop.
std::function<void(HWND box)> g_person;

void CALLBACK ActWhenTheBoxShows(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindow(kMessageBoxClass, "Question");
    if (box == nullptr || !IsWindowVisible(box) || !g_person)
        return;
    KillTimer(nullptr, id);
    auto person = std::move(g_person);
    g_person = nullptr;
    person(box);
}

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
        const std::string how = c.how;
        g_person = [this, how](HWND box) {
            Settle();
            if (how == "a click on No") {
                HWND no = GetDlgItem(box, IDNO);
                ASSERT_NE(no, nullptr);
                RECT r{};
                GetWindowRect(no, &r);
                POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                ScreenToClient(box, &centre);
                PointAt(box, centre.x, centre.y);
                Click();
            } else {
                GiveFocus(box);
                Tap(how == "Escape cancels" ? XK_Escape : XK_Return);
            }
        };
        SetTimer(nullptr, 0, 50, ActWhenTheBoxShows);
        EXPECT_EQ(MessageBox(nullptr,
                             "Install the dictionary tables now? A long question wraps onto "
                             "several lines and the box grows to show it whole.",
                             "Question", c.type),
                  c.expected)
            << c.how;
        EXPECT_FALSE(g_person) << c.how << ": the box never showed";
        g_person = nullptr;
    }
}

}  // namespace
}  // namespace tq::test
