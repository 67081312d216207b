// A control's state, kept alive for the whole of a message even when the control is
// destroyed in the middle of it.
//
// Controls tell their parent what happens halfway through their own work (a selection
// changed, an edit is about to start), and a parent may destroy the control in reply. The
// window holds one reference to its state from WM_NCCREATE to WM_NCDESTROY; each message
// holds another, through a StateHold, for as long as it runs. The state is freed when the
// last of them lets go, so code that resumes after a notification still has its state and
// asks `destroyed` to unwind without touching the window again.
//
// Header only: the list-view library keeps its grid's state this way too, and it links no
// platform code of its own.
#pragma once

#include <utility>

#include "platform/user/user.h"

namespace tq::controls {

// Base of a control's state: how many hold it, and whether its window is gone.
struct KeptState {
    int holders = 0;
    bool destroyed = false;
};

// One reference to the state of type `State` (derived from KeptState) that a window keeps
// in its window word at `slot`.
template <class State>
class StateHold {
public:
    // The window's state, empty when it keeps none (before WM_NCCREATE, after WM_NCDESTROY).
    explicit StateHold(HWND hwnd, int slot = 0) : state_(Stored(hwnd, slot)) { Take(); }
    // A state its caller already read from the window word.
    explicit StateHold(State* state) : state_(state) { Take(); }
    StateHold(const StateHold& other) : state_(other.state_) { Take(); }
    StateHold(StateHold&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    StateHold& operator=(StateHold other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~StateHold() { Release(state_); }

    explicit operator bool() const { return state_ != nullptr; }
    State* operator->() const { return state_; }
    State& operator*() const { return *state_; }
    State* get() const { return state_; }

    // WM_NCCREATE: the window takes its new state and holds it until Detach.
    static State* Attach(HWND hwnd, State* state, int slot = 0) {
        ++state->holders;
        SetWindowLong(hwnd, slot, reinterpret_cast<LONG_PTR>(state));
        return state;
    }
    // WM_NCDESTROY: the window lets go of its state; messages still running keep it.
    static void Detach(HWND hwnd, int slot = 0) {
        State* state = Stored(hwnd, slot);
        if (state == nullptr)
            return;
        SetWindowLong(hwnd, slot, 0);
        state->destroyed = true;
        Release(state);
    }

private:
    static State* Stored(HWND hwnd, int slot) { return reinterpret_cast<State*>(GetWindowLong(hwnd, slot)); }
    void Take() {
        if (state_ != nullptr)
            ++state_->holders;
    }
    static void Release(State* state) {
        if (state != nullptr && --state->holders == 0)
            delete state;
    }

    State* state_;
};

}  // namespace tq::controls
