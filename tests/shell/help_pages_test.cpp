// The program's help: a page beside the program for every context its dialogs pass and for
// the contents, links that lead to pages, and the Help button and Help menu asking for them.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "foundation/ini_profile.h"
#include "platform/user/help.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

const std::string kProgramFolder = std::filesystem::path(TQ_PROGRAM).parent_path().string();
const std::string kHelpFile = kProgramFolder + "/rezaz.hlp";
const std::string kPages = kProgramFolder + "/rezaz";

TEST(HelpPagesTest, EveryContextTheProgramPassesHasItsPage) {
    // Update confirmation, connect, disconnect, connection data, projects, models,
    // consolidation, extraction, connection options, consolidation options, sub-models,
    // users, comparison.
    for (ULONG_PTR context :
         {20000, 20011, 20012, 20013, 20014, 20015, 20016, 20017, 20031, 20032, 20033, 20034, 20035}) {
        EXPECT_EQ(help::PageOf(kHelpFile, HELP_CONTEXT, context),
                  kPages + "/" + std::to_string(context) + ".html");
    }
    EXPECT_EQ(help::PageOf(kHelpFile, HELP_INDEX, 0), kPages + "/index.html");
    EXPECT_EQ(help::PageOf(kProgramFolder + "/WINHELP.HLP", HELP_INDEX, 0),
              kProgramFolder + "/WINHELP/index.html");
}

TEST(HelpPagesTest, EveryLinkLeadsToAPage) {
    const std::regex link(R"(href="([^"#]+)\")");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
        if (entry.path().extension() != ".html") {
            continue;
        }
        ++pages;
        const std::string text = ReadFile(entry.path().string());
        EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            EXPECT_TRUE(std::filesystem::is_regular_file(kPages + "/" + (*it)[1].str()))
                << entry.path() << " links to " << (*it)[1];
        }
    }
    EXPECT_GT(pages, 13);
}

class HelpCommandsTest : public ShellFixture {};

TEST_F(HelpCommandsTest, TheHelpButtonAndTheContentsAskForTheirPages) {
    // A configured machine starts without a dialog.
    WriteAppIniString("DefaultDtbs", "nowhere");
    WriteAppIniString("HelpFile", kHelpFile.c_str());
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    help::ClearRequests();

    automation::OnDialogOpen(601, [](HWND dialog) {
        automation::PressButton(dialog, 20008);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_TRUE(automation::ChooseMenuItem(window, 11040));
    automation::PumpMessages();
    EXPECT_TRUE(automation::ChooseMenuItem(window, 21341));
    automation::PumpMessages();

    ASSERT_EQ(help::Requests().size(), 2u);
    const help::Request& button = help::Requests()[0];
    EXPECT_EQ(help::PageOf(button.file, button.command, button.data), kPages + "/20011.html");
    const help::Request& contents = help::Requests()[1];
    EXPECT_EQ(help::PageOf(contents.file, contents.command, contents.data), kPages + "/index.html");
    EXPECT_EQ(Exit(window), 0);
}

}  // namespace
}  // namespace tq::test
