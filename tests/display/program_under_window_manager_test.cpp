// The running program under a real X window manager (openbox), which frames, places, stacks
// and focuses its windows itself: the main window reopens where it was closed, frame and all,
// start after start, and a second start shows it again when the person minimised it. During a
// run the window the run waits on (its question, else the progress box) lies above the Messages
// window, whatever the person clicks; the log keeps the keys only when the person clicked it,
// and a wait for another user is told where the person looks.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "dictionary_db/odbc_api.h"
#include "foundation/messages/messages_window.h"
#include "foundation/other_user_wait.h"
#include "foundation/string_resources.h"
#include "foundation/template_variables.h"
#include "platform/user/message_box.h"
#include "repository/run_progress.h"
#include "resources/messages_window_ids.h"
#include "resources/repository_ids.h"
#include "resources/run_dialogs_ids.h"
#include "shell/embedded_dictionary.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/support/spawned_program.h"
// Last: they bring Xlib's macros.
#include "tests/display/program_on_display.h"
#include "tests/display/window_manager_process.h"

namespace tq::test {
namespace {

class ProgramUnderWindowManager : public UnderWindowManager<ProgramOnDisplay> {
protected:
    // The X window that the manager put around the main window's (its child of the root).
    ::Window FrameOf(::Window client) {
        ::Window w = client;
        for (;;) {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(peer_, w, &root, &parent, &children, &count) == 0) {
                return 0;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root) {
                return w;
            }
            w = parent;
        }
    }

    POINT ScreenPlace(::Window w) {
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(peer_, w, DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
        return POINT{x, y};
    }

    // Where the main window lies once the manager has framed and placed it: its frame's
    // place, its client area's, and the rectangle the program sees.
    struct Placement {
        POINT frame{};
        POINT client{};
        RECT rect{};
        bool operator==(const Placement& o) const {
            return frame.x == o.frame.x && frame.y == o.frame.y && client.x == o.client.x &&
                   client.y == o.client.y && EqualRect(&rect, &o.rect);
        }
    };
    Placement Placed() {
        EXPECT_TRUE(PumpUntil("the window manager to frame the main window", [&] {
            return Viewable(window_) && FrameOf(XWindow(window_)) != XWindow(window_);
        }));
        Settle();
        Settle();
        Placement p;
        p.frame = ScreenPlace(FrameOf(XWindow(window_)));
        p.client = ScreenPlace(XWindow(window_));
        GetWindowRect(window_, &p.rect);
        return p;
    }

    void Exit() {
        ASSERT_TRUE(automation::ChooseMenuItem(window_, IDM_EXIT));
        EXPECT_EQ(RunMessageLoop(), 0);
        SetApplicationRunning(0);
        window_ = nullptr;
    }
    void StartAgain() {
        ASSERT_EQ(StartApplicationInstance(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 1);
        ASSERT_EQ(AppInitInstance(nullptr, nullptr), 1);
        window_ = GetMainWindow();
        ASSERT_NE(window_, nullptr);
        SetApplicationRunning(1);
        UpdateWindow(window_);
    }

    // Whether `upper`'s frame lies above `lower`'s in the manager's stacking.
    bool LiesAbove(HWND upper, HWND lower) {
        const ::Window u = FrameOf(XWindow(upper)), l = FrameOf(XWindow(lower));
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int ui = -1, li = -1;
        if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count; ++i) {
                ui = children[i] == u ? static_cast<int>(i) : ui;
                li = children[i] == l ? static_cast<int>(i) : li;
            }
            XFree(children);
        }
        return ui >= 0 && li >= 0 && ui > li;
    }
    // The Messages window open and active, as a person who turned to it since the installation
    // finds it, holding `text` too; null when it never shows so.
    HWND OpenTheLog(const char* text) {
        Choose(IDM_MESSAGES);
        HWND messages = GetMessagesDialog();
        if (messages == nullptr) {
            return nullptr;
        }
        SetActiveWindow(messages);
        if (*text != 0) {
            AppendTextToMessagesEdit(text);
        }
        if (!PumpUntil("the Messages window to show and be active",
                       [&] { return Viewable(messages) && GetActiveWindow() == messages; })) {
            return nullptr;
        }
        Settle();
        return messages;
    }
    // Every dialog and question of a consolidation of `file` into a new project answered.
    static void AnswerAConsolidationIntoANewProject(const std::string& file) {
        automation::AnswerNextFileDialog(file);
        automation::OnDialogOpen(IDD_CONSOLIDATION,
                                 [](HWND dialog) { automation::PressButton(dialog, IDOK); });
        automation::AnswerMessageBox("create the project", IDYES);
        automation::AnswerMessageBox("commit the consolidation", IDYES);
        automation::AnswerMessageBox("update the consolidated file", IDYES);
        automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    }

