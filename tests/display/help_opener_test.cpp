// Help on a display: the page of a context (or the contents) goes to the desktop's opener,
// here a stand-in on PATH that writes down what it was given; without an opener a box names
// the page's file.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/user/automation.h"
#include "platform/user/help.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"

#include "tests/display/display_fixture.h"
// Last: it brings Xlib's macros.
#include <X11/keysym.h>

namespace tq::test {
namespace {

class HelpOpenerTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        root_ = MakeScratchDir();
        ::mkdir((root_ + "/book").c_str(), 0700);
        WriteFile(root_ + "/book/index.html", "<p>contents</p>");
        WriteFile(root_ + "/book/20011.html", "<p>connect</p>");
        ::mkdir((root_ + "/bin").c_str(), 0700);
        ::mkdir((root_ + "/empty").c_str(), 0700);
        record_ = root_ + "/opened.txt";
        WriteFile(root_ + "/bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record_ + "'\n");
        ::chmod((root_ + "/bin/xdg-open").c_str(), 0700);
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        automation::ClearAnswers();
        DisplayTest::TearDown();
    }

    // The lines the stand-in wrote, once it has written `count` of them.
    std::string OpenedPages(size_t count) {
        const auto end = std::chrono::steady_clock::now() + kWaitBound;
        for (;;) {
            const std::string text = ReadFile(record_);
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count) {
                return text;
            }
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "gave up waiting for the opener's line " << count;
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string root_, record_, savedPath_;
};

TEST_F(HelpOpenerTest, TheOpenerGetsThePageOfTheContextOrTheContents) {
    setenv("PATH", (root_ + "/bin:" + savedPath_).c_str(), 1);
    const std::string helpFile = root_ + "/book.hlp";
    const std::string page = root_ + "/book/20011.html\n", contents = root_ + "/book/index.html\n";
    // One request at a time: the openers run on their own and would write in any order.
    EXPECT_TRUE(WinHelp(nullptr, helpFile.c_str(), HELP_CONTEXT, 20011));
    EXPECT_EQ(OpenedPages(1), page);
    EXPECT_TRUE(WinHelp(nullptr, helpFile.c_str(), HELP_CONTEXT, 4242));  // no page of its own
    EXPECT_EQ(OpenedPages(2), page + contents);
    EXPECT_TRUE(WinHelp(nullptr, helpFile.c_str(), HELP_INDEX, 0));
    EXPECT_EQ(OpenedPages(3), page + contents + contents);
}

TEST_F(HelpOpenerTest, WithoutAnOpenerABoxNamesThePagesFile) {
    setenv("PATH", (root_ + "/empty").c_str(), 1);
    automation::AnswerMessageBox(root_ + "/book/20011.html", IDOK, "Help");
    EXPECT_FALSE(WinHelp(nullptr, (root_ + "/book.hlp").c_str(), HELP_CONTEXT, 20011));
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_F(HelpOpenerTest, WithoutAnOpenerTheBoxShowsTheWholePathOfThePage) {
    // A page 200 characters down: its path is one word, far wider than the box.
    std::string folder = root_;
    while (folder.size() < 180)
        folder += "/shared-help-of-the-library";
    std::filesystem::create_directories(folder + "/book");
    WriteFile(folder + "/book/20011.html", "<p>connect</p>");
    const std::string page = folder + "/book/20011.html";
    ASSERT_GE(page.size(), 200u);
    setenv("PATH", (root_ + "/empty").c_str(), 1);
    automation::SetStrict(false);
    std::string text;
    LONG textWidth = 0, labelWidth = 0, textHeight = 0, labelHeight = 0;
    HWND box = nullptr;
    Script script;
    script.steps = {
        {"the help box to show",
         [&] {
             box = FindWindow(kMessageBoxClass, "Help");
             return box != nullptr && Viewable(box);
         }},
        [&] {
            Settle();
            HWND label = FindWindowEx(box, nullptr, "STATIC", nullptr);
            char buffer[1024] = "";
            GetWindowText(label, buffer, sizeof buffer);
            text = buffer;
            // The text laid out as the label draws it, in its font, at its width.
            RECT client{};
            GetClientRect(label, &client);
            labelWidth = client.right;
            labelHeight = client.bottom;
            const auto style = static_cast<DWORD>(GetWindowLong(label, GWL_STYLE));
            HDC dc = GetDC(label);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(label, WM_GETFONT, 0, 0)));
            RECT r{0, 0, client.right, 0};
            textHeight = DrawText(dc, text.c_str(), -1, &r,
                                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX |
                                      ((style & SS_EDITCONTROL) != 0 ? DT_EDITCONTROL : 0u));
            textWidth = r.right;
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            GiveFocus(box);
            Tap(XK_Return);
            return true;
        },
    };
    script.Run();
    EXPECT_FALSE(WinHelp(nullptr, (folder + "/book.hlp").c_str(), HELP_CONTEXT, 20011));
    script.Stop();
    automation::SetStrict(true);
    EXPECT_TRUE(script.Done());
    EXPECT_NE(text.find(page), std::string::npos) << text;
    EXPECT_GT(textWidth, 0);
    EXPECT_LE(textWidth, labelWidth) << "no line runs beyond the box's edge";
    EXPECT_LE(textHeight, labelHeight) << "no line falls below the label";
}

}  // namespace
}  // namespace tq::test
