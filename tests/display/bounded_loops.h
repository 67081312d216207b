// Bounds for the waits of the display tests. A test waits for what the program does while one of
// its loops runs: its own, a menu's, a box's or dialog's, a run's. Every wait has a time and says
// what it waits for; once the time is over the test fails with that, and the loops the wait
// entered are ended so that the test goes on to its end instead of holding the suite until its
// time-out: open menus close, each box and modal dialog gets its cancelling answer, and a wait
// that runs the program's own loop asks it to quit. What was open before the wait began is
// left to whoever opened it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/menu_tracking.h"
#include "platform/user/message_box.h"
#include "platform/windows.h"

namespace tq::test {

// How long a wait lasts before a test gives up, unless it says otherwise: a loaded machine
// takes seconds over what an idle one does at once, and only a failing test waits it out.
inline constexpr std::chrono::milliseconds kWaitBound{10000};

// The menu loop and the prompts (boxes, modal dialogs) waiting on a person at one moment.
struct OpenLoops {
    bool menu = false;
    std::vector<HWND> prompts;

    static OpenLoops Now() {
        OpenLoops open;
        open.menu = user::InMenuLoop();
        EnumWindows(
            [](HWND w, LPARAM list) {
                char cls[32] = "";
                GetClassName(w, cls, sizeof cls);
                if (IsModalDialogWaiting(w) || lstrcmpi(cls, kMessageBoxClass) == 0) {
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&open.prompts));
        return open;
    }

    // Ends what is open now and was not in `before`: the menus close without a command, a box
    // goes (its loop then answers as Escape would), a modal dialog is cancelled.
    static void EndSince(const OpenLoops& before) {
        const OpenLoops now = Now();
        if (now.menu && !before.menu) {
            EndMenu();
        }
        for (HWND w : now.prompts) {
            if (std::find(before.prompts.begin(), before.prompts.end(), w) != before.prompts.end()) {
                continue;
            }
            if (IsModalDialogWaiting(w)) {
                EndDialog(w, IDCANCEL);
            } else {
                DestroyWindow(w);
            }
        }
    }
};

// While it lives, a wait no script drives (a pumping loop of the test, the program's loop at
// its end) is bounded: past its time the test fails saying what it waited for, and what the
// program opened since holds no loop any more (from a timer every loop dispatches); with
// `quitLoop` the program's own loop is asked to end too.
class LoopBound {
public:
    LoopBound(std::string what, std::chrono::milliseconds time, bool quitLoop = false,
              std::source_location where = std::source_location::current())
        : what_(std::move(what)),
          time_(time),
          end_(std::chrono::steady_clock::now() + time),
          quitLoop_(quitLoop),
          where_(where),
          before_(OpenLoops::Now()) {
        timer_ = SetTimer(nullptr, 0, 50, Tick);
        Live()[timer_] = this;
    }
    ~LoopBound() {
        KillTimer(nullptr, timer_);
        Live().erase(timer_);
    }
    LoopBound(const LoopBound&) = delete;
    LoopBound& operator=(const LoopBound&) = delete;

    // Whether the time is over; the first call that finds it so fails the test.
    bool Over() {
        if (!over_ && std::chrono::steady_clock::now() > end_) {
            over_ = true;
            ADD_FAILURE_AT(where_.file_name(), static_cast<int>(where_.line()))
                << "gave up after " << time_.count() << " ms waiting for " << what_;
            if (quitLoop_) {
                PostQuitMessage(0);
            }
        }
        return over_;
    }

private:
    static std::map<UINT_PTR, LoopBound*>& Live() {
        static std::map<UINT_PTR, LoopBound*> live;
        return live;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        const auto it = Live().find(id);
        if (it != Live().end() && it->second->Over()) {
            OpenLoops::EndSince(it->second->before_);
        }
    }

    std::string what_;
    std::chrono::milliseconds time_;
    std::chrono::steady_clock::time_point end_;
    bool quitLoop_ = false;
    std::source_location where_;
    bool over_ = false;
    OpenLoops before_;
    UINT_PTR timer_ = 0;
};

// What a person does at one moment, or waits for first: `act` answers false while what it
// waits for has not come, and is tried again at the next tick, for `time` at most.
struct Step {
    std::string what;
    std::function<bool()> act;
    std::chrono::milliseconds time = kWaitBound;
    std::source_location where;

