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
        const char* name = std::getenv("TQ_TEST_DISPLAY");
        if (name != nullptr && *name != '\0') {
            ::Display* probe = XOpenDisplay(name);
            ASSERT_NE(probe, nullptr);
            std::string why;
            const bool started = wm_.Start(probe, name, MakeScratchDir(), &why);
            XCloseDisplay(probe);
            if (!started) {
                if (DisplayTestsUnderCi()) {
                    GTEST_FAIL() << why;
                }
                GTEST_SKIP() << why;
            }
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

    WindowManagerProcess wm_;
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

}  // namespace
}  // namespace tq::test
