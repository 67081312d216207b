// Help on a display: the page of a context (or the contents) goes to the desktop's opener,
// here a stand-in on PATH that writes down what it was given; without an opener a box names
// the page's file.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/user/automation.h"
#include "platform/user/help.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"

#include "tests/display/display_fixture.h"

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
        for (int i = 0; i < 2000; ++i) {  // a guard against a hang, not a time bound
            const std::string text = ReadFile(record_);
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count) {
                return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(record_);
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

}  // namespace
}  // namespace tq::test
