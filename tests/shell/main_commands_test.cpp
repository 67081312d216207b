// The main window's commands that need no database: the modeller's mode buttons, the
// sibling modeller started or brought forward with its command, the SQL interpreter chosen
// once, the tool and status bars, and help.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/program_launcher.h"
#include "foundation/tool_bar.h"
#include "platform/kernel/running_programs.h"
#include "platform/user/help.h"
#include "repository/consolidate_object.h"
#include "repository/run_questions.h"
#include "resources/run_dialogs_ids.h"
#include "resources/shell_ids.h"
#include "shell/object_differences.h"
#include "shell/sibling_programs.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// Ids of the three mode buttons: new, open and run. Checked() reports them in this order, so "100"
// means new, "010" open and "001" run.
constexpr int kNew = 21021, kOpen = 21022, kRun = 11010;

// Each test begins with the program's main window already running. The helpers stand in for other
// programs with shell scripts under root_, so what a command launched is judged from the log the
// script writes.
class MainCommandsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // A configured machine: the program starts without asking anything.
        WriteAppIniString("DefaultDtbs", "nowhere");
        window_ = Start();
        // When this fails the test body is skipped, but TearDown still runs, which is why it has
        // to cope with a null window_.
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (HWND sibling = FindWindow(kModellerClass, nullptr)) {
            PostMessage(sibling, WM_CLOSE, 0, 0);
        }
        // Skipped when SetUp got no window or the test has already closed it; otherwise the
        // program must end with code 0.
        if (IsWindow(window_)) {
            EXPECT_EQ(Exit(window_), 0);
        }
        help::ClearRequests();
        ShellFixture::TearDown();
    }

    // Reads the button states from the current tool bar into one digit per button, so a single
    // comparison covers both which button is down and that the others are up.
    static std::string Checked() {
        std::string out;
        for (int id : {kNew, kOpen, kRun}) {
            out += IsDlgButtonChecked(GetCurrentToolBar(), id) == BST_CHECKED ? '1' : '0';
        }
        return out;
    }

    // Clicks with the mouse at a point inside the button rather than sending a command, then
    // handles the waiting messages so the new state can be read on return. A failed assertion
    // leaves only this helper; the calling test goes on.
    static void ClickButton(int id) {
        ASSERT_TRUE(automation::Click(GetDlgItem(GetCurrentToolBar(), id), 10, 10));
        automation::PumpMessages();
    }

    // An executable script that stands in for a program: `body` after the shebang.
    std::string Script(const std::string& name, const std::string& body) {
        const std::string path = root_ + "/" + name;
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0700);
        return path;
    }

    // The modeller's stand-in in its Home folder: its window opens a moment after it starts
    // and logs every command it is sent.
    std::string InstallModeller() {
        const std::string home = root_ + "/modeller";
        ::mkdir(home.c_str(), 0700);
        log_ = root_ + "/modeller.log";
        // With exec the peer program takes the shell's place in the same process instead of
        // running as its child.
        WriteFile(home + "/TQBLV.EXE", std::string("#!/bin/sh\nexec ") + TQ_PEER_PROGRAM + " window " + log_ +
                                           " " + kModellerClass + " 400\n");
        ::chmod((home + "/TQBLV.EXE").c_str(), 0700);
        // The program looks up the modeller's folder here when a command needs it, so a test has
        // to call this before its first modeller command.
        WriteIniString("TQBLV.INI", kModellerSection, "Home", home.c_str());
        return home;
    }

    // Counts the log lines that begin with `prefix`. The newline put in front of the text lets the
    // first line match like the others.
    int LogCount(const std::string& prefix) const {
        const std::string text = "\n" + ReadFile(log_);
        int n = 0;
        // The search resumes one character past the newline it found, so the newline ending one
        // match can begin the next: "window\nwindow\n" counts 2 for "window".
        for (std::size_t at = text.find("\n" + prefix); at != std::string::npos;
             at = text.find("\n" + prefix, at + 1)) {
            ++n;
        }
        return n;
    }

    // Polls for at most 200 one-tick waits, because the log is written by another process. More
    // lines than `count` also pass, so tests that need an exact number check LogCount afterwards.
    bool WaitForLog(const std::string& prefix, int count) {
        for (int i = 0; i < 200 && LogCount(prefix) < count; ++i) {
            WaitTicks(nullptr, 1);
        }
        return LogCount(prefix) >= count;
    }

    HWND window_ = nullptr;
    // Set by the test or by InstallModeller; LogCount and WaitForLog read whatever file it names,
    // so it must be set before either is used.
    std::string log_;
};

