/*
 * Drives the log window through its public calls and its buttons, and checks the text in its edit
 * control, its place in the window stack, and what reaches files, the clipboard and the printer. A
 * test mostly appends lines with AppendToMessagesWindow, which opens the window when there is
 * none, then finds the dialog with GetMessagesDialog and reads the text back with Log(). The
 * dialog, the text kept between openings and the capacity belong to the module and not to a test,
 * so the fixture puts them back around each one. Button tests press first and pump messages where
 * a closing or restacking must be finished before they look.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/messages/messages_window.h"
#include "foundation/text_printing.h"
#include "platform/user/dialog_automation.h"
#include "resources/messages_window_ids.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class MessagesWindowTest : public UserTest {
protected:
    void SetUp() override {
        // The base fixture goes up first and comes down last, so the window calls of this class
        // run while it is in place.
        UserTest::SetUp();
        automation::ClearCommonDialogAnswers();
        ClearMessagesWindow();
    }
    void TearDown() override {
        // Closing alone is not enough: text kept by an earlier OK survives a closed window, and
        // the clear after it is what makes the next opening empty.
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        // Two tests lower the capacity to 4096 and 65536 bytes. Without going back to 4 MiB here,
        // the tests after them would see their lines trimmed.
        SetMessagesCapacity(4u * 1024u * 1024u);
        automation::ClearCommonDialogAnswers();
        UserTest::TearDown();
    }
    // Looked up at each call and not stored, because several tests close the window and open
    // another, which has a new edit control.
    static HWND Edit() { return GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT); }
    static std::string Log() {
        HWND edit = Edit();
        // The length leaves out the terminating null while the count given to GetWindowText
        // includes it, hence the + 1. For "Done" the string has 4 characters and the call gets 5;
        // the null lands on the string's own terminator.
        std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
        GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
        return text;
    }
    static std::string ReadFile(const std::string& path) {
        // Binary mode brings CR LF pairs through unchanged, which the save tests compare byte for
        // byte. A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(MessagesWindowTest, NullTextOnlyOpensAndTwoTextsMakeTwoLines) {
    HWND owner = MakeTop("Owner");
    EXPECT_TRUE(AppendToMessagesWindow(owner, nullptr));
    ASSERT_NE(GetMessagesDialog(), nullptr);
    EXPECT_EQ(Log(), "");
    char caption[32] = {};
    GetWindowText(GetMessagesDialog(), caption, sizeof caption);
    EXPECT_STREQ(caption, " Messages ");

    EXPECT_TRUE(AppendToMessagesWindow(owner, "Consolidating model 'Sales'"));
    EXPECT_TRUE(AppendToMessagesWindow(owner, "Done"));
    // The line break goes between lines and not after the last one, so two texts count as 2 lines;
    // a trailing break would make the edit control report 3.
    EXPECT_EQ(Log(), "Consolidating model 'Sales'\r\nDone");
    EXPECT_EQ(SendMessage(Edit(), EM_GETLINECOUNT, 0, 0), 2);

    // A second open leaves the window as it is.
    HWND first = GetMessagesDialog();
    EXPECT_TRUE(OpenMessagesWindow(owner));
    EXPECT_EQ(GetMessagesDialog(), first);
    // Null is refused here although the window is open, while AppendToMessagesWindow takes null as
    // a request to open only.
    EXPECT_FALSE(AppendTextToMessagesEdit(nullptr));
    EXPECT_TRUE(failures.empty());
}

// A line opens the window under the window the person works in, which keeps the activation;
// the command that shows the log activates it.
TEST_F(MessagesWindowTest, ALineOpensTheWindowWithoutActivatingIt) {
    HWND owner = MakeTop("Owner");
    HWND progress = MakeTop("Progress");
    // Covers an active window that is not the log's owner, then the owner itself. The close at the
    // end of the body makes each pass start with no log, so each time it is the line that opens
    // it.
    for (HWND active : {progress, owner}) {
        SetActiveWindow(active);
        EXPECT_TRUE(AppendToMessagesWindow(owner, "Consolidating model 'Sales'"));
        ASSERT_NE(GetMessagesDialog(), nullptr);
        EXPECT_TRUE(IsWindowVisible(GetMessagesDialog()));
        EXPECT_EQ(GetActiveWindow(), active);
        CloseMessagesWindow(false);
    }
    SetActiveWindow(progress);
    EXPECT_TRUE(AppendMessageIdToMessagesWindow(owner, IDS_MESSAGES_TRIMMED));
    EXPECT_EQ(GetActiveWindow(), progress);
    EXPECT_EQ(GetWindow(progress, GW_HWNDNEXT), GetMessagesDialog()) << "the log lies just under it";
    CloseMessagesWindow(false);
    EXPECT_TRUE(OpenMessagesWindow(owner));
    EXPECT_EQ(GetActiveWindow(), GetMessagesDialog());
}

// A line written while a dialog over another dialog waits on the person (Print in a description
// editor over a list) shows the log under that dialog and above the windows under it, the list
// among them; the dialog keeps the activation. The log the main window owns stays its own.
TEST_F(MessagesWindowTest, ALineShowsTheLogUnderTheDialogThePersonWorksIn) {
    constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // With the log open, it starts out behind both dialogs and the line has to raise it; with the
    // log closed, the line has to create it in the right place at once.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "the log open behind" : "the log closed");
        HWND main = MakeTop("Main");
        if (open) {
            AppendToMessagesWindow(main, "Dictionary installed");
        }
        HWND list = MakeTop("Projects List", kDialogStyle, main);
        HWND editor = MakeTop("Description", kDialogStyle, list);
        // Activating the two in turn stacks the editor directly over the list, the order that the
        // neighbour checks below depend on.
        SetActiveWindow(list);
        SetActiveWindow(editor);
        EXPECT_TRUE(AppendToMessagesWindow(main, "The printed document is the file /home/ada/Library.pdf"));
        HWND log = GetMessagesDialog();
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(GetWindow(log, GW_OWNER), main);
        EXPECT_EQ(GetActiveWindow(), editor);
        EXPECT_EQ(GetWindow(editor, GW_HWNDNEXT), log) << "the log lies just under the editor";
        EXPECT_EQ(GetWindow(log, GW_HWNDNEXT), list) << "and above the list";
        // Where neither covers it: the list comes to the front again as the editor closes.
        RECT logRect{}, editorRect{}, listRect{}, common{};
        GetWindowRect(log, &logRect);
        GetWindowRect(editor, &editorRect);
        GetWindowRect(list, &listRect);
        // IntersectRect returns FALSE when the rectangles share no area; the common rectangle is
        // only its output and is not read.
        EXPECT_FALSE(IntersectRect(&common, &logRect, &editorRect)) << "clear of the editor";
        EXPECT_FALSE(IntersectRect(&common, &logRect, &listRect)) << "clear of the list";
        // The next lines leave it there.
        EXPECT_TRUE(AppendToMessagesWindow(main, "2 warnings"));
        EXPECT_EQ(GetWindow(editor, GW_HWNDNEXT), log);
        CloseMessagesWindow(false);
        // Destroying a window also destroys the windows it owns: the list goes with the main
        // window and the editor with the list, so the second pass builds all of them anew.
        DestroyWindow(main);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessagesWindowTest, TextIsLoggedLiterallyAndStringIdsExpand) {
    // The percent signs would change if the text were expanded or used as a format string, so
    // getting them back unchanged shows that neither happens.
    AppendToMessagesWindow(nullptr, "Table %NAME% has 100% of its rows");
    EXPECT_TRUE(AppendMessageIdToMessagesWindow(nullptr, IDS_MESSAGES_TRIMMED));
    EXPECT_TRUE(AppendStringIdToMessagesEdit(99999));  // a missing string is skipped
    // Id 0 is refused, unlike an id that merely has no string, which succeeds and adds nothing.
    EXPECT_FALSE(AppendStringIdToMessagesEdit(0));
    EXPECT_EQ(
        Log(),
        "Table %NAME% has 100% of its rows\r\n(The oldest lines were removed to make room for new ones.)");
}

TEST_F(MessagesWindowTest, AppendsGoToTheEndWhereverTheUserLeftTheCaret) {
    AppendToMessagesWindow(nullptr, "one");
    AppendToMessagesWindow(nullptr, "two");
    // The selection covers the "n" of "one". An append that just replaced the selection would cut
    // into that line, so the caret must first be moved to the end.
    SendMessage(Edit(), EM_SETSEL, 1, 2);  // the user selected part of the first line
    AppendToMessagesWindow(nullptr, "three\r\nfour");
    EXPECT_EQ(Log(), "one\r\ntwo\r\nthree\r\nfour");
    DWORD start = 0, end = 0;
    SendMessage(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The caret ends after the last character with nothing selected: 3 + 2 + 3 + 2 + 5 + 2 + 4 =
    // 21 characters, so both start and end are 21.
    EXPECT_EQ(end, Log().size());
    EXPECT_EQ(start, end);
}

TEST_F(MessagesWindowTest, ThousandsOfLinesKeepTheirOrderAndTheEndIsShown) {
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "Line " + std::to_string(i);
        AppendToMessagesWindow(nullptr, line.c_str());
        expected += (i == 0 ? "" : "\r\n") + line;
    }
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(SendMessage(Edit(), EM_GETLINECOUNT, 0, 0), 5000);
    // Line indexes run from 0 to 4999. A first visible line above 4900 means the view followed the
    // appends, with room left for however many lines the window shows at once.
    EXPECT_GT(SendMessage(Edit(), EM_GETFIRSTVISIBLELINE, 0, 0), 4900);
}

TEST_F(MessagesWindowTest, OkKeepsTheTextForTheNextOpeningAndCancelDoesNot) {
    AppendToMessagesWindow(nullptr, "kept");
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_OK);
    automation::PumpMessages();
    EXPECT_EQ(GetMessagesDialog(), nullptr);
    EXPECT_STREQ(KeptMessagesText(), "kept");

    OpenMessagesWindow(nullptr);
    EXPECT_EQ(Log(), "kept");
    // This line joins the text brought back by the opening. Cancel drops what was added since then
    // but leaves the earlier kept text, so the next opening shows "kept" alone.
    AppendToMessagesWindow(nullptr, "cancelled");
    automation::PressButton(GetMessagesDialog(), IDCANCEL);
    automation::PumpMessages();
    EXPECT_EQ(GetMessagesDialog(), nullptr);

    OpenMessagesWindow(nullptr);
    EXPECT_EQ(Log(), "kept");
    EXPECT_TRUE(CloseMessagesWindow(false));
    // No window is left after the call before, so there is nothing to close and the result is
    // false even when asked to keep the text.
    EXPECT_FALSE(CloseMessagesWindow(true));

    ClearMessagesWindow();  // while closed: the next opening is empty
    OpenMessagesWindow(nullptr);
    EXPECT_EQ(Log(), "");
}

TEST_F(MessagesWindowTest, EraseEmptiesTheLog) {
    AppendToMessagesWindow(nullptr, "a");
    AppendToMessagesWindow(nullptr, "b");
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_ERASE);
    automation::PumpMessages();
    EXPECT_EQ(Log(), "");
    // The first line after an erase gets no leading line break: the log is "c", not a break
    // followed by "c".
    AppendToMessagesWindow(nullptr, "c");
    EXPECT_EQ(Log(), "c");
}

TEST_F(MessagesWindowTest, CopyAndPasteGoThroughTheClipboard) {
    AppendToMessagesWindow(nullptr, "alpha");
    // The range 0 to -1 selects everything. The caret then goes to 5, behind "alpha", so that the
    // paste adds a second copy and does not replace the first; cutting 0 to 5 removes one copy
    // again.
    SendMessage(Edit(), EM_SETSEL, 0, -1);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_COPY);
    SendMessage(Edit(), EM_SETSEL, 5, 5);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_PASTE);
    EXPECT_EQ(Log(), "alphaalpha");
    SendMessage(Edit(), EM_SETSEL, 0, 5);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_CUT);
    EXPECT_EQ(Log(), "alpha");
}

TEST_F(MessagesWindowTest, AWindowDestroyedWithItsOwnerIsForgotten) {
    HWND owner = MakeTop("Owner");
    AppendToMessagesWindow(owner, "first");
    HWND first = GetMessagesDialog();
    ASSERT_NE(first, nullptr);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(first));
    // Nobody closed the log through its own call here, so the module must drop its handle when the
    // window dies. A stale one would make later appends go to a dead window.
    EXPECT_EQ(GetMessagesDialog(), nullptr);
    // This call writes only into an open window and does not open one, so the text is refused;
    // AppendToMessagesWindow below does open one.
    EXPECT_FALSE(AppendTextToMessagesEdit("lost?"));
    // The next writer opens a new window.
    EXPECT_TRUE(AppendToMessagesWindow(nullptr, "second"));
    EXPECT_EQ(Log(), "second");
}

// A dialog that writes its lines and then closes (the installation's) leaves the log open with
// them: the log belongs to the window that dialog belongs to.
TEST_F(MessagesWindowTest, TheLogOutlivesTheDialogThatWroteIntoIt) {
    HWND main = MakeTop("Main");
    HWND dialog = MakeTop("Installation", WS_POPUP | WS_CAPTION | WS_VISIBLE, main);
    // Two levels of ownership lie between this window and the main one, so taking only the
    // writer's direct owner would tie the log to the installation dialog.
    HWND nested = MakeTop("Administrator", WS_POPUP | WS_CAPTION | WS_VISIBLE, dialog);
    EXPECT_TRUE(AppendToMessagesWindow(nested, "Adding the table OBJT"));
    EXPECT_TRUE(AppendToMessagesWindow(dialog, "Installation of the dictionary completed."));
    HWND log = GetMessagesDialog();
    ASSERT_NE(log, nullptr);
    // If the dialog owned the log, destroying the dialog would take the log with it.
    EXPECT_EQ(GetWindow(log, GW_OWNER), main);
    DestroyWindow(dialog);
    EXPECT_EQ(GetMessagesDialog(), log);
    EXPECT_TRUE(IsWindowVisible(log));
    EXPECT_EQ(Log(), "Adding the table OBJT\r\nInstallation of the dictionary completed.");
}

// While a run goes on, the log activated (a click, a window manager) keeps the activation and
// goes back under the shown windows that take input, once the activation is over; the disabled
// main window stays under it. Outside that mode it comes to the top as any window does.
TEST_F(MessagesWindowTest, WhileKeptUnderAnActivatedLogGoesBackUnderTheWindowsThatTakeInput) {
    HWND main = MakeTop("Main");
    HWND progress = MakeTop("Progress", WS_POPUP | WS_CAPTION | WS_VISIBLE, main);
    AppendToMessagesWindow(main, "Consolidating");
    HWND log = GetMessagesDialog();
    ASSERT_NE(log, nullptr);
    // Walks down the window stack from the upper window and reports whether the lower one is met
    // before the bottom; other windows may lie between them.
    auto below = [](HWND upper, HWND lower) {
        for (HWND w = GetWindow(upper, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == lower) {
                return true;
            }
        }
        return false;
    };
    EnableWindow(main, FALSE);
    // The call returns the setting it replaces: false here, and true when the mode is switched off
    // at the end.
    const bool former = KeepMessagesWindowUnderOthers(true);
    EXPECT_FALSE(former);
    HWND question = MakeTop("Question", WS_POPUP | WS_CAPTION | WS_VISIBLE, main);
    for (HWND other : {question, progress}) {
        SCOPED_TRACE(other == question ? "a question" : "the progress box");
        SetActiveWindow(other);
        // The count runs on across activations, so only the difference is compared.
        const unsigned activations = MessagesWindowActivations();
        SetActiveWindow(log);
        EXPECT_EQ(MessagesWindowActivations(), activations + 1);
        // The activation is counted at once, but the log moves down only after it is over, so
        // messages must be pumped before the stack is checked.
        automation::PumpMessages();
        EXPECT_EQ(GetActiveWindow(), log);
        // The question is destroyed at the end of the first pass. The second pass then checks the
        // order against the progress box alone.
        EXPECT_TRUE(!IsWindow(question) || below(question, log));
        EXPECT_TRUE(below(progress, log));
        EXPECT_TRUE(below(log, main));
        DestroyWindow(question);
    }
    EXPECT_TRUE(KeepMessagesWindowUnderOthers(false));
    // Brings the progress box to the front first, so that the log has to rise over it to pass the
    // check.
    SetActiveWindow(progress);
    SetActiveWindow(log);
    automation::PumpMessages();
    EXPECT_TRUE(below(log, progress));
    EnableWindow(main, TRUE);
}

TEST_F(MessagesWindowTest, AFullLogDropsItsOldestLinesAndSaysSo) {
    // A line such as "SQL error 0: no such table" takes 26 characters plus 2 for the break. A
    // thousand of them come to nearly 30,000, so the log has to trim again and again, and the
    // limit must hold after each append.
    SetMessagesCapacity(4096);
    std::string last;
    for (int i = 0; i < 1000; ++i) {
        last = "SQL error " + std::to_string(i) + ": no such table";
        AppendToMessagesWindow(nullptr, last.c_str());
        ASSERT_LE(Log().size(), 4096u);
    }
    const std::string log = Log();
    const std::string notice = "(The oldest lines were removed to make room for new ones.)";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(log.rfind(notice, 0), 0u);
    EXPECT_EQ(log.find(notice, 1), std::string::npos);  // said once only
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    // Whole lines only, still in order.
    std::istringstream lines(log.substr(notice.size() + 2));
    std::string line;
    // A negative value means that no line was read yet. How many lines a trim drops is left open,
    // so the first surviving number is taken as it is and each later one must be one higher.
    int previous = -1;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.rfind("SQL error ", 0), 0u) << line;
        // Skips the 10 characters of "SQL error "; the conversion stops at the colon, so a
        // carriage return left by getline does no harm.
        const int n = std::stoi(line.substr(10));
        EXPECT_EQ(n, previous < 0 ? n : previous + 1);
        previous = n;
    }
    EXPECT_EQ(previous, 999);

    // The saved file holds everything the window holds.
    const std::string path = MakeScratchDir() + "/full.txt";
    EXPECT_EQ(SaveMessagesToFile(path.c_str()), 1);
    // The log has no break after its last line and the file does, so the file is exactly two bytes
    // longer.
    EXPECT_EQ(ReadFile(path), log + "\r\n");
}

// Lines longer than the stretch a trim first looks at for a line's end still go whole.
TEST_F(MessagesWindowTest, AFullLogOfLongLinesDropsWholeLines) {
    // The 40 lines run to about 400,000 characters against a limit of 65,536, so only a few of the
    // last ones fit and a single trim has to drop thousands of characters.
    SetMessagesCapacity(64 * 1024);
    for (int i = 0; i < 40; ++i) {
        const std::string line = "line " + std::to_string(i) + " " + std::string(9000 + 1000 * (i % 3), 'x');
        AppendToMessagesWindow(nullptr, line.c_str());
        ASSERT_LE(Log().size(), 64u * 1024u);
    }
    const std::string log = Log();
    const std::string notice = "(The oldest lines were removed to make room for new ones.)";
    ASSERT_EQ(log.rfind(notice + "\r\n", 0), 0u);
    EXPECT_EQ(log.find(notice, 1), std::string::npos);
    std::istringstream lines(log.substr(notice.size() + 2));
    std::string line;
    int previous = -1;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.rfind("line ", 0), 0u);
        const int n = std::stoi(line.substr(5));
        // getline splits at the line feed and leaves the carriage return on each line but the
        // last. The prefix check above has already ruled out an empty line, on which back() would
        // be undefined.
        const std::size_t length = line.size() - (line.back() == '\r' ? 1 : 0);
        // "line " and the blank after the number make 6. For n = 7 the length is 6 + 1 + 9000 +
        // 1000 = 10007; a shorter line would show that a trim cut into it.
        EXPECT_EQ(length, 6 + std::to_string(n).size() + 9000 + 1000 * (n % 3)) << n;
        EXPECT_EQ(n, previous < 0 ? n : previous + 1);
        previous = n;
    }
    EXPECT_EQ(previous, 39);
}

TEST_F(MessagesWindowTest, SaveWritesCrLfLinesToTheChosenFile) {
    const std::string path = MakeScratchDir() + "/run.txt";
    OpenMessagesWindow(nullptr);
    // An empty log asks for no file.
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_SAVE);
    EXPECT_TRUE(automation::Prompts().empty());

    AppendToMessagesWindow(nullptr, "Model 'Sales' consolidated");
    AppendToMessagesWindow(nullptr, "2 warnings");
    // The answer must be waiting before the press, because the press is what brings up the file
    // dialog.
    automation::AnswerNextFileDialog(path);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_SAVE);
    EXPECT_EQ(ReadFile(path), "Model 'Sales' consolidated\r\n2 warnings\r\n");
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessagesWindowTest, ASavedLogReadsBackAsUtf8) {
    // The program's text is single-byte; a person's editor reads the file as UTF-8.
    const std::string dir = MakeScratchDir();
    // The literal is split after \xE9 because a hex escape takes in each hex digit that follows,
    // and the "d" of "diath" is one. The expected text below is split for the same reason.
    AppendToMessagesWindow(nullptr,
                           "Mod\xE8le 'M\xE9"
                           "diath\xE8que' \x96 5 \x80");
    // The text is read as Windows-1252, not Latin-1: 0x96 is an en dash and 0x80 the euro sign,
    // and each becomes three bytes in UTF-8, while the accented letters become two.
    const std::string utf8 =
        "Mod\xC3\xA8le 'M\xC3\xA9"
        "diath\xC3\xA8que' \xE2\x80\x93 5 \xE2\x82\xAC\r\n";
    automation::AnswerNextFileDialog(dir + "/saved.txt");
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_SAVE);
    EXPECT_EQ(ReadFile(dir + "/saved.txt"), utf8);
    EXPECT_EQ(SaveMessagesToFile((dir + "/direct.txt").c_str()), 1);
    EXPECT_EQ(ReadFile(dir + "/direct.txt"), utf8);
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessagesWindowTest, PrintWithAnEmptyLogDoesNothing) {
    // Printing itself is tested with the printer, in tests/printing.
    OpenMessagesWindow(nullptr);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_PRINT);
    EXPECT_TRUE(automation::Prompts().empty());
    EXPECT_TRUE(failures.empty());
}

// Holds one call to the printer. The text is copied so that it can be compared after the call is
// over, and of the title only its presence is noted.
struct PrintedText {
    HWND window;
    std::string text;
    bool titled;
    int wrap;
};
// Global because the printer is installed as a plain function, which has no captured state to
// record into.
std::vector<PrintedText> g_printed;

bool RecordPrint(HWND window, LPCSTR text, LPCSTR title, int wrap) {
    g_printed.push_back({window, text, title != nullptr, wrap});
    return true;
}

TEST_F(MessagesWindowTest, PrintHandsTheLogToTheInstalledPrinterAndWithoutOneDoesNothing) {
    // Records from an earlier run of this test in the same process would break the count of one.
    g_printed.clear();
    AppendToMessagesWindow(nullptr, "Model 'Sales' consolidated");
    AppendToMessagesWindow(nullptr, "2 warnings");
    SetTextDocumentPrinter(RecordPrint);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_PRINT);
    // Removing the printer before the second press makes that press the case without one: the
    // count stays at 1. It also leaves no printer behind for later tests.
    SetTextDocumentPrinter(nullptr);
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_PRINT);
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0].window, GetMessagesDialog());
    EXPECT_EQ(g_printed[0].text, "Model 'Sales' consolidated\r\n2 warnings");
    EXPECT_FALSE(g_printed[0].titled);  // the caption titles it
    EXPECT_EQ(g_printed[0].wrap, 0);    // lines print as shown
    EXPECT_TRUE(failures.empty());
}

TEST_F(MessagesWindowTest, ResizingKeepsButtonsRightAndTheEditFillsTheRest) {
    OpenMessagesWindow(nullptr);
    HWND dialog = GetMessagesDialog();
    MINMAXINFO limits{};
    SendMessage(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 360);
    EXPECT_EQ(limits.ptMinTrackSize.y, 180);

    // The zero position is ignored because of SWP_NOMOVE; only the size changes.
    SetWindowPos(dialog, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT client, ok, edit;
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, IDC_MESSAGES_OK), &ok);
    GetWindowRect(Edit(), &edit);
    // Window rectangles are in screen coordinates. Each is converted as two points, its corners,
    // to compare with the client rectangle.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&edit), 2);
    // Turns a margin of 2 dialog units into pixels. The two directions scale differently with the
    // dialog font, so left serves the right-hand margins and top the bottom one.
    RECT units{2, 2, 0, 0};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(client.right - ok.right, units.left);
    EXPECT_EQ(client.right - edit.right, units.left);
    EXPECT_EQ(client.bottom - edit.bottom, units.top);
}

}  // namespace
}  // namespace tq::test
