// The program's help: a page beside the program for every context its dialogs pass and for
// the contents, links that lead to pages, and the Help button and Help menu asking for them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "dictionary_db/admin_password_dialog.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/install_dialog.h"
#include "foundation/ini_profile.h"
#include "platform/user/help.h"
#include "resources/data_source_dialog_ids.h"
#include "resources/database_ids.h"
#include "resources/run_dialogs_ids.h"
#include "resources/schema_ids.h"
#include "resources/shell_ids.h"
#include "resources/users_dialog_ids.h"
#include "shell/connection_settings.h"
#include "shell/dictionary_connection.h"
#include "shell/password_dialogs.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// Checks the help at two levels: the pages on disk and the requests the running program makes for
// them. The first tests need no window: they turn a help file, command and context into a page
// path with help::PageOf, then scan the page folder for titles and broken links. The later tests
// start the program, provoke help through a button, a menu item or F1, and read back what
// help::Requests() recorded. That record is shared and grows, so it is cleared before each
// measurement, and PageOf turns its entries into paths to compare.
const std::string kProgramFolder = std::filesystem::path(TQ_PROGRAM).parent_path().string();
// The two paths below are built from kProgramFolder when the program loads, so it must stay
// defined before them.
const std::string kHelpFile = kProgramFolder + "/rezaz.hlp";
const std::string kPages = kProgramFolder + "/rezaz";

TEST(HelpPagesTest, EveryContextTheProgramPassesHasItsPage) {
    // Update confirmation, connect, disconnect, connection data, projects, models,
    // consolidation, extraction, connection options, consolidation options, sub-models,
    // users, comparison, own password, a user's password, installation, data sources.
    for (ULONG_PTR context : {20000, 20011, 20012, 20013, 20014, 20015, 20016, 20017, 20031, 20032, 20033,
                              20034, 20035, 20036, 20037, 20038, 20039}) {
        // The page is named after the context number in a folder named after the help file without
        // its extension: rezaz.hlp with 20011 gives rezaz/20011.html.
        EXPECT_EQ(help::PageOf(kHelpFile, HELP_CONTEXT, context),
                  kPages + "/" + std::to_string(context) + ".html");
    }
    EXPECT_EQ(help::PageOf(kHelpFile, HELP_INDEX, 0), kPages + "/index.html");
    // The folder follows the name of the file passed in, and an upper-case extension is dropped as
    // well.
    EXPECT_EQ(help::PageOf(kProgramFolder + "/WINHELP.HLP", HELP_INDEX, 0),
              kProgramFolder + "/WINHELP/index.html");
}

TEST(HelpPagesTest, EveryLinkLeadsToAPage) {
    // The backslash before the closing quote keeps the raw string from ending at the group's
    // parenthesis. A link containing # doesn't match at all, so only links to whole pages are
    // checked; href="20011.html" captures 20011.html.
    const std::regex link(R"(href="([^"#]+)\")");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
        if (entry.path().extension() != ".html") {
            continue;
        }
        ++pages;
        const std::string text = ReadFile(entry.path().string());
        EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
        // The iterator refers to both text and link without copying them, so both must be named
        // objects that outlive the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            EXPECT_TRUE(std::filesystem::is_regular_file(kPages + "/" + (*it)[1].str()))
                << entry.path() << " links to " << (*it)[1];
        }
    }
    // Without a minimum, a folder holding no pages would pass the loop unchecked; at least 14 are
    // required.
    EXPECT_GT(pages, 13);
}

class HelpCommandsTest : public ShellFixture {};