TEST_F(MainCommandsTest, TheModeButtonsAreOneGroupThatNeverEndsAllUnchecked) {
    EXPECT_EQ(Checked(), "010");  // open, as created
    // The list includes clicks on the button that is already down, such as kNew twice, where an
    // ordinary check box would switch itself off and leave "000".
    const std::pair<int, const char*> clicks[] = {{kOpen, "010"}, {kNew, "100"}, {kNew, "100"}, {kRun, "001"},
                                                  {kOpen, "010"}, {kRun, "001"}, {kRun, "001"}};
    for (const auto& [button, expected] : clicks) {
        ClickButton(button);
        EXPECT_EQ(Checked(), expected) << "after " << button;
    }
}

TEST_F(MainCommandsTest, TheModellerIsStartedOrBroughtForwardAndGetsTheCommandOfTheMode) {
    InstallModeller();
    // Open, not running: started, and the command arrives once its window exists.
    SendMessage(window_, WM_COMMAND, 11011, 0);
    // Looked up once, without polling: the send must not return before the modeller's window
    // exists. Only the log line may come later, so that is waited for.
    HWND sibling = FindWindow(kModellerClass, nullptr);
    ASSERT_NE(sibling, nullptr);
    ASSERT_TRUE(WaitForLog("command 30011 0", 1));

    // Running: each mode brings it forward with its own command; run sends none.
    ClickButton(kNew);
    SendMessage(window_, WM_COMMAND, 11011, 0);
    ASSERT_TRUE(WaitForLog("command 30001 0", 1));
    ClickButton(kRun);
    SendMessage(window_, WM_COMMAND, 11015, 0);
    ClickButton(kOpen);
    SendMessage(window_, WM_COMMAND, 11015, 0);
    ASSERT_TRUE(WaitForLog("command 30012 0", 1));
    // The three are 30011, 30001 and 30012. Waiting for 30012, which was sent after the run mode's
    // turn, gives a stray command from run time to show up as a fourth.
    EXPECT_EQ(LogCount("command"), 3);
    // The same handle means that no second copy was started.
    EXPECT_EQ(FindWindow(kModellerClass, nullptr), sibling);

    // New, not running: started with no command, since it opens on a new model itself.
    PostMessage(sibling, WM_CLOSE, 0, 0);
    // The old window must be gone before the next command, or the modeller would be found running
    // and sent a command instead of being started.
    for (int i = 0; i < 100 && FindWindow(kModellerClass, nullptr) != nullptr; ++i) {
        WaitTicks(nullptr, 1);
    }
    ASSERT_EQ(FindWindow(kModellerClass, nullptr), nullptr);
    ClickButton(kNew);
    SendMessage(window_, WM_COMMAND, 11011, 0);
    // The log is kept across starts, so the second start shows as the second line beginning with
    // "window".
    ASSERT_TRUE(WaitForLog("window", 2));
    EXPECT_NE(FindWindow(kModellerClass, nullptr), nullptr);
    // Leaves time for an unwanted command to reach the log; the total must stay at the earlier
    // three.
    WaitTicks(nullptr, 3);
    EXPECT_EQ(LogCount("command"), 3);
}

