// A real X window manager (openbox) on the private X server, for the tests of what a user
// meets under one: frames around the program's windows, placement, its own stacking and focus.
// It is started for a test and stopped at its end, so the other display tests still find a
// bare server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/display/display_fixture.h"
#include "tests/support/test_env.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace tq::test {

class WindowManagerProcess {
public:
    WindowManagerProcess() = default;
    WindowManagerProcess(const WindowManagerProcess&) = delete;
    WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;
    ~WindowManagerProcess() { Stop(); }

    static std::string Program() {
        for (const char* path : {"/usr/bin/openbox", "/usr/local/bin/openbox"}) {
            if (::access(path, X_OK) == 0) {
                return path;
            }
        }
        return {};
    }

    // Starts the manager on `display` with its settings and logs under `home`, and waits until
    // it manages the screen; false (with the reason) when it cannot.
    bool Start(::Display* peer, const std::string& display, const std::string& home, std::string* why) {
        const std::string program = Program();
        if (program.empty()) {
            *why = "openbox is not installed (./dev setup installs it)";
            return false;
        }
        // The server lets go of an ended manager's connection when it comes to it, after its
        // process has ended: till then the screen's windows are still redirected to it, and a
        // window shown then is never mapped.
        const Atom selection = XInternAtom(peer, "WM_S0", False);
        for (const auto end = std::chrono::steady_clock::now() + kWaitBound;
             XGetSelectionOwner(peer, selection) != 0;) {
            if (std::chrono::steady_clock::now() > end) {
                *why = "gave up after " + std::to_string(kWaitBound.count()) +
                       " ms waiting for the screen's last manager to let go of it";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0) {
                env.push_back(v);
            }
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("HOME=" + home);
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("XDG_CACHE_HOME=" + home + "/cache");
        std::vector<char*> envp;
        for (std::string& v : env) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "--sm-disable";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        // What it says about its own settings goes to a log beside them, not into the test's.
        const std::string log = home + "/openbox.log";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const int spawned = posix_spawn(&pid_, program.c_str(), &files, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            pid_ = 0;
            *why = "openbox cannot be started";
            return false;
        }
        // A manager of the screen owns the selection of its screen (released with its
        // connection) and names the window that owns it on the root once it redirects the
        // screen's windows to itself. The root keeps the name an ended manager left there, so
        // only a name that matches the owner counts.
        const Atom check = XInternAtom(peer, "_NET_SUPPORTING_WM_CHECK", False);
        const auto end = std::chrono::steady_clock::now() + kWaitBound;
        while (std::chrono::steady_clock::now() < end) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const ::Window owner = XGetSelectionOwner(peer, selection);
            const bool managed =
                owner != 0 &&
                XGetWindowProperty(peer, DefaultRootWindow(peer), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &count, &after, &data) == Success &&
                count == 1 && format == 32 && *reinterpret_cast<::Window*>(data) == owner;
            if (data != nullptr) {
                XFree(data);
            }
            if (managed) {
                return ManagesNewWindows(peer, end, why);
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                *why = "openbox ended at once";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        *why = "openbox did not take the screen";
        return false;
    }

    // Starts the manager on the tests' display (TQ_TEST_DISPLAY); true without one, where the
    // display tests skip anyway.
    bool StartOnTestDisplay(const std::string& home, std::string* why) {
        const char* name = std::getenv("TQ_TEST_DISPLAY");
        if (name == nullptr || *name == '\0') {
            return true;
        }
        ::Display* probe = XOpenDisplay(name);
        if (probe == nullptr) {
            *why = std::string("cannot open the display ") + name;
            return false;
        }
        const bool started = Start(probe, name, home, why);
        XCloseDisplay(probe);
        return started;
    }

    // Ends the manager, which lets go of the screen as it ends; one that does not end in time
    // is killed, and the test fails.
    void Stop() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + kWaitBound;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "gave up after " << kWaitBound.count() << " ms waiting for openbox to end";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = 0;
    }

private:
    // Whether the manager, which names itself before it has read its settings and theme, frames
    // a window shown now: a window shown while it still starts may be dropped with all it was
    // asked till then, and is never mapped. A probe window is shown again till it is framed.
    bool ManagesNewWindows(::Display* peer, std::chrono::steady_clock::time_point end, std::string* why) {
        const ::Window probe = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
        bool framed = false;
        auto asked = std::chrono::steady_clock::time_point{};
        while (!framed && std::chrono::steady_clock::now() < end) {
            if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(200)) {
                XMapWindow(peer, probe);
                XSync(peer, False);
                asked = std::chrono::steady_clock::now();
            }
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XWindowAttributes a{};
            framed = XQueryTree(peer, probe, &root, &parent, &children, &count) != 0 && parent != root &&
                     XGetWindowAttributes(peer, probe, &a) != 0 && a.map_state == IsViewable;
            if (children != nullptr) {
                XFree(children);
            }
            if (!framed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        XDestroyWindow(peer, probe);
        XSync(peer, False);
        if (!framed) {
            *why = "gave up after " + std::to_string(kWaitBound.count()) +
                   " ms waiting for openbox to frame a window shown to it";
        }
        return framed;
    }

    pid_t pid_ = 0;
};

// A display fixture whose tests run under the window manager, started before the fixture's own
// set-up and stopped after its tear-down.
template <typename Fixture>
class UnderWindowManager : public Fixture {
protected:
    void SetUp() override {
        if (std::string why; !wm_.StartOnTestDisplay(MakeScratchDir(), &why)) {
            if (DisplayTestsUnderCi()) {
                GTEST_FAIL() << why;
            }
            GTEST_SKIP() << why;
        }
        Fixture::SetUp();
    }
    void TearDown() override {
        Fixture::TearDown();
        wm_.Stop();
    }

private:
    WindowManagerProcess wm_;
};

}  // namespace tq::test