TEST_F(HelpCommandsTest, TheHelpButtonAndTheContentsAskForTheirPages) {
    // A configured machine starts without a dialog.
    WriteAppIniString("DefaultDtbs", "nowhere");
    // PageOf takes the folder from the file a request carries, so the setting must name kHelpFile
    // for the results to fall under kPages.
    WriteAppIniString("HelpFile", kHelpFile.c_str());
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    help::ClearRequests();

    // Queued before the menu item is chosen, because the dialog opens while that command is being
    // handled. Cancel then closes it, as asking for help leaves it open.
    automation::OnDialogOpen(601, [](HWND dialog) {
        automation::PressButton(dialog, 20008);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_TRUE(automation::ChooseMenuItem(window, 11040));
    automation::PumpMessages();
    EXPECT_TRUE(automation::ChooseMenuItem(window, 21341));
    automation::PumpMessages();

    // Fatal, since the lines below index both entries. They stand in the order asked: the button
    // first, the contents second.
    ASSERT_EQ(help::Requests().size(), 2u);
    const help::Request& button = help::Requests()[0];
    EXPECT_EQ(help::PageOf(button.file, button.command, button.data), kPages + "/20011.html");
    const help::Request& contents = help::Requests()[1];
    EXPECT_EQ(help::PageOf(contents.file, contents.command, contents.data), kPages + "/index.html");
    EXPECT_EQ(Exit(window), 0);
}

// F1 in a dialog asks for that dialog's page, as its Help button would (or would if it had one).
class DialogF1Test : public ShellFixture {
protected:
    // Starts disconnected, fills in the connection settings by hand and then connects, so no
    // connect dialog has to be answered. The installation's answer must be queued before
    // ConnectDictionary, which runs the installation on the new data source.
    void SetUp() override {
        ShellFixture::SetUp();
        source_ = MakeTestDataSource(DbBackend::SQLite);
        ASSERT_FALSE(source_.name.empty());
        WriteAppIniString("DefaultDtbs", "nowhere");  // starts without asking anything
        WriteAppIniString("HelpFile", kHelpFile.c_str());
        window_ = Start();
        ASSERT_NE(window_, nullptr);
        ConnectionSettings& s = CurrentConnection();
        s.loaded = TRUE;
        s.defaultDatabase = s.database = source_.name;
        // A data source without a user of its own gets "tq", so the user is never empty.
        s.defaultUser = s.user = source_.user.empty() ? "tq" : source_.user;
        s.defaultDictUser = s.dictUser = "ADMIN";
        s.dictPassword = "Admin Pw";
        AnswerInstall("Admin Pw");
        ASSERT_EQ(ConnectDictionary(window_, FALSE, FALSE, FALSE), 1);
        models_ = MakeScratchDir();
    }
    void TearDown() override {
        // SetUp can stop at a failed assertion before a window exists; the exit is then skipped,
        // but the base fixture is still torn down.
        if (IsWindow(window_)) {
            EXPECT_EQ(Exit(window_), 0);
        }
        ShellFixture::TearDown();
    }

    DataSource source_;
    HWND window_ = nullptr;
    std::string models_;
};

// One dialog to try: the label for failure messages, the template whose opening triggers the keys,
// the context F1 must ask for, and the action that opens it.
struct F1Case {
    const char* dialog;
    int templateId;
    ULONG_PTR context;
    std::function<void(HWND window, const std::string& models)> open;
};

std::function<void(HWND, const std::string&)> Menu(UINT command) {
    return [command](HWND window, const std::string&) {
        EXPECT_TRUE(automation::ChooseMenuItem(window, command));
        automation::PumpMessages();
    };
}

// A run's dialog, after the file dialog has given it a model file.
std::function<void(HWND, const std::string&)> RunMenu(UINT command) {
    // The file dialog's answer is queued before the command that opens it. A failed assertion here
    // leaves only this lambda, so the dialog never opens and its unused answer fails the caller's
    // check.
    return [command](HWND window, const std::string& models) {
        const std::string file = models + "/orders.cdm";
        ASSERT_TRUE(GenerateCdmModelFile(file, 2));
        automation::AnswerNextFileDialog(file);
        Menu(command)(window, models);
    };
}

TEST_F(DialogF1Test, F1OpensTheDialogsOwnPage) {
    const F1Case cases[] = {
        {"Disconnect", IDD_DISCONNECT, HELP_DISCONNECT, Menu(IDM_DISCONNECT)},
        {"Connection data", IDD_CONNECTION_DATA, HELP_CONNECTION_DATA, Menu(IDM_CONNECTION_DATA)},
        {"Connection options", IDD_CONNECTION_OPTIONS, HELP_CONNECTION_OPTIONS, Menu(IDM_CONNECTION_OPTIONS)},
        {"Data sources", IDD_DATA_SOURCES, HELP_DATA_SOURCES,
         [](HWND window, const std::string&) {
             char name[64] = "";
             EXPECT_FALSE(ChooseDataSource(window, name));
         }},
        {"Projects", IDD_PROJECTS_LIST, HELP_PROJECTS_LIST, Menu(IDM_PROJECTS)},
        {"Models", IDD_MODELS_LIST, HELP_MODELS_LIST, Menu(IDM_MODELS)},
        {"Sub-models", IDD_SUBMODELS_LIST, HELP_SUBMODELS_LIST, Menu(IDM_SUBMODELS)},
        {"Users", IDD_USERS, HELP_USERS, Menu(IDM_USERS)},
        {"Own password", IDD_CHANGE_PASSWORD, HELP_CHANGE_PASSWORD, Menu(IDM_PASSWORD)},
        {"A user's password", IDD_ENTER_PASSWORD, HELP_ENTER_PASSWORD,
         [](HWND window, const std::string&) {
             char encoded[64] = "";
             EXPECT_EQ(EnterUserPassword(window, "SCOTT", encoded), 0);
         }},
        {"Installation", IDD_INSTALL_DICTIONARY, HELP_INSTALL_DICTIONARY,
         [](HWND window, const std::string&) { EXPECT_FALSE(RunInstallDictionaryDialog(window)); }},
        {"Predefined administrator", IDD_ADMIN_PASSWORD, HELP_INSTALL_DICTIONARY,
         [](HWND window, const std::string&) {
             std::string password;
             EXPECT_FALSE(RunAdminPasswordDialog(window, password));
         }},
        {"Consolidation options", IDD_CONSOLIDATION_OPTIONS, HELP_CONSOLIDATION_OPTIONS,
         Menu(IDM_CONSOLIDATION_OPTIONS)},
        {"Consolidation", IDD_CONSOLIDATION, HELP_CONSOLIDATION_DIALOG, RunMenu(IDM_CONSOLIDATION)},
        {"Comparison", IDD_COMPARISON, HELP_COMPARISON_DIALOG, RunMenu(IDM_COMPARISON)},
        {"Extraction", IDD_EXTRACTION, HELP_EXTRACTION_DIALOG, Menu(IDM_EXTRACTION)},
        // Last, as it ends the connection the others use.
        {"Connect", IDD_CONNECT, HELP_CONNECT,
         [](HWND window, const std::string& models) {
             // The session is still connected, so the disconnect dialog appears as well and is
             // accepted with OK; F1 is pressed only in the connect dialog.
             automation::OnDialogOpen(IDD_DISCONNECT,
                                      [](HWND dialog) { automation::PressButton(dialog, IDOK); });
             Menu(IDM_CONNECT)(window, models);
         }},
    };
    for (const F1Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        help::ClearRequests();
        // Escape follows F1 in the same handler, so the dialog closes and the call that opened it
        // can return; hence the openers expect FALSE or 0.
        automation::OnDialogOpen(c.templateId, [](HWND) {
            automation::PressKey(VK_F1);
            automation::PressKey(VK_ESCAPE);
        });
        c.open(window_, models_);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        // A wrong count is reported without ending the test, and the continue avoids indexing an
        // empty list while the remaining dialogs still get their turn.
        if (help::Requests().size() != 1) {
            ADD_FAILURE() << help::Requests().size() << " requests for help";
            continue;
        }
        const help::Request& asked = help::Requests()[0];
        EXPECT_EQ(help::PageOf(asked.file, asked.command, asked.data),
                  kPages + "/" + std::to_string(c.context) + ".html");
    }
}

}  // namespace
}  // namespace tq::test