    // Holds the run at its pumps while `held()` is true: it goes on pumping its queue as between
    // two objects, so that the screen stays alive, the script plays and the progress box keeps its
    // place, but it takes no next object, and what the test looks at is still there.
    void HoldRunWhile(std::function<bool()> held) {
        runHeld_ = false;
        test_hooks::OnRunPump([this, held = std::move(held)] {
            if (runHeld_) {
                return;  // the run's own pump, turned by the hold
            }
            runHeld_ = true;
            while (held()) {
                PumpRunMessages();
                poll(nullptr, 0, 5);
            }
            runHeld_ = false;
        });
    }
    bool RunHeld() const { return runHeld_; }
    bool runHeld_ = false;

    // Clicks the centre of a window with the person's pointer.
    void ClickCentre(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        PointAt(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click();
    }

    // The program started again as a user starts it, beside the copy running in this test; its
    // standard error goes to `err`. The process id, or -1.
    static pid_t StartSecondCopy(const std::string& err) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("ASAN_OPTIONS=")) {
                env.push_back(entry);
            }
        }
        env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        return SpawnProgram(TQ_PROGRAM, env, err);
    }

    // The X state the window manager keeps of a window (WM_STATE): 1 normal, 3 iconic.
    long ManagerState(HWND top) {
        const Atom wmState = XInternAtom(peer_, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long state = -1;
        if (XGetWindowProperty(peer_, XWindow(top), wmState, 0, 2, False, wmState, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            state = format == 32 && count >= 1 ? reinterpret_cast<long*>(data)[0] : -1;
            XFree(data);
        }
        return state;
    }

    // A shown message box of the program whose text holds `part`, or null.
    static HWND BoxSaying(const std::string& part) {
        for (HWND box = FindWindowEx(nullptr, nullptr, kMessageBoxClass, nullptr); box != nullptr;
             box = FindWindowEx(nullptr, box, kMessageBoxClass, nullptr)) {
            char text[512] = {};
            GetWindowText(FindWindowEx(box, nullptr, "STATIC", nullptr), text, sizeof text);
            if (IsWindowVisible(box) && std::string(text).find(part) != std::string::npos) {
                return box;
            }
        }
        return nullptr;
    }

    // Clicks the log where none of the windows named covers it; false when they cover it all.
    bool ClickIntoLog(HWND messages, std::initializer_list<HWND> above) {
        HWND edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
        RECT r{};
        GetClientRect(edit, &r);
        for (int y = r.bottom - 8; y > 8; y -= 8) {
            for (int x = 8; x < r.right - 8; x += 8) {
                POINT screen{x, y};
                ClientToScreen(edit, &screen);
                bool covered = false;
                for (HWND w : above) {
                    RECT o{};
                    covered = covered || (w != nullptr && IsWindowVisible(w) && GetWindowRect(w, &o) &&
                                          PtInRect(&o, screen));
                }
                if (!covered) {
                    PointAt(edit, x, y);
                    Click();
                    return true;
                }
            }
        }
        return false;
    }
};

std::string Text(const POINT& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string Text(HWND control) {
    char text[512] = {};
    GetWindowText(control, text, sizeof text);
    return text;
}

TEST_F(ProgramUnderWindowManager, FiveStartsAndExitsLeaveTheMainWindowWhereItWas) {
    const Placement first = Placed();
    for (int start = 2; start <= 6; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Exit();
        StartAgain();
        ASSERT_NE(window_, nullptr);
        const Placement now = Placed();
        EXPECT_TRUE(now == first) << "frame " << Text(now.frame) << " instead of " << Text(first.frame)
                                  << ", client " << Text(now.client) << " instead of " << Text(first.client);
    }
}

// The person minimises the main window through the window manager, then starts the program
// again: the running copy is shown again and brought to the front, and the second start says so.
TEST_F(ProgramUnderWindowManager, ASecondStartRestoresTheCopyTheUserMinimised) {
    Placed();
    XIconifyWindow(peer_, XWindow(window_), DefaultScreen(peer_));
    XFlush(peer_);
    ASSERT_TRUE(PumpUntil("the window manager to iconify the main window", [&] {
        return IsIconic(window_) && !Viewable(window_) && ManagerState(window_) == 3;
    }));

    const std::string err = root_ + "/second.err";
    const pid_t second = StartSecondCopy(err);
    ASSERT_GT(second, 0);
    int status = -1;
    // The copy here answers the second start's calls while it pumps.
    if (!PumpUntil(
            "the second start to end", [&] { return waitpid(second, &status, WNOHANG) == second; }, 20000)) {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(PumpUntil("the main window to be shown again",
                          [&] { return Viewable(window_) && ManagerState(window_) == 1; }))
        << "WM_STATE " << ManagerState(window_);
    EXPECT_FALSE(IsIconic(window_));
    EXPECT_TRUE(PumpUntil("the main window to be the one the keyboard reaches",
                          [&] { return XFocus() == XWindow(window_) && GetActiveWindow() == window_; }));
    // The copy here holds the one-copy lock, on the display this test opened.
    EXPECT_EQ(ReadFile(err), "tqdict: a copy of this program is already running (process " +
                                 std::to_string(getpid()) + ", display " + std::getenv("DISPLAY") +
                                 "); it was restored and brought to the front there\n");
}

// The person reads the log while a run goes on: the window the run waits on (its question, else
// the progress box with Cancel) lies above the log whatever the person clicks, and a log the
// person clicked keeps the keyboard while the progress box stays in sight above it.
TEST_F(ProgramUnderWindowManager, TheWindowARunWaitsOnLiesAboveTheLogAndAClickedLogKeepsTheKeys) {
    const std::string file = root_ + "/loans.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(file, 80, "Loans", "LOANS"));
    HWND messages = OpenTheLog("The log of an earlier run\r\nwith a second line");
    ASSERT_NE(messages, nullptr);

    automation::SetStrict(false);  // the person answers the project and commit questions
    // The person turns to the main window for its menu, which the window manager raises with
    // the windows it owns.
    RECT main{};
    GetClientRect(window_, &main);
    PointAt(window_, main.right - 10, main.bottom - 30);
    Click();
    ASSERT_TRUE(
        PumpUntil("the click to activate the main window", [&] { return GetActiveWindow() == window_; }));
    Settle();
    automation::AnswerNextFileDialog(file);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::AnswerMessageBox("update the consolidated file", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);

    // What the person sees at one moment of the run.
    struct Sight {
        bool waitedOnAboveLog = false;  // the question, else the progress box
        bool progressAboveLog = false;
    };
    auto look = [&](Sight& sight, HWND waitedOn) {
        Settle();
        sight.waitedOnAboveLog = LiesAbove(waitedOn, messages);
        sight.progressAboveLog = LiesAbove(GetProgressDialog(), messages);
    };
    HWND question = nullptr;
    auto questionSaying = [&](const char* part) {
        return [&, part] {
            question = BoxSaying(part);
            return question != nullptr && Viewable(question) && GetActiveWindow() == question;
        };
    };
    Sight atFirstQuestion, afterClickAtFirstQuestion, atCommitQuestion, afterClickAtCommitQuestion;
    // At a question: the person looks, clicks into the log where it shows, looks again and
    // answers Yes by a click.
    auto atQuestion = [&](const char* what, const char* part, Sight& at, Sight& afterClick) {
        return std::vector<Step>{
            {what, questionSaying(part)},
            [&] {
                look(at, question);
                return true;
            },
            {"a part of the log the question leaves to click",
             [&] {
                 return ClickIntoLog(messages, {question, GetProgressDialog()});
             }},
            Pause(std::chrono::milliseconds(500)),
            [&] {
                look(afterClick, question);
                ClickCentre(GetDlgItem(question, IDYES));
                return true;
            },
        };
    };
    // Samples of the run's objects, from a click into the log on.
    int samples = 0, samplesLogKept = 0, samplesProgressInSight = 0;
    bool keysReachedLog = false, logRead = false;
    HWND edit = GetDlgItem(messages, IDC_MESSAGES_EDIT);
    DWORD selectionBefore = 0;
    Script script;
    script.steps = atQuestion("the project question to be the active window", "create the project",
                              atFirstQuestion, afterClickAtFirstQuestion);
    const std::vector<Step> objects = {
        {"the click on Yes to answer the project question", [&] { return !IsWindow(question); }},
        // The objects: the person clicks into the log and reads it by keys.
        {"the run to go on to its objects", [&] { return RunHeld(); }},
        Pause(std::chrono::milliseconds(300)),
        {"a part of the log the progress box leaves to click",
         [&] { return ClickIntoLog(messages, {GetProgressDialog()}); }},
        Step("the log to keep the keys, pump after pump",
             [&] {
                 HWND progress = GetProgressDialog();
                 Settle();
                 ++samples;
                 samplesLogKept += GetActiveWindow() == messages && XFocus() == XWindow(messages) ? 1 : 0;
                 samplesProgressInSight += Viewable(progress) && LiesAbove(progress, messages) ? 1 : 0;
                 return samples >= 8;
             }),
        [&] {
            selectionBefore = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
            Tap(XK_Home, {XK_Control_L});
            Tap(XK_Down, {XK_Shift_L});
            return true;
        },
        {"Shift+Down to select in the log",
         [&] {
             const DWORD now = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
             keysReachedLog = LOWORD(now) == 0 && HIWORD(now) > 0 && now != selectionBefore;
             return keysReachedLog;
         }},
        [&] {
            logRead = true;  // the run may go on
            return true;
        },
    };
    script.steps.insert(script.steps.end(), objects.begin(), objects.end());
    for (Step& step : atQuestion("the commit question to be the active window", "commit the consolidation",
                                 atCommitQuestion, afterClickAtCommitQuestion)) {
        script.steps.push_back(std::move(step));
    }
    // The run waits at its objects, once the project question is answered, while the person
    // reads the log.
    HoldRunWhile([&] { return question != nullptr && !IsWindow(question) && !logRead && !script.GaveUp(); });
    script.Run();
    Choose(IDM_CONSOLIDATION);
    script.Stop();
    test_hooks::OnRunPump(nullptr);
    automation::SetStrict(true);
    ASSERT_TRUE(script.Done());

    EXPECT_TRUE(atFirstQuestion.waitedOnAboveLog) << "the first question lies above the log";
    EXPECT_TRUE(atFirstQuestion.progressAboveLog) << "and so does the progress box";
    EXPECT_TRUE(afterClickAtFirstQuestion.waitedOnAboveLog)
        << "a click into the log leaves the question above";
    EXPECT_TRUE(afterClickAtFirstQuestion.progressAboveLog) << "and the progress box";
    EXPECT_EQ(samplesLogKept, samples) << "a log the person clicked keeps the keys, pump after pump";
    EXPECT_EQ(samplesProgressInSight, samples) << "while the progress box stays above it";
    EXPECT_TRUE(atCommitQuestion.waitedOnAboveLog) << "the commit question lies above the log";
    EXPECT_TRUE(afterClickAtCommitQuestion.waitedOnAboveLog) << "a click into the log leaves it above";
    EXPECT_TRUE(afterClickAtCommitQuestion.progressAboveLog);
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

// Another program on the same dictionary, whose run writes and has not ended: it holds the file's
// write lock until it ends.
class OtherWriter {
public:
    explicit OtherWriter(const std::string& driver) {
        const std::string file = PrivateDataFolder(false) + "/" + kEmbeddedFile;
        ok_ = odbc::Succeeded(odbc::AllocEnv(&env_)) && odbc::Succeeded(odbc::AllocConnect(env_, &dbc_)) &&
              odbc::Succeeded(odbc::DriverConnect(dbc_, driver, file, "Timeout=200")) &&
              odbc::Succeeded(odbc::SetAutoCommit(dbc_, false)) &&
              odbc::Succeeded(odbc::AllocStmt(dbc_, &stmt_)) &&
              odbc::Succeeded(odbc::ExecDirect(stmt_, "UPDATE SYST SET NVAL=NVAL WHERE NAME='METARELS'"));
    }
    ~OtherWriter() {
        End();
        if (env_ != nullptr) {
            odbc::FreeEnv(env_);
        }
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    bool Writing() const { return ok_ && dbc_ != nullptr; }
    void End() {
        if (stmt_ != nullptr) {
            odbc::DropStmt(stmt_);
            stmt_ = nullptr;
        }
        if (dbc_ != nullptr) {
            odbc::Transact(env_, dbc_, false);
            odbc::Disconnect(dbc_);
            odbc::FreeConnect(dbc_);
            dbc_ = nullptr;
        }
    }

private:
    odbc::Handle env_ = nullptr, dbc_ = nullptr;
    odbc::Statement* stmt_ = nullptr;
    bool ok_ = false;
};

// Whether the whole text of a static control fits in it as it is drawn.
bool TextFits(HWND control) {
    char text[512] = {};
    GetWindowText(control, text, sizeof text);
    RECT box{};
    GetClientRect(control, &box);
    RECT need{0, 0, box.right, 0};
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0)));
    DrawText(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return need.bottom <= box.bottom && need.right <= box.right;
}

// A run that waits for another user's run tells it in its progress box, which lies above the
// open log, whole; once the wait is over the box tells how to stop the run again.
TEST_F(ProgramUnderWindowManager, AWaitForAnotherUserIsReadableWithTheLogOpen) {
    const std::string file = root_ + "/shared.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(file, 10, "Shared", "SHR"));
    HWND messages = OpenTheLog("");
    ASSERT_NE(messages, nullptr);

    OtherWriter other(SqliteDriver());
    ASSERT_TRUE(other.Writing());
    AnswerAConsolidationIntoANewProject(file);
    std::string told, after;
    int turns = 0;
    bool whole = false, longestWhole = false, ended = false;
    tq::test_hooks::OnOtherUserWait([&] {
        HWND progress = GetProgressDialog();
        if (++turns == 5) {
            // The wait goes on, its pump turning, until the person sees it.
            PumpUntil(
                "the progress box to show above the log",
                [&] { return Viewable(progress) && LiesAbove(progress, messages); }, 5000, PumpRunMessages);
            HWND text = GetDlgItem(progress, IDC_PROGRESS_TEXT);
            told = Text(text);
            whole = TextFits(text);
            // The longest wait told: one on a run creating an object whose name and code take
            // their 30 characters.
            SetVariable("@NEWNAME", VAR_TEXT, "Customer order lines archive 1");
            SetVariable("@NEWCODE", VAR_TEXT, "CUSTOMER_ORDER_LINES_ARCHIVE_1");
            SetExpandedText(progress, IDC_PROGRESS_TEXT, IDS_WAITING_FOR_OTHER_USER);
            longestWhole = TextFits(text);
            SetWindowText(text, told.c_str());
            other.End();
            ended = true;
        }
    });
    test_hooks::OnRunPump([&] {
        if (ended && after.empty()) {
            after = Text(GetDlgItem(GetProgressDialog(), IDC_PROGRESS_TEXT));
        }
    });
    Choose(IDM_CONSOLIDATION);
    tq::test_hooks::OnOtherUserWait(nullptr);
    test_hooks::OnRunPump(nullptr);

    EXPECT_GE(turns, 5) << "the run never waited";
    EXPECT_EQ(told.rfind("Waiting for another user, whose run writes to this dictionary", 0), 0u) << told;
    EXPECT_TRUE(whole) << "and shows the whole of the wait: " << told;
    EXPECT_TRUE(longestWhole) << "whatever names the wait tells";
    EXPECT_EQ(after, "Click on Cancel to stop the Consolidation...");
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

TEST_F(ProgramUnderWindowManager, DuringARunTheProgressBoxStaysTheActiveWindowAboveTheMessagesWindow) {
    const std::string file = root_ + "/orders.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(file, 60));
    HWND messages = OpenTheLog("The log of an earlier run");
    ASSERT_NE(messages, nullptr);

    // The run asks first whether to make the project, then writes its lines; the person
    // closes the log on the way, and the next line opens it again.
    AnswerAConsolidationIntoANewProject(file);
    auto asked = [] {
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.text.find("create the project") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // Where the progress box is once the run has pumped since: active, with the keyboard, above
    // the log.
    auto inFront = [&] {
        HWND progress = GetProgressDialog();
        HWND log = GetMessagesDialog();
        return log != nullptr && Viewable(log) && GetActiveWindow() == progress &&
               XFocus() == XWindow(progress) && LiesAbove(progress, log);
    };
    // The run is held where each look is taken, its own pump turning, until what is looked for
    // is there.
    bool looking = false, closed = false, afterQuestion = false, afterReopening = false;
    test_hooks::OnRunPump([&] {
        HWND progress = GetProgressDialog();
        // Once the box is made the run is held till the look is taken: shown late on a loaded
        // machine, it may otherwise be shown only after the run's last pump.
        if (looking || afterReopening || progress == nullptr || !asked()) {
            return;
        }
        looking = true;
        if (!closed) {
            afterQuestion = PumpUntil(
                "the progress box to be active again after the question, with the keyboard, "
                "above the Messages window",
                inFront, static_cast<int>(kWaitBound.count()), PumpRunMessages);
            CloseMessagesWindow(true);
            closed = true;
        } else if (GetMessagesDialog() != nullptr) {
            afterReopening = PumpUntil(
                "the progress box to stay active, with the keyboard, above the Messages "
                "window a line opened again",
                inFront, static_cast<int>(kWaitBound.count()), PumpRunMessages);
        }
        looking = false;
    });
    Choose(IDM_CONSOLIDATION);
    test_hooks::OnRunPump(nullptr);

    EXPECT_TRUE(closed) << "the run never pumped with its progress box shown after the question";
    EXPECT_TRUE(afterQuestion);
    EXPECT_TRUE(afterReopening) << "a line opened the Messages window again, below the progress box";
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

}  // namespace
}  // namespace tq::test