// A real modeller shows no window of ours: it is found by its process.
TEST_F(MainCommandsTest, AModellerWithoutOurWindowIsStartedOnceAndFoundRunningByItsProcess) {
    const std::string home = root_ + "/plain";
    ::mkdir(home.c_str(), 0700);
    log_ = root_ + "/plain.log";
    // The script logs its own process id ($$) and then loops, so the process stays alive without
    // opening a window.
    WriteFile(home + "/TQBLV.EXE",
              "#!/bin/sh\necho \"started $$\" >> " + log_ + "\nwhile :; do sleep 1; done\n");
    ::chmod((home + "/TQBLV.EXE").c_str(), 0700);
    WriteIniString("TQBLV.INI", kModellerSection, "Home", home.c_str());

    // Run, then every command again: one copy, and no "Can't start" box (none is answered).
    for (int command : {11014, 11014, 11013, 11012, 11018}) {
        SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(command), 0);
        // The first pass waits for the copy to be up before the next command looks for it; later
        // passes find the line already there.
        ASSERT_TRUE(WaitForLog("started", 1)) << command;
    }
    // A second copy would need a moment to write its line, so the exact count is taken only after
    // a pause.
    WaitTicks(nullptr, 3);
    EXPECT_EQ(LogCount("started"), 1);
    const std::string line = ReadFile(log_);
    // Takes the digits after the first space: "started 4321" gives 4321.
    const pid_t pid = static_cast<pid_t>(std::stol(line.substr(line.find(' ') + 1)));
    // kill() with zero or a negative number signals whole groups of processes, so such a value
    // must never reach it.
    ASSERT_GT(pid, 0);
    const std::string program = home + "/TQBLV.EXE";
    // Kills the process and waits until the program's own lookup no longer finds it, since a
    // command sent sooner could still take it for running.
    auto end = [&](pid_t running) {
        ::kill(running, SIGKILL);
        for (int i = 0; i < 100 && tq::FindProgramProcess(program) != 0; ++i) {
            WaitTicks(nullptr, 1);
        }
        return tq::FindProgramProcess(program) == 0;
    };
    ASSERT_TRUE(end(pid));

    // Once it has ended, the next command starts it again.
    SendMessage(window_, WM_COMMAND, 11014, 0);
    ASSERT_TRUE(WaitForLog("started", 2));
    const std::string again = ReadFile(log_);
    // The last space in the log stands before the newest id: "started 10\nstarted 12\n" gives 12.
    EXPECT_TRUE(end(static_cast<pid_t>(std::stol(again.substr(again.rfind(' ') + 1)))));
    WriteIniString("TQBLV.INI", kModellerSection, "Home", nullptr);
}

TEST_F(MainCommandsTest, AModellerWithoutHomeOrThatCannotStartIsReported) {
    // The answer is queued first because the box is modal: it opens and must be closed inside the
    // SendMessage below.
    automation::AnswerMessageBox("\"Home\" variable is not defined in the section [T-Quorvane Belvanor]",
                                 IDOK);
    SendMessage(window_, WM_COMMAND, 11012, 0);
    // This folder is never created, so the Home lookup succeeds and it is the start that fails.
    WriteIniString("TQBLV.INI", kModellerSection, "Home", (root_ + "/empty").c_str());
    automation::AnswerMessageBox("Can't start the program " + root_ + "/empty/TQBLV.EXE.", IDOK);
    SendMessage(window_, WM_COMMAND, 11012, 0);
    // An answer left over would mean that one of the two boxes never appeared.
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

TEST_F(MainCommandsTest, AnUnsetSqlInterpreterIsChosenOnceAndAFileThatCannotStartIsAskedAgain) {
    const std::string log = root_ + "/sql.log";
    const std::string interpreter = Script("interpreter", "echo started >> " + log);
    const std::string notAProgram = root_ + "/notes.txt";
    WriteFile(notAProgram, "text");
    // These three answers are used in this order by a single menu command: a file that cannot run,
    // the report about it, then the script that can.
    automation::AnswerNextFileDialog(notAProgram);
    automation::AnswerMessageBox("Can't start the program " + notAProgram, IDOK);
    automation::AnswerNextFileDialog(interpreter);
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 11050));
    automation::PumpMessages();
    EXPECT_TRUE(automation::PendingAnswers().empty());
    char stored[256] = {};
    GetAppIniString("SQLInterpreter", stored, sizeof stored, "");
    // Only the choice that started is remembered, not the text file picked first.
    EXPECT_EQ(std::string(stored), interpreter);

    // The next start needs no dialog.
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 11050));
    automation::PumpMessages();
    // Both runs append to the log from processes of their own, so the lines may arrive late. The
    // exact text also rules out a third start.
    for (int i = 0; i < 100 && ReadFile(log) != "started\nstarted\n"; ++i) {
        WaitTicks(nullptr, 1);
    }
    EXPECT_EQ(ReadFile(log), "started\nstarted\n");
}