    Step(std::string waitsFor, std::function<bool()> action, std::chrono::milliseconds bound = kWaitBound,
         std::source_location at = std::source_location::current())
        : what(std::move(waitsFor)), act(std::move(action)), time(bound), where(at) {}
    // A step that acts at once needs no words: it never waits.
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, Step> && std::is_invocable_r_v<bool, F&>) Step(F action)
        : act(std::move(action)) {}
};

// A step that only lets time pass, for what an action must not do, or may still bring.
inline Step Pause(std::chrono::milliseconds time) {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    return Step([time, since] {
        const auto now = std::chrono::steady_clock::now();
        if (*since == std::chrono::steady_clock::time_point{}) {
            *since = now;
        }
        return now - *since >= time;
    });
}

// Steps a person takes while some loop of the program runs (a menu's, a modal dialog's, a
// message box's, a run's), one after another from a timer that loop dispatches. A step that
// waits past its time fails the test with what it waited for, and so does a menu, box or dialog
// the script's command opened that is still open a while after the last step. The script then
// gives up: it takes no further step, and at each tick ends what the program opened since the
// script began, so that the command under it returns (with `quitLoop`, when that command is the
// program's own loop, the loop is asked to quit).
struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    bool quitLoop = false;
    // How long what the script opened may stay open after its last step.
    std::chrono::milliseconds afterLastStep = kWaitBound;

    bool Done() const { return next >= steps.size(); }
    bool GaveUp() const { return gaveUp_; }

    // Starts the timer; the script must outlive it (Stop, or its destruction).
    void Run(std::source_location where = std::source_location::current()) {
        Current() = this;
        ran_ = where;
        before_ = OpenLoops::Now();
        since_ = {};
        timer = SetTimer(nullptr, 0, 30, Tick);
    }
    void Stop() {
        if (timer != 0) {
            KillTimer(nullptr, timer);
            timer = 0;
        }
        if (Current() == this) {
            Current() = nullptr;
        }
    }
    ~Script() { Stop(); }

    UINT_PTR timer = 0;

private:
    static Script*& Current() {
        static Script* current = nullptr;
        return current;
    }
    void GiveUp(std::chrono::milliseconds time, const std::string& what, const std::source_location& where) {
        gaveUp_ = true;
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "gave up after " << time.count() << " ms waiting for " << what << " (step " << next << " of "
            << steps.size() << ")";
        if (quitLoop) {
            PostQuitMessage(0);
        }
    }
    // Whether a menu, box or dialog opened since the script began is still open.
    bool LeftOpen() const {
        const OpenLoops now = OpenLoops::Now();
        return (now.menu && !before_.menu) ||
               std::any_of(now.prompts.begin(), now.prompts.end(), [this](HWND w) {
                   return std::find(before_.prompts.begin(), before_.prompts.end(), w) ==
                          before_.prompts.end();
               });
    }
    void Advance() {
        const auto now = std::chrono::steady_clock::now();
        if (since_ == std::chrono::steady_clock::time_point{}) {
            since_ = now;
        }
        if (Done()) {
            if (now - since_ > afterLastStep && LeftOpen()) {
                GiveUp(afterLastStep, "what the last step did to end the loops it drove", ran_);
            }
            return;
        }
        const Step& step = steps[next];
        if (step.act()) {
            ++next;
            since_ = {};
        } else if (now - since_ > step.time) {
            GiveUp(step.time, step.what.empty() ? "step " + std::to_string(next) : step.what, step.where);
        }
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        static bool running = false;  // a step that pumps messages must not start the next one
        Script* s = Current();
        if (running || s == nullptr) {
            return;
        }
        running = true;
        if (!s->gaveUp_) {
            s->Advance();
        }
        if (s->gaveUp_) {
            OpenLoops::EndSince(s->before_);
        }
        running = false;
    }

    bool gaveUp_ = false;
    OpenLoops before_;
    std::source_location ran_;
    std::chrono::steady_clock::time_point since_{};
};

}  // namespace tq::test
