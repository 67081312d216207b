/*
 * Checks the text, caption, icon, answer and beep of the message box helpers. The helpers take
 * string ids, and the texts are filled in from variables the fixture sets, such as the program
 * name in the captions. BoxesShownBy runs a call, answers its boxes and returns what they showed,
 * so no one has to click. One test also follows the focus and selection after a field error.
 */
#include <gtest/gtest.h>

#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "resources/foundation_test_ids.h"
#include "tests/foundation/box_log.h"

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        SetVariable("@PROG", VAR_TEXT, "TQ Dictionary");
        SetVariable("@OBJTNAME", VAR_TEXT, "CUSTOMER");
        SetVariable("@FILENAME", VAR_TEXT, "sales.cdm");
        // Beeping is a setting of the whole program, so it is switched on before and after each
        // test, whatever a test did to it.
        EnableMessageBeep();
    }
    void TearDown() override {
        FreeVariables();
        EnableMessageBeep();
    }
};

TEST_F(MessageBoxes, BoxesByStringIdExpandTextAndCaption) {
    struct Case {
        const char* what;
        // A plain function pointer suffices, as the lambdas capture nothing. Those for helpers
        // whose result is not tested return 0.
        int (*show)();
        int answer, result;
        const char *text, *caption;
        UINT type;
    };
    // The helper adds its icon to the button flags passed in and keeps the rest, as MB_DEFBUTTON2
    // shows. The error and info cases use the same string, so they differ in caption and icon
    // alone.
    const Case cases[] = {
        {"confirm yes", [] { return ShowConfirmBox(nullptr, IDS_FT_CONFIRM, MB_YESNO); }, IDYES, IDYES,
         "Delete 'CUSTOMER' ?", " TQ Dictionary - Confirmation ", MB_YESNO | MB_ICONQUESTION},
        {"confirm no, default second",
         [] { return ShowConfirmBox(nullptr, IDS_FT_CONFIRM, MB_YESNO | MB_DEFBUTTON2); }, IDNO, IDNO,
         "Delete 'CUSTOMER' ?", " TQ Dictionary - Confirmation ", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION},
        {"error",
         [] {
             ShowErrorBox(nullptr, IDS_FT_ERROR);
             return 0;
         },
         IDOK, 0, "File sales.cdm not found", " TQ Dictionary - Error ", MB_OK | MB_ICONEXCLAMATION},
        {"info",
         [] {
             ShowInfoBox(nullptr, IDS_FT_ERROR);
             return 0;
         },
         IDOK, 0, "File sales.cdm not found", " TQ Dictionary - Message ", MB_OK | MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        // -1 is no expected result, so a 0 below shows that the call ran.
        int result = -1;
        const auto boxes = tq::test::BoxesShownBy([&] { result = c.show(); }, c.answer);
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(boxes[0].text, c.text) << c.what;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.what;
        EXPECT_EQ(boxes[0].type, c.type) << c.what;
    }
}

TEST_F(MessageBoxes, BeepOptionSilencesAllButTheOutOfMemoryBox) {
    // The beeps are counted from here, as the fixture does not clear their log.
    const size_t before = tq::automation::Beeps().size();
    tq::test::BoxesShownBy([] { ShowErrorBox(nullptr, IDS_FT_ERROR); });
    ASSERT_EQ(tq::automation::Beeps().size(), before + 1);
    EXPECT_EQ(tq::automation::Beeps().back(), MB_ICONEXCLAMATION);
    DisableMessageBeep();
    EXPECT_EQ(IsMessageBeepOn(), 0);
    tq::test::BoxesShownBy([] { ShowConfirmBox(nullptr, IDS_FT_CONFIRM, MB_YESNO); }, IDNO);
    EXPECT_EQ(tq::automation::Beeps().size(), before + 1);
    // This box beeps although beeping is off, and its text and caption are free of the variables
    // the fixture set.
    const auto boxes = tq::test::BoxesShownBy([] { ShowOutOfMemoryBox(); });
    ASSERT_EQ(tq::automation::Beeps().size(), before + 2);
    EXPECT_EQ(tq::automation::Beeps().back(), MB_ICONHAND);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't allocate enough memory !!!");
    EXPECT_EQ(boxes[0].caption, "Fatal Error");
    EXPECT_EQ(boxes[0].type, MB_ICONHAND | MB_SYSTEMMODAL);
}

// A field that remembers the selection it was asked for.
WPARAM g_selStart = 99;
// The starting 99 differs from both expected values, so the test cannot pass unless the message
// arrives.
LPARAM g_selEnd = 99;
LRESULT CALLBACK FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == 0x00B1) {  // EM_SETSEL
        g_selStart = wParam;
        g_selEnd = lParam;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(MessageBoxes, FieldErrorFocusesTheFieldAndSelectsItsText) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FieldProc;
    wc.lpszClassName = "TqFieldErrorTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The dialog and its field share one class and procedure; the child id 101 is what
    // ShowFieldError looks the field up by.
    HWND dialog = CreateWindow("TqFieldErrorTest", "Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    HWND field = CreateWindow("TqFieldErrorTest", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, dialog,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(101)), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    const auto boxes = tq::test::BoxesShownBy([&] { ShowFieldError(dialog, 101, IDS_FT_ERROR); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, " TQ Dictionary - Error ");
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(g_selStart, 0u);
    // The range 0 to 32767 covers the whole text without asking for its length.
    EXPECT_EQ(g_selEnd, 32767);
    // Destroying the dialog destroys its child field as well.
    DestroyWindow(dialog);
}

}  // namespace