TEST_F(MainCommandsTest, TheBarsAreHiddenShownAndRememberedFromTheirMenuItems) {
    BOOL visible = FALSE;
    ASSERT_NE(GetFrameToolBar(&visible), nullptr);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 21283));
    automation::PumpMessages();
    GetFrameToolBar(&visible);
    EXPECT_FALSE(visible);
    // The default passed is the opposite of the expected value, here and in the later checks, so
    // an entry that was never written fails the test.
    EXPECT_EQ(GetAppIniBool("ShowToolBar", 1), 0);
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 21284));
    automation::PumpMessages();
    GetFrameStatusBar(&visible);
    EXPECT_FALSE(visible);
    EXPECT_EQ(GetAppIniBool("ShowStatBar", 1), 0);
    // Hiding the status bar must leave the tool bar's own item unchecked.
    EXPECT_FALSE(ItemState(window_, 3, 21283) & MF_CHECKED);
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 21283));
    automation::PumpMessages();
    GetFrameToolBar(&visible);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(ItemState(window_, 3, 21283) & MF_CHECKED);
    EXPECT_EQ(GetAppIniBool("ShowToolBar", 0), 1);
}

TEST_F(MainCommandsTest, HelpIsAskedForItsContextAndRecordedWithoutADisplay) {
    help::ClearRequests();
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 21341));
    automation::PumpMessages();
    // Registered before the menu item is chosen, because the dialog holds control until it is
    // closed: the handler presses Help, then Cancel.
    automation::OnDialogOpen(601, [](HWND dialog) {
        automation::PressButton(dialog, 20008);
        automation::PressButton(dialog, IDCANCEL);
    });
    // Written after the first request, so requests[0] shows the file used without this entry and
    // requests[1] the one it names. The third request ignores it and still names WINHELP.HLP.
    WriteAppIniString("HelpFile", "/opt/help/dict.hlp");
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 11040));
    automation::PumpMessages();
    EXPECT_TRUE(automation::ChooseMenuItem(window_, 21342));
    automation::PumpMessages();
    const auto& requests = help::Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].file, "rezaz.hlp");
    EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_INDEX));
    EXPECT_EQ(requests[1].file, "/opt/help/dict.hlp");
    EXPECT_EQ(requests[1].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(requests[1].data, 20011u);
    EXPECT_EQ(requests[2].file, "WINHELP.HLP");
}

TEST_F(MainCommandsTest, TheUpdateQuestionsHelpButtonOpensTheProgramsHelpAtItsContext) {
    help::ClearRequests();
    automation::OnDialogOpen(628, [](HWND dialog) {
        automation::PressButton(dialog, 20008);
        automation::PressButton(dialog, IDCANCEL);
    });
    RunContext run{};
    // The question is called directly, without a menu command. Its result is IDCANCEL because the
    // handler above cancels the dialog after pressing Help.
    EXPECT_EQ(AskUpdateWithAll(window_, &run, IDS_HELP_FILE, nullptr, nullptr), IDCANCEL);
    const auto& requests = help::Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(requests[0].data, 20000u);
}

TEST_F(MainCommandsTest, TheProjectModelAndSubmodelListsAskForAConnectionFirst) {
    int asked = 0;
    for (UINT command : {11043u, 11044u, 11045u}) {
        // A handler is registered for each command, and the final count of 3 needs the connection
        // dialog to open once per command. Cancelling leaves the program unconnected for the next
        // one.
        automation::OnDialogOpen(601, [&asked](HWND dialog) {
            ++asked;
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_TRUE(automation::ChooseMenuItem(window_, command));
        automation::PumpMessages();
    }
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace tq::test

namespace tq::test {
namespace {

TEST_F(MainCommandsTest, TheProgramEditsTheConsolidationOptionsAndShowsObjectDifferences) {
    // The update question's Display shows the object's differences.
    EXPECT_EQ(GetObjectDisplayHandler(), DisplayObjectDifferences);

    // The checks inside the handler run only if the dialog opens; without this flag a dialog that
    // never appeared would pass.
    bool opened = false;
    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [&](HWND dialog) {
        opened = true;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_OPT_SELECT_ALL)));
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_TRUE(automation::ChooseMenuItem(window_, IDM_CONSOLIDATION_OPTIONS));
    automation::PumpMessages();
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace tq::test
