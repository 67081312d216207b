// The running program under a real X window manager (openbox), which frames, places, stacks
// and focuses its windows itself: the main window reopens where it was closed, frame and all,
// start after start; during a run the progress box stays the active window above the
// Messages window, whatever the run asks first and however its lines open the log.

#include <chrono>
#include <string>
#include <thread>

#include "foundation/messages/messages_window.h"
#include "repository/run_progress.h"
#include "resources/run_dialogs_ids.h"
#include "tests/cdm/cdm_file_builder.h"
// Last: they bring Xlib's macros.
#include "tests/display/program_on_display.h"
#include "tests/display/window_manager_process.h"

namespace tq::test {
namespace {

class ProgramUnderWindowManager : public ProgramOnDisplay {
protected:
    void SetUp() override {
        if (std::string why; !wm_.StartOnTestDisplay(MakeScratchDir(), &why)) {
            if (DisplayTestsUnderCi()) {
                GTEST_FAIL() << why;
            }
            GTEST_SKIP() << why;
        }
        ProgramOnDisplay::SetUp();
    }
    void TearDown() override {
        ProgramOnDisplay::TearDown();
        wm_.Stop();
    }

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
        EXPECT_TRUE(PumpUntil([&] {
            return Viewable(window_) && FrameOf(XWindow(window_)) != XWindow(window_);
        })) << "the window manager never framed the main window";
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
    ::Window XFocus() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(peer_, &focus, &revert);
        return focus;
    }

    WindowManagerProcess wm_;
};

// What a person sees of a run at one moment.
struct RunSight {
    bool taken = false;
    bool progressActive = false;
    bool progressHasXFocus = false;
    bool progressAboveMessages = false;
};

std::string Text(const POINT& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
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

TEST_F(ProgramUnderWindowManager, DuringARunTheProgressBoxStaysTheActiveWindowAboveTheMessagesWindow) {
    const std::string file = root_ + "/orders.cdm";
    ASSERT_TRUE(GenerateCdmModelFile(file, 60));
    Choose(IDM_MESSAGES);
    HWND messages = GetMessagesDialog();
    ASSERT_NE(messages, nullptr);
    AppendTextToMessagesEdit("The log of an earlier run");
    ASSERT_TRUE(PumpUntil([&] { return Viewable(messages) && GetActiveWindow() == messages; }));
    Settle();

    // The run asks first whether to make the project, then writes its lines; the person
    // closes the log on the way, and the next line opens it again.
    automation::AnswerNextFileDialog(file);
    automation::OnDialogOpen(IDD_CONSOLIDATION, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    automation::AnswerMessageBox("create the project", IDYES);
    automation::AnswerMessageBox("commit the consolidation", IDYES);
    automation::AnswerMessageBox("update the consolidated file", IDYES);
    automation::AnswerMessageBox("The consolidation has been completed.", IDOK);
    RunSight afterQuestion, afterReopening;
    // Looks a while after each event, when the run has pumped a few times since.
    using Clock = std::chrono::steady_clock;
    constexpr auto kAfter = std::chrono::milliseconds(400);
    Clock::time_point shown{}, closed{};
    auto look = [&](RunSight& sight) {
        HWND progress = GetProgressDialog();
        XSync(peer_, False);
        presenter::Flush();
        sight.progressActive = GetActiveWindow() == progress;
        sight.progressHasXFocus = XFocus() == XWindow(progress);
        sight.progressAboveMessages = LiesAbove(progress, GetMessagesDialog());
        sight.taken = true;
    };
    test_hooks::OnRunPump([&] {
        HWND progress = GetProgressDialog();
        if (progress == nullptr || !Viewable(progress) || afterReopening.taken) {
            return;
        }
        // Objects take a person's time, so that the run lasts until both looks are taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point now = Clock::now();
        if (shown == Clock::time_point{}) {
            shown = now;
        } else if (!afterQuestion.taken && now - shown > kAfter) {
            look(afterQuestion);
            CloseMessagesWindow(true);
            closed = now;
        } else if (closed != Clock::time_point{} && !afterReopening.taken && now - closed > kAfter &&
                   GetMessagesDialog() != nullptr && Viewable(GetMessagesDialog())) {
            look(afterReopening);
        }
    });
    Choose(IDM_CONSOLIDATION);
    test_hooks::OnRunPump(nullptr);

    ASSERT_TRUE(afterQuestion.taken) << "the run never pumped with its progress box shown";
    EXPECT_TRUE(afterQuestion.progressActive) << "after the question the progress box is active again";
    EXPECT_TRUE(afterQuestion.progressHasXFocus) << "and has the keyboard";
    EXPECT_TRUE(afterQuestion.progressAboveMessages) << "and lies above the Messages window";
    ASSERT_TRUE(afterReopening.taken) << "no line opened the Messages window again";
    EXPECT_TRUE(afterReopening.progressActive) << "a line that opens the log does not activate it";
    EXPECT_TRUE(afterReopening.progressHasXFocus) << "nor give it the keyboard";
    EXPECT_TRUE(afterReopening.progressAboveMessages) << "nor put it above the progress box";
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

}  // namespace
}  // namespace tq::test
